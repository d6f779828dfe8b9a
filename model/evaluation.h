// The evaluation protocol: one getter per model type that returns the stored
// value when it is current (or the object is already being evaluated) and
// otherwise evaluates the object once from its construction; and the
// regeneration pass that calls the getters level by level.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

// What an object of each type evaluates to without a construction evaluator:
// its stored value, as an undefined construction keeps it.
Vec3 stored_point_value(ObjectRef ref);
LineValue stored_line_value(ObjectRef ref);
PlaneValue stored_plane_value(ObjectRef ref);
ValueRecord stored_dimension_value(ObjectRef ref);
ArcRecord stored_circle_value(ObjectRef ref);
CylinderRecord stored_cylinder_value(ObjectRef ref);
CurveRecord stored_spline_value(ObjectRef ref);

// The construction evaluators of each type, installed by the units that
// define the constructions. A type without one keeps its stored value, as an
// undefined construction does.
struct Evaluators {
    Vec3 (*point)(ObjectRef) = stored_point_value;
    LineValue (*line)(ObjectRef) = stored_line_value;
    PlaneValue (*plane)(ObjectRef) = stored_plane_value;
    ValueRecord (*value)(ObjectRef) = stored_dimension_value;
    ArcRecord (*circle)(ObjectRef) = stored_circle_value;
    CylinderRecord (*cylinder)(ObjectRef) = stored_cylinder_value;
    // Answers a curve the getter stores (as a copy) and hands to its caller.
    CurveRecord (*spline)(ObjectRef) = stored_spline_value;
    void (*curves)(ObjectRef) = [](ObjectRef) {};
};
Evaluators& evaluators();

// Getters. An object of another type (or an absent one) is neither evaluated
// nor marked: the getter answers its type's default value.
Vec3 eval_point(ObjectRef ref);
LineValue eval_line(ObjectRef ref);
PlaneValue eval_plane(ObjectRef ref);
ValueRecord eval_value(ObjectRef ref);
ArcRecord eval_circle(ObjectRef ref);
CylinderRecord eval_cylinder(ObjectRef ref);
// The caller owns the answer (curve_free).
CurveRecord eval_spline(ObjectRef ref);
void eval_curves(ObjectRef ref);

// 1 while a value change is solved with change marking: the regeneration then
// invalidates only the edited objects.
std::int32_t change_marking_active();
void set_change_marking_active(std::int32_t on);

// Change marking off, as at module load (the installed evaluators stay).
void reset_evaluation();

// The regeneration pass.
void init_model_objects();

}  // namespace kv
