// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <span>

#include "core/result_lists.hpp"
#include "core/version.hpp"

namespace brismont::ui {

/// The language of the interface: the check marks of "English" and "Russian".
enum class Language { english, russian };

/// The language of the interface now: how the other windows ask the main window.
using LanguageQuery = std::function<Language()>;

/// The window a caption belongs to.
enum class Window { Form1, Form2, Form3 };

/// What a caption entry writes.
enum class CaptionProperty {
  text,           ///< the caption of a control, a menu item or (with no object) the window
  dialog_title,   ///< the title of a file dialog
  dialog_filter,  ///< the filter of a file dialog
};

/// One entry of the caption table that a language switch rewrites, in English and in Russian.
struct CaptionEntry {
  int number;
  Window window;
  const char* object;  ///< the object name in its window; empty for the window's own caption
  CaptionProperty property;
  const char* english;
  const char* russian;
  /// The text in the chosen language.
  QString text(Language language) const {
    return QString::fromUtf8(language == Language::russian ? russian : english);
  }
};

/// Every entry, in the order of their numbers (1 to 37): the main window's, the chooser's, then
/// the results window's.
std::span<const CaptionEntry> caption_table();

/// A window's slice of the caption table, in the table's order.
std::span<const CaptionEntry> captions_of(Window window);

/// What a screen reader calls a list or a field of a window, in English and in Russian. A
/// language switch sets these with the captions.
struct AccessibleNameEntry {
  Window window;
  const char* object;  ///< the object name in its window
  const char* english;
  const char* russian;
  /// The name in the chosen language.
  QString text(Language language) const {
    return QString::fromUtf8(language == Language::russian ? russian : english);
  }
};

/// Every accessible name that is a text for people (the result lists take their group's caption).
std::span<const AccessibleNameEntry> accessible_names();

/// A window's accessible names.
std::span<const AccessibleNameEntry> accessible_names_of(Window window);

/// The caption the folder label shows until a folder is chosen.
QString prompt_caption(Language language);

// Texts the windows show as they stand, the same in both languages.

/// The program's title: the main window's caption and the title of the default error display.
inline const QString kAppTitle = QStringLiteral("Brismont ") + QString::fromLatin1(kVersion);
/// The title of the box for the windows' own failures (a contact link that does not open, files
/// handed over that fill nothing): the platform's own word, English in both languages.
inline const QString kErrorTitle = QStringLiteral("Error");

/// The texts the handlers build at the moment they show them.
enum class Message {
  undo_test_save_left_no_file,  ///< the undo question when the test save made no file
  undo_dialog_cancelled,        ///< the undo question when the save dialog was cancelled
  mail_failed,                  ///< the e-mail link could not be opened
  browser_failed,               ///< the home page link could not be opened
  results_heading,              ///< the results heading, followed by the folder caption
  count_total,                  ///< the chooser's count hint, first line, followed by N
  count_checked,                ///< the chooser's count hint, second line, followed by M
  given_several_folders,        ///< files handed over lie in several folders; %1: the folders
  given_more_folders,           ///< the end of a cut list of folders; %1: how many more
  given_missing,                ///< a file handed over does not exist; %1: it
  given_unreachable,            ///< a file handed over cannot be looked at; %1: it, %2: why
  given_not_regular,            ///< a file handed over is no regular file; %1: it
  given_not_local,              ///< a URI handed over names no local file; %1: it
  chain_in_file_order,  ///< after an undo-file load in file order whose pairs chain; %1: the name
  chain_in_run_order,   ///< the same for an undo file marked as in run order; %1: the name
  undo_records_elsewhere,  ///< the undo file left its path in a run; %1: the path, %2: the records
  undo_file_lost,          ///< the undo file was lost in a run; %1: the path
  blank_new_name,          ///< what a screen reader calls an empty new-name row
  size_grip,               ///< the file dialogs' size grip, to a screen reader
  folder_not_made,         ///< a file dialog's new folder was refused; %1: the path, %2: why
  folder_not_renamed,  ///< a file dialog's rename was refused; %1: the path, %2: the name, %3: why
};

/// A built text in the chosen language.
QString message(Message m, Language language);

/// The system's own text for an error number: in the Russian interface the C library's Russian
/// text where a Russian locale is installed, else (and always in the English interface) English.
QString system_error_text(int error_number, Language language);

/// Why a pair could not be renamed, as the results window shows it beside the row; a system error
/// adds the system's own description. `detail` is what the reason names (a name's character).
QString reason_tooltip(ReasonKind kind, int error_number, Language language,
                       const QString& detail = {});

}  // namespace brismont::ui
