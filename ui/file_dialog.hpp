// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "ui/platform.hpp"

class QAction;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QListView;
class QSocketNotifier;
class QToolButton;

namespace brismont {
class DialogListing;
namespace fs {
class FolderWatch;
}
}  // namespace brismont

namespace brismont::ui {

class DialogRowsModel;
class OfferedRows;

/// The open and save dialog of the real desktop. Unlike Qt's own file dialog, which reads and
/// looks up every entry of its folder whatever its filter shows, it keeps only the subfolders and
/// the files its filter lets through, and reads the folder in slices between the events of its
/// window: it shows at once and stays small in a folder of a million files. Its texts are the
/// ones Qt's dialog shows, in Qt's translation of the interface language, each taken under the
/// context Qt's own dialog takes it in, and taken again when the language changes.
class FileDialog final : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { open, save };

  /// A dialog set up from `settings`: title, filters and the one chosen, default extension
  /// (save only), the folder it opens in (else the working directory) and the name typed.
  FileDialog(QWidget* parent, Mode mode, const FileDialogSettings& settings);
  ~FileDialog() override;

  /// The path chosen, the system's bytes; empty until the dialog is accepted.
  const std::string& chosen() const { return chosen_; }
  /// The filter chosen, from 0.
  int filter_index() const;
  /// The folder shown: absolute, ending with a separator.
  const std::string& folder() const { return folder_; }
  /// True once the folder shown has been read to its end.
  bool listed() const { return listing_ == nullptr; }
  /// Goes to a folder (absolute, ending with a separator) and starts reading it; its rows show
  /// as they are read, sorted once the reading ends.
  void go_to(const std::string& folder);
  /// Reads the folder shown again, keeping the rows until the new reading ends (F5). The folder
  /// is also read again by itself when entries are made, removed or renamed in it.
  void reread();

  /// What "Open"/"Save" and Return do with the name typed: enter the folder it names, close with
  /// the file it names, or, in the open dialog, say that no such file exists.
  void accept() override;
  /// The size it opens at.
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  /// The folder shown has been read to its end.
  void listingDone();

 private:
  void set_texts();
  void start_reading();
  void read_slice();
  void watch_folder();
  void reread_soon();
  void open_row(int row);
  void make_folder();
  void rename_folder(const std::string& name, const QString& edited);
  void read_places();
  void go_to_typed_folder(const std::string& typed, const QString& shown);
  void row_became_current(int row);
  std::string mask() const;
  std::string typed_bytes(const QString& typed) const;
  bool read_a_slice(DialogListing& listing);
  bool follow_typed_path(const QString& typed);
  bool complete_in_folder_shown();
  void read_completion_slice();
  void offer_completions();
  void match_offers(bool rows_changed);
  void offered_rows_changed(const DialogRowsModel* rows);
  void pick(const std::string& name);

  Mode mode_;
  std::string default_suffix_;
  QStringList patterns_;
  std::string folder_;
  std::string chosen_;
  std::string picked_;  // the bytes of the file last picked in the list, put in "File name:"
  std::unique_ptr<DialogListing> listing_;
  std::unique_ptr<DialogRowsModel> model_;
  QTimer slices_;
  QElapsedTimer read_clock_;
  QElapsedTimer shown_clock_;  // since the rows found were last shown
  std::unique_ptr<fs::FolderWatch> watch_;
  std::unique_ptr<QSocketNotifier> notices_;
  QTimer reread_timer_;
  QAction* show_hidden_ = nullptr;
  int all_files_ = -1;  // the filter "All Files (*)" of the open dialog
  bool reread_again_ = false;  // a change came while a reading was under way
  qint64 last_read_ms_ = 0;    // how long the last reading took
  QLabel* look_in_label_ = nullptr;
  QLabel* file_name_label_ = nullptr;
  QLabel* file_type_label_ = nullptr;
  QComboBox* look_in_ = nullptr;
  std::vector<std::string> places_;  // what "Look in:" lists: home, then the mounted roots
  QToolButton* up_ = nullptr;
  QToolButton* new_folder_ = nullptr;
  std::string new_folder_name_;  // a folder made or renamed, to be the current row once listed
  bool name_new_folder_ = false;  // ... and one just made, to be opened for its name
  bool reading_paused_ = false;   // while a row is edited
  QListView* list_ = nullptr;
  QLineEdit* file_name_ = nullptr;
  QCompleter* completer_ = nullptr;
  // The rows a path typed in "File name:" is completed from: the folder it leads to, read in
  // slices like the folder shown, and given up when the path typed moves on.
  std::unique_ptr<DialogRowsModel> completions_;
  std::unique_ptr<OfferedRows> offered_;  // the completer's rows
  bool completing_path_ = false;  // a path is typed: its folder's rows are completed
  std::unique_ptr<DialogListing> completion_listing_;
  std::string completion_prefix_bytes_;  // the bytes of the path typed before the names
  QTimer completion_slices_;
  bool completions_shown_ = false;  // the popup has had the first names found
  QComboBox* file_type_ = nullptr;
};

}  // namespace brismont::ui
