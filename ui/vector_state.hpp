// SPDX-License-Identifier: MIT
#pragma once

namespace brismont::ui {

/// Clears the upper halves of the AVX registers (x86 "vzeroupper"; nothing elsewhere). Qt's GUI
/// code leaves them dirty, and while they are, every SSE instruction of the core (built for any
/// x86-64) pays a penalty: loading a list of many rows took 2 to 3 times as long. Called after Qt
/// code and before the core's work; the lower halves, all that SSE code uses, are kept.
inline void clear_upper_vector_state() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper");
#endif
}

}  // namespace brismont::ui
