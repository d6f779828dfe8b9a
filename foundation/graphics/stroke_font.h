// The overlay's own stroke font: every character a few straight strokes on a
// 5 × 5 grid, drawn with the pen of the temporary graphics along the screen
// directions, on a box of dense lines in the background colour so that the
// label stays readable over the drawing.
#pragma once

#include <string_view>

#include "foundation/geometry/vectors.h"

namespace kv {

// Labels are drawn on at most this many background lines, however far the
// view is zoomed in.
inline constexpr int kMaxBackgroundLines = 300;

struct TextState {
    int centre_string = 0;      // the whole text centred on its anchor
    int centre_first_cell = 1;  // else the first cell centred on it
};
TextState& text_state();

// The text height h into `height` and the cell width 0.75·h into `cell_width`.
void text_height(double& cell_width, double& height);
void draw_text(Vec3 p, std::string_view text);
// The whole text centred on p; the mode changes nothing.
void draw_text_centred(int mode, Vec3 p, std::string_view text);
// With the first cell starting at p's column (the step labels).
void draw_text_uncentred(Vec3 p, std::string_view text);
// Kind 1 with the four corners of the text box (bottom-left, bottom-right,
// top-right, top-left); anything else draws nothing.
void draw_text_background(int kind, int n, const Vec3* corners);
// The spacing of the background lines as a fraction of VIEWSIZE / 9.
double font_size_fraction();

// Back to the state at module load.
void reset_text_state();

}  // namespace kv
