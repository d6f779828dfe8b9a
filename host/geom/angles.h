// Angles of curves read from a drawing, which may be any number at all: an
// arc's start angle of 1e20 radians is as valid as one of 0.5. Sweeps and
// start angles are worked out with fmod, never by stepping a turn at a time.
#pragma once

#include <cmath>
#include <numbers>

namespace host {

inline constexpr double kTurn = 2.0 * std::numbers::pi;

// An angle in radians brought within one turn of 0 (keeping its sign), so
// that a step along the curve still changes it; angles already within a
// turn are returned as they are. A value that is not finite gives 0.
inline double within_turn(double a) {
    if (!std::isfinite(a)) return 0.0;
    return std::fabs(a) > kTurn ? std::fmod(a, kTurn) : a;
}

// The counterclockwise sweep from a0 to a1 (radians), in (0, 2 pi]: an end at
// or before the start comes round a turn later, more than a turn draws as
// one turn, and angles that are not finite give a whole turn.
inline double ccw_sweep(double a0, double a1) {
    if (!std::isfinite(a0) || !std::isfinite(a1)) return kTurn;
    const double s = a1 - a0;
    if (s > kTurn) return kTurn;
    if (s > 0.0) return s;
    // One turn later is enough for ends within a turn before the start.
    if (s > -kTurn && a1 + kTurn > a0) return (a1 + kTurn) - a0;
    const double r = std::fmod(std::fmod(a1, kTurn) - std::fmod(a0, kTurn), kTurn);
    return r > 0.0 ? r : r + kTurn;
}

}  // namespace host
