// What the output file tests of every host and of POSIX share: a game to
// publish, and the names a folder holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {

// The names in a directory, sorted.
inline std::vector<std::string> entriesOf(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A game of `records` entries, with `name` as every name, and a
// directory "pub" for the output.
inline void writeGame(const TempDir& dir, int records, std::string_view name = "Alice") {
  dir.write("VXM.CFG", configWith("10"));
  std::string winners;
  for (int i = 0; i < records; ++i) winners += std::to_string(i) + "," + std::string(name) + "\r\n";
  dir.write("WINNERS.VXM", winners);
  std::filesystem::create_directories(dir.file("pub"));
}

}  // namespace ranker::testing
