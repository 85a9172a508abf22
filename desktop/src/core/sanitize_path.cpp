#include "core/sanitize_path.h"

#include "core/utf8.h"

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

// Bytes outside valid UTF-8 are kept as they are and never count as white space.
bool white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
  const Utf8Char c = decode_utf8_char(text, at);
  length = c.length;
  return c.valid() && is_unicode_white_space(c.code_point);
}

bool is_all_white_space(std::string_view text) {
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    if (!white_space_at(text, at, length)) return false;
  }
  return true;
}

}  // namespace

std::string sanitize_path_part(std::string_view text) {
  // The nine characters are ASCII and UTF-8 never uses ASCII bytes inside a longer
  // character, so replacing bytes replaces whole characters.
  std::string replaced(text);
  for (char& c : replaced) {
    if (is_replaced(c)) c = '_';
  }

  // Trim white space: find the first and one-past-last characters that are not white space.
  std::string_view view = replaced;
  std::size_t begin = view.size();
  std::size_t end = 0;
  for (std::size_t at = 0, length = 0; at < view.size(); at += length) {
    if (!white_space_at(view, at, length)) {
      if (begin == view.size()) begin = at;
      end = at + length;
    }
  }
  if (begin >= end) return "Untitled";
  view = view.substr(begin, end - begin);

  while (!view.empty() && view.front() == '.') view.remove_prefix(1);
  while (!view.empty() && view.back() == '.') view.remove_suffix(1);
  // Blanks uncovered by the full stops stay, but a name of blanks alone (". .") is no
  // usable name: Windows cannot create it and a file manager shows nothing.
  if (view.empty() || is_all_white_space(view)) return "Untitled";
  return std::string(view);
}

}  // namespace kerfwise
