#include "input/field_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "errors/run_error.h"
#include "input/input_channel.h"
#include "input/open_failure.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// Reads `bytes` as the file "F" with a sequence of operations: 's' a string
// field, 'n' a numeric field, 'e' the end-of-file test. Each result is
// "text" for a string, the number for a numeric field, "EOF"/"more", or
// "#code" for a raised error (the reading stops there).
// `inGeneral`: with the quick ways off.
std::vector<std::string> readAsIn(TempDir& dir, std::string_view bytes, std::string_view ops, bool inGeneral = false) {
  dir.write("F", bytes);
  FieldReader reader(dir.fd());
  reader.TEST_setQuickWays(!inGeneral);
  openForInput(reader, "F", 1);
  std::vector<std::string> results;
  for (char op : ops) {
    try {
      if (op == 'e') {
        results.push_back(atEndOfFile(reader, 1) ? "EOF" : "more");
        continue;
      }
      beginRead(reader, 1);
      if (op == 's') {
        results.emplace_back(readStringFieldView(reader));
      } else {
        char buffer[32];
        const float value = readSingleField(reader);
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        results.emplace_back(buffer, r.ptr);
      }
      endRead(reader);
    } catch (const RunError& e) {
      results.push_back("#" + std::to_string(e.code));
      break;
    }
  }
  closeAll(reader);
  return results;
}

std::vector<std::string> readAs(std::string_view bytes, std::string_view ops) {
  TempDir dir;
  return readAsIn(dir, bytes, ops);
}

// A reader with `bytes` open as the file "F" on channel 1.
struct OpenFile {
  TempDir dir;
  FieldReader reader;
  explicit OpenFile(std::string_view bytes) : reader(dir.fd()) {
    dir.write("F", bytes);
    openForInput(reader, "F", 1);
  }
  ~OpenFile() { closeAll(reader); }
};

struct FieldCase {
  const char* name;
  std::string bytes;
  std::string ops;
  std::vector<std::string> expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
std::string caseName(const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; }

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, AreCutAsTheRulesSay) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(readAs(c.bytes, c.ops), c.expected);
}

// The quick ways must cut every field as the general way alone does.
TEST_P(Fields, AreCutAlikeByTheGeneralPathAlone) {
  const FieldCase& c = GetParam();
  TempDir dir;
  EXPECT_EQ(readAsIn(dir, c.bytes, c.ops, true), c.expected);
}

// The reader takes a short cut for fields that lie inside one block; a field
// must read the same wherever the block boundary falls. A first field of k
// bytes puts the boundary at each place in the case, and a little before and after it.
TEST_P(Fields, ReadTheSameWhereverTheBlockEnds) {
  const FieldCase& c = GetParam();
  TempDir dir;
  const size_t first = kReadBlockSize > c.bytes.size() + 4 ? kReadBlockSize - c.bytes.size() - 4 : 0;
  for (size_t k = first; k <= kReadBlockSize; ++k) {
    std::vector<std::string> expected = {std::string(k, 'p')};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    ASSERT_EQ(readAsIn(dir, std::string(k, 'p') + "," + c.bytes, "s" + c.ops), expected) << "after " << k;
  }
}

using V = std::vector<std::string>;
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Delimiters, Fields,
    ::testing::Values(FieldCase{"CommaSeparatedNumbers", "12,34", "nne", V{"12", "34", "EOF"}},
                      FieldCase{"SpaceEndsANumber", "12 34", "nne", V{"12", "34", "EOF"}},
                      FieldCase{"NumberThenNameOnOneLine", "100 Alice", "nse", V{"100", "Alice", "EOF"}},
                      FieldCase{"NumberCommaName", "100,Alice", "nse", V{"100", "Alice", "EOF"}},
                      FieldCase{"NumberLineName", "100\r\nAlice", "nse", V{"100", "Alice", "EOF"}},
                      FieldCase{"StringTrimmedAndCommaConsumed", "  Alice Smith   ,x", "ss", V{"Alice Smith", "x"}},
                      FieldCase{"LeadingTabRemovedTrailingTabKept", "\tAlice\t,", "s", V{"Alice\t"}},
                      FieldCase{"UnquotedCommaSplits", "Smith, John", "ss", V{"Smith", "John"}},
                      FieldCase{"NumericFieldAfterNumberSkipsComma", "12abc,7", "nn", V{"12", "7"}},
                      FieldCase{"NumericTextWithoutNumber", "abc", "n", V{"0"}},
                      FieldCase{"QuotationMarkInsideNumeric", "\"5\",3", "nn", V{"0", "3"}},
                      FieldCase{"QuotationMarkInsideUnquotedString", "ab\"c\",d", "ss", V{"ab\"c\"", "d"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Quoting, Fields,
    ::testing::Values(FieldCase{"QuotedKeepsCommaAndSpaces", "\" Smith, John \",x", "ss", V{" Smith, John ", "x"}},
                      FieldCase{"QuotedSpansLines", "\"a\r\nb\"\r\nc", "sse", V{"a\r\nb", "c", "EOF"}},
                      FieldCase{"AfterClosingQuoteSpacesAndCommaGo", "\"abc\"   ,def", "ss", V{"abc", "def"}},
                      FieldCase{"AfterClosingQuoteLineEndGoes", "\"abc\"  \r\ndef", "sse", V{"abc", "def", "EOF"}},
                      FieldCase{"TextRightAfterClosingQuote", "\"abc\"def,", "sse", V{"abc", "def", "EOF"}},
                      FieldCase{"UnclosedQuoteRunsToTheEnd", "\"abc,\r\ndef", "se", V{"abc,\r\ndef", "EOF"}},
                      FieldCase{"TabsThenQuote", "\t\"ab\"", "s", V{"ab"}},
                      FieldCase{"NulDroppedInsideQuotes", "\"a" + kNul + "b\"", "s", V{"ab"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    LineEnds, Fields,
    ::testing::Values(FieldCase{"EmptyLineIsAnEmptyField", "\r\nx", "sse", V{"", "x", "EOF"}},
                      FieldCase{"EmptyLineAsNumberIsZero", "\r\n5", "nn", V{"0", "5"}},
                      FieldCase{"LineOfSpaces", "    \r\nx", "ss", V{"", "x"}},
                      FieldCase{"TrailingCommaThenLineEnd", "a,\r\nb", "sss", V{"a", "", "b"}},
                      FieldCase{"BareCr", "a\rb\r", "sse", V{"a", "b", "EOF"}},
                      FieldCase{"BareLfJoinsStringFields", "Alice\nBob\r\n", "se", V{"AliceBob", "EOF"}},
                      FieldCase{"LfCrInsideAFieldVanishes", "Al\n\rice\r\n", "s", V{"Alice"}},
                      FieldCase{"LfCrThenCrEndsTheField", "Al\n\r\rx", "ss", V{"Al", "x"}},
                      FieldCase{"NumericKeepsLfAndRunsOn", "1\n2\n3,9", "nn", V{"123", "9"}},
                      FieldCase{"LfOnlyFileIsOneNumericField", "150\nAlice\n230\nBob\n", "ne", V{"150", "EOF"}},
                      FieldCase{"NulBytesDropped", "1" + kNul + "2," + kNul + "A" + kNul + "b", "ns", V{"12", "Ab"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    FileEndings, Fields,
    ::testing::Values(FieldCase{"CrLf", "150,Alice\r\n", "nse", V{"150", "Alice", "EOF"}},
                      FieldCase{"Nothing", "150,Alice", "nse", V{"150", "Alice", "EOF"}},
                      FieldCase{"ExtraEmptyLine", "150,Alice\r\n\r\n", "nsens", V{"150", "Alice", "more", "0", "#62"}},
                      FieldCase{"TrailingSpace", "150,Alice\r\n ", "nsen", V{"150", "Alice", "more", "#62"}},
                      FieldCase{"TrailingLf", "150,Alice\r\n\n", "nsens", V{"150", "Alice", "more", "0", "#62"}},
                      FieldCase{"EndMarkAfterName", "150,Alice\x1a", "nse", V{"150", "Alice", "EOF"}},
                      FieldCase{"EndMarkAfterCrLf", "150,Alice\r\n\x1a", "nsee", V{"150", "Alice", "EOF", "EOF"}},
                      FieldCase{"DataAfterEndMark",
                                "150,Alice\r\n\x1a"
                                "230,Bob\r\n",
                                "nsen", V{"150", "Alice", "EOF", "#62"}},
                      FieldCase{"ReadingPastTheEnd", "a", "ss", V{"a", "#62"}},
                      FieldCase{"OnlySpacesLeft", "a,   ", "ss", V{"a", "#62"}},
                      FieldCase{"EmptyFile", "", "en", V{"EOF", "#62"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(InOneBlock, Fields,
                         ::testing::Values(FieldCase{"Records", "1592,Cy Ashdown 0\r\n-349,Ann\r\n", "nsnse",
                                                     V{"1592", "Cy Ashdown 0", "-349", "Ann", "EOF"}},
                                           FieldCase{"SpacesAroundNumbers", "  12   34 ,x  \r\n", "nns",
                                                     V{"12", "34", "x"}},
                                           FieldCase{"NumberSpacesLineEnd", "7   \r\nA\r", "nse", V{"7", "A", "EOF"}},
                                           FieldCase{"NumberSpacesName", "7   Bob,", "nse", V{"7", "Bob", "EOF"}},
                                           FieldCase{"CrWithoutLf", "5\rA\rB", "nss", V{"5", "A", "B"}},
                                           FieldCase{"EndMarkAfterCr", "5\r\x1a", "ne", V{"5", "EOF"}},
                                           FieldCase{"EndMarkAfterSpaces", "5  \x1a", "ne", V{"5", "EOF"}},
                                           FieldCase{"ControlBytesInName",
                                                     "a\tb\x01c\x1b"
                                                     "d,e",
                                                     "ss",
                                                     V{"a\tb\x01c\x1b"
                                                       "d",
                                                       "e"}},
                                           FieldCase{"LongNameOfHighBytes", std::string(40, '\xe9') + "\r\n", "se",
                                                     V{std::string(40, '\xe9'), "EOF"}},
                                           FieldCase{"QuotedAfterSpaces", "   \"a,b\" ,c", "ss", V{"a,b", "c"}}),
                         caseName);

TEST(FieldReader, LongFieldsAcrossBlocksAndTheLengthLimit) {
  const std::string f300(300, 'x');
  EXPECT_EQ(readAs(f300 + ",y", "ss"), (V{f300, "y"}));
  const std::string atLimit(kMaxFieldLength, 'x');
  EXPECT_EQ(readAs(atLimit + "\r\n", "se"), (V{atLimit, "EOF"}));
  EXPECT_EQ(readAs(std::string(kMaxFieldLength + 1, 'x'), "s"), (V{"#5"}));
  // The opening quotation mark counts.
  EXPECT_EQ(readAs("\"" + std::string(kMaxFieldLength, 'x') + "\"", "s"), (V{"#5"}));
  EXPECT_EQ(readAs("\"" + std::string(kMaxFieldLength - 1, 'x') + "\"", "s"),
            (V{std::string(kMaxFieldLength - 1, 'x')}));
}

TEST(FieldReader, FailedReadLeavesTheTargetAndTheEndTestStaysTrue) {
  OpenFile file("7");
  FieldReader& reader = file.reader;
  beginRead(reader, 1);
  float target = readSingleField(reader);
  endRead(reader);
  EXPECT_EQ(target, 7.0f);
  beginRead(reader, 1);
  EXPECT_THROW(target = readSingleField(reader), RunError);
  EXPECT_EQ(target, 7.0f);
  EXPECT_TRUE(atEndOfFile(reader, 1));
  EXPECT_TRUE(atEndOfFile(reader, 1));
}

// The reads take the quick way where they can: a field that lies inside the
// block is handed out as a view of it, uncopied (the bytes it keeps after
// dropped ones moved up in the block), with the same bytes as the general
// way gives; every other field is gathered.
TEST(FieldReader, TheUsualFieldsAreViewsOfTheBlock) {
  using namespace std::literals;
  struct Case {
    std::string_view bytes;
    bool numeric;
    std::string_view text;  // the field as scanned (a string field before its trimming)
    bool inBlock;
    bool endedAtOnce;  // the scan's first lines took the field and its comma or CR LF
  };
  const Case cases[] = {
      {"150,Alice"sv, true, "150"sv, true, true},
      {"  150 ,Alice"sv, true, "150"sv, true, false},
      {"150 Alice"sv, true, "150"sv, true, false},
      {"Alice\r\n230"sv, false, "Alice"sv, true, true},
      {"Alice"sv, false, "Alice"sv, false, false},    // its end is known only after the block
      {"Alice\r"sv, false, "Alice"sv, false, false},  // nor here: an LF may follow the CR
      {"Al ice ,x"sv, false, "Al ice "sv, true, true},
      {"-7.5E+3\r\n"sv, true, "-7.5E+3"sv, true, true},
      {"Al\rice,"sv, false, "Al"sv, true, false},           // a lone CR
      {"a\tb\x01c,"sv, false, "a\tb\x01c"sv, true, false},  // ordinary control bytes
      {"\"Alice\",x"sv, false, "\"Alice"sv, true, true},
      {"\"Al, ice\"\r\nx"sv, false, "\"Al, ice"sv, true, true},
      {"\"Al, ice\"  \r\nx"sv, false, "\"Al, ice"sv, true, false},
      {"\"Alice\"\r"sv, false, "\"Alice"sv, false, false},
      {"\"Alice\"x,"sv, false, "\"Alice"sv, true, false},  // the x is the next field's
      {"\"Alice"sv, false, "\"Alice"sv, false, false},
      {"\"Alice\",x"sv, true, "\"Alice\""sv, true, true},
      {"Alice\x1a"sv, false, "Alice"sv, true, false},  // the end mark is in the block
      {"\r\nx"sv, false, ""sv, true, false},
      {",x"sv, false, ""sv, true, false},
      {"\"Al\0ice\",x"sv, false, "\"Alice"sv, true, false},  // a NUL is dropped, the rest moved up
      {"Al\0ice,"sv, false, "Alice"sv, true, false},
      {"Al\nice\r\n"sv, false, "Alice"sv, true, false},  // a string field drops a bare LF
      {"1\n2,"sv, true, "1\n2"sv, true, false},          // a numeric field keeps it
      {"Al\n\rice,"sv, false, "Alice"sv, true, false},
      {"A\0\0l\ni\0ce\n,"sv, false, "Alice"sv, true, false},
  };
  for (const Case& c : cases) {
    for (bool quick : {true, false}) {
      // A field first, so that the block is buffered when the case's field begins.
      OpenFile file(std::string("x,").append(c.bytes));
      file.reader.TEST_setQuickWays(quick);
      beginRead(file.reader, 1);
      ASSERT_EQ(file.reader.TEST_scanField(false), "x");
      ASSERT_EQ(file.reader.TEST_fieldsEndedInBlock(), 0u);
      const std::string_view text = file.reader.TEST_scanField(c.numeric);
      EXPECT_EQ(text, c.text) << c.bytes;
      EXPECT_EQ(file.reader.TEST_inBuffer(1, text), quick && c.inBlock && !text.empty()) << c.bytes;
      EXPECT_EQ(file.reader.TEST_fieldsEndedInBlock(), quick && c.endedAtOnce ? 1u : 0u) << c.bytes;
      endRead(file.reader);
    }
  }
  // A field that the end of the block cuts is gathered, whole.
  const std::string across = std::string(kReadBlockSize - 3, 'p') + ",Alice,";
  OpenFile file(across);
  beginRead(file.reader, 1);
  EXPECT_TRUE(file.reader.TEST_inBuffer(1, readStringFieldView(file.reader)));
  const std::string_view name = readStringFieldView(file.reader);
  EXPECT_EQ(name, "Alice");
  EXPECT_FALSE(file.reader.TEST_inBuffer(1, name));
  endRead(file.reader);
}

// The read statements take the usual record's fields at once: all but the
// first, which finds the block not yet read.
TEST(FieldReader, TheReadStatementsTakeTheUsualRecordsFieldsAtOnce) {
  std::string records;
  for (int i = 0; i < 20; ++i) records += std::to_string(i * 37 - 100) + ",Player " + std::to_string(i) + "\r\n";
  OpenFile file(records);
  int read = 0;
  do {
    beginRead(file.reader, 1);
    EXPECT_EQ(readSingleField(file.reader), static_cast<float>(read * 37 - 100));
    endRead(file.reader);
    beginRead(file.reader, 1);
    EXPECT_EQ(readStringFieldView(file.reader), "Player " + std::to_string(read));
    endRead(file.reader);
    ++read;
  } while (!atEndOfFile(file.reader, 1));
  EXPECT_EQ(read, 20);
  EXPECT_EQ(file.reader.TEST_fieldsEndedInBlock(), 2u * 20 - 1);
}

// A CR that is the last byte of a block is looked past: at the byte after
// the block's bytes, which must never be one left there by a longer block
// before (here an LF, which would take the CR for CR LF and the block's
// position past its end).
TEST(FieldReader, ACrThatEndsAShortBlockIsNotTakenWithAByteOfTheBlockBefore) {
  const std::string first = "1,A\r\n9," + std::string(kReadBlockSize - 9, 'y') + "\r\n";
  ASSERT_EQ(first.size(), kReadBlockSize);
  ASSERT_EQ(first[4], '\n');
  for (const std::string second : {"2,B\r", "2,\"\"\r"}) {  // its CR where the first block had its LF
    for (bool inGeneral : {false, true}) {
      TempDir dir;
      EXPECT_EQ(
          readAsIn(dir, first + second, "nsnsnsee", inGeneral),
          (V{"1", "A", "9", std::string(kReadBlockSize - 9, 'y'), "2", second[2] == 'B' ? "B" : "", "EOF", "EOF"}));
      // And where the next block does begin with the LF.
      EXPECT_EQ(
          readAsIn(dir, first + second + "\n3,C\r\n", "nsnsnsnse", inGeneral),
          (V{"1", "A", "9", std::string(kReadBlockSize - 9, 'y'), "2", second[2] == 'B' ? "B" : "", "3", "C", "EOF"}));
    }
  }
}

int openCode(FieldReader& reader, std::string_view name, int channel) {
  try {
    openForInput(reader, name, channel);
  } catch (const RunError& e) {
    return e.code;
  }
  return 0;
}

#ifndef _WIN32
// (FIFOs are POSIX's; Windows has no named pipe in a folder.)
// The waiting step runs before a read that would wait: on a FIFO with no
// data ready (the step itself feeds it here, so the read never blocks), but
// not while data is ready, and never on a regular file.
TEST(FieldReader, TheWaitingStepRunsOnlyBeforeAReadThatWouldWait) {
  TempDir dir;
  dir.write("FILE", "150,Alice\r\n");
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0644), 0);
  const int writer = ::open(dir.file("FIFO").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  int steps = 0;
  FieldReader reader(dir.fd());
  setWaitingStep(reader, [&] {
    ++steps;
    (void)!::write(writer, "150,Alice\r\n", 11);
  });
  openForInput(reader, "FILE", 1);
  openForInput(reader, "FIFO", 2);
  for (int channel : {1, 2}) {
    beginRead(reader, channel);
    EXPECT_EQ(readSingleField(reader), 150.0f);
    EXPECT_EQ(readStringField(reader), "Alice");
    endRead(reader);
  }
  EXPECT_EQ(steps, 1);
  (void)!::write(writer, "160,Bob\r\n", 9);  // ready: no step
  beginRead(reader, 2);
  EXPECT_EQ(readSingleField(reader), 160.0f);
  endRead(reader);
  EXPECT_EQ(steps, 1);
  closeAll(reader);
  ::close(writer);
}
#endif

TEST(OpenForInput, ChecksNamesAndChannels) {
  TempDir dir;
  dir.write("F", "x");
  FieldReader reader(dir.fd());
  EXPECT_EQ(openCode(reader, "", 1), 52);
  EXPECT_EQ(openCode(reader, "F*", 1), 64);
  EXPECT_EQ(openCode(reader, "?", 1), 64);
  EXPECT_EQ(openCode(reader, "F", 0), 52);
  EXPECT_EQ(openCode(reader, "F", 256), 52);
  EXPECT_EQ(openCode(reader, "com1:", 1), 68);
  EXPECT_EQ(openCode(reader, "LPT3:x", 300), 52);  // the channel is checked first
  EXPECT_EQ(openCode(reader, "F", 1), 0);
  EXPECT_EQ(openCode(reader, "F", 1), 55);
  EXPECT_EQ(openCode(reader, "KYBD:", 1), 55);
  EXPECT_EQ(openCode(reader, "F", 2), 0);      // the same file on two channels
  EXPECT_EQ(openCode(reader, "COM1", 3), 53);  // no colon: an ordinary name
  closeAll(reader);
  EXPECT_EQ(openCode(reader, "F", 1), 0);
  closeAll(reader);
  EXPECT_THROW(beginRead(reader, 1), RunError);  // closed again
}

// The first field of the file that opening `name` finds in a directory
// holding `files` (each holding its own name).
std::string openedAmong(std::initializer_list<const char*> files, std::string_view name) {
  TempDir dir;
  for (const char* f : files) dir.write(f, f);
  FieldReader reader(dir.fd());
  openForInput(reader, name, 1);
  beginRead(reader, 1);
  std::string field = readStringField(reader);
  closeAll(reader);
  return field;
}

TEST(OpenForInput, LetterCaseLookup) {
  EXPECT_EQ(openedAmong({"vxm.cfg"}, "VXM.CFG"), "vxm.cfg");
  EXPECT_EQ(openedAmong({"vxm.cfg", "VXM.CFG", "Vxm.Cfg"}, "vxm.cfg"), "VXM.CFG");  // upper case first
  EXPECT_EQ(openedAmong({"vxm.cfg", "Vxm.Cfg"}, "VXM.CFG"), "Vxm.Cfg");             // the first in byte order
}

}  // namespace
}  // namespace ranker::testing
