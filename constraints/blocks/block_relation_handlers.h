// The handlers of block relations: the pairs of one block turned into model
// relations, so that the block moves as one body with what is attached to
// it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// Runs the handler of each enabled kind over the pairs of the insert's
// block, in the fixed order of the kinds.
void run_block_relation_handlers(std::int32_t insert);

// The handler of one kind, when its option is on, for every pair that
// carries the kind at either end (once per pair).
void run_block_relation_kind(std::int32_t insert, std::int32_t kind);

// Ties the anchor to the plane: a free distance between the plane and a
// parallel plane through the anchor (an anchor short of three members), or
// the anchor's own plane equal to it offset from it. 1 when a tie was made.
std::int32_t tie_anchor_to_plane(std::int32_t code, ObjectRef anchor, ObjectRef plane, ObjectRef block);

// The PLANE member of the anchor equal to the plane; 1 when there is one.
std::int32_t find_anchor_plane_equal(ObjectRef anchor, ObjectRef plane, ObjectRef* found);

// The point's surfaces other than the plane are made to depend on the
// point, then the point loses its construction and members (it keeps its
// position).
void reparent_point_planes(ObjectRef point, ObjectRef plane);

// A related line's end (1 or 2) that lies on block member k is tied to the
// block.
void constrain_end_on_member(std::int32_t code, std::int32_t insert, std::int32_t pair, std::int32_t k,
                             std::int32_t end);

// The free planes of a line end on block member k go with the anchor, and
// the end becomes the cut of the line's own plane with the block.
void constrain_end_point_planes(ObjectRef end, ObjectRef anchor, ObjectRef block, std::int32_t k, ObjectRef line);

// The plane related to block member k through the point: carried with the
// block by a distance from a plane through the anchor, or the point made
// the cut of the plane with the block. 1 when the plane through the anchor
// was made carried. Codes 131 and 141 change what happens; the others only
// label the call.
std::int32_t constrain_plane_to_anchor(std::int32_t code, ObjectRef plane, ObjectRef anchor, ObjectRef block,
                                       ObjectRef line_or_value, std::int32_t k, ObjectRef point);

}  // namespace kv
