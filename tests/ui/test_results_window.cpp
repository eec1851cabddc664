// SPDX-License-Identifier: MIT
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"

namespace brismont::test {
namespace {

using ui::TForm2;

class ResultsWindow : public WindowTest {
 protected:
  TForm2& f() { return windows->Form2; }
  ui::TForm1& main() { return windows->Form1; }
  /// A run over pairs of (source, target) rows in `dir`.
  void run(const TempFolder& dir, const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<ChooserEntry> entries;
    for (const auto& p : pairs) entries.push_back({p.first, true});
    main().fill_from_chooser(entries, dir.folder() + "x", false);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      main().ListBox1->setCurrentIndex(
          main().ListBox1->model()->index(static_cast<int>(2 * k + 1), 0));
      main().ListBox1KeyDown(Qt::Key_Return);
      main().Edit1->setText(QString::fromStdString(pairs[k].second));
      main().Edit1KeyDown(Qt::Key_Return);
    }
    main().Button1->click();
  }
  /// Runs `body` while "Details..." shows the window.
  void details(const std::function<void()>& body) {
    ASSERT_TRUE(main().Button5->isEnabled());
    while_shown(
        f(), [&] { main().Button5->click(); }, body);
  }
  /// Each list's rows and total, in the order of the groups on the screen.
  std::vector<std::pair<QStringList, QString>> lists() {
    std::vector<std::pair<QStringList, QString>> out;
    for (auto [list, total] : {std::pair{f().ListBox2, f().Label6},
                               {f().ListBox3, f().Label7},
                               {f().ListBox5, f().Label10},
                               {f().ListBox4, f().Label8}})
      out.emplace_back(shown_rows(list), total->text());
    return out;
  }
  using Lists = std::vector<std::pair<QStringList, QString>>;
};

TEST_F(ResultsWindow, LayoutAndSizeLimits) {
  TempFolder dir;
  run(dir, {});
  details([&] {
    EXPECT_EQ(f().windowTitle(), "Results of renaming");
    EXPECT_TRUE(f().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f().windowFlags() & Qt::WindowMinimizeButtonHint);
    // Outer sizes: with no frame here, the client area is the whole window.
    const QSize frame = f().frameGeometry().size() - f().size();
    EXPECT_EQ(f().frameGeometry().size(), QSize(594, 193));
    EXPECT_EQ(f().minimumSize(), QSize(594, 192) - frame);
    EXPECT_EQ(f().maximumWidth(), 594 - frame.width());
    EXPECT_EQ(f().Label11->geometry(), QRect(8, 8, 569, 13));
    // The groups from left to right, each a list with "Total:" and its number under it.
    const char* order[] = {"GroupBox2", "GroupBox3", "GroupBox5", "GroupBox4"};
    const char* captions[] = {"Files for renaming", "Renamed files", "Can not to rename",
                              "Files do not exist"};
    const int lefts[] = {8, 152, 296, 437};
    for (int i = 0; i < 4; ++i) {
      auto* box = find<QGroupBox>(&f(), order[i]);
      EXPECT_EQ(box->title(), captions[i]);
      EXPECT_EQ(box->x(), lefts[i]);
      EXPECT_EQ(box->findChild<QListView*>()->geometry().topLeft(), QPoint(8, 24));
    }
    for (const char* name : {"Label2", "Label3", "Label4", "Label9"})
      EXPECT_EQ(ui::caption_text(ui::find_in_window(&f(), QString::fromLatin1(name))), "Total:");

    // The lists grow with the height and the totals move with the bottom edge; the width stays.
    const int list_height = f().ListBox2->height();
    const int total_top = f().Label6->y();
    f().resize(800, f().height() + 100);
    EXPECT_EQ(f().width(), 594 - frame.width());
    EXPECT_EQ(f().ListBox2->height(), list_height + 100);
    EXPECT_EQ(f().ListBox4->height(), list_height + 100);
    EXPECT_EQ(f().Label10->y(), total_top + 100);
    EXPECT_EQ(f().GroupBox5->height() - f().Label9->y(), 134 - 112);
    f().resize(594, 50);
    EXPECT_EQ(f().height(), 192 - frame.height());

    // Esc closes nothing: only the close box does.
    QTest::keyClick(f().ListBox2, Qt::Key_Escape);
    EXPECT_TRUE(f().isVisible());
    const QPoint place = f().pos() + QPoint(7, 3);
    f().move(place);
    f().close();
    EXPECT_FALSE(f().isVisible());
    // Place and height are kept.
    details([&] {
      EXPECT_EQ(f().pos(), place);
      EXPECT_EQ(f().height(), 192 - frame.height());
    });
  });
}

TEST_F(ResultsWindow, ListsAfterRunsThatRenamedAllSomeOrNothing) {
  TempFolder dir;
  for (const char* name : {"b.jpg", "A.jpg", "c.jpg", "taken.jpg"}) dir.write(name);

  run(dir, {{"b.jpg", "b2"}, {"A.jpg", "a2"}});
  details([&] {
    EXPECT_EQ(lists(),
              (Lists{{{"A.jpg", "b.jpg"}, "2"}, {{"A.jpg", "b.jpg"}, "2"}, {{}, "0"}, {{}, "0"}}));
    EXPECT_EQ(f().Label11->text(),
              "Results of renaming in the folder " + QString::fromStdString(dir.folder()));
  });

  // Sorted ignoring case, equal rows kept; a row that could not be renamed says why.
  run(dir, {{"c.jpg", "taken"},
            {"missing.jpg", "m"},
            {"B.jpg", "x"},
            {"b2.jpg", "a2"},
            {"missing.jpg", "n"}});
  details([&] {
    EXPECT_EQ(lists(), (Lists{{{"B.jpg", "b2.jpg", "c.jpg", "missing.jpg", "missing.jpg"}, "5"},
                              {{}, "0"},
                              {{"b2.jpg", "c.jpg"}, "2"},
                              {{"B.jpg", "missing.jpg", "missing.jpg"}, "3"}}));
    const QAbstractItemModel* m = f().ListBox5->model();
    EXPECT_EQ(m->index(1, 0).data(Qt::ToolTipRole).toString(), "The new name is taken");
    main().N7->trigger();  // worded in the language of the moment it shows
    EXPECT_EQ(m->index(1, 0).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("Новое имя уже занято"));
    main().N6->trigger();
    EXPECT_FALSE(f().ListBox2->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
  });

  // A run declined at the undo question still ends: four empty lists.
  main().CheckBox1->setChecked(true);
  platform.save_answers = {std::nullopt};
  platform.warning_answers = {false};
  main().Button1->click();
  main().N7->trigger();
  details([&] {
    EXPECT_EQ(lists(), (Lists{{{}, "0"}, {{}, "0"}, {{}, "0"}, {{}, "0"}}));
    EXPECT_EQ(f().Label11->text(), QString::fromUtf8("Результаты переименования по директории ") +
                                       QString::fromStdString(dir.folder()));
    EXPECT_EQ(f().GroupBox5->title(), QString::fromUtf8("Нельзя переименовать"));
    EXPECT_EQ(f().Label9->text(), QString::fromUtf8("Всего:"));
    // A screen reader announces each list by its group's caption, in the language shown.
    EXPECT_EQ(f().ListBox2->accessibleName(), QString::fromUtf8("Для переименования"));
  });
}

TEST_F(ResultsWindow, LongNamesAndHeadingsAreCutOffNotScrolled) {
  TempFolder dir;
  const std::string longer(200, 'n');
  dir.write(longer);
  run(dir, {{longer, "short"}});
  details([&] {
    EXPECT_EQ(shown_rows(f().ListBox3), QStringList{QString::fromStdString(longer)});
    EXPECT_EQ(f().ListBox3->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(f().Label11->width(), 569);
    EXPECT_EQ(f().Label11->textFormat(), Qt::PlainText);
  });
}

}  // namespace
}  // namespace brismont::test
