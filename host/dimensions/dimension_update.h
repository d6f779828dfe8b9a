// Redraws a dimension of the drawing: its anonymous block gets the picture
// of its current definition points, text and variables, and its group 42
// the measured value.
#pragma once

#include "host/db/database.h"
#include "host/dimensions/dimension_block.h"

#include <functional>

namespace host {

struct RegenerateOptions {
    // A copy still names its original's block: it is drawn into a block of
    // its own instead.
    bool new_block = false;
    // Group 11 (the text's middle) is kept as read, not set to where the
    // picture puts the text: for dimensions drawn while a drawing loads.
    bool keep_text_point = false;
};

// The block's contents are replaced in place (same block, same name, same
// BLOCK_RECORD), so an undo step restores the old picture; the new picture
// goes into the block when the block is next looked at (see
// Database::replace_block_contents_later), so that a dimension updated
// many times in a row is drawn into its block once. A dimension
// without a block, or naming one that does not exist, gets a new "*D"
// block. Callers skip dimensions on locked layers. False when dim is not a
// DIMENSION of the drawing.
bool regenerate_dimension(Database& db, ObjectId dim, RegenerateOptions options = {});
// The same for a dimension about to be given the groups `tags` (its own
// with some changed, each where its subclass holds it): drawn from them,
// they take what the picture changes and are then the dimension's, given
// to it even when they equal what it has. False, with `tags` and the
// dimension as they were, when dim is not a DIMENSION of the drawing or its
// block cannot be made.
bool regenerate_dimension_as(Database& db, ObjectId dim, dxf::TagList& tags, RegenerateOptions options = {});

// The shapes of the dimension picture waiting for a block (begin: its BLOCK
// entity), handed to `take` in the order the block will hold them, without
// putting them in (filled, the block holds each shape as shape_groups
// writes it); false, with nothing handed, when no picture waits for it.
bool waiting_picture_shapes(const Database& db, ObjectId begin, const std::function<void(const PictureShape&)>& take);

}  // namespace host
