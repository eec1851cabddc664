// SPDX-License-Identifier: MIT
#include "ui/file_controls.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

#include "core/fs.hpp"
#include "ui/keys.hpp"
#include "ui/list_box.hpp"
#include "ui/row_height_delegate.hpp"

namespace brismont::ui {
namespace {

// Pixels a row of the folder list moves right for each level of depth.
constexpr int kIndent = 8;

// The folder list's rows: 16 pixels high, each moved right by its depth.
class IndentDelegate final : public RowHeightDelegate {
 public:
  explicit IndentDelegate(QObject* parent) : RowHeightDelegate(16, parent) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    RowHeightDelegate::initStyleOption(option, index);
    // Only the left edge moves, so a row at depth 3 starts 24 pixels in and still ends at the
    // list's right edge.
    option->rect.adjust(kIndent * index.data(FolderRowsModel::kDepthRole).toInt(), 0, 0, 0);
  }
};

// True when Enter in this window clicks a button: an enabled default button is shown.
bool enter_clicks_a_button(const QWidget* window) {
  // isVisibleTo() asks about visibility relative to the window, so a button on a hidden page does
  // not count.
  for (const QPushButton* button : window->findChildren<QPushButton*>())
    if (button->isDefault() && button->isEnabled() && button->isVisibleTo(window)) return true;
  return false;
}

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListView(parent) {
  as_list_box(this, &model_, new ClippedRowDelegate(13, this));
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            selected_ = current.isValid() ? std::optional(static_cast<std::size_t>(current.row()))
                                          : std::nullopt;
            emit changed();
          });
}

void FileListBox::read(const std::string& folder) {
  std::vector<std::string> names = list_folder(folder, mask_);
  fs::enter_folder(folder);
  model_.reset_around([&] {
    entries_ = std::move(names);
    folder_ = fs::with_separator(folder);
    selected_.reset();
  });
  emit changed();
}

void FileListBox::set_folder(const std::string& folder) {
  if (fs::with_separator(folder) != folder_) read(folder);
}

void FileListBox::set_mask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  read(folder_);
}

void FileListBox::update_entries() { read(folder_); }

std::string FileListBox::selected_path() const {
  if (!selected_) return {};
  return folder_ + entries_[*selected_];
}

void FileListBox::set_file_name(const std::string& name) {
  const auto found = std::find(entries_.begin(), entries_.end(), name);
  if (found == entries_.end()) return;
  // Kept beside the view, not as its current row: the view would tell a screen reader that its
  // row took the focus, also while the chooser is closed (a run ends by re-reading it).
  selected_ = static_cast<std::size_t>(found - entries_.begin());
}

DirectoryListBox::DirectoryListBox(FileListBox& file_list, QWidget* parent)
    : QListView(parent), file_list_(file_list) {
  as_list_box(this, &model_, new IndentDelegate(this));
  setIconSize({13, 13});
}

void DirectoryListBox::set_directory(const std::string& folder) {
  // A copy first: `folder` may be the path of one of the rows replaced here.
  std::string directory = fs::with_separator(folder);
  std::vector<FolderRow> rows = folder_rows(directory);
  file_list_.set_folder(directory);
  model_.reset_around([&] {
    rows_ = std::move(rows);
    directory_ = std::move(directory);
  });
  // The folder's own row is current, as the list shows where it stands.
  for (std::size_t i = rows_.size(); i-- > 0;)
    if (rows_[i].level) {
      const QModelIndex row = model_.index(static_cast<int>(i));
      if (hasFocus()) {
        setCurrentIndex(row);
      } else {
        // Quietly where the list has no focus (the chooser not yet shown, a drive chosen): the
        // view would tell a screen reader that this row took the focus.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row);
        viewport()->update();
      }
      break;
    }
  emit directoryChanged();
}

void DirectoryListBox::open_row(int row) {
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
    set_directory(rows_[static_cast<std::size_t>(row)].path);
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (currentIndex().isValid()) emit openRequested(currentIndex().row());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (!is_enter(event->key())) {
    QListView::keyPressEvent(event);
  } else if (enter_clicks_a_button(window())) {
    // An ignored key event goes on to the parent widget, which is how it reaches the dialog.
    event->ignore();  // the window's default button takes it
  } else {
    event->accept();
    if (currentIndex().isValid()) emit openRequested(currentIndex().row());
  }
}

DriveComboBox::DriveComboBox(DirectoryListBox& directories, QWidget* parent)
    : QComboBox(parent), directories_(directories) {
  // The box follows the folder list however it was moved, so open_root() need not set the index
  // itself on success.
  connect(&directories_, &DirectoryListBox::directoryChanged, this,
          &DriveComboBox::show_root_of_folder);
}

void DriveComboBox::read_roots() {
  std::vector<std::string> roots = mounted_roots();
  // An unchanged set of roots keeps the items and the current index untouched.
  if (roots == roots_) return;
  roots_ = std::move(roots);
  clear();
  const QIcon drive = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
  // Items are added in the order of roots_, so an item's index is also its root's index. The last
  // character is dropped for display, "/media/usb/" showing as "/media/usb", but a root of one
  // character stays whole.
  for (const std::string& root : roots_)
    addItem(drive, shown_text(root.size() > 1 ? root.substr(0, root.size() - 1) : root));
  // Filling an empty combo box makes its first item current, so the right root has to be picked
  // again.
  show_root_of_folder();
}

void DriveComboBox::open_root(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= roots_.size()) return;
  try {
    directories_.set_directory(roots_[static_cast<std::size_t>(index)]);
  } catch (...) {
    // A failed set_directory() emits no directoryChanged(), so the box is put back here before the
    // error goes on to the caller.
    show_root_of_folder();
    throw;
  }
}

void DriveComboBox::showPopup() {
  read_roots();
  QComboBox::showPopup();
}

void DriveComboBox::show_root_of_folder() {
  const std::string root = root_of(directories_.directory(), roots_);
  const auto found = std::find(roots_.begin(), roots_.end(), root);
  // With no matching root the index is -1 and the box shows no choice.
  setCurrentIndex(found == roots_.end() ? -1 : static_cast<int>(found - roots_.begin()));
}

}  // namespace brismont::ui
