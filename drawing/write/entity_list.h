// What every writer does with an entity's group list: fetch it through the
// counted wrapper, find the groups it writes before the extended data, and
// hand it back to the host, regenerating the entity only when the host took
// it. The list is released with the helper.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

class EntityList {
public:
    // Mode 1 fetches the extended data of every application as well.
    EntityList(std::int32_t site, int mode, const ads_name entity);
    ~EntityList();
    EntityList(const EntityList&) = delete;
    EntityList& operator=(const EntityList&) = delete;

    resbuf* head() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }
    // Hands the list back with the modify site; the entity is regenerated
    // when the host answers RTNORM. The host's answer.
    int hand_back(std::int32_t modify_site) const;

private:
    std::int32_t site_;
    ads_name entity_;
    resbuf* list_;
};

// Calls visit for each item from the head up to and including the first
// -3 item, polling the break gate at site before each item; a break ends the
// walk.
template <class Visit>
void walk_own_groups(resbuf* list, std::int32_t site, Visit visit);

// Sets the point of a point group; true when it differs from the one held.
bool set_group_point(resbuf& item, Vec3 p);
// Sets the real of a real group; true when it differs from the one held.
bool set_group_real(resbuf& item, double value);
// Runs the colour layer writer on a layer group; true when it changed the
// layer's name.
bool set_group_layer(int tag, std::int32_t index, resbuf& item);
// The point a point group holds.
Vec3 group_point_value(const resbuf& item);
// The 210 normal of a list, (0,0,1) when it has none.
Vec3 list_normal(const resbuf* list);

}  // namespace kv

#include "foundation/runtime/break_gates.h"

namespace kv {

template <class Visit>
void walk_own_groups(resbuf* list, std::int32_t site, Visit visit) {
    for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (check_loop_break(site) != 0) return;
        if (rb->restype == -3) return;
        visit(*rb);
    }
}

}  // namespace kv
