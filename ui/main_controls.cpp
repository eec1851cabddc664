// SPDX-License-Identifier: MIT
#include "ui/main_controls.hpp"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <mutex>

#include "ui/keys.hpp"

namespace brismont::ui {
namespace {

// A contact link as a screen reader knows links: its text, the role "link", the press action.
class LinkAccessible final : public QAccessibleWidget {
 public:
  explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) emit static_cast<LinkLabel*>(widget())->clicked();
  }
};

QAccessibleInterface* link_accessible(const QString& /*class_name*/, QObject* object) {
  if (auto* link = qobject_cast<LinkLabel*>(object)) return new LinkAccessible(link);
  return nullptr;
}

}  // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(link_accessible); });
  setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (is_enter(event->key()) || event->key() == Qt::Key_Space) {
    event->accept();
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // The keyboard's place, drawn as the style draws it round a focused button's text.
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = rect();
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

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
