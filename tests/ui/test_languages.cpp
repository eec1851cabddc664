// SPDX-License-Identifier: MIT
#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <QRegularExpression>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/error.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"
#include "ui/error_guard.hpp"
#include "ui/file_dialog.hpp"

#include <cerrno>

namespace brismont::test {
namespace {

using ui::CaptionEntry;
using ui::CaptionProperty;
using ui::Language;

// Checks that a switch between English and Russian reaches the captions, accessible names, file
// dialogs, messages, reason texts and Qt's own strings. The fixture's shown() reads what a caption
// entry displays now, and expect_language() compares each entry with the program's own tables.
// Tests switch, then read back; answers for dialogs and warnings must be queued on the platform
// before the command that asks. Expected texts taken from the tables prove the wiring, while the
// literal ones pin the wording. Tests that need Qt's Russian translation or a Russian system
// locale skip where there is none.
class Languages : public WindowTest {
 protected:
  ui::TForm1& f() { return windows->Form1; }
  QWidget* window_of(const CaptionEntry& e) { return window_of(e.window); }
  QWidget* window_of(ui::Window window) {
    switch (window) {
      case ui::Window::Form1: return &windows->Form1;
      case ui::Window::Form2: return &windows->Form2;
      case ui::Window::Form3: return &windows->Form3;
    }
    // The switch has no default, so a compiler run with -Wswitch can point out an enumerator added
    // later; a value outside the three ends here.
    return nullptr;
  }
  /// What an entry of the caption table shows now: a caption, or a file dialog's title or filter
  /// as the dialog is next asked for.
  QString shown(const CaptionEntry& e) {
    if (e.property == CaptionProperty::text)
      return ui::caption_text(ui::find_in_window(window_of(e), QString::fromLatin1(e.object)));
    // Any dialog entry whose object is not OpenDialog1 is read from the save dialog, so a third
    // dialog would need its own branch here.
    const bool open = QLatin1String(e.object) == QLatin1String("OpenDialog1");
    ui::FileDialogSettings s;
    if (open) {
      // An empty answer cancels the dialog, but the request with its title and filter has been
      // recorded by then.
      platform.open_answers = {std::nullopt};
      f().N4Click();
      s = platform.open_requests.back();
    } else {
      // With the box checked, Button1Click asks for an undo file. The cancelled dialog leads to
      // the warning, and answering that with false keeps the run from renaming anything.
      f().CheckBox1->setChecked(true);
      platform.save_answers = {std::nullopt};
      platform.warning_answers = {false};
      f().Button1Click();
      // This clears the box rather than restoring its earlier state, so a test that needs it
      // checked must set it after expect_language().
      f().CheckBox1->setChecked(false);
      s = platform.save_requests.back();
    }
    return e.property == CaptionProperty::dialog_title ? s.title : s.filter;
  }
  void expect_language(Language language) {
    for (const CaptionEntry& e : ui::caption_table()) {
      // The entry's number goes into a failure's output, since shown() may fail far from the table
      // row that caused it.
      SCOPED_TRACE(e.number);
      EXPECT_EQ(shown(e), e.text(language));
    }
    for (const ui::AccessibleNameEntry& e : ui::accessible_names()) {
      SCOPED_TRACE(e.object);
      auto* w = qobject_cast<QWidget*>(
          ui::find_in_window(window_of(e.window), QString::fromLatin1(e.object)));
      // ASSERT leaves just this helper: the remaining names and the menu marks below go unchecked,
      // while the calling test runs on.
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->accessibleName(), e.text(language));
    }
    // Both marks are compared, so a switch that checks the new language without clearing the old
    // one fails.
    EXPECT_EQ(f().N7->isChecked(), language == Language::russian);
    EXPECT_EQ(f().N6->isChecked(), language == Language::english);
  }
};

TEST_F(Languages, EveryEntryOfTheTableNamesARealObject) {
  int number = 0;
  for (const CaptionEntry& e : ui::caption_table()) {
    // The count rises once per entry, so a gap or a repeat shows up: with numbers 1, 2, 4 the
    // third entry is compared with 3 and fails.
    EXPECT_EQ(e.number, ++number);  // a switch writes them in the order of their numbers
    if (e.property == CaptionProperty::text) {
      EXPECT_NE(ui::find_in_window(window_of(e), QString::fromLatin1(e.object)), nullptr)
          << e.number << " " << e.object;
    }
  }
  // By now the count equals the table's size, so adding or removing a caption means changing this
  // number too.
  EXPECT_EQ(number, 37);
}

TEST_F(Languages, SwitchesEveryCaptionBothWaysAndChangesNothingElse) {
  TempFolder dir;
  expect_language(Language::english);
  const QString mask = "IMG_1";
  f().Edit2->setText(mask);
  f().N7Click();
  expect_language(Language::russian);
  EXPECT_EQ(f().windowTitle(), "Brismont 2.0e");
  EXPECT_EQ(f().Label3->text(), ui::prompt_caption(Language::russian));
  // size() counts UTF-16 units, where a Cyrillic letter is one unit although it takes two bytes in
  // UTF-8; text decoded with the wrong encoding would come out longer.
  EXPECT_EQ(f().Label3->text().size(), 63);
  EXPECT_EQ(f().Edit2->text(), mask);
  // This text comes from the mask, IMG_1 giving IMG_2, and so must survive the switch like the
  // mask itself.
  EXPECT_EQ(f().Label10->text(), "IMG_2");
  // Choosing the current language again changes nothing.
  f().N7Click();
  expect_language(Language::russian);
  f().N6Click();
  expect_language(Language::english);
  EXPECT_EQ(f().Label3->text(), ui::prompt_caption(Language::english));
  ASSERT_TRUE(platform.errors.empty());
}

TEST_F(Languages, AFolderCaptionIsNeverTouched) {
  TempFolder dir;
  dir.write("a.jpg");
  // Once a folder is filled in, Label3 holds a path instead of the prompt, and a switch that
  // rewrote it from the caption table would lose that path.
  f().fill_from_chooser({{"a.jpg", true}}, dir.folder() + "a.jpg", false);
  const QString folder = QString::fromStdString(dir.folder());
  // The window starts in English, so going to Russian first makes both commands real changes of
  // language.
  for (void (ui::TForm1::*command)() : {&ui::TForm1::N7Click, &ui::TForm1::N6Click}) {
    (f().*command)();
    EXPECT_EQ(f().Label3->text(), folder);
    EXPECT_EQ(f().Label3->toolTip(), folder);
  }
}

TEST_F(Languages, BuiltTextsFollowTheLanguageOfTheMomentTheyAreBuilt) {
  TempFolder dir;
  dir.write("a.jpg");
  f().fill_from_chooser({{"a.jpg", true}}, dir.folder() + "a.jpg", false);
  f().CheckBox1->setChecked(true);
  for (Language language : {Language::english, Language::russian}) {
    SCOPED_TRACE(language == Language::russian ? "ru" : "en");
    language == Language::russian ? f().N7Click() : f().N6Click();
    platform.save_answers = {std::nullopt};
    platform.warning_answers = {false};
    f().Button1Click();
    EXPECT_EQ(platform.warnings.back(), ui::message(ui::Message::undo_dialog_cancelled, language));
  }
  // The loop compares with ui::message() itself and would accept a wrong wording there; this
  // literal pins it. It relies on Russian being the loop's last pass.
  EXPECT_EQ(platform.warnings.back(),
            QString::fromUtf8("Файл отката не будет создан. Продолжить переименование без "
                              "возможности отмены действия?"));
}

TEST(ReasonTooltips, EveryKindHasATextInBothLanguagesWithTheSystemsCause) {
  // The bounds rest on the order of the enumeration: a kind placed before empty_target or after
  // system_error would not be visited.
  for (int k = static_cast<int>(ReasonKind::empty_target);
       k <= static_cast<int>(ReasonKind::system_error); ++k) {
    SCOPED_TRACE(k);
    for (Language language : {Language::english, Language::russian})
      EXPECT_FALSE(ui::reason_tooltip(static_cast<ReasonKind>(k), ENOSPC, language).isEmpty());
  }
  EXPECT_TRUE(ui::reason_tooltip(ReasonKind::none, 0, Language::english).isEmpty());
  EXPECT_EQ(ui::reason_tooltip(ReasonKind::no_space, ENOSPC, Language::english),
            "No space left on the disk: " + QString::fromStdString(error_text(ENOSPC)));
  EXPECT_EQ(ui::reason_tooltip(ReasonKind::name_taken, 0, Language::russian),
            QString::fromUtf8("Новое имя уже занято"));
}

bool have_qt_russian() {
  return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
}

// The texts a file dialog shows that are Qt's own, and the menu of a text field.
QStringList qt_texts_of(ui::FileDialog& d) {
  // The outer loop runs over the field names, so the label texts come out in a fixed order
  // whatever the order of the dialog's children. The names are Qt's internal ones, and a Qt
  // release that renames them breaks this lookup.
  QStringList texts;
  for (const char* name : {"lookInCombo", "fileNameEdit", "fileTypeCombo"})
    for (QLabel* label : d.findChildren<QLabel*>())
      if (label->buddy() != nullptr && label->buddy()->objectName() == QLatin1String(name))
        texts << label->text();
  texts << d.findChild<QToolButton*>("toParentButton")->toolTip();
  for (QAbstractButton* b : d.findChild<QDialogButtonBox*>("buttonBox")->buttons())
    texts << b->text();
  // createStandardContextMenu() hands ownership to the caller and builds the menu anew, so its
  // texts are in the language of this moment.
  std::unique_ptr<QMenu> menu(d.findChild<QLineEdit*>("fileNameEdit")->createStandardContextMenu());
  // Qt puts the shortcut after a tab in the action's text; the part before it is kept, "&Undo" out
  // of "&Undo\tCtrl+Z".
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
  return texts;
}

// Qt's own texts follow the switch both ways, in a dialog made after it and in one open across
// it; nothing of the program's own captions comes from Qt's translation.
TEST_F(Languages, QtsOwnTextsFollowTheSwitchInTheDialogsAndTextFieldMenus) {
  if (!have_qt_russian())
    GTEST_SKIP() << "Qt's Russian translation is missing: install qt6-translations-l10n";
  TempFolder dir;
  // The order is that of qt_texts_of(): three labels, the tooltip, two buttons, then seven menu
  // entries.
  const QStringList english = {"Look in:", "File &name:", "Files of type:", "Parent Directory",
                               "Save", "Cancel", "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste",
                               "Delete", "Select All"};
  const QStringList russian = {"Перейти к:", "&Имя файла:", "Типы файлов:",
                               "Родительский каталог", "Сохранить", "Отмена",
                               "&Отменить действие", "&Повторить действие", "&Вырезать",
                               "&Копировать", "В&ставить", "Удалить", "Выделить всё"};
  ui::FileDialogSettings settings{"t", "Undo files (*.ubk)|*.ubk", "ubk",
                                  dir.folder(), {}, 0};
  // Made before the first switch and kept to the end, so it has to change its texts while it
  // exists, twice.
  ui::FileDialog open_across(nullptr, ui::FileDialog::Mode::save, settings);
  EXPECT_EQ(qt_texts_of(open_across), english);
  f().N7Click();
  expect_language(Language::russian);  // the program's own captions are the table's
  {
    ui::FileDialog made_after(nullptr, ui::FileDialog::Mode::save, settings);
    EXPECT_EQ(qt_texts_of(made_after), russian);
    ui::FileDialog open_dialog(nullptr, ui::FileDialog::Mode::open, settings);
    EXPECT_EQ(open_dialog.findChild<QDialogButtonBox*>("buttonBox")
                  ->button(QDialogButtonBox::Open)->text(),
              "Открыть");
  }
  EXPECT_EQ(qt_texts_of(open_across), russian);
  f().N6Click();
  expect_language(Language::english);
  EXPECT_EQ(qt_texts_of(open_across), english);
  ui::FileDialog made_last(nullptr, ui::FileDialog::Mode::save, settings);
  EXPECT_EQ(qt_texts_of(made_last), english);
}

TEST(ReasonTooltips, NamesAFileSystemRefusesAreWordedWithTheSystemsTextAfterThem) {
  struct Case {
    ReasonKind kind;
    int error_number;
    const char* detail;
    const char* english;
    const char* russian;
  };
  // A null Russian text marks the cases with a system error, whose ending depends on the installed
  // locales; they are checked in parts below. The "%1" detail must stay as it is: filling the
  // placeholders one after another would put the system's text inside the quotes.
  const Case cases[] = {
      {ReasonKind::forbidden_character, 0, ":", "This file system does not allow ':' in a name",
       "Эта файловая система не допускает «:» в имени"},
      {ReasonKind::forbidden_character, EINVAL, "%1",
       "This file system does not allow '%1' in a name: Invalid argument", nullptr},
      {ReasonKind::trailing_dot_or_space, 0, "",
       "This file system does not allow a name to end with a dot or a space",
       "Эта файловая система не допускает точку или пробел в конце имени"},
      {ReasonKind::name_too_long, ENAMETOOLONG, "",
       "The new name is too long for this file system: File name too long", nullptr},
      {ReasonKind::not_unicode, EILSEQ, "",
       "This file system keeps only names in UTF-8, which this one is not: Invalid or incomplete "
       "multibyte or wide character",
       nullptr},
      {ReasonKind::left_under_free_name, EIO, ".brismont-x1",
       "The change of letter case stopped halfway: the file is now .brismont-x1: Input/output "
       "error",
       nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::reason_tooltip(c.kind, c.error_number, Language::english, c.detail),
              QString::fromUtf8(c.english));
    const QString russian =
        ui::reason_tooltip(c.kind, c.error_number, Language::russian, c.detail);
    if (c.russian) {
      EXPECT_EQ(russian, QString::fromUtf8(c.russian));
    }
    // An empty detail is contained in any text, so this tests something just for the cases that
    // have one.
    EXPECT_TRUE(russian.contains(QString::fromUtf8(c.detail)));
    if (c.error_number != 0) {
      EXPECT_TRUE(russian.endsWith(": " + ui::system_error_text(c.error_number, Language::russian)));
    }
  }
}

// A Russian locale for the test: the installed one, else one built by localedef into a folder of
// the test's own (LOCPATH) from the locale sources of Debian's "locales" package.
bool have_russian_locale(const TempFolder& dir) {
  if (error_text_in(ENOENT, "ru_RU.UTF-8")) return true;
  const std::string build =
      "localedef -i ru_RU -f UTF-8 '" + dir.folder() + "ru_RU.UTF-8' >/dev/null 2>&1";
  // -1 means that no process could be started. The exit status of localedef is not looked at; the
  // lookup at the end decides.
  if (std::system(build.c_str()) == -1) return false;
  // The C library searches LOCPATH for a folder named after the locale, hence the name in the
  // build command. The folder must last as long as the locale is used.
  setenv("LOCPATH", dir.folder().c_str(), 1);
  return error_text_in(ENOENT, "ru_RU.UTF-8").has_value();
}

TEST(SystemErrorTexts, RussianOnlyInTheRussianInterfaceAndOnlyFromTheSystem) {
  // An unknown locale has to give no value rather than a fallback text, because
  // have_russian_locale() takes any value as proof that the locale exists.
  EXPECT_FALSE(error_text_in(ENOENT, "xx_NOWHERE.UTF-8"));
  TempFolder dir;
  if (!have_russian_locale(dir)) {
    GTEST_SKIP() << "no Russian locale: install Debian's locales package (./dev does) or "
                    "generate ru_RU.UTF-8";
  }
  const QString english = "No such file or directory";
  const QString russian = QString::fromStdString(*error_text_in(ENOENT, "ru_RU.UTF-8"));
  EXPECT_NE(russian, english);
  // Ё and ё lie outside the ranges А-Я and а-я in Unicode, so they are listed separately.
  EXPECT_TRUE(russian.contains(QRegularExpression("^[А-Яа-яЁё ]+$"))) << russian.toStdString();
  EXPECT_EQ(ui::reason_tooltip(ReasonKind::system_error, ENOENT, Language::russian),
            QString::fromUtf8("Системная ошибка: ") + russian);
  EXPECT_EQ(
      ui::reason_tooltip(ReasonKind::no_space, ENOSPC, Language::russian),
      QString::fromUtf8("Нет места на диске: ") + ui::system_error_text(ENOSPC, Language::russian));
  // An error that ended a command names the system's reason by the same rule; the message
  // before it stands as it is, and a text that merely ends like a reason is left alone.
  const Error cannot_create = cannot_create_file("/gone/u.ubk", ENOENT);
  EXPECT_EQ(ui::error_message(cannot_create, Language::russian),
            "Cannot create file /gone/u.ubk: " + russian);
  EXPECT_EQ(ui::error_message(cannot_create, Language::english),
            "Cannot create file /gone/u.ubk: " + english);
  // The reason is translated when the error carries a number and its message ends with that
  // number's text. Here the number is given but the ending is absent; the next case has the ending
  // but no number.
  EXPECT_EQ(ui::error_message(Error("Cannot open file a.txt", ENOENT), Language::russian),
            "Cannot open file a.txt");
  EXPECT_EQ(ui::error_message(Error("x: " + english.toStdString()), Language::russian),
            "x: " + english);

  // The English interface stays English, also where the program runs in a Russian locale.
  const std::string before = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
  EXPECT_EQ(ui::reason_tooltip(ReasonKind::system_error, ENOENT, Language::english), english);
  EXPECT_EQ(QString::fromStdString(error_text(ENOENT)), english);
  // The name was copied into a std::string because a later setlocale() may overwrite the text it
  // returned before.
  setlocale(LC_ALL, before.c_str());

  // LANGUAGE may steer the system's catalogues to a third language: English then. (The C
  // library keeps a text it found until the next setlocale, so this comes right after one.)
  setenv("LANGUAGE", "de", 1);
  EXPECT_EQ(ui::system_error_text(ENOENT, Language::russian), english);
  unsetenv("LANGUAGE");
}

// A refusal of files handed over names the system's reason by the same rule as the result lists.
TEST_F(Languages, ARefusalOfGivenFilesSaysTheSystemsReasonInTheInterfaceLanguage) {
  TempFolder dir;
  if (!have_russian_locale(dir)) GTEST_SKIP() << "no Russian locale";
  // The relative target makes the link point at itself, so resolving it fails with ELOOP.
  std::filesystem::create_symlink("loop.jpg", dir / "loop.jpg");
  const QString russian_reason = ui::system_error_text(ELOOP, Language::russian);
  // If both languages gave the same reason, the comparisons below could not notice a wrong one.
  ASSERT_NE(russian_reason, QString::fromStdString(error_text(ELOOP)));
  for (Language language : {Language::english, Language::russian}) {
    (language == Language::russian ? f().N7 : f().N6)->trigger();
    platform.errors.clear();
    f().open_given_files({dir.folder() + "loop.jpg"});
    ASSERT_EQ(platform.errors.size(), 1u);
    // Both arguments go in with one arg() call, so a percent sign in the path is not taken for a
    // placeholder.
    EXPECT_EQ(platform.errors[0].text,
              ui::message(ui::Message::given_unreachable, language)
                  .arg(QString::fromStdString(dir.folder() + "loop.jpg"),
                       ui::system_error_text(ELOOP, language)));
  }
  // The Russian pass came last, so this is its message. Were the placeholder for the reason gone
  // from the template, both sides above would still agree, and this check would fail.
  EXPECT_TRUE(platform.errors[0].text.contains(russian_reason));
}

}  // namespace
}  // namespace brismont::test
