// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace brismont::ui {

/// A label that reports a click as a link does: the left button pressed and released on it, or
/// Enter or Space while it has the focus, which Tab gives it. A screen reader is told it as a
/// link, with a press action. The contact links.
class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit LinkLabel(QWidget* parent = nullptr);
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pressed_ = false;  ///< the left button went down on the label and is still down
};

/// The rename list's view: reports a double-click anywhere and every Enter, as the list box did.
class RenameListView : public QListView {
  Q_OBJECT
 public:
  using QListView::QListView;
 signals:
  void doubleClicked();
  void keyDown(int key);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

/// The in-place editor: selects its whole text whenever it gets the focus, and reports the keys.
class TargetEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
 signals:
  void keyDown(int key);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace brismont::ui
