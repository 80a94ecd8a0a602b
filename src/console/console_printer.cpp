#include "console/console_printer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {

// On glyph lines (a dumb terminal) no control byte goes out, and the layout
// is that of redirected output: a tab is spaces to its stop, 0x0B and 0x0C
// are glyphs that start the count of the line's characters anew.
void ConsolePrinter::putRedirected(std::uint8_t byte) {
  ConsolePrinter& p = *this;
  switch (byte) {
    case 0x0A:
    case 0x0D:
      p.pending_ += "\r\n";
      p.redirectedPosition_ = 0;
      return;
    case 0x0B:
    case 0x0C:
      if (p.glyphLines_) {
        appendGlyph(p.pending_, byte, p.glyphsInUtf8_);
      } else {
        p.pending_.push_back(static_cast<char>(byte));
      }
      p.redirectedPosition_ = 0;
      return;
    case 0x09: {
      const auto stop = static_cast<std::uint8_t>((p.redirectedPosition_ / 8 + 1) * 8);
      if (p.glyphLines_) {
        p.pending_.append(static_cast<size_t>(static_cast<std::uint8_t>(stop - p.redirectedPosition_)), ' ');
      } else {
        p.pending_.push_back(static_cast<char>(byte));
      }
      p.redirectedPosition_ = stop;
      return;
    }
    default: break;
  }
  if (p.glyphLines_) {
    appendGlyph(p.pending_, byte, p.glyphsInUtf8_);
  } else {
    p.pending_.push_back(static_cast<char>(byte));
  }
  ++p.redirectedPosition_;
}

void initializePrinter(ConsolePrinter& p, PrinterSetup setup) {
  p.outputRedirected_ = setup.outputRedirected;
  p.lineWidth_ = std::clamp(setup.width, 1, 255);
  const int rows = std::clamp(setup.rows, 2, 255);
  p.redirectedPosition_ = 0;
  p.sink_ = std::move(setup.sink);
  p.outputDiscarded_ = false;
  p.glyphLines_ = setup.outputRedirected && setup.glyphLines;
  p.glyphsInUtf8_ = setup.utf8;
  p.takeScreenLost_ = std::move(setup.takeScreenLost);
  p.learnStart_ = setup.outputRedirected ? nullptr : std::move(setup.learnStart);
  p.flushThreshold_ = !setup.outputRedirected || setup.glyphLines ? kTerminalFlushThreshold : kFlushThreshold;
  p.pending_.clear();
  p.pending_.reserve(p.flushThreshold_ + 512);
  initializeScreen(p.screen_, p.lineWidth_, rows, setup.startRow, setup.startColumn);
  p.screen_.renderer = nullptr;
  if (!p.outputRedirected_) {
    startRenderer(p.renderer_, &p.pending_, p.lineWidth_, rows, setup.utf8);
    p.screen_.renderer = &p.renderer_;
  }
}

void ConsolePrinter::learnStartPosition() {
  ConsolePrinter& p = *this;
  const std::optional<DisplayPlace> place = std::exchange(p.learnStart_, nullptr)();
  const int rows = p.screen_.rows;
  if (place) {
    initializeScreen(p.screen_, p.lineWidth_, rows, std::clamp(place->row, 1, rows),
                     std::clamp(place->column, 1, p.lineWidth_));
  } else {
    initializeScreen(p.screen_, p.lineWidth_, rows, rows - 1, 1);
    startBelowTheCursor(p.renderer_);
  }
}

int linePosition(const ConsolePrinter& p) { return p.outputRedirected_ ? p.redirectedPosition_ : p.screen_.column - 1; }

void printItemInGeneral(ConsolePrinter& p, std::string_view text) {
  if (!p.outputRedirected_) p.settleStart();
  const int room = p.lineWidth_ - linePosition(p);
  if (static_cast<long>(text.size()) > room && linePosition(p) > 0) putByte(p, 0x0D);
  if (p.outputRedirected_ && !p.glyphLines_ && isPlainText(text)) {
    p.pending_.append(text);
    p.redirectedPosition_ = static_cast<std::uint8_t>(p.redirectedPosition_ + text.size());
  } else if (!p.outputRedirected_) {
    displayText(p.screen_, text);
  } else {
    for (char c : text) putByte(p, static_cast<std::uint8_t>(c));
  }
  if (p.pending_.size() >= p.flushThreshold_) flushOutput(p);
}

void moveToColumnInGeneral(ConsolePrinter& p, std::int16_t n) {
  if (!p.outputRedirected_) p.settleStart();
  int target = n >= 1 ? n - 1 : 0;
  if (target >= p.lineWidth_) target %= p.lineWidth_;
  if (linePosition(p) > target) putByte(p, 0x0D);
  const int spaces = target - linePosition(p);
  if (spaces <= 0) return;
  if (p.outputRedirected_) {
    p.pending_.append(static_cast<size_t>(spaces), ' ');
    p.redirectedPosition_ = static_cast<std::uint8_t>(p.redirectedPosition_ + spaces);
  } else {
    static constexpr std::array<char, 255> kSpaces = [] {
      std::array<char, 255> blanks{};
      blanks.fill(' ');
      return blanks;
    }();
    displayText(p.screen_, std::string_view(kSpaces.data(), static_cast<size_t>(spaces)));  // spaces < W <= 255
  }
}

// A cleared screen starts at its home: no start position is needed.
void clearScreen(ConsolePrinter& p) {
  p.learnStart_ = nullptr;
  clearDisplay(p.screen_);
}

void putByte(ConsolePrinter& p, std::uint8_t byte) {
  if (p.outputRedirected_) {
    p.putRedirected(byte);
  } else {
    p.settleStart();
    displayByte(p.screen_, byte);
  }
}

void noteExternalLineEnd(ConsolePrinter& p) {
  if (!p.outputRedirected_) p.settleStart();
  noteDisplayLineEnd(p.screen_);
}

// A terminal whose screen was lost after drawing began (resized, or the run
// was stopped) is set up again and shown the whole model; what was gathered
// for it since the last write is part of that.
void ConsolePrinter::redrawIfScreenLost() {
  ConsolePrinter& p = *this;
  if (p.outputRedirected_ || !p.renderer_.started || !p.takeScreenLost_ || !p.takeScreenLost_()) return;
  p.pending_.clear();
  redrawScreen(p.screen_);
}

// Hands the pending bytes to the sink and returns its result.
int ConsolePrinter::handOver() {
  ConsolePrinter& p = *this;
  p.redrawIfScreenLost();
  if (!p.outputRedirected_) renderCursor(p.renderer_, p.screen_.row, p.screen_.column);
  if (p.pending_.empty()) return 0;
  const int err = p.sink_ && !p.outputDiscarded_ ? p.sink_(p.pending_.view()) : 0;
  p.pending_.clear();
  return err;
}

void flushOutput(ConsolePrinter& p) {
  if (const int err = p.handOver(); err != 0) {
    if (auto code = deviceFailureCode(err)) raiseRunError(*code);
  }
}

void writeExternal(ConsolePrinter& p, std::string_view bytes) {
  // Where the other writer starts, before it has moved the cursor.
  if (!p.outputRedirected_) p.settleStart();
  p.handOver();
  if (p.sink_ && !p.outputDiscarded_) p.sink_(bytes);
  if (!p.outputRedirected_) renderCursorLost(p.renderer_);
}

void discardOutput(ConsolePrinter& p) {
  p.outputDiscarded_ = true;
  p.pending_.clear();
}

void finishPrinter(ConsolePrinter& p) {
  p.redrawIfScreenLost();
  if (!p.outputRedirected_) finishRenderer(p.renderer_, p.screen_.row, p.screen_.column);
  p.handOver();
}

}  // namespace ranker
