// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <utility>

#include "core/rename_list.hpp"
#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// The rename list's rows as the list view shows them. An empty new-name row is described to a
/// screen reader by `blank_target` (its words in the language of the moment).
class RenameListModel final : public ByteRowsModel {
 public:
  explicit RenameListModel(const RenameList& list, std::function<QString()> blank_target = {},
                           QObject* parent = nullptr)
      : ByteRowsModel(parent), list_(list), blank_target_(std::move(blank_target)) {}

 protected:
  std::size_t row_count() const override { return list_.row_count(); }
  std::string_view row_at(std::size_t i) const override { return list_.rows()[i]; }
  QString description_at(std::size_t i) const override {
    return i % 2 == 1 && blank_target_ && list_.rows()[i].empty() ? blank_target_() : QString();
  }

 private:
  const RenameList& list_;
  std::function<QString()> blank_target_;
};

}  // namespace brismont::ui
