// SPDX-License-Identifier: MIT
#pragma once

class QAbstractItemView;
class QCheckBox;
class QColor;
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

/// The window colour from which Qt's style shades an empty check box's border: on a dark palette
/// a light one, so that the border stands out from the dark base as it does on a light palette.
/// Unchanged on a light palette.
QColor check_box_window(const QPalette& palette);

/// Gives a check box the palette it needs to be seen (see check_box_window).
void keep_check_box_visible(QCheckBox& box);

}  // namespace brismont::ui
