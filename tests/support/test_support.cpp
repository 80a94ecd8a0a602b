/*
 * Makes and removes the temporary directories the tests run in, and wraps the two kinds of run in
 * one RunResult. runInProcess collects output through a sink, while runBinary goes through
 * runBinaryIn, which each platform defines for itself.
 */
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"

namespace ranker::testing {

TempDir::TempDir() {
  // A new name, made by this process alone and open to its owner alone.
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false for a name that already exists, so a collision just leads to
  // another number; after 100 failed attempts the constructor throws.
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("no temporary directory could be made");
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("ranker-test-" + std::to_string(random() % 1000000000));
    std::error_code failed;
    if (std::filesystem::create_directory(candidate, failed)) path_ = candidate.string();
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  int ignored = 0;
  fd_ = platform::openDirectory(platform::kCurrentDirectory, path_, ignored);
}

// The owner's rights are put back first, because a test may have taken them away and remove_all
// needs them. The error_code overloads report failures without throwing, which a destructor must
// not do.
TempDir::~TempDir() {
  if (fd_ >= 0) platform::closeDirectory(fd_);
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RunResult runInProcess(const TempDir& dir, const TerminalFacts& console) {
  RunResult result;
  ProcessSetup setup;
  setup.directoryFd = dir.fd();
  setup.console = console;
  setup.sink = [&result](std::string_view bytes) {
    result.out.append(bytes);
    return 0;
  };
  result.status = runRankerProcess(std::move(setup));
  return result;
}

RunResult runBinary(const std::string& dir) {
  const BinaryResult r = runBinaryIn(dir);
  // Folds a signal into the status as a shell does: signal 9 gives 137.
  return RunResult{r.signal != 0 ? 128 + r.signal : r.exitStatus, r.out};
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace ranker::testing
