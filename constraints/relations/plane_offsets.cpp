/*
 * Planes whose normal lies along the drawing are grouped by that normal when the object is built,
 * each group sorted by offset; the others go to a list that every query returns. A query bisects
 * each group for the offsets near the point's own, then sorts what it gathered, since the groups
 * come in order of normal and not of position. The largest coordinate met while building widens
 * the window of later queries.
 */
#include "constraints/relations/plane_offsets.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/vectors.h"

namespace kv {

namespace {

double offset(Vec3 n, Vec3 p) { return n.x * p.x + n.y * p.y; }

bool finite_xy(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool PlaneOffsets::group_normal(const PlaneValue& plane, Vec3* normal) {
    const Vec3 n = plane.direction;
    if (!finite_xy(n) || !finite_xy(plane.point)) return false;
    // A normal with a component of one reads that coordinate alone, in the
    // order the distance asks them.
    if (std::fabs(n.x) == 1.0) {
        *normal = make_vec(1, 0, 0);
        return true;
    }
    if (std::fabs(n.y) == 1.0) {
        *normal = make_vec(0, 1, 0);
        return true;
    }
    // A tilted or null normal gets no group. Otherwise the sign is turned so that x, or y when x
    // is zero, is positive: (-0.6, 0.8) gives (0.6, -0.8), so planes facing opposite ways share a
    // group.
    if (n.z != 0.0 || (n.x == 0.0 && n.y == 0.0)) return false;
    *normal = n.x < 0.0 || (n.x == 0.0 && n.y < 0.0) ? make_vec(-n.x, -n.y, 0) : make_vec(n.x, n.y, 0);
    return true;
}

PlaneOffsets::PlaneOffsets(const std::vector<PlaneValue>& planes) : count_(static_cast<std::int32_t>(planes.size())) {
    for (std::int32_t i = 0; i < count_; ++i) {
        const PlaneValue& plane = planes[static_cast<std::size_t>(i)];
        Vec3 n{};
        if (!group_normal(plane, &n)) {
            always_.push_back(i);
            continue;
        }
        scale_ = std::max({scale_, std::fabs(plane.point.x), std::fabs(plane.point.y)});
        groups_[{n.x, n.y}].emplace_back(offset(n, plane.point), i);
    }
    for (auto& [normal, group] : groups_) std::sort(group.begin(), group.end());
}

std::vector<std::int32_t> PlaneOffsets::within(Vec3 point, double reach) const {
    std::vector<std::int32_t> out;
    if (!finite_xy(point) || !std::isfinite(reach)) {
        for (std::int32_t i = 0; i < count_; ++i) out.push_back(i);
        return out;
    }
    out = always_;
    for (const auto& [key, group] : groups_) {
        const Vec3 n = make_vec(key.first, key.second, 0);
        const double length = std::hypot(n.x, n.y);
        // Past the rounding of the difference the distance takes, and its
        // snap of tiny products to zero.
        const double slack =
            kDotSnap + 1e-9 * std::max(1.0, length) * (1.0 + scale_ + std::fabs(point.x) + std::fabs(point.y));
        const double at = offset(n, point);
        // Position -1 sorts before every real one, so a plane exactly on the lower bound is kept.
        // With the point at 10 and a reach of 2, the walk runs from just under 8 to just over 12.
        auto it = std::lower_bound(group.begin(), group.end(), std::make_pair(at - reach - slack, std::int32_t{-1}));
        for (; it != group.end() && it->first <= at + reach + slack; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace kv
