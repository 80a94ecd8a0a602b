/*
 * Throws run errors as RunError values and finds their messages by a linear search of
 * kRunErrorTexts.
 */
#include "errors/run_error.h"

#include "errors/run_error_texts.h"

namespace ranker {

void raiseRunError(std::uint16_t code) { throw RunError{code}; }

std::string_view runErrorText(std::uint16_t code) {
  for (const RunErrorText& entry : kRunErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Unprintable error";
}

}  // namespace ranker
