// What the object types' constructions share: writing a construction with
// its parents in order, the turning angle an angle value item gives, and
// reading an object's stored or saved value with the type's default.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

// A new object of the type with the next serial of the model, registered
// under its type's name, or the prefix given, and the serial.
ObjectRef register_new_object(std::int32_t model, ModelType type, const char* prefix = nullptr);

// The construction with its parents, parent 1 first.
void define_construction(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents);

// Degrees, right-handed: the item's bias plus the number geometry reads
// while the display kind is in force, negated for a negative sign.
double turning_angle(const ValueRecord& r);

// The radius a size item gives under the display kind in force. Diameters
// are halved, except a DIAMETRAL_SIZE item under the model's display kind,
// whose number geometry reads is already its radius.
double radius_of_item(const ValueRecord& r);

// The value kept for the object now, or saved before the current pass; the
// type's default when there is none.
Vec3 stored_point(ObjectRef p);
Vec3 saved_point(ObjectRef p);
PlaneValue stored_plane(ObjectRef p);
PlaneValue saved_plane(ObjectRef p);
LineValue stored_line(ObjectRef l);
CylinderRecord stored_cylinder(ObjectRef c);
CylinderRecord saved_cylinder(ObjectRef c);
ArcRecord stored_arc(ObjectRef a);
ArcRecord saved_arc(ObjectRef a);
ValueRecord stored_value_record(ObjectRef v);
ValueRecord saved_value_record(ObjectRef v);

}  // namespace kv
