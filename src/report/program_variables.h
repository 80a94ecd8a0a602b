// The variables that the driver and the title logic share for the whole run.
#pragma once

#include <string_view>

#include "report/text_variable.h"

namespace ranker {

struct ProgramVariables {
  TextVariable skippedField;
  TextVariable configField;
  TextVariable configPrefix;
  float pointsPerRank = 0;
  float points = 0;
  TextVariable playerName;
  float rankValue = 0;
  // Keeps its value from one record to the next. It only ever holds one of
  // the ladder's constant titles, so it refers to them rather than copying.
  std::string_view rankTitle;
  float starRank = 0;
  float starCount = 0;
  float starCounter = 0;
};

}  // namespace ranker
