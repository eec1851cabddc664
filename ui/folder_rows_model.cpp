// SPDX-License-Identifier: MIT
#include "ui/folder_rows_model.hpp"

#include <QApplication>
#include <QStyle>

namespace brismont::ui {

// Depth and icon come straight from the caller's vector, held by reference, so it must outlive the
// model; an invalid or past-the-end index gives an empty QVariant.
QVariant FolderRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const FolderRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case kDepthRole: return static_cast<int>(row.depth);
    case Qt::DecorationRole:
      // Asked of the style on each call, so nothing is cached; a `level` of 0 gives the closed
      // icon.
      return QApplication::style()->standardIcon(row.level ? QStyle::SP_DirOpenIcon
                                                           : QStyle::SP_DirClosedIcon);
    default: return ByteRowsModel::data(index, role);
  }
}

}  // namespace brismont::ui
