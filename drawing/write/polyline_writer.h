// The polyline writer: a spline written as its polyline, and the bulges of
// an entity list.
#pragma once

#include "model/refs/object_ref.h"

namespace kv {

int write_polyline(ObjectRef object);
int write_polyline_bulges(ObjectRef object);

}  // namespace kv
