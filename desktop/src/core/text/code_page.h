// Drawings written by older CAD programs in a Windows or DOS code page: which one a drawing
// declares ($DWGCODEPAGE) and its text converted to UTF-8 by the platform's own converter
// (iconv, or MultiByteToWideChar on Windows).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace kerfwise {

// The Windows code page number a DXF code-page name stands for: ANSI_874, ANSI_932, ANSI_936,
// ANSI_949, ANSI_950, ANSI_1250 to ANSI_1258 and DOS437, DOS850 and the other DOS pages, in any
// letter case. nullopt for any other name (UTF-8 drawings often say ANSI_1252 too: callers ask
// only for text that is not UTF-8).
std::optional<unsigned> code_page_number(std::string_view dxf_name);

// The value of the HEADER variable $DWGCODEPAGE, trimmed, read from the HEADER section of the
// raw bytes of a drawing (the variable's name and value are ASCII whatever the page); nullopt
// when the header does not declare it.
std::optional<std::string> declared_code_page(std::string_view bytes);

struct CodePageText {
  std::string text;          // UTF-8
  std::size_t replaced = 0;  // bytes the page does not define, each read as U+FFFD
};

// `bytes` read in code page `number`, as UTF-8; a byte the page's converter does not define
// (the platforms' tables differ at the edges: Windows reads every byte of 1252) becomes U+FFFD
// and is counted. Fails with a message naming the page when the platform has no converter for
// it.
Expected<CodePageText> code_page_to_utf8(std::string_view bytes, unsigned number);

}  // namespace kerfwise
