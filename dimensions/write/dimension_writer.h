// Writing a dimension back: the writer of one dimension record, which puts
// the current model's definition points, type, rotation, extrusion and text
// into the drawing's DIMENSION entity and lets the host rebuild its block,
// and the exchange of a dimension's two sides.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// What the writer asks of the command layer. The defaults are the answers
// of an edit outside the value-change loop: write-back mode 1 and no value
// change accepted yet.
struct DimensionWriterServices {
    // 1 while a model command writes (points projected onto the dimension's
    // plane), 0 while the database command writes (changed records only).
    std::int32_t (*write_back_mode)() = [] { return std::int32_t{1}; };
    // The value item of the last accepted value change; null when none.
    ObjectRef (*last_edited_dimension)() = [] { return ObjectRef{}; };
};
DimensionWriterServices& dimension_writer_services();

// 1 when the entity's group list was read, edited and taken by the host
// (which then rebuilds the dimension's block); 0 for a bad index, a
// dimension that is not ready, one the final write-back erased, a list that
// cannot be read, or a list the host refused (no regeneration then).
int write_back_dimension(std::int32_t index);
// The dimension entry of the writers by entity kind.
int write_dimension(std::int32_t index);
// Forgets which dimensions were handed back and with which variables, so
// that the next update writes each dimension it reaches.
void forget_handed_back_dimensions();

// Exchanges the two sides of a linear or angular dimension record: its
// origins, offsets, arrowheads, extension lines, direction, points and
// links; nothing for other types or a bad index.
void reset_dimension_planes(std::int32_t index);

}  // namespace kv
