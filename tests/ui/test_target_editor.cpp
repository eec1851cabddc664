// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>

#include "tests/ui/window_fixture.hpp"

namespace brismont::test {
namespace {

class TargetEditor : public WindowTest {
 protected:
  ui::TForm1& f() { return windows->Form1; }
  /// Loads these rows as a list file.
  void load(const std::vector<std::string>& rows) {
    std::ofstream out(dir / "rows.txt");
    for (const auto& r : rows) out << r << "\n";
    out.close();
    platform.open_answers = {QString::fromStdString((dir / "rows.txt").string())};
    f().N4Click();
  }
  void select(int row) { f().ListBox1->setCurrentIndex(f().ListBox1->model()->index(row, 0)); }
  /// Presses a key in the editor as a person does.
  void key(int k) { QTest::keyClick(f().Edit1, static_cast<Qt::Key>(k)); }
  bool open() { return f().Edit1->isVisible(); }

  TempFolder dir;
};

TEST_F(TargetEditor, OpensOnTargetRowsOnly) {
  load({"a", "b", "c", "d", "e"});
  struct Case {
    int row;
    bool opens;
  };
  for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false},
                       Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.row);
    f().ListBox1->clearSelection();
    if (c.row >= 0) select(c.row);
    f().ListBox1KeyDown(Qt::Key_Enter);  // the keypad's Enter opens it as Enter does
    EXPECT_EQ(open(), c.opens);
    EXPECT_EQ(f().ListBox1->isEnabled(), !c.opens);
    if (open()) key(Qt::Key_Escape);
  }
  load({"a"});
  select(0);
  f().ListBox1DblClick();
  EXPECT_FALSE(open());
}

TEST_F(TargetEditor, OpensOverTheRowWithItsTextSelectedAndCommitsIt) {
  load({"a.jpg", "old", "b.jpg", "x"});
  select(3);
  QTest::keyClick(f().ListBox1, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(open());
  const QRect row = f().ListBox1->visualRect(f().ListBox1->model()->index(3, 0));
  const QPoint client = f().ListBox1->pos() + f().ListBox1->viewport()->pos();
  EXPECT_EQ(f().Edit1->geometry(),
            QRect(client.x() + row.left() + 3, client.y() + row.top(), row.width(), row.height()));
  EXPECT_EQ(f().Edit1->text(), "x");
  EXPECT_EQ(f().Edit1->selectedText(), "x");
  EXPECT_TRUE(f().Edit1->hasFocus());
  QTest::keyClicks(f().Edit1, "new");
  key(Qt::Key_Return);
  EXPECT_FALSE(open());
  EXPECT_TRUE(f().ListBox1->isEnabled());
  EXPECT_TRUE(f().ListBox1->hasFocus());
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"a.jpg", "old", "b.jpg", "new"}));
  EXPECT_EQ(f().ListBox1->currentIndex().row(), 3);

  // Escape keeps the row, also after typing; an empty commit empties it.
  select(1);
  f().ListBox1DblClick();
  QTest::keyClicks(f().Edit1, "zzz");
  key(Qt::Key_Escape);
  EXPECT_EQ(shown_rows(f().ListBox1)[1], "old");
  f().ListBox1DblClick();
  f().Edit1->clear();
  key(Qt::Key_Return);
  EXPECT_EQ(shown_rows(f().ListBox1)[1], "");
}

TEST_F(TargetEditor, FocusGoesStraightBetweenTheListAndTheEditor) {
  // Every widget that takes the focus is told to a screen reader: opening and closing the editor
  // must not pass it through another field on the way.
  load({"a.jpg", "old"});
  select(1);
  f().ListBox1->setFocus();
  QStringList path;
  const auto record = QObject::connect(qApp, &QApplication::focusChanged,
                                       [&](QWidget*, QWidget* now) {
                                         path << (now ? now->objectName() : QString("none"));
                                       });
  for (int close : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(close);
    path.clear();
    QTest::keyClick(f().ListBox1, Qt::Key_Return);
    ASSERT_TRUE(open());
    key(close);
    EXPECT_EQ(path, (QStringList{"Edit1", "ListBox1"}));
  }
  QObject::disconnect(record);
}

TEST_F(TargetEditor, StaysOpenThroughOtherCommandsAndWritesIntoTheListThenShown) {
  load({"a", "b", "c", "d"});
  select(3);
  f().ListBox1DblClick();
  // The autofill rewrites the edited row; Escape keeps the autofill's name.
  f().Edit2->setText("n1");
  f().Button4->click();
  EXPECT_TRUE(open());
  key(Qt::Key_Escape);
  EXPECT_EQ(shown_rows(f().ListBox1)[3], "n2");

  // A shorter list whose row count equals the edited row: the commit adds a last row.
  select(3);
  f().ListBox1DblClick();
  f().Edit1->setText("added");
  load({"p", "q", "r"});
  EXPECT_TRUE(open());
  key(Qt::Key_Return);
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"p", "q", "r", "added"}));

  // Past the end: the list refuses, the editor stays open, Escape still closes it.
  select(3);
  f().ListBox1DblClick();
  load({"p"});
  key(Qt::Key_Return);
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0].text, "Unable to insert a line.");
  EXPECT_EQ(platform.errors[0].title, "Brismont 2.0e");
  EXPECT_TRUE(open());
  EXPECT_FALSE(f().ListBox1->isEnabled());
  key(Qt::Key_Escape);
  EXPECT_FALSE(open());
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"p"}));
}

TEST_F(TargetEditor, TabAndClicksElsewhereLeaveItOpen) {
  load({"a", "b"});
  select(1);
  f().ListBox1DblClick();
  QTest::keyClick(f().Edit1, Qt::Key_Tab);
  QTest::mouseClick(f().Edit2, Qt::LeftButton);
  EXPECT_TRUE(open());
  EXPECT_FALSE(f().ListBox1->isEnabled());
  QTest::mouseClick(f().Edit1, Qt::LeftButton);
  key(Qt::Key_Escape);
  EXPECT_FALSE(open());
}

TEST_F(TargetEditor, IsPlacedByTheRowsRectangleWhenScrolledOutOfView) {
  std::vector<std::string> rows;
  for (int i = 0; i < 200; ++i) rows.push_back(std::to_string(i));
  load(rows);
  select(1);
  f().ListBox1->verticalScrollBar()->setValue(f().ListBox1->verticalScrollBar()->maximum());
  f().ListBox1KeyDown(Qt::Key_Return);
  ASSERT_TRUE(open());
  EXPECT_LT(f().Edit1->y(), f().ListBox1->y());  // above the visible rows
  EXPECT_EQ(f().Edit1->height(), 13);
}

}  // namespace
}  // namespace brismont::test
