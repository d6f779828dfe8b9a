// The block insert reader, and what it does first: BYLAYER colour for the
// contents of an anonymous block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

void load_insert(const ads_name entity, const resbuf* list, std::int32_t index);
void set_block_contents_bylayer(const resbuf* list, std::int32_t index);

// The placement of one insert: a block point p lands at
// insertion + R(rotation) * S * (p - base) in the insert's own coordinate
// system (the one its normal builds), which is then taken to the world.
struct InsertTransform {
    Vec3 insertion{};  // group 10, in the insert's own system
    Vec3 base{};       // the block's base point (group 10 of its BLOCK entry)
    double scale_x = 1.0;
    double scale_y = 1.0;
    double scale_z = 1.0;
    double rotation = 0.0;  // degrees
    Vec3 normal{0.0, 0.0, 1.0};
};

// A point of the block definition placed by the insert, in world coordinates.
Vec3 transform_block_point(const InsertTransform& transform, Vec3 point);

// Inserts nested deeper than this inside a block are not read.
inline constexpr int kMaxBlockNesting = 16;
// The most entities one insert's walk reads, its nested blocks included:
// blocks that insert each other many times over would otherwise multiply
// the work at every level.
inline constexpr std::size_t kMaxInsertEntities = 250'000;

// Forgets what the last load said about inserts it could not read whole;
// each load says it once. The walk's budget goes back to kMaxInsertEntities.
void reset_insert_reader_state();
// The most entities one insert's walk reads until the next reset (a test
// shows the bound on a small drawing with a small budget).
void set_insert_walk_budget(std::size_t entities);

}  // namespace kv
