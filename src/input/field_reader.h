// Reads text files field by field on numbered channels 1..255.
//
// A string field ends at a comma or a line end, a numeric field also at a
// space. CR LF and a lone CR end a field; a lone LF never does (a string
// field drops it, a numeric field keeps it). A string field may be quoted and
// then keeps commas, spaces and line ends. NUL bytes are dropped everywhere,
// and a 0x1A byte ends the file's data. Files are read in blocks of 512 bytes.
// Every failure raises a run error; a failed read leaves its target as it was.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/file_identity.h"
#include "platform/files.h"

namespace ranker {

inline constexpr size_t kMaxFieldLength = 32766;

class InputChannel;

class FieldReader {
 public:
  // File names are relative to `directoryFd`.
  explicit FieldReader(int directoryFd = platform::kCurrentDirectory);
  ~FieldReader();
  FieldReader(FieldReader&&) noexcept;
  FieldReader& operator=(FieldReader&&) noexcept;

 private:
  InputChannel& openChannel(int channel);
  // The read statement's channel; raises 52 when there is none.
  InputChannel& readChannel();

  friend void openForInput(FieldReader&, std::string_view, int);
  friend void beginRead(FieldReader&, int);
  friend std::string_view readStringFieldView(FieldReader&);
  friend float readSingleField(FieldReader&);
  friend void endRead(FieldReader&);
  friend std::optional<FileIdentity> channelFileIdentity(const FieldReader&, int);
  friend bool atEndOfFile(FieldReader&, int);
  friend void closeAll(FieldReader&);
  friend void setWaitingStep(FieldReader&, std::function<void()>);

 public:
  // --- test seams: not for the program ---
  // Whether the quick ways are taken, as they are unless this says
  // otherwise: a field whose bytes lie together in the buffered block is
  // handed out as a view of it, and the bytes no rule applies to are looked
  // at a word at a time. Off, every field is gathered byte by byte.
  void TEST_setQuickWays(bool on) { quickWays_ = on; }
  // The next field of the read statement's channel as it is scanned: a
  // numeric field's text before its conversion, a string field's before it
  // is trimmed.
  std::string_view TEST_scanField(bool numeric);
  // Whether `text` lies in the buffered block of `channel`: the field it
  // came from was handed out without a copy.
  bool TEST_inBuffer(int channel, std::string_view text) const;
  // How many fields were taken with their comma or CR LF at once, found
  // inside the block.
  std::uint64_t TEST_fieldsEndedInBlock() const { return fieldsEndedInBlock_; }

 private:
  int directoryFd_;
  std::array<std::unique_ptr<InputChannel>, 256> channels_;  // index = channel number
  InputChannel* current_ = nullptr;                          // the read statement's channel, or none
  std::string fieldText_;                                    // the field the general path gathers
  std::function<void()> waitingStep_;                        // see setWaitingStep
  bool quickWays_ = true;                                    // see TEST_setQuickWays
  std::uint64_t fieldsEndedInBlock_ = 0;                     // see TEST_fieldsEndedInBlock
};

// Opens an existing file for reading on `channel`. The name is upper-cased
// first; when no such file exists, a file of the same directory whose name
// matches ignoring letter case is taken (the first in byte order).
// Raises 52 (empty name, channel outside 1..255), 64 (invalid name), 55
// (channel open), 68 (a device name such as "COM1:") and the errors of
// openFailureCode. A failed open leaves the channel closed.
void openForInput(FieldReader& reader, std::string_view name, int channel);

// Starts a read statement on `channel`. Raises 52 when it is not open.
void beginRead(FieldReader& reader, int channel);
// The next field as a string: without leading blanks and trailing spaces, or
// the bytes between its quotation marks. Raises 62 when no data is left, 5
// for a field of more than 32,766 bytes.
std::string readStringField(FieldReader& reader);
// The same field as a view into the reader, valid until its next read.
std::string_view readStringFieldView(FieldReader& reader);
// The next numeric field's number (see scanSingle); a text without a number gives 0.
float readSingleField(FieldReader& reader);
// Ends the read statement; reads and discards nothing.
void endRead(FieldReader& reader);

// The identity of the regular file open on `channel`; nothing when the
// channel is not open or its file is not a regular file.
std::optional<FileIdentity> channelFileIdentity(const FieldReader& reader, int channel);

// Whether no data is left on `channel`; consumes nothing. Raises 52 when it is not open.
bool atEndOfFile(FieldReader& reader, int channel);

// Closes every open channel and ends any read statement.
void closeAll(FieldReader& reader);

// Runs `step` before every read that may have to wait for its data: of a
// file that is not a regular file (a pipe, a FIFO, a terminal) and has
// none ready. The step may raise a run error, which the read then raises.
// Applies to the files opened from then on.
void setWaitingStep(FieldReader& reader, std::function<void()> step);

}  // namespace ranker
