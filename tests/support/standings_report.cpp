/*
 * Reads a game directory's standings into plain rows, then lays those rows out as text through a
 * ConsolePrinter. standingsIn fills a GameStandings from callbacks while readStandings runs;
 * reportOf needs only that struct, so a test can look at it or change it before the layout. The
 * printer's sink appends to a local string, which is complete only after the final flush.
 */
#include "support/standings_report.h"

#include <string_view>
#include <utility>

#include "console/console_printer.h"
#include "report/rank_titles.h"
#include "report/report_rows.h"
#include "standings/entry_texts.h"
#include "standings/standings_reading.h"

namespace ranker::testing {

GameStandings standingsIn(int dirFd) {
  GameStandings s;
  StandingsReading reading;
  reading.directoryFd = dirFd;
  StandingsReceiver receiver;
  // The value itself is dropped: that the callback ran at all is what reportOf looks at first.
  receiver.pointsPerRank = [&s](float) { s.configRead = true; };
  receiver.entry = [&s](const StandingEntry& e) {
    // The name and points are copied into strings of the row's own, so the row does not depend on
    // the entry after the callback returns.
    s.rows.push_back(StandingRow{e.position, std::string(e.nameBytes), std::string(pointsText(e.standing)),
                                 titleText(e.standing), e.standing.stars});
  };
  s.failure = readStandings(reading, receiver);
  return s;
}

// The screen is left alone only when there are no rows and the failure starts with "WINNERS.VXM: "
// without containing "record". A failure in a record means the file did open, so the clearing and
// the header still come first.
std::string reportOf(const GameStandings& s) {
  if (!s.configRead) return "VXM.CFG Not Found\r\n";
  // Only a winners file that failed to open leaves the screen as it was.
  const bool winnersOpened = !s.rows.empty() || !s.failure || !s.failure->starts_with("WINNERS.VXM: ") ||
                             s.failure->find("record") != std::string::npos;
  std::string out;
  ConsolePrinter printer;
  PrinterSetup setup;
  setup.sink = [&out](std::string_view bytes) {
    out.append(bytes);
    return 0;
  };
  initializePrinter(printer, std::move(setup));
  if (winnersOpened) {
    clearScreen(printer);
    printHeaderBlock(printer);
  }
  constexpr std::string_view kStarTitle = " Star General";
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const StandingRow& row = s.rows[i];
    // Entries out of order, or stars on a titled row, show in the report.
    if (row.position != i + 1) printLine(printer, "(entry out of order)");
    printItem(printer, row.nameBytes);
    moveToColumn(printer, kPointsColumn);
    printItem(printer, "");
    // A minus sign takes the place of the leading blank, which keeps the digits aligned: "12"
    // prints as " 12 " and "-3" as "-3 ".
    printItem(printer, (row.points.starts_with('-') ? "" : " ") + row.points + " ");
    if (row.title.ends_with(kStarTitle)) {
      moveToColumn(printer, kStarCountColumn);
      printItem(printer, "");
      // Cuts the 13 characters of the suffix, so "X Star General" leaves "X", printed as " X "
      // before the general's text and one star text per star.
      printItem(printer, " " + row.title.substr(0, row.title.size() - kStarTitle.size()) + " ");
      printItem(printer, kStarGeneralText);
      for (std::uint32_t star = 0; star < row.stars; ++star) printItem(printer, kStarText);
      printLine(printer, "");
    } else {
      moveToColumn(printer, kTitleColumn);
      printItem(printer, "");
      printLine(printer, row.stars == 0 ? row.title : "(stars on a titled row)");
    }
  }
  // Rows read before the failure have been printed by now, so a partial list is followed by the
  // message.
  if (s.failure) {
    printLine(printer, "");
    printLine(printer, "NO RANKINGS");
  }
  flushOutput(printer);
  return out;
}

}  // namespace ranker::testing
