// Redraws a dimension of the drawing: its anonymous block gets the picture
// of its current definition points, text and variables, and its group 42
// the measured value.
#pragma once

#include "host/db/database.h"

namespace host {

// The block's contents are replaced in place (same block, same name, same
// BLOCK_RECORD), so an undo step restores the old picture; a dimension
// without a block, or naming one that does not exist, gets a new "*D"
// block. Callers skip dimensions on locked layers. False when dim is not a
// DIMENSION of the drawing. A copy still names its original's block: with
// `new_block` it is drawn into a block of its own instead.
bool regenerate_dimension(Database& db, ObjectId dim, bool new_block = false);

}  // namespace host
