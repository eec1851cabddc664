// SPDX-License-Identifier: MIT
#include "ui/Unit3.hpp"

namespace brismont::ui {

TForm3::TForm3(Platform& platform, Fill fill, LanguageQuery russian_ui, QWidget* parent)
    : QDialog(parent), platform_(platform), fill_(std::move(fill)), russian_ui_(std::move(russian_ui)) {
  setObjectName(QStringLiteral("Form3"));
}

TForm3::~TForm3() = default;

void TForm3::show_chooser() { exec(); }

void TForm3::reread() {}

}  // namespace brismont::ui
