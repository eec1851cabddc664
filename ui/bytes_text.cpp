// SPDX-License-Identifier: MIT
#include "ui/bytes_text.hpp"

#include <QDir>

namespace brismont::ui {

QString text_of(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string bytes_of(const QString& text) { return text.toStdString(); }

std::string home_folder_bytes() { return bytes_of(QDir::homePath()); }

}  // namespace brismont::ui
