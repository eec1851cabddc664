// SPDX-License-Identifier: MIT
// Files handed to the program on its command line or dropped on its main window.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <filesystem>

#include "core/fs.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"
#include "ui/file_controls.hpp"

namespace brismont::test {
namespace {

using Rows = std::vector<std::string>;

class GivenFiles : public WindowTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a.jpg", "b.jpg", "\xff.jpg"}) photos.write(name);
    other.write("x.jpg");
    WindowTest::SetUp();
  }

  ui::TForm1& f() { return windows->Form1; }
  Rows rows() { return f().workspace().list.rows().to_strings(); }
  std::string photo(const char* name) { return photos.folder() + name; }

  /// What the file manager sends: the URI list as bytes.
  static std::unique_ptr<QMimeData> uri_list(const std::vector<std::string>& uris) {
    auto data = std::make_unique<QMimeData>();
    QByteArray list;
    for (const std::string& uri : uris) list += QByteArray::fromStdString(uri) + "\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
  }
  /// A drag over the main window and its drop, as Qt delivers them; true when the drop was taken.
  bool drop(const QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction) {
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&f(), &enter);
    QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&f(), &dropped);
    // A taken drop fills the list once it has ended.
    QCoreApplication::processEvents();
    EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
    if (dropped.isAccepted()) {
      EXPECT_TRUE(dropped.dropAction() == Qt::CopyAction || dropped.dropAction() == Qt::LinkAction)
          << "a drop must never be taken as a move";
    }
    return dropped.isAccepted();
  }

  TempFolder photos;
  TempFolder other;
};

TEST_F(GivenFiles, FillTheListAsTheChoosersOkDoes) {
  // A finished run leaves "Details..." enabled and the renamed count up: the fill resets both.
  photos.write("old.jpg");
  f().fill_from_chooser({{"old.jpg", true}}, photo("old.jpg"), false);
  f().Edit2->setText("new1");
  f().Button4->click();
  f().Button1->click();
  ASSERT_TRUE(f().Button5->isEnabled());
  ASSERT_EQ(f().Label9->text(), "1");

  f().open_given_files({photo("b.jpg"), "file://" + photo("%FF.jpg"), photo("a.jpg")});
  EXPECT_TRUE(platform.errors.empty());
  EXPECT_EQ(rows(), (Rows{"b.jpg", "", "\xff.jpg", "", "a.jpg", ""}));
  EXPECT_EQ(f().Label3->text(), QString::fromStdString(photos.folder()));
  EXPECT_EQ(f().Label3->toolTip(), QString::fromStdString(photos.folder()));
  EXPECT_EQ(f().Label7->text(), "3");
  EXPECT_EQ(f().Label9->text(), "0");
  EXPECT_TRUE(f().Button1->isEnabled());
  EXPECT_FALSE(f().Button5->isEnabled());

  // The chooser's duplicate option counts, and the chooser next opens at the files' folder.
  windows->Form3.CheckBox1->setChecked(true);
  f().open_given_files({photo("a.jpg")});
  EXPECT_EQ(rows(), (Rows{"a.jpg", "a.jpg"}));
  while_shown(
      windows->Form3, [&] { f().N3->trigger(); },
      [&] {
        EXPECT_EQ(windows->Form3.DirectoryListBox1->directory(), photos.folder());
        EXPECT_EQ(shown_rows(windows->Form3.CheckListBox1).size(), 4);
      });
}

TEST_F(GivenFiles, AFolderAloneOpensTheChooserAtIt) {
  bool shown = false;
  while_shown(
      windows->Form3, [&] { f().open_given_files({"file://" + other.folder()}); },
      [&] {
        shown = true;
        EXPECT_EQ(windows->Form3.DirectoryListBox1->directory(), other.folder());
        EXPECT_EQ(shown_rows(windows->Form3.CheckListBox1), QStringList{"x.jpg"});
      });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(f().Button1->isEnabled());
}

TEST_F(GivenFiles, RefusalsSayWhyInTheLanguageOfTheMomentAndFillNothing) {
  f().open_given_files({photo("a.jpg")});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool russian;
    QString text;
  };
  const QString a = QString::fromStdString(photo("a.jpg"));
  const QString folders = QString::fromStdString(photos.folder() + "\n" + other.folder());
  // clang-format off
  const Case cases[] = {
      {"several-folders", {photo("a.jpg"), other.folder() + "x.jpg"}, false,
       "The files given lie in more than one folder; only files of one folder can be renamed "
       "together:\n" + folders},
      {"several-folders-ru", {photo("a.jpg"), other.folder() + "x.jpg"}, true,
       QString::fromUtf8("Переданные файлы лежат в разных папках; вместе переименовываются только "
                         "файлы одной папки:\n") + folders},
      {"missing", {photo("gone.jpg")}, false, "The file does not exist: " + QString::fromStdString(photo("gone.jpg"))},
      {"missing-ru", {photo("gone.jpg")}, true,
       QString::fromUtf8("Файл не существует: ") + QString::fromStdString(photo("gone.jpg"))},
      {"folder-among-files", {photo("a.jpg"), other.folder()}, false,
       "This is not a regular file and cannot be renamed here: " + QString::fromStdString(other.folder())},
      {"not-local", {"sftp://host/a.jpg"}, false, "This is not a file on this computer: sftp://host/a.jpg"},
      {"not-local-ru", {"smb://host/a.jpg"}, true, QString::fromUtf8("Это не файл на этом компьютере: smb://host/a.jpg")},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (c.russian ? f().N7 : f().N6)->trigger();
    platform.errors.clear();
    f().open_given_files(c.args);
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0].title, "Error");
    EXPECT_EQ(platform.errors[0].text, c.text);
    EXPECT_EQ(rows(), (Rows{"a.jpg", ""}));
    EXPECT_EQ(f().Label3->text(), QString::fromStdString(photos.folder()));
  }
}

TEST_F(GivenFiles, ALongListOfFoldersIsCut) {
  std::vector<std::unique_ptr<TempFolder>> folders;
  std::vector<std::string> args;
  for (int i = 0; i < 12; ++i) {
    folders.push_back(std::make_unique<TempFolder>());
    folders.back()->write("f.jpg");
    args.push_back(folders.back()->folder() + "f.jpg");
  }
  f().open_given_files(args);
  ASSERT_EQ(platform.errors.size(), 1u);
  const QStringList lines = platform.errors[0].text.split('\n');
  ASSERT_EQ(lines.size(), 12);  // the sentence, ten folders, the rest counted
  EXPECT_EQ(lines[10], QString::fromStdString(folders[9]->folder()));
  EXPECT_EQ(lines[11], "... and 2 more");
}

TEST_F(GivenFiles, DroppedFilesFillTheListByTheSameRule) {
  const auto data = uri_list({"file://" + photo("a.jpg"), "file://" + photo("%FF.jpg")});
  // A file manager may offer a move; the drop still only reads the names.
  EXPECT_TRUE(drop(*data, Qt::MoveAction | Qt::CopyAction));
  EXPECT_EQ(rows(), (Rows{"a.jpg", "", "\xff.jpg", ""}));
  EXPECT_EQ(f().Label7->text(), "2");
  EXPECT_TRUE(f().Button1->isEnabled());
  EXPECT_TRUE(photos.has("a.jpg"));

  // The same messages as at start.
  EXPECT_TRUE(drop(*uri_list({"file://" + photo("a.jpg"), "file://" + other.folder() + "x.jpg"})));
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_TRUE(platform.errors[0].text.startsWith("The files given lie in more than one folder"));
  EXPECT_EQ(rows(), (Rows{"a.jpg", "", "\xff.jpg", ""}));

  // Dropped on the number mask, files fill the list too instead of landing there as text.
  EXPECT_FALSE(f().Edit2->acceptDrops());

  // Only a move offered: refused, since taking it would tell the source to remove the files.
  EXPECT_FALSE(drop(*uri_list({"file://" + photo("b.jpg")}), Qt::MoveAction));
  // Text that is no URI list is not taken.
  QMimeData text;
  text.setText("a.jpg");
  EXPECT_FALSE(drop(text));
  EXPECT_EQ(rows(), (Rows{"a.jpg", "", "\xff.jpg", ""}));
}

TEST_F(GivenFiles, DropsAreRefusedDuringTheEditorAModalWindowAndARun) {
  f().open_given_files({photo("a.jpg")});
  const auto data = uri_list({"file://" + photo("b.jpg")});

  // The in-place editor is open.
  f().ListBox1->setCurrentIndex(f().ListBox1->model()->index(1, 0));
  f().ListBox1DblClick();
  ASSERT_TRUE(f().Edit1->isVisible());
  EXPECT_FALSE(drop(*data));
  f().Edit1KeyDown(Qt::Key_Escape);

  // The chooser is shown.
  while_shown(
      windows->Form3, [&] { f().N3->trigger(); }, [&] { EXPECT_FALSE(drop(*data)); });

  // A run asks for its undo file.
  f().Edit2->setText("new1");
  f().Button4->click();
  f().CheckBox1->setChecked(true);
  platform.save_answers = {std::nullopt};
  platform.warning_answers = {true};
  bool asked = false;
  platform.during_save = [&] {
    asked = true;
    EXPECT_FALSE(drop(*data));
  };
  f().Button1->click();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(photos.has("new1.jpg"));
  EXPECT_EQ(rows(), (Rows{"a.jpg", "new1"}));

  // Afterwards drops are taken again, and the chooser, shown before, next opens at their folder.
  platform.during_save = nullptr;
  EXPECT_TRUE(drop(*uri_list({"file://" + other.folder() + "x.jpg"})));
  EXPECT_EQ(rows(), (Rows{"x.jpg", ""}));
  while_shown(
      windows->Form3, [&] { f().N3->trigger(); },
      [&] {
        EXPECT_EQ(windows->Form3.DirectoryListBox1->directory(), other.folder());
        EXPECT_EQ(shown_rows(windows->Form3.CheckListBox1), QStringList{"x.jpg"});
      });
}

}  // namespace
}  // namespace brismont::test
