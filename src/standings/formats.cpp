/*
 * Finds a format by its exact, case-sensitive name; an unknown name gives a null pointer.
 */
#include "standings/formats.h"

#include <array>

namespace ranker {

const StandingsFormat* formatNamed(std::string_view name) {
  for (const StandingsFormat* format : std::array{&kJsonFormat, &kCsvFormat, &kHtmlFormat}) {
    if (format->name == name) return format;
  }
  return nullptr;
}

}  // namespace ranker
