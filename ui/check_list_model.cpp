// SPDX-License-Identifier: MIT
#include "ui/check_list_model.hpp"

namespace brismont::ui {

// Keeps the rows and their check marks in step with a running count, so the number of checked rows
// is known without a scan. The commands change marks in bulk and report one range to the views,
// while a single toggle comes through setData(), which also raises clickCheck().
void CheckListModel::assign(const std::vector<std::string>& names) {
  reset_around([&] {
    entries_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) entries_[i] = {names[i], false};
    checked_ = 0;
  });
}

void CheckListModel::check_all() {
  for (ChooserEntry& e : entries_) e.checked = true;
  checked_ = entries_.size();
  marks_changed();
}

void CheckListModel::invert_all() {
  for (ChooserEntry& e : entries_) e.checked = !e.checked;
  // With 5 rows and 2 of them checked, 3 are checked afterwards.
  checked_ = entries_.size() - checked_;
  marks_changed();
}

void CheckListModel::marks_changed() {
  // An empty list has no first or last row to name in the signal.
  if (!entries_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::CheckStateRole) return ByteRowsModel::data(index, role);
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= entries_.size()) return {};
  return entries_[static_cast<std::size_t>(index.row())].checked ? Qt::Checked : Qt::Unchecked;
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() ||
      static_cast<std::size_t>(index.row()) >= entries_.size())
    return false;
  ChooserEntry& entry = entries_[static_cast<std::size_t>(index.row())];
  const bool on = value.toInt() == Qt::Checked;
  // Setting a mark to its present state succeeds without a signal and without touching checked_,
  // which would otherwise drift.
  if (on == entry.checked) return true;
  entry.checked = on;
  on ? ++checked_ : --checked_;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit clickCheck();
  return true;
}

}  // namespace brismont::ui
