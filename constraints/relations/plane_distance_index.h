// The planes of a counted list indexed by their distance from a point, so
// that a step that looks for the planes at some distance from a centre
// (tangent to a circle, crossing it) tests only those that may lie there.
// The planes are grouped by direction, each group sorted by the offset of
// its planes along the group's normal; a group of planes not quite
// parallel widens its search by how far its normals spread. The saved
// values are read once, when the index is made.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

class PlaneDistanceIndex {
public:
    PlaneDistanceIndex(std::int32_t count, const ObjectRef* planes);

    // The positions, ascending and each once, of the planes whose distance
    // from the point may lie in [lo, hi] (more may come, none is left out).
    // Entries that are not planes are never named.
    std::vector<std::int32_t> within(Vec3 point, double lo, double hi) const;
    // The largest length of an indexed plane's normal as stored (the
    // distance above is measured with it); 0 when none is indexed.
    double longest_normal() const { return longest_; }

private:
    struct Group {
        Vec3 normal{};
        double spread = 0.0;  // the largest distance of a member's normal from the group's
        double reach = 0.0;   // the largest distance of a member's point from the origin
        std::vector<std::pair<double, std::int32_t>> offsets;  // offset, position; sorted
    };

    void add_range(const Group& g, double from, double to, std::vector<std::int32_t>& out) const;

    std::int32_t count_ = 0;
    double longest_ = 0.0;
    std::vector<Group> groups_;
    std::vector<std::int32_t> loose_;  // planes without a usable value: always named
};

}  // namespace kv
