// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "core/result_lists.hpp"
#include "ui/captions.hpp"
#include "ui/result_rows_model.hpp"

class QGroupBox;
class QLabel;
class QListView;

namespace brismont::ui {

/// The results window: the four result lists of the last run with their totals, and the heading
/// that names the folder.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(LanguageQuery language, QWidget* parent = nullptr);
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

  /// Writes this window's captions in a language (see ui::apply_captions); each result list is
  /// named after its group's caption.
  void apply_captions(Language language);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  /// One group of the window: its box, list, "Total:" caption and total.
  struct Column {
    QGroupBox* box;
    QListView* list;
    QLabel* caption;
    QLabel* total;
  };

  void build_layout();
  void begin_change();
  void end_change();
  /// Keeps the outer size limits and the outer size as the frame becomes known.
  void fit_to_frame();

  LanguageQuery language_;
  ResultLists results_;
  ResultRowsModel handled_model_{results_.handled};
  ResultRowsModel renamed_model_{results_.renamed};
  // The reason is worded when its tooltip shows, in the language of that moment.
  ResultRowsModel cannot_rename_model_{results_.cannot_rename, [this](const SortedRows::Entry& e) {
                                         return reason_tooltip(e.kind, e.error_number, language_(),
                                                               QString::fromStdString(reason_detail(e.kind, e.reason)));
                                       }};
  ResultRowsModel not_found_model_{results_.not_found};
  std::array<Column, 4> columns_{};
  QSize frame_{0, 0};
  bool shown_ = false;

 public:
  // The controls, under the names tests and the caption table find them by.
  QLabel* Label11 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QListView* ListBox2 = nullptr;
  QListView* ListBox3 = nullptr;
  QListView* ListBox4 = nullptr;
  QListView* ListBox5 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label10 = nullptr;
};

}  // namespace brismont::ui
