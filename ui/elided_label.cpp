// SPDX-License-Identifier: MIT
#include "ui/elided_label.hpp"

#include <algorithm>

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace brismont::ui {

int ElidedLabel::room() const {
  // A label may reach past its window's edge where a window manager's frame took part of the
  // client area: the text is fitted to what shows.
  int right = contentsRect().right();
  if (const QWidget* parent = parentWidget()) right = std::min(right, parent->width() - 1 - x());
  return right - contentsRect().left() + 1;
}

QString ElidedLabel::shown_text() const {
  // A text that fits as it is shows as it is; an elided one keeps a column free at the edge,
  // beyond the ink a glyph may put past its advance, so that no letter is cut there.
  if (fontMetrics().horizontalAdvance(text()) <= room()) return text();
  const int overhang = std::max(0, -fontMetrics().minRightBearing());
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, room() - 1 - overhang);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = shown_text();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QRect inside = contentsRect();
  inside.setWidth(room());
  style()->drawItemText(&painter, inside, static_cast<int>(alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
  // A tooltip of its own is shown as any label's; a text that fits needs none.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shown_text() != text()) {
    // As plain text: a name that looks like markup is a name.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Qt::convertFromPlainText(text()), this);
    return true;
  }
  return QLabel::event(event);
}

}  // namespace brismont::ui
