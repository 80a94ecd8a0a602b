// Nanoseconds per call of scanSingle and formatSingle on a realistic mix,
// beside std::from_chars and std::to_chars on the same inputs; and what each
// quick way gains on the usual inputs over its general way: the points of a
// winners file scanned and printed, their ranks at 100 and 2.5 points per
// rank.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numtext/format_single.h"
#include "numtext/number_scanner.h"
#include "numtext/rank_arithmetic.h"

namespace {

// The seed is fixed, so each call gives the same texts and the benchmarks that use them share one
// mix. The fraction has no leading zero: 5 gives .5, not .05.
std::vector<std::string> pointTexts() {
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    switch (i % 4) {
      case 0: texts.push_back(std::to_string(rng() % 5000)); break;
      case 1: texts.push_back(std::to_string(rng() % 100000)); break;
      case 2: texts.push_back(std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100)); break;
      default: texts.push_back("-" + std::to_string(rng() % 300)); break;
    }
  }
  return texts;
}

// Scans the texts before the timed loops start, so the formatting benchmarks time no scanning.
std::vector<float> pointValues() {
  std::vector<float> values;
  for (const std::string& t : pointTexts()) values.push_back(ranker::scanSingle(t));
  return values;
}

void BM_scanSingle(benchmark::State& state) {
  auto texts = pointTexts();
  size_t i = 0;
  // 1024 texts are a power of two, so the mask wraps the index: after 1023 comes 1024 & 1023 = 0.
  // DoNotOptimize keeps the unused result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(ranker::scanSingle(texts[i++ & 1023]));
}
BENCHMARK(BM_scanSingle);

// The points of a winners file (as bench/gen_winners.py writes them), by
// scanDouble and by its general path alone: what the short path gains.
std::vector<std::string> integerPointTexts() {
  std::mt19937 rng(9);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    const unsigned roll = rng() % 100;
    // Rolls 0 to 9 give 2000 to 6000, rolls 10 to 24 give -1 to -500, the rest 0 to 1999. The
    // casts to int come before the subtraction, which would wrap in unsigned arithmetic.
    const int points = roll < 10   ? 2000 + static_cast<int>(rng() % 4001)
                       : roll < 25 ? -1 - static_cast<int>(rng() % 500)
                                   : static_cast<int>(rng() % 2000);
    texts.push_back(std::to_string(points));
  }
  return texts;
}

void BM_scanDoubleIntegers(benchmark::State& state) {
  auto texts = integerPointTexts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::scanDouble(texts[i++ & 1023]));
}
BENCHMARK(BM_scanDoubleIntegers);

// Works on the same texts as BM_scanDoubleIntegers, so the two times compare directly.
void BM_scanDoubleInGeneralIntegers(benchmark::State& state) {
  auto texts = integerPointTexts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::scanDoubleInGeneral(texts[i++ & 1023]));
}
BENCHMARK(BM_scanDoubleInGeneralIntegers);

void BM_fromChars(benchmark::State& state) {
  auto texts = pointTexts();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & 1023];
    float value;
    // from_chars leaves value unset on failure, but these texts are digits with at most a minus
    // and a point, so they parse.
    std::from_chars(t.data(), t.data() + t.size(), value);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_fromChars);

void BM_formatSingle(benchmark::State& state) {
  auto values = pointValues();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::formatSingle(values[i++ & 1023]));
}
BENCHMARK(BM_formatSingle);

void BM_toChars(benchmark::State& state) {
  auto values = pointValues();
  size_t i = 0;
  for (auto _ : state) {
    char buffer[32];
    // Seven significant digits take at most 13 characters, as in -1.234567e-38, so the buffer is
    // large enough.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i++ & 1023], std::chars_format::general, 7);
    benchmark::DoNotOptimize(std::string(buffer, r.ptr));
  }
}
BENCHMARK(BM_toChars);

// The same points as singles, printed as number items by the quick way and
// by the general way alone.
std::vector<float> integerPointValues() {
  std::vector<float> values;
  for (const std::string& t : integerPointTexts()) values.push_back(ranker::scanSingle(t));
  return values;
}

void BM_numberItemTextIntegers(benchmark::State& state) {
  auto values = integerPointValues();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::numberItemText(values[i++ & 1023]));
}
BENCHMARK(BM_numberItemTextIntegers);

void BM_formatSingleInGeneralIntegers(benchmark::State& state) {
  auto values = integerPointValues();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::formatSingleInGeneral(values[i++ & 1023]));
}
BENCHMARK(BM_formatSingleInGeneralIntegers);

// Their ranks: a whole points per rank (the 32-bit division), 2.5 (the ratio
// over a power of two), and the 64-bit quotient of the general way.
void BM_floorQuotient(benchmark::State& state, float pointsPerRank) {
  auto values = integerPointValues();
  for (float& v : values) v = std::trunc(v * pointsPerRank / 100);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ranker::floorQuotient(values[i++ & 1023], pointsPerRank));
}
BENCHMARK_CAPTURE(BM_floorQuotient, wholePerRank, 100.0f);
BENCHMARK_CAPTURE(BM_floorQuotient, halfPerRank, 2.5f);

void BM_floorQuotientExtended(benchmark::State& state) {
  auto values = integerPointValues();
  size_t i = 0;
  for (auto _ : state) {
    bool overflow = false;
    benchmark::DoNotOptimize(ranker::floorQuotientExtended(values[i++ & 1023], 100.0f, overflow));
  }
}
BENCHMARK(BM_floorQuotientExtended);

}  // namespace

BENCHMARK_MAIN();
