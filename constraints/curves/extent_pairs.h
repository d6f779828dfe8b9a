// The lines and arcs of a curve list by their extents boxes, kept in a
// uniform grid, so that a pair walk can tell at once which later curves the
// touch tests' box prefilter would find apart from a curve. The boxes and
// the tolerance are those the prefilter reads, so "apart" here is exactly
// the prefilter's "apart".
#pragma once

#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

#include "constraints/curves/curve_list.h"

namespace kv {

class ExtentPairs {
public:
    // Takes the boxes of the list's lines and arcs. False when the prefilter
    // is off (every pair must then be tried).
    bool build(const CurveList& curves);

    // The positions after `position`, ascending, that the prefilter would not
    // find apart from it: boxes within the tolerance, and every curve without
    // a usable box (or all later positions when the curve itself has none).
    std::vector<std::int32_t> near_after(std::int32_t position) const;
    // As near_after, keeping the ARC positions only.
    std::vector<std::int32_t> near_arcs_after(std::int32_t position) const;

    // Arcs whose centres lie within half the length tolerance of each other
    // and whose boxes all hold one point form a hub: every two of them pass
    // the prefilter, and the touch test finds their centres no distance
    // apart. A hub's members do not answer each other's queries above; the
    // walk hands a member only those of its hub it shares an end with. The
    // hub of a position (0 for none) and a hub's members, ascending.
    std::int32_t hub_of(std::int32_t position) const;
    const std::vector<std::int32_t>& hub_members(std::int32_t hub) const;
    std::int32_t hub_count() const { return static_cast<std::int32_t>(hubs_.size()); }

private:
    struct Box {
        double lo_u = 0.0, hi_u = 0.0, lo_v = 0.0, hi_v = 0.0;
    };
    std::int64_t cell_of(double w, double origin) const;
    std::int64_t cell_key(std::int64_t cu, std::int64_t cv) const;
    bool cells_of(const Box& b, std::int64_t* u0, std::int64_t* u1, std::int64_t* v0, std::int64_t* v1) const;

    std::int32_t count_ = 0;
    double origin_u_ = 0.0, origin_v_ = 0.0, cell_ = 1.0;
    std::vector<Box> boxes_;     // by position; slot 0 unused
    std::vector<bool> gridded_;  // whether boxes_[p] is in the grid
    // A filed position with its hub, so that a hub's members sit together
    // in each cell and a member's query steps over them at once.
    struct Filed {
        std::int64_t cell = 0;
        std::int32_t hub = 0;
        std::int32_t position = 0;
        auto operator<=>(const Filed&) const = default;
    };
    std::vector<Filed> cells_;                     // sorted
    std::vector<Filed> always_;                    // positions every query answers (cell 0), sorted
    std::vector<bool> arc_;                        // whether position p holds an ARC
    std::vector<std::int32_t> arcs_;               // the ARC positions, ascending
    std::vector<std::int32_t> hub_;                // by position; 0 for none
    std::vector<std::int32_t> run_end_;            // by position: the last of the run of its hub it begins
    std::vector<std::vector<std::int32_t>> hubs_;  // members by hub - 1
    void find_hubs(const CurveList& curves, const std::vector<bool>& boxed);
    // The positions after `position` filed in [from, to) (one cell's
    // entries) that `keep` accepts, those of the hub `skip` stepped over
    // (0 steps over none).
    template <class Keep>
    void take_after(std::vector<Filed>::const_iterator from, std::vector<Filed>::const_iterator to,
                    std::int32_t position, std::int32_t skip, Keep keep, std::vector<std::int32_t>& out) const;
    std::vector<std::int32_t> near_kept(std::int32_t position, bool arcs_only) const;
};

}  // namespace kv
