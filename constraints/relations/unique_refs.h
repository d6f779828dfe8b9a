// Appends to a counted list that keep each reference once, knowing the
// serials already listed instead of searching the list per append.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "constraints/curves/counted_refs.h"
#include "model/object_ref.h"
#include "model/services/drawing_services.h"

namespace kv {

class UniqueRefs {
public:
    explicit UniqueRefs(CountedRefs& list) : list_(list) {
        for (std::int32_t k = 1; k <= list_.count(); ++k) seen_.insert(list_[k].serial);
    }

    // As CountedRefs::append_unique.
    void append(ObjectRef ref) {
        if (seen_.insert(ref.serial).second) list_.append(ref);
    }

    // As append_plane_unless_ucs: the surface once, unless it is the UCS XY
    // plane of the load.
    void append_unless_ucs(ObjectRef surface) {
        if (surface.serial == drawing_services().ucs_xy_plane().serial) return;
        append(surface);
    }

private:
    CountedRefs& list_;
    std::unordered_set<std::int32_t> seen_;
};

}  // namespace kv
