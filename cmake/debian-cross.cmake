# Cross build with one of Debian's cross compilers (g++-<triple>); the tests
# run under qemu-user. The target is the cache variable RANKER_TARGET_TRIPLE
# (for example aarch64-linux-gnu, i686-linux-gnu, arm-linux-gnueabihf), set by
# the preset.
# try_compile projects read this file again and need the target too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RANKER_TARGET_TRIPLE)
if(NOT RANKER_TARGET_TRIPLE)
  message(FATAL_ERROR "RANKER_TARGET_TRIPLE names the target, for example aarch64-linux-gnu")
endif()
string(REGEX REPLACE "-.*" "" RANKER_TARGET_CPU ${RANKER_TARGET_TRIPLE})
# qemu-user's name for the processor.
set(RANKER_QEMU_CPU_aarch64 aarch64)
set(RANKER_QEMU_CPU_i686 i386)
set(RANKER_QEMU_CPU_arm arm)
set(RANKER_QEMU_CPU_s390x s390x)
set(RANKER_QEMU_CPU_powerpc64le ppc64le)
set(RANKER_QEMU_CPU_riscv64 riscv64)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${RANKER_TARGET_CPU})
set(CMAKE_CXX_COMPILER ${RANKER_TARGET_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${RANKER_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# How this machine runs the target's programs; scripts/compare-cross reads it
# from the build's cache.
set(RANKER_CROSS_EMULATOR qemu-${RANKER_QEMU_CPU_${RANKER_TARGET_CPU}} -L /usr/${RANKER_TARGET_TRIPLE}
    CACHE STRING "How this machine runs the target's programs")
set(CMAKE_CROSSCOMPILING_EMULATOR ${RANKER_CROSS_EMULATOR})
# GoogleTest is built from Debian's sources for the target.
set(RANKER_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")
