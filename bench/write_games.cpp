// Writes the games the tests run on, for comparing builds of ranker on them
// (bench/compare-builds): write_games DIR makes DIR/<name>/VXM.CFG and
// DIR/<name>/WINNERS.VXM for every whole-run case and for the generated
// games of seeds 1 to 200, as the standings tests draw them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/run_cases.h"
#include "support/game_generator.h"

namespace {

void put(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path root = argv[1];
  int n = 0;
  for (const auto& c : ranker::testing::runCases()) {
    const std::filesystem::path dir = root / ("case-" + c.name);
    std::filesystem::create_directories(dir);
    if (c.hasConfig) put(dir / "VXM.CFG", c.config);
    if (c.hasWinners) put(dir / "WINNERS.VXM", c.winners);
    ++n;
  }
  for (unsigned seed = 1; seed <= 200; ++seed) {
    ranker::testing::Generator g(seed);
    const auto [field, perRank] = g.perRank();
    const int records = g.chance(90) ? 1 + g.below(60) : 500 + g.below(1000);
    const std::filesystem::path dir = root / ("generated-" + std::to_string(seed));
    put(dir / "VXM.CFG", ranker::testing::configWith(field));
    put(dir / "WINNERS.VXM", g.winners(records, perRank));
    ++n;
  }
  std::printf("%d games\n", n);
}
