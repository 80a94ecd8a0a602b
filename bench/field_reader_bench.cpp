// Reads generated winners-like files of 10 MB and 100 MB field by field and
// prints fields per second and the peak resident memory after each, which
// must not grow with the file.
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "input/field_reader.h"

namespace {

// Adds up the bytes fprintf reports and stops at the first record that reaches the wanted size, so
// the file ends on a whole record. 7919 shares no factor with 100000, so the numbers take all
// 100000 values before they repeat: 0, 7919, 15838 and, at i = 13, 2947.
void generate(const std::string& path, long bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  long written = 0;
  for (long i = 0; written < bytes; ++i) {
    written += std::fprintf(f, "%ld,Player number %ld\r\n", (i * 7919) % 100000, i);
  }
  std::fclose(f);
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  char dirTemplate[] = "/tmp/ranker-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  // Small before large: ru_maxrss is a high-water mark that never falls, so growth caused by the
  // larger file shows only if it comes second.
  for (long megabytes : {10L, 100L}) {
    const std::string path = dir + "/WINNERS.VXM";
    generate(path, megabytes * 1000 * 1000);
    const int directoryFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ranker::FieldReader reader(directoryFd);
    const auto start = std::chrono::steady_clock::now();
    ranker::openForInput(reader, "WINNERS.VXM", 1);
    long fields = 0;
    double checksum = 0;
    while (!ranker::atEndOfFile(reader, 1)) {
      // The number and the string are each read within their own beginRead and endRead; generate
      // writes both for every record, so one end-of-file test serves the pair.
      ranker::beginRead(reader, 1);
      checksum += ranker::readSingleField(reader);
      ranker::endRead(reader);
      ranker::beginRead(reader, 1);
      checksum += static_cast<double>(ranker::readStringField(reader).size());
      ranker::endRead(reader);
      fields += 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ranker::closeAll(reader);
    close(directoryFd);
    std::printf("%4ld MB: %ld fields, %.1f million fields/s, peak RSS %ld KiB (checksum %.0f)\n", megabytes, fields,
                fields / seconds / 1e6, peakKiB(), checksum);
    // rmdir removes only an empty directory, so the file goes first.
    unlink(path.c_str());
  }
  rmdir(dir.c_str());
}
