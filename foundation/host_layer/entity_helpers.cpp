// Entity stepping, deletion with back-references, the break latch and point
// input.
#include "foundation/host_layer/entity_helpers.h"

#include <cstring>
#include <string>

#include "foundation/host_access/coordinates.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_input.h"

namespace kv {
namespace {

// Steps through entities, deletes them along with handle references held elsewhere, latches the
// user break and asks for points. Deletion reads the entity's own list, follows each 1005 handle
// in it to another entity and edits that entity's list before the host deletes. Lists are obtained
// and released under the same site number so the per-site counts balance. The latch below is the
// only state kept here, and install_break_latch hands its two functions to the break gates.
int g_break_latch = 0;

bool name_usable(const ads_name name) { return name != nullptr && name[0] >= 1 && name[1] >= 1; }

const char* string_of(const resbuf* rb) { return rb->resval.rstring != nullptr ? rb->resval.rstring : ""; }

bool is_seqend(const resbuf* list) {
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 0 || rb->restype == RTDXF0) return std::strcmp(string_of(rb), "SEQEND") == 0;
    return false;
}

}  // namespace

int ADS_tools_entnext(ads_name name) {
    // The name is both input and output, so the host gets a copy to step from.
    const ads_name current = {name[0], name[1]};
    return ads_entnext(current, name);
}

void skip_to_seqend(ads_name name) {
    const std::int32_t release = release_number();
    if (release != 12 && release != 13) return;
    std::int32_t site = 26;
    for (;;) {
        resbuf* list = ADS_tools_entget(site, 0, name);
        if (list == nullptr) return;
        const bool at_end = is_seqend(list);
        ADS_tools_relrb(site, &list);
        if (at_end || ADS_tools_entnext(name) != RTNORM) return;
        // The first list is counted at site 26, the later ones at 25; the release above uses the
        // site its list was obtained under.
        site = 25;
    }
}

int remove_handle_ref(const char* other_handle, const char* own_handle) {
    ads_name other = {0, 0};
    if (other_handle == nullptr || own_handle == nullptr || ads_handent(other_handle, other) != RTNORM) return 0;
    resbuf* list = ADS_tools_entget(27, 1, other);
    if (list == nullptr) return 0;
    int removed = 0;
    resbuf* count = nullptr;
    resbuf* previous = nullptr;
    for (resbuf* rb = list; rb != nullptr; previous = rb, rb = rb->rbnext) {
        if (rb->restype == 1070) {
            // The latest 1070 group before the match is taken as the count. With count 3 followed
            // by handles 2A, 2B and 2C, removing 2B leaves count 2 with 2A and 2C.
            count = rb;
        } else if (rb->restype == 1005 && count != nullptr && std::strcmp(string_of(rb), own_handle) == 0) {
            --count->resval.rint;
            // previous cannot be null here, since a 1070 group must have come before the match.
            previous->rbnext = rb->rbnext;
            // The unlinked group is no longer part of the list: release it here.
            rb->rbnext = nullptr;
            // Released directly, not through the counted wrapper: the whole list was counted once
            // when obtained and is counted once more on its release below.
            ads_relrb(rb);
            removed = 1;
            break;
        }
    }
    if (removed != 0) ADS_tools_entmod(-10, list);
    ADS_tools_relrb(27, &list);
    return removed;
}

int remove_handle_refs(const ads_name name) {
    if (release_number() == 14) return 0;
    resbuf* list = ADS_tools_entget(28, 1, name);
    if (list == nullptr) return 0;
    // The handle is copied so that it can be compared while the references are followed; without a
    // group 5 it stays empty.
    std::string own;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 5) {
            own = string_of(rb);
            break;
        }
    int removed = 0;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 1005) removed += remove_handle_ref(string_of(rb), own.c_str());
    ADS_tools_relrb(28, &list);
    return removed;
}

int ADS_tools_entdel(int, int mode, const ads_name name) {
    if (!name_usable(name)) return 0;
    // This must come before ads_entdel, because the references are found by reading the entity's
    // own list.
    if (release_number() >= 13 && mode == 1) remove_handle_refs(name);
    return ads_entdel(name) == RTNORM ? 1 : 0;
}

int break_pending() {
    // Once set, the latch answers without asking the host again, so every later poll sees the same
    // break until it is cleared.
    if (g_break_latch == 0) g_break_latch = ads_usrbrk();
    return g_break_latch;
}

int clear_break_latch() {
    const int answer = ads_usrbrk();
    g_break_latch = 0;
    return answer;
}

void install_break_latch() { set_break_query(BreakQuery{break_pending, clear_break_latch}); }

int get_point_ucs(Vec3* point) {
    ads_point picked = {0.0, 0.0, 0.0};
    const int status = ads_getpoint(nullptr, nullptr, picked);
    // The pick arrives in the user coordinate system and is stored in world coordinates; on any
    // other status *point is left alone.
    if (status == RTNORM && point != nullptr) *point = trans_point(point_from_ads(picked), kUcs, kWcs);
    return status;
}

void reset_entity_helpers() { g_break_latch = 0; }

}  // namespace kv
