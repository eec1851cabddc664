// SPDX-License-Identifier: MIT
#pragma once

class QAction;
class QListView;
class QMenu;
class QMenuBar;

namespace brismont::ui {

/// Makes the rows of a check list known to a screen reader as check boxes, with their mark: Qt's
/// bridge does not pass on that a list row can be checked, so an unchecked row would read as its
/// bare name, and a mark toggled on the row that has the focus would go unsaid. Call it right
/// after the list is made, before anything asks for its accessible interface.
void rows_as_check_boxes(QListView& view);

/// Adds a menu that holds check items only (add_check_item) to a menu bar.
QMenu* add_check_menu(QMenuBar& bar);

/// Adds a checkable item to a menu made by add_check_menu, known to a screen reader as a check
/// box with its mark (a checkable menu item would read as its bare name while it is not checked,
/// see above).
QAction* add_check_item(QMenu& menu);

}  // namespace brismont::ui
