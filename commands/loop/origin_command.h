// KVORIG: the user picks a new part origin. Each point given moves the
// "PORIGIN" definition there at once, so the drawing shows it; the end of the
// command writes the last one again inside its undo group.
#pragma once

namespace kv {

// Reads points until Enter (or, with KVORIG_FLAGS 1, until the first one);
// Esc puts the origin back where it was. Nothing changes when every layer is
// locked. RTNORM.
int cmd_kvorig();

}  // namespace kv
