// SPDX-License-Identifier: MIT
#include "ui/bytes_text.hpp"

#include <QDir>

namespace brismont::ui {

QString text_of(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string bytes_of(const QString& text) { return text.toStdString(); }

std::string edited_bytes(std::string_view bytes, const QString& edited) {
  const QString before = text_of(bytes);
  const qsizetype shorter = std::min(before.size(), edited.size());
  qsizetype head = 0;
  while (head < shorter && before[head] == edited[head]) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head &&
         before[before.size() - 1 - tail] == edited[edited.size() - 1 - tail])
    ++tail;
  // The bytes that decode to the unchanged text at each end; a name is short, so each cut is
  // simply tried.
  std::size_t head_end = 0;
  while (head_end <= bytes.size() && text_of(bytes.substr(0, head_end)) != before.left(head))
    ++head_end;
  if (head_end > bytes.size()) return bytes_of(edited);
  std::size_t tail_start = bytes.size();
  while (tail_start > head_end && text_of(bytes.substr(tail_start)) != before.right(tail))
    --tail_start;
  // No cut decodes to an end (a change inside a mark that stands for several bytes): the whole
  // text is taken as typed.
  if (text_of(bytes.substr(tail_start)) != before.right(tail)) return bytes_of(edited);
  return std::string(bytes.substr(0, head_end)) +
         bytes_of(edited.mid(head, edited.size() - head - tail)) +
         std::string(bytes.substr(tail_start));
}

std::string home_folder_bytes() { return bytes_of(QDir::homePath()); }

}  // namespace brismont::ui
