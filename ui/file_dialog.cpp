// SPDX-License-Identifier: MIT
#include "ui/file_dialog.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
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
#include <QSizeGrip>
#include <QSocketNotifier>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "core/dialog_listing.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/folder_listing.hpp"
#include "core/fs_watch.hpp"
#include "core/typed_path.hpp"
#include "core/utf8.hpp"
#include "ui/byte_rows_model.hpp"
#include "ui/bytes_text.hpp"
#include "ui/captions.hpp"
#include "ui/qt_translation.hpp"

namespace brismont::ui {

namespace {

// A slice of reading takes at most this long before the window handles its events again (a
// screen reader's question waits for the slice under way); the entries of a folder come a batch
// at a time within it.
constexpr qint64 kSliceMs = 1;
constexpr std::size_t kBatch = 64;
// While an empty list fills, the rows found are shown after the first slice, then at most this
// often: every change of the list is also an event to a screen reader.
constexpr qint64 kShowFoundMs = 50;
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
  std::function<void()> edit_ended;

  /// True while a row's name is being edited.
  bool editing() const { return state() == QAbstractItemView::EditingState; }

 protected:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    QListView::closeEditor(editor, hint);
    if (edit_ended) edit_ended();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // The Return that ends a row's editing comes on from the editor: it only hands the name in.
      if (currentIndex().isValid() && !editing()) open_row(currentIndex().row());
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

// "Look in:": the folder shown, which can be typed over, and a list of the places to go to at
// once: home, the root and each mounted file system, as the chooser's drive box lists them. They
// are read each time the list opens, never as the dialog opens: a medium mounted meanwhile is
// there, and a mount point slow to answer (a network or FUSE mount, a third of a second here)
// delays only the list.
class LookInBox final : public QComboBox {
 public:
  std::function<void()> before_popup;

 protected:
  void showPopup() override {
    if (before_popup) before_popup();
    QComboBox::showPopup();
  }
};

// AT-SPI has no role for a size grip: Qt's own one reaches a screen reader as "unknown". The
// grip is only dragged with the pointer and holds nothing: it is told as filler, by its name.
class SizeGripAccessible final : public QAccessibleWidget {
 public:
  explicit SizeGripAccessible(QWidget* grip) : QAccessibleWidget(grip, QAccessible::Client) {}
};

QAccessibleInterface* size_grip_accessible(const QString& /*class_name*/, QObject* object) {
  auto* grip = qobject_cast<QSizeGrip*>(object);
  if (grip == nullptr || qobject_cast<FileDialog*>(grip->window()) == nullptr) return nullptr;
  return new SizeGripAccessible(grip);
}

}  // namespace

/// The rows of the dialog's list: ".." (except at the root), the subfolders, then the files.
/// While a folder is read into an empty list, the rows are the reading's own names as they come
/// (in the folder's order), shown a batch at a time; once it ends they are its sorted names.
class DialogRowsModel final : public ByteRowsModel {
 public:
  enum class Kind { up, folder, file };

  DialogRowsModel(QIcon folder_icon, QIcon file_icon)
      : folder_icon_(std::move(folder_icon)), file_icon_(std::move(file_icon)) {}

  /// What the rows complete, the text typed before their names ("Rome/"): a completion is this
  /// text and the row's name.
  static constexpr int kCompletionRole = Qt::UserRole + 1;

  bool up = false;
  QString completion_prefix;
  std::vector<std::string> folders;
  std::vector<std::string> files;

  /// Shows the names of `listing` as it reads, in place of the model's own (which are empty).
  void follow(DialogListing* listing) {
    reset_around([&] {
      reading_ = listing;
      shown_folders_ = 0;
      shown_files_ = 0;
    });
  }
  /// Tells the views of the names the reading found since the last call.
  void show_found() {
    if (reading_ == nullptr) return;
    const std::size_t up_rows = up ? 1 : 0;
    if (const std::size_t n = reading_->folders().size(); n > shown_folders_) {
      beginInsertRows({}, static_cast<int>(up_rows + shown_folders_),
                      static_cast<int>(up_rows + n - 1));
      shown_folders_ = n;
      endInsertRows();
    }
    if (const std::size_t n = reading_->files().size(); n > shown_files_) {
      const std::size_t first = up_rows + shown_folders_ + shown_files_;
      beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + n - shown_files_ - 1));
      shown_files_ = n;
      endInsertRows();
    }
  }
  /// Ends following a reading: the model keeps its own names from now on.
  void stop_following() { reading_ = nullptr; }
  /// Ends following `read`, taking its whole sorted rows as the model's own.
  void take_rows_of(DialogListing& read) {
    reset_around([&] {
      stop_following();
      folders = std::move(read.folders());
      files = std::move(read.files());
    });
  }
  bool following() const { return reading_ != nullptr; }

  Kind kind(std::size_t i) const {
    if (up && i == 0) return Kind::up;
    return i - (up ? 1 : 0) < folder_count() ? Kind::folder : Kind::file;
  }
  std::string name(std::size_t i) const { return std::string(row_at(i)); }
  std::string_view name_at(std::size_t i) const { return row_at(i); }
  /// Called with a folder's row and the text it was edited into, once its editor has closed.
  std::function<void(std::string, QString)> rename;
  /// Gives a folder's row a new name in place, without a reading.
  void rename_row(int row, const std::string& name) {
    const std::size_t i = static_cast<std::size_t>(row) - (up ? 1 : 0);
    if (reading_ != nullptr || i >= folders.size()) return;
    folders[i] = name;
    rows_rewritten(row, row);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = ByteRowsModel::flags(index);
    // A folder's name can be edited (F2, a new folder), not while the rows are a reading's.
    if (index.isValid() && rename && reading_ == nullptr &&
        kind(static_cast<std::size_t>(index.row())) == Kind::folder)
      flags |= Qt::ItemIsEditable;
    return flags;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // After the editor has closed: a warning shown from here would take the focus from the
    // editor, which would hand its text in again.
    QTimer::singleShot(0, this, [this, was = name(static_cast<std::size_t>(index.row())),
                                 text = value.toString()] { rename(was, text); });
    return false;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DecorationRole && index.isValid())
      return kind(static_cast<std::size_t>(index.row())) == Kind::file ? file_icon_ : folder_icon_;
    // Every row is a list item to a screen reader: its description says which kind it is.
    if (role == Qt::AccessibleDescriptionRole && index.isValid()) {
      switch (kind(static_cast<std::size_t>(index.row()))) {
        case Kind::up: return qt_text("Parent Directory");
        case Kind::folder: return qt_text("Folder");
        case Kind::file: return qt_text("File");
      }
    }
    if (role == Qt::DisplayRole && index.isValid())
      return shown_name(row_at(static_cast<std::size_t>(index.row())));
    if (role == Qt::EditRole && index.isValid())
      return text_of(row_at(static_cast<std::size_t>(index.row())));
    if (role == kCompletionRole && index.isValid())
      return completion_prefix + shown_name(row_at(static_cast<std::size_t>(index.row())));
    return ByteRowsModel::data(index, role);
  }

 protected:
  std::size_t row_count() const override {
    return (up ? 1 : 0) + folder_count() + (reading_ ? shown_files_ : files.size());
  }
  std::string_view row_at(std::size_t i) const override {
    if (up && i == 0) return "..";
    i -= up ? 1 : 0;
    const std::vector<std::string>& f = reading_ ? reading_->folders() : folders;
    if (i < folder_count()) return f[i];
    return reading_ ? reading_->files()[i - folder_count()] : files[i - folder_count()];
  }

 private:
  std::size_t folder_count() const { return reading_ ? shown_folders_ : folders.size(); }

  QIcon folder_icon_;
  QIcon file_icon_;
  DialogListing* reading_ = nullptr;  // the reading whose names the rows are, while it goes on
  std::size_t shown_folders_ = 0;     // of its names, those the views have been told of
  std::size_t shown_files_ = 0;
};

namespace {

// Whether a row's name, as it shows, begins with `start` ignoring case, as the completer matches
// it. `ascii_start` is the start's bytes where they are all ASCII: a name that begins with ASCII
// is then matched on its bytes, with no text made of it.
bool begins_with(std::string_view name, const QString& start, std::string_view ascii_start) {
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if ((start.isEmpty() || !ascii_start.empty()) && name.size() >= ascii_start.size() &&
      std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(ascii_start.size()),
                  ascii)) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < ascii_start.size(); ++i)
      if (lower(name[i]) != lower(ascii_start[i])) return false;
    return true;
  }
  return shown_name(name).startsWith(start, Qt::CaseInsensitive);
}

}  // namespace

/// What the completer offers: the rows of the folder shown, or of the folder a path typed leads
/// to, whose names begin with the name typed. They are matched here, a further letter among the
/// rows the last one matched: the completer itself looks at every row for each letter, a quarter
/// of a second among a million names. Told that every row matches, the completer takes them all
/// at once (as the rows of a sorted model that all begin with the text typed).
class OfferedRows final : public QAbstractListModel {
 public:
  /// Matches the rows of `rows` against `start`; `rows_changed` when they are not the ones last
  /// matched.
  void match(const DialogRowsModel* rows, const QString& start, bool rows_changed) {
    const bool narrowing = !rows_changed && !stale_ && rows == rows_ && rows_ != nullptr &&
                           start.startsWith(start_, Qt::CaseInsensitive);
    std::string ascii_start = bytes_of(start);
    if (!std::all_of(ascii_start.begin(), ascii_start.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      ascii_start.clear();
    const auto matches = [&](int row) {
      return begins_with(rows->name_at(static_cast<std::size_t>(row)), start, ascii_start);
    };
    beginResetModel();
    if (narrowing) {
      std::erase_if(rows_matched_, [&](int row) { return !matches(row); });
    } else {
      rows_matched_.clear();
      const int count = rows != nullptr ? rows->rowCount() : 0;
      for (int row = 0; row < count; ++row)
        if (matches(row)) rows_matched_.push_back(row);
    }
    rows_ = rows;
    start_ = start;
    stale_ = false;
    endResetModel();
  }
  /// `rows` have changed: where they are the rows matched, the next match looks at them all.
  void rows_changed(const DialogRowsModel* rows) {
    if (rows == rows_) stale_ = true;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_matched_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || rows_ == nullptr || index.row() >= rowCount()) return {};
    return rows_->data(rows_->index(rows_matched_[static_cast<std::size_t>(index.row())]), role);
  }

 private:
  const DialogRowsModel* rows_ = nullptr;
  QString start_;
  std::vector<int> rows_matched_;  // of rows_, which bound-check each row asked for
  bool stale_ = false;
};

FileDialog::FileDialog(QWidget* parent, Mode mode, const FileDialogSettings& settings)
    : QDialog(parent),
      mode_(mode),
      default_suffix_(mode == Mode::save ? bytes_of(settings.default_suffix) : std::string()),
      model_(std::make_unique<DialogRowsModel>(style()->standardIcon(QStyle::SP_DirIcon),
                                               style()->standardIcon(QStyle::SP_FileIcon))),
      completions_(std::make_unique<DialogRowsModel>(style()->standardIcon(QStyle::SP_DirIcon),
                                                     style()->standardIcon(QStyle::SP_FileIcon))),
      offered_(std::make_unique<OfferedRows>()) {
  setObjectName(QStringLiteral("FileDialog"));
  setWindowTitle(settings.title);
  static const bool grip_told = (QAccessible::installFactory(size_grip_accessible), true);
  (void)grip_told;
  setSizeGripEnabled(true);
  if (auto* grip = findChild<QSizeGrip*>()) grip->setObjectName(QStringLiteral("sizeGrip"));

  auto* look_in_label = look_in_label_ = new QLabel;
  auto* look_in = new LookInBox;
  look_in->before_popup = [this] { read_places(); };
  look_in_ = look_in;
  look_in_->setObjectName(QStringLiteral("lookInCombo"));
  look_in_->setEditable(true);
  look_in_->setInsertPolicy(QComboBox::NoInsert);
  look_in_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  look_in_->setCompleter(nullptr);  // the places are no completions of a path typed
  look_in_->lineEdit()->setObjectName(QStringLiteral("lookInEdit"));
  look_in_->lineEdit()->installEventFilter(this);
  look_in_label->setBuddy(look_in_);
  up_ = new QToolButton;
  up_->setObjectName(QStringLiteral("toParentButton"));
  up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up_->setAutoRaise(true);
  new_folder_ = new QToolButton;
  new_folder_->setObjectName(QStringLiteral("newFolderButton"));
  new_folder_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  new_folder_->setAutoRaise(true);

  auto* list = new DialogListView;
  list->open_row = [this](int row) { open_row(row); };
  list->go_up = [this] { go_to(parent_folder(folder_)); };
  list->edit_ended = [this] {
    if (std::exchange(reading_paused_, false)) slices_.start();
  };
  list_ = list;
  list_->setObjectName(QStringLiteral("listView"));
  list_->setUniformItemSizes(true);
  // F2 renames the current folder, as in Qt's dialog; a double-click enters it.
  list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  list_->setModel(model_.get());
  model_->rename = [this](const std::string& name, const QString& edited) {
    rename_folder(name, edited);
  };

  auto* file_name_label = file_name_label_ = new QLabel;
  file_name_ = new QLineEdit(text_of(settings.file));
  if (!is_valid_utf8(settings.file)) picked_ = settings.file;
  file_name_->setObjectName(QStringLiteral("fileNameEdit"));
  file_name_label->setBuddy(file_name_);
  // As the name is typed, a popup offers the rows of the folder that begin with it, as in Qt's
  // dialog; a name that is not UTF-8 comes as its row shows it, which stands for its bytes. A
  // path typed ("Rome/x", "../x", "~/Do") is completed from the folder it leads to, read for it.
  auto* completer = completer_ = new QCompleter(offered_.get(), this);
  completer->setObjectName(QStringLiteral("nameCompleter"));
  completer->setCompletionRole(DialogRowsModel::kCompletionRole);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  file_name_->setCompleter(completer);
  // Connected before the field's own completion, which follows each edit with the rows matched
  // here.
  connect(file_name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    match_offers(follow_typed_path(typed));
  });
  for (DialogRowsModel* rows : {model_.get(), completions_.get()}) {
    connect(rows, &QAbstractItemModel::modelReset, this, [this, rows] { offered_rows_changed(rows); });
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this, rows] { offered_rows_changed(rows); });
  }
  // Rows of one height, as in the list: else the popup lays out each of a million names offered.
  if (auto* popup = qobject_cast<QListView*>(completer->popup())) popup->setUniformItemSizes(true);
  completer->popup()->installEventFilter(this);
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
  top->addWidget(new_folder_);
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
  connect(look_in_, &QComboBox::activated, this, [this](int index) {
    const std::string place = look_in_->itemData(index).toByteArray().toStdString();
    look_in_->setCurrentIndex(-1);
    // The box also says "activated" when the keyboard leaves it showing a place's text: the
    // folder shown, which is not to be read again.
    if (place == folder_) {
      look_in_->setEditText(text_of(folder_));
      return;
    }
    go_to_typed_folder(place, text_of(place));
  });
  connect(new_folder_, &QToolButton::clicked, this, &FileDialog::make_folder);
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
  completion_slices_.setInterval(0);
  connect(&completion_slices_, &QTimer::timeout, this, &FileDialog::read_completion_slice);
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

// Defined here because the unique_ptr in model_ needs the complete DialogRowsModel to delete it.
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
  new_folder_->setToolTip(qt_text("Create New Folder"));
  new_folder_->setAccessibleName(qt_text("Create New Folder"));
  file_name_label_->setText(qt_text("File &name:"));
  file_type_label_->setText(qt_text("Files of type:"));
  if (all_files_ >= 0) file_type_->setItemText(all_files_, qt_text("All Files (*)"));
  show_hidden_->setText(qt_text("Show &hidden files"));
  if (auto* grip = findChild<QSizeGrip*>(QStringLiteral("sizeGrip")))
    grip->setAccessibleName(message(Message::size_grip, interface_language()));
}

void FileDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) set_texts();
  QDialog::changeEvent(event);
}

// An empty box reports -1, which is raised to 0.
int FileDialog::filter_index() const { return std::max(0, file_type_->currentIndex()); }

std::string FileDialog::mask() const {
  const int i = file_type_->currentIndex();
  return i >= 0 && i < patterns_.size() ? bytes_of(patterns_[i]) : std::string("*");
}

void FileDialog::go_to(const std::string& folder) {
  folder_ = folder;
  complete_in_folder_shown();  // a path typed was relative to the folder left
  look_in_->setEditText(text_of(folder_));
  list_->setAccessibleName(text_of(folder_));  // the list is the folder's, as a screen reader says
  up_->setEnabled(folder_ != "/");
  model_->reset_around([&] {
    model_->stop_following();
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
  // The rows may be the names of the reading about to end: they go with it.
  if (model_->following()) {
    model_->reset_around([&] {
      model_->stop_following();
      model_->folders.clear();
      model_->files.clear();
    });
  }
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
  shown_clock_.invalidate();  // the first slice's rows show at once
  if (!listing_) {
    slices_.stop();
    return;
  }
  // An empty list fills as the folder is read; one that shows the folder already keeps its rows
  // until the new reading ends.
  if (model_->folders.empty() && model_->files.empty()) model_->follow(listing_.get());
  slices_.start();
}

void FileDialog::read_slice() {
  // A reading again keeps the row the user is at, without touching "File name:". Its name is
  // taken first: rows that are the reading's names change order when the reading ends.
  const QModelIndex current = list_->currentIndex();
  const std::string at = current.isValid() ? model_->name(static_cast<std::size_t>(current.row()))
                                           : std::string();
  if (!listing_) {
    slices_.stop();
    return;
  }
  // A reading again waits while a row is edited: its new rows would close the editor.
  if (static_cast<DialogListView*>(list_)->editing() && !model_->following()) {
    slices_.stop();
    reading_paused_ = true;
    return;
  }
  const bool more = read_a_slice(*listing_);
  if (more) {
    if (model_->following() &&
        (!shown_clock_.isValid() || shown_clock_.elapsed() >= kShowFoundMs)) {
      model_->show_found();
      shown_clock_.start();
    }
    return;
  }
  slices_.stop();
  // Taken out first: what the rows' change sets off (the views, a screen reader, the focus) may
  // start another reading, which must not be the one ended here.
  const std::unique_ptr<DialogListing> read = std::move(listing_);
  model_->take_rows_of(*read);
  if (!at.empty()) {
    const QSignalBlocker quiet(list_->selectionModel());
    for (int row = 0; row < model_->rowCount(); ++row)
      if (model_->name(static_cast<std::size_t>(row)) == at) {
        list_->setCurrentIndex(model_->index(row));
        break;
      }
  }
  if (!new_folder_name_.empty()) {
    for (int row = 0; row < model_->rowCount(); ++row)
      if (model_->kind(static_cast<std::size_t>(row)) == DialogRowsModel::Kind::folder &&
          model_->name(static_cast<std::size_t>(row)) == new_folder_name_) {
        list_->setCurrentIndex(model_->index(row));
        list_->scrollTo(model_->index(row));
        list_->setFocus();
        new_folder_name_.clear();
        // A folder just made is named at once, as in Qt's dialog and GTK's chooser; Esc keeps
        // the name it was made with.
        if (std::exchange(name_new_folder_, false)) list_->edit(model_->index(row));
        break;
      }
  }
  last_read_ms_ = read_clock_.elapsed();
  emit listingDone();
  if (std::exchange(reread_again_, false)) reread_soon();
}

bool FileDialog::follow_typed_path(const QString& typed) {
  const qsizetype cut = typed.lastIndexOf(QLatin1Char('/')) + 1;
  if (cut == 0) return complete_in_folder_shown();
  // Further letters of the same name are matched in the rows there are.
  const QString typed_folder = typed.left(cut);
  if (completing_path_ && typed_folder == completions_->completion_prefix) return false;
  // The bytes are taken before the rows they may come from are let go; a folder's row is its
  // name without the separator typed after it.
  const std::string typed_folder_bytes = typed_bytes(typed_folder.chopped(1)) + "/";
  completion_listing_.reset();
  completions_->reset_around([&] {
    completions_->stop_following();
    completions_->folders.clear();
    completions_->files.clear();
    completions_->completion_prefix = typed_folder;
  });
  completion_prefix_bytes_ = typed_folder_bytes;
  completing_path_ = true;
  try {
    completion_listing_ = std::make_unique<DialogListing>(
        completion_folder(folder_, typed_folder_bytes, home_folder_bytes()), mask(),
        show_hidden_->isChecked());
  } catch (const Error&) {
    completion_slices_.stop();  // a folder that is not there, or not readable, offers nothing
    return true;
  }
  completions_->follow(completion_listing_.get());
  completions_shown_ = false;
  completion_slices_.start();
  return true;
}

bool FileDialog::complete_in_folder_shown() {
  completion_slices_.stop();
  if (!completing_path_) return false;
  completing_path_ = false;
  completion_listing_.reset();
  completions_->reset_around([&] {
    completions_->stop_following();
    completions_->folders.clear();
    completions_->files.clear();
    completions_->completion_prefix.clear();
  });
  completion_prefix_bytes_.clear();
  return true;
}

void FileDialog::read_completion_slice() {
  if (!completion_listing_) {
    completion_slices_.stop();
    return;
  }
  // The popup opens on the first names found, and takes the whole folder, sorted, once it has
  // been read: each change of the rows sets the popup back to its first row.
  if (read_a_slice(*completion_listing_)) {
    if (!completions_shown_ && (!completion_listing_->folders().empty() ||
                                !completion_listing_->files().empty())) {
      completions_->show_found();
      completions_shown_ = true;
      offer_completions();
    }
    return;
  }
  completion_slices_.stop();
  const std::unique_ptr<DialogListing> read = std::move(completion_listing_);
  completions_->take_rows_of(*read);
  offer_completions();
}

void FileDialog::match_offers(bool rows_changed) {
  const QString typed = file_name_->text();
  const QString start = completing_path_ ? typed.mid(completions_->completion_prefix.size()) : typed;
  offered_->match(completing_path_ ? completions_.get() : model_.get(), start, rows_changed);
}

void FileDialog::offered_rows_changed(const DialogRowsModel* rows) {
  offered_->rows_changed(rows);
  // Matched again at once only in the rows of the folder the name typed is completed in, while
  // a name is typed.
  if (rows != (completing_path_ ? completions_.get() : model_.get()) || !file_name_->hasFocus() ||
      file_name_->text().isEmpty())
    return;
  const bool shown = completer_->popup()->isVisible();
  match_offers(true);
  if (shown) completer_->complete();
}

void FileDialog::offer_completions() {
  // Only while the path these rows complete is still what is typed.
  if (file_name_->hasFocus() &&
      file_name_->text().startsWith(completions_->completion_prefix))
    completer_->complete();
}

void FileDialog::read_places() {
  std::vector<std::string> places;
  const std::string home = fs::clean_path(fs::with_separator(home_folder_bytes()));
  places.push_back(home);
  for (std::string& root : mounted_roots())
    if (root != home) places.push_back(std::move(root));
  if (places == places_) return;
  places_ = std::move(places);
  const QSignalBlocker quiet(look_in_);
  const QString shown = look_in_->currentText();
  look_in_->clear();
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const QIcon icon = style()->standardIcon(i == 0 ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon);
    look_in_->addItem(icon, text_of(places_[i]), QByteArray::fromStdString(places_[i]));
  }
  look_in_->setCurrentIndex(-1);
  look_in_->setEditText(shown);
}

void FileDialog::go_to_typed_folder(const std::string& typed, const QString& shown) {
  const TypedChoice choice =
      typed_choice(folder_, fs::with_separator(typed), false, {}, home_folder_bytes());
  if (choice.kind == TypedChoice::Kind::enter_folder) {
    go_to(choice.path);
    return;
  }
  look_in_->setEditText(text_of(folder_));
  if (choice.kind == TypedChoice::Kind::none) return;
  if (choice.kind == TypedChoice::Kind::unreachable) {
    QMessageBox::warning(this, windowTitle(),
                         message(Message::given_unreachable, interface_language())
                             .arg(shown, system_error_text(choice.error_number,
                                                           interface_language())));
    return;
  }
  QMessageBox::warning(
      this, windowTitle(),
      qt_text("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
          .arg(shown));
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
  // Return while the popup offers names but none is picked takes the name typed, as Return in
  // "File name:" does; the completer alone would only close the popup.
  if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !completer_->popup()->currentIndex().isValid()) {
      completer_->popup()->hide();
      accept();
      return true;
    }
  }
  // Return in "Look in:" goes to the folder typed there, and never also presses "Save"/"Open".
  if (watched == look_in_->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QString typed = look_in_->currentText();
      go_to_typed_folder(bytes_of(typed), typed);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FileDialog::make_folder() {
  std::string made;
  try {
    made = make_new_folder(folder_, bytes_of(qt_text("New Folder")));
  } catch (const Error& error) {
    const std::string path = folder_ + bytes_of(qt_text("New Folder"));
    QMessageBox::warning(this, windowTitle(),
                         message(Message::folder_not_made, interface_language())
                             .arg(text_of(path), system_error_text(error.error_number(),
                                                                   interface_language())));
    return;
  }
  // Read at once rather than at the folder's notice, and the new folder made the current row, so
  // that Return or a double-click enters it.
  new_folder_name_ = made;
  name_new_folder_ = true;
  reread();
}

void FileDialog::rename_folder(const std::string& name, const QString& edited) {
  const std::string renamed = edited_bytes(name, edited);
  if (renamed == name) return;
  const auto row_named = [this](const std::string& wanted) {
    for (int row = 0; row < model_->rowCount(); ++row)
      if (model_->kind(static_cast<std::size_t>(row)) == DialogRowsModel::Kind::folder &&
          model_->name(static_cast<std::size_t>(row)) == wanted)
        return row;
    return -1;
  };
  try {
    rename_in_folder(folder_, name, renamed);
  } catch (const Error& error) {
    QMessageBox::warning(this, windowTitle(),
                         message(Message::folder_not_renamed, interface_language())
                             .arg(text_of(folder_ + name), edited,
                                  system_error_text(error.error_number(), interface_language())));
    // The name stays; the row is open again for another one.
    if (const int row = row_named(name); row >= 0) {
      list_->setCurrentIndex(model_->index(row));
      list_->edit(model_->index(row));
    }
    return;
  }
  // Shown at once, then in its place in the order once the folder has been read again.
  if (const int row = row_named(name); row >= 0) model_->rename_row(row, renamed);
  new_folder_name_ = renamed;
  reread();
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

std::string FileDialog::typed_bytes(const QString& typed) const {
  // The field holds text, in which a name that is not UTF-8 has lost its bytes: the text of a
  // name picked in the list, or of any name the list holds, stands for that name's own bytes;
  // so do a path completed and the path typed before the names it was completed from.
  if (!picked_.empty() && text_of(picked_) == typed) return picked_;
  const QString& prefix = completions_->completion_prefix;
  const bool after_prefix = !prefix.isEmpty() && typed.startsWith(prefix);
  if (typed.contains(QChar::ReplacementCharacter)) {
    const auto row_named = [](const DialogRowsModel& rows, const QString& text) -> std::string {
      for (int row = 0; row < rows.rowCount(); ++row) {
        std::string name = rows.name(static_cast<std::size_t>(row));
        if (!is_valid_utf8(name) && (text_of(name) == text || shown_name(name) == text))
          return name;
      }
      return {};
    };
    if (std::string name = row_named(*model_, typed); !name.empty()) return name;
    if (after_prefix) {
      if (std::string name = row_named(*completions_, typed.mid(prefix.size())); !name.empty())
        return completion_prefix_bytes_ + name;
    }
  }
  if (after_prefix) return completion_prefix_bytes_ + bytes_of(typed.mid(prefix.size()));
  return bytes_of(typed);
}

bool FileDialog::read_a_slice(DialogListing& listing) {
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  try {
    while (more && clock.elapsed() < kSliceMs) more = listing.read_more(kBatch);
  } catch (const Error&) {
    more = false;  // what was read before the failure is shown
  }
  return more;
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
  const TypedChoice choice = typed_choice(folder_, typed_bytes(typed), mode_ == Mode::save,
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
