/*
 * Sorts a curve list's lines and arcs into a uniform grid by their boxes, and answers for a
 * position which later positions the prefilter could not rule out. A build reads the boxes, groups
 * arcs into hubs, then files each box under the cells it covers, or in a list that queries on
 * gridded curves read as well. Both lists are sorted by cell, hub and position, and the queries'
 * binary searches depend on that order. Queries leave out the members of the asker's own hub,
 * which the caller gets through the hub methods.
 */
#include "constraints/curves/extent_pairs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>

#include "constraints/contact/curve_contact.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/options_timing.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// A box over more cells than this is answered by every query instead.
constexpr std::int64_t kWidestBox = 64;

bool finite(double w) { return std::isfinite(w); }

// The fewest arcs about one point that make a hub.
constexpr std::size_t kFewestInHub = 2;
// Cell numbers of centres stay below this (exact in a double).
constexpr double kFarthestCell = 4503599627370496.0;  // 2^52

}  // namespace

// The first comparison is written negated so that a NaN also lands on -2. Clamping before the cast
// keeps the conversion to an integer defined for far-off values. With origin 10 and cell size 0.5,
// a coordinate of 12.7 gives cell 5.
std::int64_t ExtentPairs::cell_of(double w, double origin) const {
    const double c = std::floor((w - origin) / cell_);
    if (!(c > -2.0)) return -2;
    if (c > 4.0e9) return static_cast<std::int64_t>(4.0e9);
    return static_cast<std::int64_t>(c);
}

// Adding 2 makes the lowest cell, -2, count as 0. The v part stays below 2^33 because cell_of
// stops at 4.0e9, so two cells cannot share a key through v running into u. Keys that differ by
// one are neighbours in v.
std::int64_t ExtentPairs::cell_key(std::int64_t cu, std::int64_t cv) const {
    return (cu + 2) * (std::int64_t{1} << 33) + (cv + 2);
}

// The four bounds are set even when the answer is false. A box over 8 by 8 cells is still filed,
// one over 9 by 8 is not.
bool ExtentPairs::cells_of(const Box& b, std::int64_t* u0, std::int64_t* u1, std::int64_t* v0, std::int64_t* v1) const {
    *u0 = cell_of(b.lo_u, origin_u_);
    *u1 = cell_of(b.hi_u, origin_u_);
    *v0 = cell_of(b.lo_v, origin_v_);
    *v1 = cell_of(b.hi_v, origin_v_);
    return (*u1 - *u0 + 1) * (*v1 - *v0 + 1) <= kWidestBox;
}

// The vectors are sized and the arcs listed before the option is looked at. With the option off
// nothing is gridded and no hub exists, so the queries still work and answer every later position,
// or every later arc.
bool ExtentPairs::build(const CurveList& curves) {
    count_ = curves.count();
    boxes_.assign(static_cast<std::size_t>(count_) + 1, Box{});
    gridded_.assign(static_cast<std::size_t>(count_) + 1, false);
    cells_.clear();
    always_.clear();
    arc_.assign(static_cast<std::size_t>(count_) + 1, false);
    arcs_.clear();
    hub_.assign(static_cast<std::size_t>(count_) + 1, 0);
    run_end_.assign(static_cast<std::size_t>(count_) + 1, 0);
    hubs_.clear();
    for (std::int32_t p = 1; p <= count_; ++p) {
        if (object_type(curves.at(p)) != ModelType::ARC) continue;
        arc_[static_cast<std::size_t>(p)] = true;
        arcs_.push_back(p);
    }
    if (option_enabled(kTouchExtentsOption) == 0) return false;
    // Each box is grown by the tolerance on every side: the prefilter finds
    // two boxes apart exactly when the grown ones do not meet.
    const double tol = active_tolerances().up_length;
    double lo_u = HUGE_VAL, lo_v = HUGE_VAL, hi_u = -HUGE_VAL, hi_v = -HUGE_VAL;
    std::int64_t boxed = 0;
    std::vector<bool> has_box(static_cast<std::size_t>(count_) + 1, false);
    std::vector<std::int32_t> unboxed;
    for (std::int32_t p = 1; p <= count_; ++p) {
        const ObjectRef curve = curves.at(p);
        const ModelType type = object_type(curve);
        if (type != ModelType::LINE && type != ModelType::ARC) continue;
        const RegistryEntry* e = registry_entry(find_object_slot(curve));
        if (e == nullptr || e->extents_valid != 1) {
            // Held back instead of filed at once, because a filed entry carries a hub number and
            // hubs are found after this loop.
            unboxed.push_back(p);
            continue;
        }
        const Box b{e->extents[0] - tol, e->extents[1] + tol, e->extents[2] - tol, e->extents[3] + tol};
        if (!finite(b.lo_u) || !finite(b.hi_u) || !finite(b.lo_v) || !finite(b.hi_v)) {
            unboxed.push_back(p);
            continue;
        }
        boxes_[p] = b;
        gridded_[p] = true;
        has_box[static_cast<std::size_t>(p)] = true;
        lo_u = std::min(lo_u, b.lo_u);
        lo_v = std::min(lo_v, b.lo_v);
        hi_u = std::max(hi_u, b.hi_u);
        hi_v = std::max(hi_v, b.hi_v);
        ++boxed;
    }
    // Must come before the first entry is filed: Filed copies the hub number, and a later change
    // to hub_ would not reach the sorted lists.
    find_hubs(curves, has_box);
    const auto keep_always = [&](std::int32_t p) { always_.push_back(Filed{0, hub_[static_cast<std::size_t>(p)], p}); };
    for (const std::int32_t p : unboxed) keep_always(p);
    if (boxed > 0) {
        // About one cell per curve over the boxes' extent (a row of cells
        // when the curves lie along one axis).
        const double w = hi_u - lo_u;
        const double h = hi_v - lo_v;
        const double n = static_cast<double>(boxed);
        // For 100 boxes over 100 by 4 the size is the larger of sqrt(400 / 100) = 2 and 100 / 100
        // = 1, so 2. With no height the first term is 0 and the second decides. The floor of 1e-12
        // avoids dividing by zero when the boxes shrink to one point.
        cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, 1e-12});
        origin_u_ = lo_u;
        origin_v_ = lo_v;
        for (std::int32_t p = 1; p <= count_; ++p) {
            if (!gridded_[p]) continue;
            std::int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            if (!cells_of(boxes_[p], &u0, &u1, &v0, &v1)) {
                // From here on the curve counts as having no place in the grid: other queries find
                // it through always_, and its own query lists the later positions without a box
                // test.
                gridded_[p] = false;
                keep_always(p);
                continue;
            }
            for (std::int64_t cu = u0; cu <= u1; ++cu)
                for (std::int64_t cv = v0; cv <= v1; ++cv)
                    cells_.push_back(Filed{cell_key(cu, cv), hub_[static_cast<std::size_t>(p)], p});
        }
    }
    // The order is that of Filed's members: cell, then hub, then position. take_after relies on
    // each hub's entries lying together and ascending within a cell.
    std::sort(cells_.begin(), cells_.end());
    std::sort(always_.begin(), always_.end());
    return true;
}

// Arcs grouped about points: each arc joins the first group whose point
// lies within a quarter of the length tolerance of its centre (the one the
// touch test reads), or starts a group at its centre; of each group those
// whose box holds the group's point in the box frame, when two or more.
// Their centres lie at most half the tolerance apart, which the touch test
// takes as no tangency unless the two share an end.
void ExtentPairs::find_hubs(const CurveList& curves, const std::vector<bool>& boxed) {
    const double up = geometry_tolerances().up_length;
    // Without a positive, finite tolerance there are no hubs: hub_ stays 0 throughout, and
    // run_end_ is not read for hub 0.
    if (!(up > 0.0) || !std::isfinite(up)) return;
    const double reach = up / 4.0;
    const auto cell_of_centre = [&](Vec3 c, std::array<std::int64_t, 3>& cell) {
        const double at[] = {c.x, c.y, c.z};
        for (int d = 0; d < 3; ++d) {
            const double k = std::floor(at[d] / reach);
            // Also false for a NaN. Below this limit the cast is exact and a step of one cell
            // still gives a different cell; an arc beyond it joins no group.
            if (!(std::fabs(k) < kFarthestCell)) return false;
            cell[static_cast<std::size_t>(d)] = static_cast<std::int64_t>(k);
        }
        return true;
    };
    struct Group {
        Vec3 point;
        std::vector<std::int32_t> positions;
    };
    std::vector<Group> groups;
    std::map<std::array<std::int64_t, 3>, std::vector<std::size_t>> by_cell;
    for (const std::int32_t p : arcs_) {
        if (!boxed[static_cast<std::size_t>(p)]) continue;
        const Vec3 c = saved_arc(curves.at(p)).centre;
        std::array<std::int64_t, 3> cell{};
        if (!cell_of_centre(c, cell)) continue;
        std::size_t joined = groups.size();
        // A cell is as wide as the reach, so a group point within reach lies at most one cell away
        // on each axis. Of several matching groups the lowest number wins, which makes the result
        // independent of the order in which the cells are visited.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = by_cell.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (it == by_cell.end()) continue;
                    for (const std::size_t g : it->second)
                        if (g < joined && vec_length(vec_sub(c, groups[g].point)) <= reach) joined = g;
                }
        if (joined == groups.size()) {
            groups.push_back(Group{c, {}});
            by_cell[cell].push_back(joined);
        }
        groups[joined].positions.push_back(p);
    }
    const ExtentFrames& frames = extent_frames();
    for (const Group& group : groups) {
        if (group.positions.size() < kFewestInHub) continue;
        const double u = signed_plane_distance(group.point, frames.u.point, frames.u.direction);
        const double v = signed_plane_distance(group.point, frames.v.point, frames.v.direction);
        std::vector<std::int32_t> members;
        for (const std::int32_t p : group.positions) {
            const Box& b = boxes_[p];
            // Boxes that hold the same point overlap, so any two members left here pass the
            // prefilter. An arc dropped here keeps hub 0 and is paired like any other curve.
            if (b.lo_u <= u && u <= b.hi_u && b.lo_v <= v && v <= b.hi_v) members.push_back(p);
        }
        // Counted again because the box test may have left a single arc.
        if (members.size() < kFewestInHub) continue;
        hubs_.push_back(members);
        const auto hub = static_cast<std::int32_t>(hubs_.size());
        for (const std::int32_t p : members) hub_[static_cast<std::size_t>(p)] = hub;
    }
    // Runs backwards so that the next position's run end is already known. Hubs 1, 1, 0, 1 at
    // positions 1 to 4 give run ends 2, 2, 3, 4.
    for (std::int32_t p = count_; p >= 1; --p) {
        const auto at = static_cast<std::size_t>(p);
        const bool runs_on = p < count_ && hub_[at] != 0 && hub_[at + 1] == hub_[at];
        run_end_[at] = runs_on ? run_end_[at + 1] : p;
    }
}

std::int32_t ExtentPairs::hub_of(std::int32_t position) const {
    if (position < 1 || position > count_ || hub_.empty()) return 0;
    return hub_[static_cast<std::size_t>(position)];
}

const std::vector<std::int32_t>& ExtentPairs::hub_members(std::int32_t hub) const {
    // Gives an unknown hub number an empty list that outlives the call, since a reference is
    // returned.
    static const std::vector<std::int32_t> none;
    if (hub < 1 || hub > hub_count()) return none;
    return hubs_[static_cast<std::size_t>(hub - 1)];
}

std::vector<std::int32_t> ExtentPairs::near_after(std::int32_t position) const { return near_kept(position, false); }

std::vector<std::int32_t> ExtentPairs::near_arcs_after(std::int32_t position) const {
    return near_kept(position, true);
}

template <class Keep>
void ExtentPairs::take_after(std::vector<Filed>::const_iterator from, std::vector<Filed>::const_iterator to,
                             std::int32_t position, std::int32_t skip, Keep keep,
                             std::vector<std::int32_t>& out) const {
    // Works one hub's run at a time, finding its end and its first later position by bisection.
    // With hub 0 at 3 and 8, hub 2 at 4 and 9, position 4 and skip 2, only 8 is offered to keep.
    while (from != to) {
        const std::int32_t hub = from->hub;
        const auto run_to = std::partition_point(from, to, [&](const Filed& f) { return f.hub == hub; });
        if (skip == 0 || hub != skip) {
            auto it = std::partition_point(from, run_to, [&](const Filed& f) { return f.position <= position; });
            for (; it != run_to; ++it)
                if (keep(it->position)) out.push_back(it->position);
        }
        from = run_to;
    }
}

std::vector<std::int32_t> ExtentPairs::near_kept(std::int32_t position, bool arcs_only) const {
    std::vector<std::int32_t> out;
    if (position < 1 || position > count_) return out;
    const std::int32_t hub = hub_[static_cast<std::size_t>(position)];
    // Hub 0 means no hub, so two curves that both have 0 must not be taken for members of one.
    const auto kept = [&](std::int32_t p) {
        return (!arcs_only || arc_[static_cast<std::size_t>(p)]) &&
               (hub == 0 || hub_[static_cast<std::size_t>(p)] != hub);
    };
    if (!gridded_[position]) {
        if (arcs_only) {
            for (auto it = std::upper_bound(arcs_.begin(), arcs_.end(), position); it != arcs_.end(); ++it)
                if (kept(*it)) out.push_back(*it);
            return out;
        }
        // Every later position, the runs of the own hub stepped over whole.
        for (std::int32_t p = position + 1; p <= count_; ++p) {
            // The loop's own step then moves past the run: a run ending at 9 continues at 10.
            if (hub != 0 && hub_[static_cast<std::size_t>(p)] == hub)
                p = run_end_[static_cast<std::size_t>(p)];
            else
                out.push_back(p);
        }
        return out;
    }
    take_after(always_.begin(), always_.end(), position, hub, kept, out);
    const Box& a = boxes_[position];
    std::int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // The result can be ignored, since build left gridded only boxes that passed this test.
    cells_of(a, &u0, &u1, &v0, &v1);
    for (std::int64_t cu = u0; cu <= u1; ++cu) {
        for (std::int64_t cv = v0; cv <= v1; ++cv) {
            const std::int64_t key = cell_key(cu, cv);
            // INT_MIN sorts before any filed hub and position, so the two bounds enclose exactly
            // the entries of this cell.
            const auto from = std::lower_bound(cells_.begin(), cells_.end(), Filed{key, INT_MIN, INT_MIN});
            const auto to = std::lower_bound(from, cells_.cend(), Filed{key + 1, INT_MIN, INT_MIN});
            // The prefilter's test: apart when one box ends before the other
            // begins on either axis.
            take_after(
                from, to, position, hub,
                [&](std::int32_t p) {
                    // Boxes that just meet are kept. Both were grown, so with a tolerance of 0.01
                    // a gap of 0.015 is kept and one of 0.03 is apart.
                    const Box& b = boxes_[p];
                    const bool apart = a.hi_u < b.lo_u || b.hi_u < a.lo_u || a.hi_v < b.lo_v || b.hi_v < a.lo_v;
                    return !apart && kept(p);
                },
                out);
        }
    }
    // Two boxes may share several cells and the entries come cell by cell, so duplicates are
    // removed and ascending order restored.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
