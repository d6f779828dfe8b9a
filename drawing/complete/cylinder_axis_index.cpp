// Cylinders by axis direction: two grid lookups per line (the direction and
// its opposite) give every cylinder whose axis may be parallel; the full
// test then runs on those in registry order.
#include "drawing/complete/cylinder_axis_index.h"

#include <algorithm>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {
namespace {

// The gate of the scan over the cylinders that this index replaces.
constexpr SiteId kCylinderGate = 5513;

}  // namespace

void CylinderAxisIndex::build() {
    cylinders_.clear();
    cell_ = geometry_tolerances().angle_sine;
    directions_.drop();
    if (cell_ > 0.0) directions_.rebuild(cell_);
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 0) {
        const CylinderRecord record = eval_cylinder(cylinder);
        directions_.put(static_cast<std::int32_t>(cylinders_.size()), vec_normalize(record.axis.direction));
        cylinders_.push_back(Entry{cylinder, record});
    }
}

ObjectRef CylinderAxisIndex::first_along(const LineValue& line, CylinderRecord* record) const {
    std::vector<std::int32_t> candidates;
    const Vec3 d = vec_normalize(line.direction);
    const auto take = [&](std::int32_t at) { candidates.push_back(at); };
    const bool indexed = directions_.near(d, cell_, take) && directions_.near(vec_scale(d, -1.0), cell_, take);
    if (!indexed) {
        candidates.resize(cylinders_.size());
        for (std::size_t i = 0; i < cylinders_.size(); ++i) candidates[i] = static_cast<std::int32_t>(i);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const std::int32_t at : candidates) {
        if (check_loop_break(kCylinderGate) != 0) return ObjectRef{};
        const Entry& e = cylinders_[static_cast<std::size_t>(at)];
        if (axes_at_distance(line, e.record) != 1) continue;
        *record = e.record;
        return e.ref;
    }
    return ObjectRef{};
}

}  // namespace kv
