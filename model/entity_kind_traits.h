// What each entity kind is, one row per named kind: the name the listing
// gives it, how its record follows the highlight of a model object, and the
// state colour its entity shows once the model is read. A kind without a
// row answers as a neutral record: its number in the listing, no highlight,
// the neutral colour.
#pragma once

#include <cstdint>

#include "model/entity_table.h"

namespace kv {

// The state colour of a record's entity.
enum class StateColourRule : std::uint8_t {
    NEUTRAL,        // the neutral colour: its lines when it has any, else the entity
    GEOMETRY,       // the geometry colour
    BY_DEFINITION,  // neutral once its value item is defined, geometry before
    BY_LINETYPE,    // geometry or centre line by the linetype class; none for any other class
    CENTRE_MARK,    // its lines: centre line while it has a model object, neutral without
    PART_ORIGIN,    // the part origin's colour, never put into a state set
    NONE,           // no colour
};

struct EntityKindTraits {
    EntityKind kind = EntityKind::EMPTY;
    // The listing's name; null for a kind without a row.
    const char* listing_name = nullptr;
    // Its surface_1 and surface_2 sides light up with the object they are.
    bool surface_highlight = false;
    // Its sides light up with the objects whose value the object's value
    // follows too.
    bool related_highlight = false;
    StateColourRule state_colour = StateColourRule::NEUTRAL;
};

// The row of a kind; for a kind without one, the defaults above.
const EntityKindTraits& entity_kind_traits(EntityKind kind);

}  // namespace kv
