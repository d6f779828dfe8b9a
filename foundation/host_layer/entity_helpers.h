// Entity helpers of the host interface layer: stepping through entities,
// deleting an entity together with the handle references other entities
// keep to it, the user-break latch that the break gates poll, and asking for
// a point.
#pragma once

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

// Replaces the name by the next entity's; the host's status.
int ADS_tools_entnext(ads_name name);
// On releases 12 and 13 moves the name forward to the SEQEND that closes its
// entity (a SEQEND stays where it is); elsewhere nothing.
void skip_to_seqend(ads_name name);
// 1 when the host deleted the entity; 0 without asking the host for a name
// with a word below 1. With mode 1 on release 13 and later the references
// other entities keep to it are removed first.
int ADS_tools_entdel(int ignored, int mode, const ads_name name);
// The number of entities from which a reference to this one was removed;
// nothing on release 14.
int remove_handle_refs(const ads_name name);
// Removes one reference to own_handle from the entity named other_handle:
// the 1005 group after a 1070 count, lowering that count. 1 when removed.
int remove_handle_ref(const char* other_handle, const char* own_handle);

// The latch of the user break: set by the first break the host reports and
// kept until cleared.
int break_pending();
// Discards a pending break and clears the latch; the host's answer.
int clear_break_latch();
// Makes the break gates poll through the latch.
void install_break_latch();

// Asks for a point (no base point, no prompt); on RTNORM stores it in world
// coordinates. The host's status.
int get_point_ucs(Vec3* point);

void reset_entity_helpers();

}  // namespace kv
