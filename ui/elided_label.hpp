// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace brismont::ui {

/// A one-line label at a fixed place that never draws its text cut at an edge: a text wider than
/// the label shows with an ellipsis in its middle, so that both ends (the number at the end of a
/// name, the folder's last part) stay in sight, and the whole text shows as the label's tooltip.
/// The label's text, which a screen reader reads, stays whole.
class ElidedLabel final : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  /// The text as it is drawn now: the whole one, or the elided one where that is too wide.
  QString shown_text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int room() const;  ///< the width the text may take: the label's, as far as its window shows it
};

}  // namespace brismont::ui
