// Lookups on dimension records: hits of a point on a dimension's text box or
// block lines, the dimension of a text frame, a dimension's value record,
// the side of its text box and the plane of a point with a normal.
#include "dimensions/records/dimension_lookups.h"

#include <cmath>

#include "dimensions/frames/text_frames.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/records/dimension_text_index.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kRecordLoopSite = kDimensionRecordSite;
constexpr SiteId kCornerLoopSite = kDimensionCornerSite;
constexpr SiteId kMemberLoopSite = 3110;
constexpr std::int32_t kValueRecordSite = 3118;
constexpr std::int32_t kTextBoxSideSite = 3115;

// Null stands both for an index without a record and for a record of another kind, so the walks
// can skip either with one test.
const EntityRecord* dimension_record(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    return r != nullptr && entity_kind(index) == EntityKind::DIMENSION ? r : nullptr;
}

const TextLineBox* first_text_box(const EntityRecord& r) {
    return r.text.text_box_count >= 1 && r.text.text_boxes != nullptr ? &r.text.text_boxes[0] : nullptr;
}

// The underlying test takes a start and a direction vector, so the far end is turned into the
// offset from the start.
bool on_segment(Vec3 p, Vec3 from, Vec3 to, double tolerance) {
    return point_on_segment_tol(p, from, vec_sub(to, from), tolerance) == 1;
}

}  // namespace

// Corners 0 and 3 span the text's height: 2.5 between them and a draft scale of -2 give 5.0, as
// the sign of the scale is dropped.
double dimension_pick_tolerance(std::int32_t index) {
    const double scale = settings_state().active.draft_scale;
    const EntityRecord* r = entity_record(index);
    if (scale == 0.0 || r == nullptr) return 0.0;
    const TextLineBox* box = first_text_box(*r);
    const double size =
        box != nullptr ? point_distance(box->corners[0], box->corners[3]) : geometry_tolerances().up_length;
    return size * std::fabs(scale);
}

// Only the outline counts: a point deep inside the box, farther than the tolerance from its edges
// and corners, is no hit. *sub_code is written on a hit alone, so the caller must set it
// beforehand.
std::int32_t point_on_dimension_text_box(std::int32_t index, Vec3 point, double tolerance, std::int32_t* sub_code) {
    const EntityRecord* r = entity_record(index);
    const TextLineBox* box = r != nullptr ? first_text_box(*r) : nullptr;
    if (box == nullptr) return 0;
    const Vec3* c = box->corners;
    const bool on_edge = on_segment(point, c[0], c[1], tolerance) || on_segment(point, c[3], c[2], tolerance) ||
                         on_segment(point, c[3], c[0], tolerance) || on_segment(point, c[1], c[2], tolerance);
    bool hit = on_edge;
    for (int i = 0; i < 4 && !hit; ++i) {
        // A break here ends just the corner test and counts as a miss; the caller's walk goes on
        // until its own gate stops it.
        if (check_loop_break(kRecordLoopSite) != 0) break;
        hit = point_distance(point, c[i]) <= tolerance;
    }
    if (!hit) return 0;
    *sub_code = kHitTextBox;
    return index;
}

// The first line in block order wins when several pass near the point. As in the text box test,
// *sub_code stays untouched on a miss.
std::int32_t point_on_dimension_lines(std::int32_t index, Vec3 point, double tolerance, std::int32_t* sub_code) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || r->vertices.vertex_points == nullptr || r->vertices.vertex_points_2 == nullptr) return 0;
    for (std::int32_t j = 0; j < r->vertices.vertex_count; ++j) {
        if (on_segment(point, r->vertices.vertex_points[j], r->vertices.vertex_points_2[j], tolerance)) {
            *sub_code = j;
            return index;
        }
    }
    return 0;
}

// One step of the walk over the records. The gate comes before the kind test, so records that are
// no dimensions pass it too. The text box is tried before the lines, so a point on both reports
// kHitTextBox.
DimensionTextStep test_dimension_at_point(std::int32_t i, Vec3 point, std::int32_t* sub_code) {
    if (check_loop_break(kRecordLoopSite) != 0) return DimensionTextStep::stop;
    if (dimension_record(i) == nullptr) return DimensionTextStep::next;
    const double tolerance = dimension_pick_tolerance(i);
    if (point_on_dimension_text_box(i, point, tolerance, sub_code) != 0 ||
        point_on_dimension_lines(i, point, tolerance, sub_code) != 0) {
        return DimensionTextStep::found;
    }
    return DimensionTextStep::next;
}

std::int32_t find_dimension_at_point(Vec3 point, std::int32_t* sub_code) {
    std::int32_t found = 0;
    *sub_code = kNoHit;
    // A true answer from the filed lookup is final, even with found still 0; the walk below runs
    // only when it answers false.
    if (find_dimension_at_point_indexed(point, sub_code, &found)) return found;
    // Record indexes run from 1 to entity_count() inclusive, which leaves 0 free to mean that
    // nothing was found.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        switch (test_dimension_at_point(i, point, sub_code)) {
            case DimensionTextStep::stop: return 0;
            case DimensionTextStep::found: return i;
            case DimensionTextStep::next: break;
        }
    }
    return 0;
}

// One step of the walk for a text's frame. The text's own record is skipped, so that it cannot
// match itself. Frame overlap is tested before the block lines, so a dimension that meets both
// conditions reports kHitTextBox.
DimensionTextStep test_dimension_for_text(std::int32_t i, std::int32_t text_index, std::int32_t* sub_code) {
    if (check_loop_break(kRecordLoopSite) != 0) return DimensionTextStep::stop;
    if (i == text_index || dimension_record(i) == nullptr) return DimensionTextStep::next;
    if (text_frames_overlap(text_index, i) == 1) {
        *sub_code = kHitTextBox;
        return DimensionTextStep::found;
    }
    Vec3 corners[4];
    // Without frame corners there is nothing to hold against the block lines, so overlap was this
    // candidate's only chance.
    if (get_text_frame_corners(text_index, corners) != 1) return DimensionTextStep::next;
    const double margin = get_text_frame_margin(text_index);
    for (const Vec3& corner : corners) {
        // Unlike the corner loop of the text box test, a break here stops the whole walk, and the
        // caller answers 0.
        if (check_loop_break(kCornerLoopSite) != 0) return DimensionTextStep::stop;
        if (point_on_dimension_lines(i, corner, margin, sub_code) != 0) return DimensionTextStep::found;
    }
    return DimensionTextStep::next;
}

// The step writes *sub_code only when it finds a dimension, so the value set here survives both a
// full walk without a match and a break.
std::int32_t find_dimension_for_text_walk(std::int32_t text_index, std::int32_t* sub_code) {
    *sub_code = kNoHit;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        switch (test_dimension_for_text(i, text_index, sub_code)) {
            case DimensionTextStep::stop: return 0;
            case DimensionTextStep::found: return i;
            case DimensionTextStep::next: break;
        }
    }
    return 0;
}

std::int32_t find_dimension_for_text(std::int32_t text_index, std::int32_t* sub_code) {
    std::int32_t found = 0;
    if (find_dimension_for_text_indexed(text_index, sub_code, &found)) return found;
    return find_dimension_for_text_walk(text_index, sub_code);
}

// A bad index, or a dimension without variables, still yields a usable record; it merely keeps the
// decimals make_value_record gave it.
ValueRecord dimension_value_record(std::int32_t index, double value, ValueKind kind) {
    ValueRecord r = make_value_record(value, kind);
    if (entity_index_ok(kValueRecordSite, index) == 0) return r;
    if (const DimensionVariables* vars = dimension_variables(index)) r.decimals = vars->DIMDEC;
    return r;
}

// The vector runs from corner 0 to corner 3, so its length is the same text height that
// dimension_pick_tolerance measures.
Vec3 dimension_text_box_side(std::int32_t index) {
    if (entity_index_ok(kTextBoxSideSite, index) == 0) return Vec3{};
    const EntityRecord* r = dimension_record(index);
    const TextLineBox* box = r != nullptr ? first_text_box(*r) : nullptr;
    return box != nullptr ? vec_sub(box->corners[3], box->corners[0]) : Vec3{};
}

// Reusing a PLANE that already belongs to the POINT comes before finding or creating one. Only the
// directions are compared; plane.point matters just for the fallback.
ObjectRef find_point_plane(const PlaneValue& plane, ObjectRef point) {
    if (object_type(point) == ModelType::POINT) {
        const double sine = geometry_tolerances().angle_sine;
        for (std::int32_t i = 1; i <= member_count(point); ++i) {
            // A break leaves the member search but not the function: the fallback below still
            // supplies a plane.
            if (check_loop_break(kMemberLoopSite) != 0) break;
            ObjectRef member = get_member(i, point);
            PlaneValue saved{};
            // The type test comes first, so the saved plane is asked for only of PLANE members,
            // and saved is read only after the call answered 1.
            if (object_type(member) != ModelType::PLANE || get_saved_plane(&member, &saved) != 1) continue;
            if (directions_parallel(saved.direction, plane.direction, sine) == 1) return member;
        }
    }
    return find_or_create_plane(plane.point, plane.direction);
}

}  // namespace kv
