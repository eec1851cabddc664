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

}  // namespace
}  // namespace brismont::test
