// SPDX-License-Identifier: MIT
#pragma once

#include "ui/Unit1.hpp"
#include "ui/Unit2.hpp"
#include "ui/Unit3.hpp"

namespace brismont::ui {

/// The three windows of the program, created once in this order and living until it ends: the
/// main window, the results window and the chooser. Handlers reach each other through them.
struct Windows {
  explicit Windows(Platform& platform);

  TForm1 Form1;
  TForm2 Form2;
  TForm3 Form3;
};

}  // namespace brismont::ui
