// SPDX-License-Identifier: MIT
#include "ui/plain_text.hpp"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace brismont::ui {
namespace {

// A tooltip takes markup when its text looks like it: this one hands it the text escaped.
class PlainToolTip final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->toolTip().isEmpty()) return false;  // the widget's own handling: no tooltip
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Qt::convertFromPlainText(widget->toolTip()), widget, {},
                       widget->toolTipDuration());
    return true;
  }
};

}  // namespace

void show_labels_as_plain_text(QWidget* root) {
  for (QLabel* label : root->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

void show_tooltip_as_plain_text(QWidget* widget) {
  widget->installEventFilter(new PlainToolTip(widget));
}

}  // namespace brismont::ui
