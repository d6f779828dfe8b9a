// Coordinate conversion between the module's vectors and the host's points:
// plain copies both ways, and the host's transformation between the world
// coordinate system (code 0) and the current UCS (code 1) or an entity's
// own system.
#pragma once

#include <optional>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

inline constexpr int kWcs = 0;
inline constexpr int kUcs = 1;

Vec3 point_from_ads(const ads_point p);
Vec3 vector_from_ads(const ads_point v);
void point_to_ads(Vec3 p, ads_point out);
void vector_to_ads(Vec3 v, ads_point out);

// The origin of the coordinate systems takes part: a UCS point at (0,0,0)
// becomes the UCS origin in world coordinates.
Vec3 trans_point(Vec3 p, int from, int to);
// Only the direction is turned. Equal codes return the input in both without
// asking the host; a failed transformation returns the input as well.
Vec3 trans_vector(Vec3 v, int from, int to);

// A point between the world and the entity's own system (the one its normal
// builds, in which the host keeps the centre of an arc or circle); nothing
// when the host cannot transform it.
std::optional<Vec3> entity_point_to_world(const ads_name entity, Vec3 p);
std::optional<Vec3> world_point_to_entity(const ads_name entity, Vec3 p);

}  // namespace kv
