// Process entry: start-up on the real console, then the run.
#include <cstdlib>

#include "report/process.h"

int main() { std::exit(ranker::runOnConsole()); }
