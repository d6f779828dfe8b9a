// Change marking of entities and of objects whose points lie off their planes.
#include "drawing/marking/change_marking.h"

#include <cmath>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

namespace {
constexpr std::int32_t kWriteBackIndexSite = 1401;
}  // namespace

int object_was_change_marked(ObjectRef object) {
    if (change_marking_state().changed_count < 1) return 0;
    return is_change_marked(object) == 1 ? 1 : 0;
}

void mark_entity_for_write_back(std::int32_t flag, std::int32_t index) {
    if (flag <= 0 || entity_index_ok(kWriteBackIndexSite, index) == 0) return;
    entity_record(index)->changed = 1;
}

void mark_if_point_off_plane(std::int32_t site, ObjectRef plane, Vec3 point, ObjectRef object) {
    if (site <= 0 || object_type(plane) != ModelType::PLANE || is_change_marked(object) == 1) return;
    PlaneValue value{};
    if (get_plane(&plane, &value) == 0) return;
    const double d = std::fabs(signed_plane_distance(point, value.point, value.direction));
    const GeometryTolerances& t = geometry_tolerances();
    if (d > t.lo_length && d <= t.up_length) mark_object_changed(site, object);
}

void mark_point_plane_change(std::int32_t site, ObjectRef plane, ObjectRef point, ObjectRef object) {
    Vec3 at{};
    if (get_point(&point, &at) == 0) return;
    mark_if_point_off_plane(site, plane, at, object);
}

}  // namespace kv
