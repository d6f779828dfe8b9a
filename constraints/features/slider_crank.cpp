// Slider-cranks: a crank dimension from the crank centre to the crank pin, a
// rod dimension chained to it from the crank pin to the slider pin, and a
// centre line through the crank centre and the slider pin on which the
// slider runs. The rod's plane is turned from the slide line by an angle
// item that the model recomputes from the crank and the rod length, so that
// the slider pin stays on its line when the crank moves.
#include "constraints/features/slider_crank.h"

#include "constraints/origins/origin_angles.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kCentreLineClass = 2;
constexpr std::int32_t kAnglePlanesSite = 301;

bool same(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

// A linear or aligned dimension, its text placed by the user or not.
bool chain_dimension(const EntityRecord& r) {
    if (r.kind != EntityKind::DIMENSION) return false;
    const std::int32_t t = r.dimension().dimension_type;
    return t == 0 || t == 1 || t == 128 || t == 129;
}

// The crank's position is driven by a drawn dimension: the plane its first
// surface is measured from is placed by a drawing's dimension item.
bool crank_driven_by_drawn_dimension(const EntityRecord& crank) {
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, crank.surface_1);
    const ObjectRef item = plane_dimension_value(base);
    return object_type(item) == ModelType::DIMENSION && object_entity_index(item) >= 1;
}

// The own plane of the first centre line (a LINE in a centre-line linetype)
// through both points; null when none is.
ObjectRef find_centre_line_plane(ObjectRef a, ObjectRef b) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || entity_kind(i) != EntityKind::LINE || entity_linetype_class(i) != kCentreLineClass)
            continue;
        if (point_was_on_curve(r->object, a) != 1 || point_was_on_curve(r->object, b) != 1) continue;
        ObjectRef own, other;
        if (get_end_members(r->object, &own, &other) == 1) return own;
    }
    return ObjectRef{};
}

// The existing plane along the line from a to b at right angles to w; null
// when there is none or the points and w give no such plane.
ObjectRef find_plane_along_points(ObjectRef a, ObjectRef b, ObjectRef w) {
    Vec3 pa, pb;
    PlaneValue pw;
    if (get_saved_point(&a, &pa) != 1 || get_saved_point(&b, &pb) != 1 || get_saved_plane(&w, &pw) != 1)
        return ObjectRef{};
    const Vec3 along = vec_from_to(pa, pb);
    if (vec_length(along) == 0.0) return ObjectRef{};
    Vec3 normal = vec_cross(vec_normalize(along), pw.direction);
    if (vec_length(normal) == 0.0) return ObjectRef{};
    normal = vec_normalize(normal);
    Vec3 parallel;
    if (find_plane_parallel(normal, &parallel) == 1) normal = parallel;
    return find_plane_through_line_marking(make_axis(pa, normal));
}

// The rod plane: the rod record's bottom planes when they are one plane,
// else the plane along the rod found in the model (then kept as both bottom
// planes).
ObjectRef rod_plane(std::int32_t rod, ObjectRef pin, ObjectRef slider) {
    const DimensionFields& d = entity_record(rod)->dimension();
    if (same(d.bottom_plane_1, d.bottom_plane_2) && object_type(d.bottom_plane_1) == ModelType::PLANE)
        return d.bottom_plane_1;
    const ObjectRef found = find_plane_along_points(pin, slider, entity_record(rod)->dimension_plane);
    if (object_type(found) == ModelType::PLANE) {
        DimensionFields& written = entity_record(rod)->dimension();
        written.bottom_plane_1 = written.bottom_plane_2 = found;
    }
    return found;
}

// The crank's two points: its centre and its pin.
struct Crank {
    ObjectRef centre;
    ObjectRef pin;
};

// The rod dimension at the record chained to the crank; 1 when the
// slider-crank was made with it.
int try_rod(const Crank& crank, std::int32_t rod) {
    const EntityRecord& r = *entity_record(rod);
    if (crank.pin.serial == 0 || !same(r.dimension().point_1, crank.pin)) return 0;
    const ObjectRef slider = r.dimension().point_2;
    const ObjectRef axis_plane = r.dimension_plane;
    const ObjectRef first_surface = r.surface_1;
    const ObjectRef length = r.object;
    const ObjectRef slide_line = find_centre_line_plane(crank.centre, slider);
    const ObjectRef plane = rod_plane(rod, crank.pin, slider);
    if (object_type(plane) != ModelType::PLANE) return 0;
    define_point_angle_planes(kAnglePlanesSite, crank.pin, axis_plane, plane, first_surface, slide_line);
    // Only an angle turns the rod: the item of a plane offset along the
    // slide line (a rod drawn on it) is a distance, and may place the slide
    // line itself.
    if (object_construction(plane) != PLANE_TURNED || same(plane, slide_line)) return 0;
    const ObjectRef angle = plane_dimension_value(plane);
    return define_slider_crank_value(angle, crank.centre, crank.pin, slide_line, length);
}

int detect_slider_crank(std::int32_t index) {
    const EntityRecord* record = entity_record(index);
    if (record == nullptr || !crank_driven_by_drawn_dimension(*record)) return 0;
    const Crank crank{record->dimension().point_1, record->dimension().point_2};
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* rod = entity_record(i);
        if (i == index || rod == nullptr || !chain_dimension(*rod)) continue;
        if (try_rod(crank, i) == 1) return 1;
    }
    return 0;
}

}  // namespace

std::int32_t recognize_slider_crank() {
    if (entity_count() < 2) return 0;
    std::int32_t made = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && chain_dimension(*r)) made += detect_slider_crank(i);
    }
    return made;
}

}  // namespace kv
