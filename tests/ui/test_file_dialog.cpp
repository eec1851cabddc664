// SPDX-License-Identifier: MIT
// The open and save dialogs of the real desktop, driven as a person would through their widgets.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "core/error.hpp"
#include "core/folder_listing.hpp"
#include "tests/temp_folder.hpp"
#include "ui/bytes_text.hpp"
#include "ui/file_dialog.hpp"
#include "ui/platform.hpp"
#include "ui/qt_translation.hpp"

namespace brismont::test {
namespace {

ui::FileDialogSettings save_settings(const TempFolder& dir) {
  return {"Creating of undo file",
          "Undo files (*.ubk)|*.ubk",
          "ubk",
          dir.folder(),
          {},
          0};
}

ui::FileDialogSettings open_settings(const TempFolder& dir) {
  return {"Load files list",
          "Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk",
          {},
          dir.folder(),
          {},
          0};
}

std::string path_of(const TempFolder& dir, const char* name) { return (dir / name).string(); }

QLineEdit* name_edit(ui::FileDialog* d) { return d->findChild<QLineEdit*>("fileNameEdit"); }

// Answers the message box the next step shows (it must show one), keeping its text in `shown`.
void answer_next_message(QString& shown) {
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->accept();
  });
}

// The texts the name field's completer offers now, in its order.
QStringList completions_offered(QCompleter* completer) {
  QStringList rows;
  for (int i = 0; i < completer->completionCount(); ++i) {
    completer->setCurrentRow(i);
    rows << completer->currentCompletion();
  }
  return rows;
}
QListView* list_of(ui::FileDialog* d) { return d->findChild<QListView*>("listView"); }

// The rows the list shows.
QStringList rows_of(ui::FileDialog* d) {
  QStringList rows;
  const QAbstractItemModel* m = list_of(d)->model();
  for (int i = 0; i < m->rowCount(); ++i) rows << m->index(i, 0).data().toString();
  return rows;
}

void wait_listed(ui::FileDialog* d) {
  ASSERT_TRUE(QTest::qWaitFor([d] { return d->listed(); }, 5000));
}

// Types into "File name:" and presses Return there, as a person does.
void type_and_return(ui::FileDialog* d, const QString& text) {
  name_edit(d)->setText(text);
  QTest::keyClick(name_edit(d), Qt::Key_Return);
}

// Runs `steps` on the dialog the next call shows, once it is up and has read its folder.
void when_dialog_shows(std::function<void(ui::FileDialog*)> steps) {
  QTimer::singleShot(0, [steps] {
    auto* d = qobject_cast<ui::FileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    wait_listed(d);
    steps(d);
    if (d->isVisible()) d->reject();  // a failed step leaves no dialog behind to hang the test
  });
}

TEST(FileDialog, TheSaveDialogEntersATypedFolderThenTakesANameWithTheExtension) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "Sub");
  dir.write("old.ubk");
  ui::QtPlatform platform;
  ui::FileDialogSettings save = save_settings(dir);
  when_dialog_shows([&](ui::FileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Creating of undo file");
    EXPECT_EQ(d->findChild<QComboBox*>("fileTypeCombo")->currentText(), "Undo files (*.ubk)");
    EXPECT_EQ(rows_of(d), (QStringList{"..", "Sub", "old.ubk"}));
    // The label that names the edit for a screen reader is its buddy.
    const auto labels = d->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
      return l->buddy() == name_edit(d) && l->text() == "File &name:";
    }));
    type_and_return(d, "Sub");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->folder(), dir.folder() + "Sub/");
    EXPECT_EQ(name_edit(d)->text(), "");
    wait_listed(d);
    EXPECT_EQ(rows_of(d), (QStringList{".."}));
    type_and_return(d, "run");
  });
  const std::optional<std::string> path = platform.save_file(nullptr, save);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, path_of(dir, "Sub/run.ubk"));
  EXPECT_EQ(save.directory, dir.folder() + "Sub/");
  EXPECT_EQ(save.file, "run.ubk");

  // The next showing opens where the last choice was made, with its name.
  when_dialog_shows([&](ui::FileDialog* d) {
    EXPECT_EQ(d->folder(), dir.folder() + "Sub/");
    EXPECT_EQ(d->findChild<QLineEdit*>("lookInEdit")->text().toStdString(), path_of(dir, "Sub/"));
    EXPECT_EQ(name_edit(d)->text(), "run.ubk");
    d->reject();
  });
  EXPECT_FALSE(platform.save_file(nullptr, save).has_value());
  EXPECT_EQ(save.file, "run.ubk");  // a cancel changes nothing it remembers
}

TEST(FileDialog, TheOpenDialogTakesOnlyAnExistingFileAndRemembersTheFilter) {
  TempFolder dir;
  dir.write("list.txt");
  dir.write("back.ubk");
  ui::QtPlatform platform;
  ui::FileDialogSettings open = open_settings(dir);
  bool warned = false;
  when_dialog_shows([&](ui::FileDialog* d) {
    EXPECT_EQ(rows_of(d), (QStringList{"..", "list.txt"}));
    // A name of no file: a warning, and the dialog stays.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      warned = box->text().contains("missing.txt") && box->windowTitle() == "Load files list";
      box->accept();
    });
    type_and_return(d, "missing.txt");
    EXPECT_TRUE(warned);
    EXPECT_TRUE(d->isVisible());
    // The other filter shows the undo files; a double-click on one takes it.
    d->findChild<QComboBox*>("fileTypeCombo")->setCurrentIndex(1);
    wait_listed(d);
    ASSERT_EQ(rows_of(d), (QStringList{"..", "back.ubk"}));
    QListView* list = list_of(d);
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(name_edit(d)->text(), "back.ubk");  // a file picked in the list is the name typed
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  });
  const std::optional<std::string> path = platform.open_file(nullptr, open);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, path_of(dir, "back.ubk"));
  EXPECT_EQ(open.filter_index, 1);
  EXPECT_EQ(open.file, "back.ubk");

  when_dialog_shows([&](ui::FileDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 1);
    EXPECT_EQ(name_edit(d)->text(), "back.ubk");
    QTest::keyClick(name_edit(d), Qt::Key_Escape);
  });
  EXPECT_FALSE(platform.open_file(nullptr, open).has_value());
}

// Enter in "File name:" is always "Save"/"Open", also after Tab has been round every control
// (past "Cancel", which is the default only while it has the focus).
TEST(FileDialog, EnterInTheNameFieldTakesTheNameAfterATabRound) {
  for (const auto mode : {ui::FileDialog::Mode::save, ui::FileDialog::Mode::open}) {
    SCOPED_TRACE(mode == ui::FileDialog::Mode::save ? "save" : "open");
    TempFolder dir;
    dir.write("run.ubk");
    dir.write("run.txt");
    ui::FileDialog d(nullptr, mode,
                     mode == ui::FileDialog::Mode::save ? save_settings(dir) : open_settings(dir));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    wait_listed(&d);
    QLineEdit* name = name_edit(&d);
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
    auto* cancel = d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
    bool passed_cancel = false;
    for (int i = 0; i < 20 && !(passed_cancel && name->hasFocus()); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      passed_cancel = passed_cancel || cancel->hasFocus();
    }
    ASSERT_TRUE(passed_cancel);
    ASSERT_TRUE(name->hasFocus());
    EXPECT_FALSE(cancel->isDefault());
    const bool save = mode == ui::FileDialog::Mode::save;
    name->setText(save ? "run" : "run.txt");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen(), path_of(dir, save ? "run.ubk" : "run.txt"));
  }
}

// Names that are not UTF-8 reach the program as the folder holds them: picked in the list,
// entered, or typed as the list shows them.
TEST(FileDialog, NamesThatAreNotUtf8AreHandedOverAsTheirBytes) {
  TempFolder dir;
  dir.write("run\xFF.ubk");
  dir.write("old\xFE.ubk");
  std::filesystem::create_directory(dir / "bad\xFF" "dir");
  const QString bad = QString::fromUtf8("\xEF\xBF\xBD");  // U+FFFD
  auto click_row = [](ui::FileDialog* d, int row, bool twice) {
    QListView* list = list_of(d);
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    twice ? QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at)
          : QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  };
  struct Case {
    const char* name;
    ui::FileDialog::Mode mode;
    std::function<void(ui::FileDialog*)> steps;
    std::string chosen;
  };
  const Case cases[] = {
      {"open: a double-click", ui::FileDialog::Mode::open,
       [&](ui::FileDialog* d) {
         ASSERT_EQ(rows_of(d), (QStringList{"..", "bad" + bad + "dir (invalid encoding)",
                                            "old" + bad + ".ubk (invalid encoding)",
                                            "run" + bad + ".ubk (invalid encoding)"}));
         click_row(d, 3, true);
       },
       dir.folder() + "run\xFF.ubk"},
      {"open: the name typed as the list shows it", ui::FileDialog::Mode::open,
       [&](ui::FileDialog* d) { type_and_return(d, "old" + bad + ".ubk"); },
       dir.folder() + "old\xFE.ubk"},
      {"save: onto a file picked", ui::FileDialog::Mode::save,
       [&](ui::FileDialog* d) {
         click_row(d, 2, false);
         EXPECT_EQ(name_edit(d)->text(), "old" + bad + ".ubk");
         QTest::keyClick(name_edit(d), Qt::Key_Return);
       },
       dir.folder() + "old\xFE.ubk"},
      {"save: into a folder entered", ui::FileDialog::Mode::save,
       [&](ui::FileDialog* d) {
         click_row(d, 1, true);
         EXPECT_EQ(d->folder(), dir.folder() + "bad\xFF" "dir/");
         wait_listed(d);
         type_and_return(d, "u");
       },
       dir.folder() + "bad\xFF" "dir/u.ubk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::FileDialogSettings settings =
        c.mode == ui::FileDialog::Mode::save ? save_settings(dir) : open_settings(dir);
    settings.filter_index = c.mode == ui::FileDialog::Mode::save ? 0 : 1;
    ui::FileDialog d(nullptr, c.mode, settings);
    d.show();
    wait_listed(&d);
    c.steps(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosen(), c.chosen);
  }
  // The dialog opens again in a folder of such a name, with the name it was left with.
  ui::QtPlatform platform;
  ui::FileDialogSettings save = save_settings(dir);
  save.directory = dir.folder() + "bad\xFF" "dir/";
  save.file = "old\xFE.ubk";
  when_dialog_shows([&](ui::FileDialog* d) {
    EXPECT_EQ(d->folder(), save.directory);
    QTest::keyClick(name_edit(d), Qt::Key_Return);
  });
  EXPECT_EQ(platform.save_file(nullptr, save), dir.folder() + "bad\xFF" "dir/old\xFE.ubk");
}

// What was typed is named when it cannot be taken, and a place out of reach says why.
TEST(FileDialog, AWarningNamesWhatWasTypedAndWhyItCannotBeTaken) {
  TempFolder dir;
  std::filesystem::create_symlink("loop", dir / "loop");
  struct Case {
    ui::FileDialog::Mode mode;
    QString typed;
    QString text;
  };
  const Case cases[] = {
      {ui::FileDialog::Mode::open, "gone.txt",
       "gone.txt\nFile not found.\nPlease verify the correct file name was given."},
      {ui::FileDialog::Mode::open, "gone/",
       "gone/\nDirectory not found.\nPlease verify the correct directory name was given."},
      {ui::FileDialog::Mode::save, "gone/u",
       "gone/u\nDirectory not found.\nPlease verify the correct directory name was given."},
      {ui::FileDialog::Mode::open, "loop",
       "The file cannot be reached: loop (" +
           QString::fromStdString(error_text(ELOOP)) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ui::FileDialog d(nullptr, c.mode,
                     c.mode == ui::FileDialog::Mode::save ? save_settings(dir) : open_settings(dir));
    d.show();
    wait_listed(&d);
    QString shown;
    answer_next_message(shown);
    type_and_return(&d, c.typed);
    EXPECT_EQ(shown, c.text);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.chosen().empty());
  }
}

// The list follows its folder: a file made or removed while the dialog is open shows, and F5
// reads the folder again; what the user has typed and the row they are at stay.
TEST(FileDialog, TheListFollowsItsFolder) {
  TempFolder dir;
  dir.write("a.ubk");
  dir.write("b.ubk");
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  wait_listed(&d);
  QListView* list = list_of(&d);
  list->setCurrentIndex(list->model()->index(2, 0));  // b.ubk
  name_edit(&d)->setText("typed");
  dir.write("new.ubk");
  dir.write("photo.jpg");  // the filter leaves it out
  std::filesystem::create_directory(dir / "Made");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return rows_of(&d) == QStringList{"..", "Made", "a.ubk", "b.ubk", "new.ubk"}; }, 5000))
      << rows_of(&d).join(' ').toStdString();
  std::filesystem::remove(dir / "a.ubk");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return rows_of(&d) == QStringList{"..", "Made", "b.ubk", "new.ubk"}; }, 5000))
      << rows_of(&d).join(' ').toStdString();
  EXPECT_EQ(list->currentIndex().data().toString(), "b.ubk");
  EXPECT_EQ(name_edit(&d)->text(), "typed");

  // F5 reads it again.
  int readings = 0;
  QObject::connect(&d, &ui::FileDialog::listingDone, [&] { ++readings; });
  QTest::keyClick(name_edit(&d), Qt::Key_F5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return readings == 1; }, 5000));
  EXPECT_EQ(rows_of(&d), (QStringList{"..", "Made", "b.ubk", "new.ubk"}));

  // The folder itself removed: its rows go, as in a folder that cannot be read.
  d.go_to(dir.folder() + "Made/");
  wait_listed(&d);
  dir.write("Made/x.ubk");
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows_of(&d) == QStringList{"..", "x.ubk"}; }, 5000));
  std::filesystem::remove_all(dir / "Made");
  EXPECT_TRUE(QTest::qWaitFor([&] { return rows_of(&d) == QStringList{".."}; }, 5000))
      << rows_of(&d).join(' ').toStdString();
}

// The open dialog lists every file under "All Files (*)", and Ctrl+H (or the list's menu) shows
// the hidden ones; the save dialog keeps its one filter.
TEST(FileDialog, AllFilesAndHiddenFilesAreOneStepAway) {
  TempFolder dir;
  for (const char* name : {"a.txt", "run.ubk.1", ".hidden.txt"}) dir.write(name);
  std::filesystem::create_directory(dir / ".config");
  ui::FileDialog save(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  EXPECT_EQ(save.findChild<QComboBox*>("fileTypeCombo")->count(), 1);
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::open, open_settings(dir));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  auto* types = d.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_EQ(types->count(), 3);
  EXPECT_EQ(types->itemText(2), "All Files (*)");
  types->setCurrentIndex(2);
  wait_listed(&d);
  EXPECT_EQ(rows_of(&d), (QStringList{"..", "a.txt", "run.ubk.1"}));
  QTest::keyClick(name_edit(&d), Qt::Key_H, Qt::ControlModifier);
  wait_listed(&d);
  EXPECT_EQ(rows_of(&d), (QStringList{"..", ".config", ".hidden.txt", "a.txt", "run.ubk.1"}));
  const QList<QAction*> menu = list_of(&d)->actions();
  ASSERT_EQ(menu.size(), 1);
  EXPECT_EQ(menu[0]->text(), "Show &hidden files");
  EXPECT_TRUE(menu[0]->isChecked());
  menu[0]->trigger();
  wait_listed(&d);
  EXPECT_EQ(rows_of(&d), (QStringList{"..", "a.txt", "run.ubk.1"}));
  EXPECT_EQ(d.filter_index(), 2);
}

TEST(FileDialog, FoldersAreEnteredFromTheListAndLeftByTheParentRow) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "Photos" / "2024");
  dir.write("a.txt");
  dir.write("Photos/a.txt");  // what a Return passed on to "Open" would take
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::open, open_settings(dir));
  d.show();
  wait_listed(&d);
  QListView* list = list_of(&d);
  ASSERT_EQ(rows_of(&d), (QStringList{"..", "Photos", "a.txt"}));
  // Return on a folder enters it, and never also presses "Open" for the name typed.
  list->setFocus();
  list->setCurrentIndex(list->model()->index(1, 0));
  name_edit(&d)->setText("a.txt");
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(d.folder(), dir.folder() + "Photos/");
  EXPECT_TRUE(d.chosen().empty());
  EXPECT_TRUE(d.isVisible());
  wait_listed(&d);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_EQ(d.folder(), dir.folder() + "Photos/2024/");
  wait_listed(&d);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     list->visualRect(list->model()->index(0, 0)).center());
  EXPECT_EQ(d.folder(), dir.folder() + "Photos/");
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(d.folder(), dir.folder());
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(d.chosen().empty());
}

// In a folder of many photos the filter leaves out, only the names it lets through reach the
// list: the photos are read past, and nothing is kept of them.
TEST(FileDialog, InAFolderOfManyOtherFilesOnlyTheMatchingNamesReachTheList) {
  TempFolder dir;
  for (int i = 0; i < 5000; ++i) dir.write("IMG_" + std::to_string(i) + ".jpg", "");
  dir.write("holiday.ubk");
  dir.write(".hidden.ubk");
  std::filesystem::create_directory(dir / "Album");
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  // Rows show as they are read: only ever the ones the filter lets through.
  QAbstractItemModel* m = list_of(&d)->model();
  QObject::connect(m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    for (int i = first; i <= last; ++i) {
      const QString name = m->index(i, 0).data().toString();
      EXPECT_TRUE(name == "Album" || name == "holiday.ubk") << name.toStdString();
    }
  });
  d.show();
  wait_listed(&d);
  EXPECT_EQ(rows_of(&d), (QStringList{"..", "Album", "holiday.ubk"}));
}

// A screen reader hears every row as a list item: its description tells the parent row, a
// folder and a file apart; the size grip is told by its name. Both languages, switched live.
TEST(FileDialog, RowsSayWhetherTheyAreFoldersOrFilesAndTheGripHasAName) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "Photos");
  dir.write("run.ubk");
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  wait_listed(&d);
  struct Told {
    QString language_name;
    QStringList descriptions;
    QString grip;
  };
  for (const auto& [language, told] :
       {std::pair{ui::Language::russian,
                  Told{"ru", {"Родительский каталог", "Папка", "Файл"}, "Маркер изменения размера"}},
        std::pair{ui::Language::english,
                  Told{"en", {"Parent Directory", "Folder", "File"}, "Size grip"}}}) {
    SCOPED_TRACE(told.language_name.toStdString());
    ui::set_interface_language(language);
    if (language == ui::Language::russian &&
        QCoreApplication::translate("QFileDialog", "Folder") == "Folder") {
      ui::set_interface_language(ui::Language::english);
      GTEST_SKIP() << "Qt's Russian translation is missing: install qt6-translations-l10n";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);  // the switch, told
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_of(&d));
    ASSERT_NE(list, nullptr);
    QStringList names;
    QStringList descriptions;
    for (int i = 0; i < list->childCount(); ++i) {
      QAccessibleInterface* row = list->child(i);
      if (row->role() != QAccessible::ListItem) continue;
      names << row->text(QAccessible::Name);
      descriptions << row->text(QAccessible::Description);
    }
    EXPECT_EQ(names, (QStringList{"..", "Photos", "run.ubk"}));
    EXPECT_EQ(descriptions, told.descriptions);
    QAccessibleInterface* grip =
        QAccessible::queryAccessibleInterface(d.findChild<QSizeGrip*>("sizeGrip"));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->role(), QAccessible::Client);  // "filler": AT-SPI has no role for a grip
    EXPECT_EQ(grip->text(QAccessible::Name), told.grip);
  }
}

// A folder of many names shows its first rows while it is still read, folders before files,
// each row told right; once read, the rows are sorted and the row the user went to meanwhile
// stays the current one.
TEST(FileDialog, TheListFillsAsTheFolderIsRead) {
  TempFolder dir;
  constexpr int kFiles = 20000;  // more than one slice of reading on any machine
  for (int i = kFiles; i-- > 0;) dir.write("r" + std::to_string(i) + ".ubk", "");
  for (const char* folder : {"Zeta", "alpha"}) std::filesystem::create_directory(dir / folder);
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  QListView* list = list_of(&d);
  int inserted_before_done = 0;
  bool done = false;
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&] {
    if (!done) ++inserted_before_done;
  });
  QObject::connect(&d, &ui::FileDialog::listingDone, [&] { done = true; });
  d.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 3 || done; }, 5000));
  ASSERT_FALSE(done) << "the folder was read before any row showed";
  EXPECT_GE(inserted_before_done, 1);
  // The rows so far: "..", the folders found, then the files found, each told as what it is.
  QAbstractItemModel* m = list->model();
  EXPECT_EQ(m->index(0, 0).data().toString(), "..");
  int files_seen = 0;
  for (int i = 1; i < m->rowCount(); ++i) {
    const QString name = m->index(i, 0).data().toString();
    const QString kind = m->index(i, 0).data(Qt::AccessibleDescriptionRole).toString();
    const bool file = name.endsWith(".ubk");
    EXPECT_EQ(kind, file ? "File" : "Folder") << name.toStdString();
    if (file) ++files_seen;
    else EXPECT_EQ(files_seen, 0) << name.toStdString() << " after a file";
  }
  const QString picked = m->index(m->rowCount() - 1, 0).data().toString();
  list->setCurrentIndex(m->index(m->rowCount() - 1, 0));
  wait_listed(&d);
  ASSERT_EQ(m->rowCount(), 3 + kFiles);
  EXPECT_EQ(m->index(1, 0).data().toString(), "alpha");
  EXPECT_EQ(m->index(2, 0).data().toString(), "Zeta");
  EXPECT_EQ(m->index(3, 0).data().toString(), "r0.ubk");
  EXPECT_EQ(list->currentIndex().data().toString(), picked);
}

// Typing in "File name:" pops up the folder's rows that begin with what is typed, whatever its
// case; one taken from the popup is the name, and a name that is not UTF-8 keeps its bytes.
TEST(FileDialog, TypingANamePopsUpTheFoldersMatchingRows) {
  TempFolder dir;
  for (const char* name : {"holiday.ubk", "Home.ubk", "other.ubk", "run\xff.ubk"}) dir.write(name);
  std::filesystem::create_directory(dir / "Holidays");
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  wait_listed(&d);
  QCompleter* completer = name_edit(&d)->completer();
  ASSERT_NE(completer, nullptr);
  auto offered = [&] { return completions_offered(completer); };
  name_edit(&d)->setFocus();
  QTest::keyClicks(name_edit(&d), "HO");
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
  EXPECT_EQ(offered(), (QStringList{"Holidays", "holiday.ubk", "Home.ubk"}));
  QTest::keyClick(name_edit(&d), Qt::Key_L);
  EXPECT_EQ(offered(), (QStringList{"Holidays", "holiday.ubk"}));
  // Down to the second offer, then Return takes it into the field; a second Return saves.
  QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  EXPECT_EQ(name_edit(&d)->text(), "holiday.ubk");
  EXPECT_FALSE(completer->popup()->isVisible());
  EXPECT_TRUE(d.isVisible());

  // The folder read again while the keyboard is elsewhere: a further letter is matched among
  // its new rows.
  name_edit(&d)->clear();
  QTest::keyClicks(name_edit(&d), "ho");
  list_of(&d)->setFocus();
  dir.write("hozz.ubk");
  d.reread();
  wait_listed(&d);
  name_edit(&d)->setFocus();
  QTest::keyClick(name_edit(&d), Qt::Key_Z);
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
  EXPECT_EQ(offered(), (QStringList{"hozz.ubk"}));

  name_edit(&d)->clear();
  QTest::keyClicks(name_edit(&d), "ru");
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
  QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  EXPECT_EQ(name_edit(&d)->text(), "run\uFFFD.ubk (invalid encoding)");
  QTest::keyClick(name_edit(&d), Qt::Key_Return);
  EXPECT_EQ(d.chosen(), path_of(dir, "run\xff.ubk"));
}

// A path typed ("Rome/x", "../x", an absolute one, "~/Do") is completed from the folder it leads
// to, whatever the case of the name begun: folders first, then the files the filter lets through.
// A completion taken puts the path into the field, and a name that is not UTF-8 keeps its bytes.
TEST(FileDialog, APathTypedIsCompletedFromTheFolderItLeadsTo) {
  TempFolder dir;
  for (const char* name : {"work/Rome/xa.ubk", "work/Rome/XB.ubk", "work/Rome/x.txt",
                           "work/Rome/other.ubk", "work/Rome/x\xff.ubk", "work/Rome/xsub/in.ubk",
                           "work/Rome/xsub/y.ubk", "xup.ubk", "home/Documents/d.ubk",
                           "home/Downloads.ubk", "home/cat.ubk"}) {
    std::filesystem::create_directories((dir / name).parent_path());
    dir.write(name);
  }
  const QByteArray old_home = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(dir.folder() + "home"));
  ui::FileDialogSettings settings = save_settings(dir);
  settings.directory = dir.folder() + "work";
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, settings);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  wait_listed(&d);
  QCompleter* completer = name_edit(&d)->completer();
  auto offered = [&] { return completions_offered(completer); };
  const QString top = QString::fromStdString(dir.folder());
  const QString bad = QStringLiteral("x\uFFFD.ubk (invalid encoding)");
  const struct {
    QString typed;
    QStringList offered;
  } cases[] = {
      {"Rome/x", {"Rome/xsub", "Rome/xa.ubk", "Rome/XB.ubk", "Rome/" + bad}},
      {"Rome/xs", {"Rome/xsub"}},
      {"Rome/xsub/", {"Rome/xsub/in.ubk", "Rome/xsub/y.ubk"}},
      {"Rome/./xsub/../X", {"Rome/./xsub/../xsub", "Rome/./xsub/../xa.ubk",
                            "Rome/./xsub/../XB.ubk", "Rome/./xsub/../" + bad}},
      {"../x", {"../xup.ubk"}},
      {top + "work/Rome/xa", {top + "work/Rome/xa.ubk"}},
      {"~/Do", {"~/Documents", "~/Downloads.ubk"}},
      {"Ro", {"Rome"}},  // no separator: the rows of the folder shown
  };
  for (const auto& c : cases) {
    name_edit(&d)->setFocus();
    name_edit(&d)->clear();
    QTest::keyClicks(name_edit(&d), c.typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered() == c.offered; }, 5000))
        << c.typed.toStdString() << ": " << offered().join(", ").toStdString();
    EXPECT_TRUE(completer->popup()->isVisible()) << c.typed.toStdString();
  }

  // Taken from the popup, a completion is the path in the field; Return takes its bytes.
  name_edit(&d)->clear();
  QTest::keyClicks(name_edit(&d), "Rome/x");
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->completionCount() == 4; }, 5000));
  ASSERT_TRUE(completer->popup()->isVisible());
  for (int i = 0; i < 4; ++i) QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  EXPECT_EQ(name_edit(&d)->text(), "Rome/" + bad);
  EXPECT_TRUE(d.isVisible());
  QTest::keyClick(name_edit(&d), Qt::Key_Return);
  EXPECT_EQ(d.chosen(), dir.folder() + "work/Rome/x\xff.ubk");

  // A folder whose name is not UTF-8, typed as its row shows it, is read as its bytes.
  std::filesystem::create_directory(dir / "work/b\xff" "d");
  dir.write("work/b\xff" "d/in.ubk");
  ui::FileDialog again(nullptr, ui::FileDialog::Mode::save, settings);
  again.show();
  wait_listed(&again);
  name_edit(&again)->setFocus();
  name_edit(&again)->setText("b\uFFFDd (invalid encoding)/");  // no key types U+FFFD
  QTest::keyClick(name_edit(&again), Qt::Key_I);
  completer = name_edit(&again)->completer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
  QTest::keyClick(completer->popup(), Qt::Key_Down);
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  EXPECT_EQ(name_edit(&again)->text(), "b\uFFFDd (invalid encoding)/in.ubk");
  QTest::keyClick(name_edit(&again), Qt::Key_Return);
  EXPECT_EQ(again.chosen(), dir.folder() + "work/b\xff" "d/in.ubk");

  // Return while the popup shows, none of its names picked, takes what was typed.
  ui::FileDialog typed(nullptr, ui::FileDialog::Mode::save, settings);
  typed.show();
  wait_listed(&typed);
  name_edit(&typed)->setFocus();
  QTest::keyClicks(name_edit(&typed), "Rome/xsub/y");
  completer = name_edit(&typed)->completer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
  QTest::keyClick(completer->popup(), Qt::Key_Return);
  EXPECT_FALSE(typed.isVisible());
  EXPECT_EQ(typed.chosen(), dir.folder() + "work/Rome/xsub/y.ubk");
  qputenv("HOME", old_home);
}

// The editor of a row of the list, while one is open.
QLineEdit* row_editor(ui::FileDialog* d) {
  // An editor closed is hidden at once and deleted later.
  for (auto* editor : list_of(d)->viewport()->findChildren<QLineEdit*>())
    if (editor->isVisible()) return editor;
  return nullptr;
}

// "Create New Folder" makes "New Folder" (then "New Folder 2") in the folder shown and opens its
// row for a name; Esc keeps the name, and Return then enters it. Where the system refuses, a
// warning says why.
TEST(FileDialog, TheNewFolderButtonMakesAFolderToEnter) {
  TempFolder dir;
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  wait_listed(&d);
  auto* button = d.findChild<QToolButton*>("newFolderButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->accessibleName(), "Create New Folder");
  QListView* list = list_of(&d);
  for (const char* made : {"New Folder", "New Folder 2"}) {
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row_editor(&d) != nullptr; }, 5000)) << made;
    EXPECT_EQ(list->currentIndex().data().toString(), QString::fromLatin1(made));
    EXPECT_EQ(row_editor(&d)->text(), QString::fromLatin1(made));
    EXPECT_TRUE(std::filesystem::is_directory(dir / made));
    QTest::keyClick(row_editor(&d), Qt::Key_Escape);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(d.isVisible());
  }
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(d.folder(), dir.folder() + "New Folder 2/");

  std::filesystem::remove(dir / "New Folder 2");
  QString shown;
  answer_next_message(shown);
  button->click();
  EXPECT_EQ(shown, QString::fromStdString("Cannot create folder " + dir.folder() +
                                          "New Folder 2/New Folder: " + error_text(ENOENT)));
}

// The new folder's name typed over its row renames it, without ever replacing another entry: a
// name taken, or one with a separator, is refused with its reason and the row opened again. F2
// renames a folder's row the same way, and keeps the bytes of the name that are not UTF-8.
TEST(FileDialog, AFolderIsRenamedInItsRow) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "Taken");
  std::filesystem::create_directory(dir / "b\xff" "d");
  dir.write("Photos.ubk");
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  wait_listed(&d);
  QListView* list = list_of(&d);
  auto type_over = [&](const QString& text) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return row_editor(&d) != nullptr; }, 5000)) << text.toStdString();
    row_editor(&d)->selectAll();
    QTest::keyClicks(row_editor(&d), text);
    QTest::keyClick(row_editor(&d), Qt::Key_Return);
  };
  d.findChild<QToolButton*>("newFolderButton")->click();
  type_over("Trip");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return d.listed() && list->currentIndex().data().toString() == "Trip"; }, 5000));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Trip"));
  EXPECT_FALSE(std::filesystem::exists(dir / "New Folder"));
  EXPECT_EQ(rows_of(&d), (QStringList{"..", "b\uFFFDd (invalid encoding)", "Taken", "Trip",
                                      "Photos.ubk"}));
  EXPECT_TRUE(d.isVisible());

  for (const auto& [name, reason] : {std::pair<QString, int>{"Taken", EEXIST},
                                     std::pair<QString, int>{"Photos.ubk", EEXIST},
                                     std::pair<QString, int>{"x/y", EINVAL}}) {
    // The warning comes once the row's editor has closed: it is answered when it shows.
    QString shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        answer.stop();
        box->accept();
      }
    });
    answer.start(5);
    QTest::keyClick(list, Qt::Key_F2);
    type_over(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000)) << name.toStdString();
    EXPECT_EQ(shown.toStdString(), "Cannot rename folder " + dir.folder() + "Trip to " +
                                       name.toStdString() + ": " + error_text(reason));
    // Opened again for another name, which Esc gives up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row_editor(&d) != nullptr; }, 5000));
    EXPECT_EQ(row_editor(&d)->text(), "Trip");
    QTest::keyClick(row_editor(&d), Qt::Key_Escape);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Trip"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Photos.ubk"));

  // F2 on a name that is not UTF-8: the bytes around what was typed stay.
  list->setCurrentIndex(list->model()->index(1, 0));
  QTest::keyClick(list, Qt::Key_F2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return row_editor(&d) != nullptr; }, 5000));
  EXPECT_EQ(row_editor(&d)->text(), "b\uFFFDd");
  QTest::keyClick(row_editor(&d), Qt::Key_End);
  QTest::keyClicks(row_editor(&d), "ir");
  QTest::keyClick(row_editor(&d), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_directory(dir / "b\xff" "dir"); },
                              5000));
  EXPECT_FALSE(std::filesystem::exists(dir / "b\xff" "d"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return d.listed() && list->currentIndex().data().toString() ==
                                     "b\uFFFDdir (invalid encoding)"; },
      5000));
}

// A name edited keeps the bytes of what was not touched, at each end, where they are not UTF-8.
TEST(FileDialog, ANameEditedKeepsTheBytesAroundTheChange) {
  const struct {
    std::string bytes;
    QString edited;
    std::string expected;
  } cases[] = {
      {"b\xff" "d", "b\uFFFDdir", "b\xff" "dir"},
      {"\xff" "abc\xfe", "\uFFFDaXbc\uFFFD", "\xff" "aXbc\xfe"},
      {"a\xff" "z", "a\uFFFDz", "a\xff" "z"},
      {"a\xff" "z", "az", "az"},
      {"a\xff" "z", "\uFFFD", "\xef\xbf\xbd"},  // nothing kept: the mark typed is its UTF-8
      {"Ром", "Рим", "Рим"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::edited_bytes(c.bytes, c.edited), c.expected) << c.edited.toStdString();
}

// "Look in:" lists home, then the mounted roots ("/" first) as the chooser's drive box does, and
// goes to the one chosen; a folder typed there (also "~" and a relative one) is gone to on
// Return, which never presses "Save"; one that does not exist is named in a warning.
TEST(FileDialog, LookInGoesHomeToTheMountsAndToAFolderTyped) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "home" / "photos");
  const QByteArray old_home = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(dir.folder() + "home"));
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save_settings(dir));
  d.show();
  wait_listed(&d);
  auto* look_in = d.findChild<QComboBox*>("lookInCombo");
  ASSERT_NE(look_in, nullptr);
  EXPECT_EQ(look_in->currentText().toStdString(), dir.folder());
  int accepted = 0;
  QObject::connect(&d, &QDialog::accepted, [&] { ++accepted; });
  name_edit(&d)->setText("run.ubk");  // what a Return that reached "Save" would take
  // The places are read as the list opens. Other tests mount and unmount meanwhile: the places
  // are the mounts as they were just before or just after.
  const auto places_now = [&] {
    QStringList places{QString::fromStdString(dir.folder() + "home/")};
    for (const std::string& root : mounted_roots()) places << QString::fromStdString(root);
    return places;
  };
  const QStringList before = places_now();
  look_in->setFocus();
  QTest::keyClick(look_in, Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return look_in->view()->isVisible(); }, 5000));
  QStringList places;
  for (int i = 0; i < look_in->count(); ++i) places << look_in->itemText(i);
  const QStringList after = places_now();
  EXPECT_TRUE(places == before || places == after)
      << places.join(", ").toStdString() << "\nbefore: " << before.join(", ").toStdString()
      << "\nafter: " << after.join(", ").toStdString();
  QTest::keyClick(look_in->view(), Qt::Key_Home);
  QTest::keyClick(look_in->view(), Qt::Key_Return);  // home, as chosen in the list
  EXPECT_EQ(d.folder(), dir.folder() + "home/");
  EXPECT_EQ(accepted, 0);
  // Leaving the box, which shows a place's text, goes nowhere and reads nothing again.
  wait_listed(&d);
  emit look_in->lineEdit()->editingFinished();  // what the keyboard leaving it sends
  EXPECT_TRUE(d.listed());
  EXPECT_EQ(d.folder(), dir.folder() + "home/");
  EXPECT_EQ(look_in->currentText().toStdString(), dir.folder() + "home/");
  look_in->activated(1);  // the root
  EXPECT_EQ(d.folder(), "/");

  QLineEdit* typed = look_in->lineEdit();
  for (const auto& [text, folder] :
       {std::pair<std::string, std::string>{"~/photos", dir.folder() + "home/photos/"},
        std::pair<std::string, std::string>{"..", dir.folder() + "home/"},
        std::pair<std::string, std::string>{dir.folder(), dir.folder()}}) {
    typed->setText(QString::fromStdString(text));
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(d.folder(), folder) << text;
  }
  QString shown;
  answer_next_message(shown);
  typed->setText("gone");
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(shown, "gone\nDirectory not found.\nPlease verify the correct directory name was given.");
  EXPECT_EQ(d.folder(), dir.folder());
  EXPECT_EQ(look_in->currentText().toStdString(), dir.folder());
  EXPECT_EQ(accepted, 0);
  EXPECT_TRUE(d.isVisible());
  qputenv("HOME", old_home);
}

TEST(FileDialog, AFolderLeftThatIsGoneOpensTheWorkingDirectory) {
  TempFolder dir;
  ui::FileDialogSettings save = save_settings(dir);
  save.directory += "gone";
  ui::FileDialog d(nullptr, ui::FileDialog::Mode::save, save);
  EXPECT_EQ(d.folder(), std::filesystem::current_path().string() + "/");
}

}  // namespace
}  // namespace brismont::test
