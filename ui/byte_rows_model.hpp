// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <string>
#include <string_view>

namespace brismont::ui {

/// A list model over rows of bytes held elsewhere (the core's), decoded from UTF-8 only when a
/// row is shown: bytes that are not UTF-8 show as a replacement mark, and the bytes themselves
/// stay as they are. No copy of the rows is kept.
class ByteRowsModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  /// The list view asks for the index of every row at each layout: this skips the base class's
  /// generic checks (two more virtual calls a row).
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  /// Runs a change of the rows that may change their number: views see one reset, also when
  /// the change throws.
  template <class Change>
  void reset_around(Change&& change) {
    beginResetModel();
    struct End {
      ByteRowsModel* m;
      ~End() { m->endResetModel(); }
    } end{this};
    change();
  }
  /// Tells the views that these rows have new texts (their number is the same).
  void rows_rewritten(int first, int last);
  /// Runs a change that adds one row at the end.
  template <class Change>
  void append_around(Change&& change) {
    const int last = rowCount();
    beginInsertRows({}, last, last);
    change();
    endInsertRows();
  }

 protected:
  virtual std::size_t row_count() const = 0;
  virtual std::string_view row_at(std::size_t i) const = 0;
  /// The tooltip of a row; none by default.
  virtual QString tooltip_at(std::size_t /*i*/) const { return {}; }
  /// What a screen reader tells after a row's text: its tooltip by default, which the keyboard
  /// cannot show.
  virtual QString description_at(std::size_t i) const { return tooltip_at(i); }
};

/// The text a row shows: its UTF-8 decoded, cut at a length no list shows whole.
QString shown_text(std::string_view row);

}  // namespace brismont::ui
