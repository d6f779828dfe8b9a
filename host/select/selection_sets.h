// Selection sets: the named sets programs hold (ads_ss*), the implied and
// previous sets the host keeps, and the ways of choosing entities (all with
// a filter, last, window, crossing, a pick, a line typed at the console).
#pragma once

#include "host/db/database.h"
#include "host/select/entity_outline.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct resbuf;

namespace host {

using EntityList = std::vector<ObjectId>;

// The implied (pick-first) set and the previous set of the current drawing.
// Reading them drops entities that no longer exist or are erased.
void set_implied_selection(EntityList ids);
EntityList implied_selection();
void set_previous_selection(EntityList ids);
EntityList previous_selection();

// The members of a named set in the order they were added, with an index
// from entity to place, so that adding, finding or removing one member does
// not walk the set (a program that builds a set with ssadd in a loop stays
// linear).
class SelectionSet {
public:
    explicit SelectionSet(const EntityList& ids = {});
    // False when the entity is a member already (the set is left as it is).
    bool add(ObjectId id);
    // False when the entity is not a member.
    bool remove(ObjectId id);
    bool contains(ObjectId id) const { return index_.count(id) != 0; }
    // The members that exist in the drawing and are not erased, in order.
    // Worked out again only after the drawing changed or members were
    // removed; members added since the last answer are appended to it.
    const EntityList& live(const Database& db);

private:
    void compact();

    std::vector<ObjectId> slots_;                      // 0 where a member was removed
    std::unordered_map<ObjectId, std::size_t> index_;  // member -> its slot
    std::size_t holes_ = 0;
    EntityList live_;
    std::size_t live_slots_ = 0;  // slots the live list was worked out from
    const Database* drawing_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint64_t changes_ = 0;
    bool live_known_ = false;
};

// Named sets. A new set answers its name; lookups answer nullptr for a name
// that is not a live set.
void new_selection_set(EntityList ids, std::int32_t name[2]);
// The stored set, to change its members.
SelectionSet* find_selection_set(const std::int32_t name[2]);
// Members of a set that still exist in the current drawing, without a copy:
// valid until the set or the drawing changes.
const EntityList* live_selection_set(const std::int32_t name[2]);
// A copy of them.
EntityList selection_set_members(const std::int32_t name[2]);
std::size_t open_selection_sets();
// Releases one set.
void free_selection_set(const std::int32_t name[2]);
// Forgets every set (a new drawing).
void reset_selections();

// Entities a selection may take: not erased, in the ENTITIES section, not a
// sub-entity (VERTEX, ATTRIB, SEQEND).
bool selectable(const Database& db, ObjectId id);
// Selectable entities in the current space (model, or paper space when it
// is current), for the graphical modes.
bool in_current_space(const Database& db, ObjectId id);

// Every selectable entity that passes the filter (ssget "X": frozen layers too).
EntityList select_all(const Database& db, const resbuf* filter);
// ALL at the selection prompt: what the user can see, so entities on
// frozen layers are left out (those on locked layers are taken).
EntityList select_all_thawed(const Database& db);
EntityList select_window(const Database& db, Pt2 a, Pt2 b, bool crossing);
// The entity nearest to p within the pick aperture (the latest in the
// drawing on a tie); empty when nothing is near.
EntityList select_pick(const Database& db, Pt2 p);
EntityList select_last(const Database& db);
EntityList apply_filter(const Database& db, const EntityList& ids, const resbuf* filter);
// Half the pick box in drawing units: 3 pixels at the current view.
double pick_aperture();

// One line of console selection input.
struct SelectionLine {
    enum class Kind { End, All, Window, Crossing, Handles, Previous, Last, Point, Invalid };
    Kind kind = Kind::Invalid;
    Pt2 a{0.0, 0.0};
    Pt2 b{0.0, 0.0};
    std::vector<std::string> handles;
};
SelectionLine parse_selection_line(std::string_view line);
// Adds what one parsed line selects to `out` (without duplicates); false when
// it selects nothing it could (an unknown handle, an empty previous set).
bool apply_selection_line(const Database& db, const SelectionLine& line, EntityList& out);

// Adds what one answer at the selection prompt chose to `out` and reports
// it: "n found", with " (m duplicate)" for those already chosen.
void add_found(EntityList& out, const EntityList& got);

// Adds ids not yet in `out`, keeping order.
void add_unique(EntityList& out, const EntityList& more);

}  // namespace host
