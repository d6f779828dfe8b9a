// The text a dimension shows: its measured value formatted with the host's
// own distance and angle rules, placed in the user's text of group 1.
#pragma once

#include "host/dimensions/dimension_variables.h"

#include <string>
#include <string_view>

namespace host {

// A length as the dimension shows it: DIMLFAC, DIMRND, then the host's
// distance format in DIMUNIT with DIMDEC places and DIMZIN, then DIMPOST
// ("<>" in it stands for the value, otherwise it is a suffix).
std::string format_dimension_length(double measured, const DimensionVariables& v);
// An angle in radians, in DIMAUNIT with DIMDEC places and DIMZIN.
std::string format_dimension_angle(double radians, const DimensionVariables& v);

// The text of group 1 with the value put in: "" or absent means the value
// alone, "<>" marks where it goes, " " means no text at all.
std::string dimension_text(std::string_view user_text, const std::string& value);

}  // namespace host
