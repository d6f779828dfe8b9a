// The drawing layer's reset: one line per unit that keeps state.
#include "drawing/state.h"

#include "drawing/pipeline/load_state.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/insert_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/redundant/redundant_geometry.h"
#include "drawing/selection/drawing_selection.h"
#include "drawing/write/write_state.h"

namespace kv {

void reset_drawing_state() {
    reset_line_loader_state();
    reset_arc_count();
    reset_insert_reader_state();
    reset_redundant_geometry();
    reset_load_pipeline();
    reset_drawing_selection();
    reset_write_back_state();
}

}  // namespace kv
