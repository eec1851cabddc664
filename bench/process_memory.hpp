// SPDX-License-Identifier: MIT
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace brismont::bench {

/// "/proc/self/status" figures in bytes: VmHWM (the resident high-water mark) or VmRSS.
inline double status_bytes(const char* key) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024;
  return 0;
}

/// Lets the heap give back what it holds free and sets the high-water mark to the resident size
/// of now, so that the next reading is the peak of what follows.
inline void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace brismont::bench
