// The model statistics dialog "kvdbase" of KVDATABASE: how many drawing
// objects and model objects of each type the loaded model holds, with one
// button per table that runs the model's listing of it. It changes nothing
// in the model.
#pragma once

#include <cstdint>

namespace kv {

// 1 when the dialog was left by accept; 0 when left by cancel or when it
// could not be opened.
std::int32_t database_dialog();

// What the dialog counts: the drawing objects (entity records), every live
// model object, and the objects of each of eight types.
struct ModelStatistics {
    std::int32_t drawing_objects = 0;
    std::int32_t model_objects = 0;
    std::int32_t value_items = 0;
    std::int32_t points = 0;
    std::int32_t lines = 0;
    std::int32_t arcs = 0;
    std::int32_t planes = 0;
    std::int32_t cylinders = 0;
    std::int32_t splines = 0;
    std::int32_t curves = 0;
};
ModelStatistics count_model_objects();

// Back to the state at module load.
void reset_statistics_dialog();

}  // namespace kv
