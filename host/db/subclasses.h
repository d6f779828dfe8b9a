// Subclass markers (group 100) for entities and table records made by the
// host in R13 and later drawings: which marker each group code falls under.
#pragma once

#include "host/dxf/tags.h"

#include <string_view>

namespace host {

// Whether a group code is one of the properties every entity carries
// (linetype, layer, colour, space, ...), the "AcDbEntity" part of a list.
bool is_common_group(int code);

// Rebuilds an entity's list in R13+ form: "0 TYPE", the head groups given
// (handle, owner), "100 AcDbEntity" with the common groups, then each
// subclass marker with its groups. Lists that already carry markers are
// returned with only the head groups put in front.
// The body is taken by value: a caller that hands its list over has its
// groups moved rather than copied.
dxf::TagList with_entity_subclasses(dxf::TagList body, const dxf::TagList& head);

// An edited entity's list with every group it gained (a code the original
// list lacked) moved into the subclass that holds it: the common groups to
// the end of "AcDbEntity", the others among their subclass's groups in
// order of code. Groups the original had stay where they are, as do lists
// without subclass markers and groups whose subclass marker is missing.
dxf::TagList with_added_groups_in_their_subclass(dxf::TagList changed, const dxf::TagList& original);

// The same for a table record of the named table ("LAYER", "BLOCK_RECORD").
dxf::TagList with_record_subclasses(std::string_view table, const dxf::TagList& body, const dxf::TagList& head);

// Removes what R12 files never carry: subclass markers, owner pointers and
// application groups ("102 {..." to "102 }").
dxf::TagList without_r13_groups(const dxf::TagList& tags);

}  // namespace host
