# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour). Programs are
# linked statically, so Wine runs them without a DLL search path; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KERFWISE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KERFWISE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KERFWISE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KERFWISE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KERFWISE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest and test discovery run the Windows programs through Wine.
find_program(KERFWISE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KERFWISE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KERFWISE_WINE})
endif()
