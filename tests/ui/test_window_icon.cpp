// SPDX-License-Identifier: MIT
// Every window shows the program's icon: the title bar, the task bar and the window switcher
// take it from the window.
#include <QIcon>
#include <QPixmap>

#include "tests/ui/window_fixture.hpp"

namespace brismont::test {
namespace {

class WindowIcon : public WindowTest {};

TEST_F(WindowIcon, EveryWindowHasTheProgramIcon) {
  const std::pair<const char*, QWidget*> windows_of_program[] = {
      {"Form1", &windows->Form1}, {"Form2", &windows->Form2}, {"Form3", &windows->Form3}};
  for (const auto& [name, window] : windows_of_program) {
    const QPixmap pixmap = window->windowIcon().pixmap(32, 32);
    EXPECT_FALSE(pixmap.isNull()) << name;
    EXPECT_EQ(pixmap.size(), QSize(32, 32)) << name;
  }
}

// On a screen of twice the density the desktop asks for 64 pixels: a picture of that size must
// be there, not the 32-pixel one scaled up.
TEST_F(WindowIcon, HasAPictureForTwiceTheDensity) {
  const QIcon icon = windows->Form1.windowIcon();
  EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
  const QImage large = icon.pixmap(64, 64).toImage();
  const QImage small_scaled = icon.pixmap(32, 32).toImage().scaled(64, 64);
  ASSERT_EQ(large.size(), QSize(64, 64));
  EXPECT_NE(large.convertToFormat(QImage::Format_ARGB32),
            small_scaled.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
}  // namespace brismont::test
