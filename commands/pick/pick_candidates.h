// What a pick in the pick loop stands for. A picked entity is resolved into
// a list of candidate model objects (at most 24, 25 when an elliptical
// cylinder brings its second radius), ordered from the viewer backwards; the
// loop shows one of them at a time. The candidate the user accepts, and the
// value item that drives it, go into the picked list, which the value change
// reads. The module-wide state of the pick loop lives here too: the last
// pick that built a candidate list, the pick axis and the current line, arc
// and dimension of the shown candidate.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/axes.h"
#include "foundation/runtime/indexed_table.h"
#include "model/entity_table.h"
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

// Rebuilds the candidate list for a picked entity.
void find_pick_candidates(const EntityName& entity);
// Offers the model objects of one entity record.
void resolve_pick(std::int32_t index, const PlaneValue& pick_plane);
// 1 when something was added.
int offer_pick_object(Vec3 pick_point, ObjectRef object);
// The surfaces that define a point; 1 when something was added.
int offer_point_surfaces(ObjectRef point, Vec3 position);
// The defining surfaces of both end points of a LINE, ARC or SPLINE.
int offer_end_surfaces(ObjectRef curve);
// The three surfaces meeting at an arc's centre point.
int offer_centre_surfaces(ObjectRef arc);
// Inserts one candidate by depth; 1 when added.
int add_pick_candidate(Vec3 pick_point, ObjectRef object);
void set_pick_data(ObjectRef object);
// Switches the highlight of the chosen candidate; 0 when none is chosen.
int highlight_candidate(int on);
// The highlight words of the entity record tied to the object.
void set_entity_highlight(ObjectRef object, int on);

// Releases the picked list.
void clear_pick_list();
// Entries whose object is live; the list is released when none is.
int picked_count();
// Its index, or 0.
int add_picked(ObjectRef object);
void highlight_picked(std::int32_t index, int on);
// From the entry after *cursor on, the next of the type (ANY_TYPE matches
// any): 1 with *object and *cursor set, else 0 and a null *object.
int next_picked(ModelType type, ObjectRef* object, std::int32_t* cursor);

// The candidates dropped: count 0, none chosen, no pick data, the three
// current objects null.
void drop_pick_candidates();
// The pick axis through a new pick point along the pick plane's normal.
void rebuild_pick_axis(Vec3 pick_point);

// Back to the state at module load.
void reset_pick_candidates();

}  // namespace kv
