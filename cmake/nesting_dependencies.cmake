# What the nesting step builds on: libnest2d's headers, Boost's headers (Boost.Geometry, which
# libnest2d's Clipper backend includes) and Clipper (polyclipping). A native build takes
# Debian's packages; a cross build has none for its target, so it compiles Clipper's source
# vendored in desktop/third_party/polyclipping and sees only the libnest2d and boost folders of
# the build machine's include folder (adding the whole folder would put the build machine's C
# library headers in front of the target's).
find_package(Threads REQUIRED)
add_library(kerfwise_nesting_libraries INTERFACE)
target_link_libraries(kerfwise_nesting_libraries INTERFACE Threads::Threads)
# Boost 1.74 warns about its own deprecated headers that Boost.Geometry still includes.
target_compile_definitions(kerfwise_nesting_libraries INTERFACE BOOST_ALLOW_DEPRECATED_HEADERS)
if(CMAKE_CROSSCOMPILING)
  set(KERFWISE_NESTING_HEADERS /usr/include CACHE PATH
      "Folder holding the libnest2d and boost header folders for a cross build")
  set(kerfwise_nesting_include ${CMAKE_BINARY_DIR}/cross-dependencies/nesting-include)
  file(MAKE_DIRECTORY ${kerfwise_nesting_include})
  foreach(folder libnest2d boost)
    file(CREATE_LINK ${KERFWISE_NESTING_HEADERS}/${folder} ${kerfwise_nesting_include}/${folder}
         SYMBOLIC)
  endforeach()
  set(kerfwise_clipper ${PROJECT_SOURCE_DIR}/desktop/third_party/polyclipping)
  add_library(kerfwise_clipper STATIC ${kerfwise_clipper}/clipper.cpp)
  target_include_directories(kerfwise_clipper SYSTEM PUBLIC ${kerfwise_clipper}/include
                             PRIVATE ${kerfwise_clipper}/include/polyclipping)
  target_compile_options(kerfwise_clipper PRIVATE -w)
  target_include_directories(kerfwise_nesting_libraries SYSTEM INTERFACE ${kerfwise_nesting_include})
  target_link_libraries(kerfwise_nesting_libraries INTERFACE kerfwise_clipper)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
  find_path(KERFWISE_LIBNEST2D_INCLUDE libnest2d/libnest2d.hpp REQUIRED)
  target_link_libraries(kerfwise_nesting_libraries INTERFACE PkgConfig::POLYCLIPPING)
endif()
