// Sweeps and start angles of curves worked out without stepping a turn at a
// time: the usual cases as before, and angles so large that adding a turn
// no longer changes them.
#include "host/geom/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

TEST(Angles, CounterclockwiseSweepForATableOfAngles) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double a0, a1, sweep;
    } cases[] = {
        {"a quarter", 0.0, 90 * kDeg, 90 * kDeg},
        {"across zero", 350 * kDeg, 10 * kDeg, 20 * kDeg},
        {"ends equal: a whole turn", 1.0, 1.0, 2 * kPi},
        {"a circle", 0.0, 2 * kPi, 2 * kPi},
        {"more than a turn is one turn", 0.0, 450 * kDeg, 2 * kPi},
        {"end turns before the start", 0.0, -700 * kDeg, 20 * kDeg},
        {"start of 1e20 degrees (F13)", 1e20 * kDeg, 0.0,
         std::fmod(-std::fmod(1e20 * kDeg, 2 * kPi) + 2 * kPi, 2 * kPi)},
        {"start of 1e300", 1e300, 1e300, 2 * kPi},
        {"infinite start", inf, 0.0, 2 * kPi},
        {"no end", 0.0, nan, 2 * kPi},
    };
    for (const auto& c : cases) {
        const double s = host::ccw_sweep(c.a0, c.a1);
        EXPECT_GT(s, 0.0) << c.what;
        EXPECT_LE(s, 2 * kPi) << c.what;
        EXPECT_NEAR(s, c.sweep, 1e-9) << c.what;
    }
    // The usual case gives exactly the difference, as the drawing had it.
    EXPECT_EQ(host::ccw_sweep(0.1, 1.7), 1.7 - 0.1);
    EXPECT_EQ(host::ccw_sweep(1.7, 0.1), (0.1 + 2 * kPi) - 1.7);
}

TEST(Angles, WithinTurnKeepsSmallAnglesAndBringsLargeOnesBack) {
    EXPECT_EQ(host::within_turn(1.25), 1.25);
    EXPECT_EQ(host::within_turn(-6.0), -6.0);
    EXPECT_NEAR(host::within_turn(2 * kPi + 0.5), 0.5, 1e-12);
    const double far = host::within_turn(1.7453292519943296e+18);
    EXPECT_LT(std::fabs(far), 2 * kPi);
    EXPECT_NE(far + 0.01, far);  // a step along the curve moves it again
    EXPECT_EQ(host::within_turn(std::numeric_limits<double>::infinity()), 0.0);
}

}  // namespace
