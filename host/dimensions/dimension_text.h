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

// What a dimension measures, for its value text.
enum class DimensionMeasure { Length, Radius, Diameter, Angle };

// The measured value as the dimension shows it in place of "<>": the length
// ("R" before a radius, "%%c" before a diameter) or the angle (with DIMADEC
// places and DIMAZIN zeros where the drawing gives them, else DIMDEC and
// DIMZIN; "%%d" after decimal degrees), then the tolerance (DIMTOL: "%%p" when DIMTP equals
// DIMTM, else stacked at DIMTFAC height, on one line in release 12) or in
// its place the limits (DIMLIM), then the alternate value of a length in
// brackets (DIMALT, DIMALTF, DIMALTD, DIMALTU, DIMALTZ, DIMAPOST with "[]").
// An angle's DIMTP and DIMTM are in its DIMAUNIT unit (degrees for degrees,
// minutes and seconds and for bearings), its bounds shown in that unit.
std::string dimension_value(double measured, DimensionMeasure measure, const DimensionVariables& v, bool r12);

// The text of group 1 with the value put in: "" or absent means the value
// alone, "<>" marks where it goes, " " means no text at all. A radius or
// diameter value goes in without its own "R" or diameter sign when the
// user's text already shows that sign right before "<>" ("R<>" is "R5",
// not "RR5").
std::string dimension_text(std::string_view user_text, const std::string& value,
                           DimensionMeasure measure = DimensionMeasure::Length);

}  // namespace host
