// The command layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "commands/changes/changed_entities.h"
#include "commands/cleanup/not_to_scale.h"

namespace kv {

// clang-format off
// commands/changes/changed_entities.h
int is_changed_entity(std::int32_t) { return 0; }  // the change list of the value change
// commands/cleanup/not_to_scale.h
void clean_set_dimensions_not_to_dim() {}  // clean-up of values that are not to scale
// clang-format on

}  // namespace kv
