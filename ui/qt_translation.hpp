// SPDX-License-Identifier: MIT
#pragma once

#include "ui/captions.hpp"

namespace brismont::ui {

/// Makes `language` the interface language of the whole program, for the texts that Qt itself
/// shows (the file dialogs' labels and buttons, the menus of text fields and scroll bars): in
/// Russian, Qt's own translation (qtbase_ru.qm in Qt's translations folder, from Debian's
/// qt6-translations-l10n) is installed, in English it is removed. Qt then tells every widget of
/// the change, so each that shows Qt's texts takes them again. Where the translation is not
/// installed, Qt's texts stay English.
void set_interface_language(Language language);

/// The language last set; English until one is set.
Language interface_language();

}  // namespace brismont::ui
