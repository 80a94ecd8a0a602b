#include "console/terminal_renderer.h"

#include <algorithm>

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

void moveCursor(TerminalRenderer& r, int row, int column) {
  ByteBuffer& out = *r.out;
  out += "\x1b[";
  appendNumber(out, row);
  out.push_back(';');
  appendNumber(out, column);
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
  *r.out += "\x1b[0m";
  if (hasScrollRegion(r)) {
    *r.out += "\x1b[1;";
    appendNumber(*r.out, r.rows - 1);
    r.out->push_back('r');
    r.cursorKnown = false;  // setting the region homes the cursor on some terminals
  }
}

void appendUtf8(ByteBuffer& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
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
    appendUtf8(out, kCp437Glyphs[byte]);
  } else if (byte >= 0x20 && byte <= 0x7E) {
    out.push_back(static_cast<char>(byte));
  } else {
    out.push_back(byte == 0x00 ? ' ' : '?');
  }
}

void restartRenderer(TerminalRenderer& r) {
  r.started = false;
  r.cursorKnown = false;
}

void renderGlyph(TerminalRenderer& r, int row, int column, std::uint8_t byte) {
  ensureStarted(r);
  if (!r.cursorKnown || r.cursorRow != row || r.cursorColumn != column) moveCursor(r, row, column);
  appendGlyph(*r.out, byte, r.utf8);
  if (column < r.width) {
    ++r.cursorColumn;
  } else {
    // Terminals differ on where the cursor stands after the last column.
    r.cursorKnown = false;
  }
}

void renderScroll(TerminalRenderer& r) {
  ensureStarted(r);
  if (hasScrollRegion(r)) {
    moveCursor(r, r.rows - 1, 1);
    r.out->push_back('\n');
  } else {
    moveCursor(r, 1, 1);
    *r.out += "\x1b[2K";
  }
}

void renderClear(TerminalRenderer& r) {
  ensureStarted(r);
  moveCursor(r, 1, 1);
  *r.out += "\x1b[2J";
}

void renderBlankWindow(TerminalRenderer& r) {
  ensureStarted(r);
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
