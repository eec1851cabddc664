// SPDX-License-Identifier: MIT
#include "ui/platform.hpp"

#include "core/fs.hpp"
#include "ui/file_dialog.hpp"
#include "ui/look.hpp"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brismont::ui {
namespace {

// An opener still running after this long has started its program.
constexpr int kOpenerGrace = 4000;

// A message box of our own rather than QMessageBox, whose button order follows the desktop:
// the buttons must stand in the given order, and the last one is the default.
struct ButtonSpec {
  QString text;
  bool accepts;
};

bool message_box(QWidget* parent, const QString& title, QStyle::StandardPixmap icon,
                 const QString& text, const std::vector<ButtonSpec>& buttons) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(title);
  box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  auto* icon_label = new QLabel;
  const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  icon_label->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(extent, extent));
  auto* text_label = new QLabel(text);
  text_label->setObjectName(QStringLiteral("MessageText"));
  text_label->setTextFormat(Qt::PlainText);
  text_label->setWordWrap(text.size() > 60);
  text_label->setMinimumWidth(text.size() > 60 ? 360 : 0);
  auto* top = new QHBoxLayout;
  top->addWidget(icon_label, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addWidget(text_label, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(buttons[i].text);
    b->setMinimumWidth(75);
    const bool accepts = buttons[i].accepts;
    QObject::connect(b, &QPushButton::clicked, &box,
                     [&box, accepts] { accepts ? box.accept() : box.reject(); });
    if (i + 1 == buttons.size()) {
      b->setDefault(true);
      b->setFocus();
    }
    row->addWidget(b);
  }
  row->addStretch();
  auto* all = new QVBoxLayout(&box);
  all->addLayout(top);
  all->addSpacing(10);
  all->addLayout(row);
  all->setSizeConstraint(QLayout::SetFixedSize);
  centre_on_screen(box);
  // Esc and the close box reject: they count as the first button, "&No".
  return box.exec() == QDialog::Accepted;
}

// Our own light dialog rather than QFileDialog, whose model reads and looks up every entry of
// its folder (seconds and hundreds of MiB in a folder of 100,000 photos, for a filter that shows
// none of them).
std::optional<std::string> run_file_dialog(QWidget* parent, FileDialogSettings& settings,
                                           bool save) {
  FileDialog dialog(parent, save ? FileDialog::Mode::save : FileDialog::Mode::open, settings);
  centre_on_screen(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.chosen().empty()) return std::nullopt;
  const std::string path = dialog.chosen();
  settings.directory = std::string(fs::folder_part(path));
  settings.file = std::string(fs::name_part(path));
  settings.filter_index = dialog.filter_index();
  return path;
}

}  // namespace

QStringList name_filters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // Qt reads the patterns from the parentheses of the description; add them where missing.
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    filters << (description.contains(QLatin1Char('(')) ? description
                                                       : description + " (" + pattern + ")");
  }
  return filters;
}

QtPlatform::QtPlatform(QString opener) : opener_(std::move(opener)) {}

std::optional<std::string> QtPlatform::open_file(QWidget* parent, FileDialogSettings& settings) {
  return run_file_dialog(parent, settings, false);
}

std::optional<std::string> QtPlatform::save_file(QWidget* parent, FileDialogSettings& settings) {
  return run_file_dialog(parent, settings, true);
}

// The boxes' titles and buttons ("Warning", "&No", "OK") are the platform's own words: English
// in both languages.
bool QtPlatform::ask_warning(QWidget* parent, const QString& text) {
  return message_box(parent, QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text,
                     {{QStringLiteral("&No"), false}, {QStringLiteral("OK"), true}});
}

void QtPlatform::show_error(QWidget* parent, const QString& title, const QString& text) {
  message_box(parent, title, QStyle::SP_MessageBoxCritical, text, {{QStringLiteral("OK"), true}});
}

void QtPlatform::show_warning(QWidget* parent, const QString& text) {
  message_box(parent, QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text,
              {{QStringLiteral("OK"), true}});
}

void QtPlatform::open_link(const QString& url, std::function<void()> failed) {
  // QDesktopServices answers true whenever the opener exists, even when it starts nothing; so
  // run the opener and watch it: a non-zero exit or no start is a failure, while one still
  // running after a grace time has started its program.
  auto* opener = new QProcess(qApp);
  auto report = std::make_shared<std::function<void()>>(std::move(failed));
  auto fail_once = [report] {
    if (*report) std::exchange(*report, nullptr)();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, fail_once](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) {
                       fail_once();
                       opener->deleteLater();
                     }
                   });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, fail_once](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) fail_once();
                     opener->deleteLater();
                   });
  QTimer::singleShot(kOpenerGrace, opener, [report] { *report = nullptr; });
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->start(opener_, {url});
}

}  // namespace brismont::ui
