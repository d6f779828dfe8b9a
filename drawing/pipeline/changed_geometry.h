// The changed-geometry pass at the end of a load: every entity whose model
// object the load's steps moved away from the geometry as read is marked
// for write-back, and its objects are change-marked.
#pragma once

namespace kv {

// Compares, record by record, the current geometry of each entity's object
// with its saved geometry (the geometry as read) within LO_LENGTH_TOL; then
// marks every centre mark whose object was change-marked.
void find_changed_geometry();

}  // namespace kv
