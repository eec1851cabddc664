// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "core/chooser_fill.hpp"
#include "ui/captions.hpp"
#include "ui/check_list_model.hpp"
#include "ui/platform.hpp"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace brismont::ui {

class DirectoryListBox;
class DriveComboBox;
class FileListBox;

/// The file chooser: a folder, a file mask and check marks on the folder's files; "OK" hands the
/// checked names to the main window's fill.
class TForm3 : public QDialog {
  Q_OBJECT
 public:
  /// The main window's fill from the checked entries.
  using Fill = std::function<void(const std::vector<ChooserEntry>& entries,
                                  const std::string& selected_path, bool duplicate_names)>;

  TForm3(Platform& platform, Fill fill, LanguageQuery language, QWidget* parent = nullptr);
  ~TForm3() override;

  /// "Choose files for renaming...": shows the chooser modally. The first showing reads the
  /// working directory the program started in; where that cannot be read, it shows the error and
  /// opens at the nearest folder that can (fallback_folders). Shows no chooser when none can.
  void show_chooser();
  /// The re-read at the end of a rename run; does nothing before the chooser was first shown.
  /// Throws brismont::Error when the chooser folder cannot be read.
  void reread();
  /// Files handed to the program came from this folder: the next showing opens at it.
  void open_next_at(const std::string& folder);

  /// Writes this window's captions in a language (see ui::apply_captions).
  void apply_captions(Language language);

 public slots:
  void FileListBox1Change();
  void Button4Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button5Click();
  void CheckListBox1ClickCheck();

 private:
  void build_layout();
  void connect_handlers();
  void edit_hint();
  /// Takes the controls to the start folder or, after showing why not, to its nearest fallback
  /// that can be read. False when none can.
  bool open_first_folder();

  Platform& platform_;
  Fill fill_;
  LanguageQuery language_;
  /// The working directory the program started in; empty when it could not be read then.
  std::string start_folder_;
  bool shown_ = false;
  /// Where the next showing goes; empty: where it was (at first, the start folder).
  std::string next_folder_;
  CheckListModel marks_;

 public:
  // The controls, under the names tests and the caption table find them by.
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;
  FileListBox* FileListBox1 = nullptr;
  QListView* CheckListBox1 = nullptr;
  DriveComboBox* DriveComboBox1 = nullptr;
  DirectoryListBox* DirectoryListBox1 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button5 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  /// Never shown: names the drive box to a screen reader, which on this platform is told a
  /// combo box's current text as its name and its label by relation.
  QLabel* DriveLabel = nullptr;
};

}  // namespace brismont::ui
