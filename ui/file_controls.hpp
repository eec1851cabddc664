// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QListView>

#include <optional>
#include <string>
#include <vector>

#include "core/folder_listing.hpp"
#include "ui/folder_rows_model.hpp"
#include "ui/names_model.hpp"

namespace brismont::ui {

/// The file list: a folder, a file mask and the folder's files that match it, at most one of
/// them selected. Every re-read ends with changed(); so does a change of the selection by the
/// user. Every re-read makes its folder the working directory.
class FileListBox : public QListView {
  Q_OBJECT
 public:
  explicit FileListBox(QWidget* parent = nullptr);

  /// The folder, ending with a separator; empty before the first re-read.
  const std::string& folder() const { return folder_; }
  /// The file mask in force; "*.*" at start.
  const std::string& mask() const { return mask_; }
  /// The file entries, sorted (list_folder).
  const std::vector<std::string>& entries() const { return entries_; }

  /// Takes the list to a folder and re-reads it when it differs from its own. Throws
  /// brismont::Error when the folder cannot be read or entered; nothing has changed then.
  void set_folder(const std::string& folder);
  /// Makes `mask` the file mask, and re-reads when it differs from the one in force (letter case
  /// counts). The mask is in force also when the re-read throws.
  void set_mask(const std::string& mask);
  /// Re-reads the folder with the mask in force ("Update"). Throws as set_folder.
  void update_entries();

  /// The full path of the selected file ("FileName"); empty when none is selected.
  std::string selected_path() const;
  /// Selects the first entry of this name ("FileName" set to a name); raises no change.
  void set_file_name(const std::string& name);

 signals:
  void changed();

 private:
  void read(const std::string& folder);

  std::string folder_;
  std::string mask_ = "*.*";
  std::vector<std::string> entries_;
  NamesModel model_{entries_};
  std::optional<std::size_t> selected_;  ///< the selected entry ("FileName")
};

/// The folder list: the levels of the chooser folder's path from its root, then its sorted
/// subfolders. It hands every folder it goes to on to its file list. A double-click on a row, or
/// Enter while the window has no enabled default button, asks to open that row's folder.
class DirectoryListBox : public QListView {
  Q_OBJECT
 public:
  DirectoryListBox(FileListBox& file_list, QWidget* parent = nullptr);

  /// The chooser folder, ending with a separator; empty before the first one.
  const std::string& directory() const { return directory_; }
  /// The rows shown.
  const std::vector<FolderRow>& rows() const { return rows_; }

  /// Goes to a folder: its rows, and the file list re-reads it when it differs from the file
  /// list's. Throws brismont::Error when the folder cannot be read or entered; nothing has
  /// changed then.
  void set_directory(const std::string& folder);
  /// Goes to the folder of a row (as set_directory).
  void open_row(int row);

 signals:
  /// A double-click or Enter asks to open a row.
  void openRequested(int row);
  /// The chooser folder has changed.
  void directoryChanged();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FileListBox& file_list_;
  std::string directory_;
  std::vector<FolderRow> rows_;
  FolderRowsModel model_{rows_};
};

/// The drive box: the roots of the mounted file systems ("/" first), showing the one that holds
/// the chooser folder. Choosing one takes the folder list to that root's top folder.
class DriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  DriveComboBox(DirectoryListBox& directories, QWidget* parent = nullptr);

  /// The roots offered.
  const std::vector<std::string>& roots() const { return roots_; }
  /// Reads the roots again from the system's mount table.
  void read_roots();
  /// Takes the folder list to a root's top folder. Throws brismont::Error when it cannot be
  /// entered; the box then shows the root of the folder list's folder again.
  void open_root(int index);

 protected:
  /// Reads the roots again first, so that a medium mounted meanwhile is offered.
  void showPopup() override;

 private:
  void show_root_of_folder();

  DirectoryListBox& directories_;
  std::vector<std::string> roots_;
};

}  // namespace brismont::ui
