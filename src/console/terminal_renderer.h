// Mirrors the screen model on a real terminal with a few standard control
// sequences, which xterm-like terminals, tmux, the Linux console and the
// terminals of dial-up and telnet systems all understand:
//
//   ESC [ r ; c H   cursor to row r, column c (line starts are always explicit,
//                   so the terminal's own automatic wrapping never matters)
//   ESC [ t ; b r   scroll region rows t..b: the text window; row R stays out
//   ESC [ r         scroll region back to the whole screen
//   ESC [ 2 J       blank the whole screen
//   ESC [ 2 K       blank the cursor's row
//   ESC [ 0 m       the terminal's default colours, in which everything is drawn
//   ESC [ n B       cursor down n rows, stopping at the bottom row (to reach it
//                   from a place that is not known)
//   CR              cursor to column 1
//   LF              on the region's bottom row: scroll the region up one row
//   BEL             the terminal's bell
//
// Every data byte is sent as its code page 437 glyph, never as itself: no byte
// of a data file can reach the terminal as a control character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/byte_buffer.h"

namespace ranker {

struct TerminalRenderer {
  ByteBuffer* out = nullptr;  // receives the bytes for the terminal
  int width = 80;
  int rows = 25;
  bool utf8 = false;     // glyphs in UTF-8; otherwise ASCII and a stand-in
  bool started = false;  // the scroll region has been set
  bool cursorKnown = false;
  int cursorRow = 1;
  int cursorColumn = 1;
  // The whole screen has been blanked: from then on every cell shows the
  // model's. Before, what the terminal shows is not known.
  bool screenCleared = false;
  // Where the terminal's cursor stands is not known: the first drawing ends
  // its line, takes it to the bottom row and starts a new line there (see
  // startBelowTheCursor).
  bool belowTheCursor = false;
  // Cells of one row from keptFrom to keptTo that stayed blank when the model
  // showed a blank on them: nothing was sent, and the terminal shows them
  // blank. The next glyph after them is reached with spaces or a move,
  // whichever is shorter. keptRow 0: none.
  int keptRow = 0;
  int keptFrom = 0;
  int keptTo = 0;
};

// REQUIRES: `out` outlives the renderer.
void startRenderer(TerminalRenderer& r, ByteBuffer* out, int width, int rows, bool utf8);

// The terminal's set-up (scroll region, colours) is to be sent again before
// the next drawing, and the cursor's place is unknown.
void restartRenderer(TerminalRenderer& r);
// The terminal's cursor stands at a place not known: at the start of a
// line, inside one, or past the end of the bottom row; the rows below its
// line are blank. The first drawing then ends the cursor's line, takes the
// cursor to the bottom row and starts a new line there, scrolling the whole
// screen up one row, so that row R-1 is blank, below every line that shows
// something, and row R-1, column 1 is where drawing may start without
// overwriting what the terminal shows.
void startBelowTheCursor(TerminalRenderer& r);
void renderGlyph(TerminalRenderer& r, int row, int column, std::uint8_t byte);
// The model showed a blank on a cell that was blank: once the screen has
// been cleared the terminal needs nothing; before, the blank is drawn.
void renderBlankKept(TerminalRenderer& r, int row, int column);
// renderGlyph and renderBlankKept for `n` cells from (row, column) on, all
// on that row: the same bytes for the terminal.
void renderGlyphs(TerminalRenderer& r, int row, int column, const std::uint8_t* bytes, size_t n);
void renderBlanksKept(TerminalRenderer& r, int row, int column, size_t n);
void renderScroll(TerminalRenderer& r);
void renderClear(TerminalRenderer& r);
void renderBlankWindow(TerminalRenderer& r);
void renderBell(TerminalRenderer& r);
// Another writer has moved the terminal's cursor.
void renderCursorLost(TerminalRenderer& r);
// Puts the visible cursor at (row, column); column W+1 shows on column W.
void renderCursor(TerminalRenderer& r, int row, int column);
// Gives the terminal its whole screen back and leaves the cursor at (row, column).
void finishRenderer(TerminalRenderer& r, int row, int column);

// How many of the `n` bytes from the first on are printable ASCII (0x20 to
// 0x7E), which are their own glyphs in either form; sixteen at a time with
// SSE2 (from 16 bytes on), else eight, the last ones overlapping bytes found
// printable already.
size_t printableAsciiPrefix(const std::uint8_t* bytes, size_t n);

// The bytes that show `byte` as a glyph: UTF-8 of its code page 437 glyph, or,
// for a terminal that does not expect UTF-8, the byte itself when it is
// printable ASCII (0x20-0x7E) and '?' otherwise (a blank cell, 0x00, is a space).
void appendGlyph(ByteBuffer& out, std::uint8_t byte, bool utf8);

}  // namespace ranker
