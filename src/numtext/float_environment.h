// The floating-point environment the arithmetic is written for: rounding to
// nearest, ties to even, every exception masked, no pending flag, and no
// flushing of subnormals to zero.
#pragma once

namespace ranker {

// Loads that environment into the floating-point unit.
void setFloatingPointEnvironment();

}  // namespace ranker
