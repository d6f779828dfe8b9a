#include "constraints/relations/arc_tangent_search.h"

#include <algorithm>
#include <cmath>

#include "constraints/contact/curve_contact.h"
#include "constraints/tangency/plane_tangent.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// The gathering's gate after every record.
constexpr SiteId kRecordGate = 3634;
// The touch test in mode 3 also takes planes up to 1 percent beyond the radius.
constexpr std::int32_t kCircleTouchMode = 3;
constexpr double kCircleSlack = 1.01;
// A margin far above the rounding of the box tests, relative to the sizes.
constexpr double kRelativeMargin = 1e-9;

double margin_for(double a, double b) { return kRelativeMargin * (1.0 + std::fabs(a) + std::fabs(b)); }

// The registry box of an object, or null when it has none.
const RegistryEntry* boxed_entry(ObjectRef object) {
    const RegistryEntry* e = registry_entry(find_object_slot(object));
    return e != nullptr && e->extents_valid == 1 ? e : nullptr;
}

}  // namespace

void ArcTangentSearch::build() {
    records_ = entity_count();
    const bool prefilter = option_enabled(kTouchExtentsOption) != 0;
    std::vector<std::pair<std::int32_t, PlaneBox>> origins, lines;
    boxed_line_.assign(static_cast<std::size_t>(records_) + 1, false);
    boxed_lines_upto_.assign(static_cast<std::size_t>(records_) + 1, 0);
    unboxed_lines_.clear();
    for (std::int32_t i = 1; i <= records_; ++i) {
        const EntityRecord& r = *entity_record(i);
        if (is_linear_dimension_record(r)) {
            // Without its points a dimension touches no arc.
            if (r.point_block != nullptr) {
                for (int which = 0; which < 2; ++which) {
                    const Vec3 p = r.point_block[3 + which];
                    origins.push_back({2 * i + which, PlaneBox{p.x, p.x, p.y, p.y}});
                }
            }
        } else if (is_line_record(r)) {
            // A line's box stands for it only where the touch test would
            // read that box: the prefilter on, a registered line with a box.
            const RegistryEntry* e =
                prefilter && object_type(r.object) != ModelType::PLANE ? boxed_entry(r.object) : nullptr;
            if (e != nullptr) {
                lines.push_back({i, PlaneBox{e->extents[0], e->extents[1], e->extents[2], e->extents[3]}});
                boxed_line_[static_cast<std::size_t>(i)] = true;
            } else {
                unboxed_lines_.push_back(i);
            }
        }
        boxed_lines_upto_[static_cast<std::size_t>(i)] =
            boxed_lines_upto_[static_cast<std::size_t>(i - 1)] + (boxed_line_[static_cast<std::size_t>(i)] ? 1 : 0);
    }
    origins_.build(origins);
    lines_.build(lines);
    planes_.clear();
    plane_slots_.build(ModelType::PLANE,
                       [this](std::int32_t slot, ObjectRef plane) { planes_.add(slot, saved_plane(plane)); });
}

std::int32_t ArcTangentSearch::boxed_lines_upto(std::int32_t index) const {
    const std::int32_t i = std::clamp(index, 0, records_);
    return boxed_lines_upto_[static_cast<std::size_t>(i)];
}

std::vector<std::int32_t> ArcTangentSearch::record_candidates(ObjectRef arc, bool* count_boxed) const {
    std::vector<std::int32_t> out = unboxed_lines_;
    // Extension-line origins on the circle lie within its radius of the centre.
    const ArcRecord a = saved_arc(arc);
    const double up = geometry_tolerances().up_length;
    const double reach = std::fabs(a.radius1) + up + margin_for(a.radius1, up);
    const double dx = reach + margin_for(a.centre.x, 0.0), dy = reach + margin_for(a.centre.y, 0.0);
    for (const std::int32_t id :
         origins_.near(PlaneBox{a.centre.x - dx, a.centre.x + dx, a.centre.y - dy, a.centre.y + dy}))
        out.push_back(id / 2);
    // The lines: the touch test turns down (and counts) every line whose box
    // lies apart from the arc's; it turns down all without counting when the
    // arc is not registered, and passes all when the arc has no box.
    *count_boxed = false;
    const RegistryEntry* e = registry_entry(find_object_slot(arc));
    if (e != nullptr && e->extents_valid != 1) {
        for (std::int32_t i = 1; i <= records_; ++i)
            if (boxed_line_[static_cast<std::size_t>(i)]) out.push_back(i);
    } else if (e != nullptr) {
        *count_boxed = true;
        const double tol = active_tolerances().up_length;
        const double* x = e->extents;
        const double du = 2.0 * tol + margin_for(x[0], x[1]), dv = 2.0 * tol + margin_for(x[2], x[3]);
        for (const std::int32_t i : lines_.near(PlaneBox{x[0] - du, x[1] + du, x[2] - dv, x[3] + dv})) out.push_back(i);
    }
    for (std::int32_t i = records_ + 1; i <= entity_count(); ++i) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void ArcTangentSearch::add_touching_records(ArcTangentCandidates& c, ObjectRef arc) {
    bool count_boxed = false;
    const std::vector<std::int32_t> candidates = record_candidates(arc, &count_boxed);
    const std::int32_t last = entity_count();
    std::int32_t next = 1;
    // The records next..upto, none of which touches the arc, passed over;
    // true when the gate stops the walk.
    const auto pass_over = [&](std::int32_t upto) {
        if (upto < next) return false;
        std::int64_t passed = 0;
        const int stopped = pass_loop_gates(kRecordGate, upto - next + 1, &passed);
        if (count_boxed) {
            const auto end = next + static_cast<std::int32_t>(passed) - 1;
            count_plane_rejections(boxed_lines_upto(end) - boxed_lines_upto(next - 1));
        }
        next = upto + 1;
        return stopped != 0;
    };
    for (const std::int32_t i : candidates) {
        if (i > last) break;
        if (pass_over(i - 1)) return;
        if (add_record_touching_arc(c, arc, i)) return;
        next = i + 1;
    }
    pass_over(last);
}

void ArcTangentSearch::add_touching_planes(ArcTangentCandidates& c, ObjectRef arc, std::int32_t mode, SiteId gate) {
    plane_slots_.refresh();
    const ArcRecord a = saved_arc(arc);
    const double up = geometry_tolerances().up_length;
    double reach = a.radius1 + up;
    // In the other modes a plane touches only where the foot of the centre
    // lies on the circle: the planes passing nearer the centre are left out.
    double near = 0.0;
    if (mode == kCircleTouchMode) {
        reach = std::max(reach, kCircleSlack * std::fabs(a.radius1));
    } else if (planes_.longest_normal() > 0.0) {
        near = least_distance_on_arc(a) / planes_.longest_normal();
    }
    std::int32_t done = 0;  // the planes the walk has passed
    for (const std::int32_t slot : planes_.within(a.centre, near, reach)) {
        const std::int32_t k = plane_slots_.rank(slot);
        if (pass_loop_gates(gate, k - 1 - done) != 0) return;
        const ObjectRef plane = object_ref_at_slot(slot);
        if (plane_touches_arc(mode, arc, plane) == 1) add_arc_tangent_candidate(c, plane, 0);
        if (check_loop_break(gate) != 0) return;
        done = k;
    }
    pass_loop_gates(gate, plane_slots_.total() - done);
}

}  // namespace kv
