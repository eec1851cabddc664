// SPDX-License-Identifier: MIT
// The window tests' main: one application object for every test, with the program's look.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/look.hpp"

int main(int argc, char** argv) {
  // Headless also where CTest lists the tests without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  brismont::ui::apply_look(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
