// The CURVES store: the value table of CURVES objects, whose current and
// saved values are member lists, and the operations on single members that
// the CURVES objects use to build, read, move and rewrite their shape.
#pragma once

#include <cstdint>

#include "model/curve_members.h"
#include "model/refs/object_ref.h"

namespace kv {

std::int32_t find_curves_slot(ObjectRef key);
// A new record with two empty lists; 1 when added, 0 when no slot could be had.
int add_curves(ObjectRef* key);
void save_all_curves(std::int32_t mode);
void restore_all_curves();
void free_curves_table();
void list_curves();

std::int32_t curves_list_count(ObjectRef key);
// Deep copies that the caller releases with free_curve_member; the empty
// member when there is nothing to copy.
CurveMember get_curves_member(ObjectRef key, std::int32_t i);
CurveMember get_saved_curves_member(ObjectRef key, std::int32_t i);
// Overwrites member i's value in place with m's value of the same type.
void set_curves_member(ObjectRef key, std::int32_t i, const CurveMember& m);

// Append a member holding a copy of the value; each writes the slot found
// (or -1) into the key's hint. A member whose value block cannot be had is
// dropped and the list keeps its earlier members.
void curves_append_line(ObjectRef* key, const LineValue* value);
void curves_append_arc(ObjectRef* key, const ArcRecord* value);
void curves_append_spline(ObjectRef* key, const CurveRecord* value);

// Moves every member of the current list by v.
void translate_curves(ObjectRef key, Vec3 v);

}  // namespace kv
