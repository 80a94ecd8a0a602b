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

// For a web page: valid UTF-8 stays; control characters and bytes that are
// not UTF-8 become U+FFFD, one for each byte. "a\x01" -> "a\uFFFD".
std::string pageSafe(std::string_view bytes);

}  // namespace ranker
