// The entity kinds the host knows, one row each: the subclass markers and
// the group codes under each, the point groups and the coordinate system
// they are in, the groups entmake needs, and the default groups entget
// fills in. A new kind is a new row in entity_kinds.cpp.
#pragma once

#include "host/dxf/tags.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// World coordinates, or the entity's own system (arbitrary-axis rule from 210).
enum class PointSpace { World, Own };

struct PointGroup {
    int code;
    PointSpace space;
};

struct PointLayout {
    std::vector<PointGroup> groups;
    bool repeats = false;  // the codes repeat (every 10 of a LEADER or SPLINE)
};

// A subclass marker (group 100) and the codes that fall under it; the last
// subclass of a kind takes every code not named before it.
struct SubclassPart {
    const char* marker;
    std::vector<int> codes;
};

// A group a real host returns from entget even when the list lacks it.
struct DefaultGroup {
    int code;
    const char* subclass;  // where the group goes in R13+ lists
    dxf::TagList value;    // the group's tags (three for a point)
    // Whether the group belongs to an entity of these flags (the first of
    // its groups 70 that reads as a number, 0 when none does); null: to
    // every entity of the kind.
    bool (*applies)(std::int64_t flags) = nullptr;
};

struct EntityKind {
    std::string_view type;
    std::vector<SubclassPart> subclasses;
    // Kinds whose markers follow their flags (70) give them by this instead.
    std::vector<SubclassPart> (*subclasses_by_flags)(int flags) = nullptr;
    PointLayout points;
    std::vector<int> required;  // groups entmake cannot do without
    std::vector<DefaultGroup> defaults;
    bool sub_entity = false;  // VERTEX, ATTRIB, SEQEND: part of a complex entity
    bool entmake = true;      // whether entmake takes a list of this kind
    // A complex entity: the kind of the sub-entities that follow it (then a
    // SEQEND), and whether they follow only when group 66 is 1.
    std::string_view followed_by{};
    bool follows_by_66 = false;
    // Angle groups the drawing keeps in degrees; entity lists (entget,
    // entmod, entmake) carry them in radians.
    std::vector<int> degree_groups{};
};

// The row of a kind; nullptr for kinds the host does not know.
const EntityKind* find_entity_kind(std::string_view type);
// Every row of the table.
std::span<const EntityKind> entity_kinds();

// Whether entities of the type are parts of a complex entity (VERTEX,
// ATTRIB, SEQEND).
bool is_sub_entity_type(std::string_view type);

// Whether entities of the type can head a complex entity (POLYLINE, INSERT).
bool is_complex_head_type(std::string_view type);
// The kind of the sub-entities that follow this entity ("VERTEX" after a
// POLYLINE, "ATTRIB" after an INSERT whose 66 is 1); empty when none do.
std::string_view following_sub_entity(const dxf::TagList& head);

// The subclass layout of an entity's list (empty for unknown kinds): the
// kind's own, read where it is kept, or, for a kind whose flags choose it,
// built into `by_flags`.
const std::vector<SubclassPart>& subclass_layout(const dxf::TagList& body, std::vector<SubclassPart>& by_flags);
// The point groups of a kind; unknown kinds and kinds without a sorted
// layout take groups 10 to 13 in world coordinates, repeating.
const PointLayout& point_layout(std::string_view type);
// Whether the group of an entity of the type is an angle the drawing keeps
// in degrees (an ARC's 50 and 51, an INSERT's 50, ...).
bool is_degree_group(std::string_view type, int code);
// The layer default every entity but SEQEND carries.
const DefaultGroup& layer_default();

}  // namespace host
