// Distances, angles and points typed as answers, in the forms the current
// units take (feet and inches, fractions, surveyor's angles, ...) exactly as
// ads_distof and ads_angtof read them, for the input functions and the
// command line alike.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace host {

using AnswerPoint = std::array<double, 3>;

// A distance in the current linear units (LUNITS).
std::optional<double> answer_distance(std::string_view text);
// An angle in the current angular units (AUNITS), in radians.
std::optional<double> answer_angle(std::string_view text);
// A point in the current UCS: "x,y", "x,y,z", "@dx,dy[,dz]" from `base` (the
// last point when null), "@dist<angle" and "dist<angle"; each coordinate a
// distance in the current units.
std::optional<AnswerPoint> answer_point(std::string_view text, const double* base);

}  // namespace host
