// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/error_guard.hpp"
#include "ui/platform.hpp"

namespace brismont::test {
namespace {

TEST(QtPlatform, AnOpenerThatFailsOrIsMissingReportsTheLinkAsFailed) {
  struct Case {
    const char* name;
    const char* opener;
    bool fails;
  };
  const Case cases[] = {
      {"exits-zero", "true", false},
      {"exits-non-zero", "false", true},
      {"missing", "/nonexistent/opener", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::QtPlatform platform(QString::fromLatin1(c.opener));
    int failures = 0;
    platform.open_link(QStringLiteral("mailto:x@example.org"), [&] { ++failures; });
    EXPECT_EQ(failures, 0);  // never reported before the opener has had its chance
    QTest::qWait(300);
    EXPECT_EQ(failures, c.fails ? 1 : 0);
  }
}

TEST(QtPlatform, FiltersGetTheirPatternsInParentheses) {
  EXPECT_EQ(ui::name_filters("Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk"),
            (QStringList{"Text files (*.txt)", "Undo files (*.ubk)"}));
  EXPECT_EQ(ui::name_filters("Undo|*.ubk"), (QStringList{"Undo (*.ubk)"}));
}

TEST(DefaultErrorDisplay, AddsAFullStopAfterALetterOrDigitOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case c : {Case{"Unable to insert a line", "Unable to insert a line."},
                       Case{"'99' is not a valid integer value", "'99' is not a valid integer value."},
                       Case{"Disk full 7", "Disk full 7."}, Case{"Done.", "Done."},
                       Case{"Really?", "Really?."}, Case{"(x)", "(x)"}, Case{"", ""}}) {
    EXPECT_EQ(ui::with_full_stop(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
  }
}

}  // namespace
}  // namespace brismont::test
