// Appends to a counted list that keep each reference once, knowing the
// serials already listed instead of searching the list per append. The
// entries reach the list one by one as they are appended, or, for a long
// gathering, all together in one allocation when the gathering ends: a list
// grown by one entry at a time is reallocated per entry, which for long
// lists costs far more than the gathering.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "constraints/curves/counted_refs.h"
#include "foundation/geometry/flat_cell_map.h"
#include "model/refs/object_ref.h"
#include "model/services/drawing_services.h"

namespace kv {

// Appends the entries to the list in one allocation, at the allocation sites
// of the list's own append; false (and nothing appended) when memory is
// refused.
bool append_all(CountedRefs& list, const std::vector<ObjectRef>& entries);

class UniqueRefs {
public:
    enum class Hand { EachAppend, AtEnd };

    explicit UniqueRefs(CountedRefs& list, Hand hand = Hand::EachAppend) : list_(list), hand_(hand) {
        for (std::int32_t k = 1; k <= list_.count(); ++k) seen_.try_emplace(list_[k].serial, true);
    }
    UniqueRefs(const UniqueRefs&) = delete;
    UniqueRefs& operator=(const UniqueRefs&) = delete;
    ~UniqueRefs() { flush(); }

    // As CountedRefs::append_unique.
    void append(ObjectRef ref) {
        if (!seen_.try_emplace(ref.serial, true).second) return;
        if (hand_ == Hand::EachAppend)
            list_.append(ref);
        else
            added_.push_back(ref);
    }

    // As append_plane_unless_ucs: the surface once, unless it is the UCS XY
    // plane of the load.
    void append_unless_ucs(ObjectRef surface) {
        if (surface.serial == drawing_services().ucs_xy_plane().serial) return;
        append(surface);
    }

    // Hands the entries gathered so far to the list, at the allocation sites
    // of the list's own append; nothing when memory is refused.
    void flush();

private:
    CountedRefs& list_;
    Hand hand_;
    // The serials listed, in a flat table: one node per serial cost more
    // than the appends of a long gathering.
    FlatCellMap<std::int32_t, bool, std::hash<std::int32_t>> seen_;
    std::vector<ObjectRef> added_;
};

}  // namespace kv
