// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "core/rename_list.hpp"
#include "ui/platform.hpp"

namespace brismont::ui {

/// The file chooser: a folder, a file mask and check marks on the folder's files; "OK" hands the
/// checked names to the main window's fill.
class TForm3 : public QDialog {
  Q_OBJECT
 public:
  /// The main window's fill from the checked entries.
  using Fill = std::function<void(const std::vector<ChooserEntry>& entries,
                                  const std::string& selected_path, bool duplicate_names)>;
  /// Whether the interface is Russian now.
  using LanguageQuery = std::function<bool()>;

  TForm3(Platform& platform, Fill fill, LanguageQuery russian_ui, QWidget* parent = nullptr);
  ~TForm3() override;

  /// "Choose files for renaming...": shows the chooser modally.
  void show_chooser();
  /// The re-read at the end of a rename run; does nothing before the chooser was first shown.
  /// Throws brismont::Error when the chooser folder cannot be read.
  void reread();

 private:
  Platform& platform_;
  Fill fill_;
  LanguageQuery russian_ui_;
};

}  // namespace brismont::ui
