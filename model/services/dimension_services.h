// What the model asks of the dimension layer: the current dimension record,
// the dimension variables an entity record holds, and equal-value links.
// The dimension layer installs them at the module's initialisation; the
// defaults are the answers of a model without dimension records.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

struct DimensionServices {
    // Sets the index of the current dimension record (0: none).
    void (*set_current_dimension)(std::int32_t index) = [](std::int32_t) {};
    // Sets the marker word of the record's dimension variables to 1.
    void (*mark_dimension_variables_excluded)(std::int32_t index) = [](std::int32_t) {};
    // The master that a chain of equal-value items leads to.
    ObjectRef (*follow_equal_links)(ObjectRef item) = [](ObjectRef item) { return item; };
};
DimensionServices& dimension_services();

}  // namespace kv
