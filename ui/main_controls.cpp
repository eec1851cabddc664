// SPDX-License-Identifier: MIT
#include "ui/main_controls.hpp"

#include <QAccessibleWidget>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// Letters that reach the font's top and bottom ink in both languages: capitals, ascenders and
// the breve of a small letter above, descenders and the underscore below. Accents over
// capitals reach higher still; the row has no room for them too.
constexpr char16_t kInkSample[] = u"Hbdfhklй_gjpqyрудф";

}  // namespace

TargetEdit::TargetEdit(QWidget* parent) : QLineEdit(parent) {
  // The frame is drawn here, one real pixel wide at every density: a frame of one unit takes
  // two rows of a screen of twice the density from a text that needs them.
  setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0px 0px 0px 1px; }"));
  // Placed from the top: the centring Qt does takes a whole line of the font, which the row
  // cannot hold, and would push the descenders out below.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

qreal TargetEdit::frame_width() const { return 1.0 / devicePixelRatioF(); }

void TargetEdit::place_text() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int area_top = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).top();
  const qreal ratio = devicePixelRatioF();
  // Qt puts the line's top one unit below the text area's top and its baseline one ascent
  // lower: whole units, one and a half or two real pixels on a dense screen, where the glyphs'
  // rows also depend on where in a real pixel the field begins. So the sample is drawn as the
  // field would draw it at each baseline a margin can give, and the one whose ink stays
  // farthest from the frame (one real pixel at the top and at the bottom) wins.
  const QFontMetrics metrics(font());
  const QString sample = QString::fromUtf16(kInkSample);
  const qreal origin = mapTo(window(), QPoint(0, 0)).y() * ratio;  // in real pixels
  const qreal shift = origin - std::floor(origin);
  const int top_row = qRound(origin) - qFloor(origin);                   // the frame's top
  const int bottom_row = qRound(origin + height() * ratio) - 1 - qFloor(origin);  // its bottom
  QImage picture(qCeil((metrics.horizontalAdvance(sample) + 4) * ratio), bottom_row + 2,
                 QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  const int centred = (height() - metrics.height()) / 2 - 1 - area_top;
  int best_margin = centred;
  int best_room = std::numeric_limits<int>::min();
  for (int margin = centred - 3; margin <= centred + 3; ++margin) {
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.translate(0, shift / ratio);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2, area_top + margin + 1 + metrics.ascent()), sample);
    painter.end();
    int first = picture.height();
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        if (qGray(line[x]) < 225) {  // the faintest edge of a letter counts too
          first = std::min(first, y);
          last = y;
          break;
        }
      }
    }
    const int room = std::min(first - top_row - 1, bottom_row - 1 - last);
    // Of two as good, the lower: at one and a half times the density the field was seen to
    // draw its text a real pixel above the sample.
    if (room >= best_room) {
      best_room = room;
      best_margin = margin;
    }
  }
  const QMargins margins(0, best_margin, 0, 0);
  if (textMargins() != margins) setTextMargins(margins);
}

void TargetEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  place_text();
}

void TargetEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  place_text();  // on the screen it shows on, at that screen's density
}

void TargetEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) place_text();
}

void TargetEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  // Drawn last: the text area reaches above the inside (its top margin is negative), and what
  // the cursor or an accent over a capital left there goes under the frame.
  QPainter painter(this);
  const QColor frame = palette().color(QPalette::Shadow);
  const qreal w = width();
  const qreal h = height();
  const qreal line = frame_width();
  painter.fillRect(QRectF(0, 0, w, line), frame);
  painter.fillRect(QRectF(0, h - line, w, line), frame);
  painter.fillRect(QRectF(0, 0, line, h), frame);
  painter.fillRect(QRectF(w - line, 0, line, h), frame);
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
