#include "console/console_printer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/terminal_renderer.h"
#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {

ConsolePrinter::ConsolePrinter() = default;
ConsolePrinter::~ConsolePrinter() = default;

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

void ConsolePrinter::initialize(PrinterSetup setup) {
  ConsolePrinter& p = *this;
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
  p.quickWays_ = true;
  p.plainAppends_ = p.outputRedirected_ && !p.glyphLines_;
  p.flushThreshold_ = !setup.outputRedirected || setup.glyphLines ? kTerminalFlushThreshold : kFlushThreshold;
  p.pending_.clear();
  p.pending_.reserve(p.flushThreshold_ + 512);
  initializeScreen(p.screen_, p.lineWidth_, rows, setup.startRow, setup.startColumn);
  p.screen_.renderer = nullptr;
  if (!p.outputRedirected_) {
    if (!p.renderer_) p.renderer_ = std::make_unique<TerminalRenderer>();
    startRenderer(*p.renderer_, &p.pending_, p.lineWidth_, rows, setup.utf8);
    p.screen_.renderer = p.renderer_.get();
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
    startBelowTheCursor(*p.renderer_);
  }
}

void ConsolePrinter::printItemInGeneral(std::string_view text) {
  if (!outputRedirected_) settleStart();
  if (startsNewLine(linePosition(), lineWidth_, text.size())) putByte(0x0D);
  if (plainAppends_ && isPlainText(text)) {
    pending_.append(text);
    redirectedPosition_ = static_cast<std::uint8_t>(redirectedPosition_ + text.size());
  } else if (!outputRedirected_) {
    displayText(screen_, text);
  } else {
    for (char c : text) putByte(static_cast<std::uint8_t>(c));
  }
  if (pending_.size() >= flushThreshold_) flushOutput();
}

void ConsolePrinter::moveToColumn(std::int16_t n) {
  if (!outputRedirected_) settleStart();
  const ColumnMove move = columnMove(linePosition(), lineWidth_, n);
  if (move.endsLine) endLine();
  if (move.spaces == 0) return;
  if (outputRedirected_) {
    pending_.append(static_cast<size_t>(move.spaces), ' ');
    redirectedPosition_ = static_cast<std::uint8_t>(redirectedPosition_ + move.spaces);
  } else {
    static constexpr std::array<char, 255> kSpaces = [] {
      std::array<char, 255> blanks{};
      blanks.fill(' ');
      return blanks;
    }();
    displayText(screen_, std::string_view(kSpaces.data(), static_cast<size_t>(move.spaces)));  // spaces < W <= 255
  }
}

// A cleared screen starts at its home: no start position is needed.
void ConsolePrinter::clearScreen() {
  ConsolePrinter& p = *this;
  p.learnStart_ = nullptr;
  clearDisplay(p.screen_);
}

void ConsolePrinter::putByte(std::uint8_t byte) {
  ConsolePrinter& p = *this;
  if (p.outputRedirected_) {
    p.putRedirected(byte);
  } else {
    p.settleStart();
    displayByte(p.screen_, byte);
  }
}

void ConsolePrinter::noteExternalLineEnd() {
  ConsolePrinter& p = *this;
  if (!p.outputRedirected_) p.settleStart();
  noteDisplayLineEnd(p.screen_);
}

// A terminal whose screen was lost after drawing began (resized, or the run
// was stopped) is set up again and shown the whole model; what was gathered
// for it since the last write is part of that.
void ConsolePrinter::redrawIfScreenLost() {
  ConsolePrinter& p = *this;
  if (p.outputRedirected_ || !p.renderer_->started || !p.takeScreenLost_ || !p.takeScreenLost_()) return;
  p.pending_.clear();
  redrawScreen(p.screen_);
}

// Hands the pending bytes to the sink and returns its result.
int ConsolePrinter::handOver() {
  ConsolePrinter& p = *this;
  p.redrawIfScreenLost();
  if (!p.outputRedirected_) renderCursor(*p.renderer_, p.screen_.row, p.screen_.column);
  if (p.pending_.empty()) return 0;
  const int err = p.sink_ && !p.outputDiscarded_ ? p.sink_(p.pending_.view()) : 0;
  p.pending_.clear();
  return err;
}

void ConsolePrinter::flushOutput() {
  if (const int err = handOver(); err != 0) {
    if (auto code = deviceFailureCode(err)) raiseRunError(*code);
  }
}

void ConsolePrinter::writeExternal(std::string_view bytes) {
  ConsolePrinter& p = *this;
  // Where the other writer starts, before it has moved the cursor.
  if (!p.outputRedirected_) p.settleStart();
  p.handOver();
  if (p.sink_ && !p.outputDiscarded_) p.sink_(bytes);
  if (!p.outputRedirected_) renderCursorLost(*p.renderer_);
}

void ConsolePrinter::discardOutput() {
  ConsolePrinter& p = *this;
  p.outputDiscarded_ = true;
  p.pending_.clear();
}

void ConsolePrinter::finish() {
  ConsolePrinter& p = *this;
  p.redrawIfScreenLost();
  if (!p.outputRedirected_) finishRenderer(*p.renderer_, p.screen_.row, p.screen_.column);
  p.handOver();
}

}  // namespace ranker
