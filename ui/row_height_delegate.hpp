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

 private:
  int height_;
};

}  // namespace brismont::ui
