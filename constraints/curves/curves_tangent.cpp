// The curves-tangent walk. Every pair of the curve list is visited once per
// walk: an entry is paired only with the entries after it, so a pair (i, j)
// with i < j is handed to exactly one builder exactly once. The builders
// (curve_pairs.cpp) call back into this file only for the line-arc builder,
// which makes its relation and returns; nothing below the walk walks the
// list again, so the walk ends after its n(n-1)/2 pairs whatever the
// builders make.
#include "constraints/curves/curves_tangent.h"

#include <array>

#include "constraints/curves/curve_pairs.h"
#include "constraints/tangency/arc_tangent_plane.h"
#include "dimensions/records/equal_links.h"
#include "foundation/runtime/break_gates.h"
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
    std::int32_t made = 0;
    for (std::int32_t i = 1; i < curves.count(); ++i) {
        made += constrain_tangent_pairs_from(i, curves);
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
