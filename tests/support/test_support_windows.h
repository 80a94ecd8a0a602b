// The tests' own programs on Windows: the folder they are built in, and a
// program started with the standard handles given.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ranker::testing {

// The folder of the running test program (the build's paths are the build
// machine's, not this one's).
std::filesystem::path testsFolder();

// Starts `program` with `arguments` (each quoted on its command line),
// standard input `in` and standard output `out` (inheritable handles),
// standard error `err` (nullptr: this process's), in `directory` (empty:
// this process's). Returns the process's handle, or nullptr when it could
// not be started.
HANDLE startProgram(const std::filesystem::path& program, const std::vector<std::wstring>& arguments, HANDLE in,
                    HANDLE out, const std::wstring& directory = {}, HANDLE err = nullptr);

}  // namespace ranker::testing
