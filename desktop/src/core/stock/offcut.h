// One offcut on the rack as the inventory keeps it: its size as it was typed, in the unit it
// was typed in, so it comes back exactly; asked in the other unit it is converted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kerfwise {

enum class LengthUnit { inches, millimetres };
enum class Grain { none, along_length, along_width };

std::optional<LengthUnit> length_unit_from_text(std::string_view text);  // "in" or "mm"
std::string_view length_unit_text(LengthUnit unit);
std::optional<Grain> grain_from_text(std::string_view text);  // "none", "length", "width"
std::string_view grain_text(Grain grain);

// A length typed in `from`, in `to`: unchanged in its own unit, else converted at 25.4 mm to
// the inch and rounded to 6 decimals so that 0.75 in reads 19.05 mm.
double convert_length(double value, LengthUnit from, LengthUnit to);

struct Offcut {
  std::string code;  // "OC-000123": the label's and the QR code's text
  std::string material;
  double width = 0;
  double length = 0;
  std::optional<double> thickness;
  LengthUnit unit = LengthUnit::millimetres;  // of width, length and thickness
  Grain grain = Grain::none;
  std::string job;                    // the job it was left over from, empty when not known
  std::optional<std::int64_t> sheet;  // that job's sheet number
  std::string added;                  // the day it entered, "2027-01-04" (UTC)
  std::string note;
};

// The same offcut with its sizes in `unit`.
Offcut in_unit(Offcut offcut, LengthUnit unit);

// An offcut to enter: `code` (and `added`) given means one removed earlier comes back.
struct NewOffcut {
  std::string material;
  double width = 0;
  double length = 0;
  std::optional<double> thickness;
  LengthUnit unit = LengthUnit::millimetres;
  Grain grain = Grain::none;
  std::string job;
  std::optional<std::int64_t> sheet;
  std::string note;
  std::optional<std::string> code;
  std::optional<std::string> added;
};

// What an edit changes; sizes in `unit`.
struct OffcutEdit {
  LengthUnit unit = LengthUnit::millimetres;
  std::optional<double> width;
  std::optional<double> length;
  std::optional<Grain> grain;
  std::optional<std::string> note;
};

}  // namespace kerfwise
