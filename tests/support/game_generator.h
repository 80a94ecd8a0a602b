// Generated games: winners files that mix plain records with every kind of
// record the reader handles otherwise (quoted, odd points, odd line ends,
// control bytes in names; some files with LF line ends), under points per
// rank that keep star rows short.
#pragma once

#include <random>
#include <string>
#include <utility>

#include "report/run_cases.h"
#include "support/test_support.h"

namespace ranker::testing {

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < percent; }

  std::string digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('0' + below(10)));
    return s;
  }

  // Points around the ranks that matter for `perRank` (whole, or 0 when it
  // is not a number), so that star rows stay short.
  std::string points(int perRank) {
    if (chance(90)) {
      const int scale = perRank > 0 ? perRank : 10;
      const int rank = chance(99) ? below(140) - 30 : below(600);
      std::string text = std::to_string(rank * scale + below(scale));
      if (scale >= 500 && chance(5)) text = "1" + digits(6);  // seven digits
      return text;
    }
    static const char* const kOdd[] = {" 12",   "12 ",    "1.5",   "1E3",   "&H10",  "",   "-",   "-0",       "0000123",
                                       "99999", "123456", "\"5\"", "12abc", "-3.25", "+5", "1D2", "-12345678"};
    return kOdd[below(sizeof kOdd / sizeof kOdd[0])];
  }

  std::string name() {
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz     ";
    const int length = chance(90) ? below(25) : below(100);
    std::string s;
    for (int i = 0; i < length; ++i) {
      if (chance(3)) {
        static const char kOdd[] = {'"', '\t', '\x7f', '\xe9', '\xff', ',', '\0', '\x1b', '\v', '\f', '\n'};
        s.push_back(kOdd[below(sizeof kOdd)]);
      } else {
        s.push_back(kLetters[static_cast<size_t>(below(static_cast<int>(kLetters.size())))]);
      }
    }
    if (chance(5)) s = "  " + s;
    if (chance(5)) s += "   ";
    if (chance(3)) s = "\"" + s + "\"";
    return s;
  }

  std::string lineEnd() {
    if (lfFile_) return chance(97) ? "\n" : "\r\n";
    if (chance(92)) return "\r\n";
    static const char* const kOdd[] = {"\r", "\n", "\n\r", "\r\n\r\n", " \r\n", ",\r\n"};
    return kOdd[below(sizeof kOdd / sizeof kOdd[0])];
  }

  // Some files have LF line ends, whose records do not line up with their
  // lines: a name runs on to the next points.
  std::string winners(int records, int perRank) {
    lfFile_ = chance(10);
    std::string s;
    for (int i = 0; i < records; ++i) s += points(perRank) + (chance(97) ? "," : " ") + name() + lineEnd();
    if (chance(10)) s += "\x1a" + points(perRank) + ",After the end mark\r\n";
    return s;
  }

  // A configuration field and the whole points per rank it gives (0 for none).
  std::pair<std::string, int> perRank() {
    static const std::pair<const char*, int> kValues[] = {
        {"100", 100}, {"100", 100}, {"10", 10},   {"1", 1},   {"7", 7},   {"3", 3},   {".5", 0},
        {"0", 0},     {"-10", 0},   {"999", 999}, {"abc", 0}, {"2.5", 0}, {"1E2", 0}, {"5000", 500}};
    return kValues[below(sizeof kValues / sizeof kValues[0])];
  }

 private:
  std::mt19937 rng_;
  bool lfFile_ = false;
};

// A generated game in `dir`: a configuration, then as many records as
// `records` draws.
template <typename Count>
void writeGame(TempDir& dir, Generator& g, Count records) {
  const auto [field, perRank] = g.perRank();
  dir.write("VXM.CFG", configWith(field));
  dir.write("WINNERS.VXM", g.winners(records(), perRank));
}

}  // namespace ranker::testing
