// SPDX-License-Identifier: MIT
#include "ui/caption_apply.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <cstring>

namespace brismont::ui {
namespace {

// Carries the caption table onto live Qt objects. For each entry of a window, apply_captions picks
// the text in the language wanted, then either finds the object by name and lets set_caption_text
// choose the setter by type, or writes into the settings of a dialog handed in. Accessible names
// follow through the same lookup. The search below a window runs depth first, and the first object
// with the name wins.
QObject* find_below(QObject* parent, const QString& name) {
  for (QObject* child : parent->children()) {
    // Qt counts a popup menu as a window, so without the exemption neither menus nor the objects
    // below them would be found. Any other window is skipped with its whole subtree.
    if (auto* w = qobject_cast<QWidget*>(child);
        w != nullptr && w->isWindow() && qobject_cast<QMenu*>(w) == nullptr)
      continue;
    if (child->objectName() == name) return child;
    if (QObject* found = find_below(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void apply_captions(QWidget& window, Window which, Language language,
                    std::initializer_list<NamedDialog> dialogs) {
  for (const CaptionEntry& entry : captions_of(which)) {
    const QString text = entry.text(language);
    if (entry.property == CaptionProperty::text) {
      // A name that is not found is passed over, and the rest of the slice is still written.
      if (QObject* target = find_in_window(&window, QLatin1String(entry.object)))
        set_caption_text(target, text);
      continue;
    }
    // The property picks the field of the matching dialog; with no dialog of that name handed in,
    // the entry writes nothing.
    for (const NamedDialog& dialog : dialogs) {
      if (std::strcmp(dialog.object, entry.object) != 0) continue;
      (entry.property == CaptionProperty::dialog_title ? dialog.settings->title
                                                       : dialog.settings->filter) = text;
    }
  }
  // A screen reader names the lists and fields in the language of the captions around them.
  for (const AccessibleNameEntry& entry : accessible_names_of(which)) {
    if (auto* target = qobject_cast<QWidget*>(find_in_window(&window, QLatin1String(entry.object))))
      target->setAccessibleName(entry.text(language));
  }
}

QObject* find_in_window(QWidget* window, const QString& name) {
  if (window == nullptr) return nullptr;
  // The empty name stands for the window itself: entry 22 of the table has "" and so sets the
  // chooser's title.
  if (name.isEmpty() || window->objectName() == name) return window;
  return find_below(window, name);
}

void set_caption_text(QObject* target, const QString& text) {
  // Menus are tested before the window branch at the end, which would otherwise take them and set
  // the window title instead of the menu's.
  if (auto* menu = qobject_cast<QMenu*>(target)) {
    menu->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(target)) {
    action->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
    group->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(target)) {
    label->setText(text);
    // A label without this property reads as false and keeps its size.
    if (label->property("autoSize").toBool()) label->adjustSize();
  } else if (auto* widget = qobject_cast<QWidget*>(target); widget && widget->isWindow()) {
    widget->setWindowTitle(text);
  }
}

// Casts in the same order as set_caption_text, so it reads back the property that one writes.
// Null, or an object of another kind, gives an empty string.
QString caption_text(const QObject* target) {
  if (auto* menu = qobject_cast<const QMenu*>(target)) return menu->title();
  if (auto* action = qobject_cast<const QAction*>(target)) return action->text();
  if (auto* group = qobject_cast<const QGroupBox*>(target)) return group->title();
  if (auto* button = qobject_cast<const QAbstractButton*>(target)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(target)) return label->text();
  if (auto* widget = qobject_cast<const QWidget*>(target); widget && widget->isWindow())
    return widget->windowTitle();
  return {};
}

}  // namespace brismont::ui
