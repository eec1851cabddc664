// SPDX-License-Identifier: MIT
#pragma once

class QApplication;
class QWidget;

namespace brismont::ui {

/// The program's look on every desktop: Qt's own style, the 11-pixel font the fixed layouts were
/// drawn for, and the icon of every window.
void apply_look(QApplication& app);

/// Moves a window, frame included, to the centre of its screen.
void centre_on_screen(QWidget& window);

}  // namespace brismont::ui
