// The repair of dimensions read without their pictures, made once a drawing
// is read (the session installs it as the database's post-load repair).
#pragma once

#include "host/db/database.h"

namespace host {

// A dimension shows only through its block: one read without it, naming a
// block the drawing lacks, or naming an empty one, is drawn from its
// definition points (an empty block is filled in place). Blocks with
// contents are kept as read. Notes how many were drawn.
void repair_dimension_blocks(Database& db, RepairLog& log);

}  // namespace host
