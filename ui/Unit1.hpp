// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

#include <cstdint>
#include <vector>

#include "core/chooser_fill.hpp"
#include "core/workspace.hpp"
#include "ui/captions.hpp"
#include "ui/count_label.hpp"
#include "ui/main_controls.hpp"
#include "ui/platform.hpp"
#include "ui/rename_list_model.hpp"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QMenu;
class QProgressBar;
class QPushButton;

namespace brismont::ui {

class TForm2;
class TForm3;

/// The main window: it holds the working state (the rename list, the folder, the counts, the undo
/// option, the number mask and the language) and runs every command through the core.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(Platform& platform);
  ~TForm1() override;

  /// Hands over the two other windows, created after this one. Called once, right after the three
  /// are made and before any handler can run: the handlers take both as set.
  void set_windows(TForm2* form2, TForm3* form3);

  /// The language of the interface (the check marks of "English" and "Russian").
  Language language() const;

  /// The chooser's "OK": the fill from the checked entries of the chooser.
  void fill_from_chooser(const std::vector<ChooserEntry>& entries, const std::string& selected_path,
                         bool duplicate_names);

  /// Files handed to the program (paths or file URIs, from its command line or a drop): fill the
  /// rename list as the chooser's "OK" does; a folder alone opens the chooser at it; files that
  /// may not fill it leave everything as it was and a message says why; no file at all (a drop
  /// whose list holds only comments) changes nothing.
  void open_given_files(const std::vector<std::string>& arguments);
  /// True while a drop of files is refused: during a run, a modal window or the editor.
  bool drops_refused() const;

  /// The working state the window shows (read-only: every change goes through a command).
  const Workspace& workspace() const { return workspace_; }

 public slots:
  // The handlers, named after the control that calls them.
  void N3Click();                 ///< Files > "Choose files for renaming...": opens the chooser
  void N4Click();                 ///< Files > "Load files list...": an undo file or a list file
  void N5Click();                 ///< Files > "Close the program"
  void N6Click();                 ///< Language > "English"
  void N7Click();                 ///< Language > "Russian"
  void Button1Click();            ///< "Begin renaming": the run, with the undo file if checked
  void Button4Click();            ///< "fill in the list": new names counted up from the mask
  void Button5Click();            ///< "Details...": the results window of the last run
  void Edit2Change();             ///< the mask typed: "Next name:" and whether it can fill
  void ListBox1DblClick();        ///< a row double-clicked: the in-place editor opens on it
  void ListBox1KeyDown(int key);  ///< a key on the list: Enter opens the in-place editor
  void Edit1KeyDown(int key);     ///< a key in the in-place editor: Enter keeps, Esc leaves
  void Label16Click();            ///< the developer's mail link
  void Label17Click();            ///< the developer's home page link

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  /// The close box: refused while a rename run works, so that no run is cut short.
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class RunView;

  void build_layout();
  void build_menu();
  void accept_file_drops();
  void connect_handlers();
  void showit();
  void open_contact(const QString& link, Message failure);
  void switch_rus();
  void switch_eng();
  /// Writes the captions of every window in a language.
  void switch_language(Language language);
  /// Writes this window's captions in a language (see ui::apply_captions).
  void apply_captions(Language language);
  /// Gives each count the free room beside it in the counter frame, between its neighbours,
  /// whose widths follow the language.
  void fit_count_rooms();
  /// Gives the contact links their colour: navy, or a light blue where the palette is dark.
  void colour_links();
  /// Sets the folder caption, its hint and the counts from the workspace.
  void show_workspace();
  /// Runs a handler that may replace the rows: the list's views see a reset, and after an error
  /// the controls show what the workspace holds.
  template <class Change>
  bool change_rows(Change&& change);

  Platform& platform_;
  Workspace workspace_;
  RenameListModel model_{workspace_.list,
                         [this] { return message(Message::blank_new_name, language()); }};
  // Null only while the three windows are being made (see set_windows).
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
  FileDialogSettings OpenDialog1;
  FileDialogSettings SaveDialog1;

 public:
  // The controls, under the names tests and the caption table find them by.
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;
  QFrame* Bevel3 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label6 = nullptr;
  CountLabel* Label7 = nullptr;
  CountLabel* Label9 = nullptr;
  QLabel* Label14 = nullptr;
  LinkLabel* Label16 = nullptr;
  LinkLabel* Label17 = nullptr;
  QLabel* Label15 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button5 = nullptr;
  RenameListView* ListBox1 = nullptr;
  TargetEdit* Edit1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label11 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button4 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QMenu* N1 = nullptr;
  QMenu* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  QAction* N5 = nullptr;
  QAction* N6 = nullptr;
  QAction* N7 = nullptr;

 private:
  /// The index of the row under edit; kept after the editor closes.
  std::int32_t edited_row_ = 0;
  /// True from the start of a rename run until the input made during it is dropped.
  bool running_ = false;
};

}  // namespace brismont::ui
