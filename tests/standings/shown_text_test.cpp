// User-given text on a terminal and on a page: control characters and
// bytes that are not UTF-8 never pass; valid UTF-8 does.
#include "standings/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ranker::testing {
namespace {

TEST(ShownText, ControlCharactersAndBrokenUtf8AreShownSafely) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string onTerminal;
    std::string onPage;
  };
  const Case cases[] = {
      {"plain ASCII", "game/VXM.CFG", "game/VXM.CFG", "game/VXM.CFG"},
      {"an escape sequence", "a\x1b[31mb", "a\\x1b[31mb", "a\uFFFD[31mb"},
      {"a line end and a tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d", "a\uFFFDb\uFFFDc\uFFFD"},
      {"DEL", "\x7f", "\\x7f", "\uFFFD"},
      // A control character is one character on the page, however many bytes it takes.
      {"a C1 control in UTF-8 (U+009B, CSI)",
       "a\xc2\x9b"
       "1m",
       "a\\xc2\\x9b"
       "1m",
       "a\uFFFD"
       "1m"},
      {"two C1 controls (U+0085, U+009F)", "\xc2\x85\xc2\x9f", "\\xc2\\x85\\xc2\\x9f", "\uFFFD\uFFFD"},
      {"a lone C1 byte", "\x9b", "\\x9b", "\uFFFD"},
      {"two-, three- and four-byte UTF-8", "caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8f\x86",
       "caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8f\x86", "caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8f\x86"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf", "\uFFFD\uFFFD"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut short at the end", "a\xe2\x98", "a\\xe2\\x98", "a\uFFFD\uFFFD"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b", "a\uFFFDb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalSafe(c.bytes), c.onTerminal) << c.name;
    EXPECT_EQ(pageSafe(c.bytes), c.onPage) << c.name;
  }
}

}  // namespace
}  // namespace ranker::testing
