#include "input/field_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <utility>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "run/error_routes.h"
#include "errors/run_error.h"
#include "input/delimiter_scan.h"
#include "input/open_failure.h"
#include "numtext/number_scanner.h"

namespace ranker {
namespace {

constexpr int kEnd = -1;

enum class FieldKind { kString, kNumeric };

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool isDeviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                  "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](std::string_view device) { return equalsIgnoringCase(name.substr(0, 4), device); });
}

bool isValidFileName(std::string_view name) {
  return name.find_first_of(std::string_view("*?\0", 3)) == std::string_view::npos;
}

// --- byte source -------------------------------------------------------------

// One read of a block to `to`: the bytes it got, or -1 with errno set.
ssize_t readBlock(InputChannel& ch, std::uint8_t* to) {
  ssize_t got;
  do {
    got = ::read(ch.fileHandle, to, kReadBlockSize);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Reads the next block; false at the end of the file. A read made ahead that
// found the end or failed tells it now, instead of a new read.
[[gnu::noinline]] bool refill(InputChannel& ch) {
  if (ch.outcomeAhead != 0) {
    const int outcome = ch.outcomeAhead;
    ch.outcomeAhead = 0;
    if (outcome > 0) raiseRunError(readFailureCode(outcome));
    ch.endReached = true;
    return false;
  }
  const ssize_t got = readBlock(ch, ch.readBuffer.data());
  if (got < 0) raiseRunError(readFailureCode(errno));
  if (got == 0) {
    ch.endReached = true;
    return false;
  }
  ch.bufferCount = static_cast<std::uint16_t>(got);
  ch.bufferPosition = 0;
  return true;
}

inline int nextByte(InputChannel& ch) {
  if (ch.endReached) return kEnd;
  if (ch.bufferPosition == ch.bufferCount && !refill(ch)) return kEnd;
  const std::uint8_t byte = ch.readBuffer[ch.bufferPosition++];
  if (byte == 0x1A) {
    --ch.bufferPosition;  // the end mark stays unread
    ch.endReached = true;
    return kEnd;
  }
  return byte;
}

// REQUIRES: the last nextByte on `ch` returned a byte.
void unreadByte(InputChannel& ch) { --ch.bufferPosition; }

// --- field scanner -------------------------------------------------------------

// The bytes an unquoted field simply stores: all but the line ends, NUL,
// the delimiters and the end mark.
constexpr std::array<bool, 256> ordinaryBytes(bool spaceEnds) {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[static_cast<size_t>(b)] = b != '\r' && b != '\n' && b != 0 && b != ',' && b != 0x1A && !(spaceEnds && b == ' ');
  }
  return table;
}
constexpr std::array<bool, 256> kOrdinaryInString = ordinaryBytes(false);
constexpr std::array<bool, 256> kOrdinaryInNumber = ordinaryBytes(true);

struct Scan {
  InputChannel& ch;
  std::string& text;

  int read() { return nextByte(ch); }

  void store(int byte) {
    if (text.size() >= kMaxFieldLength) raiseRunError(kIllegalFunctionCall);
    try {
      text.push_back(static_cast<char>(byte));
    } catch (const std::bad_alloc&) {
      raiseRunError(kOutOfStringSpace);
    }
  }

  // The CR of a line end has been consumed; an LF right after it goes with it.
  void lineEnd() {
    const int byte = read();
    if (byte != kEnd && byte != '\n') unreadByte(ch);
  }

  // After the field: `ended` is the byte that ended it (a comma, a space of a
  // numeric field, a closing quotation mark) or the end.
  void afterField(int ended) {
    if (ended == ',' || ended == kEnd) return;
    int byte = read();
    while (byte == ' ') byte = read();
    if (byte == kEnd || byte == ',') return;
    if (byte == '\r') {
      lineEnd();
      return;
    }
    unreadByte(ch);
  }

  void quoted() {
    store('"');
    for (;;) {
      const int byte = read();
      if (byte == kEnd || byte == '"') return afterField(byte);
      if (byte != 0) store(byte);
    }
  }

  // Stores the byte just read and the bytes after it in the buffer up to the
  // first one the scanner must look at, all at once.
  void storeRun(const std::array<bool, 256>& ordinary) {
    const std::uint16_t start = static_cast<std::uint16_t>(ch.bufferPosition - 1);
    std::uint16_t end = ch.bufferPosition;
    while (end < ch.bufferCount && ordinary[ch.readBuffer[end]]) ++end;
    const size_t length = end - start;
    if (text.size() + length > kMaxFieldLength) raiseRunError(kIllegalFunctionCall);
    try {
      text.append(reinterpret_cast<const char*>(ch.readBuffer.data()) + start, length);
    } catch (const std::bad_alloc&) {
      raiseRunError(kOutOfStringSpace);
    }
    ch.bufferPosition = end;
  }

  void unquoted(FieldKind kind, int byte) {
    const auto& ordinary = kind == FieldKind::kNumeric ? kOrdinaryInNumber : kOrdinaryInString;
    for (;;) {
      if (byte != kEnd && ordinary[static_cast<size_t>(byte)]) {
        storeRun(ordinary);
        byte = read();
        continue;
      }
      if (byte == kEnd) return afterField(kEnd);
      if (byte == '\r') return lineEnd();
      if (byte == '\n') {
        if (kind == FieldKind::kNumeric) store(byte);
        byte = read();
        if (byte == '\r') byte = read();  // LF CR: the CR goes too
        continue;
      }
      if (byte == 0) {
        byte = read();
        continue;
      }
      if (byte == ',' || (kind == FieldKind::kNumeric && byte == ' ')) return afterField(byte);
      store(byte);
      byte = read();
    }
  }
};

InputChannel& openChannel(FieldReader& reader, int channel) {
  if (channel < 1 || channel > 255 || !reader.channels[static_cast<size_t>(channel)]) {
    raiseRunError(kBadFileNameOrNumber);
  }
  return *reader.channels[static_cast<size_t>(channel)];
}

// The index of the first byte from `from` on that is not ordinary, or `count`.
size_t ordinaryRunEnd(const std::uint8_t* bytes, size_t from, size_t count, FieldKind kind) {
  const auto& ordinary = kind == FieldKind::kNumeric ? kOrdinaryInNumber : kOrdinaryInString;
  size_t i = firstDelimiterLike(bytes, from, count, kind == FieldKind::kNumeric);
  while (i < count && ordinary[bytes[i]]) ++i;  // control bytes that are ordinary after all
  return i;
}

// The common case in one pass over the buffer: an unquoted field without NUL
// or LF that ends with a comma, a space or a CR LF, all before the buffer's
// end. Consumes what the scanner would and gives the field's bytes; consumes
// nothing and gives nullopt otherwise.
std::optional<std::string_view> scanInBuffer(InputChannel& ch, FieldKind kind) {
  if (ch.endReached) return std::nullopt;
  const std::uint8_t* bytes = ch.readBuffer.data();
  const size_t count = ch.bufferCount;
  size_t start = ch.bufferPosition;
  while (start < count && bytes[start] == ' ') ++start;
  if (start == count || (kind == FieldKind::kString && bytes[start] == '"')) return std::nullopt;
  const size_t end = ordinaryRunEnd(bytes, start, count, kind);
  if (end == count) return std::nullopt;
  size_t next = 0;
  if (bytes[end] == ',') {
    next = end + 1;
  } else if (bytes[end] == '\r') {
    next = afterCrInBlock(ch, end);
  } else if (bytes[end] == ' ') {  // only a numeric field ends at a space
    size_t after = end + 1;
    while (after < count && bytes[after] == ' ') ++after;
    if (after == count || bytes[after] == 0x1A) return std::nullopt;
    if (bytes[after] == ',') {
      next = after + 1;
    } else if (bytes[after] == '\r') {
      next = afterCrInBlock(ch, after);
    } else {
      next = after;
    }
  }
  if (next == 0) return std::nullopt;
  ch.bufferPosition = static_cast<std::uint16_t>(next);
  return std::string_view(reinterpret_cast<const char*>(bytes) + start, end - start);
}

// The next field's bytes, valid until the reader reads again.
std::string_view scanField(FieldReader& reader, FieldKind kind) {
  InputChannel& ch = openChannel(reader, reader.currentChannel);
  if (reader.shortcuts) {
    if (auto text = scanInBuffer(ch, kind)) return *text;
  }
  reader.fieldText.clear();
  Scan scan{ch, reader.fieldText};
  int byte = scan.read();
  while (byte == ' ') byte = scan.read();
  if (byte == kEnd) raiseRunError(kInputPastEndOfFile);
  if (kind == FieldKind::kString && byte == '"') {
    scan.quoted();
  } else {
    scan.unquoted(kind, byte);
  }
  return reader.fieldText;
}

// --- opening ---------------------------------------------------------------------

// The name in `directory` that equals `name` ignoring letter case, the first
// in byte order; empty when there is none.
std::string findIgnoringCase(int directoryFd, const std::string& directory, std::string_view name) {
  int fd = ::openat(directoryFd, directory.empty() ? "." : directory.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return {};
  }
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (equalsIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

bool directoryExists(int directoryFd, const std::string& directory) {
  if (directory.empty()) return true;
  struct stat st {};
  return ::fstatat(directoryFd, directory.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

int openExisting(int directoryFd, const std::string& path) {
  int fd;
  do {
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    fd = ::openat(directoryFd, path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openFile(const FieldReader& reader, const std::string& path) {
  int fd = openExisting(reader.directoryFd, path);
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (fd < 0 && errno == ENOENT) {
    std::string other = findIgnoringCase(reader.directoryFd, directory,
                                         std::string_view(path).substr(directory.size()));
    if (!other.empty()) fd = openExisting(reader.directoryFd, directory + other);
    if (fd < 0) errno = ENOENT;
  }
  if (fd < 0) {
    const int err = errno;
    raiseRunError(openFailureCode(err, err != ENOENT || directoryExists(reader.directoryFd, directory)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    raiseRunError(kPathFileAccessError);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void openForInput(FieldReader& reader, std::string_view name, int channel) {
  if (name.empty()) raiseRunError(kBadFileNameOrNumber);
  const bool device = isDeviceName(name);
  if (!device && !isValidFileName(name)) raiseRunError(kBadFileName);
  if (channel < 1 || channel > 255) raiseRunError(kBadFileNameOrNumber);
  auto& slot = reader.channels[static_cast<size_t>(channel)];
  if (slot) raiseRunError(kFileAlreadyOpen);
  if (device) raiseRunError(kDeviceUnavailable);

  std::string path(name);
  std::transform(path.begin(), path.end(), path.begin(), upper);
  std::unique_ptr<InputChannel> opened;
  try {
    opened = std::make_unique<InputChannel>();
  } catch (const std::bad_alloc&) {
    raiseRunError(kOutOfMemory);
  }
  opened->fileHandle = openFile(reader, path);
  slot = std::move(opened);
}

void beginRead(FieldReader& reader, int channel) {
  openChannel(reader, channel);
  reader.currentChannel = channel;
}

std::string readStringField(FieldReader& reader) { return std::string(readStringFieldView(reader)); }

std::string_view readStringFieldView(FieldReader& reader) {
  std::string_view text = scanField(reader, FieldKind::kString);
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

float readSingleField(FieldReader& reader) {
  return scanSingle(scanField(reader, FieldKind::kNumeric));
}

void endRead(FieldReader& reader) { reader.currentChannel = 0; }

bool readBlockAhead(InputChannel& ch) {
  const size_t left = ch.bufferCount - ch.bufferPosition;
  if (ch.endReached || ch.outcomeAhead != 0 || left >= kReadBlockSize) return false;
  std::memmove(ch.readBuffer.data(), ch.readBuffer.data() + ch.bufferPosition, left);
  ch.bufferPosition = 0;
  ch.bufferCount = static_cast<std::uint16_t>(left);
  const ssize_t got = readBlock(ch, ch.readBuffer.data() + left);
  if (got <= 0) {
    ch.outcomeAhead = got < 0 ? (errno > 0 ? errno : EIO) : -1;
    return false;
  }
  ch.bufferCount = static_cast<std::uint16_t>(left + static_cast<size_t>(got));
  return true;
}

std::optional<FileIdentity> channelFileIdentity(const FieldReader& reader, int channel) {
  if (channel < 1 || channel > 255 || !reader.channels[static_cast<size_t>(channel)]) return std::nullopt;
  return regularFileIdentity(reader.channels[static_cast<size_t>(channel)]->fileHandle);
}

bool atEndOfFile(FieldReader& reader, int channel) {
  InputChannel& ch = openChannel(reader, channel);
  if (ch.endReached) return true;
  if (nextByte(ch) == kEnd) return true;
  unreadByte(ch);
  return false;
}

InputChannel::~InputChannel() {
  if (fileHandle >= 0) ::close(fileHandle);
}

void closeAll(FieldReader& reader) {
  reader.currentChannel = 0;
  bool failed = false;
  int failure = 0;
  for (auto& slot : reader.channels) {
    if (!slot) continue;
    // The channel is released whatever the close says.
    if (::close(std::exchange(slot->fileHandle, -1)) != 0 && errno != EINTR && !failed) {
      failed = true;
      failure = errno;
    }
    slot.reset();
  }
  if (failed) raiseRunError(readFailureCode(failure));
}

void registerFieldReader(RunContext& rt, FieldReader& reader) {
  addErrorResetStep(rt, [&reader] { endRead(reader); });
  addTerminationStep(rt, [&reader] { closeAll(reader); });
}

}  // namespace ranker
