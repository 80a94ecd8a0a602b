#include "console/console_printer.h"

#include <algorithm>
#include <utility>

#include "console/terminal_probe.h"
#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {
namespace {

// On glyph lines (a dumb terminal) no control byte goes out: a tab is
// spaces to its stop, 0x0B and 0x0C are glyphs like every other byte.
void putRedirected(ConsolePrinter& p, std::uint8_t byte) {
  switch (byte) {
    case 0x0A:
    case 0x0D:
      p.pending += "\r\n";
      p.redirectedPosition = 0;
      return;
    case 0x0B:
    case 0x0C:
      if (p.glyphLines) break;
      p.pending.push_back(static_cast<char>(byte));
      p.redirectedPosition = 0;
      return;
    case 0x09: {
      const auto stop = static_cast<std::uint8_t>((p.redirectedPosition / 8 + 1) * 8);
      if (p.glyphLines) {
        p.pending.append(static_cast<size_t>(static_cast<std::uint8_t>(stop - p.redirectedPosition)), ' ');
      } else {
        p.pending.push_back(static_cast<char>(byte));
      }
      p.redirectedPosition = stop;
      return;
    }
    default:
      break;
  }
  if (p.glyphLines) {
    appendGlyph(p.pending, byte, p.glyphsInUtf8);
  } else {
    p.pending.push_back(static_cast<char>(byte));
  }
  ++p.redirectedPosition;
}

}  // namespace

void initializePrinter(ConsolePrinter& p, PrinterSetup setup) {
  p.outputRedirected = setup.outputRedirected;
  p.lineWidth = std::clamp(setup.width, 1, 255);
  const int rows = std::clamp(setup.rows, 2, 255);
  p.redirectedPosition = 0;
  p.sink = std::move(setup.sink);
  p.outputDiscarded = false;
  p.glyphLines = setup.outputRedirected && setup.glyphLines;
  p.glyphsInUtf8 = setup.utf8;
  p.pending.clear();
  p.pending.reserve(kFlushThreshold + 512);
  initializeScreen(p.screen, p.lineWidth, rows, setup.startRow, setup.startColumn);
  p.screen.renderer = nullptr;
  if (!p.outputRedirected) {
    startRenderer(p.renderer, &p.pending, p.lineWidth, rows, setup.utf8);
    p.screen.renderer = &p.renderer;
  }
}

int linePosition(const ConsolePrinter& p) {
  return p.outputRedirected ? p.redirectedPosition : p.screen.column - 1;
}

void printItemInGeneral(ConsolePrinter& p, std::string_view text) {
  const int room = p.lineWidth - linePosition(p);
  if (static_cast<long>(text.size()) > room && linePosition(p) > 0) putByte(p, 0x0D);
  if (p.outputRedirected && !p.glyphLines && isPlainText(text)) {
    p.pending.append(text);
    p.redirectedPosition = static_cast<std::uint8_t>(p.redirectedPosition + text.size());
  } else {
    for (char c : text) putByte(p, static_cast<std::uint8_t>(c));
  }
  if (p.pending.size() >= kFlushThreshold) flushOutput(p);
}

void moveToColumnInGeneral(ConsolePrinter& p, std::int16_t n) {
  int target = n >= 1 ? n - 1 : 0;
  if (target >= p.lineWidth) target %= p.lineWidth;
  if (linePosition(p) > target) putByte(p, 0x0D);
  const int spaces = target - linePosition(p);
  if (spaces <= 0) return;
  if (p.outputRedirected) {
    p.pending.append(static_cast<size_t>(spaces), ' ');
    p.redirectedPosition = static_cast<std::uint8_t>(p.redirectedPosition + spaces);
  } else {
    for (int i = 0; i < spaces; ++i) putByte(p, 0x20);
  }
}

void clearScreen(ConsolePrinter& p) { clearDisplay(p.screen); }

void putByte(ConsolePrinter& p, std::uint8_t byte) {
  if (p.outputRedirected) {
    putRedirected(p, byte);
  } else {
    displayByte(p.screen, byte);
  }
}

void noteExternalLineEnd(ConsolePrinter& p) { noteDisplayLineEnd(p.screen); }

namespace {

// A terminal whose screen was lost after drawing began (resized, or the run
// was stopped) is set up again and shown the whole model; what was gathered
// for it since the last write is part of that.
void redrawIfScreenLost(ConsolePrinter& p) {
  if (p.outputRedirected || !p.renderer.started || !takeTerminalScreenLost()) return;
  p.pending.clear();
  redrawScreen(p.screen);
}

// Hands the pending bytes to the sink and returns its result.
int handOver(ConsolePrinter& p) {
  redrawIfScreenLost(p);
  if (!p.outputRedirected) renderCursor(p.renderer, p.screen.row, p.screen.column);
  if (p.pending.empty()) return 0;
  const int err = p.sink && !p.outputDiscarded ? p.sink(p.pending.view()) : 0;
  p.pending.clear();
  return err;
}

}  // namespace

void flushOutput(ConsolePrinter& p) {
  if (const int err = handOver(p); err != 0) {
    if (auto code = deviceFailureCode(err)) raiseRunError(*code);
  }
}

void writeExternal(ConsolePrinter& p, std::string_view bytes) {
  handOver(p);
  if (p.sink && !p.outputDiscarded) p.sink(bytes);
  if (!p.outputRedirected) renderCursorLost(p.renderer);
}

void discardOutput(ConsolePrinter& p) {
  p.outputDiscarded = true;
  p.pending.clear();
}

void finishPrinter(ConsolePrinter& p) {
  redrawIfScreenLost(p);
  if (!p.outputRedirected) finishRenderer(p.renderer, p.screen.row, p.screen.column);
  handOver(p);
}

}  // namespace ranker
