// SPDX-License-Identifier: MIT
#include "cli/progress_bar.hpp"

#include <string>

#include "core/fs.hpp"

namespace brismont::cli {

// Draws a bar over itself on one line by starting each draw with a carriage return; finish erases
// it, and the destructor calls finish so that no bar is left behind.
ProgressBar::ProgressBar(std::FILE* stream)
    : stream_(stream), active_(fs::is_terminal(fileno(stream))) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::show(int position, std::size_t renamed) {
  if (!active_ || position == shown_) return;
  shown_ = position;
  constexpr int width = 40;
  // Rounds down: position 99 gives 39 of the 40 marks, so only 100 fills the bar.
  const int filled = position * width / 100;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(width - filled), ' ');
  std::fprintf(stream_, "\r[%s] %3d%%  %zu renamed", bar.c_str(), position, renamed);
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (!drawn_) return;
  std::fprintf(stream_, "\r\033[K");
  std::fflush(stream_);
  drawn_ = false;
  // Lets a later show draw again even at the same position.
  shown_ = -1;
}

}  // namespace brismont::cli
