// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/chooser_fill.hpp"
#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// The chooser's check list: a copy of the file entries, each with a check mark. Only the user's
/// toggle of a mark (a click on its box, or Space) raises clickCheck(); the commands that set
/// marks raise nothing.
class CheckListModel final : public ByteRowsModel {
  Q_OBJECT
 public:
  using ByteRowsModel::ByteRowsModel;

  /// Replaces every row by a copy of the names, all unchecked.
  void assign(const std::vector<std::string>& names);
  /// The rows with their marks, in order.
  const std::vector<ChooserEntry>& entries() const { return entries_; }
  /// How many rows are checked.
  std::size_t checked_count() const { return checked_; }
  /// Checks every row.
  void check_all();
  /// Turns every mark to its opposite.
  void invert_all();

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  /// The user toggled the mark of a row.
  void clickCheck();

 protected:
  std::size_t row_count() const override { return entries_.size(); }
  std::string_view row_at(std::size_t i) const override { return entries_[i].name; }

 private:
  void marks_changed();

  std::vector<ChooserEntry> entries_;
  std::size_t checked_ = 0;
};

}  // namespace brismont::ui
