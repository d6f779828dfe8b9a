// The constraint layer's steps that are declared but not built yet: each does
// what the load needs of a step that is absent (nothing, or 0). The commit
// that builds a step deletes its line here; a line left behind defines the
// function twice and is caught by the layer check (tools/check_not_built.sh),
// since a static library may keep the stub without a word.
#include "constraints/features/flange.h"
#include "constraints/features/pulley.h"

namespace kv {

// clang-format off
// constraints/features/flange.h
std::int32_t recognize_flange() { return 0; }  // flange recognition
std::int32_t cylinders_on_opposite_sides(std::int32_t, ObjectRef, ObjectRef, ObjectRef) { return 0; }  // sides of a plane
// constraints/features/pulley.h
std::int32_t recognize_pulley() { return 0; }  // pulley recognition
std::int32_t apply_computed_value(ObjectRef, double) { return 0; }  // computed values
// clang-format on

}  // namespace kv
