// Centre marks: the mark's size, its cylinder at the load, and the rewrite
// or erasure of its lines at write-back.
#include "drawing/centre_marks/centre_marks.h"

#include <cmath>

#include "drawing/colours/colour_feedback.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Ties centre-mark records to cylinders after a load and later redraws or erases their lines in
// the drawing. The load step replaces a record's centre point by the cylinder through it that best
// fits the measured size. The write-back pass then takes the records flagged as changed and asks
// that cylinder whether it still has a radius. If so, segments come from the replaceable service
// and are put line by line into the host's entity lists; otherwise the lines are deleted. The
// entity record is the shared state: its object, its changed flag and its vertex names, which hold
// the host names of the lines.
constexpr SiteId kLineSite = 5603;
constexpr SiteId kMarkLoopSite = 5608;
constexpr SiteId kCylinderLoopSite = 5609;
constexpr std::int32_t kReadList = 117;
constexpr std::int32_t kWriteList = -112;
constexpr int kEraseId = 22;

double line_length(const EntityRecord& r, std::int32_t k) {
    return point_distance(r.vertices.vertex_points[k], r.vertices.vertex_points_2[k]);
}

bool is_mark(std::int32_t index) { return entity_index_ok(0, index) && entity_kind(index) == EntityKind::CENTRE_MARK; }

void to_ads_name(const EntityName& name, ads_name out) {
    out[0] = name.words[0];
    out[1] = name.words[1];
}

// The cylinder through the centre point whose radius is nearest the size;
// on a tie the first in registry order. Null when none carries the point.
ObjectRef nearest_cylinder(ObjectRef centre, double size) {
    // Walks the cylinders that depend on the centre point and keeps the closest so far. For size
    // 10 and radii 12 and 9.5 the distances are 2 and 0.5, so the second is taken.
    ObjectRef taken{};
    double best = 0.0;
    std::int32_t cursor = -1;
    ObjectRef cylinder{};
    while (centre.serial != 0 && next_dependent(centre, ModelType::CYLINDER, &cylinder, &cursor)) {
        CylinderRecord value;
        // A cylinder whose record can't be read counts as infinitely far: it is taken only when it
        // comes first, and a later one with a finite distance replaces it.
        const double d = get_cylinder(&cylinder, &value) ? std::fabs(value.radius1 - size) : HUGE_VAL;
        if (taken.serial == 0 || d < best) {
            taken = cylinder;
            best = d;
        }
        // A match within the length tolerance ends the search, so a later cylinder that fits even
        // closer is not considered.
        if (d <= geometry_tolerances().lo_length) break;
        if (check_loop_break(kCylinderLoopSite)) break;
    }
    return taken;
}

// Erases the lines of a mark that are still in the drawing: the host's
// erase toggles, so a line already erased is left as it is.
void erase_mark_lines(const EntityRecord& mark) {
    for (std::int32_t k = 0; k < mark.vertices.vertex_count; ++k) {
        ads_name name;
        to_ads_name(mark.vertices.vertex_names[k], name);
        // The read serves only as a test that the line still exists; its list is released before
        // the toggle, and the continue skips names the host no longer returns.
        resbuf* list = ADS_tools_entget(kReadList, 0, name);
        if (list == nullptr) continue;
        ADS_tools_relrb(kReadList, &list);
        ADS_tools_entdel(kEraseId, 0, name);
    }
}

// False also for a null object or one of another type, so such marks go to the rewrite and not to
// the erasure.
bool cylinder_vanished(ObjectRef object) {
    if (object_type(object) != ModelType::CYLINDER) return false;
    CylinderRecord value;
    return get_cylinder(&object, &value) && value.radius1 <= geometry_tolerances().lo_length;
}

}  // namespace

CentreMarkServices& centre_mark_services() {
    static CentreMarkServices services;
    return services;
}

double centre_mark_size(std::int32_t index) {
    if (!is_mark(index)) return 0.0;
    const EntityRecord& r = *entity_record(index);
    if (r.vertices.vertex_count < 3) return 0.0;
    // With a first line of 4 and a third line of 8 the size is 8 + 4 / 2 = 10. The count test
    // above guarantees that index 2 exists.
    return line_length(r, 2) + line_length(r, 0) / 2.0;
}

void associate_center_marks() {
    if (check_loop_break(kMarkLoopSite)) return;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::CENTRE_MARK && r.vertices.vertex_count >= 3) {
            // The record's object is read here as the centre point and overwritten with the
            // cylinder on the next line, so the step expects records it has not treated yet. After
            // a break the remaining marks still hold their centre points.
            const ObjectRef cylinder = nearest_cylinder(r.object, centre_mark_size(i));
            r.object = cylinder;
            if (cylinder.serial == 0) r.changed = 1;
        }
        if (check_loop_break(kMarkLoopSite)) return;
    }
}

void write_center_marks() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // Only the flag value 1 selects a mark, and the pass leaves the flag as it is.
        if (entity_kind(i) != EntityKind::CENTRE_MARK || r.changed != 1) continue;
        if (cylinder_vanished(r.object))
            erase_mark_lines(r);
        else
            update_center_mark(i);
    }
}

std::int32_t write_center_mark(std::int32_t index) {
    if (!is_mark(index)) return 0;
    update_center_mark(index);
    return 1;
}

std::int32_t update_center_mark(std::int32_t index) {
    Axis out[kCentreMarkSegments];
    // The limit passed must not exceed the size of the array, since the service writes straight
    // into it.
    const std::int32_t count = centre_mark_services().segments(index, kCentreMarkSegments, out);
    if (count < 1) return count;
    std::int32_t result = 0;
    // A segment is a start and a vector, so its end is their sum: start (1, 2, 0) with vector (3,
    // 0, 0) ends at (4, 2, 0).
    for (std::int32_t k = 0; k < count; ++k)
        result = update_center_mark_line(index, k, out[k].point, vec_add(out[k].point, out[k].direction));
    return result;
}

std::int32_t update_center_mark_line(std::int32_t index, std::int32_t k, Vec3 a, Vec3 b) {
    if (!entity_index_ok(kLineSite, index)) return 0;
    const EntityRecord& mark = *entity_record(index);
    // There may be more segments than lines in the record; the surplus ones end here without
    // touching the drawing.
    if (k < 0 || k >= mark.vertices.vertex_count) return 0;
    ads_name name;
    to_ads_name(mark.vertices.vertex_names[k], name);
    resbuf* list = ADS_tools_entget(kReadList, 0, name);
    if (list == nullptr) return 0;
    bool met = false;
    for (resbuf* item = list; item != nullptr; item = item->rbnext) {
        // Extended data starts at -3; the groups behind it are not the line's own layer or points
        // and must stay unchanged.
        if (item->restype == -3) break;
        if (item->restype == 8) {
            // The mark is written on the colour layer of its state.
            set_color_layer_in_list(0, index, &item->resval.rstring);
            met = true;
        } else if (item->restype == 10 || item->restype == 11) {
            // Group 10 is the start of a LINE and group 11 its end.
            const Vec3 p = item->restype == 10 ? a : b;
            item->resval.rpoint[0] = p.x;
            item->resval.rpoint[1] = p.y;
            item->resval.rpoint[2] = p.z;
            met = true;
        }
    }
    std::int32_t modified = 0;
    // The list goes back to the host only when a layer or point group was met, and the entity is
    // refreshed only after the host accepted it.
    if (met && ADS_tools_entmod(kWriteList, list) == RTNORM) {
        ADS_tools_entupd(name);
        modified = 1;
    }
    ADS_tools_relrb(kReadList, &list);
    return modified;
}

}  // namespace kv
