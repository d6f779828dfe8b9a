// The insert writer: an insert moved to its anchor point.
#pragma once

#include "model/object_ref.h"

namespace kv {

int move_insert(ObjectRef object);

}  // namespace kv
