// Planes by their offset: planes square to the drawing grouped by their
// normal, each group sorted by the offset of the plane along it, so that a
// walk looking for the planes within a distance of a point asks only those
// in the offset window of each group instead of every plane.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/vectors.h"

namespace kv {

class PlaneOffsets {
public:
    // The planes, by position in the list (from 0).
    explicit PlaneOffsets(const std::vector<PlaneValue>& planes);

    // The positions (ascending) of the planes whose distance from the point
    // (as signed_plane_distance reads it) may be within `reach`, with every
    // plane no group answers for: planes not square to the drawing and
    // planes that are not finite. A point or reach that is not finite
    // answers every plane.
    std::vector<std::int32_t> within(Vec3 point, double reach) const;

    // The normal a plane's distance is read along, made unique in sign:
    // false when the plane is not square to the drawing or not finite.
    static bool group_normal(const PlaneValue& plane, Vec3* normal);

private:
    std::int32_t count_ = 0;
    double scale_ = 0.0;
    std::map<std::pair<double, double>, std::vector<std::pair<double, std::int32_t>>> groups_;
    std::vector<std::int32_t> always_;
};

}  // namespace kv
