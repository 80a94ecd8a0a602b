// Numbered run errors: the one way any operation of the program reports a failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace ranker {

// Error numbers that the program's operations can raise. Codes 1..255 can be
// taken by an installed error route; fatal conditions lie outside that range.
enum RunErrorCode : std::uint16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  // Fatal conditions: never routed.
  kStringSpaceCorrupt = 0x0100,
  kOutOfStackSpace = 0x0101,
};

// The thrown form of a raised error. Nothing below the driver catches it:
// the statement in progress is abandoned at once.
struct RunError {
  std::uint16_t code;
};

// Raises run error `code`: never returns.
[[noreturn]] void raiseRunError(std::uint16_t code);

// The fixed message of `code`, for example runErrorText(11) == "Division by zero".
// A code without a text gives "Unprintable error".
std::string_view runErrorText(std::uint16_t code);

}  // namespace ranker
