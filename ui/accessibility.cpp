// SPDX-License-Identifier: MIT
#include "ui/accessibility.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace brismont::ui {
namespace {

// Sends a screen reader the events for a list's current row and its check marks, and picks the
// colour that keeps a check box visible. Both event paths find the row's cell in column 0 through
// the list's table interface and send nothing when there is none. A focus event reaches the filter
// first, and a zero timer then sends the row's own event.
QAccessibleInterface* cell_of(QAbstractItemView& view, int row) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
  QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
  return table != nullptr ? table->cellAt(row, 0) : nullptr;
}

class CurrentRowTeller final : public QObject {
 public:
  // The view is the parent, so it deletes this object along with itself.
  explicit CurrentRowTeller(QAbstractItemView& view) : QObject(&view), view_(&view) {}

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    // After the focus event Qt sends for the list itself, which would otherwise come last.
    if (event->type() == QEvent::FocusIn && QAccessible::isActive())
      QTimer::singleShot(0, this, [this] { tell(); });
    return false;
  }

 private:
  void tell() {
    // The timer fires later: by then the focus may have moved on or the list may have lost its
    // current row.
    if (!view_ || !view_->hasFocus() || !view_->currentIndex().isValid()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view_.data());
    QAccessibleInterface* cell = cell_of(*view_, view_->currentIndex().row());
    if (list == nullptr || cell == nullptr) return;
    QAccessibleEvent focus(view_.data(), QAccessible::Focus);
    focus.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
  }

  QPointer<QAbstractItemView> view_;
};

}  // namespace

void tell_current_row_on_focus(QAbstractItemView& view) {
  view.installEventFilter(new CurrentRowTeller(view));
}

void tell_check_changed(QAbstractItemView& view, int row) {
  if (!QAccessible::isActive() || !view.window()->isVisible() || row < 0) return;
  QAccessibleInterface* cell = cell_of(view, row);
  if (cell == nullptr) return;
  QAccessible::State changed;
  // In this event a set bit means that the state changed, not its new value, so it is set for
  // unchecking too.
  changed.checked = true;
  QAccessibleStateChangeEvent event(cell, changed);
  QAccessible::updateAccessibility(&event);
}

bool palette_is_dark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor check_box_window(const QPalette& palette) {
  return palette_is_dark(palette) ? QColor(0xC8, 0xC8, 0xC8) : palette.color(QPalette::Window);
}

void keep_check_box_visible(QCheckBox& box) {
  // The box paints no background of its own: the window colour only shades its border.
  QPalette p = box.palette();
  // Read from the application's palette, not the box's, whose window colour an earlier call may
  // have replaced.
  p.setColor(QPalette::Window, check_box_window(QApplication::palette()));
  box.setPalette(p);
}

}  // namespace brismont::ui
