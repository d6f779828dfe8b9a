// The groups a real host returns from entget even when the file left them
// out (a vertex's bulge, an insert's scales, extrusion directions, ...).
// The defaults are a column of the table of entity kinds (entity_kinds.h):
// entget adds them, and entmod leaves them out again when they still hold the default, so an unchanged
// entity is written back exactly as it was read.
#pragma once

#include "host/api/tag_view.h"
#include "host/dxf/tags.h"

#include <vector>

namespace host {

struct EntityKind;

// Adds the missing default groups to an entity's list (in the position the
// group takes in its subclass). Taken by value: a caller that hands over
// its list has it extended in place rather than copied.
dxf::TagList with_entity_defaults(dxf::TagList tags);
// The same list as pointers: the groups tags[0, count) with the missing
// defaults put in, pointing into tags and into the table of kinds (good
// while both stay as they are). entget reads an entity this way.
TagView entity_groups_with_defaults(const dxf::TagList& tags, std::size_t count);
// The same into out (emptied first), whose room a caller reading one entity
// after another keeps. Answers the kind of tags[0] (null when it has none),
// for a caller that needs it too.
const EntityKind* entity_groups_with_defaults(const dxf::TagList& tags, std::size_t count, TagView& out);

// Where a group of the code goes among tags[1, end): after the groups of
// lower codes of the named subclass (of the last subclass when it has none;
// anywhere in the list when the list has no subclass markers).
std::size_t insert_position(const dxf::TagList& tags, int code, const char* subclass, std::size_t end);

// Drops groups that the original list lacked and that still carry their
// default value. Only the groups of original before its extended data
// count. Taken by value, as above.
dxf::TagList without_added_defaults(dxf::TagList changed, const dxf::TagList& original);

}  // namespace host
