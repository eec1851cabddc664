// SPDX-License-Identifier: MIT
#include "ui/windows.hpp"

namespace brismont::ui {

// Links the windows both ways; the callbacks given to Form2 and Form3 capture this, so the object
// must stay at its address.
Windows::Windows(Platform& platform)
    : Form1(platform),
      Form2([this] { return Form1.language(); }, &Form1),
      Form3(
          platform,
          [this](const std::vector<ChooserEntry>& entries, const std::string& selected_path,
                 bool duplicate_names) {
            Form1.fill_from_chooser(entries, selected_path, duplicate_names);
          },
          [this] { return Form1.language(); }, &Form1) {
  // Comes last because Form1 is constructed before the other two exist.
  Form1.set_windows(&Form2, &Form3);
}

}  // namespace brismont::ui
