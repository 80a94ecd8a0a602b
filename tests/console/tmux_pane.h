// A detached tmux pane of a given size that a shell script runs in, and
// what the pane shows: its cells and its cursor.
#pragma once

#include <string>

#include "console/pane_cases.h"
#include "support/test_support.h"

namespace ranker::testing {

bool haveTmux();

// Runs a script (sh) in a fresh tmux server with a width x rows pane; the
// server is killed with the object.
class Tmux {
 public:
  Tmux();
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // The tmux command with `args` on this server; what it prints.
  std::string tmux(const std::string& args);
  // Starts `scriptPath` in a UTF-8 (or the C) locale; false when no session runs.
  bool start(const std::string& scriptPath, int width, int rows, bool utf8 = true);
  // Whether `path` exists within `seconds`.
  static bool waitFor(const std::string& path, int seconds);
  // The pane's first `rows` rows, trailing blanks removed, and its cursor.
  PaneResult capture(int rows);

 private:
  std::string socket_;
};

// Whether the pane shows `text` on some row, now or within `seconds`.
bool paneShows(Tmux& tmux, const std::string& text, int rows);
bool paneComesToShow(Tmux& tmux, const std::string& text, int rows, int seconds);

// Runs case `c` in a pane: `command` (a shell command line that starts the
// program) in `dir`, after c.before; the pane as the program left it.
PaneResult runInPane(const PaneCase& c, const TempDir& dir, const std::string& command);

}  // namespace ranker::testing
