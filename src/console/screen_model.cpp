#include "console/screen_model.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "bytes/byte_words.h"
#include "console/kept_blanks.h"
#include "console/terminal_renderer.h"

namespace ranker {
namespace {

constexpr std::uint8_t kBlank = 0x20;

int windowBottom(const ScreenModel& s) { return s.rows - 1; }

// Where the cells of row `row` (from 1) are stored.
size_t rowOffset(const ScreenModel& s, int row) {
  const int stored = row == s.rows ? s.rows - 1 : (s.top + row - 1) % windowBottom(s);
  return static_cast<size_t>(stored) * static_cast<size_t>(s.width);
}

void blankRows(ScreenModel& s, int first, int last) {
  for (int row = first; row <= last; ++row) {
    std::fill_n(s.cells.begin() + static_cast<long>(rowOffset(s, row)), s.width, kBlank);
  }
}

void scrollWindow(ScreenModel& s) {
  // The stored row that was the window's first is its last now, blanked.
  const auto offset = static_cast<size_t>(s.top) * static_cast<size_t>(s.width);
  s.top = s.top + 1 == windowBottom(s) ? 0 : s.top + 1;
  std::memset(s.cells.data() + offset, kBlank, static_cast<size_t>(s.width));
  if (s.renderer) renderScroll(*s.renderer);
}

// The first byte shown, line end or clearing performs a scroll left pending
// by a start on the bottom row.
void performPendingScroll(ScreenModel& s) {
  if (!s.scrollPending) return;
  s.scrollPending = false;
  scrollWindow(s);
}

void advanceLine(ScreenModel& s) {
  s.column = 1;
  if (s.row < windowBottom(s)) {
    ++s.row;
  } else {
    scrollWindow(s);
  }
}

// Spaces, at least one, up to the next tab stop: a column 1 more than a
// multiple of 8. A display of fewer than 8 columns has no such column past
// column 1, so there the end of a line (column W + 1) is a stop as well.
void tabToStop(ScreenModel& s) {
  const bool lineEndIsAStop = s.width < 8;
  do {
    showByte(s, kBlank);
  } while ((s.column - 1) % 8 != 0 && !(lineEndIsAStop && s.column == s.width + 1));
}

}  // namespace

void redrawScreen(ScreenModel& s) {
  if (!s.renderer) return;
  TerminalRenderer& r = *s.renderer;
  restartRenderer(r);
  renderClear(r);
  for (int row = 1; row <= s.rows; ++row) {
    for (int column = 1; column <= s.width; ++column) {
      const std::uint8_t cell = s.cells[rowOffset(s, row) + static_cast<size_t>(column - 1)];
      if (cell != kBlank) renderGlyph(r, row, column, cell);
    }
  }
}

void initializeScreen(ScreenModel& s, int width, int rows, int startRow, int startColumn) {
  s.width = width;
  s.rows = rows;
  s.cells.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), kBlank);
  s.top = 0;
  s.scrollPending = startRow >= rows;
  s.row = std::clamp(startRow, 1, rows - 1);
  s.column = std::clamp(startColumn, 1, width);
}

void showByte(ScreenModel& s, std::uint8_t byte) {
  performPendingScroll(s);
  if (s.column > s.width) advanceLine(s);
  std::uint8_t& cell = s.cells[rowOffset(s, s.row) + static_cast<size_t>(s.column - 1)];
  const bool keptBlank = byte == kBlank && cell == kBlank;
  cell = byte;
  if (s.renderer) {
    if (keptBlank) {
      renderBlankKept(*s.renderer, s.row, s.column);
    } else {
      renderGlyph(*s.renderer, s.row, s.column, byte);
    }
  }
  ++s.column;
}

void newDisplayLine(ScreenModel& s) {
  performPendingScroll(s);
  advanceLine(s);
}

void displayByte(ScreenModel& s, std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      if (s.renderer) renderBell(*s.renderer);
      return;
    case 0x09: tabToStop(s); return;
    case 0x0A:
    case 0x0D: newDisplayLine(s); return;
    case 0x0B:
      s.row = 1;
      s.column = 1;
      return;
    case 0x0C:
      performPendingScroll(s);
      blankRows(s, 1, windowBottom(s));
      if (s.renderer) renderBlankWindow(*s.renderer);
      s.row = 1;
      s.column = 1;
      return;
    case 0x1C:  // right
      if (s.column < s.width) {
        ++s.column;
      } else if (s.row < windowBottom(s)) {
        ++s.row;
        s.column = 1;
      }
      return;
    case 0x1D:  // left
      if (s.column > 1) {
        --s.column;
      } else if (s.row > 1) {
        --s.row;
        s.column = s.width;
      }
      return;
    case 0x1E:  // up
      if (s.row > 1) --s.row;
      return;
    case 0x1F:  // down
      if (s.row < windowBottom(s)) ++s.row;
      return;
    default: showByte(s, byte);
  }
}

namespace {

// The bytes displayByte acts on; every other byte it shows.
constexpr std::array<bool, 256> kActsOnDisplay = [] {
  std::array<bool, 256> acts{};
  for (int b : {0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0x1F}) acts[static_cast<size_t>(b)] = true;
  return acts;
}();

// Blanks on blank cells between two glyphs of a run that are drawn anyway:
// over this many the renderer would reach the next glyph with as many
// spaces (it sends spaces up to 16 bytes longer than a cursor move, and a
// move takes at least 3).
constexpr size_t kBlanksDrawnInARun = 16;

// showByte for each of `n` bytes that fit on the current line from the
// position on: blanks on blank cells are kept, the rest drawn in runs.
void showRun(ScreenModel& s, const std::uint8_t* bytes, size_t n) {
  std::uint8_t* cells = &s.cells[rowOffset(s, s.row) + static_cast<size_t>(s.column - 1)];
  if (s.renderer == nullptr) {
    std::memcpy(cells, bytes, n);
  } else {
    RunBlanks run;
    runBlanks(bytes, cells, n, run);
    if (!run.hasKeptEight(n)) {
      // No stretch of kept blanks is long enough to part the glyphs: those
      // before the first drawn byte are kept, so are those after the last,
      // and all between are drawn together, as the loop below would find.
      const size_t first = run.nextDrawn(0);
      const size_t end = run.afterLastDrawn(n);
      if (first > 0) renderBlanksKept(*s.renderer, s.row, s.column, first);
      if (first < n) {
        std::memcpy(cells + first, bytes + first, end - first);
        renderGlyphs(*s.renderer, s.row, s.column + static_cast<int>(first), bytes + first, end - first);
        if (end < n) renderBlanksKept(*s.renderer, s.row, s.column + static_cast<int>(end), n - end);
      }
    } else {
      for (size_t k = 0; k < n;) {
        size_t j = k;
        if (!run.isDrawn(k)) {
          j = run.nextDrawn(k);
          renderBlanksKept(*s.renderer, s.row, s.column + static_cast<int>(k), j - k);
        } else {
          // Glyphs, and short stretches of kept blanks with glyphs after them.
          for (;;) {
            j = run.nextKept(j);
            const size_t blanks = run.nextDrawn(j);
            if (blanks == n || blanks - j > kBlanksDrawnInARun) break;
            j = blanks;
          }
          std::memcpy(cells + k, bytes + k, j - k);
          renderGlyphs(*s.renderer, s.row, s.column + static_cast<int>(k), bytes + k, j - k);
        }
        k = j;
      }
    }
  }
  s.column += static_cast<int>(n);
}

}  // namespace

bool mayActOnDisplay(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (byte_words::bytesBelow(byte_words::loadWord(text.data() + i), 0x20) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<std::uint8_t>(text[i]) < 0x20) return true;
  }
  return false;
}

void displayPlainText(ScreenModel& s, std::string_view text) {
  assert(!mayActOnDisplay(text));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // Only shown bytes: runs to the ends of lines.
  for (size_t i = 0; i < text.size();) {
    performPendingScroll(s);
    if (s.column > s.width) advanceLine(s);
    const size_t n = std::min(static_cast<size_t>(s.width - s.column + 1), text.size() - i);
    showRun(s, bytes + i, n);
    i += n;
  }
}

void displayText(ScreenModel& s, std::string_view text) {
  if (!mayActOnDisplay(text)) return displayPlainText(s, text);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (kActsOnDisplay[bytes[i]]) {
      displayByte(s, bytes[i++]);
      continue;
    }
    performPendingScroll(s);
    if (s.column > s.width) advanceLine(s);
    const size_t room = static_cast<size_t>(s.width - s.column + 1);
    size_t n = 0;
    while (n < room && i + n < text.size() && !kActsOnDisplay[bytes[i + n]]) ++n;
    showRun(s, bytes + i, n);
    i += n;
  }
}

void clearDisplay(ScreenModel& s) {
  s.scrollPending = false;
  blankRows(s, 1, s.rows);
  if (s.renderer) renderClear(*s.renderer);
  s.row = 1;
  s.column = 1;
}

void noteDisplayLineEnd(ScreenModel& s) {
  s.column = 1;
  if (s.row < windowBottom(s)) ++s.row;
  if (s.renderer) renderCursorLost(*s.renderer);
}

std::uint8_t cellAt(const ScreenModel& s, int row, int column) {
  return s.cells[rowOffset(s, row) + static_cast<size_t>(column - 1)];
}

std::string rowText(const ScreenModel& s, int row) {
  auto begin = s.cells.begin() + static_cast<long>(rowOffset(s, row));
  return std::string(begin, begin + s.width);
}

}  // namespace ranker
