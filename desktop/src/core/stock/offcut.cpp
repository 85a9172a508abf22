#include "core/stock/offcut.h"

#include <cmath>

namespace kerfwise {

std::optional<LengthUnit> length_unit_from_text(std::string_view text) {
  if (text == "in") return LengthUnit::inches;
  if (text == "mm") return LengthUnit::millimetres;
  return std::nullopt;
}

std::string_view length_unit_text(LengthUnit unit) {
  return unit == LengthUnit::inches ? "in" : "mm";
}

std::optional<Grain> grain_from_text(std::string_view text) {
  if (text == "none") return Grain::none;
  if (text == "length") return Grain::along_length;
  if (text == "width") return Grain::along_width;
  return std::nullopt;
}

std::string_view grain_text(Grain grain) {
  switch (grain) {
    case Grain::along_length:
      return "length";
    case Grain::along_width:
      return "width";
    case Grain::none:
      break;
  }
  return "none";
}

double convert_length(double value, LengthUnit from, LengthUnit to) {
  if (from == to) return value;
  const double converted = from == LengthUnit::inches ? value * 25.4 : value / 25.4;
  return std::round(converted * 1e6) / 1e6;
}

Offcut in_unit(Offcut offcut, LengthUnit unit) {
  offcut.width = convert_length(offcut.width, offcut.unit, unit);
  offcut.length = convert_length(offcut.length, offcut.unit, unit);
  if (offcut.thickness) offcut.thickness = convert_length(*offcut.thickness, offcut.unit, unit);
  offcut.unit = unit;
  return offcut;
}

}  // namespace kerfwise
