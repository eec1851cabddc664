// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>

namespace brismont::cli {

/// A one-line progress bar on a terminal; does nothing when the stream is not one.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* stream);
  ~ProgressBar();
  /// Shows the position (0..100) and the renamed count, redrawing at most once per position.
  void show(int position, std::size_t renamed);
  /// Clears the line.
  void finish();

 private:
  std::FILE* stream_;
  bool active_;
  int shown_ = -1;
  bool drawn_ = false;
};

}  // namespace brismont::cli
