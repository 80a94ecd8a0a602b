// The standings' data formats. Each writes its bytes onto the end of a
// string: the head once, then one entry per record (in file order, or by
// points), then the tail; the caller hands the string on as it grows.
//
//   json  {"pointsPerRank":100,"players":[
//         {"name":"Alice","nameBytes":"416c696365","points":150,"pointsText":"150","rank":1,"title":"Private","stars":0}
//         ]}
//   csv   name,points,pointsText,rank,title,stars     (RFC 4180, LF line ends)
//         Alice,150,150,1,Private,0
//         '=1+2,10,10,0,Civilian,0     (a text a spreadsheet would take for a formula)
//   html  one page with a table of entry number (or place), name, points and title
//
// Sorted by points, each JSON player and CSV row also has its place in the
// standings (equal points share one) and its entry number in the file:
//         ...,"stars":0,"place":1,"entry":12}     Alice,150,150,1,Private,0,1,12
//
// All UTF-8; names are their bytes' glyphs (glyph_text.h), so no format
// holds a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standings/chunked_output.h"
#include "standings/standings_reading.h"

namespace ranker {

// What the head of the output says: the game's numbers and, for the page,
// its title, the time of the standings and what the first column is.
struct StandingsHead {
  float pointsPerRank = 0;
  std::optional<std::int64_t> winnersModified;  // seconds since 1970, UTC
  std::string title;                            // the page's, as UTF-8 text without control characters
  bool sortedByPoints = false;                  // the entries' order: by points, or the file's
};

struct StandingsFormat {
  std::string_view name;
  void (*head)(ChunkedOutput& out, const StandingsHead& head);
  void (*entry)(ChunkedOutput& out, const StandingEntry& entry);
  void (*tail)(ChunkedOutput& out);
  // A partial output would not parse (JSON) or would look complete (a
  // page): nothing may reach standard output until the whole reading has
  // succeeded. CSV rows stand alone and stream once both files are open.
  bool heldUntilEnd;
};

extern const StandingsFormat kJsonFormat;
extern const StandingsFormat kCsvFormat;
extern const StandingsFormat kHtmlFormat;

// The format called `name`: "json", "csv" or "html".
const StandingsFormat* formatNamed(std::string_view name);

}  // namespace ranker
