/*
 * Joins a fixed-form prefix and a random tail into a temporary name, and recognises such names
 * later by prefix and length alone.
 */
#include "platform/temporary_names.h"

#include <chrono>

namespace ranker::platform {
namespace {

constexpr std::string_view kTempMark = ".ranker-standings-";
// The longest name is 1 + 200 + 18 + 6 = 225 bytes; a shorter NAME is taken whole.
constexpr std::size_t kNameInTempName = 200;

}  // namespace

std::string tempPrefix(std::string_view name) {
  std::string prefix = ".";
  prefix += name.substr(0, kNameInTempName);
  prefix += kTempMark;
  return prefix;
}

bool isTempName(std::string_view entry, std::string_view prefix) {
  // The exact length rejects entries that merely begin with the prefix.
  return entry.size() == prefix.size() + kRandomChars && entry.starts_with(prefix);
}

std::string randomChars(std::uint64_t process) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t state = 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds);
  // Adding to the kept state, not replacing it, lets calls within one clock tick differ.
  // Nanoseconds stay below 2^30, clear of the shifted process number.
  state += static_cast<std::uint64_t>(nanoseconds.count()) ^ (process << 32) ^
           static_cast<std::uint64_t>(seconds.count()) ^ 0x9E3779B97F4A7C15u;
  std::uint64_t x = state;
  std::string text;
  for (std::size_t i = 0; i < kRandomChars; ++i) {
    // splitmix64's finaliser: every bit of the state reaches every letter.
    x += 0x9E3779B97F4A7C15u;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    // sizeof counts the closing NUL, so 1 is subtracted to leave 62 characters.
    text += kChars[z % (sizeof kChars - 1)];
  }
  return text;
}

}  // namespace ranker::platform
