// SPDX-License-Identifier: MIT
#pragma once

class QAbstractItemView;
class QPalette;

namespace brismont::ui {

/// Tells a screen reader the current row of a list each time the list takes the focus: Qt tells
/// only the list, and a list of one row could then never be heard.
void tell_current_row_on_focus(QAbstractItemView& view);

/// Tells a screen reader that the check mark of a row changed (Qt tells nothing of it). Nothing
/// is told while the list's window is hidden.
void tell_check_changed(QAbstractItemView& view, int row);

/// True when the palette draws light text on a dark window: colours fixed for a light window must
/// then give way to ones of the same meaning that can be read there.
bool palette_is_dark(const QPalette& palette);

}  // namespace brismont::ui
