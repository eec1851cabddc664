// SPDX-License-Identifier: MIT
#pragma once

#include "core/rename_list.hpp"
#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// The rename list's rows as the list view shows them.
class RenameListModel final : public ByteRowsModel {
 public:
  explicit RenameListModel(const RenameList& list, QObject* parent = nullptr)
      : ByteRowsModel(parent), list_(list) {}

 protected:
  std::size_t row_count() const override { return list_.row_count(); }
  std::string_view row_at(std::size_t i) const override { return list_.rows()[i]; }

 private:
  const RenameList& list_;
};

}  // namespace brismont::ui
