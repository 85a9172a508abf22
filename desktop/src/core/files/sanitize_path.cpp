#include "core/files/sanitize_path.h"

#include "core/text/path_text.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {

namespace {

bool is_replaced(char c) {
  switch (c) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string sanitize_path_part(std::string_view text) {
  // The nine characters are ASCII and UTF-8 never uses ASCII bytes inside a longer
  // character, so replacing bytes replaces whole characters.
  std::string replaced(text);
  for (char& c : replaced) {
    if (is_replaced(c)) c = '_';
  }

  // Bytes that are not UTF-8 are kept as they are and never count as white space.
  std::string_view view = trim_white_space(replaced);
  while (!view.empty() && view.front() == '.') view.remove_prefix(1);
  while (!view.empty() && view.back() == '.') view.remove_suffix(1);
  // Blanks uncovered by the full stops stay, but a name of blanks alone (". .") is no
  // usable name: Windows cannot create it and a file manager shows nothing.
  if (view.empty() || trim_white_space(view).empty()) return "Untitled";
  return std::string(view);
}

std::filesystem::path sanitized_path_part(std::string_view text) {
  std::string part = sanitize_path_part(text);
#if defined(_WIN32)
  while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
  if (part.empty()) part = "Untitled";
#endif
  return path_from_text(part);
}

}  // namespace kerfwise
