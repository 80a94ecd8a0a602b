#include "input/field_reader.h"

#include <array>
#include <new>
#include <optional>
#include <utility>

#include "errors/run_error.h"
#include "input/delimiter_scan.h"
#include "input/file_opening.h"
#include "input/input_channel.h"
#include "input/open_failure.h"
#include "numtext/number_scanner.h"

namespace ranker {
namespace {

constexpr int kEnd = kEndOfData;

// The bytes an unquoted field simply stores: all but the line ends, NUL,
// the delimiters and the end mark.
constexpr std::array<bool, 256> ordinaryBytes(bool spaceEnds) {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[static_cast<size_t>(b)] =
        b != '\r' && b != '\n' && b != 0 && b != ',' && b != 0x1A && !(spaceEnds && b == ' ');
  }
  return table;
}
constexpr std::array<bool, 256> kOrdinaryInString = ordinaryBytes(false);
constexpr std::array<bool, 256> kOrdinaryInNumber = ordinaryBytes(true);

// The general path: a field byte by byte, by the rules of the header.
struct FieldScanner {
  InputChannel& ch;
  std::string& text;
  bool numeric;

  const std::array<bool, 256>& ordinary() const { return numeric ? kOrdinaryInNumber : kOrdinaryInString; }

  int read() { return ch.nextByte(); }

  void append(std::string_view bytes) {
    if (text.size() + bytes.size() > kMaxFieldLength) raiseRunError(kIllegalFunctionCall);
    try {
      text.append(bytes);
    } catch (const std::bad_alloc&) {
      raiseRunError(kOutOfStringSpace);
    }
  }
  void store(int byte) {
    const char c = static_cast<char>(byte);
    append(std::string_view(&c, 1));
  }

  // Stores `byte` and the buffered bytes after it up to the first one the
  // scanner must look at, all at once.
  void storeRun(int byte) {
    store(byte);
    const std::span<const std::uint8_t> left = ch.buffered();
    size_t end = 0;
    while (end < left.size() && ordinary()[left[end]]) ++end;
    append(std::string_view(reinterpret_cast<const char*>(left.data()), end));
    ch.consume(end);
  }

  // The CR of a line end has been consumed; an LF right after it goes with it.
  void lineEnd() {
    const int byte = read();
    if (byte != kEnd && byte != '\n') ch.unreadByte();
  }

  // After the field: `ended` is the byte that ended it (a comma, a space of a
  // numeric field, a closing quotation mark) or the end.
  void afterField(int ended) {
    if (ended == ',' || ended == kEnd) return;
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEnd || byte == ',') return;
    if (byte == '\r') return lineEnd();
    ch.unreadByte();
  }

  void quoted() {
    store('"');
    for (;;) {
      const int byte = read();
      if (byte == kEnd || byte == '"') return afterField(byte);
      if (byte != 0) store(byte);
    }
  }

  void unquoted(int byte) {
    for (;;) {
      if (byte != kEnd && ordinary()[static_cast<size_t>(byte)]) {
        storeRun(byte);
        byte = read();
        continue;
      }
      if (byte == kEnd) return afterField(kEnd);
      if (byte == '\r') return lineEnd();
      if (byte == '\n') {
        if (numeric) store(byte);
        byte = read();
        if (byte == '\r') byte = read();  // LF CR: the CR goes too
        continue;
      }
      if (byte == 0) {
        byte = read();
        continue;
      }
      if (byte == ',' || (numeric && byte == ' ')) return afterField(byte);
      store(byte);
      byte = read();
    }
  }

  void field() {
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEnd) raiseRunError(kInputPastEndOfFile);
    if (!numeric && byte == '"') return quoted();
    unquoted(byte);
  }
};

// The index of the first byte from `from` on that is not ordinary, or the end.
size_t ordinaryRunEnd(std::span<const std::uint8_t> bytes, size_t from, bool numeric) {
  const auto& ordinary = numeric ? kOrdinaryInNumber : kOrdinaryInString;
  size_t i = firstDelimiterLike(bytes.data(), from, bytes.size(), numeric);
  while (i < bytes.size() && ordinary[bytes[i]]) ++i;  // control bytes that are ordinary after all
  return i;
}

// After the mark that ends a field at `mark` (a space of a numeric field, a
// closing quotation mark): spaces, then a comma or a line end that go with
// the field, or the byte that the next field begins with. Where the bytes
// go on, or 0 when the buffered bytes do not show it.
size_t afterClosingMark(std::span<const std::uint8_t> bytes, size_t mark) {
  size_t after = mark + 1;
  while (after < bytes.size() && bytes[after] == ' ') ++after;
  if (after == bytes.size() || bytes[after] == 0x1A) return 0;
  if (bytes[after] == ',') return after + 1;
  if (bytes[after] == '\r') return afterLineEnd(bytes, after);
  return after;
}

// Where the bytes after a field that ends at `end` (a comma, a CR, a space
// of a numeric field) go on, or 0 when the buffered bytes do not show it.
size_t afterFieldEnd(std::span<const std::uint8_t> bytes, size_t end) {
  if (bytes[end] == ',') return end + 1;
  if (bytes[end] == '\r') return afterLineEnd(bytes, end);
  if (bytes[end] != ' ') return 0;
  return afterClosingMark(bytes, end);
}

// A quoted string field from its opening mark at `open`: its bytes (the
// opening mark and what follows it up to the closing one, as the general
// path gathers them) and where the bytes go on; consumed 0 when the field
// holds a NUL (which the general path drops) or the end mark, or its end is
// not among the bytes.
FieldInBlock quotedField(std::span<const std::uint8_t> bytes, size_t open) {
  size_t close = open + 1;
  while (close < bytes.size() && bytes[close] != '"') {
    if (bytes[close] == 0 || bytes[close] == 0x1A) return {};
    ++close;
  }
  if (close == bytes.size()) return {};
  const size_t next = afterClosingMark(bytes, close);
  if (next == 0) return {};
  return {std::string_view(reinterpret_cast<const char*>(bytes.data()) + open, close - open), next};
}

}  // namespace

FieldInBlock fieldInBlock(std::span<const std::uint8_t> bytes, bool numeric) {
  size_t start = 0;
  while (start < bytes.size() && bytes[start] == ' ') ++start;
  if (start == bytes.size()) return {};
  if (!numeric && bytes[start] == '"') return quotedField(bytes, start);
  const size_t end = ordinaryRunEnd(bytes, start, numeric);
  if (end == bytes.size()) return {};
  const size_t next = afterFieldEnd(bytes, end);
  if (next == 0) return {};
  return {std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start), next};
}

FieldReader::FieldReader(int directoryFd) : directoryFd_(directoryFd) {}
FieldReader::~FieldReader() = default;
FieldReader::FieldReader(FieldReader&&) noexcept = default;
FieldReader& FieldReader::operator=(FieldReader&&) noexcept = default;

InputChannel& FieldReader::openChannel(int channel) {
  if (channel < 1 || channel > 255 || !channels_[static_cast<size_t>(channel)]) raiseRunError(kBadFileNameOrNumber);
  return *channels_[static_cast<size_t>(channel)];
}

std::string_view FieldReader::scanField(FieldKind kind, bool quick) {
  InputChannel& ch = openChannel(currentChannel_);
  const bool numeric = kind == FieldKind::numeric;
  if (quick && !ch.endReached()) {
    if (const FieldInBlock field = fieldInBlock(ch.buffered(), numeric); field.consumed != 0) {
      ch.consume(field.consumed);
      return field.text;
    }
  }
  fieldText_.clear();
  FieldScanner{ch, fieldText_, numeric}.field();
  return fieldText_;
}

void openForInput(FieldReader& reader, std::string_view name, int channel) {
  if (name.empty()) raiseRunError(kBadFileNameOrNumber);
  const bool device = isDeviceName(name);
  if (!device && !isValidFileName(name)) raiseRunError(kBadFileName);
  if (channel < 1 || channel > 255) raiseRunError(kBadFileNameOrNumber);
  auto& slot = reader.channels_[static_cast<size_t>(channel)];
  if (slot) raiseRunError(kFileAlreadyOpen);
  if (device) raiseRunError(kDeviceUnavailable);
  // The channel's memory first: a file once open is never left behind.
  std::unique_ptr<InputChannel> opened;
  try {
    opened = std::make_unique<InputChannel>();
  } catch (const std::bad_alloc&) {
    raiseRunError(kOutOfMemory);
  }
  const OpenedFile file = openDataFile(reader.directoryFd_, name);
  if (file.failure != 0) raiseRunError(file.failure);
  opened->attach(file.handle, file.identity, reader.waitingStep_);
  slot = std::move(opened);
}

void setWaitingStep(FieldReader& reader, std::function<void()> step) { reader.waitingStep_ = std::move(step); }

void beginRead(FieldReader& reader, int channel) {
  reader.openChannel(channel);
  reader.currentChannel_ = channel;
}

std::string readStringField(FieldReader& reader) { return std::string(readStringFieldView(reader)); }

namespace {

// A string field's bytes as the read gives them: see readStringField.
std::string_view trimmedStringField(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    return text.substr(0, text.find('"'));
  }
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

std::string_view readStringFieldView(FieldReader& reader) {
  return trimmedStringField(reader.scanField(FieldReader::FieldKind::string, true));
}

float readSingleField(FieldReader& reader) {
  return scanSingle(reader.scanField(FieldReader::FieldKind::numeric, true));
}

std::string_view readStringFieldViewInGeneral(FieldReader& reader) {
  return trimmedStringField(reader.scanField(FieldReader::FieldKind::string, false));
}

float readSingleFieldInGeneral(FieldReader& reader) {
  return scanSingle(reader.scanField(FieldReader::FieldKind::numeric, false));
}

void endRead(FieldReader& reader) { reader.currentChannel_ = 0; }

std::optional<FileIdentity> channelFileIdentity(const FieldReader& reader, int channel) {
  if (channel < 1 || channel > 255 || !reader.channels_[static_cast<size_t>(channel)]) return std::nullopt;
  return reader.channels_[static_cast<size_t>(channel)]->fileIdentity();
}

bool atEndOfFile(FieldReader& reader, int channel) {
  InputChannel& ch = reader.openChannel(channel);
  if (ch.nextByte() == kEnd) return true;
  ch.unreadByte();
  return false;
}

void closeAll(FieldReader& reader) {
  reader.currentChannel_ = 0;
  int failure = 0;
  for (auto& slot : reader.channels_) {
    if (!slot) continue;
    // The channel is released whatever the close says.
    const int err = slot->close();
    if (failure == 0) failure = err;
    slot.reset();
  }
  if (failure != 0) raiseRunError(readFailureCode(failure));
}

}  // namespace ranker
