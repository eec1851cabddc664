// SPDX-License-Identifier: MIT
#include "ui/Unit2.hpp"

namespace brismont::ui {

TForm2::TForm2(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("Form2")); }

TForm2::~TForm2() = default;

void TForm2::begin_change() {}

void TForm2::end_change() {}

void TForm2::show_results(const QString& heading) {
  setProperty("heading", heading);
  exec();
}

}  // namespace brismont::ui
