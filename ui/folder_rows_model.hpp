// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/folder_listing.hpp"
#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// The rows of the folder list, indented by their depth, open or closed folders.
class FolderRowsModel final : public ByteRowsModel {
 public:
  /// The role that gives a row's depth.
  static constexpr int kDepthRole = Qt::UserRole;

  explicit FolderRowsModel(const std::vector<FolderRow>& rows, QObject* parent = nullptr)
      : ByteRowsModel(parent), rows_(rows) {}
  QVariant data(const QModelIndex& index, int role) const override;

 protected:
  std::size_t row_count() const override { return rows_.size(); }
  std::string_view row_at(std::size_t i) const override { return rows_[i].name; }

 private:
  const std::vector<FolderRow>& rows_;
};

}  // namespace brismont::ui
