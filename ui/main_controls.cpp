// SPDX-License-Identifier: MIT
#include "ui/main_controls.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/keys.hpp"

namespace brismont::ui {

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  // Only the left button opens a link; another button pressed meanwhile leaves the click be.
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  // Released away from the link, the press is taken back, as with any link.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

void RenameListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void RenameListView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (is_enter(key)) {
    // Enter only opens the editor; the view's own handling would try to edit the row itself.
    event->accept();
  } else {
    QListView::keyPressEvent(event);
  }
  emit keyDown(key);
}

void TargetEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
}

void TargetEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (is_enter(key) || key == Qt::Key_Escape) {
    event->accept();  // kept from the window, which has no default or cancel button
  } else {
    QLineEdit::keyPressEvent(event);
  }
  emit keyDown(key);
}

}  // namespace brismont::ui
