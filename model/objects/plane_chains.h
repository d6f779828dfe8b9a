// Plane chains and part origins: the walk down a plane's parent-1 chain to
// where it is measured from, the two part origins with their planes, the
// search for the origin plane parallel to a plane, and the operations that
// tie a plane to another by a new distance item, including the load step
// that ties free planes to the part origin.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Chain walk modes.
inline constexpr std::int32_t CHAIN_ROOT = 2;    // down to an origin or reference plane
inline constexpr std::int32_t CHAIN_ANCHOR = 3;  // down to the root, an angle or a carried plane
inline constexpr std::int32_t CHAIN_PARENT = 4;  // parent 1 alone

struct PartOrigin {
    std::int32_t set = 0;
    ObjectRef point;
    ObjectRef planes[3];
};

// Both origins take the point and planes; the planes count only when all
// three are planes.
void set_part_origins(ObjectRef point, ObjectRef plane1, ObjectRef plane2, ObjectRef plane3);
void set_second_origin(ObjectRef point, ObjectRef plane1, ObjectRef plane2, ObjectRef plane3);
void clear_part_origins();
const PartOrigin& first_origin();
const PartOrigin& second_origin();
// Hands the frames of both origins to the geometry trace hooks, for the
// model statistics; changes nothing.
void show_part_origins();

int is_reference_plane(ObjectRef plane);
int is_origin_plane(ObjectRef plane);
// The value item of an offset or angle plane; null otherwise.
ObjectRef plane_dimension_value(ObjectRef plane);
int is_angle_plane(ObjectRef plane);
// 1 when the plane is parallel to a plane of the command's UCS frame.
int plane_parallel_to_origin_axes(ObjectRef plane);

ObjectRef follow_plane_chain(std::int32_t mode, ObjectRef plane);

// The origin plane parallel to the plane value; null when none.
ObjectRef find_origin_plane(const PlaneValue& p);
// A offset from B by a new distance item; the item, or null when refused.
ObjectRef dimension_plane_from_plane(ObjectRef a, ObjectRef b);
// Model 0: the current model, and an existing plane through P is reused.
ObjectRef add_origin_plane_dimension(std::int32_t model, PlaneValue p);
// The plane that holds P (P takes its value), or a new one.
ObjectRef plane_object_for(PlaneValue* p);
// The PLANE object of the UCS XY plane for a load: an existing plane that
// matches it, or the three UCS planes tied to the part origin with the point
// where they meet, registered as the second origin.
ObjectRef make_ucs_frame_objects();
// How find_origin_plane reaches the planes parallel to a value while a walk
// that moves no plane runs: through an index of the planes by direction, or
// over every plane (the plain walk, kept to check the index against). Both
// find the same planes in the same order.
enum class PlaneWalk { Indexed, Full };

// While one lives (the outermost of nested ones counts), find_origin_plane
// reaches parallel planes as the walk says. For steps that move no plane.
class OriginPlaneWalkScope {
public:
    explicit OriginPlaneWalkScope(PlaneWalk walk);
    ~OriginPlaneWalkScope();
    OriginPlaneWalkScope(const OriginPlaneWalkScope&) = delete;
    OriginPlaneWalkScope& operator=(const OriginPlaneWalkScope&) = delete;

private:
    bool owner_ = false;
};

// The walk the load steps constrain_origins and redimension_to_part_origin
// take: Indexed, unless a check asks for the full one.
PlaneWalk& origin_plane_walk();

// The load step "Redimensioned to part origin".
void redimension_to_part_origin();
void redimension_to_part_origin_by(PlaneWalk walk);

// Answers the part-origin and plane-item services of the model.
void install_plane_chains();

}  // namespace kv
