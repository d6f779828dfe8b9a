// Distances and angles as text and back, in the host's unit modes: the
// formats behind ads_rtos, ads_angtos, ads_distof and ads_angtof. Pure
// functions of their arguments, so that the ADS calls only add the current
// settings (LUNITS, LUPREC, AUNITS, AUPREC, DIMZIN).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Linear modes: 1 scientific, 2 decimal, 3 engineering (feet and decimal
// inches), 4 architectural (feet and fractional inches), 5 fractional.
// Precision 0-8: decimal places, or the denominator 2^prec for fractions.
// DIMZIN: bits 0-1 the feet/inches rule (0 suppresses zero feet and zero
// inches, 1 keeps both, 2 keeps zero feet, 3 keeps zero inches), 4 suppresses
// leading zeros of decimals, 8 trailing zeros. nullopt for an unknown mode or
// a value the mode cannot show.
std::optional<std::string> format_distance(double value, int mode, int prec, int dimzin);

// Angle modes: 0 degrees, 1 degrees/minutes/seconds, 2 grads, 3 radians,
// 4 surveyor's bearings. The angle is in radians and shown in [0, 360).
std::optional<std::string> format_angle(double radians, int mode, int prec, int dimzin);

// Reads a distance in any of the host's forms (1.5, 1.5E+01, 14 3/4, 3/4,
// 1'-2 3/4", 1'2.5", 14"); the mode only decides how a bare number is meant
// (always in drawing units here). nullopt when the whole text is not one
// distance.
std::optional<double> parse_distance(std::string_view text, int mode);

// Reads an angle: a bare number in the mode's unit, or a marked form
// (45d30'15", 100g, 1.5r, N45d30'E, E). Radians in [0, 2 pi).
std::optional<double> parse_angle(std::string_view text, int mode);

}  // namespace host
