// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace brismont::ui {

/// Makes every label below `root` show its text as it stands: a folder, a file name or a mask
/// that looks like markup is a name, and shows as one.
void show_labels_as_plain_text(QWidget* root);

/// Shows the widget's tooltip as the plain text it is, never as markup. The tooltip itself is
/// kept as it stands, which is what a screen reader reads.
void show_tooltip_as_plain_text(QWidget* widget);

}  // namespace brismont::ui
