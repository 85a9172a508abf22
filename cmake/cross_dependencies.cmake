# What a cross build takes from the build machine: nothing is installed for the target, so
# nlohmann-json (headers only) is copied from the build machine's include folder alone (adding
# that whole folder would put the build machine's C library headers in front of the target's),
# and GoogleTest is built from its sources with the target's compiler.
set(KERFWISE_NLOHMANN_JSON_HEADERS /usr/include/nlohmann
    CACHE PATH "Folder of the nlohmann-json headers for a cross build")
set(KERFWISE_GTEST_SOURCES /usr/src/googletest
    CACHE PATH "GoogleTest sources for a cross build")

set(kerfwise_json_include ${CMAKE_BINARY_DIR}/cross-dependencies/include)
file(COPY ${KERFWISE_NLOHMANN_JSON_HEADERS} DESTINATION ${kerfwise_json_include})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${kerfwise_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

if(KERFWISE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KERFWISE_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest (which names its targets GTest::gtest and GTest::gtest_main itself) is not held to this project's warning flags.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endif()
