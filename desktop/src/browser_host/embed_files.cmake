# Run at build time (cmake -P): writes OUTPUT, a C++ source that holds the bytes of every file
# named in FILES (a ;-list) under the request path it has relative to BASE, and, when given,
# the bridge script BRIDGE under the path BRIDGE_PATH.
set(entries "")
set(arrays "")
set(index 0)
macro(embed path request_path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # An empty file still needs one element for a valid array.
  if(size EQUAL 0)
    set(bytes "0x00")
  endif()
  string(APPEND arrays "const unsigned char file_${index}[] = {${bytes}};\n")
  string(APPEND entries
    "    {\"${request_path}\", std::string_view(reinterpret_cast<const char*>(file_${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endmacro()

foreach(path IN LISTS FILES)
  file(RELATIVE_PATH relative "${BASE}" "${path}")
  embed("${path}" "/${relative}")
endforeach()
if(BRIDGE)
  embed("${BRIDGE}" "${BRIDGE_PATH}")
endif()

file(WRITE "${OUTPUT}.new"
"// Written by embed_files.cmake at build time; not kept in the repository.
#include \"page_files.h\"

namespace kerfwise::browser_host {
namespace {
${arrays}
const PageFile kFiles[] = {
${entries}};

}  // namespace

std::span<const PageFile> page_files() { return kFiles; }

}  // namespace kerfwise::browser_host
")
# Unchanged bytes keep the object file, so a page edit elsewhere does not relink for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
