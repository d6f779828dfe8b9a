// Small questions and settings about dimension records and the objects they
// measure, which the drawing steps and the dimension geometry share: whether
// a surface is measured by a linear dimension, the locked-layer mark of a
// dimension's value item, the alignment of two surfaces, the walk down a
// plane chain, the POINT an object stands for, and the plane through a point
// with a normal, shared or new.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// A radius or diameter dimension's type (group 70: 3, 4, 131, 132).
bool radial_dimension_type(std::int32_t type);

// 1 when some linear dimension (types 0, 1, 128, 129) has the object as one
// of its two extension-line surfaces; 0 for the null reference.
int dimension_uses_surface(ObjectRef surface);

// Gives the dimension's value item the record's locked-layer mark, so that
// its writers leave an entity on a locked layer as it is.
void mark_locked_dimension_value(std::int32_t index);

// 1 when the two surfaces' current values are parallel (normals within the
// sine of the angle tolerance) or perpendicular (within the angle
// tolerance): two PLANEs, or a PLANE and a LINE through the part origin
// (within the length tolerance). Any other pair, or a line away from the
// origin: 0.
int surfaces_aligned(ObjectRef a, ObjectRef b);

// 1 when a step down the plane's chain (parent 1 each step, 299 steps at
// most) reaches an object with x's serial; 0 when the chain ends or turns
// back on itself first.
int plane_chain_reaches(ObjectRef x, ObjectRef plane);

// Reads the value item of the plane and the plane below it in its chain;
// when that one is a free PLANE and the item belongs to an entity, reads the
// item's value and lists the objects (a listing without output). 0 always.
int probe_plane_chain(ObjectRef plane);

// The POINT a model object stands for when a dimension is picked or
// constrained: a POINT itself; for a value item, the pivot POINT of the
// plane it turns, the centre of the cylinder it sizes or, when it sizes no
// surface, the centre of the arc it sizes; for a CYLINDER its centre. Null
// otherwise.
ObjectRef dimension_point_object(ObjectRef object);

// The PLANE through the point with the normal: an existing one (any but
// the model's reference planes) that holds the point and is parallel to the
// normal, else a new one in the current model. The normal is taken over
// from an existing parallel plane, so that planes of one direction share one
// exact normal. A zero normal makes no plane: null.
ObjectRef find_or_create_plane(Vec3 point, Vec3 normal);

}  // namespace kv
