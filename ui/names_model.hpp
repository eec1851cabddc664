// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "ui/byte_rows_model.hpp"

namespace brismont::ui {

/// Names held elsewhere, one a row.
class NamesModel final : public ByteRowsModel {
 public:
  explicit NamesModel(const std::vector<std::string>& names, QObject* parent = nullptr)
      : ByteRowsModel(parent), names_(names) {}

 protected:
  std::size_t row_count() const override { return names_.size(); }
  std::string_view row_at(std::size_t i) const override { return names_[i]; }

 private:
  // Held by reference, not copied, so the vector must outlive the model. This class announces no
  // change itself: whoever adds or removes names must see that the views learn of it.
  const std::vector<std::string>& names_;
};

}  // namespace brismont::ui
