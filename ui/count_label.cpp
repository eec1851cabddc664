// SPDX-License-Identifier: MIT
#include "ui/count_label.hpp"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace brismont::ui {
namespace {

// Below this a digit is no longer read at a glance; a count that needs less is not to be had.
constexpr int kSmallestPixels = 6;

int width_of(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

}  // namespace

CountLabel::CountLabel(const QString& text, QRect place, QWidget* parent)
    : QLabel(text, parent), place_(place) {
  setGeometry(place);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
}

void CountLabel::set_room(int left, int right) {
  left = std::min(left, place_.left());
  right = std::max(right, place_.right());
  setGeometry(left, place_.top(), right - left + 1, place_.height());
}

QFont CountLabel::shown_font() const {
  QFont shown = font();
  if (width_of(shown, text()) <= width()) return shown;
  for (int pixels = QFontInfo(shown).pixelSize() - 1; pixels >= kSmallestPixels; --pixels) {
    shown.setPixelSize(pixels);
    if (width_of(shown, text()) <= width()) break;
  }
  return shown;
}

void CountLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect place = place_.translated(-pos());
  const QFont shown = shown_font();
  const int needed = width_of(shown, text());
  if (needed <= place.width()) {
    // As a centred label at its place draws it.
    style()->drawItemText(&painter, place, Qt::AlignHCenter | Qt::AlignTop, palette(), isEnabled(),
                          text(), foregroundRole());
    return;
  }
  // Centred on the place, moved inside the room where it would stand out of it.
  const int left =
      std::clamp(place.left() + (place.width() - needed) / 2, 0, std::max(0, width() - needed));
  if (shown == font()) {
    style()->drawItemText(&painter, {left, 0, needed, height()}, Qt::AlignLeft | Qt::AlignTop,
                          palette(), isEnabled(), text(), foregroundRole());
    return;
  }
  // A smaller font stands on the line the label's own font stands on.
  painter.setFont(shown);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  painter.drawText(QPoint(left, QFontMetrics(font()).ascent()), text());
}

}  // namespace brismont::ui
