// The state colours of a loaded part's dimensions: after a load every
// record is shown in its state colour, and a dimension through its own
// colour variables, updated in its own style with its own arrow size.
#pragma once

#include <cstdint>

namespace kv {

// After a load that built a model: every record in its state colour, each
// dimension in its own style; a POLYCURVE entity is erased.
void recolor_all_entities();

// For a dimension record: DIMCLRD, DIMCLRE and DIMCLRT set to the colour
// (1..256, 256 BYLAYER); in mode 0 the dimension is updated with its own
// arrow size and the arrowheads its direction gives.
void set_dimension_colors(int mode, std::int32_t index, std::int32_t colour);
// The arrowhead texts of a dimension direction ("." the default arrow,
// "_DOT" the dot); "." for both outside 0..3.
void dimension_arrow_blocks(std::int32_t direction, const char** first, const char** second);

}  // namespace kv
