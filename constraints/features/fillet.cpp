// Rounded corners: an open arc that touches a line, or an arc, at each of its
// ends becomes a fillet. Its centre is placed by planes (and a cylinder) at
// the fillet radius from what it rounds, its ends stand on the surfaces they
// touch, and the offsets follow the radius item, so that the fillet follows
// its lines and its radius.
#include "constraints/features/fillet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "constraints/contact/curve_contact.h"
#include "constraints/curves/box_levels.h"
#include "constraints/curves/typed_slots.h"
#include "constraints/features/pulley.h"
#include "dimensions/records/equal_links.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kCandidateGate = 3636;
constexpr SiteId kCentreMemberGate = 3631;
constexpr SiteId kCurveAtPointGate = 8801;
constexpr SiteId kAnyCurveGate = 8802;
constexpr std::int32_t kFilletTag = 3;
constexpr std::int32_t kFilletMark = 3;
constexpr std::int32_t kChangedValueSite = 99;

bool same(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

// What a search found: the curve and the surface the fillet rounds.
struct Touching {
    ObjectRef curve;
    ObjectRef surface;
};

// The parts of a candidate arc: its centre, radius item and cylinder.
struct FilletArc {
    ObjectRef centre;
    ObjectRef radius;
    ObjectRef cylinder;
};

// The arc's parts, or nothing when one is missing: an arc without a centre
// point or radius item cannot be driven as a fillet.
bool fillet_arc_parts(ObjectRef arc, FilletArc* out) {
    out->centre = arc_centre_point(arc);
    out->radius = arc_radius_value(arc);
    out->cylinder = arc_cylinder(arc);
    return object_type(out->centre) == ModelType::POINT && object_type(out->radius) == ModelType::DIMENSION &&
           object_type(out->cylinder) == ModelType::CYLINDER;
}

// The size of the radius the item holds (a radius item's sign tells the
// side of its arc, not its size).
double radius_size(const ValueRecord& r) { return std::fabs(radius_of_item(r)); }

// The fillet's parts tied to its radius and tagged as a fillet's.
void tie_to_radius(ObjectRef a, ObjectRef b, ObjectRef radius, std::int32_t site_a, std::int32_t site_b) {
    link_equal_dimensions(a, radius, site_a);
    link_equal_dimensions(b, radius, site_b);
    set_dimension_value_tag(a, kFilletTag);
    set_dimension_value_tag(b, kFilletTag);
    set_dimension_value_tag(radius, kFilletTag);
}

void mark_as_fillet(ObjectRef a, ObjectRef b, ObjectRef c) {
    set_feature_mark(a, 1, kFilletMark);
    set_feature_mark(b, 1, kFilletMark);
    set_feature_mark(c, 1, kFilletMark);
}

// The offset item given the exact radius; its dimension is written back
// when that changed it.
void apply_radius(ObjectRef item, double r) {
    if (apply_computed_value(item, r) == 1) mark_object_changed(kChangedValueSite, item);
}

int build_plane_plane_fillet(ObjectRef arc, ObjectRef s, ObjectRef f1, ObjectRef e, ObjectRef f2) {
    const Vec3 n1 = stored_plane(f1).direction;
    const Vec3 n2 = stored_plane(f2).direction;
    if (directions_parallel(n1, n2, geometry_tolerances().angle_sine) == 1) return 0;
    FilletArc x;
    if (!fillet_arc_parts(arc, &x)) return 0;
    const Vec3 pc = stored_point(x.centre);
    const ObjectRef q1 = create_plane(current_model(), make_axis(pc, n1));
    const ObjectRef v1 = dimension_plane_from_plane(q1, f1);
    const ObjectRef q2 = create_plane(current_model(), make_axis(pc, n2));
    const ObjectRef v2 = dimension_plane_from_plane(q2, f2);
    const double r = radius_size(stored_value_record(x.radius));
    apply_radius(v1, r);
    apply_radius(v2, r);
    detach_object(x.centre);
    detach_object(s);
    detach_object(e);
    tie_to_radius(v1, v2, x.radius, 101, 102);
    attach_point_to_surface(901, 0, s, f1);
    attach_point_to_surface(902, 0, s, x.cylinder);
    attach_point_to_surface(903, 0, e, f2);
    attach_point_to_surface(904, 0, e, x.cylinder);
    attach_point_to_surface(905, 1, x.centre, q1);
    attach_point_to_surface(906, 1, x.centre, q2);
    mark_as_fillet(x.cylinder, q1, q2);
    return 1;
}

// p lies on the cylinder k, q on the plane f.
int build_cylinder_plane_fillet(ObjectRef arc, ObjectRef p, ObjectRef k, ObjectRef q, ObjectRef f) {
    FilletArc x;
    if (!fillet_arc_parts(arc, &x)) return 0;
    const CylinderRecord base = stored_cylinder(k);
    const Vec3 pc = stored_point(x.centre);
    ValueRecord r = stored_value_record(x.radius);
    const double d = point_distance(stored_cylinder(x.cylinder).axis.point, base.axis.point);
    // The centre runs on a cylinder about the other arc's axis, outside it
    // by the radius when the arcs touch from outside, inside it when the
    // fillet lies within the other arc.
    const double rounded = radius_size(r);
    const bool outside = std::fabs(d - (base.radius1 + rounded)) <= std::fabs(d - std::fabs(base.radius1 - rounded));
    r.sign = outside ? 1 : -1;
    const ObjectRef v3 = create_value_item(current_model(), r);
    CylinderRecord around = base;
    around.radius1 = around.radius2 = d;
    const ObjectRef k2 = create_cylinder(current_model(), around);
    define_concentric_cylinder(k2, k, v3);
    const ObjectRef q3 = create_plane(current_model(), make_axis(pc, stored_plane(f).direction));
    const ObjectRef v4 = dimension_plane_from_plane(q3, f);
    detach_object(x.centre);
    detach_object(p);
    detach_object(q);
    tie_to_radius(v3, v4, x.radius, 103, 104);
    attach_point_to_surface(907, 0, p, k);
    attach_point_to_surface(908, 0, p, x.cylinder);
    attach_point_to_surface(909, 0, q, f);
    attach_point_to_surface(910, 0, q, x.cylinder);
    attach_point_to_surface(911, 0, x.centre, k2);
    attach_point_to_surface(912, 0, x.centre, q3);
    mark_as_fillet(x.cylinder, k2, q3);
    return 1;
}

// A fillet between two arcs is not made.
int build_cylinder_cylinder_fillet() { return 0; }

int classify_fillet_pair(ObjectRef arc, ObjectRef s, ObjectRef f1, ObjectRef e, ObjectRef f2) {
    if (same(f1, f2)) return 0;
    const ModelType t1 = object_type(f1);
    const ModelType t2 = object_type(f2);
    if (t1 == ModelType::PLANE && t2 == ModelType::PLANE) return build_plane_plane_fillet(arc, s, f1, e, f2);
    if (t1 == ModelType::CYLINDER && t2 == ModelType::PLANE) return build_cylinder_plane_fillet(arc, s, f1, e, f2);
    if (t1 == ModelType::PLANE && t2 == ModelType::CYLINDER) return build_cylinder_plane_fillet(arc, e, f2, s, f1);
    if (t1 == ModelType::CYLINDER && t2 == ModelType::CYLINDER) return build_cylinder_cylinder_fillet();
    return 0;
}

// The first line ending at the point whose segment touches the arc, with its
// plane.
bool find_line_at_point(ObjectRef arc, ObjectRef point, Touching* found) {
    *found = {};
    ObjectRef line;
    std::int32_t cursor = 0;
    while (check_loop_break(kCurveAtPointGate) == 0 && next_dependent(point, ModelType::LINE, &line, &cursor) == 1) {
        ObjectRef plane;
        if (line_touches_arc(kCurveAtPointGate, arc, line, &plane) == 1) {
            *found = {line, plane};
            return true;
        }
    }
    return false;
}

// The registry's lines or arcs by their boxes, for the search of the first
// one touching an arc: the touch tests turn down (and count) every object
// whose box lies apart from the arc's, so only the others are tested, in
// registry order, and the ones passed over are counted at the search's gate
// and as turned down, as the walk over every object counts them.
class TouchingCurves {
public:
    explicit TouchingCurves(ModelType type) : type_(type) {}

    // The first object of the type that touch() accepts: 1 and the object,
    // 0 when none. `full` is the walk over every object, which answers for
    // an arc without a box and after objects of the type were added.
    template <class Touch, class Full>
    bool first(ObjectRef arc, Touch touch, Full full, ObjectRef* out) {
        if (!built_) build();
        slots_.refresh();
        const RegistryEntry* e = registry_entry(find_object_slot(arc));
        if (!boxed_ || slots_.total() != static_cast<std::int32_t>(objects_.size()) || e == nullptr ||
            e->extents_valid != 1)
            return full(out);
        const auto total = static_cast<std::int32_t>(objects_.size());
        std::int32_t done = 0;  // the objects the walk has passed
        // The gate passed up to and with the call before object `upto`
        // (total + 1 for the call that ends the walk): true when it stops.
        const auto pass_to = [&](std::int32_t upto) {
            std::int64_t passed = 0;
            const int stopped = pass_loop_gates(kAnyCurveGate, upto - done, &passed);
            const std::int32_t tested = stopped != 0 ? done + static_cast<std::int32_t>(passed) - 1 : upto - 1;
            count_plane_rejections(boxed_upto(std::min(tested, total)) - boxed_upto(done));
            return stopped != 0;
        };
        for (const std::int32_t p : near(e->extents)) {
            if (pass_to(p)) return false;
            if (touch(objects_[static_cast<std::size_t>(p - 1)])) {
                *out = objects_[static_cast<std::size_t>(p - 1)];
                return true;
            }
            done = p;
        }
        pass_to(total + 1);
        return false;
    }

private:
    void build() {
        built_ = true;
        boxed_ = option_enabled(kTouchExtentsOption) != 0;
        std::vector<std::pair<std::int32_t, PlaneBox>> boxes;
        slots_.build(type_, [this, &boxes](std::int32_t, ObjectRef object) {
            objects_.push_back(object);
            const auto p = static_cast<std::int32_t>(objects_.size());
            const RegistryEntry* e = registry_entry(find_object_slot(object));
            const bool boxed = e != nullptr && e->extents_valid == 1;
            if (boxed) {
                boxes.push_back({p, PlaneBox{e->extents[0], e->extents[1], e->extents[2], e->extents[3]}});
            } else {
                unboxed_.push_back(p);
            }
            boxed_upto_.push_back(boxed_upto_.back() + (boxed ? 1 : 0));
        });
        boxes_.build(boxes);
    }

    std::int32_t boxed_upto(std::int32_t p) const { return boxed_upto_[static_cast<std::size_t>(p)]; }

    // The positions, ascending, whose boxes may meet the arc's box: the
    // tests grow both boxes by the tolerance.
    std::vector<std::int32_t> near(const double* x) const {
        const double tol = active_tolerances().up_length;
        const auto margin = [](double a, double b) { return 1e-9 * (1.0 + std::fabs(a) + std::fabs(b)); };
        const double du = 2.0 * tol + margin(x[0], x[1]), dv = 2.0 * tol + margin(x[2], x[3]);
        std::vector<std::int32_t> out = boxes_.near(PlaneBox{x[0] - du, x[1] + du, x[2] - dv, x[3] + dv});
        out.insert(out.end(), unboxed_.begin(), unboxed_.end());
        std::sort(out.begin(), out.end());
        return out;
    }

    ModelType type_;
    bool built_ = false;
    bool boxed_ = false;
    TypedSlots slots_;
    std::vector<ObjectRef> objects_;           // in registry order; positions from 1
    std::vector<std::int32_t> boxed_upto_{0};  // objects with a box up to each position
    std::vector<std::int32_t> unboxed_;
    BoxLevels boxes_;
};

// The recogniser's searches of the whole model; null members walk every
// object.
struct FilletSearch {
    TouchingCurves* lines = nullptr;
    TouchingCurves* arcs = nullptr;
};

// The first line of the model that touches the arc, wherever it ends.
bool find_any_touching_line(ObjectRef arc, Touching* found) {
    *found = {};
    ObjectRef line;
    std::int32_t cursor = 0;
    while (check_loop_break(kAnyCurveGate) == 0 && next_object_of_type(ModelType::LINE, &cursor, &line) == 1) {
        ObjectRef plane;
        if (line_touches_arc(kAnyCurveGate, arc, line, &plane) == 1) {
            *found = {line, plane};
            return true;
        }
    }
    return false;
}

bool ends_at(ObjectRef curve, ObjectRef point) {
    ObjectRef a, b;
    get_curve_end_points(curve, &a, &b);
    return same(a, point) || same(b, point);
}

// The first other arc ending at the point that touches the arc, with its
// cylinder.
bool find_arc_at_point(ObjectRef arc, ObjectRef point, Touching* found) {
    *found = {};
    ObjectRef other;
    std::int32_t cursor = 0;
    while (check_loop_break(kCurveAtPointGate) == 0 && next_dependent(point, ModelType::ARC, &other, &cursor) == 1) {
        if (same(other, arc) || !ends_at(other, point)) continue;
        if (arcs_touch(kCurveAtPointGate, arc, other) == 1) {
            *found = {other, arc_cylinder(other)};
            return true;
        }
    }
    return false;
}

// The first arc of the model that touches the arc.
bool find_any_touching_arc(ObjectRef arc, Touching* found) {
    *found = {};
    ObjectRef other;
    std::int32_t cursor = 0;
    while (check_loop_break(kAnyCurveGate) == 0 && next_object_of_type(ModelType::ARC, &cursor, &other) == 1) {
        if (arcs_touch(kAnyCurveGate, arc, other) == 1) {
            *found = {other, arc_cylinder(other)};
            return true;
        }
    }
    return false;
}

bool find_any_touching_line(ObjectRef arc, Touching* found, const FilletSearch& search) {
    if (search.lines == nullptr) return find_any_touching_line(arc, found);
    *found = {};
    ObjectRef line;
    ObjectRef plane;
    const auto touch = [&](ObjectRef l) { return line_touches_arc(kAnyCurveGate, arc, l, &plane) == 1; };
    bool walked = false;
    const auto full = [&](ObjectRef*) {
        walked = true;
        return find_any_touching_line(arc, found);
    };
    const bool hit = search.lines->first(arc, touch, full, &line);
    if (walked || !hit) return hit;
    *found = {line, plane};
    return true;
}

bool find_any_touching_arc(ObjectRef arc, Touching* found, const FilletSearch& search) {
    if (search.arcs == nullptr) return find_any_touching_arc(arc, found);
    *found = {};
    ObjectRef other;
    const auto touch = [&](ObjectRef a) { return arcs_touch(kAnyCurveGate, arc, a) == 1; };
    bool walked = false;
    const auto full = [&](ObjectRef*) {
        walked = true;
        return find_any_touching_arc(arc, found);
    };
    const bool hit = search.arcs->first(arc, touch, full, &other);
    if (walked || !hit) return hit;
    *found = {other, arc_cylinder(other)};
    return true;
}

int fillet_between_lines(ObjectRef arc, const FilletSearch& search) {
    ObjectRef s, e;
    if (get_curve_end_points(arc, &s, &e) != 1) return 0;
    Touching at_s, at_e;
    const bool t1 = find_line_at_point(arc, s, &at_s);
    const bool t2 = find_line_at_point(arc, e, &at_e);
    if (same(at_s.surface, at_e.surface)) return 0;
    if (!t1 && !t2) return 0;
    if (t1 != t2) {
        Touching any;
        if (!find_any_touching_line(arc, &any, search)) return 0;
        (t1 ? at_e : at_s) = any;
    }
    return classify_fillet_pair(arc, s, at_s.surface, e, at_e.surface);
}

// The cylinder of an arc ending at the point that touches the arc, else of
// any arc that does; null when none.
ObjectRef touching_arc_surface(ObjectRef arc, ObjectRef point, const FilletSearch& search) {
    Touching found;
    if (find_arc_at_point(arc, point, &found) || find_any_touching_arc(arc, &found, search)) return found.surface;
    return ObjectRef{};
}

int fillet_between_line_and_arc(ObjectRef arc, const FilletSearch& search) {
    ObjectRef s, e;
    if (get_curve_end_points(arc, &s, &e) != 1) return 0;
    Touching line;
    if (find_line_at_point(arc, s, &line)) {
        const ObjectRef other = touching_arc_surface(arc, e, search);
        return other.serial == 0 ? 0 : classify_fillet_pair(arc, s, line.surface, e, other);
    }
    if (find_line_at_point(arc, e, &line)) {
        const ObjectRef other = touching_arc_surface(arc, s, search);
        return other.serial == 0 ? 0 : classify_fillet_pair(arc, s, other, e, line.surface);
    }
    return 0;
}

// 1 when a plane through the centre is placed by a drawn dimension.
int centre_has_drawn_dimension(ObjectRef centre) {
    for (std::int32_t i = 1; i <= member_count(centre); ++i) {
        if (check_loop_break(kCentreMemberGate) != 0) return 0;
        const ObjectRef member = get_member(i, centre);
        if (object_type(member) != ModelType::PLANE) continue;
        const ObjectRef item = plane_dimension_value(member);
        if (object_type(item) == ModelType::DIMENSION && object_entity_index(item) > 0) return 1;
    }
    return 0;
}

// Whether the arc may become a fillet: an open arc, not yet part of a
// feature, whose centre no drawn dimension places.
bool candidate(ObjectRef arc) {
    if (arc_two_point_check(arc) != 0) return false;
    std::int32_t mark = 0;
    if (get_feature_mark(arc_cylinder(arc), &mark) != 0) return false;
    return centre_has_drawn_dimension(arc_centre_point(arc)) == 0;
}

// The arcs of the list walked once with the builder; the number made.
std::int32_t walk_arcs(const CurveList& curves, int (*build)(ObjectRef, const FilletSearch&),
                       const FilletSearch& search) {
    std::int32_t made = 0;
    if (check_loop_break(kCandidateGate) != 0) return 0;
    for (std::int32_t k = curves.first_arc; k < curves.first_line; ++k) {
        const ObjectRef arc = curves.at(k);
        if (candidate(arc) && build(arc, search) == 1) ++made;
        if (check_loop_break(kCandidateGate) != 0) break;
    }
    return made;
}

}  // namespace

std::int32_t recognize_fillet(const CurveList& curves, FilletWalk walk) {
    const std::int32_t n = curves.count();
    const std::int32_t a = curves.first_arc;
    const std::int32_t l = curves.first_line;
    if (a >= l) return 0;
    // The searches are built when first asked.
    TouchingCurves lines(ModelType::LINE), arcs(ModelType::ARC);
    FilletSearch search;
    if (walk == FilletWalk::Indexed) search = {&lines, &arcs};
    std::int32_t made = 0;
    if (l < n) made += walk_arcs(curves, fillet_between_lines, search);
    if (l <= n) made += walk_arcs(curves, fillet_between_line_and_arc, search);
    return made;
}

}  // namespace kv
