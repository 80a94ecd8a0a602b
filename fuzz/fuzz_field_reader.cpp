// The field reader on arbitrary bytes with an arbitrary sequence of string
// reads, numeric reads and end-of-file tests, beside a second reader that
// reads the same file with the quick ways off: both give the same fields,
// numbers and errors. The first byte gives the number of operations, the
// next ones the operations, the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "errors/run_error.h"
#include "fuzz_support.h"
#include "input/field_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The clamp to size - 1 keeps both the operations and the file inside data. With size 10 and a
  // first byte of 200, 200 % 64 gives 8 operations and leaves a file of 1 byte; an input of one
  // byte gives no operations and an empty file.
  const size_t ops = std::min<size_t>(data[0] % 64, size - 1);
  const std::uint8_t* op = data + 1;
  const std::uint8_t* file = op + ops;
  const size_t fileSize = size - 1 - ops;
  int dir = fuzzWorkDirectory();
  // The work directory is shared by every input of the process, so O_TRUNC is needed to drop the
  // tail of a longer file from an earlier one.
  int fd = ::openat(dir, "F", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(::write(fd, file, fileSize) == static_cast<ssize_t>(fileSize));
  ::close(fd);

  ranker::FieldReader reader(dir);
  ranker::FieldReader general(dir);
  general.TEST_setQuickWays(false);
  ranker::openForInput(reader, "F", 1);
  ranker::openForInput(general, "F", 1);
  bool ended = false;
  for (size_t i = 0; i < ops; ++i) {
    // Zero stands for no error, so both start at zero again for each operation.
    int code = 0;
    int generalCode = 0;
    try {
      switch (op[i] % 3) {
        case 0: {
          const bool atEnd = ranker::atEndOfFile(reader, 1);
          // The end is final: once reported, no later test may take it back.
          FUZZ_CHECK(!ended || atEnd);
          FUZZ_CHECK(ranker::atEndOfFile(general, 1) == atEnd);
          ended = ended || atEnd;
          break;
        }
        case 1: {
          ranker::beginRead(reader, 1);
          ranker::beginRead(general, 1);
          std::string field;
          try {
            field = ranker::readStringField(reader);
          } catch (const ranker::RunError& e) {
            code = e.code;
          }
          try {
            // If the first reader threw, field is still empty. An empty result here would then
            // pass, and only the comparison of the codes below catches the difference.
            FUZZ_CHECK(std::string(ranker::readStringFieldView(general)) == field);
          } catch (const ranker::RunError& e) {
            generalCode = e.code;
          }
          FUZZ_CHECK(code == generalCode);
          // The agreed error goes to the outer handler, which ends the read on both readers in
          // place of the endRead calls skipped here.
          if (code != 0) throw ranker::RunError{static_cast<std::uint16_t>(code)};
          FUZZ_CHECK(field.size() <= ranker::kMaxFieldLength);
          FUZZ_CHECK(field.find('\0') == std::string::npos);
          ranker::endRead(reader);
          ranker::endRead(general);
          break;
        }
        default: {
          ranker::beginRead(reader, 1);
          ranker::beginRead(general, 1);
          float value = 0;
          try {
            value = ranker::readSingleField(reader);
          } catch (const ranker::RunError& e) {
            code = e.code;
          }
          try {
            const float generalValue = ranker::readSingleField(general);
            // Comparing the bytes tells 0 from -0, which == would not.
            FUZZ_CHECK(std::memcmp(&generalValue, &value, sizeof value) == 0);
          } catch (const ranker::RunError& e) {
            generalCode = e.code;
          }
          FUZZ_CHECK(code == generalCode);
          if (code != 0) throw ranker::RunError{static_cast<std::uint16_t>(code)};
          ranker::endRead(reader);
          ranker::endRead(general);
        }
      }
    } catch (const ranker::RunError& e) {
      // These are the only codes a run may meet. The loop then goes on with the same readers, so
      // later operations also test the state an error leaves behind.
      FUZZ_CHECK(e.code == 5 || e.code == 6 || e.code == 13 || e.code == 62);
      ranker::endRead(reader);
      ranker::endRead(general);
      if (e.code == 62) FUZZ_CHECK(ranker::atEndOfFile(reader, 1) && ranker::atEndOfFile(general, 1));
    }
  }
  ranker::closeAll(reader);
  ranker::closeAll(general);
  return 0;
}
