// A plain record is taken in one step only when the two reads and the end
// test would give the same points and name and leave the reader at the same
// place; every other record is left to them.
#include "input/plain_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/run_error.h"
#include "input/input_channel.h"
#include "support/test_support.h"

namespace ranker::testing {
namespace {

// What the reads of one record give, and the end test after it.
struct Record {
  float points = 0;
  std::string name;
  bool atEnd = false;
  friend bool operator==(const Record&, const Record&) = default;
};

Record readRecord(FieldReader& reader) {
  Record r;
  beginRead(reader, 1);
  r.points = readSingleField(reader);
  endRead(reader);
  beginRead(reader, 1);
  r.name = readStringField(reader);
  endRead(reader);
  r.atEnd = atEndOfFile(reader, 1);
  return r;
}

// Every record from the reader's position on, by the reads alone; a run
// error as a record named by its code, the last.
std::vector<Record> readToTheEnd(FieldReader& reader) {
  std::vector<Record> records;
  try {
    do {
      records.push_back(readRecord(reader));
    } while (!records.back().atEnd);
  } catch (const RunError& e) {
    records.push_back(Record{0, "#" + std::to_string(e.code), true});
  }
  return records;
}

// Every record of the directory's winners file, by the reads alone.
std::vector<Record> readAllByTheReads(const TempDir& dir) {
  FieldReader byReads(dir.fd(), ReaderFastPaths{.fieldsInBlock = false, .plainRecords = false});
  openForInput(byReads, "WINNERS.VXM", 1);
  std::vector<Record> records = readToTheEnd(byReads);
  closeAll(byReads);
  return records;
}

struct PlainCase {
  const char* name;
  std::string bytes;  // the first record and what follows it
  bool plain;         // whether the first record is taken in one step
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainRecords : public ::testing::TestWithParam<PlainCase> {};

// The first record by peek and take, when they find it, the rest by the
// reads; and all of them by the reads.
struct Taking {
  bool taken = false;
  std::vector<Record> got;
  std::vector<Record> expected;
  std::uint64_t counted = 0;  // the reader's count of plain records
};

Taking takeTheFirst(const std::string& bytes) {
  TempDir dir;
  dir.write("WINNERS.VXM", bytes);
  Taking t;
  t.expected = readAllByTheReads(dir);

  FieldReader reader(dir.fd());
  openForInput(reader, "WINNERS.VXM", 1);
  {
    PlainRecordReader records(reader, 1);
    PlainRecord r;
    while (!(t.taken = records.peek(r)) && records.readAhead()) {
    }
    if (t.taken) {
      records.take(r);
      t.got.push_back(Record{static_cast<float>(r.points), std::string(r.name), atEndOfFile(reader, 1)});
      EXPECT_FALSE(t.got.back().atEnd);
    }
  }
  for (const Record& rest : readToTheEnd(reader)) t.got.push_back(rest);
  closeAll(reader);
  t.counted = reader.fastPathCounts().plainRecords;
  return t;
}

TEST_P(PlainRecords, TakeWhatTheReadsTakeOrNothing) {
  const PlainCase& c = GetParam();
  const Taking t = takeTheFirst(c.bytes);
  EXPECT_EQ(t.taken, c.plain);
  EXPECT_EQ(t.got, t.expected);
  EXPECT_EQ(t.counted, c.plain ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PlainRecords,
    ::testing::Values(
        PlainCase{"Plain", "150,Alice\r\n230,Bob\r\n", true}, PlainCase{"Negative", "-150,Alice\r\nx", true},
        PlainCase{"MinusZero", "-0,Zero\r\nx", true}, PlainCase{"LeadingZeros", "0000123,Z\r\nx", true},
        PlainCase{"SevenDigits", "9999999,Max\r\nx", true}, PlainCase{"EightDigits", "12345678,Big\r\nx", false},
        PlainCase{"CrOnly", "150,Alice\r230,Bob\r", true}, PlainCase{"TrailingSpacesTrimmed", "7,Bo   \r\nx", true},
        PlainCase{"EmptyName", "7,\r\nx", true}, PlainCase{"InnerQuotationMark", "7,Bo \"B\" Smith\r\nx", true},
        PlainCase{"HighBytes", "7,\xe9\xff\x7f\r\nx", true}, PlainCase{"QuotedName", "7,\"Bo\"\r\nx", true},
        PlainCase{"QuotedNameWithCommaAndSpaces", "7,\" Kell, the Unbroken \"\r\nx", true},
        PlainCase{"QuotedNameThenSpaces", "7,\"Bo\"   \r\nx", true}, PlainCase{"QuotedEmptyName", "7,\"\"\r\nx", true},
        PlainCase{"QuotedNameThenText", "7,\"Bo\"x\r\nx", false},
        PlainCase{"QuotedNameThenComma", "7,\"Bo\",x\r\nx", true},
        PlainCase{"QuotedNameWithCrLf", "7,\"B\r\no\"\r\nx", false},
        PlainCase{"QuotedNameUnclosed", "7,\"Bo\r\nx", false},
        PlainCase{"SpaceThenQuotedName", "7, \"Bo\"\r\nx", false}, PlainCase{"LeadingSpace", "7, Bo\r\nx", false},
        PlainCase{"TabInName", "7,B\to\r\nx", false}, PlainCase{"CommaInName", "7,Smith, John\r\nx", true},
        PlainCase{"LfOnly", "7,Bo\nx\n", false}, PlainCase{"SpaceBeforeComma", "7 ,Bo\r\nx", false},
        PlainCase{"Fraction", "7.5,Bo\r\nx", false}, PlainCase{"PlusSign", "+7,Bo\r\nx", false},
        PlainCase{"NoDigits", ",Bo\r\nx", false},
        PlainCase{"LastRecord", "7,Bo\r\n", false},  // the end test would need another read
        PlainCase{"EndMarkAfter",
                  "7,Bo\r\n\x1a"
                  "8,Cy\r\n",
                  false},
        PlainCase{"NulInName", std::string("7,B\0o\r\nx", 8), false},
        // LF line ends: a name runs on over its LFs to the next comma, and
        // the points after it are the rest of the next name.
        PlainCase{"LfLineEnds", "7,Bo\n8,Cy\n", true}, PlainCase{"NameOverLfsToACr", "7,Bo\n\nCy\r\nx", true},
        PlainCase{"SpacesBeforeAnLfStay", "7,Bo  \nCy,x", true},
        PlainCase{"SpacesAfterTheLastLfTrimmed", "7,Bo \n  ,x", true},
        PlainCase{"LfThenCrInName", "7,Bo\n\rCy,x", false}, PlainCase{"LfFirstInName", "7,\n\nBo,x", true},
        PlainCase{"LfThenSpaceFirstInName", "7,\n Bo,x", false},
        PlainCase{"LfThenQuotationMarkFirstInName", "7,\n\"Bo\",x", false}, PlainCase{"LfThenTheEnd", "7,Bo\n", false},
        PlainCase{"LfThenEndMark", "7,Bo\n\x1a,x", false}, PlainCase{"QuotedNameThenLf", "7,\"Bo\"\n8,x", false},
        PlainCase{"WordPoints", "Bo\n8,Cy\n9,x", true}, PlainCase{"WordPointsEndedBySpaces", "Kell  Grey\n8,x", true},
        PlainCase{"WordPointsSpacesComma", "Kell  ,Grey\r\nx", true},
        PlainCase{"WordPointsSpacesLf", "Kell \n8,x", true},
        PlainCase{"WordPointsThenQuotedName", "Kell \"Grey\"\r\nx", true},
        PlainCase{"WordPointsWithLfs", "Kell\n\n8x,Grey,x", true},
        PlainCase{"ExponentLetterThenLetter", "Elspeth Grey\n8,x", true},
        PlainCase{"WordPointsThenCr", "Kell\r\nGrey\r\nx", false},
        PlainCase{"WordPointsThenSpacesThenCr", "Kell \r\nGrey\r\nx", false},
        PlainCase{"WordPointsLfThenCr", "Kell\n\r8,Grey,x", false},
        PlainCase{"ExponentLetterThenDigits", "E5 Grey\n8,x", false},
        PlainCase{"ExponentLetterAlone", "E,Grey,x", false}, PlainCase{"RadixPoints", "&H10,Grey,x", false},
        PlainCase{"PointFirst", ".5x,Grey,x", false}, PlainCase{"SuffixFirst", "%x,Grey,x", false},
        PlainCase{"TabInWordPoints", "Ke\tll,Grey,x", false}),
    [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

// A file of plain records, every other name quoted: each is taken in one
// step, reading ahead where a record crosses a block's end, and the last one
// (whose end test reads on) by the reads.
TEST(PlainRecordReader, TakesAFileOfPlainRecordsAcrossBlocks) {
  TempDir dir;
  std::string bytes;
  int count = 0;
  const auto nameField = [](int n, std::string_view name) {
    return n % 2 == 0 ? std::string(name) : "\"" + std::string(name) + "\"";
  };
  for (; bytes.size() < 5 * kReadBlockSize; ++count) {
    const std::string name =
        count % 2 == 0 ? "Player Number " + std::to_string(count) : "Player, Number " + std::to_string(count) + " ";
    bytes += std::to_string(count * 37 - 500) + "," + nameField(count, name) + "\r\n";
  }
  dir.write("WINNERS.VXM", bytes);
  FieldReader reader(dir.fd());
  openForInput(reader, "WINNERS.VXM", 1);
  std::string taken;
  int n = 0;
  {
    PlainRecordReader records(reader, 1);
    PlainRecord r;
    for (;;) {
      if (records.peek(r)) {
        taken += std::to_string(r.points) + "," + nameField(n++, r.name) + "\r\n";
        records.take(r);
      } else if (!records.readAhead()) {
        break;
      }
    }
  }
  EXPECT_EQ(reader.fastPathCounts().plainRecords, static_cast<std::uint64_t>(count - 1));
  const Record last = readRecord(reader);
  EXPECT_TRUE(last.atEnd);
  taken += std::to_string(static_cast<int>(last.points)) + "," + nameField(n, last.name) + "\r\n";
  EXPECT_EQ(taken, bytes);
  closeAll(reader);
}

// Points that are a word: whatever its first two bytes, a record taken in
// one step is the record the reads give. Those that begin no number (the
// exponent letters with such a byte after them) are taken.
TEST(PlainRecordReader, TakesWordPointsAsTheNumberScannerReadsThem) {
  const std::string seconds = "lZ5+-.%&#!E \n\t\"";
  int taken = 0;
  for (int first = 0x21; first < 0x100; ++first) {
    if (first == ',') continue;
    for (const char second : seconds) {
      const std::string word{static_cast<char>(first), second};
      const Taking t = takeTheFirst(word + "x\n7,Kell Grey\n8,Ann\r\nz");
      ASSERT_EQ(t.got, t.expected) << "points " << word;
      taken += t.taken ? 1 : 0;
    }
  }
  for (const char* word : {"Bo", "bl", "El", "dZ", "D\"", "x5", "Z.", "\xe9%", "_&"}) {
    EXPECT_TRUE(takeTheFirst(std::string(word) + "x\n7,Kell\n8,Ann\r\nz").taken) << word;
  }
  EXPECT_GT(taken, 1500);
}

// A file with LF line ends: every record is taken in one step, reading
// ahead where one crosses a block's end, but the last (whose end test reads
// on, and which may be cut short by the end); what they give is what the
// reads give. The first name's length moves the blocks' ends across every
// byte of the records.
TEST(PlainRecordReader, TakesAFileWithLfLineEndsAcrossBlocks) {
  for (size_t shift = 0; shift < 40; ++shift) {
    TempDir dir;
    std::string bytes = "1," + std::string(shift, 'x') + "\n";
    for (int i = 0; bytes.size() < 3 * kReadBlockSize; ++i) {
      const char* first[] = {"Ann", "Elspeth", "Dorwen", "Kell"};
      bytes += std::to_string(i * 37 - 500) + "," + first[i % 4] + (i % 3 == 0 ? " of the Hills" : "") + "\n";
    }
    dir.write("WINNERS.VXM", bytes);
    const std::vector<Record> expected = readAllByTheReads(dir);

    FieldReader reader(dir.fd());
    openForInput(reader, "WINNERS.VXM", 1);
    std::vector<Record> got;
    {
      PlainRecordReader records(reader, 1);
      PlainRecord r;
      for (;;) {
        if (records.peek(r)) {
          records.take(r);
          got.push_back(Record{static_cast<float>(r.points), std::string(r.name), false});
        } else if (!records.readAhead()) {
          break;
        }
      }
    }
    EXPECT_EQ(reader.fastPathCounts().plainRecords, expected.size() - 1) << "shift " << shift;
    for (const Record& rest : readToTheEnd(reader)) got.push_back(rest);
    closeAll(reader);
    EXPECT_EQ(got, expected) << "shift " << shift;
  }
}

// A name put together without its LFs stays while the next record is
// looked for, whether that one is found or not: the record steps keep the
// last name only when they stop.
TEST(PlainRecordReader, KeepsTheLastNameTakenWhileTheNextIsFound) {
  TempDir dir;
  dir.write("WINNERS.VXM", "7,Bo\nCy,Kell\nAnn,Zed\nXy,Ulla\nVi");
  FieldReader reader(dir.fd());
  openForInput(reader, "WINNERS.VXM", 1);
  PlainRecordReader records(reader, 1);
  PlainRecord first, second, third;
  ASSERT_TRUE(records.readAhead());
  ASSERT_TRUE(records.peek(first));
  records.take(first);
  ASSERT_TRUE(records.peek(second));
  EXPECT_EQ(first.name, "BoCy");
  EXPECT_EQ(second.name, "ZedXy");
  records.take(second);
  EXPECT_FALSE(records.peek(third));  // "UllaVi" and the end test after it
  EXPECT_EQ(second.name, "ZedXy");
  closeAll(reader);
}

TEST(PlainRecordReader, FindsNothingWhenItsFastPathIsOffOrTheChannelIsClosed) {
  TempDir dir;
  dir.write("WINNERS.VXM", "150,Alice\r\n230,Bob\r\n");
  FieldReader off(dir.fd(), ReaderFastPaths{.plainRecords = false});
  openForInput(off, "WINNERS.VXM", 1);
  PlainRecord r;
  EXPECT_FALSE(PlainRecordReader(off, 1).peek(r));
  EXPECT_FALSE(PlainRecordReader(off, 2).peek(r));
  closeAll(off);
  FieldReader on(dir.fd());
  EXPECT_FALSE(PlainRecordReader(on, 1).peek(r));
}

}  // namespace
}  // namespace ranker::testing
