// The command layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "commands/cleanup/not_to_scale.h"
#include "commands/slides/undo_slides.h"

namespace kv {

// clang-format off
// commands/cleanup/not_to_scale.h
void clean_set_dimensions_not_to_dim() {}  // clean-up of values that are not to scale
// commands/slides/undo_slides.h
void make_undo_slide(std::int32_t) {}  // undo slides
void make_current_undo_slide() {}  // undo slides
void make_dummy_slide() {}  // undo slides
// clang-format on

}  // namespace kv
