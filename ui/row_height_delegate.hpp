// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace brismont::ui {

/// Rows of one fixed height, as the old list boxes drew them.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 protected:
  int height_;
};

/// Rows of one fixed height that never make their list wider than it is: a row wider than the
/// list is cut off at its right edge, and the list never scrolls sideways.
class ClippedRowDelegate : public RowHeightDelegate {
 public:
  using RowHeightDelegate::RowHeightDelegate;
  QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                 const QModelIndex& /*index*/) const override {
    return {0, height_};
  }
};

}  // namespace brismont::ui
