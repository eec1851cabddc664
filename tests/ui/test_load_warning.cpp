// SPDX-License-Identifier: MIT
// The warning after loading an undo file whose pairs chain in the order they are taken.
#include <QAction>
#include <QListView>
#include <QPushButton>

#include "core/rtf_writer.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"

namespace brismont::test {
namespace {

class LoadWarning : public WindowTest {
 protected:
  ui::TForm1& f() { return windows->Form1; }
  void load(const TempFolder& dir, const char* name) {
    platform.open_answers = {QString::fromStdString((dir / name).string())};
    f().N4Click();
  }
};

TEST_F(LoadWarning, AChainInFileOrderIsWarnedAboutInTheLanguageOfTheMomentAndStillLoads) {
  TempFolder dir;
  // b.jpg -> c.jpg, then a.jpg -> b.jpg, as a file without the mark of run order gives it.
  dir.write("chain.ubk",
            "{\\rtf1 " + dir.folder() + "\\par c.jpg\\par b.jpg\\par b.jpg\\par a.jpg\\par}");
  for (const ui::Language language : {ui::Language::english, ui::Language::russian}) {
    const bool russian = language == ui::Language::russian;
    SCOPED_TRACE(russian ? "Russian" : "English");
    (russian ? f().N7 : f().N6)->trigger();
    platform.notices.clear();
    load(dir, "chain.ubk");
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0],
              ui::message(ui::Message::chain_in_file_order, language).arg("b.jpg"));
    EXPECT_TRUE(platform.notices[0].contains(QString::fromUtf8(russian ? "«b.jpg»" : "\"b.jpg\"")));
    // The list loads as it stands.
    EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"c.jpg", "b.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(f().Label7->text(), "2");
    EXPECT_TRUE(f().Button1->isEnabled());
  }
  EXPECT_TRUE(platform.errors.empty());
}

TEST_F(LoadWarning, AChainInAFileMarkedAsInRunOrderIsWarnedAboutAsSuch) {
  TempFolder dir;
  // Marked as written in run order, but its two pairs were swapped by hand: taken latest first,
  // c.jpg -> b.jpg comes before b.jpg -> a.jpg, and b.jpg is there.
  dir.write("b.jpg");
  dir.write("c.jpg");
  dir.write("moved.ubk", write_rtf({dir.folder(), "b.jpg", "a.jpg", "c.jpg", "b.jpg"}));
  load(dir, "moved.ubk");
  ASSERT_EQ(platform.notices.size(), 1u);
  EXPECT_EQ(platform.notices[0],
            ui::message(ui::Message::chain_in_run_order, ui::Language::english).arg("b.jpg"));
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"c.jpg", "b.jpg", "b.jpg", "a.jpg"}));
}

TEST_F(LoadWarning, NoWarningForARunOrderFileOrAListFile) {
  TempFolder dir;
  dir.write("run.ubk", write_rtf({dir.folder(), "c.jpg", "b.jpg", "b.jpg", "a.jpg"}));
  dir.write("list.txt", "c.jpg\nb.jpg\nb.jpg\na.jpg\n");
  load(dir, "run.ubk");
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"b.jpg", "a.jpg", "c.jpg", "b.jpg"}));
  load(dir, "list.txt");
  EXPECT_EQ(f().ListBox1->model()->rowCount(), 4);
  EXPECT_TRUE(platform.notices.empty());
  EXPECT_TRUE(platform.errors.empty());
}

}  // namespace
}  // namespace brismont::test
