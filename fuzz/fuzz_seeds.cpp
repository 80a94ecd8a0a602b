// Writes seed corpora for the fuzz targets from the whole-run test cases:
// fuzz_seeds DIR makes DIR/<target>/<case>.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/run_cases.h"

namespace {

// The folders come first because ofstream does not create them. The stream is a temporary, so the
// file is written out and closed when the statement ends.
void put(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path root = argv[1];
  // Counts the seeds and also names the unnamed ones further down, so no two of those share a
  // name.
  int n = 0;
  for (const auto& c : ranker::testing::runCases()) {
    const std::string& cfg = c.config;
    // The layout fuzz_whole_run.cpp reads: a zero byte for redirected output that does not fail,
    // then the length of the configuration, high byte first, so 300 is 0x01 0x2C.
    const std::string header{'\0', static_cast<char>(cfg.size() >> 8), static_cast<char>(cfg.size() & 0xFF)};
    put(root / "whole_run" / c.name, header + cfg + c.winners);
    // The operations 2, 1, 0 are a numeric read, a string read and an end-of-file test, the order
    // of a record. The length 13 is given because the literal holds zero bytes, where a plain C
    // string would end.
    put(root / "field_reader" / c.name,
        std::string("\x30\x02\x01\x00\x02\x01\x00\x02\x01\x00\x02\x01\x00", 13) + std::string(35, '\x01') + c.winners);
    ++n;
  }
  {
    // Many usual records, across several blocks.
    const std::string cfg = ranker::testing::configWith("10");
    std::string winners;
    for (int i = 0; winners.size() < 3000; ++i) {
      // The points run from -60 to 339: i = 1 gives 7919 % 400 - 60 = 259. The names have 0 to 22
      // letters x.
      winners +=
          std::to_string((i * 7919) % 400 - 60) + ",Player " + std::string(static_cast<size_t>(i % 23), 'x') + "\r\n";
    }
    const std::string header{'\0', static_cast<char>(cfg.size() >> 8), static_cast<char>(cfg.size() & 0xFF)};
    put(root / "whole_run" / "UsualRecords", header + cfg + winners);
    ++n;
    // The same with LF line ends, and names that begin with an exponent letter.
    std::string lf;
    for (int i = 0; lf.size() < 3000; ++i) {
      lf += std::to_string((i * 7919) % 400 - 60) + (i % 3 == 0 ? ",Elspeth " : ",Kell ") +
            std::string(static_cast<size_t>(i % 23), 'x') + "\n";
    }
    put(root / "whole_run" / "UsualRecordsLf", header + cfg + lf);
    ++n;
    // The same with each way the output can fail, at the first and a later write.
    for (char kind = 1; kind <= 4; ++kind) {
      // The target adds one to this byte, so 0 and 3 strike writes 1 and 4, as the seed's name
      // says.
      for (char first : {0, 3}) {
        // The top bit announces the two failure bytes, and the clear low bit keeps the output
        // redirected.
        const std::string failing{'\x80', kind, first, static_cast<char>(cfg.size() >> 8),
                                  static_cast<char>(cfg.size() & 0xFF)};
        put(root / "whole_run" / ("UsualRecordsFailing" + std::to_string(kind) + "At" + std::to_string(first + 1)),
            failing + cfg + winners);
        ++n;
      }
    }
  }
  const char* numbers[] = {"100",          "1.5",   "-10",   "&HFFFF&", "1E309", "1.%",
                           "3.4028236E38", "12abc", " 1 2 ", "&O17",    "1D-2",  "0.000123456789012345678999",
                           "-32768%",      "9E9",   "5E"};
  for (const char* t : numbers) put(root / "number_scanner" / std::to_string(n++), t);
  // 9999999.5f is halfway between two floats and becomes 10000000; 1e-45f becomes the smallest
  // positive float.
  const float values[] = {0.5f, 1234.5f, 16777216.0f, 1e-45f, 3.4e38f, -0.25f, 1.1e-7f, 9999999.5f};
  for (float v : values) {
    char bytes[4];
    // Host byte order, since fuzz_format_single.cpp copies the bytes back the same way.
    std::memcpy(bytes, &v, 4);
    put(root / "format_single" / std::to_string(n++), std::string(bytes, 4));
  }
  std::printf("%d seeds\n", n);
}
