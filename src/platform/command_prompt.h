// What the host's command prompt gives a program, its command line, and
// what it expects of the program's help and messages. One implementation
// for each host (process_posix.cpp, process_windows.cpp).
#pragma once

#include <span>
#include <string_view>

namespace ranker::platform {

// The arguments after the program's name, in UTF-8 where the host has a
// character set for them. On POSIX that is `argv` as it is, bytes without a
// conversion. On Windows it is the command line that the system holds
// (UTF-16), split as the C runtime splits it and turned into UTF-8, whatever
// the code page: `argv` has the names in the ANSI code page, which holds
// few of the world's letters. The arguments last as long as the process.
// Throws std::bad_alloc when there is no memory for them.
std::span<const char* const> commandLineArguments(int argc, char** argv);

struct PromptConventions {
  // Between the lines of the help and the version: "\n" on POSIX, "\r\n"
  // on Windows.
  std::string_view lineEnd;
  // Whether "/?" asks for the help, as on Windows.
  bool slashQuestionMarkIsHelp;
  // Between a folder and a name in a message: '/' on POSIX, '\\' on Windows.
  char folderSeparator;
  // The characters that end a folder's name: "/" on POSIX, "/\\" on Windows.
  std::string_view folderSeparators;
  // Where the help sends the reader for more: true, the manual page (man
  // PROGRAM); false, README.txt beside the program, as the Windows zip
  // has it.
  bool manualPages;
};

const PromptConventions& promptConventions();

}  // namespace ranker::platform
