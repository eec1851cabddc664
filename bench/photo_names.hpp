// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brismont::bench {

/// The rows of `pairs` pairs named as a photo folder holds them: camera names, Russian and Latin
/// words, some spaces; about half the names are too long for a string's inline buffer.
inline std::vector<std::string> photo_rows(std::size_t pairs) {
  const char* const stems[] = {
      "IMG_",  "Отпуск в Крыму ", "holiday photo ", "DSC",
      "Дача ", "scan-",           "Новый год ",     "Screenshot from 2023-05-"};
  const char* const extensions[] = {".jpg", ".JPG", ".png", ".mp4", ".heic"};
  std::vector<std::string> rows;
  rows.reserve(2 * pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::string number = std::to_string(1000000 + i % 1000000).substr(1);
    rows.push_back("Крым 2023 " + number + extensions[i % 5]);
    rows.push_back(stems[i % 8] + number + extensions[(i / 8) % 5]);
  }
  return rows;
}

/// The lines of an undo file of `pairs` such pairs: the folder line, then the rows.
inline std::vector<std::string> photo_undo_lines(std::size_t pairs) {
  std::vector<std::string> lines{"/home/user/Фото/2023/"};
  std::vector<std::string> rows = photo_rows(pairs);
  lines.insert(lines.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  return lines;
}

}  // namespace brismont::bench
