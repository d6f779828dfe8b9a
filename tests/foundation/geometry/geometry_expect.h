// Comparison helpers shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "foundation/geometry/vectors.h"

namespace kv {

// Prints vectors in failure messages and compares them by component, either within a tolerance or
// exactly. A NaN component fails both comparisons.
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

inline ::testing::AssertionResult near_vec(Vec3 actual, Vec3 expected, double tol = 1e-12) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

inline ::testing::AssertionResult same_bits(Vec3 actual, Vec3 expected) {
    // This compares values, not stored bits: 0.0 and -0.0 count as equal, and a NaN differs even
    // from itself.
    if (actual.x == expected.x && actual.y == expected.y && actual.z == expected.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

}  // namespace kv
