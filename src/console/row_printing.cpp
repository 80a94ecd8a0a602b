#include <array>
#include <cstring>

#include "console/console_printer.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"

namespace ranker {
namespace {

constexpr size_t kMaxDisplayLines = 32;

// What the terminal is sent for a row of `length` bytes (line ends
// included) in `pieces` pieces on `lines` lines, at most, by either way:
// each cell's glyph in UTF-8 (3 bytes) or a space; a cursor move (10 bytes)
// before each piece, each line, and each run of glyphs after a stretch of
// blanks (more than 16 of them, as the screen model draws fewer over); a
// scroll (11) for each line; the start of the drawing (13) once.
constexpr size_t displayBytesAtMost(size_t length, size_t pieces, size_t lines) {
  return 3 * length + 10 * (pieces + 1 + length / 17 + lines) + 11 * lines + 13;
}

}  // namespace

bool ConsolePrinter::showRowOnDisplay(std::string_view row, size_t pieces) {
  // The row's lines, each followed by the line end the pieces one at a time
  // put there (a CR, which the display takes as a new line). The texts hold
  // no line end: a CR is one the row broke, and an LF follows it.
  const auto width = static_cast<size_t>(lineWidth_);
  std::array<const char*, kMaxDisplayLines + 1> starts;
  size_t lines = 0;
  const char* const end = row.data() + row.size();
  for (const char* from = row.data();;) {
    if (lines == kMaxDisplayLines) return false;
    starts[lines++] = from;
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    if (static_cast<size_t>(cr - from) > width) return false;
    from = cr + 2;
    if (from == end) break;
  }
  // The pieces one at a time hand the pending bytes on inside the row that
  // brings them to the threshold: that row is theirs.
  if (pending_.size() + displayBytesAtMost(row.size(), pieces, lines) >= flushThreshold_) return false;
  starts[lines] = end;
  for (size_t i = 0; i < lines; ++i) {
    displayPlainText(screen_, std::string_view(starts[i], static_cast<size_t>(starts[i + 1] - 2 - starts[i])));
    newDisplayLine(screen_);  // what putByte makes of the CR of a line end
  }
  return true;
}

}  // namespace ranker
