// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <initializer_list>

#include "ui/captions.hpp"
#include "ui/platform.hpp"

class QObject;
class QWidget;

namespace brismont::ui {

/// A file dialog of a window, under the name its caption entries give it.
struct NamedDialog {
  const char* object;
  FileDialogSettings* settings;
};

/// Writes a window's slice of the caption table in a language (the captions of its controls,
/// menus and its own title, and the titles and filters of its file dialogs), then its accessible
/// names. Each window calls it as it is made and at every language switch.
void apply_captions(QWidget& window, Window which, Language language,
                    std::initializer_list<NamedDialog> dialogs = {});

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
