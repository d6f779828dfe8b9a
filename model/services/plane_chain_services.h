// What the model's units ask of its surface units: the part origins and
// their planes, the value items of planes and cylinders, the surfaces a point
// is defined on, cylinder centres and the walks along chains of offset
// planes. install_model_services fills every slot; the defaults are the
// answers of a model without part origins or sized surfaces, which the unit
// tests of a single object type rely on.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

struct PlaneChainServices {
    // Clears both part origins.
    void (*clear_part_origins)() = [] {};
    // 1 for a plane of a part origin, 0 otherwise.
    int (*is_origin_plane)(ObjectRef plane) = [](ObjectRef) { return 0; };
    // The value item of an offset or angle plane (null: none).
    ObjectRef (*plane_dimension_value)(ObjectRef plane) = [](ObjectRef) { return ObjectRef{}; };
    // The radius value item of a cylinder (null: none).
    ObjectRef (*cylinder_radius_value)(ObjectRef cylinder) = [](ObjectRef) { return ObjectRef{}; };
    // The three surfaces a point is defined on (null references: none known).
    void (*point_surfaces)(ObjectRef point, ObjectRef* s1, ObjectRef* s2, ObjectRef* s3) =
        [](ObjectRef, ObjectRef* s1, ObjectRef* s2, ObjectRef* s3) { *s1 = *s2 = *s3 = ObjectRef{}; };
    // The plane a chain walk reaches from the plane (mode 4: its base plane).
    ObjectRef (*follow_plane_chain)(std::int32_t mode, ObjectRef plane) = [](std::int32_t, ObjectRef plane) {
        return plane;
    };
    // 1 when the plane's base is one of the two planes the cylinder's centre
    // point stands on.
    int (*cylinder_point_on_plane)(ObjectRef cylinder, ObjectRef plane) = [](ObjectRef, ObjectRef) { return 0; };
};
PlaneChainServices& plane_chain_services();

}  // namespace kv
