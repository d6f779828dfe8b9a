// Block relations: how each inserted block touches the rest of the loaded
// drawing (line and arc ends on its nodes or members, circles centred on it,
// dimensions measured to it), one pair of relation kinds per related
// entity, handed to the relation handlers. The number of relations made.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// What the block relations ask of the command layer, which installs it at
// the module's initialisation. The default finds no INSERT.
struct BlockRelationServices {
    // 1 when the command's sorted selection holds an INSERT.
    int (*selection_has_inserts)() = [] { return 0; };
};
BlockRelationServices& block_relation_services();

// The relation kind at one end of a pair; the same numbers switch their
// handling on and off in the constraint options.
enum class BlockRelationKind : std::int32_t {
    NONE = 0,
    END_AT_BASE = 1,
    BASE_ON_CURVE = 2,
    CENTRE_AT_BASE = 3,
    FIRST_POINT_AT_BASE = 4,
    SECOND_POINT_AT_BASE = 5,
    SECOND_PLANE_THROUGH_BASE = 6,
    END_ON_MEMBER = 9,
    PLANE_ON_MEMBER = 10,
    ENDS_ON_MEMBERS = 11,
    CENTRE_ON_MEMBER = 12,
    FIRST_POINT_ON_MEMBER = 13,
    SECOND_POINT_ON_MEMBER = 14,
    POINTS_ON_MEMBERS = 15,
    PLANES_ON_MEMBERS = 16,
    END_AT_NODE = 19,
    NODE_ON_CURVE = 20,
    ENDS_AT_NODES = 21,
    CENTRE_AT_NODE = 22,
    FIRST_POINT_AT_NODE = 23,
    SECOND_POINT_AT_NODE = 24,
    POINTS_AT_NODES = 25,
    SECOND_PLANE_THROUGH_NODE = 26,
    END_AT_NODE_END_ON_MEMBER = 27,
    POINT_AT_NODE_POINT_ON_MEMBER = 28,
};

// One relation between the block and another drawing entity. Node and
// member indices count from 1 (node 1 the base point), 0 none.
struct BlockRelationPair {
    std::int32_t entity = 0;  // record of the related DIMENSION, LINE, ARC or CIRCLE
    std::int32_t node_1 = 0;
    std::int32_t node_2 = 0;
    std::int32_t member_1 = 0;
    std::int32_t member_2 = 0;
    std::int32_t plane_node = 0;  // first node on a linear dimension's second plane
    std::int32_t kind_1 = 0;
    std::int32_t kind_2 = 0;
    std::int32_t node_on_curve = 0;  // first node on the related line, arc or circle
    std::int32_t insert = 0;         // record of the INSERT
};

// Load step "Constrained inserts": the relations of every inserted block.
std::int32_t constrain_inserts();

// The work for one block (an insert's CURVES object): the pairs recorded,
// plus 1 when the anchor got its defining planes.
std::int32_t find_block_relations(ObjectRef block);

// The block's nodes: its base point, then each distinct point of its
// members.
void collect_block_nodes(ObjectRef block);
std::int32_t block_node_count();
// Node i from 1; the zero point out of range.
Vec3 block_node(std::int32_t i);

// The classifiers: each records at most one pair for the related record.
void classify_block_relations(std::int32_t insert);
void classify_curve_relation(std::int32_t entity, std::int32_t insert);
void classify_circle_relation(std::int32_t entity, std::int32_t insert);
void classify_dimension_relation(std::int32_t entity, std::int32_t insert);
void classify_linear_dimension_relation(std::int32_t entity, std::int32_t insert);
void classify_angular_dimension_relation(std::int32_t entity, std::int32_t insert);

// The basic tests against the block and its nodes; an index or 0.
std::int32_t find_coincident_node(ObjectRef block, Vec3 p);
std::int32_t find_member_under_point(ObjectRef block, Vec3 p);
std::int32_t find_member_in_plane(ObjectRef block, PlaneValue plane, std::int32_t insert);
std::int32_t find_node_on_plane(PlaneValue plane);
std::int32_t find_node_on_curve(ObjectRef curve);

// 1 when the POINT lies on a LINE or ARC member of the block.
std::int32_t point_lies_on_block(ObjectRef block, ObjectRef point);

// The pairs of the block being handled, from 1.
void record_block_relation(const BlockRelationPair& pair);
std::int32_t block_relation_count();
const BlockRelationPair& block_relation(std::int32_t i);
void clear_block_relations();
void free_block_relations();

}  // namespace kv
