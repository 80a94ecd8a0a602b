// The names of the temporary files that replace a file (replaced_file.h),
// the same on every host: ".NAME.ranker-standings-XXXXXX" beside NAME.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ranker::platform {

inline constexpr std::size_t kRandomChars = 6;
// A temporary file this much older than now is a killed run's.
inline constexpr std::time_t kStaleSeconds = 3600;

// ".NAME.ranker-standings-", NAME cut to 200 bytes, so that the whole
// temporary name stays within a name's 255 bytes.
std::string tempPrefix(std::string_view name);

// Whether `entry` is a temporary name made from `prefix`.
bool isTempName(std::string_view entry, std::string_view prefix);

// Six letters and digits, different for each call of a process and for
// processes (numbered `process` by the host) started at the same moment.
std::string randomChars(std::uint64_t process);

// A new name for the temporary file that `make` takes: it returns 0,
// `taken` to try another name, or another host error. Returns what `make`
// last did, with `name` set to the name taken (empty when none was).
template <class Make>
int withNewName(const std::string& prefix, std::uint64_t process, int taken, std::string& name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + randomChars(process);
    const int err = make(name);
    if (err != taken) {
      if (err != 0) name.clear();
      return err;
    }
  }
  name.clear();
  return taken;
}

}  // namespace ranker::platform
