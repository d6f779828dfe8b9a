// The load step that marks not to dimension the curves whose model no longer
// matches the drawing: an arc whose ends, or a circle or ellipse whose
// centre, and a line whose ends moved away from the points read. The keyword
// Clean of the pick loop (commands/cleanup/not_to_scale.h) sets their values
// to what is displayed.
#pragma once

namespace kv {

void clean_set_dimensions_not_to_dim();

}  // namespace kv
