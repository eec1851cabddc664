// SPDX-License-Identifier: MIT
#include "ui/Unit2.hpp"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>

#include "ui/accessibility.hpp"
#include "ui/caption_apply.hpp"
#include "ui/captions.hpp"
#include "ui/list_box.hpp"
#include "ui/look.hpp"
#include "ui/placing.hpp"
#include "ui/plain_text.hpp"
#include "ui/row_height_delegate.hpp"

namespace brismont::ui {
namespace {

// The window's outer size, frame included: 594 x 193 at start, the width fixed, the height at
// least 192.
constexpr int kOuterWidth = 594;
constexpr int kOuterStartHeight = 193;
constexpr int kOuterMinHeight = 192;

// The groups were drawn in a client area this high (the outer height less the frame of a sizeable
// window at 96 dpi); anchored to the bottom, they keep their distance to it.
constexpr int kDrawnClientHeight = 166;
constexpr int kGroupTop = 24;
constexpr int kGroupHeight = 134;
constexpr int kListHeight = 81;
constexpr int kTotalTop = 112;

}  // namespace

TForm2::TForm2(LanguageQuery language, QWidget* parent)
    : QDialog(parent), language_(std::move(language)) {
  setObjectName(QStringLiteral("Form2"));
  // A sizeable border with the maximise box and no minimise box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  build_layout();
  apply_captions(Language::english);
  fit_to_frame();
  resize(kOuterWidth, kOuterStartHeight);
}

TForm2::~TForm2() = default;

void TForm2::build_layout() {
  // The heading until "Details..." names the folder: the same in both languages.
  Label11 = place(new QLabel(QString(47, QLatin1Char('-')), this), "Label11", {8, 8, 569, 13});

  struct Group {
    const char* box;
    const char* list;
    const char* caption;
    const char* total;
    int left;
    int width;
    int total_width;
    ResultRowsModel* model;
    QGroupBox** box_out;
    QListView** list_out;
    QLabel** caption_out;
    QLabel** total_out;
  };
  // In the order of the stored layout, which is the tab order; on the screen "Can not to
  // rename" stands third.
  const Group groups[] = {
      {"GroupBox2", "ListBox2", "Label2", "Label6", 8, 140, 70, &handled_model_, &GroupBox2,
       &ListBox2, &Label2, &Label6},
      {"GroupBox3", "ListBox3", "Label3", "Label7", 152, 140, 70, &renamed_model_, &GroupBox3,
       &ListBox3, &Label3, &Label7},
      {"GroupBox4", "ListBox4", "Label4", "Label8", 437, 140, 70, &not_found_model_, &GroupBox4,
       &ListBox4, &Label4, &Label8},
      {"GroupBox5", "ListBox5", "Label9", "Label10", 296, 137, 65, &cannot_rename_model_,
       &GroupBox5, &ListBox5, &Label9, &Label10},
  };
  for (std::size_t i = 0; i < std::size(groups); ++i) {
    const Group& s = groups[i];
    auto* box = place(new QGroupBox(this), s.box, {s.left, kGroupTop, s.width, kGroupHeight});
    auto* caption = auto_label(new QLabel(box), s.caption, {8, kTotalTop});
    auto* total =
        place(new QLabel(QStringLiteral("0"), box), s.total, {48, kTotalTop, s.total_width, 13});
    auto* list = place(new QListView(box), s.list, {8, 24, 121, kListHeight});
    as_list_box(list, s.model, new ClippedRowDelegate(13, list));
    tell_current_row_on_focus(*list);
    *s.box_out = box;
    *s.list_out = list;
    *s.caption_out = caption;
    *s.total_out = total;
    columns_[i] = {box, list, caption, total};
  }
  show_labels_as_plain_text(this);  // the heading names the folder
}

void TForm2::begin_change() {
  for (ResultRowsModel* m :
       {&handled_model_, &renamed_model_, &cannot_rename_model_, &not_found_model_})
    m->begin_change();
}

void TForm2::end_change() {
  for (ResultRowsModel* m :
       {&handled_model_, &renamed_model_, &cannot_rename_model_, &not_found_model_})
    m->end_change();
  Label6->setText(QString::number(results_.handled_total));
  Label7->setText(QString::number(results_.renamed_total));
  Label8->setText(QString::number(results_.not_found_total));
  Label10->setText(QString::number(results_.cannot_rename_total));
}

void TForm2::apply_captions(Language language) {
  ui::apply_captions(*this, Window::Form2, language);
  // A list is announced by its group's caption.
  for (const Column& c : columns_) c.list->setAccessibleName(c.box->title());
}

void TForm2::show_results(const QString& heading) {
  Label11->setText(heading);
  if (!shown_) {
    centre_on_screen(*this);
    shown_ = true;
  }
  exec();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // The window has no cancel button: Esc closes nothing.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int grown = height() - kDrawnClientHeight;
  for (const Column& c : columns_) {
    c.box->resize(c.box->width(), kGroupHeight + grown);
    c.list->resize(c.list->width(), kListHeight + grown);
    c.caption->move(c.caption->x(), kTotalTop + grown);
    c.total->move(c.total->x(), kTotalTop + grown);
  }
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fit_to_frame();
}

void TForm2::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  fit_to_frame();  // a window manager's frame shows itself by moving the client area
}

void TForm2::fit_to_frame() {
  const QSize frame = frameGeometry().size() - size();
  const bool changed = frame != frame_;
  const QSize client_change = frame_ - frame;
  frame_ = frame;
  setMinimumSize(kOuterWidth - frame.width(), kOuterMinHeight - frame.height());
  setMaximumSize(kOuterWidth - frame.width(), QWIDGETSIZE_MAX);
  // The outer size stays as it was: the client area gives up what the frame takes.
  if (changed) resize(size() + client_change);
}

}  // namespace brismont::ui
