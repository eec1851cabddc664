// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/temp_folder.hpp"
#include "ui/error_guard.hpp"
#include "ui/platform.hpp"

namespace brismont::test {
namespace {

// The opener program is a constructor argument, so ordinary commands stand in for a mail program:
// "true" exits with 0 and counts as opened, "false" exits with 1, and the third path cannot be
// started at all. Both kinds of failure must reach the same callback.
TEST(QtPlatform, AnOpenerThatFailsOrIsMissingReportsTheLinkAsFailed) {
  struct Case {
    const char* name;
    const char* opener;
    bool fails;
  };
  // clang-format off
  const Case cases[] = {
      {"exits-zero", "true", false},
      {"exits-non-zero", "false", true},
      {"missing", "/nonexistent/opener", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::QtPlatform platform(QString::fromLatin1(c.opener));
    int failures = 0;
    platform.open_link(QStringLiteral("mailto:x@example.org"), [&] { ++failures; });
    EXPECT_EQ(failures, 0);  // never reported before the opener has had its chance
    // qWait keeps the event loop running, which a plain sleep would not, so a failure that is
    // reported through events can arrive. Comparing with exactly 1 also catches a link reported
    // twice.
    QTest::qWait(300);
    EXPECT_EQ(failures, c.fails ? 1 : 0);
  }
}

// Answers the modal box the next call opens, once it is up, as a person would.
template <class Answer>
void when_box_shows(Answer answer) {
  // Call this before the call that opens the box, because that call blocks. The zero timer fires
  // once an event loop runs, which here is the box's own. The answer has to close the box, or the
  // blocked call never returns; since it does block, answers may capture the test's locals by
  // reference.
  QTimer::singleShot(0, [answer] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    answer(box);
  });
}

// Each row closes the box in a different way, and only Return, which lands on OK, may give true.
// The "no-button" row clicks the first button found, so it relies on the order "&No", "OK" that
// the last check in the loop confirms.
TEST(QtPlatform, TheWarningCountsOnlyOkAsYes) {
  ui::QtPlatform platform;
  struct Case {
    const char* name;
    std::function<void(QWidget*)> answer;
    bool yes;
  };
  // clang-format off
  const Case cases[] = {
      {"enter-presses-ok", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Return); }, true},
      {"escape", [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
      {"close-box", [](QWidget* b) { b->close(); }, false},
      {"no-button", [](QWidget* b) { b->findChildren<QPushButton*>().first()->click(); }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList buttons;
    QString title;
    when_box_shows([&](QWidget* box) {
      // Title and captions are copied before the answer runs, while the box is sure to be up.
      title = box->windowTitle();
      for (QPushButton* b : box->findChildren<QPushButton*>()) buttons << b->text();
      c.answer(box);
    });
    EXPECT_EQ(platform.ask_warning(nullptr, "Go on?"), c.yes);
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(buttons, (QStringList{"&No", "OK"}));
  }
}

TEST(QtPlatform, AWarningThatAsksNothingHasOnlyOk) {
  ui::QtPlatform platform;
  QStringList buttons;
  QString title, text;
  when_box_shows([&](QWidget* box) {
    title = box->windowTitle();
    text = box->findChild<QLabel*>("MessageText")->text();
    for (QPushButton* b : box->findChildren<QPushButton*>()) buttons << b->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  platform.show_warning(nullptr, "Look first.");
  EXPECT_EQ(title, "Warning");
  EXPECT_EQ(text, "Look first.");
  EXPECT_EQ(buttons, (QStringList{"OK"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// One settings object serves both rounds, so the second starts with the file name the first left
// in it. "new" comes back as "new.ubk"; "old.ubk" already has its extension and exists on disk,
// and it comes back unchanged.
TEST(QtPlatform, TheSaveDialogAddsTheExtensionAsksNothingAndRemembersThePath) {
  TempFolder dir;
  dir.write("old.ubk");
  ui::QtPlatform platform;
  ui::FileDialogSettings save{"Creating of undo file",
                              "Undo files (*.ubk)|*.ubk",
                              "ubk",
                              dir.folder(),
                              {},
                              0};
  for (const char* typed : {"new", "old.ubk"}) {
    SCOPED_TRACE(typed);
    QString title;
    when_box_shows([&](QWidget* dialog) {
      title = dialog->windowTitle();
      // The field is found by the object name Qt gives it in its own file dialog; a native system
      // dialog has no such child widget.
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromLatin1(typed));
      qobject_cast<QDialog*>(dialog)->accept();
      // An existing file is taken without a question box.
      QTimer::singleShot(50, [dialog] { EXPECT_FALSE(dialog->isVisible()); });
    });
    const std::optional<std::string> path = platform.save_file(nullptr, save);
    ASSERT_TRUE(path.has_value());
    const std::string expected = std::string(typed).ends_with(".ubk") ? typed : "new.ubk";
    EXPECT_EQ(*path, (dir / expected).string());
    EXPECT_EQ(title, "Creating of undo file");
    EXPECT_EQ(save.file, expected);  // the next showing opens with it
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(QtPlatform, FiltersGetTheirPatternsInParentheses) {
  EXPECT_EQ(ui::name_filters("Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk"),
            (QStringList{"Text files (*.txt)", "Undo files (*.ubk)"}));
  // A caption without its pattern gets it appended, while the captions above already carry theirs
  // and must not get it twice.
  EXPECT_EQ(ui::name_filters("Undo|*.ubk"), (QStringList{"Undo (*.ubk)"}));
}

TEST(DefaultErrorDisplay, AddsAFullStopAfterALetterOrDigitOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case c :
       {Case{"Unable to insert a line", "Unable to insert a line."},
        Case{"'99' is not a valid integer value", "'99' is not a valid integer value."},
        Case{"Disk full 7", "Disk full 7."}, Case{"Done.", "Done."}, Case{"Really?", "Really?."},
        Case{"(x)", "(x)"}, Case{"", ""}}) {
    // Texts ending in "." or ")" and the empty text come back unchanged.
    EXPECT_EQ(ui::with_full_stop(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
  }
}

}  // namespace
}  // namespace brismont::test
