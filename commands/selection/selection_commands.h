// KVLIST: the DXF groups of the selected entities, one entity at a time.
// KVREF, KVUNREF, KVPROP and KVUNPROP: the selection of dimensions whose
// marks the end of the command changes.
#pragma once

#include <cstdint>

namespace kv {

// Takes the implied selection, else asks with the KVLIST prompt, then lists.
int cmd_kvlist();

// Each notes its work and takes the selection (the implied one, else asked
// with the command's own prompt); the end of the command does the work.
int cmd_kvref();
int cmd_kvunref();
int cmd_kvprop();
int cmd_kvunprop();
// Lists the groups of the selection's entities 1..count, asking after each
// but the last whether to go on; any answer but Enter ends the listing.
// The number listed.
std::int32_t kvlist_worker(std::int32_t count);

}  // namespace kv
