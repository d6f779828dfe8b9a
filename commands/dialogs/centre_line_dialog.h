// The centre-line dialog "kvcen": the drawing's linetypes as a scrolling
// list of rows (toggle, dash preview, name) in which the user chooses the
// linetypes whose lines are centre lines, or picks an object to take its
// linetype. The chosen list changes at every click; an accepted dialog
// writes it to kvset.dat.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// 1 when accepted (and kvset.dat written), else 0. A dialog file without
// linetype rows opens nothing and gives 0.
std::int32_t centre_line_dialog();

// The first list index shown for a slider value (100 the top, 0 the
// bottom) with `count` names in `rows` rows: from 1 to count - rows + 1.
std::int32_t first_index_for_slider(std::int32_t slider, std::int32_t count, std::int32_t rows);
// The first list index that shows the name at index k: k, but no further
// than leaves the last row filled, and at least 1.
std::int32_t first_index_showing(std::int32_t k, std::int32_t count, std::int32_t rows);

// One stroke of a dash preview: from x1 to x2, drawn (true) or a gap.
struct DashStroke {
    int x1 = 0;
    int x2 = 0;
    bool drawn = true;
};
// The strokes of a dash pattern (DXF group 49 lengths, at most 15 used)
// between x1 and x2: 44 pixels a drawing unit, 2 pixels for a dot; no
// lengths give one line. A pattern whose every element is shorter than a
// pixel is drawn as one line.
std::vector<DashStroke> dash_strokes(const std::vector<double>& lengths, int x1, int x2);

// Back to the state at module load.
void reset_centre_line_dialog();

}  // namespace kv
