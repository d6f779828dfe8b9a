// The angle items around one vertex. Two dimensions of the same two lines,
// one on each side of a line, measure one angle and its supplement; a
// three-point dimension spanning the far side measures its explement. Only
// one of them can turn the line: the other is measured between the same two
// planes and tied to the turning item, so that it shows its own value and a
// value typed for it turns the same line.
#include "dimensions/angular/vertex_angles.h"

#include <cmath>
#include <initializer_list>

#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"

namespace kv {
namespace {

// Two angles read from the same drawing add up to a half or a full turn
// within this many degrees.
constexpr double kTurnTolerance = 1e-4;

bool is_angle_item(ObjectRef item) {
    if (item.serial <= 0 || object_type(item) != ModelType::DIMENSION) return false;
    // A measured item holds the size of the angle once evaluated.
    const ValueKind kind = stored_value_record(item).dimension_kind;
    return kind == ValueKind::ANGULAR || kind == ValueKind::ANGULAR_SIZE;
}

// The angle a dimension shows as read, from 0 to 360 degrees.
bool shown_angle(ObjectRef item, double* angle) {
    const std::int32_t index = object_entity_index(item);
    const EntityRecord* record = index >= 1 ? entity_record(index) : nullptr;
    if (record == nullptr) return false;
    *angle = std::fmod(std::fabs(record->size), 360.0);
    return true;
}

// The turn that the shown angle and the driving value make up, or 0.
double turn_of(double shown, double driving) {
    for (const double turn : {180.0, 360.0}) {
        if (std::fabs(shown + driving - turn) <= kTurnTolerance * turn) return turn;
    }
    return 0.0;
}

}  // namespace

void relate_angles_at_vertex(ObjectRef item, ObjectRef surface_1, ObjectRef surface_2) {
    if (!is_angle_item(item) || object_construction(item) != VALUE_MEASURED) return;
    double shown = 0.0;
    if (!shown_angle(item, &shown)) return;
    for (const ObjectRef surface : {surface_2, surface_1}) {
        if (object_type(surface) != ModelType::PLANE) continue;
        const ObjectRef driving = plane_dimension_value(surface);
        if (!is_angle_item(driving) || driving.serial == item.serial || is_object_defined(driving) == 1) continue;
        // Only an angle between the same two lines: the plane the item turns
        // is turned from the dimension's other surface. Another angle that
        // merely adds up to a half turn with this one turns something else.
        const ObjectRef other = surface.serial == surface_1.serial ? surface_2 : surface_1;
        if (object_construction(surface) != PLANE_TURNED || get_member(1, surface).serial != other.serial) continue;
        if (turn_of(shown, std::fabs(stored_value_record(driving).value)) == 0.0) continue;
        define_construction(item, VALUE_MEASURED, {surface_1, surface_2, driving});
        return;
    }
}

double related_angle_turn(ObjectRef shown, ObjectRef driving) {
    if (!is_angle_item(shown) || !is_angle_item(driving) || object_construction(shown) != VALUE_MEASURED) return 0.0;
    if (member_count(shown) < 3 || get_member(3, shown).serial != driving.serial) return 0.0;
    double angle = 0.0;
    if (!shown_angle(shown, &angle)) return 0.0;
    // The nearer of the two turns: the record keeps the angle as read while
    // the driving value may have changed since.
    const double v = std::fabs(eval_value(driving).value);
    return std::fabs(angle + v - 180.0) <= std::fabs(angle + v - 360.0) ? 180.0 : 360.0;
}

}  // namespace kv
