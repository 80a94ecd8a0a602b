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

struct PlainCase {
  const char* name;
  std::string bytes;  // the first record and what follows it
  bool plain;         // whether the first record is taken in one step
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainRecords : public ::testing::TestWithParam<PlainCase> {};

// The first record by peek and take, the rest by the reads, against all of
// them by the reads.
TEST_P(PlainRecords, TakeWhatTheReadsTakeOrNothing) {
  const PlainCase& c = GetParam();
  TempDir dir;
  dir.write("WINNERS.VXM", c.bytes);
  FieldReader byReads(dir.fd(), ReaderFastPaths{.fieldsInBlock = false, .plainRecords = false});
  openForInput(byReads, "WINNERS.VXM", 1);
  const std::vector<Record> expected = readToTheEnd(byReads);
  closeAll(byReads);

  FieldReader reader(dir.fd());
  openForInput(reader, "WINNERS.VXM", 1);
  std::vector<Record> got;
  {
    PlainRecordReader records(reader, 1);
    PlainRecord r;
    bool found = false;
    while (!(found = records.peek(r)) && records.readAhead()) {
    }
    ASSERT_EQ(found, c.plain);
    if (c.plain) {
      records.take(r);
      got.push_back(Record{static_cast<float>(r.points), std::string(r.name), atEndOfFile(reader, 1)});
      EXPECT_FALSE(got.back().atEnd);
    }
  }
  for (const Record& rest : readToTheEnd(reader)) got.push_back(rest);
  closeAll(reader);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(reader.fastPathCounts().plainRecords, c.plain ? 1u : 0u);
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
        PlainCase{"QuotedNameThenComma", "7,\"Bo\",x\r\nx", false},
        PlainCase{"QuotedNameWithCrLf", "7,\"B\r\no\"\r\nx", false},
        PlainCase{"QuotedNameUnclosed", "7,\"Bo\r\nx", false},
        PlainCase{"SpaceThenQuotedName", "7, \"Bo\"\r\nx", false}, PlainCase{"LeadingSpace", "7, Bo\r\nx", false},
        PlainCase{"TabInName", "7,B\to\r\nx", false}, PlainCase{"CommaInName", "7,Smith, John\r\nx", false},
        PlainCase{"LfOnly", "7,Bo\nx\n", false}, PlainCase{"SpaceBeforeComma", "7 ,Bo\r\nx", false},
        PlainCase{"Fraction", "7.5,Bo\r\nx", false}, PlainCase{"PlusSign", "+7,Bo\r\nx", false},
        PlainCase{"NoDigits", ",Bo\r\nx", false},
        PlainCase{"LastRecord", "7,Bo\r\n", false},  // the end test would need another read
        PlainCase{"EndMarkAfter",
                  "7,Bo\r\n\x1a"
                  "8,Cy\r\n",
                  false},
        PlainCase{"NulInName", std::string("7,B\0o\r\nx", 8), false}),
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
