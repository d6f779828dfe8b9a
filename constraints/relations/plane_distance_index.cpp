#include "constraints/relations/plane_distance_index.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// Normals within this of each other on every component share a group key
// (most share it exactly: parallel lines snap to one normal).
constexpr double kKeyScale = 1073741824.0;  // 2^30
// Rounding of the dot products the tests take, relative to the size of the
// coordinates, and the snap of a dot product to zero.
constexpr double kRoundingSlack = 1e-12;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The direction turned so that its first non-zero component is positive:
// a plane's distance is taken as a magnitude, so opposite normals group.
Vec3 canonical(Vec3 v) {
    const bool flip = v.x < 0.0 || (v.x == 0.0 && (v.y < 0.0 || (v.y == 0.0 && v.z < 0.0)));
    return flip ? vec_scale(v, -1.0) : v;
}

struct Key {
    std::int64_t x = 0, y = 0, z = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(k.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

Key key_of(Vec3 unit) {
    return Key{std::llround(unit.x * kKeyScale), std::llround(unit.y * kKeyScale), std::llround(unit.z * kKeyScale)};
}

}  // namespace

PlaneDistanceIndex::PlaneDistanceIndex(std::int32_t count, const ObjectRef* planes) : count_(count) {
    std::unordered_map<Key, std::size_t, KeyHash> by_key;
    for (std::int32_t k = 1; k <= count_; ++k) {
        const ObjectRef plane = planes[k];
        if (plane.serial == 0 || object_type(plane) != ModelType::PLANE) continue;
        const PlaneValue value = saved_plane(plane);
        const Vec3 n = canonical(value.direction);
        const double length = vec_length(n);
        if (!finite(n) || !finite(value.point) || !(length > 0.0) || !std::isfinite(length)) {
            loose_.push_back(k);
            continue;
        }
        longest_ = std::max(longest_, length);
        const Vec3 unit = vec_scale(n, 1.0 / length);
        const auto [slot, made] = by_key.try_emplace(key_of(unit), groups_.size());
        if (made) groups_.push_back(Group{unit, 0.0, 0.0, {}});
        Group& g = groups_[slot->second];
        const Vec3 d = vec_sub(n, g.normal);
        g.spread = std::max(g.spread, vec_length(d));
        g.reach = std::max(g.reach, vec_length(value.point));
        g.offsets.emplace_back(vec_dot(g.normal, value.point), k);
    }
    for (Group& g : groups_) std::sort(g.offsets.begin(), g.offsets.end());
}

void PlaneDistanceIndex::add_range(const Group& g, double from, double to, std::vector<std::int32_t>& out) const {
    const auto first = std::lower_bound(g.offsets.begin(), g.offsets.end(), std::make_pair(from, std::int32_t{0}));
    for (auto it = first; it != g.offsets.end() && it->first <= to; ++it) out.push_back(it->second);
}

std::vector<std::int32_t> PlaneDistanceIndex::within(Vec3 point, double lo, double hi) const {
    std::vector<std::int32_t> out = loose_;
    if (!finite(point) || !std::isfinite(lo) || !std::isfinite(hi)) {
        // Nothing can be ruled out: every plane is named.
        for (const Group& g : groups_)
            for (const auto& [offset, position] : g.offsets) out.push_back(position);
    } else {
        const double size = vec_length(point);
        for (const Group& g : groups_) {
            // The plane's own distance differs from the group's measure by
            // at most the spread of the normals times the distance of the
            // point from the plane's point.
            const double margin = g.spread * (size + g.reach) + kRoundingSlack * (1.0 + size + g.reach) + kDotSnap;
            const double a = vec_dot(g.normal, point);
            const double near = std::max(lo, 0.0) - margin;
            const double far = std::max(hi, 0.0) + margin;
            if (near <= 0.0) {
                add_range(g, a - far, a + far, out);
            } else {
                add_range(g, a - far, a - near, out);
                add_range(g, a + near, a + far, out);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
