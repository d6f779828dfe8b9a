// KVLIST: the DXF groups of the selected entities, one entity at a time.
// KVREF, KVUNREF, KVPROP and KVUNPROP: the selection of dimensions whose
// marks the end of the command changes. KVORDER: the selection whose
// geometry the end of the command moves to the end of the drawing database.
#pragma once

#include <cstdint>

#include "model/entity_table.h"

namespace kv {

// Takes the implied selection, else asks with the KVLIST prompt, then lists.
int cmd_kvlist();

// Each notes its work and takes the selection (the implied one, else asked
// with the command's own prompt); the end of the command does the work.
int cmd_kvref();
int cmd_kvunref();
int cmd_kvprop();
int cmd_kvunprop();
int cmd_kvorder();
// Lists the groups of the selection's entities 1..count, asking after each
// but the last whether to go on; any answer but Enter ends the listing.
// The number listed.
std::int32_t kvlist_worker(std::int32_t count);
// Copies every dimension, arc, circle, line, polyline, ellipse, construction
// line, ray and lightweight polyline among the names onto itself and erases
// the original, so that the copies stand last in the drawing database; other
// entities keep their place. Reports the names and the copies; the number
// copied.
int kvorder_worker(std::int32_t count, const EntityName* names);

}  // namespace kv
