// SPDX-License-Identifier: MIT
#include "ui/byte_rows_model.hpp"

#include <algorithm>

#include "ui/bytes_text.hpp"

namespace brismont::ui {
namespace {

// A row is shown cut at this many bytes: a name of megabytes would make every paint slow, and no
// list is wide enough to show more.
constexpr std::size_t kShownBytes = 1024;

}  // namespace

QString shown_text(std::string_view row) {
  if (row.size() <= kShownBytes) return text_of(row);
  return text_of(row.substr(0, kShownBytes)) + QChar(0x2026);
}

QModelIndex ByteRowsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0 || parent.isValid() || static_cast<std::size_t>(row) >= row_count())
    return {};
  return createIndex(row, column);
}

int ByteRowsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(row_count(), INT32_MAX));
}

QVariant ByteRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= row_count()) return {};
  const auto i = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole: return shown_text(row_at(i));
    case Qt::ToolTipRole: {
      QString tip = tooltip_at(i);
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::AccessibleDescriptionRole: {
      QString description = description_at(i);
      return description.isEmpty() ? QVariant() : QVariant(description);
    }
    default: return {};
  }
}

void ByteRowsModel::rows_rewritten(int first, int last) {
  if (first <= last) emit dataChanged(index(first), index(last), {Qt::DisplayRole});
}

}  // namespace brismont::ui
