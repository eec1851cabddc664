// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace brismont::ui {

// The core keeps names and paths as the system's bytes, the windows show text: these are the
// two ways between them, so that every window turns them the same way.

/// The bytes of a name or path as text: bytes that are not UTF-8 show as U+FFFD.
QString text_of(std::string_view bytes);

/// Text typed or shown (a name, a mask, a path) as the bytes the core takes: its UTF-8.
std::string bytes_of(const QString& text);

/// The bytes of a name shown as text_of(`bytes`) once it has been edited into `edited`: the part
/// before the first change and the part after the last keep their own bytes, also where they are
/// not UTF-8; what was typed in between is its UTF-8.
std::string edited_bytes(std::string_view bytes, const QString& edited);

/// The user's home folder as bytes.
std::string home_folder_bytes();

}  // namespace brismont::ui
