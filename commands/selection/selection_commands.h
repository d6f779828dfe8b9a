// KVLIST: the DXF groups of the selected entities, one entity at a time.
#pragma once

#include <cstdint>

namespace kv {

// Takes the implied selection, else asks with the KVLIST prompt, then lists.
int cmd_kvlist();
// Lists the groups of the selection's entities 1..count, asking after each
// but the last whether to go on; any answer but Enter ends the listing.
// The number listed.
std::int32_t kvlist_worker(std::int32_t count);

}  // namespace kv
