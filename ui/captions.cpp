// SPDX-License-Identifier: MIT
#include "ui/captions.hpp"

#include <algorithm>
#include <array>

#include "core/error.hpp"

namespace brismont::ui {
namespace {

using W = Window;
// Short names that keep each table row to a line or two. A text entry with an empty object name,
// as the chooser and the results window have, stands for the window's own title.
constexpr CaptionProperty T = CaptionProperty::text;
constexpr CaptionProperty Title = CaptionProperty::dialog_title;
// A filter text alternates a label and its pattern, split by "|": "Text files (*.txt)|*.txt|Undo
// files (*.ubk)|*.ubk" holds two filters. The patterns must stay the same in both languages; only
// the labels are translated.
constexpr CaptionProperty Filter = CaptionProperty::dialog_filter;

// A switch writes the entries in this order, one window's slice after the other.
constexpr std::array kCaptions = {
    // The main window.
    CaptionEntry{1, W::Form1, "N7", T, "Russian", "Русский"},
    CaptionEntry{2, W::Form1, "N1", T, "Files", "Файлы"},
    CaptionEntry{3, W::Form1, "N2", T, "Language", "Язык"},
    CaptionEntry{4, W::Form1, "N3", T, "Choose files for renaming...",
                 "Выбрать файлы для переименования..."},
    CaptionEntry{5, W::Form1, "N4", T, "Load files list...", "Загрузить список файлов..."},
    CaptionEntry{6, W::Form1, "N5", T, "Close the program", "Закрыть программу"},
    CaptionEntry{7, W::Form1, "N6", T, "English", "Английский"},
    CaptionEntry{8, W::Form1, "GroupBox1", T, "Mask for autofilling", "Маска для автозаполнения"},
    CaptionEntry{9, W::Form1, "Label11", T, "Next name:", "След. имя:"},
    CaptionEntry{10, W::Form1, "Button4", T, "fill in the list", "заполнить список"},
    CaptionEntry{11, W::Form1, "CheckBox1", T, "create undo file", "создавать файл отката"},
    CaptionEntry{12, W::Form1, "Button1", T, "Begin renaming", "Начать переименование"},
    CaptionEntry{13, W::Form1, "Button5", T, "Details...", "Подробно..."},
    CaptionEntry{14, W::Form1, "Label6", T, "Renamed:", "Переименовано:"},
    CaptionEntry{15, W::Form1, "Label4", T, "of", "из"},
    CaptionEntry{16, W::Form1, "Label15", T, BRISMONT_DEVELOPER_NAME, BRISMONT_DEVELOPER_NAME_RU},
    CaptionEntry{17, W::Form1, "Label14", T, "Developer:", "Разработчик:"},
    CaptionEntry{18, W::Form1, "SaveDialog1", Title, "Creating of undo file",
                 "Создание файла отката"},
    CaptionEntry{19, W::Form1, "SaveDialog1", Filter, "Undo files (*.ubk)|*.ubk",
                 "Файлы отката (*.ubk)|*.ubk"},
    CaptionEntry{20, W::Form1, "OpenDialog1", Title, "Load files list", "Загрузка списка файлов"},
    CaptionEntry{21, W::Form1, "OpenDialog1", Filter,
                 "Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk",
                 "Текстовые файлы (*.txt)|*.txt|Файлы отката (*.ubk)|*.ubk"},
    // The chooser.
    CaptionEntry{22, W::Form3, "", T, "Choose files for renaming",
                 "Выбор файлов для переименования"},
    CaptionEntry{23, W::Form3, "GroupBox5", T, "Set filter", "Установка фильтра"},
    CaptionEntry{24, W::Form3, "Button1", T, "Select all", "Выделить все"},
    CaptionEntry{25, W::Form3, "Button2", T, "Turn selection", "Обратить выделение"},
    CaptionEntry{26, W::Form3, "Button4", T, "Apply filter", "Применить фильтр"},
    CaptionEntry{27, W::Form3, "Button5", T, "cancel", "отмена"},
    CaptionEntry{28, W::Form3, "CheckBox1", T, "duplicate names of files at filling the list",
                 "дублировать имена файлов при заполнении списка"},
    // The results window.
    CaptionEntry{29, W::Form2, "", T, "Results of renaming", "Результаты переименования"},
    CaptionEntry{30, W::Form2, "GroupBox2", T, "Files for renaming", "Для переименования"},
    CaptionEntry{31, W::Form2, "GroupBox3", T, "Renamed files", "Переименованные"},
    CaptionEntry{32, W::Form2, "GroupBox4", T, "Files do not exist", "Не существует"},
    CaptionEntry{33, W::Form2, "GroupBox5", T, "Can not to rename", "Нельзя переименовать"},
    CaptionEntry{34, W::Form2, "Label2", T, "Total:", "Всего:"},
    CaptionEntry{35, W::Form2, "Label3", T, "Total:", "Всего:"},
    CaptionEntry{36, W::Form2, "Label4", T, "Total:", "Всего:"},
    CaptionEntry{37, W::Form2, "Label9", T, "Total:", "Всего:"},
};

// Names for lists and edit fields, which have no caption of their own in the table above. The
// results window has no entry here, so its slice is empty.
constexpr std::array kAccessibleNames = {
    AccessibleNameEntry{W::Form1, "ListBox1", "Rename list", "Список переименования"},
    AccessibleNameEntry{W::Form1, "Edit1", "New name", "Новое имя"},
    AccessibleNameEntry{W::Form1, "Edit2", "Number mask", "Маска нумерации"},
    AccessibleNameEntry{W::Form3, "FileListBox1", "File list", "Список файлов"},
    AccessibleNameEntry{W::Form3, "CheckListBox1", "Files", "Файлы"},
    AccessibleNameEntry{W::Form3, "DirectoryListBox1", "Folders", "Папки"},
    AccessibleNameEntry{W::Form3, "DriveComboBox1", "Drives", "Диски"},
    AccessibleNameEntry{W::Form3, "Edit4", "File mask", "Маска файлов"},
};

// A window's slice is the run of its entries: each window's entries must stand together.
template <class Table>
constexpr bool each_window_together(const Table& table) {
  // At each place where the window changes from one entry to the next, looks back through all the
  // entries before it for the new window. Form1, Form3, Form1 fails at i = 2, because j = 0
  // already holds Form1. A table of no entries or one passes. The nested loops cost nothing at run
  // time in the checks below, which the compiler evaluates.
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i].window != table[i - 1].window)
      for (std::size_t j = 0; j < i; ++j)
        if (table[j].window == table[i].window) return false;
  return true;
}
// slice_of stops at the first entry of another window, so an entry added away from its window's
// run would be left out of the slice without any error. Here it stops the build instead.
static_assert(each_window_together(kCaptions));
static_assert(each_window_together(kAccessibleNames));

// Gives a view into the table itself, with no copy, so the table must outlive the result; the
// tables here live as long as the program.
template <class Table>
auto slice_of(const Table& table, Window window) {
  // For Form3 in the caption table this finds the entry numbered 22, at index 21.
  const auto first =
      std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.window == window; });
  // The search goes on from the start of the run, not of the table. For Form3 it stops at the
  // entry numbered 29, so the slice holds the seven entries 22 to 28. For a window without entries
  // both searches end at table.end() and the span is empty; for the last window in the table only
  // this one does.
  const auto last =
      std::find_if(first, table.end(), [&](const auto& e) { return e.window != window; });
  return std::span(first, last);
}

// One message in both languages, as UTF-8. The two texts must hold the same placeholders, since
// the code that fills them in does not know which language it was given. The position in the table
// is the key, so a new message goes at the same place here as in the enum, and the array's size
// grows with it: an entry short would still compile and leave null texts at the end.
struct MessageTexts {
  const char* english;
  const char* russian;
};

// Indexed by Message.
constexpr std::array<MessageTexts, 21> kMessages = {{
    {"It is not possible to create undo file. Do You want to continue renaming without an "
     "opportunity of a cancellation of the action?",
     "Не удалось создать файл отката. Продолжить переименование без возможности отмены "
     "действия?"},
    {"Undo file will not be created. Do You want to continue renaming without an opportunity of "
     "a cancellation of the action?",
     "Файл отката не будет создан. Продолжить переименование без возможности отмены действия?"},
    {"I can not load mail program", "Не удается запустить почтовую программу"},
    {"I can not load Internet-browser", "Не удается запустить интернет-браузер"},
    {"Results of renaming in the folder ", "Результаты переименования по директории "},
    {"Total: ", "Всего: "},
    {"Checked: ", "Выделено: "},
    {"The files given lie in more than one folder; only files of one folder can be renamed "
     "together:\n%1",
     "Переданные файлы лежат в разных папках; вместе переименовываются только файлы одной "
     "папки:\n%1"},
    {"... and %1 more", "... и ещё %1"},
    {"The file does not exist: %1", "Файл не существует: %1"},
    {"The file cannot be reached: %1 (%2)", "Файл недоступен: %1 (%2)"},
    {"This is not a regular file and cannot be renamed here: %1",
     "Это не обычный файл, здесь его нельзя переименовать: %1"},
    {"This is not a file on this computer: %1", "Это не файл на этом компьютере: %1"},
    {"This undo file does not say in which order its renames were made, so its pairs are taken "
     "as they stand in the file. \"%1\" is the new name of one pair and the current name of a "
     "later one: renaming in this order may leave files under the wrong names. Check the list "
     "before renaming.",
     "В этом файле отката не сказано, в каком порядке делались переименования, поэтому пары "
     "взяты в том порядке, в каком они стоят в файле. «%1» — новое имя одной пары и текущее имя "
     "одной из следующих: переименование в этом порядке может оставить файлы под чужими "
     "именами. Проверьте список перед переименованием."},
    {"This undo file says its renames stand in the order they were made, so its pairs are taken "
     "latest first. Yet \"%1\" is the new name of one pair and the current name of a later one: "
     "renaming in this order may leave files under the wrong names. Check the list before "
     "renaming.",
     "В этом файле отката сказано, что переименования записаны в том порядке, в каком делались, "
     "поэтому пары взяты начиная с последней. Но «%1» — новое имя одной пары и текущее имя одной "
     "из следующих: переименование в этом порядке может оставить файлы под чужими именами. "
     "Проверьте список перед переименованием."},
    {"The undo file %1 was replaced or moved during the run; its records are in %2",
     "Файл отката %1 был заменён или перемещён во время переименования; его записи находятся в %2"},
    {"The undo file %1 was lost during the run (its folder is gone or no file can be made there): "
     "the renames cannot be turned back from it",
     "Файл отката %1 потерян во время переименования (его папки больше нет или в ней нельзя "
     "создать "
     "файл): отменить переименования по нему нельзя"},
    {"no new name", "нет нового имени"},
    {"Size grip", "Маркер изменения размера"},
    {"Cannot create folder %1: %2", "Не удалось создать папку %1: %2"},
    {"Cannot rename folder %1 to %2: %3", "Не удалось переименовать папку %1 в %2: %3"},
}};

// The texts for one reason why a file was not renamed. Unlike the messages, a row carries its own
// key and is found by search, so the order of the rows is free.
struct ReasonTexts {
  ReasonKind kind;
  // "%1": the system's description of the error; "%2": what the reason names. A text whose
  // kind may come without an error from the system ends with "%1?": ": %1" where there is one.
  const char* english;
  // The placeholders may stand in another order or among other words than in the English text: for
  // a plain system error the English text is "%1" alone, while the Russian one puts words before
  // it.
  const char* russian;
};

// The first row of a kind wins, so a second row for the same kind would never be used.
constexpr std::array kReasons = {
    ReasonTexts{ReasonKind::empty_target, "No new name was given", "Новое имя не задано"},
    ReasonTexts{ReasonKind::name_taken, "The new name is taken", "Новое имя уже занято"},
    ReasonTexts{ReasonKind::source_is_folder, "A folder took the file's place; it was put back",
                "На месте файла оказалась папка; она возвращена на место"},
    ReasonTexts{ReasonKind::not_put_back,
                "A folder took the file's place and could not be put back: %1",
                "На месте файла оказалась папка, и её не удалось вернуть: %1"},
    ReasonTexts{ReasonKind::undo_file, "This is the undo file of the run",
                "Это файл отката этого переименования"},
    ReasonTexts{ReasonKind::undo_not_written, "The undo file could not be written: %1",
                "Не удалось записать файл отката: %1"},
    ReasonTexts{ReasonKind::permission_denied, "Permission denied: %1", "Доступ запрещён: %1"},
    ReasonTexts{ReasonKind::no_space, "No space left on the disk: %1", "Нет места на диске: %1"},
    ReasonTexts{ReasonKind::other_file_system, "The new name lies on another file system: %1",
                "Новое имя находится в другой файловой системе: %1"},
    ReasonTexts{ReasonKind::forbidden_character,
                "This file system does not allow '%2' in a name%1?",
                "Эта файловая система не допускает «%2» в имени%1?"},
    ReasonTexts{ReasonKind::trailing_dot_or_space,
                "This file system does not allow a name to end with a dot or a space%1?",
                "Эта файловая система не допускает точку или пробел в конце имени%1?"},
    ReasonTexts{ReasonKind::name_too_long, "The new name is too long for this file system%1?",
                "Новое имя слишком длинное для этой файловой системы%1?"},
    ReasonTexts{ReasonKind::not_unicode,
                "This file system keeps only names in UTF-8, which this one is not%1?",
                "Эта файловая система хранит только имена в UTF-8, а это имя не в UTF-8%1?"},
    ReasonTexts{ReasonKind::left_under_free_name,
                "The change of letter case stopped halfway: the file is now %2: %1",
                "Смена регистра букв прервалась на полпути: файл теперь называется %2: %1"},
    ReasonTexts{ReasonKind::unknown, "Not known before the run", "До переименования неизвестно"},
    ReasonTexts{ReasonKind::system_error, "%1", "Системная ошибка: %1"},
};

}  // namespace

// Tries the C library's Russian text first when Russian is asked for, and otherwise takes what
// error_text gives. The result can therefore be in another language than the one asked for, for
// example where no Russian text is to be had, but the error is still described.
QString system_error_text(int error_number, Language language) {
  if (language == Language::russian) {
    if (const std::optional<std::string> text = error_text_in(error_number, "ru_RU.UTF-8")) {
      // The LANGUAGE variable steers the C library's catalogues over the locale, so the text may
      // come in a third language: only a Russian one is taken.
      const QString russian = QString::fromStdString(*text);
      // One Cyrillic letter is enough: a Russian description may also hold Latin letters, digits
      // and punctuation, so asking for all of them to be Cyrillic would turn good texts away.
      if (std::any_of(russian.begin(), russian.end(),
                      [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
        return russian;
    }
  }
  // Reached for English, and for Russian when there was no text for that locale or it held no
  // Cyrillic letter.
  return QString::fromStdString(error_text(error_number));
}

// Builds the text in three steps whose order matters: the optional "%1?" ending is settled, then
// "%1" becomes the system's description, then "%2" becomes the detail. With forbidden_character,
// error 0 and the detail ":", the ending is dropped and the English result is: This file system
// does not allow ':' in a name. With an error number other than 0, the ending turns into ": %1"
// and the system's description follows the name of the problem.
QString reason_tooltip(ReasonKind kind, int error_number, Language language,
                       const QString& detail) {
  // A linear search is enough for a table of this size, and it needs no agreement between the
  // enum's values and the row order.
  for (const ReasonTexts& r : kReasons) {
    if (r.kind != kind) continue;
    QString text = QString::fromUtf8(language == Language::russian ? r.russian : r.english);
    // Replaced by hand: the detail is a name's character and may itself hold "%1".
    if (text.endsWith(QLatin1String("%1?")))
      text.replace(text.size() - 3, 3, error_number != 0 ? QStringLiteral(": %1") : QString());
    // Searched only after the ending is settled, because that step may have removed the
    // placeholder or put a plain "%1" in its place.
    const qsizetype at = text.indexOf(QLatin1String("%1"));
    // Texts without the placeholder, such as the one for name_taken, skip the lookup of the
    // system's text altogether. The 2 is the length of "%1".
    if (at >= 0) text.replace(at, 2, system_error_text(error_number, language));
    // Comes last, so that a "%1" inside the detail is not taken for the placeholder. In the text
    // for left_under_free_name "%2" stands before "%1", yet it is still filled in second.
    text.replace(QLatin1String("%2"), detail);
    return text;
  }
  // A kind without a row gives an empty text, not an error.
  return {};
}

// The entries of all windows in table order. The span points at constant data, so callers may keep
// it.
std::span<const CaptionEntry> caption_table() { return kCaptions; }

// Relies on the window's entries standing together, which the static_assert above guarantees.
std::span<const CaptionEntry> captions_of(Window window) { return slice_of(kCaptions, window); }

std::span<const AccessibleNameEntry> accessible_names() { return kAccessibleNames; }

// May be empty: a window whose controls need no such names has no entries, and callers simply have
// nothing to loop over.
std::span<const AccessibleNameEntry> accessible_names_of(Window window) {
  return slice_of(kAccessibleNames, window);
}

// Each pair of backslashes in the source is one in the text, so two are shown before the words and
// two slashes after them.
QString prompt_caption(Language language) {
  // The two forms differ in more than the words: seven leading hyphens in Russian, eight in
  // English. A switch compares them character for character.
  return QString::fromUtf8(language == Language::russian
                               ? "-------\\\\ Вы должны выбрать файлы для переименования //--------"
                               : "--------\\\\ You should choose a files for renaming //--------");
}

// Gives the text with its placeholders still in it: "%1" and the later ones are for the caller to
// fill in.
QString message(Message m, Language language) {
  // The enum's value is the index, so reordering either side alone would show the wrong message.
  // at() throws std::out_of_range for a value past the table's end, where operator[] would read
  // beyond it.
  const MessageTexts& t = kMessages.at(static_cast<std::size_t>(m));
  return QString::fromUtf8(language == Language::russian ? t.russian : t.english);
}

}  // namespace brismont::ui
