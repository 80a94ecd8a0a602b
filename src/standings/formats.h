// The standings' data formats. Each writes its bytes onto the end of a
// string: the head once, then one entry per record in file order, then the
// tail; the caller hands the string on as it grows.
//
//   json  {"pointsPerRank":100,"players":[
//         {"name":"Alice","nameBytes":"416c696365","points":150,"pointsText":"150","rank":1,"title":"Private","stars":0}
//         ]}
//   csv   name,points,pointsText,rank,title,stars     (RFC 4180, LF line ends)
//         Alice,150,150,1,Private,0
//   html  one page with a table of position, name, points and title
//
// All UTF-8; names are their bytes' glyphs (glyph_text.h), so no format
// holds a control character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "standings/chunked_output.h"
#include "standings/standings_reading.h"

namespace ranker {

struct StandingsFormat {
  std::string_view name;
  void (*head)(ChunkedOutput& out, float pointsPerRank);
  void (*entry)(ChunkedOutput& out, const StandingEntry& entry);
  void (*tail)(ChunkedOutput& out);
  // A partial output would not parse (JSON) or would look complete (a
  // page): nothing may reach standard output until the whole reading has
  // succeeded. CSV rows stand alone and stream.
  bool heldUntilEnd;
};

extern const StandingsFormat kJsonFormat;
extern const StandingsFormat kCsvFormat;
extern const StandingsFormat kHtmlFormat;

// The format called `name`: "json", "csv" or "html".
const StandingsFormat* formatNamed(std::string_view name);

}  // namespace ranker
