// SPDX-License-Identifier: MIT
#include "ui/file_dialog.hpp"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "core/dialog_listing.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_watch.hpp"
#include "core/typed_path.hpp"
#include "core/utf8.hpp"
#include "ui/byte_rows_model.hpp"
#include "ui/bytes_text.hpp"
#include "ui/captions.hpp"
#include "ui/qt_translation.hpp"

namespace brismont::ui {

namespace {

// A slice of reading takes at most this long before the window handles its events again; the
// entries of a folder come a batch at a time within it.
constexpr qint64 kSliceMs = 8;
constexpr std::size_t kBatch = 64;
// A change of the folder is read after this pause, so that a burst of changes costs one reading;
// the pause is never shorter than the last reading took, which keeps a folder that changes all
// the time from keeping the dialog reading (a million names take about 0.4 s).
constexpr qint64 kRereadPauseMs = 250;

// The texts of Qt's own file dialog, in Qt's translation of the interface language where one is
// installed (see set_interface_language).
QString qt_text(const char* text) { return QCoreApplication::translate("QFileDialog", text); }

// A row's text: a name that is not UTF-8 says so, as GTK's file chooser says it, since its U+FFFD
// alone would look like a name that holds that mark.
QString shown_name(std::string_view name) {
  if (is_valid_utf8(name)) return shown_text(name);
  return shown_text(name) + QStringLiteral(" (invalid encoding)");
}

// The list: Return or a double-click opens the current row (enters a folder, takes a file),
// Backspace goes up; Return never reaches the dialog's default button as well.
class DialogListView final : public QListView {
 public:
  std::function<void(int)> open_row;
  std::function<void()> go_up;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (currentIndex().isValid()) open_row(currentIndex().row());
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Backspace) {
      go_up();
      event->accept();
      return;
    }
    QListView::keyPressEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) open_row(index.row());
    event->accept();
  }
};

}  // namespace

/// The rows of the dialog's list: ".." (except at the root), the subfolders, then the files.
class DialogRowsModel final : public ByteRowsModel {
 public:
  enum class Kind { up, folder, file };

  DialogRowsModel(QIcon folder_icon, QIcon file_icon)
      : folder_icon_(std::move(folder_icon)), file_icon_(std::move(file_icon)) {}

  bool up = false;
  std::vector<std::string> folders;
  std::vector<std::string> files;

  Kind kind(std::size_t i) const {
    if (up && i == 0) return Kind::up;
    return i - (up ? 1 : 0) < folders.size() ? Kind::folder : Kind::file;
  }
  std::string name(std::size_t i) const { return std::string(row_at(i)); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DecorationRole && index.isValid())
      return kind(static_cast<std::size_t>(index.row())) == Kind::file ? file_icon_ : folder_icon_;
    if (role == Qt::DisplayRole && index.isValid())
      return shown_name(row_at(static_cast<std::size_t>(index.row())));
    return ByteRowsModel::data(index, role);
  }

 protected:
  std::size_t row_count() const override { return (up ? 1 : 0) + folders.size() + files.size(); }
  std::string_view row_at(std::size_t i) const override {
    if (up && i == 0) return "..";
    i -= up ? 1 : 0;
    return i < folders.size() ? std::string_view(folders[i])
                              : std::string_view(files[i - folders.size()]);
  }

 private:
  QIcon folder_icon_;
  QIcon file_icon_;
};

FileDialog::FileDialog(QWidget* parent, Mode mode, const FileDialogSettings& settings)
    : QDialog(parent),
      mode_(mode),
      default_suffix_(mode == Mode::save ? bytes_of(settings.default_suffix) : std::string()),
      model_(std::make_unique<DialogRowsModel>(style()->standardIcon(QStyle::SP_DirIcon),
                                               style()->standardIcon(QStyle::SP_FileIcon))) {
  setObjectName(QStringLiteral("FileDialog"));
  setWindowTitle(settings.title);
  setSizeGripEnabled(true);

  auto* look_in_label = look_in_label_ = new QLabel;
  look_in_ = new QLineEdit;
  look_in_->setObjectName(QStringLiteral("lookInEdit"));
  look_in_->setReadOnly(true);
  look_in_label->setBuddy(look_in_);
  up_ = new QToolButton;
  up_->setObjectName(QStringLiteral("toParentButton"));
  up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up_->setAutoRaise(true);

  auto* list = new DialogListView;
  list->open_row = [this](int row) { open_row(row); };
  list->go_up = [this] { go_to(parent_folder(folder_)); };
  list_ = list;
  list_->setObjectName(QStringLiteral("listView"));
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setModel(model_.get());

  auto* file_name_label = file_name_label_ = new QLabel;
  file_name_ = new QLineEdit(text_of(settings.file));
  if (!is_valid_utf8(settings.file)) picked_ = settings.file;
  file_name_->setObjectName(QStringLiteral("fileNameEdit"));
  file_name_label->setBuddy(file_name_);
  auto* file_type_label = file_type_label_ = new QLabel;
  file_type_ = new QComboBox;
  file_type_->setObjectName(QStringLiteral("fileTypeCombo"));
  file_type_label->setBuddy(file_type_);
  const QStringList parts = settings.filter.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) patterns_ << parts[i + 1];
  file_type_->addItems(name_filters(settings.filter));
  if (mode == Mode::open) {
    // Every file, as Qt's dialog offers: also a name that neither filter shows (run.ubk.1).
    all_files_ = file_type_->count();
    file_type_->addItem(QString());
    patterns_ << QStringLiteral("*");
  }
  if (settings.filter_index >= 0 && settings.filter_index < file_type_->count())
    file_type_->setCurrentIndex(settings.filter_index);

  auto* buttons =
      new QDialogButtonBox((mode == Mode::save ? QDialogButtonBox::Save : QDialogButtonBox::Open) |
                               QDialogButtonBox::Cancel,
                           Qt::Vertical);
  buttons->setObjectName(QStringLiteral("buttonBox"));

  auto* grid = new QGridLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(look_in_, 1);
  top->addWidget(up_);
  grid->addWidget(look_in_label, 0, 0);
  grid->addLayout(top, 0, 1, 1, 2);
  grid->addWidget(list_, 1, 0, 1, 3);
  grid->addWidget(file_name_label, 2, 0);
  grid->addWidget(file_name_, 2, 1);
  grid->addWidget(file_type_label, 3, 0);
  grid->addWidget(file_type_, 3, 1);
  grid->addWidget(buttons, 2, 2, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  // Made the default only once it is in the dialog: then the dialog keeps it as its default, and
  // gives the default back to it whenever a button that took it while focused (Cancel) loses the
  // focus. Made default before, Cancel would keep the default after a Tab round, and Enter in
  // "File name:" would cancel.
  buttons->button(mode == Mode::save ? QDialogButtonBox::Save : QDialogButtonBox::Open)
      ->setDefault(true);

  connect(buttons, &QDialogButtonBox::accepted, this, &FileDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FileDialog::reject);
  connect(up_, &QToolButton::clicked, this, [this] { go_to(parent_folder(folder_)); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) row_became_current(current.row());
          });
  connect(file_type_, &QComboBox::currentIndexChanged, this, [this] { go_to(folder_); });
  // Hidden files on Ctrl+H and in the list's menu, as in Qt's dialog and GTK's chooser.
  show_hidden_ = new QAction(this);
  show_hidden_->setObjectName(QStringLiteral("showHiddenAction"));
  show_hidden_->setCheckable(true);
  show_hidden_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  show_hidden_->setShortcutContext(Qt::WindowShortcut);
  addAction(show_hidden_);
  list_->addAction(show_hidden_);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(show_hidden_, &QAction::toggled, this, [this] { start_reading(); });
  set_texts();
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, &FileDialog::read_slice);
  reread_timer_.setSingleShot(true);
  connect(&reread_timer_, &QTimer::timeout, this, &FileDialog::reread);
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(refresh, &QShortcut::activated, this, &FileDialog::reread);

  // The folder it was left at, else the working directory, else the root.
  std::string start = settings.directory;
  if (start.empty() || fs::folder_error(start) != 0) {
    try {
      start = fs::current_folder();
    } catch (const Error&) {
      start = "/";
    }
  }
  file_name_->setFocus();
  go_to(fs::clean_path(fs::with_separator(fs::absolute(start))));
}

FileDialog::~FileDialog() = default;

QSize FileDialog::sizeHint() const {
  // The size Qt's own dialog opened at, for a list of a fair number of rows.
  return QSize(613, 412).expandedTo(minimumSizeHint());
}

void FileDialog::set_texts() {
  // The buttons' texts ("Save", "Open", "Cancel") are the button box's, which takes them again
  // itself.
  look_in_label_->setText(qt_text("Look in:"));
  up_->setToolTip(qt_text("Parent Directory"));
  up_->setAccessibleName(qt_text("Parent Directory"));
  file_name_label_->setText(qt_text("File &name:"));
  file_type_label_->setText(qt_text("Files of type:"));
  if (all_files_ >= 0) file_type_->setItemText(all_files_, qt_text("All Files (*)"));
  show_hidden_->setText(qt_text("Show &hidden files"));
}

void FileDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) set_texts();
  QDialog::changeEvent(event);
}

int FileDialog::filter_index() const { return std::max(0, file_type_->currentIndex()); }

std::string FileDialog::mask() const {
  const int i = file_type_->currentIndex();
  return i >= 0 && i < patterns_.size() ? bytes_of(patterns_[i]) : std::string("*");
}

void FileDialog::go_to(const std::string& folder) {
  folder_ = folder;
  look_in_->setText(text_of(folder_));
  list_->setAccessibleName(text_of(folder_));  // the list is the folder's, as a screen reader says
  up_->setEnabled(folder_ != "/");
  model_->reset_around([&] {
    model_->up = folder_ != "/";
    model_->folders.clear();
    model_->files.clear();
  });
  watch_folder();
  start_reading();
}

void FileDialog::watch_folder() {
  notices_.reset();
  watch_ = std::make_unique<fs::FolderWatch>(folder_);
  if (watch_->descriptor() < 0) return;
  notices_ = std::make_unique<QSocketNotifier>(watch_->descriptor(), QSocketNotifier::Read);
  connect(notices_.get(), &QSocketNotifier::activated, this, [this] {
    if (watch_->changed()) reread_soon();
  });
}

void FileDialog::reread_soon() {
  if (!reread_timer_.isActive()) reread_timer_.start(std::max(kRereadPauseMs, last_read_ms_));
}

void FileDialog::reread() {
  if (listing_) {
    reread_again_ = true;  // the reading under way may have passed the change
    return;
  }
  start_reading();
}

void FileDialog::start_reading() {
  listing_.reset();
  try {
    listing_ = std::make_unique<DialogListing>(folder_, mask(), show_hidden_->isChecked());
  } catch (const Error&) {
    // A folder that cannot be read shows empty, as Qt's dialog shows it.
    model_->reset_around([&] {
      model_->folders.clear();
      model_->files.clear();
    });
  }
  read_clock_.start();
  if (listing_)
    slices_.start();
  else
    slices_.stop();
}

void FileDialog::read_slice() {
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  try {
    while (more && clock.elapsed() < kSliceMs) more = listing_->read_more(kBatch);
  } catch (const Error&) {
    more = false;  // what was read before the failure is shown
  }
  if (more) return;
  slices_.stop();
  // A reading again keeps the row the user is at, without touching "File name:".
  const QModelIndex current = list_->currentIndex();
  const std::string at = current.isValid() ? model_->name(static_cast<std::size_t>(current.row()))
                                           : std::string();
  model_->reset_around([&] {
    model_->folders = std::move(listing_->folders());
    model_->files = std::move(listing_->files());
  });
  if (!at.empty()) {
    const QSignalBlocker quiet(list_->selectionModel());
    for (int row = 0; row < model_->rowCount(); ++row)
      if (model_->name(static_cast<std::size_t>(row)) == at) {
        list_->setCurrentIndex(model_->index(row));
        break;
      }
  }
  listing_.reset();
  last_read_ms_ = read_clock_.elapsed();
  emit listingDone();
  if (std::exchange(reread_again_, false)) reread_soon();
}

void FileDialog::row_became_current(int row) {
  // A file picked in the list is the name to take, as in Qt's dialog; a folder changes nothing.
  if (model_->kind(static_cast<std::size_t>(row)) == DialogRowsModel::Kind::file)
    pick(model_->name(static_cast<std::size_t>(row)));
}

void FileDialog::pick(const std::string& name) {
  picked_ = name;
  file_name_->setText(text_of(name));
}

std::string FileDialog::typed_bytes() const {
  // The field holds text, in which a name that is not UTF-8 has lost its bytes: the text of a
  // name picked in the list, or of any name the list holds, stands for that name's own bytes.
  const QString typed = file_name_->text();
  if (!picked_.empty() && text_of(picked_) == typed) return picked_;
  if (typed.contains(QChar::ReplacementCharacter)) {
    for (const std::vector<std::string>* names : {&model_->files, &model_->folders})
      for (const std::string& name : *names)
        if (!is_valid_utf8(name) && (text_of(name) == typed || shown_name(name) == typed))
          return name;
  }
  return bytes_of(typed);
}

void FileDialog::open_row(int row) {
  const auto i = static_cast<std::size_t>(row);
  switch (model_->kind(i)) {
    case DialogRowsModel::Kind::up: go_to(parent_folder(folder_)); break;
    case DialogRowsModel::Kind::folder: go_to(folder_ + model_->name(i) + "/"); break;
    case DialogRowsModel::Kind::file:
      pick(model_->name(i));
      accept();
      break;
  }
}

void FileDialog::accept() {
  const QString typed = file_name_->text();
  const TypedChoice choice = typed_choice(folder_, typed_bytes(), mode_ == Mode::save,
                                          default_suffix_, home_folder_bytes());
  switch (choice.kind) {
    case TypedChoice::Kind::none: return;
    case TypedChoice::Kind::enter_folder:
      go_to(choice.path);
      file_name_->clear();
      return;
    // Each message names what was typed, as Qt's dialog does.
    case TypedChoice::Kind::not_found:
      QMessageBox::warning(
          this, windowTitle(),
          qt_text("%1\nFile not found.\nPlease verify the correct file name was given.")
              .arg(typed));
      file_name_->setFocus();
      return;
    case TypedChoice::Kind::folder_not_found:
      QMessageBox::warning(
          this, windowTitle(),
          qt_text("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
              .arg(typed));
      file_name_->setFocus();
      return;
    case TypedChoice::Kind::unreachable:
      QMessageBox::warning(this, windowTitle(),
                           message(Message::given_unreachable, interface_language())
                               .arg(typed, system_error_text(choice.error_number,
                                                             interface_language())));
      file_name_->setFocus();
      return;
    case TypedChoice::Kind::choose:
      chosen_ = choice.path;
      QDialog::accept();
      return;
  }
}

}  // namespace brismont::ui
