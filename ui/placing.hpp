// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <initializer_list>

namespace brismont::ui {

/// Names a control after its designer name and puts it at its pixels in the parent.
template <class Widget>
Widget* place(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(geometry);
  return widget;
}

/// A label sized to its text, at its top-left corner; a caption change sizes it again.
inline QLabel* auto_label(QLabel* label, const char* name, QPoint at) {
  label->setObjectName(QLatin1String(name));
  label->setProperty("autoSize", true);
  label->move(at);
  label->adjustSize();
  return label;
}

/// A bevel: a sunken box, or a sunken line along its top edge (`shape` QFrame::HLine).
inline QFrame* make_bevel(QWidget* parent, const char* name, QRect geometry,
                          QFrame::Shape shape = QFrame::Panel) {
  auto* bevel = place(new QFrame(parent), name, geometry);
  bevel->setFrameStyle(shape | QFrame::Sunken);
  return bevel;
}

/// Sets the tab order: each widget comes after the one before it in the list.
inline void set_tab_order(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

}  // namespace brismont::ui
