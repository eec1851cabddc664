// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include "core/result_lists.hpp"

namespace brismont::ui {

/// The results window: the four result lists of the last run with their totals, and the heading
/// that names the folder.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  /// The result lists the window shows.
  const ResultLists& results() const { return results_; }

  /// Runs a change of the result lists (the rename run); the lists and totals show the outcome,
  /// also when the change throws.
  template <class Change>
  void change_results(Change&& change) {
    begin_change();
    struct End {
      TForm2* w;
      ~End() { w->end_change(); }
    } end{this};
    change(results_);
  }

  /// "Details...": shows the window modally with this heading.
  void show_results(const QString& heading);

 private:
  void begin_change();
  void end_change();

  ResultLists results_;
};

}  // namespace brismont::ui
