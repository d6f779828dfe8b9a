// The curves-tangent walk. Every pair of the curve list is visited once per
// walk: an entry is paired only with the entries after it, so a pair (i, j)
// with i < j is handed to exactly one builder exactly once. While the touch
// tests' box prefilter is on, a pair whose boxes lie apart is not handed to
// its builder: the builder would only count a feature-marked pair or have the
// prefilter turn it down, and the walk counts both for it, with its gate. The builders
// (curve_pairs.cpp) call back into this file only for the line-arc builder,
// which makes its relation and returns; nothing below the walk walks the
// list again, so the walk ends after its n(n-1)/2 pairs whatever the
// builders make.
#include "constraints/curves/curves_tangent.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "constraints/curves/curve_pairs.h"
#include "constraints/curves/extent_pairs.h"
#include "constraints/tangency/arc_tangent_plane.h"
#include "dimensions/records/equal_links.h"
#include "foundation/runtime/break_gates.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kPositionGate = 3653;
constexpr SiteId kLinePartnerGate = 3652;
constexpr SiteId kArcPartnerGate = 3651;
constexpr std::int32_t kArcTangentPlaneCode = 305;

std::array<std::int32_t, 4>& pair_skips() {
    static std::array<std::int32_t, 4> skips{};
    return skips;
}

bool feature_marked(ObjectRef object) {
    std::int32_t value = 0;
    return get_feature_mark(object, &value) == 1;
}

void add_pair_skips(int counter, std::int64_t n) {
    pair_skips()[static_cast<std::size_t>(counter - 1)] += static_cast<std::int32_t>(n);
}

// The kind of each position and whether its surface carries the feature
// mark, with running counts of lines and arcs (all and marked) up to each
// position, so that a stretch of pairs left untried is counted at once.
class PairTally {
public:
    PairTally(const CurveList& curves, const ExtentPairs& boxes)
        : boxes_(boxes), marked_(static_cast<std::size_t>(curves.count()) + 1, false) {
        upto_.assign(static_cast<std::size_t>(curves.count()) + 1, Counts{});
        for (std::int32_t p = 1; p <= curves.count(); ++p) {
            Counts c = upto_[static_cast<std::size_t>(p - 1)];
            const ObjectRef curve = curves.at(p);
            const ModelType type = object_type(curve);
            if (type == ModelType::LINE || type == ModelType::ARC) {
                const bool marked = feature_marked(curve_surface(curve));
                marked_[static_cast<std::size_t>(p)] = marked;
                const std::size_t base = type == ModelType::LINE ? 0 : 2;
                ++c[base];
                if (marked) ++c[base + 1];
            }
            upto_[static_cast<std::size_t>(p)] = c;
        }
        for (std::int32_t hub = 1; hub <= boxes.hub_count(); ++hub) {
            std::vector<std::int64_t> marked{0};
            for (const std::int32_t p : boxes.hub_members(hub))
                marked.push_back(marked.back() + (marked_[static_cast<std::size_t>(p)] ? 1 : 0));
            hub_marked_.push_back(std::move(marked));
        }
    }

    // The pairs of the curve at `position` (a LINE or an ARC) with the
    // positions first..last, none of which the prefilter would pass: the
    // feature-mark skips their builders would count, and the prefilter's
    // refusals (two per line-arc pair, one per arc pair) for the others.
    void count_untried(std::int32_t position, ModelType kind, std::int32_t first, std::int32_t last) const {
        if (last < first) return;
        const Counts& hi = upto_[static_cast<std::size_t>(last)];
        const Counts& lo = upto_[static_cast<std::size_t>(first - 1)];
        const std::int64_t lines = hi[0] - lo[0], marked_lines = hi[1] - lo[1];
        std::int64_t arcs = hi[2] - lo[2], marked_arcs = hi[3] - lo[3];
        const bool marked = marked_[static_cast<std::size_t>(position)];
        const std::int32_t hub = boxes_.hub_of(position);
        if (kind == ModelType::ARC && hub != 0) {
            // The members of the own hub among them passed the prefilter and
            // were turned down for centres no distance apart, unless one of
            // the two carries the feature mark.
            const std::vector<std::int32_t>& members = boxes_.hub_members(hub);
            const std::vector<std::int64_t>& upto = hub_marked_[static_cast<std::size_t>(hub - 1)];
            const auto a = std::lower_bound(members.begin(), members.end(), first) - members.begin();
            const auto b = std::upper_bound(members.begin(), members.end(), last) - members.begin();
            const std::int64_t in_hub = b - a;
            const std::int64_t marked_in_hub = upto[static_cast<std::size_t>(b)] - upto[static_cast<std::size_t>(a)];
            arcs -= in_hub;
            marked_arcs -= marked_in_hub;
            add_pair_skips(4, marked ? in_hub : marked_in_hub);
            if (!marked) count_plane_passes(in_hub - marked_in_hub);
        }
        std::int64_t refused = 0;
        if (kind == ModelType::LINE) {
            add_pair_skips(1, marked ? arcs : marked_arcs);
            if (!marked) refused += 2 * (arcs - marked_arcs);
        } else {
            add_pair_skips(2, marked ? lines : marked_lines);
            add_pair_skips(4, marked ? arcs : marked_arcs);
            if (!marked) refused += 2 * (lines - marked_lines) + (arcs - marked_arcs);
        }
        count_plane_rejections(refused);
    }

private:
    using Counts = std::array<std::int64_t, 4>;  // lines, marked lines, arcs, marked arcs
    const ExtentPairs& boxes_;
    std::vector<Counts> upto_;  // by position; slot 0 all zero
    std::vector<bool> marked_;
    std::vector<std::vector<std::int64_t>> hub_marked_;  // by hub - 1: marked members before each member
};

// Which members of each hub end on which point objects, for the pairs of a
// hub that share an end (the only ones of a hub its touch test may pass).
// Read again, hub by hub, once arcs have been given other members or
// constructions since the last reading.
class HubEnds {
public:
    HubEnds(const CurveList& curves, const ExtentPairs& boxes)
        : curves_(curves),
          boxes_(boxes),
          read_at_(static_cast<std::size_t>(boxes.hub_count()), 0),
          ends_(static_cast<std::size_t>(boxes.hub_count())) {}

    // The members of the position's hub after `after` that share an end
    // with it, ascending.
    std::vector<std::int32_t> partners(std::int32_t position, std::int32_t after) {
        std::vector<std::int32_t> out;
        const std::int32_t hub = boxes_.hub_of(position);
        ObjectRef a1, a2;
        if (hub == 0 || !ends_of(curves_.at(position), &a1, &a2)) return out;
        const auto& ends = read(hub);
        for (const ObjectRef& end : {a1, a2}) {
            const auto it = ends.find(end.serial);
            if (it == ends.end()) continue;
            for (const std::int32_t p : it->second)
                if (p > after && p != position) out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    using Ends = std::unordered_map<std::int32_t, std::vector<std::int32_t>>;  // end serial -> members

    // Both end points, as the touch test reads them: none unless both are there.
    static bool ends_of(ObjectRef arc, ObjectRef* e1, ObjectRef* e2) {
        return arc_end_points(arc, e1, e2) == 1 && e1->serial != 0 && e2->serial != 0;
    }

    const Ends& read(std::int32_t hub) {
        const auto at = static_cast<std::size_t>(hub - 1);
        const std::uint64_t edits = arc_definition_edits() + 1;
        if (read_at_[at] != edits) {
            Ends& ends = ends_[at];
            ends.clear();
            for (const std::int32_t p : boxes_.hub_members(hub)) {
                ObjectRef e1, e2;
                if (!ends_of(curves_.at(p), &e1, &e2)) continue;
                ends[e1.serial].push_back(p);
                if (e2.serial != e1.serial) ends[e2.serial].push_back(p);
            }
            read_at_[at] = edits;
        }
        return ends_[at];
    }

    const CurveList& curves_;
    const ExtentPairs& boxes_;
    std::vector<std::uint64_t> read_at_;  // the edit count + 1 at the last reading, 0 for never
    std::vector<Ends> ends_;
};

// The curve at `position` (of the given kind) handed to its builder with
// the curve b.
std::int32_t build_pair(ObjectRef a, ModelType kind, ObjectRef b) {
    const ModelType partner = object_type(b);
    if (kind == ModelType::LINE) return partner == ModelType::ARC ? constrain_line_arc_tangent(a, b) : 0;
    if (partner == ModelType::LINE) return arc_line_pair(a, b);
    if (partner == ModelType::ARC) return arc_arc_pair(a, b);
    return 0;
}

// As constrain_tangent_pairs_from, but only the positions whose boxes meet
// the curve's are handed to a builder; the stretches between them pass the
// gate and are counted in one go.
std::int32_t near_pairs_from(std::int32_t position, const CurveList& curves, const ExtentPairs& boxes,
                             const PairTally& tally, HubEnds& hub_ends) {
    const ObjectRef a = curves.at(position);
    const ModelType kind = object_type(a);
    if (kind != ModelType::LINE && kind != ModelType::ARC) return 0;
    const SiteId gate = kind == ModelType::LINE ? kLinePartnerGate : kArcPartnerGate;
    std::int32_t made = 0;
    std::int32_t next = position + 1;
    // The positions next..last untried; true when the gate stops the loop.
    const auto pass_untried = [&](std::int32_t last) {
        if (last < next) return false;
        std::int64_t passed = 0;
        const int stop = pass_loop_gates(gate, last - next + 1, &passed);
        tally.count_untried(position, kind, next, next + static_cast<std::int32_t>(passed) - 1);
        next = last + 1;
        return stop != 0;
    };
    // A line is built with the arcs after it only: a later line (or any
    // other curve) is a pair its builder makes nothing of, passed with the
    // untried.
    const std::vector<std::int32_t> near =
        kind == ModelType::LINE ? boxes.near_arcs_after(position) : boxes.near_after(position);
    // The members of the own hub (none in `near`) that share an end with
    // the curve, read again after a builder has changed an arc.
    const bool in_hub = boxes.hub_of(position) != 0;
    std::vector<std::int32_t> partners = hub_ends.partners(position, position);
    std::uint64_t edits = arc_definition_edits();
    std::size_t n = 0, h = 0;
    for (;;) {
        const bool from_near = n < near.size() && (h == partners.size() || near[n] < partners[h]);
        if (!from_near && h == partners.size()) break;
        const std::int32_t j = from_near ? near[n++] : partners[h++];
        if (pass_untried(j - 1)) return made;
        made += build_pair(a, kind, curves.at(j));
        next = j + 1;
        if (check_loop_break(gate) != 0) return made;
        if (in_hub && arc_definition_edits() != edits) {
            partners = hub_ends.partners(position, j);
            h = 0;
            edits = arc_definition_edits();
        }
    }
    pass_untried(curves.count());
    return made;
}

}  // namespace

std::int32_t curve_pair_skips(int counter) {
    if (counter < 1 || counter > 4) return 0;
    return pair_skips()[static_cast<std::size_t>(counter - 1)];
}

void count_curve_pair_skip(int counter) {
    if (counter >= 1 && counter <= 4) ++pair_skips()[static_cast<std::size_t>(counter - 1)];
}

void reset_curve_pair_skips() { pair_skips().fill(0); }

std::int32_t constrain_curves_tangent(const CurveList& curves) {
    // The tangencies made look up the dimensions from each arc's centre.
    const DimensionsByPoint dimensions;
    ExtentPairs boxes;
    const bool boxed = boxes.build(curves);
    const PairTally tally(curves, boxes);
    HubEnds hub_ends(curves, boxes);
    std::int32_t made = 0;
    for (std::int32_t i = 1; i < curves.count(); ++i) {
        made += boxed ? near_pairs_from(i, curves, boxes, tally, hub_ends) : constrain_tangent_pairs_from(i, curves);
        if (check_loop_break(kPositionGate) != 0) break;
    }
    return made;
}

std::int32_t constrain_tangent_pairs_from(std::int32_t position, const CurveList& curves) {
    const ObjectRef a = curves.at(position);
    const ModelType kind = object_type(a);
    if (kind != ModelType::LINE && kind != ModelType::ARC) return 0;
    const SiteId gate = kind == ModelType::LINE ? kLinePartnerGate : kArcPartnerGate;
    std::int32_t made = 0;
    for (std::int32_t j = position + 1; j <= curves.count(); ++j) {
        const ObjectRef b = curves.at(j);
        const ModelType partner = object_type(b);
        if (kind == ModelType::LINE) {
            if (partner == ModelType::ARC) made += constrain_line_arc_tangent(a, b);
        } else if (partner == ModelType::LINE) {
            made += arc_line_pair(a, b);
        } else if (partner == ModelType::ARC) {
            made += arc_arc_pair(a, b);
        }
        if (check_loop_break(gate) != 0) break;
    }
    return made;
}

std::int32_t constrain_line_arc_tangent(ObjectRef line, ObjectRef arc) {
    // The arc's surface is its cylinder, where the recognisers put their mark.
    if (feature_marked(curve_surface(line)) || feature_marked(curve_surface(arc))) {
        count_curve_pair_skip(1);
        return 0;
    }
    const ObjectRef touching = touching_line_plane(line, arc);
    if (object_type(touching) != ModelType::PLANE) return 0;
    const ObjectRef radius = cylinder_radius_value(arc_cylinder(arc));
    // A radius that follows another value, or a tagged one, is not free to
    // carry a tangency here.
    if (follow_equal_links(radius).serial != radius.serial || get_dimension_value_tag(radius) != 0) return 0;
    if (constrain_arc_tangent_to_plane(kArcTangentPlaneCode, arc, touching) < 1) return 0;
    attach_meeting_ends(arc, line);
    return 1;
}

}  // namespace kv
