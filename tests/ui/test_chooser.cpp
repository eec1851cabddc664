// SPDX-License-Identifier: MIT
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/fs.hpp"
#include "tests/permission_bits.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"
#include "ui/file_controls.hpp"

namespace brismont::test {
namespace {

using ui::TForm3;

/// The chooser over a folder of its own, which is the working directory the program starts in.
class Chooser : public WindowTest {
 protected:
  void SetUp() override {
    before_ = fs::current_folder();
    for (const char* name : {"b.jpg", "A.JPG", "c.txt", ".hidden.jpg"}) dir.write(name);
    std::filesystem::create_directory(dir / "sub");
    dir.write("sub/inner.jpg");
    fs::enter_folder(dir.folder());
    WindowTest::SetUp();
  }
  void TearDown() override {
    windows.reset();
    fs::enter_folder(before_);
  }

  TForm3& f() { return windows->Form3; }
  /// Runs `body` while the chooser is shown by its menu command.
  void shown(const std::function<void()>& body) {
    while_shown(
        f(), [&] { windows->Form1.N3->trigger(); }, body);
  }
  QStringList rows() { return shown_rows(f().CheckListBox1); }
  QStringList checked() {
    QStringList names;
    const QAbstractItemModel* m = f().CheckListBox1->model();
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
        names << m->index(i, 0).data().toString();
    return names;
  }
  QString hint(int total, int checked) {
    return QStringLiteral("Total: %1\r\nChecked: %2").arg(total).arg(checked);
  }
  /// Clicks a row of the check list: on its mark's box at the left, or on its text.
  void click_row(int row, bool on_box) {
    QListView* list = f().CheckListBox1;
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      {r.left() + (on_box ? 8 : 100), r.center().y()});
  }
  int folder_row(const char* name) {
    const QStringList names = shown_rows(f().DirectoryListBox1);
    return static_cast<int>(names.indexOf(QString::fromUtf8(name)));
  }
  void double_click_folder(const char* name) {
    QListView* list = f().DirectoryListBox1;
    const QRect r = list->visualRect(list->model()->index(folder_row(name), 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  std::vector<std::string> rename_rows() {
    return windows->Form1.workspace().list.rows().to_strings();
  }

  TempFolder dir;

 private:
  std::string before_;
};

TEST_F(Chooser, FirstShowingListsTheStartFolderAtTheLayoutsPlaces) {
  // Other tests mount and unmount file systems meanwhile: what the drive box lists must lie
  // between the mounts there before and after it was filled.
  const std::vector<std::string> mounts_before = mounted_roots();
  shown([&] {
    EXPECT_EQ(f().windowTitle(), "Choose files for renaming");
    EXPECT_EQ(f().size(), QSize(386, 290));
    EXPECT_FALSE(f().windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    const std::pair<const char*, QRect> places[] = {{"FileListBox1", {176, 16, 81, 105}},
                                                    {"DriveComboBox1", {8, 8, 145, 19}},
                                                    {"DirectoryListBox1", {8, 32, 145, 121}},
                                                    {"GroupBox5", {8, 155, 145, 63}},
                                                    {"Edit4", {8, 16, 129, 21}},
                                                    {"Button4", {8, 40, 129, 17}},
                                                    {"Button1", {160, 200, 89, 17}},
                                                    {"Button2", {256, 200, 121, 17}},
                                                    {"Button3", {112, 264, 75, 17}},
                                                    {"Button5", {192, 264, 75, 17}},
                                                    {"CheckBox1", {48, 232, 289, 17}},
                                                    {"Bevel1", {8, 224, 369, 3}},
                                                    {"Bevel2", {8, 256, 369, 3}}};
    for (auto [name, place] : places)
      EXPECT_EQ(find<QWidget>(&f(), name)->geometry(), place) << name;
    // The check list shows whole rows only, and covers the file list.
    EXPECT_EQ(f().CheckListBox1->geometry().topLeft(), QPoint(160, 8));
    EXPECT_EQ(f().CheckListBox1->viewport()->height() % 13, 0);
    EXPECT_TRUE(f().CheckListBox1->geometry().contains(f().FileListBox1->geometry()));
    const std::pair<const char*, const char*> captions[] = {
        {"GroupBox5", "Set filter"},
        {"Button4", "Apply filter"},
        {"Button1", "Select all"},
        {"Button2", "Turn selection"},
        {"Button3", "OK"},
        {"Button5", "cancel"},
        {"CheckBox1", "duplicate names of files at filling the list"}};
    for (auto [name, caption] : captions)
      EXPECT_EQ(ui::caption_text(ui::find_in_window(&f(), QString::fromLatin1(name))), caption)
          << name;
    EXPECT_EQ(f().Button4->toolTip(), QString::fromUtf8("Произвести фильтрацию файлов"));
    EXPECT_EQ(f().Edit4->text(), "*.*");
    EXPECT_TRUE(f().Button3->isDefault());
    EXPECT_EQ(f().focusWidget(), f().CheckListBox1);

    // The folder the program started in, its path levels and subfolders, its files.
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg", "c.txt"}));
    const QStringList folders = shown_rows(f().DirectoryListBox1);
    EXPECT_EQ(folders.front(), "/");
    EXPECT_EQ(folders.back(), "sub");
    EXPECT_EQ(folders[folders.size() - 2], QString::fromStdString(dir.path().filename().string()));
    // The drive box offers the mounted roots and shows the one holding the folder.
    const std::vector<std::string>& roots = f().DriveComboBox1->roots();
    const std::vector<std::string> mounts_after = mounted_roots();
    const auto listed = [&](const std::vector<std::string>& in, const std::string& root) {
      return std::find(in.begin(), in.end(), root) != in.end();
    };
    for (const std::string& root : mounts_before) {
      if (listed(mounts_after, root)) {
        EXPECT_TRUE(listed(roots, root)) << root << " not offered";
      }
    }
    for (const std::string& root : roots) {
      EXPECT_TRUE(listed(mounts_before, root) || listed(mounts_after, root)) << root << " offered";
    }
    EXPECT_EQ(f().DriveComboBox1->itemText(0), "/");
    const std::string root = root_of(dir.folder(), roots);
    EXPECT_EQ(roots.at(static_cast<std::size_t>(f().DriveComboBox1->currentIndex())), root);
    EXPECT_EQ(f().FileListBox1->selected_path(), dir.folder() + "A.JPG");
    for (QPushButton* b : {f().Button1, f().Button2, f().Button3}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 0));
    EXPECT_FALSE(f().CheckBox1->isChecked());
  });
  // Closing resets nothing, and the chooser keeps its place.
  const QPoint place = f().pos();
  f().move(place + QPoint(10, 0));
  shown([&] { EXPECT_EQ(f().pos(), place + QPoint(10, 0)); });
}

TEST_F(Chooser, MarksToggleByTheirBoxOrSpaceAndTheHintCounts) {
  shown([&] {
    click_row(1, true);
    EXPECT_EQ(checked(), QStringList{"b.jpg"});
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 1));
    EXPECT_EQ(f().CheckListBox1->accessibleDescription(), hint(3, 1));  // read out too
    click_row(2, false);  // the text only makes the row current
    EXPECT_EQ(checked(), QStringList{"b.jpg"});
    EXPECT_EQ(f().CheckListBox1->currentIndex().row(), 2);
    QTest::keyClick(f().CheckListBox1, Qt::Key_Space);
    EXPECT_EQ(checked(), (QStringList{"b.jpg", "c.txt"}));
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 2));
    f().Button2->click();
    EXPECT_EQ(checked(), QStringList{"A.JPG"});
    f().Button1->click();
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 3));
    f().Button2->click();
    EXPECT_EQ(checked(), QStringList{});
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 0));
    click_row(0, true);
  });
  // Marks survive cancel and OK, and a switch of the language leaves the hint as it was built.
  windows->Form1.N7->trigger();
  shown([&] {
    EXPECT_EQ(f().windowTitle(), QString::fromUtf8("Выбор файлов для переименования"));
    EXPECT_EQ(checked(), QStringList{"A.JPG"});
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 1));
    click_row(2, true);
    EXPECT_EQ(f().CheckListBox1->toolTip(), QString::fromUtf8("Всего: 3\r\nВыделено: 2"));
    f().Button3->click();
  });
  shown([&] { EXPECT_EQ(checked(), (QStringList{"A.JPG", "c.txt"})); });
}

TEST_F(Chooser, ApplyFilterRereadsOnlyForAnotherText) {
  shown([&] {
    click_row(0, true);
    f().Button4->click();  // "*.*" again: nothing happens
    EXPECT_EQ(checked(), QStringList{"A.JPG"});
    // The hidden file list under the check list refills it too when its own selection moves.
    QTest::keyClick(f().FileListBox1, Qt::Key_Down);
    EXPECT_EQ(checked(), QStringList{});
    EXPECT_EQ(f().FileListBox1->selected_path(), dir.folder() + "A.JPG");
    click_row(0, true);
    f().Edit4->setText("*.JPG");
    f().Button4->click();
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg"}));
    EXPECT_EQ(checked(), QStringList{});
    click_row(0, true);
    f().Edit4->setText("*.jpg");  // the same files, but another text: read again, marks cleared
    f().Button4->click();
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg"}));
    EXPECT_EQ(checked(), QStringList{});
    f().Edit4->setText("");
    f().Button4->click();
    EXPECT_EQ(rows(), QStringList{});
    for (QPushButton* b : {f().Button1, f().Button2, f().Button3}) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(0, 0));
    EXPECT_EQ(f().FileListBox1->selected_path(), "");
  });
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(Chooser, OkFillsTheMainWindowWithTheCheckedNames) {
  dir.write("d.jpg");
  shown([&] {
    f().Edit4->setText("*.jpg;b*");
    f().Button4->click();
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg", "b.jpg", "d.jpg"}));
    click_row(3, true);
    click_row(1, true);
    click_row(2, true);
    f().CheckBox1->setChecked(true);
    f().Button3->click();
  });
  EXPECT_FALSE(f().isVisible());
  EXPECT_EQ(rename_rows(),
            (std::vector<std::string>{"b.jpg", "b.jpg", "b.jpg", "b.jpg", "d.jpg", "d.jpg"}));
  EXPECT_EQ(windows->Form1.workspace().folder, dir.folder());
  EXPECT_TRUE(windows->Form1.Button1->isEnabled());

  // With none checked the fill still runs, with no names.
  shown([&] {
    f().Button1->click();
    f().Button2->click();
    f().Button3->click();
  });
  EXPECT_TRUE(rename_rows().empty());
  EXPECT_EQ(windows->Form1.Label7->text(), "0");
}

TEST_F(Chooser, EnterClicksOkUnlessAnotherButtonHasTheFocus) {
  // From the mask, the check list, the folder list and the closed drive box alike.
  for (const char* from : {"Edit4", "CheckListBox1", "DirectoryListBox1", "DriveComboBox1"}) {
    SCOPED_TRACE(from);
    bool closed_by_ok = false;
    shown([&] {
      f().Edit4->setText("*.txt");  // typed, not applied: Enter does not filter
      f().Button1->click();
      QWidget* w = find<QWidget>(&f(), from);
      w->setFocus();
      QTest::keyClick(w, Qt::Key_Return);
      closed_by_ok = !f().isVisible();
    });
    EXPECT_TRUE(closed_by_ok);
    EXPECT_EQ(rename_rows(), (std::vector<std::string>{"A.JPG", "", "b.jpg", "", "c.txt", ""}));
  }
  // A focused button takes Enter itself.
  shown([&] {
    f().Button2->setFocus();
    QTest::keyClick(f().Button2, Qt::Key_Return);
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(checked(), QStringList{});
    QTest::keyClick(f().CheckListBox1, Qt::Key_Escape);
    EXPECT_FALSE(f().isVisible());
  });
}

TEST_F(Chooser, FolderListEntersAFolderByDoubleClickOrByEnterWhileOkIsDisabled) {
  shown([&] {
    double_click_folder("sub");
    EXPECT_EQ(fs::current_folder(), dir.folder() + "sub/");
    EXPECT_EQ(rows(), QStringList{"inner.jpg"});
    EXPECT_EQ(shown_rows(f().DirectoryListBox1).back(), "sub");
    // Up again by the level of the path, then into a folder with no files, where OK is disabled.
    double_click_folder(dir.path().filename().c_str());
    std::filesystem::create_directories(dir / "empty/deeper");
    double_click_folder("sub");
    double_click_folder(dir.path().filename().c_str());
    double_click_folder("empty");
    ASSERT_FALSE(f().Button3->isEnabled());
    f().DirectoryListBox1->setCurrentIndex(
        f().DirectoryListBox1->model()->index(folder_row("deeper"), 0));
    f().DirectoryListBox1->setFocus();
    QTest::keyClick(f().DirectoryListBox1, Qt::Key_Return);
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(f().DirectoryListBox1->directory(), dir.folder() + "empty/deeper/");
  });
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(Chooser, AFolderThatCannotBeEnteredChangesNothing) {
  std::filesystem::create_directory(dir / "gone");
  shown([&] {
    click_row(1, true);
    std::filesystem::remove(dir / "gone");
    double_click_folder("gone");
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0].title, "Brismont 2.0e");
    EXPECT_EQ(platform.errors[0].text, QString::fromStdString("Cannot read folder " + dir.folder() +
                                                              "gone/: No such file or directory."));
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg", "c.txt"}));
    EXPECT_EQ(checked(), QStringList{"b.jpg"});
    EXPECT_EQ(f().CheckListBox1->toolTip(), hint(3, 1));
    EXPECT_EQ(f().DirectoryListBox1->directory(), dir.folder());
    EXPECT_EQ(fs::current_folder(), dir.folder());
  });
}

// The program started in a folder that is gone or cannot be read by the first showing: the error
// is told once, and the chooser opens at the nearest folder that can be read.
TEST_F(Chooser, AStartFolderThatCannotBeReadOpensTheNearestThatCan) {
  struct Case {
    const char* name;
    const char* start;  // under the test's folder; everything from its first level is broken
    bool remove;        // removed, else left but made unreadable
    const char* reason;
  };
  // clang-format off
  const Case cases[] = {
      {"gone", "gone", true, "No such file or directory"},
      {"gone-two-levels", "x/y", true, "No such file or directory"},
      {"unreadable", "locked", false, "Permission denied"},
  };
  // clang-format on
  const PermissionBitsCount as_a_user;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.remove && !as_a_user.active()) {
      std::cout << "[  SKIPPED ] " << c.name << ": this root reads every folder\n";
      continue;
    }
    windows.reset();
    platform.errors.clear();
    const std::string first_level = std::string(c.start).substr(0, std::string(c.start).find('/'));
    std::filesystem::create_directories(dir / c.start);
    fs::enter_folder(dir.folder() + c.start);
    windows = std::make_unique<ui::Windows>(platform);
    windows->Form1.show();
    if (c.remove) {
      std::filesystem::remove_all(dir / first_level);
    } else {
      std::filesystem::permissions(dir / first_level, std::filesystem::perms::owner_exec);
    }
    for (int showing = 0; showing < 2; ++showing) {
      bool opened = false;
      shown([&] {
        opened = true;
        EXPECT_EQ(f().DirectoryListBox1->directory(), dir.folder());
        EXPECT_EQ(rows(), (QStringList{"A.JPG", "b.jpg", "c.txt"}));
        EXPECT_EQ(fs::current_folder(), dir.folder());
      });
      EXPECT_TRUE(opened) << "showing " << showing;
    }
    ASSERT_EQ(platform.errors.size(), 1u);  // at the first showing only
    EXPECT_EQ(platform.errors[0].title, "Brismont 2.0e");
    EXPECT_EQ(platform.errors[0].text, QString::fromStdString("Cannot read folder " + dir.folder() +
                                                              c.start + "/: " + c.reason + "."));
    if (!c.remove) std::filesystem::remove(dir / first_level);
  }
}

TEST_F(Chooser, ChoosingARootGoesToItsTopFolder) {
  shown([&] {
    ASSERT_GE(f().DriveComboBox1->count(), 1);
    f().DriveComboBox1->setCurrentIndex(0);
    emit f().DriveComboBox1->activated(0);
    EXPECT_EQ(f().DirectoryListBox1->directory(), "/");
    EXPECT_EQ(shown_rows(f().DirectoryListBox1).front(), "/");
    EXPECT_EQ(fs::current_folder(), "/");
  });
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(Chooser, TheEndOfARunRereadsOnceTheChooserHasBeenShown) {
  ui::TForm1& main = windows->Form1;
  // Never shown: the run's re-read does nothing.
  main.fill_from_chooser({{"b.jpg", true}}, dir.folder() + "b.jpg", false);
  main.Button1->click();
  EXPECT_TRUE(main.Button5->isEnabled());

  shown([&] {
    click_row(1, true);
    f().Button3->click();
  });
  main.Edit2->setText("new1");
  main.Button4->click();
  main.Button1->click();
  ASSERT_TRUE(dir.has("new1.jpg"));
  shown([&] {
    EXPECT_EQ(rows(), (QStringList{"A.JPG", "c.txt", "new1.jpg"}));
    EXPECT_EQ(checked(), QStringList{});
  });

  // A chooser folder gone by the end of a run ends the run with the error: no "Details...".
  shown([&] { double_click_folder("sub"); });
  std::filesystem::remove_all(dir / "sub");
  main.Button1->click();
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_TRUE(platform.errors[0].text.startsWith("Cannot read folder " +
                                                 QString::fromStdString(dir.folder()) + "sub/"));
  EXPECT_FALSE(main.Button5->isEnabled());
}

}  // namespace
}  // namespace brismont::test
