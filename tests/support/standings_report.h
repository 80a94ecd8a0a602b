// The standings of a game directory as the formats write them, and the
// report ranker prints for them: laid out by the printer as ranker lays
// out its rows. When every entry is the row ranker prints, this is ranker's
// own report of the directory, byte for byte (redirected output).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ranker::testing {

// An entry as the formats write it.
struct StandingRow {
  std::uint32_t position = 0;
  std::string nameBytes;
  std::string points;  // pointsText
  std::string title;
  std::uint32_t stars = 0;
};

struct GameStandings {
  bool configRead = false;
  std::vector<StandingRow> rows;
  std::optional<std::string> failure;
};

GameStandings standingsIn(int dirFd);

// Redirected output: header, rows, and the failure's message as ranker has it.
std::string reportOf(const GameStandings& s);

}  // namespace ranker::testing
