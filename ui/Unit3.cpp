// SPDX-License-Identifier: MIT
#include "ui/Unit3.hpp"
#include "ui/bytes_text.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QPushButton>

#include <utility>

#include "core/error.hpp"
#include "core/folder_listing.hpp"
#include "core/fs.hpp"
#include "ui/accessibility.hpp"
#include "ui/caption_apply.hpp"
#include "ui/captions.hpp"
#include "ui/check_accessibles.hpp"
#include "ui/error_guard.hpp"
#include "ui/file_controls.hpp"
#include "ui/list_box.hpp"
#include "ui/look.hpp"
#include "ui/placing.hpp"
#include "ui/plain_text.hpp"
#include "ui/row_height_delegate.hpp"

namespace brismont::ui {
namespace {

// The check list's rows. Qt's style draws an empty check box in a shade of the window's colour
// that all but vanishes on a dark palette's base: there the box is drawn from a light window
// colour, whose shade stands out as the light one does on a light palette.
class CheckRowDelegate final : public ClippedRowDelegate {
 public:
  using ClippedRowDelegate::ClippedRowDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    ClippedRowDelegate::initStyleOption(option, index);
    option->palette.setColor(QPalette::Window, check_box_window(option->palette));
  }
};

}  // namespace

TForm3::TForm3(Platform& platform, Fill fill, LanguageQuery language, QWidget* parent)
    : QDialog(parent), platform_(platform), fill_(std::move(fill)), language_(std::move(language)) {
  setObjectName(QStringLiteral("Form3"));
  // A fixed border with the system menu and the close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(386, 290);
  build_layout();
  apply_captions(Language::english);
  connect_handlers();
  try {
    start_folder_ = fs::current_folder();
  } catch (const Error&) {
    // Read again at the first showing, which reports the failure.
  }
}

TForm3::~TForm3() = default;

void TForm3::build_layout() {
  Bevel1 = make_bevel(this, "Bevel1", {8, 224, 369, 3}, QFrame::HLine);
  Bevel2 = make_bevel(this, "Bevel2", {8, 256, 369, 3}, QFrame::HLine);
  // Lies wholly under the check list and is never seen: hidden, so that neither the keyboard
  // nor a screen reader reaches it (a key there would clear every mark of the check list, and
  // its moves were told to a screen reader also while the chooser was closed).
  FileListBox1 = place(new FileListBox(this), "FileListBox1", {176, 16, 81, 105});
  FileListBox1->hide();

  auto* check_list = new QListView(this);
  rows_as_check_boxes(*check_list);
  CheckListBox1 = place(check_list, "CheckListBox1", {160, 8, 217, 186});
  as_list_box(CheckListBox1, &marks_, new CheckRowDelegate(13, CheckListBox1));
  // Shows whole rows only: the list is as much shorter as a part row would take.
  const int frame = 2 * CheckListBox1->frameWidth();
  CheckListBox1->resize(217, frame + (186 - frame) / 13 * 13);

  DirectoryListBox1 =
      place(new DirectoryListBox(*FileListBox1, this), "DirectoryListBox1", {8, 32, 145, 121});
  DriveComboBox1 =
      place(new DriveComboBox(*DirectoryListBox1, this), "DriveComboBox1", {8, 8, 145, 19});
  DriveLabel = place(new QLabel(this), "DriveLabel", {8, 8, 145, 19});
  DriveLabel->setBuddy(DriveComboBox1);
  DriveLabel->hide();

  GroupBox5 = place(new QGroupBox(this), "GroupBox5", {8, 155, 145, 63});
  Edit4 = place(new QLineEdit(QStringLiteral("*.*"), GroupBox5), "Edit4", {8, 16, 129, 21});
  Button4 = place(new QPushButton(GroupBox5), "Button4", {8, 40, 129, 17});
  // The filter's hint is Russian in both languages, as the chooser has always shown it.
  Button4->setToolTip(QString::fromUtf8("Произвести фильтрацию файлов"));

  Button1 = place(new QPushButton(this), "Button1", {160, 200, 89, 17});
  Button2 = place(new QPushButton(this), "Button2", {256, 200, 121, 17});
  // "OK" is the platform's own word: English in both languages.
  Button3 = place(new QPushButton(QStringLiteral("OK"), this), "Button3", {112, 264, 75, 17});
  Button3->setDefault(true);
  Button5 = place(new QPushButton(this), "Button5", {192, 264, 75, 17});
  CheckBox1 = place(new QCheckBox(this), "CheckBox1", {48, 232, 289, 17});
  keep_check_box_visible(*CheckBox1);

  show_labels_as_plain_text(this);
  for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(CheckListBox1),
                                  static_cast<QAbstractItemView*>(DirectoryListBox1)})
    tell_current_row_on_focus(*list);

  set_tab_order({CheckListBox1, DriveComboBox1, DirectoryListBox1, Edit4, Button4,
                 Button1, Button2, Button3, Button5, CheckBox1});
}

void TForm3::connect_handlers() {
  connect(FileListBox1, &FileListBox::changed, this, &TForm3::FileListBox1Change);
  connect(Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
  connect(Button5, &QPushButton::clicked, this, &TForm3::Button5Click);
  connect(&marks_, &CheckListModel::clickCheck, this, &TForm3::CheckListBox1ClickCheck);
  // A mark toggled is told as the row's change; "Select all" and "Turn selection" tell the
  // current row's.
  connect(&marks_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
            if (!roles.contains(Qt::CheckStateRole)) return;
            const int current = CheckListBox1->currentIndex().row();
            if (first == last)
              tell_check_changed(*CheckListBox1, first.row());
            else if (current >= first.row() && current <= last.row())
              tell_check_changed(*CheckListBox1, current);
          });
  connect(DirectoryListBox1, &DirectoryListBox::openRequested, this,
          [this](int row) { guarded(platform_, this, [&] { DirectoryListBox1->open_row(row); }); });
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
    guarded(platform_, this, [&] { DriveComboBox1->open_root(index); });
  });
}

void TForm3::show_chooser() {
  if (!shown_) {
    // The controls come into being: the folder of files handed over, or the folder the program
    // started in, read with "*.*".
    DriveComboBox1->read_roots();
    if (!open_first_folder()) return;
    shown_ = true;
    centre_on_screen(*this);
    CheckListBox1->setFocus();
  } else if (!next_folder_.empty()) {
    DirectoryListBox1->set_directory(std::exchange(next_folder_, std::string()));
  }
  exec();
}

void TForm3::open_next_at(const std::string& folder) { next_folder_ = folder; }

void TForm3::apply_captions(Language language) {
  ui::apply_captions(*this, Window::Form3, language);
  DriveLabel->setText(DriveComboBox1->accessibleName());
}

bool TForm3::open_first_folder() {
  std::string folder = std::exchange(next_folder_, std::string());
  if (folder.empty()) {
    if (start_folder_.empty()) start_folder_ = fs::current_folder();
    folder = start_folder_;
  }
  try {
    DirectoryListBox1->set_directory(folder);
    return true;
  } catch (const Error& error) {
    // A folder gone or unreadable must not keep the chooser away for good: the error is told,
    // and the chooser opens at the nearest folder that can be read.
    show_default_error(platform_, parentWidget(), error);
  }
  const std::string home = home_folder_bytes();
  for (const std::string& fallback : fallback_folders(folder, home)) {
    try {
      DirectoryListBox1->set_directory(fallback);
      return true;
    } catch (const Error&) {
      // The next one, then.
    }
  }
  return false;
}

void TForm3::reread() {
  if (shown_) FileListBox1->update_entries();
}

void TForm3::FileListBox1Change() {
  const std::vector<std::string>& entries = FileListBox1->entries();
  marks_.assign(entries);
  const bool any = !entries.empty();
  if (any) FileListBox1->set_file_name(entries.front());
  for (QPushButton* b : {Button1, Button2, Button3}) b->setEnabled(any);
  edit_hint();
}

void TForm3::Button4Click() {
  guarded(platform_, this, [&] { FileListBox1->set_mask(bytes_of(Edit4->text())); });
}

void TForm3::Button1Click() {
  marks_.check_all();
  edit_hint();
}

void TForm3::Button2Click() {
  marks_.invert_all();
  edit_hint();
}

void TForm3::Button3Click() {
  fill_(marks_.entries(), FileListBox1->selected_path(), CheckBox1->isChecked());
  accept();
}

void TForm3::Button5Click() { reject(); }

void TForm3::CheckListBox1ClickCheck() { edit_hint(); }

void TForm3::edit_hint() {
  const Language language = language_();
  const QString hint = message(Message::count_total, language) +
                       QString::number(marks_.rowCount()) + QStringLiteral("\r\n") +
                       message(Message::count_checked, language) +
                       QString::number(marks_.checked_count());
  CheckListBox1->setToolTip(hint);
  // A list view does not hand its tooltip on to a screen reader.
  CheckListBox1->setAccessibleDescription(hint);
}

}  // namespace brismont::ui
