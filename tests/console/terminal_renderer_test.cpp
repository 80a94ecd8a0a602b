#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <regex>
#include <set>

#include "console/cp437.h"
#include "console/screen_model.h"
#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

TEST(Cp437Glyphs, EveryByteHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t g = kCp437Glyphs[static_cast<size_t>(b)];
    if (b >= 0x20 && b <= 0x7E) {
      EXPECT_EQ(g, static_cast<char32_t>(b));
    }
    EXPECT_TRUE(g == U' ' || g >= 0x20) << b;
    EXPECT_FALSE(g >= 0x7F && g <= 0x9F) << b;  // never a control character
    if (b != 0x00 && b != 0xFF && b != 0x20) {
      EXPECT_TRUE(seen.insert(g).second) << "duplicate glyph for " << b;
    }
  }
  EXPECT_EQ(kCp437Glyphs[0x01], U'\u263A');
  EXPECT_EQ(kCp437Glyphs[0xB0], U'\u2591');
  EXPECT_EQ(kCp437Glyphs[0xE1], U'\u00DF');
}

// Blanks shown on blank cells cost nothing once the screen has been cleared:
// the next glyph is reached with spaces or a move, whichever is shorter.
// Before a clear the terminal may show anything there, so they are drawn.
TEST(TerminalRenderer, BlankCellsAreSkippedOnlyOnAClearedScreen) {
  const auto drawn = [](bool cleared, int blanks) {
    ByteBuffer out;
    ScreenModel screen;
    TerminalRenderer renderer;
    initializeScreen(screen, 80, 25, 5, 1);
    startRenderer(renderer, &out, 80, 25, true);
    screen.renderer = &renderer;
    if (cleared) clearDisplay(screen);
    out.clear();
    showByte(screen, 'A');
    for (int i = 0; i < blanks; ++i) showByte(screen, ' ');
    showByte(screen, 'B');
    return std::string(out.view());
  };
  const std::string setUp = "\x1b[0m\x1b[1;24r";
  EXPECT_EQ(drawn(false, 12), setUp + "\x1b[5HA            B");
  // Spaces up to 16 bytes longer than the move (7 bytes here), a move after.
  EXPECT_EQ(drawn(true, 3), "A   B");
  EXPECT_EQ(drawn(true, 23), "A" + std::string(23, ' ') + "B");
  EXPECT_EQ(drawn(true, 24), "A\x1b[1;26HB");
  EXPECT_EQ(drawn(false, 3), setUp + "\x1b[5HA   B");
}

// A run's glyphs are those of its bytes one by one, whatever the run's length
// and wherever in it a byte outside printable ASCII stands (the printable
// ASCII before it is found by words).
TEST(TerminalRenderer, AGlyphRunIsItsBytesGlyphs) {
  std::mt19937 rng(9);
  for (int round = 0; round < 3000; ++round) {
    const size_t n = 1 + rng() % 100;
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() % 16 != 0 ? 0x20 + rng() % 95 : rng() % 256);
    const bool utf8 = round % 2 == 0;
    ByteBuffer out;
    TerminalRenderer renderer;
    startRenderer(renderer, &out, 255, 25, utf8);
    renderGlyph(renderer, 1, 1, 'x');
    out.clear();
    renderGlyphs(renderer, 1, 2, bytes.data(), n);
    ByteBuffer expected;
    for (std::uint8_t b : bytes) appendGlyph(expected, b, utf8);
    ASSERT_EQ(std::string(out.view()), std::string(expected.view())) << "round " << round;
  }
}

// printableAsciiPrefix against the byte-at-a-time count: each byte value at
// each position of runs of every length up to past two SSE2 blocks, among
// printable bytes at either end of the range.
TEST(TerminalRenderer, PrintableAsciiPrefixStopsAtTheFirstOtherByte) {
  for (int background : {0x20, 0x7E, 0x61}) {
    for (size_t n = 1; n <= 40; ++n) {
      for (size_t at = 0; at < n; ++at) {
        for (int value = 0; value < 256; ++value) {
          std::vector<std::uint8_t> bytes(n, static_cast<std::uint8_t>(background));
          bytes[at] = static_cast<std::uint8_t>(value);
          const size_t expected = value >= 0x20 && value <= 0x7E ? n : at;
          if (printableAsciiPrefix(bytes.data(), n) != expected) FAIL() << value << " at " << at << " of " << n;
        }
      }
    }
  }
}

TEST(AppendGlyph, AsciiTerminalsGetAStandInForEverythingElse) {
  ByteBuffer out;
  for (int b : {0x41, 0x1B, 0x9B, 0xC7, 0x07, 0x00, 0x7F, 0xFF, 0x20}) {
    appendGlyph(out, static_cast<std::uint8_t>(b), false);
  }
  EXPECT_EQ(out.view(), "A???? ?? ");
}

// Every byte the terminal receives is a printable character, one of the
// renderer's own sequences, a carriage return and a line feed for the next
// row or scrolling, or the bell: nothing
// of the data reaches the terminal as a control character.
void expectOnlySafeBytes(const std::string& out) {
  static const std::regex kSequence("^\x1b\\[[0-9;]*[HrJKm]");
  for (size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      std::smatch m;
      const std::string rest = out.substr(i, 16);
      ASSERT_TRUE(std::regex_search(rest, m, kSequence)) << "stray ESC at " << i;
      i += static_cast<size_t>(m.length(0));
    } else if (b == '\r' || b == '\n' || b == '\a' || (b >= 0x20 && b < 0x7F)) {
      ++i;
    } else {
      ASSERT_GE(b, 0xC2u) << "byte " << int(b) << " at " << i;
      const int length = b >= 0xE0 ? 3 : 2;
      char32_t c = b & (length == 3 ? 0x0F : 0x1F);
      for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
      ASSERT_FALSE(c >= 0x7F && c <= 0x9F) << "C1 control at " << i;
      i += static_cast<size_t>(length);
    }
  }
}

TEST(TerminalSafety, NamesWithEveryByteValueShowOnlyAsGlyphs) {
  std::string name;
  for (int b = 1; b < 256; ++b) {
    if (b != '"' && b != 0x1A) name.push_back(static_cast<char>(b));
  }
  for (bool utf8 : {true, false}) {
    TempDir dir;
    dir.write("VXM.CFG", configWith("10"));
    dir.write("WINNERS.VXM", "150,\"" + name + "\"\r\n160,\x1b]52;c;AAAA\x07\x1b[6n\r\n");
    TerminalFacts console;
    console.stdoutIsTerminal = true;
    console.utf8 = utf8;
    console.startRow = 10;
    RunResult r = runInProcess(dir, console);
    expectOnlySafeBytes(r.out);
    if (!utf8) {
      for (char c : r.out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    }
  }
}

}  // namespace
}  // namespace ranker::testing
