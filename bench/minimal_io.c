/* The floor of ranker's system calls: the reads of VXM.CFG's first block
 * and of every 512-byte block of WINNERS.VXM, one read each, then the
 * report's bytes in writes of 256 KiB, and no parsing at all. The report's
 * bytes come from REPORT, mapped and faulted in at start.
 * Usage: minimal_io REPORT   (in the game's directory, output to stdout) */
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int report = open(argv[1], O_RDONLY);
  struct stat st;
  if (report < 0 || fstat(report, &st) != 0) return 1;
  size_t size = (size_t)st.st_size;
  const char* bytes = size ? mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, report, 0) : "";
  if (bytes == MAP_FAILED) return 1;
  char block[512];
  int cfg = open("VXM.CFG", O_RDONLY);
  if (cfg < 0 || read(cfg, block, sizeof block) < 0) return 1;
  close(cfg);
  int winners = open("WINNERS.VXM", O_RDONLY);
  if (winners < 0) return 1;
  while (read(winners, block, sizeof block) > 0) {
  }
  close(winners);
  for (size_t at = 0; at < size;) {
    size_t n = size - at < 262144 ? size - at : 262144;
    ssize_t w = write(1, bytes + at, n);
    if (w <= 0) return 1;
    at += (size_t)w;
  }
  return 0;
}
