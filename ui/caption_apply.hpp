// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace brismont::ui {

/// The object of this name inside one window: its children, their children and so on, never
/// looking into another window (the chooser and the results window are children of the main
/// window, and share names with it such as "Button1").
QObject* find_in_window(QWidget* window, const QString& name);

/// Sets the visible caption of a control, a menu, a menu item or a window; a label sized to its
/// text is sized again.
void set_caption_text(QObject* target, const QString& text);

/// The visible caption of the same kinds of objects.
QString caption_text(const QObject* target);

}  // namespace brismont::ui
