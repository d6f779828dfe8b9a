// Services of the model's own surface units that are not built yet: the
// part origins and their planes, the value items of planes and cylinders,
// and the surfaces a point is defined on. The model installs them from
// install_model_services as those units land; the defaults are the answers
// of a model without part origins or sized surfaces.
#pragma once

#include "model/object_ref.h"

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
};
PlaneChainServices& plane_chain_services();

}  // namespace kv
