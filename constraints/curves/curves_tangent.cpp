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

#include <array>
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
    explicit PairTally(const CurveList& curves) : marked_(static_cast<std::size_t>(curves.count()) + 1, false) {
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
        const std::int64_t arcs = hi[2] - lo[2], marked_arcs = hi[3] - lo[3];
        const bool marked = marked_[static_cast<std::size_t>(position)];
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
    std::vector<Counts> upto_;                   // by position; slot 0 all zero
    std::vector<bool> marked_;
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
                             const PairTally& tally) {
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
    for (const std::int32_t j : near) {
        if (pass_untried(j - 1)) return made;
        made += build_pair(a, kind, curves.at(j));
        next = j + 1;
        if (check_loop_break(gate) != 0) return made;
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
    const PairTally tally(curves);
    std::int32_t made = 0;
    for (std::int32_t i = 1; i < curves.count(); ++i) {
        made += boxed ? near_pairs_from(i, curves, boxes, tally) : constrain_tangent_pairs_from(i, curves);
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
