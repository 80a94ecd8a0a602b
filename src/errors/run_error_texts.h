// The message table: one fixed text per run error number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "errors/run_error.h"

namespace ranker {

// The rows below view string literals, so a text taken from the table stays valid for the whole
// run.
struct RunErrorText {
  std::uint16_t code;
  std::string_view text;
};

// runErrorText returns the first match from the top, so a code entered twice would show only its
// first text. The size must follow the rows: a 24th row without raising 23 does not compile, while
// a size too large adds rows of code 0 with an empty text, which runErrorText(0) would then return
// instead of "Unprintable error".
inline constexpr std::array<RunErrorText, 23> kRunErrorTexts{{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kDivisionByZero, "Division by zero"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
    {kStringSpaceCorrupt, "String space corrupt"},
    {kOutOfStackSpace, "Out of stack space"},
}};

}  // namespace ranker
