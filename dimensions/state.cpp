// The dimension layer's reset: one line per unit that keeps state.
#include "dimensions/state.h"

#include "dimensions/display/dimension_display.h"
#include "dimensions/readers/dimension_reader.h"
#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/units/dimension_units.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/origin_lines/origin_lines.h"

namespace kv {

void reset_dimensions_state() {
    reset_dimension_units();
    reset_current_dimension();
    reset_dimension_variables();
    clear_line_segments();
    reset_dimension_read_counts();
    reset_dimension_display();
    forget_handed_back_dimensions();
}

}  // namespace kv
