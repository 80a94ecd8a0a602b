/*
 * Runs a shell script in a detached tmux session and reads back the pane's text and cursor, all
 * through tmux commands on the object's own socket. A script signals progress by creating files,
 * which the waiting side polls for, and screen text is polled the same way by repeated captures. A
 * capture needs the session still alive, so scripts sleep after their last step.
 */
#include "console/tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace ranker::testing {
namespace {

// Together with the process id this keeps socket names distinct, so killing one server leaves the
// others running.
int gServers = 0;

}  // namespace

bool haveTmux() { return outputOf("command -v tmux").find("tmux") != std::string::npos; }

Tmux::Tmux() : socket_("ranker-test-" + std::to_string(::getpid()) + "-" + std::to_string(gServers++)) {}

Tmux::~Tmux() { tmux("kill-server 2>/dev/null"); }

std::string Tmux::tmux(const std::string& args) { return outputOf("tmux -L " + socket_ + " " + args); }

bool Tmux::start(const std::string& scriptPath, int width, int rows, bool utf8) {
  const std::string locale = utf8 ? "C.UTF-8" : "C";
  tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(rows) +
       " -s main 'env LANG=" + locale + " LC_ALL=" + locale + " sh " + scriptPath + "'");
  // has-session prints only when it fails; 2>&1 brings that message into the output, so empty
  // means running.
  return tmux("has-session -t main 2>&1").empty();
}

bool Tmux::waitFor(const std::string& path, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

PaneResult Tmux::capture(int rows) {
  PaneResult result;
  std::istringstream text(tmux("capture-pane -p -t main"));
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an empty string.
  std::string line;
  while (std::getline(text, line)) result.rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  result.rows.resize(static_cast<size_t>(rows));
  std::istringstream cursor(tmux("display-message -p -t main '#{cursor_y} #{cursor_x}'"));
  cursor >> result.cursorRow >> result.cursorColumn;
  // tmux counts from 0: "3 0" becomes row 4, column 1.
  ++result.cursorRow;
  ++result.cursorColumn;
  return result;
}

bool paneShows(Tmux& tmux, const std::string& text, int rows) {
  for (const std::string& row : tmux.capture(rows).rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

bool paneComesToShow(Tmux& tmux, const std::string& text, int rows, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!paneShows(tmux, text, rows)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

PaneResult runInPane(const PaneCase& c, const TempDir& dir, const std::string& command) {
  const std::string script = dir.file("run.sh");
  const std::string done = dir.file("done");
  // The INT trap keeps the shell alive through Ctrl-C so that it still reaches the touch; a
  // trapped signal, unlike an ignored one, is reset to its default in the program.
  std::ofstream(script) << "trap true INT\n"
                        << c.before << "cd '" << dir.path() << "'\n"
                        << command << "\ntouch '" << done << "'\nsleep 60\n";
  Tmux tmux;
  if (!tmux.start(script, c.width, c.rows, c.utf8)) ADD_FAILURE() << "tmux did not start";
  if (!Tmux::waitFor(done, 20)) ADD_FAILURE() << "the program did not finish in the pane";
  return tmux.capture(c.rows);
}

}  // namespace ranker::testing
