// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QToolTip>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/failing_call.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/captions.hpp"
#include "ui/elided_label.hpp"
#include "ui/error_guard.hpp"

namespace brismont::test {
namespace {

using ui::TForm1;

/// The enabled states of the three buttons and the two counts.
struct State {
  // In the order of the fields: Button1, Button5 and Button4.
  bool begin, details, fill;
  // Kept as the text of Label7 and Label9, so a comparison covers what the user reads.
  QString files, renamed;
  bool operator==(const State&) const = default;
};

// Drives the main window as a user would. Each test queues its answers in platform before the
// command that asks for them, then reads back the requests, errors, warnings and links that
// platform recorded, along with the widgets and the files on disk.
class MainWindow : public WindowTest {
 protected:
  TForm1& f() { return windows->Form1; }
  QString path_of(const TempFolder& dir, const char* name) {
    return QString::fromStdString((dir / name).string());
  }
  // Gives each name two rows, the name and an empty target. names must not be empty: its first
  // element makes the path that stands for the chosen file.
  void fill(const TempFolder& dir, std::vector<std::string> names) {
    std::vector<ChooserEntry> entries;
    for (auto& n : names) entries.push_back({n, true});
    f().fill_from_chooser(entries, dir.folder() + names.front(), false);
  }

  // Files f0.jpg ... of `count`, filled from the mask g1, to be run with the undo file run.ubk.
  void prepare_undo_run(const TempFolder& dir, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(i) + ".jpg");
    for (const std::string& n : names) dir.write(n);
    fill(dir, names);
    f().Edit2->setText("g1");
    // The mask has to be set before this, because click() does nothing on a disabled button. The
    // targets run from g1 on, so with 50 files f49.jpg becomes g50.jpg. Starting the run is left
    // to the caller.
    f().Button4->click();
    f().CheckBox1->setChecked(true);
    platform.save_answers = {path_of(dir, "run.ubk")};
  }
  State state() {
    return {f().Button1->isEnabled(), f().Button5->isEnabled(), f().Button4->isEnabled(),
            f().Label7->text(), f().Label9->text()};
  }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of State.
void PrintTo(const State& s, std::ostream* os) {
  *os << "begin=" << s.begin << " details=" << s.details << " fill=" << s.fill
      << " files=" << s.files.toStdString() << " renamed=" << s.renamed.toStdString();
}

TEST_F(MainWindow, FreshStartShowsTheLayoutsInitialState) {
  EXPECT_EQ(f().windowTitle(), "Brismont 2.0e");
  EXPECT_EQ(f().centralWidget()->size(), QSize(385, 303));
  EXPECT_FALSE(f().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(state(), (State{false, false, false, "0", "0"}));
  EXPECT_EQ(f().Label3->text(), ui::prompt_caption(ui::Language::english));
  // The English prompt has 60 characters, the Russian one 63; the language tests pin the other
  // length.
  EXPECT_EQ(f().Label3->text().size(), 60);
  EXPECT_TRUE(f().Label3->toolTip().isEmpty());
  EXPECT_EQ(f().Label10->text(), "...");
  EXPECT_FALSE(f().CheckBox1->isChecked());
  EXPECT_TRUE(f().N6->isChecked());
  EXPECT_FALSE(f().N7->isChecked());
  // Edit1 takes the new name of a single row, and no row is being edited yet.
  EXPECT_FALSE(f().Edit1->isVisible());
  EXPECT_EQ(f().ListBox1->model()->rowCount(), 0);
  // Every control is found under its designer name, with its English caption.
  const std::pair<const char*, const char*> captions[] = {{"Button1", "Begin renaming"},
                                                          {"Button5", "Details..."},
                                                          {"Button4", "fill in the list"},
                                                          {"CheckBox1", "create undo file"},
                                                          {"GroupBox1", "Mask for autofilling"},
                                                          {"Label4", "of"},
                                                          {"Label6", "Renamed:"},
                                                          {"Label11", "Next name:"},
                                                          {"Label14", "Developer:"},
                                                          {"N1", "Files"},
                                                          {"N2", "Language"},
                                                          {"N3", "Choose files for renaming..."},
                                                          {"N4", "Load files list..."},
                                                          {"N5", "Close the program"},
                                                          {"N6", "English"},
                                                          {"N7", "Russian"}};
  for (auto [name, caption] : captions) EXPECT_EQ(text1(name), caption) << name;
  EXPECT_TRUE(f().Button1->font().bold() && f().Button1->font().underline());
  EXPECT_EQ(f().Button1->geometry(), QRect(200, 152, 169, 57));
  EXPECT_EQ(f().ListBox1->geometry(), QRect(16, 32, 177, 177));
}

// One window goes through the commands in turn, and each expected state builds on the one before:
// the mask typed midway, for example, still keeps the fill button enabled after the undo file has
// loaded.
TEST_F(MainWindow, CommandsSetTheControlStates) {
  TempFolder dir;
  dir.write("a.jpg");
  dir.write("b.jpg");
  std::ofstream(dir / "list.txt") << "x\ny\n";
  // An undo file may be plain lines: the folder first, then for a pair the present name and the
  // name to go back to.
  std::ofstream(dir / "run.ubk") << dir.folder() << "\nb.jpg\na.jpg\n";

  // A list file changes only the rows: after a fresh start "Begin renaming" stays disabled.
  platform.open_answers = {path_of(dir, "list.txt")};
  f().N4Click();
  EXPECT_EQ(state(), (State{false, false, false, "0", "0"}));
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"x", "y"}));
  EXPECT_EQ(f().Label3->text(), ui::prompt_caption(ui::Language::english));

  // The chooser's fill: rows, folder, counts and buttons.
  fill(dir, {"a.jpg", "b.jpg"});
  // Two files make four rows but count as 2. The fill button stays off because there is no mask
  // yet.
  EXPECT_EQ(state(), (State{true, false, false, "2", "0"}));
  EXPECT_EQ(f().Label3->text(), QString::fromStdString(dir.folder()));
  EXPECT_EQ(f().Label3->toolTip(), QString::fromStdString(dir.folder()));
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"a.jpg", "", "b.jpg", ""}));

  // A mask with a number enables the fill over rows; the fill writes every target row.
  f().Edit2->setText("IMG_009");
  // The preview shows the name after the mask's own: 9 + 1 = 10, padded to the three digits of
  // 009. The first file still gets IMG_009.
  EXPECT_EQ(f().Label10->text(), "IMG_010");
  f().Button4->click();
  // The targets are shown without an extension; the run adds the .jpg of the source, as the check
  // on disk below shows.
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"a.jpg", "IMG_009", "b.jpg", "IMG_010"}));

  // A run without the undo file renames and enables "Details...".
  f().Button1->click();
  EXPECT_EQ(state(), (State{true, true, true, "2", "2"}));
  EXPECT_TRUE(dir.has("IMG_009.jpg") && dir.has("IMG_010.jpg"));
  // The bar goes back to 0 once a run has ended.
  EXPECT_EQ(f().ProgressBar1->value(), 0);
  EXPECT_EQ(windows->Form2.results().renamed_total, 2u);

  // An undo file: rows, folder, counts; "Begin renaming" on, "Details..." off.
  platform.open_answers = {path_of(dir, "run.ubk")};
  f().N4Click();
  // Two rows are one pair, so the count is 1, and the 2 renamed by the last run is reset.
  EXPECT_EQ(state(), (State{true, false, true, "1", "0"}));
  EXPECT_EQ(shown_rows(f().ListBox1), (QStringList{"b.jpg", "a.jpg"}));

  // The open dialog opens again with the file chosen last.
  ASSERT_EQ(platform.open_requests.size(), 2u);
  EXPECT_EQ(platform.open_requests[1].file, "list.txt");
  EXPECT_EQ(platform.open_requests[0].title, "Load files list");
  EXPECT_EQ(platform.open_requests[0].filter, "Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk");
  EXPECT_TRUE(platform.errors.empty());
}

// The rows and the count go, while the folder caption and the enabled "Begin renaming" stay from
// the fill before.
TEST_F(MainWindow, AnUndoFileThatFailsToLoadEmptiesTheListAndKeepsTheRest) {
  TempFolder dir;
  dir.write("a.jpg");
  fill(dir, {"a.jpg"});
  platform.open_answers = {path_of(dir, "missing.ubk")};
  f().N4Click();
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0].title, "Brismont 2.0e");
  // Just the start and the closing full stop are compared, because the path in between changes
  // with the temporary folder.
  EXPECT_TRUE(platform.errors[0].text.startsWith("Cannot open file "))
      << platform.errors[0].text.toStdString();
  EXPECT_TRUE(platform.errors[0].text.endsWith("."));
  EXPECT_EQ(f().ListBox1->model()->rowCount(), 0);
  EXPECT_EQ(state(), (State{true, false, false, "0", "0"}));
  EXPECT_EQ(f().Label3->text(), QString::fromStdString(dir.folder()));
}

TEST_F(MainWindow, TheUndoQuestionAnsweredEitherWay) {
  struct Case {
    const char* name;
    bool ok;
    bool renamed;
  };
  // Each case gets a folder of its own, as the accepted one renames the file.
  for (const Case c : {Case{"no", false, false}, Case{"ok", true, true}}) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.write("a.jpg");
    fill(dir, {"a.jpg"});
    // Row 0 is the name and row 1 its target. The first Return opens that row in Edit1, the second
    // takes over the typed text.
    f().ListBox1->setCurrentIndex(f().ListBox1->model()->index(1, 0));
    f().ListBox1KeyDown(Qt::Key_Return);
    f().Edit1->setText("b.jpg");
    f().Edit1KeyDown(Qt::Key_Return);
    f().CheckBox1->setChecked(true);
    platform.save_answers = {std::nullopt};
    platform.warning_answers = {c.ok};
    // Cleared so that index 0 is the warning of this case.
    platform.warnings.clear();
    f().Button1->click();
    ASSERT_EQ(platform.warnings.size(), 1u);
    EXPECT_EQ(platform.warnings[0],
              ui::message(ui::Message::undo_dialog_cancelled, ui::Language::english));
    EXPECT_EQ(dir.has("b.jpg"), c.renamed);
    EXPECT_TRUE(f().Button5->isEnabled());  // a declined run reaches its end too
    EXPECT_EQ(f().Label9->text(), c.renamed ? "1" : "0");
  }
}

TEST_F(MainWindow, ARunWithTheUndoFileTurnsBackFromTheWindow) {
  TempFolder dir;
  dir.write("a.jpg");
  fill(dir, {"a.jpg"});
  f().Edit2->setText("n1");
  f().Button4->click();
  f().CheckBox1->setChecked(true);
  platform.save_answers = {path_of(dir, "undo")};  // the extension is added
  f().Button1->click();
  ASSERT_TRUE(dir.has("n1.jpg"));
  ASSERT_TRUE(dir.has("undo.ubk"));
  EXPECT_EQ(platform.save_requests[0].title, "Creating of undo file");
  EXPECT_EQ(platform.save_requests[0].default_suffix, "ubk");

  platform.open_answers = {path_of(dir, "undo.ubk")};
  // The loaded pair leads from n1.jpg back to a.jpg.
  f().N4Click();
  // With the box clear the run back asks for no undo file, which is why the next save request
  // below has index 1.
  f().CheckBox1->setChecked(false);
  f().Button1->click();
  EXPECT_TRUE(dir.has("a.jpg"));
  EXPECT_FALSE(dir.has("n1.jpg"));
  // The save dialog opens at the path chosen the run before.
  f().CheckBox1->setChecked(true);
  platform.save_answers = {std::nullopt};
  platform.warning_answers = {false};
  f().Button1->click();
  // The request holds the bare file name, with the extension that was added to "undo".
  EXPECT_EQ(platform.save_requests[1].file, "undo.ubk");
}

TEST_F(MainWindow, InputMadeDuringARunIsDroppedAndInputAfterItCounts) {
  TempFolder dir;
  prepare_undo_run(dir, 50);

  // Input waiting while the run holds the thread: a click and a key on "Begin renaming", the
  // close box.
  const QPoint middle = f().Button1->rect().center();
  const QPoint global = f().Button1->mapToGlobal(middle);
  // postEvent queues the events and takes ownership of them, so they wait until something handles
  // events. sendEvent would deliver them at once, before the run.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(f().Button1, new QMouseEvent(type, middle, global, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
  f().Button1->setFocus();
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QCoreApplication::postEvent(f().Button1,
                                new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, " "));
  QCoreApplication::postEvent(&f(), new QCloseEvent);
  // The handler is called directly, so the run starts with the posted input still in the queue.
  // The processEvents call after it would deliver whatever the run had left there.
  f().Button1Click();
  QCoreApplication::processEvents();

  // Each run with the box ticked asks for a path, so a second request would mean a second run.
  EXPECT_EQ(platform.save_requests.size(), 1u) << "a second run started";
  EXPECT_EQ(f().Label9->text(), "50");
  EXPECT_TRUE(f().isVisible()) << "the close box cut the run short";
  const std::string undo = dir.read("run.ubk");
  // f49.jpg is the last file of the list, so its record shows that the undo file was written to
  // the end.
  EXPECT_NE(undo.find("f49.jpg"), std::string::npos) << "the undo file lost its records";

  // A click after the run is a new command: the save dialog shows again.
  platform.save_answers = {std::nullopt};
  platform.warning_answers = {false};
  // Proves that the run drops just the input that came during it and does not leave the button
  // deaf.
  QTest::mouseClick(f().Button1, Qt::LeftButton);
  EXPECT_EQ(platform.save_requests.size(), 2u);
  // The cancelled save dialog must leave the earlier undo file as it was.
  EXPECT_EQ(dir.read("run.ubk"), undo);
}

// The counts are read twice: while the error box is up, through on_box, and after the command has
// returned. Both must give the pairs really renamed, not the length of the list.
TEST_F(MainWindow, AnErrorThatEndsARunShowsTheTrueCounts) {
  TempFolder dir;
  prepare_undo_run(dir, 300);
  QString count_shown;
  int progress_shown = -1;
  // Runs while a box is showing, so it catches what the user sees behind the error, before any
  // later reset.
  platform.on_box = [&] {
    count_shown = f().Label9->text();
    progress_shown = f().ProgressBar1->value();
  };
  {
    // The disk fills after the test save and 200 records: the 201st pair ends the run.
    FailingCall full(fs::Call::write, ENOSPC, 1 + 200);
    // The block around this keeps the FailingCall object alive for this one click.
    f().Button1->click();
  }
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_TRUE(platform.errors[0].text.startsWith("Cannot write file "))
      << platform.errors[0].text.toStdString();
  // Pairs 0 to 199 were done, which makes 200; pair 200 failed on its record.
  EXPECT_EQ(count_shown, "200");
  // Integer division: 19900 / 299 gives 66.
  EXPECT_EQ(progress_shown, 199 * 100 / 299);  // the last pair done, pair 199 of 0..299
  EXPECT_EQ(f().Label9->text(), "200");
}

TEST_F(MainWindow, AnUndoFileThatLeftItsPathEndsTheRunWithAnErrorInTheLanguageOfTheMoment) {
  for (const ui::Language language : {ui::Language::english, ui::Language::russian}) {
    const bool russian = language == ui::Language::russian;
    SCOPED_TRACE(russian ? "ru" : "en");
    // The undo path goes through a link that the run itself renames.
    TempFolder dir, target;
    // link leads to the second folder, so an undo file saved as link/run.ubk really lies in
    // target.
    std::filesystem::create_directory_symlink(target.path(), dir / "link");
    // The only pair renames link to link2. After that the path link/run.ubk leads nowhere, though
    // the file itself is still in target.
    std::ofstream(dir / "list.ubk") << dir.folder() << "\nlink\nlink2\n";
    platform.open_answers = {path_of(dir, "list.ubk")};
    f().N4Click();
    // The switch comes after the load and before the run, so the error must take its language from
    // the moment it is built.
    russian ? f().N7Click() : f().N6Click();
    f().CheckBox1->setChecked(true);
    platform.save_answers = {path_of(dir, "link/run.ubk")};
    platform.errors.clear();
    f().Button1->click();
    // The rename itself has been done; the error is about where the records are.
    EXPECT_TRUE(dir.has("link2"));
    ASSERT_EQ(platform.errors.size(), 1u);
    // The message takes two paths: first the one the user chose, then the one where the file is
    // now.
    EXPECT_EQ(
        platform.errors[0].text,
        ui::with_full_stop(ui::message(ui::Message::undo_records_elsewhere, language)
                               .arg(path_of(dir, "link/run.ubk"), path_of(target, "run.ubk"))));
    EXPECT_EQ(platform.errors[0].title, ui::kAppTitle);
  }
}

TEST_F(MainWindow, TheMaskErrorKeepsThePreviewAndTheButton) {
  TempFolder dir;
  dir.write("a.jpg");
  fill(dir, {"a.jpg"});
  // A valid mask first, so that there is a preview, x8, and an enabled button to keep.
  f().Edit2->setText("x7");
  // 2147483648 is 2 to the power of 31, one more than a signed 32-bit integer can hold.
  f().Edit2->setText("x2147483648");
  ASSERT_EQ(platform.errors.size(), 1u);
  EXPECT_EQ(platform.errors[0].text, "'2147483648' is not a valid integer value.");
  EXPECT_EQ(f().Label10->text(), "x8");
  EXPECT_TRUE(f().Button4->isEnabled());
  // A number at the front does not count. Unlike the number that is too large, this mask clears
  // the preview and disables the button.
  f().Edit2->setText("5photo");
  EXPECT_EQ(f().Label10->text(), "...");
  EXPECT_FALSE(f().Button4->isEnabled());
}

TEST_F(MainWindow, LinksOpenAndReportAFailureInTheLanguageOfTheClick) {
  f().Label16Click();
  f().Label17Click();
  EXPECT_EQ(platform.links, (std::vector<QString>{"mailto:brismont@example.org",
                                                  "https://example.org/brismont/index.htm"}));
  EXPECT_TRUE(platform.errors.empty());
  // From here on opening a link fails. The language changes between the two clicks, so the first
  // error is English and the second Russian, under the same title.
  platform.links_fail = true;
  f().Label16Click();
  f().N7Click();
  f().Label17Click();
  ASSERT_EQ(platform.errors.size(), 2u);
  EXPECT_EQ(platform.errors[0].title, "Error");
  EXPECT_EQ(platform.errors[0].text, "I can not load mail program");
  EXPECT_EQ(platform.errors[1].title, "Error");
  EXPECT_EQ(platform.errors[1].text, QString::fromUtf8("Не удается запустить интернет-браузер"));
}

// Sends real mouse events instead of calling the handlers, so it also covers the way from a
// label's events to Label16Click and Label17Click.
TEST_F(MainWindow, LinksOpenOnALeftClickOnly) {
  QLabel* mail = f().Label16;
  const QPoint inside = mail->rect().center();
  for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton})
    QTest::mouseClick(mail, other, {}, inside);
  // Pressed on the link and released away from it: the press is taken back.
  QTest::mousePress(mail, Qt::LeftButton, {}, inside);
  // The release lands 5 pixels beyond the label's lower right corner, which must not count as a
  // click.
  QTest::mouseRelease(mail, Qt::LeftButton, {}, mail->rect().bottomRight() + QPoint(5, 5));
  EXPECT_TRUE(platform.links.empty());
  QTest::mouseClick(mail, Qt::LeftButton, {}, inside);
  QTest::mouseClick(f().Label17, Qt::LeftButton, {}, f().Label17->rect().center());
  EXPECT_EQ(platform.links, (std::vector<QString>{"mailto:brismont@example.org",
                                                  "https://example.org/brismont/index.htm"}));
}

// What a label shows as Qt reads it: markup taken as markup would leave only the words.
QString read_out(QWidget* w) {
  return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

TEST_F(MainWindow, NamesThatLookLikeMarkupShowAsTheyAre) {
  TempFolder dir;
  const std::string markup = "a<b>B</b>c&amp;d";  // two levels: "a<b>B<" and "b>c&amp;d"
  std::filesystem::create_directories(dir / markup);
  dir.write(markup + "/x.jpg");
  const std::string folder = dir.folder() + markup + "/";
  f().fill_from_chooser({{"x.jpg", true}}, folder + "x.jpg", false);
  EXPECT_EQ(read_out(f().Label3), QString::fromStdString(folder));
  // The markup is part of the name: the mask ends in 1, so the preview has to show the same tags
  // followed by 2.
  f().Edit2->setText("<i>x</i>1");
  EXPECT_EQ(read_out(f().Label10), "<i>x</i>2");

  // The folder's tooltip shows the folder too, not its look as markup.
  QHelpEvent help(QEvent::ToolTip, f().Label3->rect().center(),
                  f().Label3->mapToGlobal(f().Label3->rect().center()));
  // The help event is sent by hand, because a tooltip otherwise waits for the mouse to rest on the
  // label.
  QApplication::sendEvent(f().Label3, &help);
  QTextDocument shown;
  // Reads the tooltip as HTML and takes the plain text, which is what a user sees. The folder's <
  // and & have to be escaped for this to give the path back.
  shown.setHtml(QToolTip::text());
  EXPECT_EQ(shown.toPlainText(), QString::fromStdString(folder));
  EXPECT_EQ(f().Label3->toolTip(), QString::fromStdString(folder));  // what a screen reader reads
  QToolTip::hideText();

  // "Details..." is enabled by a run, and the click on Button5 below would do nothing without it.
  f().Button1->click();
  while_shown(
      windows->Form2, [&] { f().Button5->click(); },
      [&] {
        EXPECT_EQ(read_out(windows->Form2.Label11),
                  QString::fromStdString("Results of renaming in the folder " + folder));
      });
  // Every label of the three windows: all show a name, a count or a caption as it stands.
  for (QLabel* label : f().findChildren<QLabel*>()) {
    if (!label->isWindow()) {  // a tooltip is a window of its own
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
  }
}

// Columns of `label`'s own picture that hold ink: a text cut at an edge inks the edge column.
std::pair<bool, bool> edges_inked(QLabel* label) {
  const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb background = drawn.pixel(drawn.width() / 2, drawn.height() - 1);
  auto inked = [&](int x) {
    for (int y = 0; y < drawn.height(); ++y) {
      if (qAbs(qGray(drawn.pixel(x, y)) - qGray(background)) > 60) return true;
    }
    return false;
  };
  return {inked(0), inked(drawn.width() - 1)};
}

// What the tooltip shows when the pointer rests on `label`, as plain text ("" when none shows).
QString tooltip_of(QLabel* label) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, label->rect().center(),
                  label->mapToGlobal(label->rect().center()));
  QApplication::sendEvent(label, &help);
  if (!help.isAccepted()) return {};
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  QToolTip::hideText();
  return shown.toPlainText();
}

// The next name of a long mask, the folder above the list and the results heading, in both
// languages: too wide for their places, they show both ends inside the place and the whole text
// in the tooltip; a screen reader still reads the whole text. A text that fits shows as it is.
TEST_F(MainWindow, TextsTooLongForTheirPlaceShowBothEndsAndTheWholeInTheTooltip) {
  TempFolder dir;
  const std::string long_folder =
      "Summer holiday in Rome, Florence and Venice with the whole family, the best photographs";
  std::filesystem::create_directories(dir / long_folder);
  dir.write(long_folder + "/x.jpg");
  const std::string folder = dir.folder() + long_folder + "/";
  f().fill_from_chooser({{"x.jpg", true}}, folder + "x.jpg", false);
  for (bool russian : {false, true}) {
    russian ? f().N7Click() : f().N6Click();
    f().Edit2->setText("Summer_holiday_Rome_001");
    auto check = [&](QLabel* label, const QString& whole) {
      SCOPED_TRACE((russian ? "ru " : "en ") + label->objectName().toStdString());
      auto* elided = qobject_cast<ui::ElidedLabel*>(label);
      ASSERT_NE(elided, nullptr);
      EXPECT_EQ(read_out(label), whole);
      const QString shown = elided->shown_text();
      EXPECT_NE(shown, whole);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
      EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(shown),
                label->parentWidget()->width());
      EXPECT_EQ(shown.left(3), whole.left(3));
      EXPECT_EQ(shown.right(3), whole.right(3));
      EXPECT_EQ(edges_inked(label), std::make_pair(false, false));
      EXPECT_EQ(tooltip_of(label), whole);
    };
    check(f().Label10, "Summer_holiday_Rome_002");
    check(f().Label3, QString::fromStdString(folder));
    f().Button1->click();
    while_shown(
        windows->Form2, [&] { f().Button5->click(); },
        [&] {
          check(windows->Form2.Label11,
                ui::message(ui::Message::results_heading,
                            russian ? ui::Language::russian : ui::Language::english) +
                    QString::fromStdString(folder));
        });
  }
  f().Edit2->setText("a_1");
  EXPECT_EQ(qobject_cast<ui::ElidedLabel*>(f().Label10)->shown_text(), "a_2");
  EXPECT_EQ(tooltip_of(f().Label10), "");
}

// Counts of 100,000 and 1,000,000 files, in both languages (the captions beside the counts are of
// another width in each): every digit shows, and no count reaches into its neighbours.
TEST_F(MainWindow, LongCountsShowAllTheirDigitsInsideTheirFrame) {
  ui::TForm2& results = windows->Form2;
  for (bool russian : {false, true}) {
    russian ? f().N7Click() : f().N6Click();
    for (const char* count : {"100000", "1000000"}) {
      SCOPED_TRACE(std::string(russian ? "ru " : "en ") + count);
      // contentsRect() counts from the frame's own corner, so it is moved by the frame's position
      // to be comparable with the labels' geometry.
      const QRect inside = f().Bevel2->contentsRect().translated(f().Bevel2->pos());
      struct Count {
        ui::CountLabel* label;
        std::vector<QWidget*> neighbours;
      };
      // Label9 is filled first, so when Label7 is checked both counts have their full length.
      for (const Count& c : {Count{f().Label9, {f().Label6, f().Label4, f().Label7}},
                             Count{f().Label7, {f().Label4, f().Label9}}}) {
        c.label->setText(QString::fromLatin1(count));
        // Measured with the font the label draws with, which may be smaller than the one set on
        // it. The check below keeps it at 7 pixels or more.
        const QFont shown = c.label->shown_font();
        EXPECT_LE(QFontMetrics(shown).horizontalAdvance(c.label->text()), c.label->width())
            << c.label->objectName().toStdString();
        EXPECT_GE(QFontInfo(shown).pixelSize(), 7);
        EXPECT_TRUE(inside.contains(c.label->geometry()));
        for (QWidget* n : c.neighbours) {
          EXPECT_FALSE(c.label->geometry().intersects(n->geometry()))
              << c.label->objectName().toStdString() << " meets " << n->objectName().toStdString();
        }
      }
      // The results window's totals have room enough of their own.
      for (QLabel* total : {results.Label6, results.Label7, results.Label8, results.Label10}) {
        total->setText(QString::fromLatin1(count));
        // The size hint of a label is the room its text asks for, so it must not exceed the width
        // the layout gives it.
        EXPECT_LE(total->sizeHint().width(), total->width()) << total->objectName().toStdString();
      }
    }
  }
  // A count that fits its place looks as a centred label of that place does.
  for (const char* count : {"0", "9999"}) {
    SCOPED_TRACE(count);
    ui::CountLabel* label = f().Label9;
    label->setText(QString::fromLatin1(count));
    // The plain label has no parent to inherit from, so palette, font and size are copied to make
    // the two pictures comparable.
    QLabel alone(QString::fromLatin1(count));
    alone.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    alone.setPalette(label->palette());
    alone.setFont(label->font());
    alone.resize(label->place().size());
    // The label may be larger than its place. place() is in the parent's coordinates and the
    // picture in the label's own, so the label's position is subtracted before cutting.
    const QImage drawn = label->grab().toImage().copy(label->place().translated(-label->pos()));
    // Both pictures are brought to one format, so that just the colours of the pixels are
    // compared.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32),
              alone.grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
}

TEST_F(MainWindow, ClosingEndsWithoutAQuestion) {
  TempFolder dir;
  dir.write("a.jpg");
  fill(dir, {"a.jpg"});
  // A list is loaded but not renamed, and even so closing must not ask.
  f().N5->trigger();
  EXPECT_FALSE(f().isVisible());
  EXPECT_TRUE(platform.warnings.empty());
}

TEST_F(MainWindow, RowsAreBytesShownDecodedAndRenamedByTheirBytes) {
  TempFolder dir;
  // E9 would open a three-byte sequence in UTF-8, but a full stop follows, so the name cannot be
  // decoded.
  const std::string latin1 = "caf\xE9.jpg";  // not UTF-8
  dir.write(latin1);
  fill(dir, {latin1});
  // The bytes EF BF BD are U+FFFD, the replacement character, shown in place of the byte that
  // cannot be decoded.
  EXPECT_EQ(shown_rows(f().ListBox1)[0], QString::fromUtf8("caf\xEF\xBF\xBD.jpg"));
  f().Edit2->setText("new1");
  f().Button4->click();
  f().Button1->click();
  // A rename by the shown text would look for a name with U+FFFD in it, and no such file exists.
  // The row must keep the original bytes.
  EXPECT_TRUE(dir.has("new1.jpg"));
  EXPECT_FALSE(dir.has(latin1));
}

}  // namespace
}  // namespace brismont::test
