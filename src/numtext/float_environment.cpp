#include "numtext/float_environment.h"

// On x86-64 and AArch64 the control and status registers are loaded
// directly, so the program needs nothing of the maths library; elsewhere
// <cfenv> sets the rounding and clears the flags.
#if defined(__x86_64__)
#include <xmmintrin.h>
#elif defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
#else
#include <cfenv>
#endif

namespace ranker {

void setFloatingPointEnvironment() {
#if defined(__x86_64__)
  // MXCSR: all six exceptions masked, round to nearest, no flag, no
  // flush-to-zero, no denormals-are-zero. Singles and doubles use SSE only.
  _mm_setcsr(0x1F80);
#elif defined(__aarch64__) && defined(__GNUC__) && !defined(__clang__)
  // FPCR 0: round to nearest, no trap, no flush-to-zero, no default NaN;
  // FPSR 0: no flag.
  __builtin_aarch64_set_fpcr(0);
  __builtin_aarch64_set_fpsr(0);
#else
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

}  // namespace ranker
