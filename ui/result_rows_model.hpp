// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <utility>

#include "core/result_lists.hpp"
#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// One result list's rows as its list shows them, sorted; with a tooltip per row where given.
class ResultRowsModel final : public ByteRowsModel {
 public:
  using Tooltip = std::function<QString(const SortedRows::Entry&)>;

  explicit ResultRowsModel(const SortedRows& rows, Tooltip tooltip = {}, QObject* parent = nullptr)
      : ByteRowsModel(parent), rows_(rows), tooltip_(std::move(tooltip)) {}

  /// Brackets a change of the rows: the views see one reset.
  void begin_change() { beginResetModel(); }
  void end_change() { endResetModel(); }

 protected:
  std::size_t row_count() const override { return rows_.size(); }
  std::string_view row_at(std::size_t i) const override { return rows_.row(i); }
  QString tooltip_at(std::size_t i) const override {
    return tooltip_ ? tooltip_(rows_.entries()[i]) : QString();
  }

 private:
  const SortedRows& rows_;
  Tooltip tooltip_;
};

}  // namespace brismont::ui
