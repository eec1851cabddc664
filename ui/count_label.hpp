// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace brismont::ui {

/// A count at a fixed place of a fixed layout that shows all its digits: a count too long for its
/// place takes the free room beside it, centred on the place as far as the room allows, and a
/// smaller font where even the room is too narrow. A count that fits shows as a centred label at
/// its place would.
class CountLabel final : public QLabel {
  Q_OBJECT
 public:
  /// A count at `place` (in the parent), with no room beside it yet.
  CountLabel(const QString& text, QRect place, QWidget* parent);

  /// The room the count may take, as the left and right edges in the parent (both included); it
  /// always holds the place. The label covers the room.
  void set_room(int left, int right);
  /// The place the layout gives the count.
  QRect place() const { return place_; }
  /// The font the count is drawn in now: the label's own, or a smaller one where that is too wide.
  QFont shown_font() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect place_;
};

}  // namespace brismont::ui
