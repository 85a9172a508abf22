#include "core/dxf/dxf_reader.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// At most one sign, then one or more ASCII digits and nothing else, within the signed 32-bit
// range; leading zeros are allowed.
std::optional<std::int32_t> parse_group_code(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  constexpr std::int64_t limit = std::int64_t{1} << 31;  // |INT32_MIN|
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (!is_ascii_digit(c)) return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  if (!negative && magnitude == limit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Walks the text line by line without copying: a line ends at LF, CR LF or a lone CR.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // The line starting at the cursor. `has_next` tells whether a line end follows it (and
  // therefore another line, possibly empty).
  std::string_view current(bool& has_next) {
    const char* const begin = text_.data() + position_;
    const char* const end = text_.data() + text_.size();
    const char* p = begin;
    while (p != end && *p != '\n' && *p != '\r') ++p;
    has_next = p != end;
    next_position_ = static_cast<std::size_t>(p - text_.data());
    if (has_next) next_position_ += (*p == '\r' && p + 1 != end && p[1] == '\n') ? 2 : 1;
    return std::string_view(begin, static_cast<std::size_t>(p - begin));
  }

  // Moves to the line after the one `current` returned last.
  void advance() {
    position_ = next_position_;
    ++line_number_;
  }

  std::size_t line_number() const { return line_number_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t next_position_ = 0;
  std::size_t line_number_ = 1;
};

// The value of an integer group such as 70: optional blanks and sign, then digits only.
std::optional<std::int32_t> parse_integer_value(std::string_view value) {
  return parse_group_code(trim_white_space(value));
}

// Decides pair by pair which pairs belong to the first ENTITIES section and hands them to
// `out`, and notes on the way the $INSUNITS and $ACADVER variables of the HEADER section and the
// LAYER and LTYPE tables' entries in `drawing`.
template <class TakePair>
class SectionCollector {
 public:
  SectionCollector(TakePair& out, DxfDrawing& drawing) : out_(out), drawing_(drawing) {}

  void take(const GroupPair& pair) {
    if (finished_) return;
    if (pair.code == 0) {
      in_header_ = false;
      if (equals_ignoring_ascii_case(pair.value, "SECTION")) {
        name_expected_ = true;
        in_tables_ = false;
      } else if (in_entities_) {
        if (equals_ignoring_ascii_case(pair.value, "ENDSEC")) {
          finished_ = true;
        } else {
          out_(pair);
        }
      } else if (in_tables_) {
        take_table_start(pair.value);
      }
    } else if (pair.code == 2 && name_expected_) {
      in_entities_ = equals_ignoring_ascii_case(pair.value, "ENTITIES");
      in_header_ = equals_ignoring_ascii_case(pair.value, "HEADER");
      in_tables_ = equals_ignoring_ascii_case(pair.value, "TABLES");
      name_expected_ = false;
    } else if (in_entities_) {
      out_(pair);
    } else if (in_header_) {
      take_header(pair);
    } else if (in_tables_) {
      take_table_pair(pair);
    }
  }

 private:
  enum class HeaderVariable : std::uint8_t { other, insunits, acadver };

  // A header variable is a code-9 pair naming it, followed by its value pairs.
  void take_header(const GroupPair& pair) {
    if (pair.code == 9) {
      const std::string_view name = trim_white_space(pair.value);
      variable_ = equals_ignoring_ascii_case(name, "$INSUNITS")  ? HeaderVariable::insunits
                  : equals_ignoring_ascii_case(name, "$ACADVER") ? HeaderVariable::acadver
                                                                 : HeaderVariable::other;
    } else if (pair.code == 70 && variable_ == HeaderVariable::insunits) {
      drawing_.insunits = parse_integer_value(pair.value);
      variable_ = HeaderVariable::other;
    } else if (pair.code == 1 && variable_ == HeaderVariable::acadver) {
      drawing_.acadver = trim_white_space(pair.value);
      variable_ = HeaderVariable::other;
    }
  }

  // A code-0 pair inside TABLES: a table's start, its end, or one of its entries.
  void take_table_start(std::string_view value) {
    in_layer_entry_ = false;
    in_ltype_entry_ = false;
    if (equals_ignoring_ascii_case(value, "TABLE")) {
      table_name_expected_ = true;
      in_layer_table_ = false;
      in_ltype_table_ = false;
    } else if (equals_ignoring_ascii_case(value, "ENDTAB")) {
      in_layer_table_ = false;
      in_ltype_table_ = false;
    } else if (in_layer_table_ && equals_ignoring_ascii_case(value, "LAYER")) {
      in_layer_entry_ = true;
      drawing_.layers.emplace_back();
    } else if (in_ltype_table_ && equals_ignoring_ascii_case(value, "LTYPE")) {
      in_ltype_entry_ = true;
      drawing_.linetypes.emplace_back();
    }
  }

  void take_table_pair(const GroupPair& pair) {
    if (table_name_expected_ && pair.code == 2) {
      const std::string_view table = trim_white_space(pair.value);
      in_layer_table_ = equals_ignoring_ascii_case(table, "LAYER");
      in_ltype_table_ = equals_ignoring_ascii_case(table, "LTYPE");
      table_name_expected_ = false;
    } else if (in_ltype_entry_) {
      DxfDrawing::Linetype& linetype = drawing_.linetypes.back();
      if (pair.code == 2) linetype.name = trim_white_space(pair.value);
      linetype.pairs.push_back(pair);
    } else if (in_layer_entry_ && pair.code == 2) {
      drawing_.layers.back().name = trim_white_space(pair.value);
    } else if (in_layer_entry_ && pair.code == 62) {
      drawing_.layers.back().colour = parse_integer_value(pair.value);
    }
  }

  TakePair& out_;
  DxfDrawing& drawing_;
  bool name_expected_ = false;
  bool in_entities_ = false;
  bool in_header_ = false;
  bool in_tables_ = false;
  bool table_name_expected_ = false;
  bool in_layer_table_ = false;
  bool in_layer_entry_ = false;
  bool in_ltype_table_ = false;
  bool in_ltype_entry_ = false;
  HeaderVariable variable_ = HeaderVariable::other;
  bool finished_ = false;
};

Failure invalid_code(std::size_t line_number, std::string_view code_text) {
  std::string message(kInvalidGroupCodeMessage);
  message += ' ';
  message += std::to_string(line_number);
  message += ": ";
  message += code_text;
  return fail(std::move(message));
}

// Pairs the whole text and hands every pair of the first ENTITIES section to `take`, in file
// order; pairs outside the section are checked for a valid code but not kept. Fails with the
// binary-DXF or the invalid-code message.
template <class TakePair>
std::optional<Failure> pair_entities_section(std::string_view text, DxfDrawing& drawing,
                                             TakePair&& take) {
  if (trim_white_space_start(text).starts_with(kBinarySentinel)) {
    return fail(std::string(kBinaryDxfMessage));
  }
  // Pairing and the section walk run together in one pass. Every code line of the file must
  // parse, so the walk goes on to the end even after the section is complete.
  SectionCollector collector(take, drawing);
  LineCursor cursor(text);
  for (;;) {
    bool has_next = false;
    const std::string_view code_text = trim_white_space(cursor.current(has_next));
    if (!has_next) break;  // the last line is never a code: nothing follows it
    const std::size_t code_line = cursor.line_number();
    cursor.advance();
    if (code_text.empty()) continue;  // realign after a stray blank line
    const std::optional<std::int32_t> code = parse_group_code(code_text);
    if (!code) return invalid_code(code_line, code_text);
    bool value_has_next = false;
    const std::string_view value = trim_white_space_end(cursor.current(value_has_next));
    collector.take(GroupPair{*code, value});
    if (!value_has_next) break;
    cursor.advance();
  }
  return std::nullopt;
}

}  // namespace

Expected<DxfDrawing> read_dxf(std::string_view text) {
  DxfDrawing drawing;
  // Growing the pair list by doubling would copy it and touch twice its memory; a count of line
  // feeds (a fast, vectorised pass) bounds the number of pairs of a typical drawing closely.
  // A binary drawing is refused before anything is reserved for it.
  if (!trim_white_space_start(text).starts_with(kBinarySentinel)) {
    drawing.section_pairs.reserve(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 2 + 1);
  }
  std::vector<GroupPair>& kept = drawing.section_pairs;
  if (std::optional<Failure> failure = pair_entities_section(
          text, drawing, [&kept](const GroupPair& pair) { kept.push_back(pair); })) {
    return std::move(*failure);
  }

  if (drawing.section_pairs.empty()) return fail(std::string(kNoEntitiesSectionMessage));
  // Drawings with large header or block sections leave most of the estimate unused; callers may
  // keep many analyses at once, so give it back (before the entity views are taken).
  if (drawing.section_pairs.capacity() > 2 * drawing.section_pairs.size()) {
    drawing.section_pairs.shrink_to_fit();
  }

  const std::vector<GroupPair>& pairs = drawing.section_pairs;
  std::size_t start = pairs.size();  // start of the open entity; none open yet
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0) continue;
    if (start < i)
      drawing.entities.push_back(DxfEntity{std::span(pairs).subspan(start, i - start)});
    start = i;
  }
  if (start < pairs.size()) {
    drawing.entities.push_back(DxfEntity{std::span(pairs).subspan(start)});
  }
  if (drawing.entities.empty()) return fail(std::string(kNoDrawableEntitiesMessage));
  return drawing;
}

Expected<DxfSectionFacts> read_dxf_entities(std::string_view text, DxfEntitySink& sink,
                                            DxfDrawing* header) {
  DxfSectionFacts facts;
  // Only the open entity's pairs are held; each entity is handed on when the next one starts.
  std::vector<GroupPair> open_entity;
  bool any_pair = false;
  auto take = [&](const GroupPair& pair) {
    any_pair = true;
    if (pair.code == 0) {
      if (!open_entity.empty()) {
        sink.entity(DxfEntity{open_entity});
        ++facts.entity_count;
      }
      open_entity.clear();
      open_entity.push_back(pair);
    } else if (!open_entity.empty()) {
      open_entity.push_back(pair);  // pairs before the first entity belong to none
    }
  };
  // Holds what the header and tables state; its pair list stays empty.
  DxfDrawing own_header;
  DxfDrawing& header_facts = header ? *header : own_header;
  if (std::optional<Failure> failure = pair_entities_section(text, header_facts, take)) {
    return std::move(*failure);
  }
  if (!open_entity.empty()) {
    sink.entity(DxfEntity{open_entity});
    ++facts.entity_count;
  }
  if (!any_pair) return fail(std::string(kNoEntitiesSectionMessage));
  if (facts.entity_count == 0) return fail(std::string(kNoDrawableEntitiesMessage));
  facts.insunits = header_facts.insunits;
  return facts;
}

Expected<DxfSectionFacts> read_dxf_entity_pairs(std::string_view text, DxfPairSink& sink,
                                                DxfDrawing* header) {
  DxfSectionFacts facts;
  bool open = false;
  bool any_pair = false;
  auto take = [&](const GroupPair& pair) {
    any_pair = true;
    if (pair.code == 0) {
      if (open) {
        sink.entity_end();
        ++facts.entity_count;
      }
      open = true;
    }
    if (open) sink.entity_pair(pair);  // pairs before the first entity belong to none
  };
  DxfDrawing own_header;
  DxfDrawing& header_facts = header ? *header : own_header;
  if (std::optional<Failure> failure = pair_entities_section(text, header_facts, take)) {
    return std::move(*failure);
  }
  if (open) {
    sink.entity_end();
    ++facts.entity_count;
  }
  if (!any_pair) return fail(std::string(kNoEntitiesSectionMessage));
  if (facts.entity_count == 0) return fail(std::string(kNoDrawableEntitiesMessage));
  facts.insunits = header_facts.insunits;
  return facts;
}

}  // namespace kerfwise
