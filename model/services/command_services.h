// What the model asks of the command layer: the pick list and related
// highlighting of the pick loop, the overlay drawing of an entity, the part
// origin the user picked, and the command layer's flags that a model reset
// puts back. The command layer installs them at the module's initialisation;
// the defaults are the answers of a module with no pick loop running.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

struct CommandServices {
    // Releases the list of pick candidates.
    void (*clear_pick_list)() = [] {};
    // 1 while the pick loop asks for related entities to be highlighted.
    int (*highlight_related_on)() = [] { return 0; };
    // Draws the entity record's geometry as temporary vectors.
    void (*draw_entity_overlay)(std::int32_t index) = [](std::int32_t) {};
    // The value item that stands for a surface (or the surface for a value).
    ObjectRef (*dimension_counterpart)(ObjectRef object) = [](ObjectRef) { return ObjectRef{}; };
    // The command layer's model-loaded flag.
    void (*set_model_loaded)(std::int32_t loaded) = [](std::int32_t) {};
    // Drawing-changed flag 0 and write-back mode 1.
    void (*reset_write_back)() = [] {};
    // 1 with the part origin the user picked while one is held; 0 when none.
    int (*get_picked_origin)(Vec3* point) = [](Vec3*) { return 0; };
};
CommandServices& command_services();

}  // namespace kv
