/*
 * Appends fixed lines to a copy of the program name; the text ends in a newline, ready to print.
 */
#include "core/version_text.h"

#include "core/app_identity.h"

namespace kerfwise {

std::string version_text(std::string_view program) {
  std::string text(program);
  text += " (";
  text += kProductName;
  text += ") ";
  text += kVersion;
  text += "\nCopyright (C) 2026 the Kerfwise developers.\nAll rights reserved.\n";
  return text;
}

}  // namespace kerfwise
