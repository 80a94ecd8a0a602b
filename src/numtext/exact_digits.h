// The leading decimal digits of the exact value of a single. Every finite
// single is m * 2^q with a whole m below 2^24 and q from -149 to 104, so its
// decimal expansion ends: at most 39 digits before the point and 149 after.
#pragma once

namespace ranker {

struct ExactDigits {
  static constexpr int kCount = 17;
  char digits[kCount];     // '0' to '9', the first not '0'; '0's past the end of the expansion
  int power = 0;           // the power of ten of digits[0]
  bool restIsZero = true;  // no non-zero digit follows digits[kCount - 1]
};

// `magnitude` is positive and finite.
ExactDigits exactDigits(float magnitude);

}  // namespace ranker
