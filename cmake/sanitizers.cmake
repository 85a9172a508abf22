# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build (KERFWISE_SANITIZE), and
# libFuzzer's coverage for the fuzz targets (KERFWISE_BUILD_FUZZ, clang only, implies both).
option(KERFWISE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KERFWISE_BUILD_FUZZ "Build the libFuzzer targets under desktop/fuzz (needs clang)" OFF)

if(KERFWISE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KERFWISE_BUILD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(KERFWISE_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KERFWISE_SANITIZE)
  # Every finding stops the program, so a test or fuzz run cannot pass over one.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  # The code's asserts state its invariants; the checked build keeps them whatever the build
  # type.
  add_compile_options(-UNDEBUG)
  add_link_options(-fsanitize=address,undefined)
endif()
