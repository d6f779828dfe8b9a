// The module-wide state of the pick loop: the candidate list of the last
// picked entity and the candidate shown, the picked list of the objects the
// user accepted (which the value change and the history read), the last
// pick that built a candidate list, the pick axis and the current line, arc
// and dimension of the shown candidate. Filling the lists is the pick
// resolution's (commands/pick/pick_candidates.h).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/axes.h"
#include "foundation/runtime/indexed_table.h"
#include "model/refs/object_ref.h"

namespace kv {

// Offers behind this many are refused.
inline constexpr std::int32_t kMaxPickCandidates = 24;

struct PickCandidate {
    // The model object offered and the world point it was offered at.
    ObjectRef object;
    Vec3 point{};
    // The offer point's height along the view direction from the pick point.
    double depth = 0.0;
    // The main model object of the picked entity.
    ObjectRef entity_object;
    // The value item that drives the object, or null.
    ObjectRef counterpart;
};

struct CandidateList {
    std::int32_t candidate_count = 0;
    // From 0; -1 when none is shown.
    std::int32_t chosen_candidate = -1;
    std::array<PickCandidate, kMaxPickCandidates + 1> candidates{};
    // The main object of the entity being resolved; null outside a
    // resolution.
    ObjectRef pick_data;
};
CandidateList& candidate_list();

// The module-wide state of the pick loop and its command.
struct PickState {
    // KVDIM runs.
    std::int32_t kvdim_active = 0;
    // The user left the pick loop with Esc.
    std::int32_t cancelled = 0;
    // Enter with nothing chosen leaves the loop (KVDIM).
    std::int32_t enter_leaves = 0;
    // The candidate's counterpart is highlighted and picked with it.
    std::int32_t highlight_related = 0;
    // The world point of the last pick that built a new candidate list.
    Vec3 previous_pick{};
    // Through the pick point along the pick plane's normal.
    Axis pick_axis{};
    // The LINE, ARC or value item of the shown candidate's entity (one set).
    ObjectRef current_line;
    ObjectRef current_arc;
    ObjectRef current_dimension;
    // Length of the last prompt that carried a candidate status.
    std::int32_t command_line_width = 0;
};
PickState& pick_state();

// The objects the user accepted.
struct PickedEntry {
    // Bit 0x1 set on entry.
    std::int32_t flags = 0;
    std::int32_t type = 0;
    // Serial 0: a free entry.
    ObjectRef object;
};
// From index 1, growing by one entry; no block when released.
IndexedTable<PickedEntry>& picked_list();

void set_pick_data(ObjectRef object);
// Releases the picked list.
void clear_pick_list();
// Entries whose object is live; the list is released when none is.
int picked_count();
// From the entry after *cursor on, the next of the type (ANY_TYPE matches
// any): 1 with *object and *cursor set, else 0 and a null *object.
int next_picked(ModelType type, ObjectRef* object, std::int32_t* cursor);
// The candidates dropped: count 0, none chosen, no pick data, the three
// current objects null.
void drop_pick_candidates();

// Back to the state at module load.
void reset_pick_candidates();

}  // namespace kv
