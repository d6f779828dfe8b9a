// The constraint layer's steps that are declared but not built yet: each does
// what the load needs of a step that is absent (nothing, or 0). The commit
// that builds a step deletes its line here; a line left behind defines the
// function twice and is caught by the layer check (tools/check_not_built.sh),
// since a static library may keep the stub without a word.
#include "constraints/driver/dimension_constraints.h"
#include "constraints/features/slider_crank.h"
#include "constraints/origins/origin_angles.h"

namespace kv {

// clang-format off
// constraints/driver/dimension_constraints.h
std::int32_t generate_dimension_constraints() { return 0; }  // the dimension-constraint driver
// constraints/features/slider_crank.h
std::int32_t recognize_slider_crank() { return 0; }  // slider-crank recognition
// constraints/origins/origin_angles.h
void constrain_origins(std::int32_t) {}  // origin angles of oblique lines
// clang-format on

}  // namespace kv
