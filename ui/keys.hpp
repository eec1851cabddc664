// SPDX-License-Identifier: MIT
#pragma once

#include <Qt>

namespace brismont::ui {

/// True for Enter on the main keys and on the keypad alike.
inline bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace brismont::ui
