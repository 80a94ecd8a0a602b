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

// The bytes the usual field begins with: ordinary bytes but the space and a
// string field's quotation mark. No 0 is one, so that the 0 after the block
// is none either.
constexpr std::array<bool, 256> usualFirstBytes(bool numeric) {
  std::array<bool, 256> table = ordinaryBytes(numeric);
  table[' '] = false;
  if (!numeric) table['"'] = false;
  return table;
}
constexpr std::array<bool, 256> kUsualFirstInString = usualFirstBytes(false);
constexpr std::array<bool, 256> kUsualFirstInNumber = usualFirstBytes(true);
static_assert(!kUsualFirstInString[0] && !kUsualFirstInNumber[0]);

// The usual end of an unquoted field at `at`, after its ordinary bytes: the
// bytes it takes, 1 for a comma, 2 for CR LF, or 0 for any other end (for
// the scan's byte-wise rules). `at` may be the 0 after the block.
inline size_t usualEndAt(const std::uint8_t* at) {
  if (at[0] == ',') return 1;
  return at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// One field, by the rules of the header, read on from the channel's
// buffered bytes. The bytes the field keeps in the block are one run,
// [runStart, runEnd): bytes kept after a dropped one (an LF, a NUL) are
// moved up against the run, over the bytes handed out before them, which
// nothing reads again. Before the buffer is filled again the run is moved
// to `text`. So a field that lies in one block is the run, a view of the
// buffer, with no copy: the quick case, which the usual record always is.
// Where no rule applies to a stretch of bytes (the ordinary bytes of an
// unquoted field, the inside of a quoted one) the stretch is taken whole,
// found a word at a time.
//
// Its steps are inlined into the two ways in: the general scan keeps the
// scanner in registers, which the scan of a field that an LF or a NUL
// interrupts (the most common in a file with LF line ends) needs.
//
// With the quick ways off (see FieldReader::TEST_setQuickWays) every kept
// byte goes to `text` and every stretch is looked at a byte at a time: the
// same rules, the general way alone.
template <bool numeric_>
class FieldScanner {
 public:
  FieldScanner(InputChannel& channel, std::string& text, bool quickWays)
      : ch_(channel), text_(text), quickWays_(quickWays) {}

  // The field from its first byte on.
  std::string_view field() {
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEnd) raiseRunError(kInputPastEndOfFile);
    if (!numeric_ && byte == '"') {
      quoted();
    } else {
      unquoted(byte);
    }
    return finish();
  }

  // The field, when its first `n` bytes are the buffered ones, ordinary and
  // the first not a space nor a string field's quotation mark.
  std::string_view fieldAfterStretch(size_t n) {
    const std::span<const std::uint8_t> left = ch_.buffered();
    n = ordinaryFrom(left, n);
    runStart_ = left.data();
    runEnd_ = left.data() + n;
    ch_.consume(n);
    unquoted(read());
    return finish();
  }

 private:
  static constexpr const std::array<bool, 256>& kOrdinary = numeric_ ? kOrdinaryInNumber : kOrdinaryInString;

  // The field's bytes: the run, when they are all in it, else the text.
  [[gnu::always_inline]] std::string_view finish() {
    if (!gathered_) return {reinterpret_cast<const char*>(runStart_), static_cast<size_t>(runEnd_ - runStart_)};
    spillRun();
    return text_;
  }

  // The next byte, or the end; the run is moved to the text before the
  // buffer is filled again.
  [[gnu::always_inline]] int read() {
    if (ch_.buffered().empty() && runStart_ != runEnd_) spillRun();
    return ch_.nextByte();
  }

  // Keeps the byte that the last read returned.
  void keep() { keepFrom(ch_.buffered().data() - 1, 1); }
  // Keeps the `n` bytes at `at`, which the run may end just before, or not.
  [[gnu::always_inline]] void keepFrom(const std::uint8_t* at, size_t n) {
    if (!quickWays_) return append(at, n);
    if (runStart_ == runEnd_) {
      runStart_ = runEnd_ = at;
    } else if (at != runEnd_) {
      ch_.closeUp(runEnd_, at, n);
    }
    runEnd_ += n;
  }
  // How many of the bytes `left` begins with are ordinary: looked at a word
  // at a time, then a byte at a time past the control bytes that are
  // ordinary after all (a tab, say).
  size_t ordinaryStretch(std::span<const std::uint8_t> left) const {
    return ordinaryFrom(left, quickWays_ ? firstOf(left.data(), UnquotedEnds{numeric_}) : 0);
  }
  static size_t ordinaryFrom(std::span<const std::uint8_t> left, size_t n) {
    while (n < left.size() && kOrdinary[left[n]]) ++n;
    return n;
  }
  // Keeps the byte that the last read returned and the `n` buffered bytes
  // after it; returns the byte after them (as read does).
  [[gnu::always_inline]] int keepWith(size_t n) {
    keepFrom(ch_.buffered().data() - 1, n + 1);
    ch_.consume(n);
    return read();
  }

  void append(const std::uint8_t* bytes, size_t n) {
    if (!gathered_) text_.clear();
    if (text_.size() + n > kMaxFieldLength) raiseRunError(kIllegalFunctionCall);
    gathered_ = true;
    try {
      text_.append(reinterpret_cast<const char*>(bytes), n);
    } catch (const std::bad_alloc&) {
      raiseRunError(kOutOfStringSpace);
    }
  }
  void spillRun() {
    if (runStart_ != runEnd_) append(runStart_, static_cast<size_t>(runEnd_ - runStart_));
    runStart_ = runEnd_ = nullptr;
  }

  // The CR of a line end has been consumed; an LF right after it goes with it.
  void lineEnd() {
    const int byte = read();
    if (byte != kEnd && byte != '\n') ch_.unreadByte();
  }

  // After the field: `ended` is the byte that ended it (a comma, a space of a
  // numeric field, a closing quotation mark) or the end.
  [[gnu::always_inline]] void afterField(int ended) {
    if (ended == ',' || ended == kEnd) return;
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEnd || byte == ',') return;
    if (byte == '\r') return lineEnd();
    ch_.unreadByte();
  }

  void quoted() {
    keep();  // the opening mark
    int byte = read();
    for (;;) {
      if (byte == kEnd || byte == '"') return afterField(byte);
      if (byte == 0) {
        byte = read();
        continue;
      }
      const std::span<const std::uint8_t> left = ch_.buffered();
      byte = keepWith(quickWays_ ? firstOf(left.data(), QuotedEnds{}) : firstOfByBytes(left.data(), QuotedEnds{}));
    }
  }

  [[gnu::always_inline]] void unquoted(int byte) {
    for (;;) {
      if (byte == kEnd) return afterField(kEnd);
      if (byte == '\r') return lineEnd();
      if (byte == '\n') {
        if (numeric_) keep();
        byte = read();
        if (byte == '\r') byte = read();  // LF CR: the CR goes too
        continue;
      }
      if (byte == 0) {
        byte = read();
        continue;
      }
      if (byte == ',' || (numeric_ && byte == ' ')) return afterField(byte);
      byte = keepWith(ordinaryStretch(ch_.buffered()));
    }
  }

  InputChannel& ch_;
  std::string& text_;
  const bool quickWays_;
  const std::uint8_t* runStart_ = nullptr;
  const std::uint8_t* runEnd_ = nullptr;
  bool gathered_ = false;  // the field has bytes in the text
};

// `text` without the spaces it ends with.
[[gnu::always_inline]] inline std::string_view withoutTrailingSpaces(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// A string field's bytes as the read gives them: see readStringField.
[[gnu::always_inline]] inline std::string_view trimmedStringField(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    return text.substr(0, text.find('"'));
  }
  return withoutTrailingSpaces(text);
}

// What a read makes of a field's bytes: a string read trims them, a numeric
// read converts them, a scan alone keeps them. `ofStretch` is the same for
// the bytes of an unquoted field that begins with a byte of 0x21 or more
// other than the quotation mark, which have no leading blank to trim.
struct TrimmedString {
  [[gnu::always_inline]] std::string_view operator()(std::string_view text) const { return trimmedStringField(text); }
  [[gnu::always_inline]] std::string_view ofStretch(std::string_view text) const { return withoutTrailingSpaces(text); }
};
struct SingleNumber {
  float operator()(std::string_view text) const { return scanSingle(text); }
  float ofStretch(std::string_view text) const { return scanSingle(text); }
};
struct AsScanned {
  std::string_view operator()(std::string_view text) const { return text; }
  std::string_view ofStretch(std::string_view text) const { return text; }
};

// The general scan and its finish, out of line, so that the quick case
// below needs no frame of its own.
template <bool numeric, class Finish>
[[gnu::noinline]] auto scanInGeneral(InputChannel& ch, std::string& text, bool quickWays, Finish finish) {
  return finish(FieldScanner<numeric>(ch, text, quickWays).field());
}
template <bool numeric, class Finish>
[[gnu::noinline]] auto scanAfterStretch(InputChannel& ch, std::string& text, size_t n, Finish finish) {
  return finish(FieldScanner<numeric>(ch, text, true).fieldAfterStretch(n));
}

// The next field on `ch`. The usual one begins with an ordinary byte (not a
// space, nor the quotation mark of a string field), and the scan takes its
// stretch of ordinary bytes at once, a word at a time; when a comma or CR LF
// ends the stretch inside the block, that is all the scan would do, and the
// field is the stretch, its end taken with it. So is a string field in
// quotation marks whose closing mark has a comma or CR LF right after it.
// Counts those in `endedInBlock`. Returns `finish` of the field's bytes.
template <bool numeric, class Finish>
[[gnu::always_inline]] inline auto scanFieldOf(InputChannel& ch, std::string& text, bool quickWays,
                                               std::uint64_t& endedInBlock, Finish finish) {
  if (quickWays) {
    constexpr const std::array<bool, 256>& kUsualFirst = numeric ? kUsualFirstInNumber : kUsualFirstInString;
    const std::span<const std::uint8_t> left = ch.buffered();
    if (kUsualFirst[left.data()[0]]) [[likely]] {  // none when the block is used up: its 0 follows
      const size_t n = firstOf(left.data(), UnquotedEnds{numeric});
      if (const size_t ending = usualEndAt(left.data() + n)) [[likely]] {
        ch.consume(n + ending);
        ++endedInBlock;
        // The stretch stops at bytes below 0x20, so its first is a byte of 0x21 or more.
        return finish.ofStretch(std::string_view(reinterpret_cast<const char*>(left.data()), n));
      }
      return scanAfterStretch<numeric>(ch, text, n, finish);
    }
    if (!numeric && left.data()[0] == '"') {
      const size_t n = 1 + firstOf(left.data() + 1, QuotedEnds{});
      const std::uint8_t* const end = left.data() + n;  // the closing mark, or at most the 0 after the block
      const size_t ending = end[0] == '"' ? usualEndAt(end + 1) : 0;
      if (ending != 0) {
        ch.consume(n + 1 + ending);
        ++endedInBlock;
        // With the opening mark, as the scan keeps it.
        return finish(std::string_view(reinterpret_cast<const char*>(left.data()), n));
      }
    }
  }
  return scanInGeneral<numeric>(ch, text, quickWays, finish);
}

}  // namespace

FieldReader::FieldReader(int directoryFd) : directoryFd_(directoryFd) {}
FieldReader::~FieldReader() = default;
FieldReader::FieldReader(FieldReader&&) noexcept = default;
FieldReader& FieldReader::operator=(FieldReader&&) noexcept = default;

InputChannel& FieldReader::openChannel(int channel) {
  if (channel < 1 || channel > 255 || !channels_[static_cast<size_t>(channel)]) raiseRunError(kBadFileNameOrNumber);
  return *channels_[static_cast<size_t>(channel)];
}

InputChannel& FieldReader::readChannel() {
  if (current_ == nullptr) raiseRunError(kBadFileNameOrNumber);
  return *current_;
}

std::string_view FieldReader::TEST_scanField(bool numeric) {
  InputChannel& ch = readChannel();
  if (numeric) return scanFieldOf<true>(ch, fieldText_, quickWays_, fieldsEndedInBlock_, AsScanned{});
  return scanFieldOf<false>(ch, fieldText_, quickWays_, fieldsEndedInBlock_, AsScanned{});
}

bool FieldReader::TEST_inBuffer(int channel, std::string_view text) const {
  if (channel < 1 || channel > 255 || !channels_[static_cast<size_t>(channel)]) return false;
  return channels_[static_cast<size_t>(channel)]->holds(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                        text.size());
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

void beginRead(FieldReader& reader, int channel) { reader.current_ = &reader.openChannel(channel); }

std::string readStringField(FieldReader& reader) { return std::string(readStringFieldView(reader)); }

std::string_view readStringFieldView(FieldReader& reader) {
  return scanFieldOf<false>(reader.readChannel(), reader.fieldText_, reader.quickWays_, reader.fieldsEndedInBlock_,
                            TrimmedString{});
}

float readSingleField(FieldReader& reader) {
  return scanFieldOf<true>(reader.readChannel(), reader.fieldText_, reader.quickWays_, reader.fieldsEndedInBlock_,
                           SingleNumber{});
}

void endRead(FieldReader& reader) { reader.current_ = nullptr; }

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
  reader.current_ = nullptr;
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
