// Whole runs over small game directories with the exact bytes they must
// print on redirected output; shared by the in-process and the binary tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ranker::testing {

struct RunCase {
  std::string name;
  bool hasConfig = true;
  std::string config;
  bool hasWinners = true;
  std::string winners;
  std::string expected;
};

const std::vector<RunCase>& runCases();

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// A configuration file whose 25th field is `field25`, one line per field.
std::string configWith(std::string_view field25);

}  // namespace ranker::testing
