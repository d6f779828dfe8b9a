/*
 * Holds the pick loop's shared state in function-local statics, each built on first use, and walks
 * the list of accepted objects. Entries of that list with serial 0 are free and are skipped, so
 * its used length can exceed the number of live picks.
 */
#include "commands/session/pick_state.h"

namespace kv {

CandidateList& candidate_list() {
    static CandidateList list;
    return list;
}

PickState& pick_state() {
    static PickState state;
    return state;
}

IndexedTable<PickedEntry>& picked_list() {
    static IndexedTable<PickedEntry> list{TableSites{1018, 3015, 5042}, 1};
    return list;
}

void set_pick_data(ObjectRef object) { candidate_list().pick_data = object; }

void clear_pick_list() { picked_list().release(); }

// Not a pure query: when no live entry is left it releases the list.
int picked_count() {
    IndexedTable<PickedEntry>& list = picked_list();
    int count = 0;
    if (list.exists()) {
        for (std::int32_t i = 1; i <= list.used(); ++i) {
            if (list[i].object.serial > 0) ++count;
        }
    }
    if (count == 0) clear_pick_list();
    return count;
}

// Start with *cursor 0 and pass it back unchanged to walk the list. At the end the cursor rests on
// the last used index, so an entry appended later is still found.
int next_picked(ModelType type, ObjectRef* object, std::int32_t* cursor) {
    *object = ObjectRef{};
    IndexedTable<PickedEntry>& list = picked_list();
    if (!list.exists()) return 0;
    for (std::int32_t i = *cursor + 1; i <= list.used(); ++i) {
        const PickedEntry& entry = list[i];
        if (entry.object.serial <= 0) continue;
        if (type != ModelType::ANY_TYPE && entry.type != static_cast<std::int32_t>(type)) continue;
        *cursor = i;
        *object = entry.object;
        return 1;
    }
    *cursor = list.used();
    return 0;
}

// Leaves the accepted objects and the loop's flags, such as kvdim_active, in place;
// reset_pick_candidates clears those as well.
void drop_pick_candidates() {
    CandidateList& list = candidate_list();
    list.candidate_count = 0;
    list.chosen_candidate = -1;
    list.pick_data = ObjectRef{};
    PickState& state = pick_state();
    state.current_line = ObjectRef{};
    state.current_arc = ObjectRef{};
    state.current_dimension = ObjectRef{};
}

void reset_pick_candidates() {
    candidate_list() = CandidateList{};
    pick_state() = PickState{};
    clear_pick_list();
}

}  // namespace kv
