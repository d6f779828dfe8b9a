// The pairs of the pulley walk that can carry a belt, and how many of the
// others the walk would test against every plane, so that the walk over
// every pair of cylinders runs over those pairs alone and passes the gates
// of the rest as the full walk passes them.
//
// A belt needs two planes tangent to both cylinders: the pairs that share
// two tangent planes (saved values) are the candidates. Every other pair
// only passes gates: its pair gate, and when is_pulley_pair holds for it a
// gate per plane of the list. Those are counted from indexes of the
// cylinders by list position and radius (pairs of radii within the length
// tolerance never pair) and by exact centre (pairs of centres within it
// never pair).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/refs/object_ref.h"

namespace kv {

class PulleyPairs {
public:
    // Ready() is false when the list does not suit the counts (an entry not
    // a cylinder, axes not all alike, a value not finite): the caller then
    // walks every pair.
    PulleyPairs(std::int32_t cylinder_count, const ObjectRef* cylinders, std::int32_t plane_count,
                const ObjectRef* planes);
    ~PulleyPairs();
    PulleyPairs(const PulleyPairs&) = delete;
    PulleyPairs& operator=(const PulleyPairs&) = delete;

    bool ready() const;

    // The later positions that form a candidate pair with the position,
    // ascending.
    std::span<const std::int32_t> partners(std::int32_t position) const;

    // The plane positions tangent to both cylinders of a candidate pair,
    // ascending.
    std::vector<std::int32_t> shared_planes(std::int32_t a, std::int32_t b) const;

    // How many positions j in [first, last] pass is_pulley_pair with the
    // position i, the cylinders taken out left out.
    std::int64_t pairing(std::int32_t i, std::int32_t first, std::int32_t last) const;

    // The cylinder at the position has left the list.
    void take_out(std::int32_t position);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kv
