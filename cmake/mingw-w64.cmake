# Build for 64-bit Windows with Debian's mingw-w64 cross compiler (the posix
# thread model, g++-mingw-w64-x86-64-posix); the tests run under wine.
# Everything is linked statically: the programs need no DLL beyond the
# system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RANKER_MINGW_TRIPLE x86_64-w64-mingw32)
# The target, as the Debian cross builds name theirs; scripts/compare-cross
# reads it from the build's cache.
set(RANKER_TARGET_TRIPLE ${RANKER_MINGW_TRIPLE} CACHE STRING "The target's triple")
set(CMAKE_CXX_COMPILER ${RANKER_MINGW_TRIPLE}-g++-posix)
# GoogleTest's project asks for a C compiler too.
set(CMAKE_C_COMPILER ${RANKER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${RANKER_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${RANKER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# How this machine runs the target's programs: wine without its own windows,
# its messages kept back.
set(RANKER_CROSS_EMULATOR env WINEDEBUG=-all /usr/lib/wine/wine64
    CACHE STRING "How this machine runs the target's programs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${RANKER_CROSS_EMULATOR})
# GoogleTest is built from Debian's sources for the target.
set(RANKER_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")
