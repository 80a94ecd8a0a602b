#include "console/terminal_renderer.h"

#include <cstring>

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "bytes/byte_words.h"
#include "console/cp437.h"

namespace ranker {
namespace {

void appendNumber(ByteBuffer& out, int n) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 4);
  while (count > 0) out.push_back(digits[--count]);
}

int digitsOf(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ r ; c H, with the parameters that are 1 left out (ESC [ H is home).
int moveLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : 3 + digitsOf(row);
  return 4 + digitsOf(row) + digitsOf(column);
}

// A terminal takes spaces as plain text and a cursor move as a control
// sequence to parse and act on, which costs it as much as many more bytes:
// over blank cells, spaces are sent up to this many bytes longer than the
// move would be.
constexpr int kSpacesBeyondAMove = 16;

void moveCursor(TerminalRenderer& r, int row, int column) {
  ByteBuffer& out = *r.out;
  out += "\x1b[";
  if (row != 1 || column != 1) appendNumber(out, row);
  if (column != 1) {
    out.push_back(';');
    appendNumber(out, column);
  }
  out.push_back('H');
  r.cursorKnown = true;
  r.cursorRow = row;
  r.cursorColumn = column;
}

bool hasScrollRegion(const TerminalRenderer& r) { return r.rows - 1 >= 2; }

// Sets the scroll region at the first drawing, so that a run that shows
// nothing sends nothing.
void ensureStarted(TerminalRenderer& r) {
  if (r.started) return;
  r.started = true;
  if (r.belowTheCursor) {
    // The cursor's line ended, wherever on it the cursor stands (past the
    // end of the bottom row too, where a CR takes back the pending wrap);
    // then the bottom row, blank below that line, and one more line.
    r.belowTheCursor = false;
    *r.out += "\r\n\x1b[";
    appendNumber(*r.out, r.rows);
    *r.out += "B\n";
    r.cursorKnown = false;
  }
  *r.out += "\x1b[0m";
  if (hasScrollRegion(r)) {
    *r.out += "\x1b[1;";
    appendNumber(*r.out, r.rows - 1);
    r.out->push_back('r');
    r.cursorKnown = false;  // setting the region homes the cursor on some terminals
  }
}

}  // namespace

void startRenderer(TerminalRenderer& r, ByteBuffer* out, int width, int rows, bool utf8) {
  r = TerminalRenderer{};
  r.out = out;
  r.width = width;
  r.rows = rows;
  r.utf8 = utf8;
}

void appendGlyph(ByteBuffer& out, std::uint8_t byte, bool utf8) {
  if (utf8) {
    char glyph[3];
    out.append(std::string_view(glyph, glyphUtf8(byte, glyph)));
  } else if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(static_cast<char>(byte));
  } else {
    out.push_back(byte == 0x00 ? ' ' : '?');
  }
}

void startBelowTheCursor(TerminalRenderer& r) { r.belowTheCursor = true; }

void restartRenderer(TerminalRenderer& r) {
  r.started = false;
  r.belowTheCursor = false;
  r.cursorKnown = false;
  r.screenCleared = false;
  r.keptRow = 0;
}

namespace {

// The cursor to (row, column) for drawing there. To column 1 of the next row
// inside the text window a CR and an LF do it (an LF scrolls only on the
// window's bottom row, which this never leaves).
void placeCursor(TerminalRenderer& r, int row, int column) {
  if (r.cursorKnown && r.cursorRow == row && r.cursorColumn == column) return;
  if (r.cursorKnown && column == 1 && row == r.cursorRow + 1 && r.cursorRow < r.rows - 1) {
    *r.out += "\r\n";
    r.cursorRow = row;
    r.cursorColumn = 1;
    return;
  }
  // Over kept blanks up to here, spaces unless they are much longer than a move.
  const int gap = column - r.cursorColumn;
  if (r.cursorKnown && r.keptRow == row && row == r.cursorRow && gap > 0 && r.keptFrom <= r.cursorColumn &&
      r.keptTo >= column - 1 && gap <= moveLength(row, column) + kSpacesBeyondAMove) {
    r.out->append(static_cast<size_t>(gap), ' ');
    r.cursorColumn = column;
    return;
  }
  moveCursor(r, row, column);
}

}  // namespace

void renderBlankKept(TerminalRenderer& r, int row, int column) { renderBlanksKept(r, row, column, 1); }

void renderBlanksKept(TerminalRenderer& r, int row, int column, size_t n) {
  static constexpr std::array<std::uint8_t, 255> kBlanks = [] {
    std::array<std::uint8_t, 255> blanks{};
    blanks.fill(' ');
    return blanks;
  }();
  if (!r.screenCleared) return renderGlyphs(r, row, column, kBlanks.data(), n);  // n < W <= 255
  const int last = column + static_cast<int>(n) - 1;
  if (r.keptRow == row && r.keptTo + 1 == column) {
    r.keptTo = last;
    return;
  }
  r.keptRow = row;
  r.keptFrom = column;
  r.keptTo = last;
}

size_t printableAsciiPrefix(const std::uint8_t* bytes, size_t n) {
  using namespace byte_words;
  size_t i = 0;
#if defined(RANKER_HAVE_SSE2_BYTES)
  // One bit for each of the sixteen bytes from `at` on that is not printable.
  const auto others16 = [&](size_t at) {
    return ~sse2::flagBits(sse2::bytesBetween(sse2::load(bytes + at), 0x20, 0x7E)) & 0xFFFFu;
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) {
      if (const unsigned others = others16(i)) return i + static_cast<size_t>(std::countr_zero(others));
    }
    if (i == n) return n;
    // The last sixteen, overlapping bytes found printable already.
    const unsigned others = others16(n - 16);
    return others == 0 ? n : n - 16 + static_cast<size_t>(std::countr_zero(others));
  }
#endif
  // The flags of the eight bytes from `at` on that are not printable.
  const auto others8 = [&](size_t at) { return ~bytesBetween(loadWord(bytes + at), 0x20, 0x7E) & kHighBits; };
  if (n >= 8) {
    for (; i + 8 <= n; i += 8) {
      if (const std::uint64_t others = others8(i)) return i + firstFlagged(others);
    }
    if (i == n) return n;
    const std::uint64_t others = others8(n - 8);
    return others == 0 ? n : n - 8 + firstFlagged(others);
  }
  while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x7E) ++i;
  return i;
}

void renderGlyphs(TerminalRenderer& r, int row, int column, const std::uint8_t* bytes, size_t n) {
  if (n == 0) return;
  ensureStarted(r);
  placeCursor(r, row, column);
  r.keptRow = 0;
  // Printable ASCII is its own glyph in either form.
  const size_t ascii = printableAsciiPrefix(bytes, n);
  r.out->append(std::string_view(reinterpret_cast<const char*>(bytes), ascii));
  for (size_t i = ascii; i < n; ++i) appendGlyph(*r.out, bytes[i], r.utf8);
  const int last = column + static_cast<int>(n) - 1;
  if (last < r.width) {
    r.cursorColumn = last + 1;
  } else {
    // Terminals differ on where the cursor stands after the last column.
    r.cursorKnown = false;
  }
}

void renderGlyph(TerminalRenderer& r, int row, int column, std::uint8_t byte) {
  renderGlyphs(r, row, column, &byte, 1);
}

void renderScroll(TerminalRenderer& r) {
  ensureStarted(r);
  r.keptRow = 0;
  if (hasScrollRegion(r)) {
    // On the region's bottom row already, a CR and an LF do it; else the
    // cursor goes there first. Either way it stands on column 1 after.
    if (r.cursorKnown && r.cursorRow == r.rows - 1) {
      *r.out += "\r\n";
      r.cursorColumn = 1;
    } else {
      moveCursor(r, r.rows - 1, 1);
      r.out->push_back('\n');
    }
  } else {
    moveCursor(r, 1, 1);
    *r.out += "\x1b[2K";
  }
}

void renderClear(TerminalRenderer& r) {
  ensureStarted(r);
  r.keptRow = 0;
  moveCursor(r, 1, 1);
  *r.out += "\x1b[2J";
  r.screenCleared = true;
}

void renderBlankWindow(TerminalRenderer& r) {
  ensureStarted(r);
  r.keptRow = 0;
  for (int row = 1; row <= r.rows - 1; ++row) {
    moveCursor(r, row, 1);
    *r.out += "\x1b[2K";
  }
}

void renderBell(TerminalRenderer& r) { r.out->push_back('\a'); }

void renderCursorLost(TerminalRenderer& r) { r.cursorKnown = false; }

void renderCursor(TerminalRenderer& r, int row, int column) {
  if (!r.started) return;
  column = std::min(column, r.width);
  if (!r.cursorKnown || r.cursorRow != row || r.cursorColumn != column) moveCursor(r, row, column);
}

void finishRenderer(TerminalRenderer& r, int row, int column) {
  if (!r.started) return;
  if (hasScrollRegion(r)) {
    *r.out += "\x1b[r";
    r.cursorKnown = false;
  }
  renderCursor(r, row, column);
  r.started = false;
}

}  // namespace ranker
