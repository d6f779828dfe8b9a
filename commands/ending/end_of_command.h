// The end of a model command. Everything the command did to the drawing is
// undone back to the mark the editing bracket set; when the command has a
// result (a change, a picked part origin, the work of KVORDER, KVREF,
// KVUNREF, KVPROP or KVUNPROP) the final state is written again inside one
// undo group, so that one undo of the user takes it all back. The affected
// entities become the host's previous selection, the bracket closes and the
// model is reset. A second end in the same command finds nothing to do.
#pragma once

#include <cstdint>
#include "model/entity_table.h"

namespace kv {

// Runs after every model command's handler; the number of entities or
// dimensions the final write or the pending work reports.
int end_model_command();

// The model reset, and unless the selection is kept, the selection freed and
// the messages read again on their next use.
void reset_after_command();

}  // namespace kv
