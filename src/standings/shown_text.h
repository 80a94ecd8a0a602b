// User-given text (file names, options, a page title) made safe for where
// it is shown.
#pragma once

#include <string>
#include <string_view>

namespace ranker {

// For a message on a terminal: valid UTF-8 stays as it is; control
// characters (C0, DEL and the C1 range) and bytes that are not UTF-8 are
// shown as \xHH, so that none can act on the terminal.
//   "a\x1b[31mb" -> "a\\x1b[31mb",  "caf\xc3\xa9" -> "caf\xc3\xa9",  "\xff" -> "\\xff"
std::string terminalSafe(std::string_view bytes);

// For a web page: valid UTF-8 stays; each control character (one byte, or
// two for a C1 control in UTF-8) and each byte that is not UTF-8 becomes
// one U+FFFD. "a\x01" -> "a\uFFFD", "a\xc2\x9b" -> "a\uFFFD",
// "\xe2\x98" -> "\uFFFD\uFFFD".
std::string pageSafe(std::string_view bytes);

}  // namespace ranker
