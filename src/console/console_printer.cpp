#include "console/console_printer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "errors/device_failure.h"
#include "errors/run_error.h"

namespace ranker {
namespace {

// Large enough to make writes cheap, small enough to keep memory flat.
constexpr size_t kFlushThreshold = 1 << 16;

void putRedirected(ConsolePrinter& p, std::uint8_t byte) {
  switch (byte) {
    case 0x0A:
    case 0x0D:
      p.pending += "\r\n";
      p.redirectedPosition = 0;
      break;
    case 0x0B:
    case 0x0C:
      p.pending.push_back(static_cast<char>(byte));
      p.redirectedPosition = 0;
      break;
    case 0x09:
      p.pending.push_back(static_cast<char>(byte));
      p.redirectedPosition = static_cast<std::uint8_t>((p.redirectedPosition / 8 + 1) * 8);
      break;
    default:
      p.pending.push_back(static_cast<char>(byte));
      ++p.redirectedPosition;
  }
}

void flushIfLarge(ConsolePrinter& p) {
  if (p.pending.size() >= kFlushThreshold) flushOutput(p);
}

}  // namespace

void initializePrinter(ConsolePrinter& p, PrinterSetup setup) {
  p.outputRedirected = setup.outputRedirected;
  p.lineWidth = std::clamp(setup.width, 1, 255);
  const int rows = std::clamp(setup.rows, 2, 255);
  p.redirectedPosition = 0;
  p.sink = std::move(setup.sink);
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

// Whether any byte of the word lies in 0x09-0x0D. Each byte is tested on its
// own (nothing carries between bytes): below 0x80, and 9 <= low 7 bits <= 13.
constexpr bool hasLayoutByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t low = word & (kOnes * 0x7F);
  return (((kOnes * (127 + 14) - low) & ~word & (low + kOnes * (127 - 8))) & (kOnes * 0x80)) != 0;
}

// Whether every byte of `text` is written unchanged and counts one position
// on redirected output: 0x09-0x0D are the only bytes that do not.
bool isPlainText(std::string_view text) {
  const char* bytes = text.data();
  const size_t size = text.size();
  std::uint64_t word;
  if (size >= 8) {
    // Whole words, the last one overlapping the one before.
    for (size_t i = 0;; i += 8) {
      if (i > size - 8) i = size - 8;
      std::memcpy(&word, bytes + i, sizeof word);
      if (hasLayoutByte(word)) return false;
      if (i == size - 8) return true;
    }
  }
  word = 0;  // a zero byte is plain
  std::memcpy(&word, bytes, size);
  return !hasLayoutByte(word);
}

void printItem(ConsolePrinter& p, std::string_view text) {
  const int room = p.lineWidth - linePosition(p);
  if (static_cast<long>(text.size()) > room && linePosition(p) > 0) endLine(p);
  if (p.outputRedirected && isPlainText(text)) {
    p.pending.append(text);
    p.redirectedPosition = static_cast<std::uint8_t>(p.redirectedPosition + text.size());
  } else {
    for (char c : text) putByte(p, static_cast<std::uint8_t>(c));
  }
  flushIfLarge(p);
}

void printLine(ConsolePrinter& p, std::string_view text) {
  printItem(p, text);
  endLine(p);
}

void endLine(ConsolePrinter& p) { putByte(p, 0x0D); }

void moveToColumn(ConsolePrinter& p, std::int16_t n) {
  int target = n >= 1 ? n - 1 : 0;
  if (target >= p.lineWidth) target %= p.lineWidth;
  if (linePosition(p) > target) endLine(p);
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

void flushOutput(ConsolePrinter& p) {
  if (!p.outputRedirected) renderCursor(p.renderer, p.screen.row, p.screen.column);
  if (p.pending.empty()) return;
  int err = p.sink ? p.sink(p.pending) : 0;
  p.pending.clear();
  if (err != 0) {
    if (auto code = deviceFailureCode(err)) raiseRunError(*code);
  }
}

void writeExternal(ConsolePrinter& p, std::string_view bytes) {
  flushOutput(p);
  if (p.sink) p.sink(bytes);
  if (!p.outputRedirected) renderCursorLost(p.renderer);
}

void finishPrinter(ConsolePrinter& p) {
  if (!p.outputRedirected) finishRenderer(p.renderer, p.screen.row, p.screen.column);
  flushOutput(p);
}

}  // namespace ranker
