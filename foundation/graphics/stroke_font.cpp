// The stroke font: glyph table, text layout and the text background.
#include "foundation/graphics/stroke_font.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/colours/colours.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

// Draws text as pen strokes in the temporary graphics, laid out along the view's x and y
// directions. draw_text takes the cell size from text_height, finds where the string starts, has
// draw_text_background fill the box, and only then draws the glyphs, so that they come after the
// fill. Each byte selects a list of grid points that draw_glyph scales into the cell and passes to
// move_to and draw_to. The centring flags in this shared state steer every draw_text call, and the
// wrappers change them just for their own call.
TextState g_text;

// Strokes as grid points "column,row", separated by blanks; a slash starts a
// new stroke.
constexpr std::string_view kFallback = "0,0 4,0";
constexpr std::string_view kDegree = "1,4 2,4 2,3 1,3 1,4";
constexpr std::string_view kDiameter = "0,1 0,3 1,3.5 3,3.5 4,3 4,1 3,0.5 1,0.5 0,1 / 0,0 4,4";

// The glyphs of the characters that have one; empty for the rest.
std::string_view glyph_of(unsigned char c) {
    switch (c) {
        case '"': return "4,3 4,4 / 2,3 2,4";
        case '\'': return "2,3 2,4";
        case '(': return "4,4 3,3 3,1 4,0";
        case ')': return "0,4 1,3 1,1 0,0";
        case '+': return "0,2 4,2 / 2,0 2,4";
        case '-': return "0,2 4,2";
        case '.': return "1,0 1,1 3,1 3,0 1,0";
        case '/': return "0,0 4,4";
        case '0': return "0,0 0,4 4,4 4,0 0,0 4,4";
        case '1': return "1,3 2,4 2,0";
        case '2': return "0,4 4,4 4,2 0,2 0,0 4,0";
        case '3': return "0,4 4,4 4,2 4,0 0,0 / 4,2 2,2";
        case '4': return "4,2 0,2 4,4 4,0";
        case '5': return "4,4 0,4 0,2 4,2 4,0 0,0";
        case '6': return "4,4 2,4 0,2 0,0 4,0 4,2 0,2";
        case '7': return "0,4 4,4 2,0";
        case '8': return "0,4 4,4 4,0 0,0 0,4 0,2 4,2";
        case '9': return "4,2 0,2 0,4 4,4 4,0";
        case '<': return "4,4 0,2 4,0";
        case '>': return "0,4 4,2 0,0";
        case '|': return "2,0 2,4";
        case 'A': return "0,0 0,2 2,4 4,2 4,0 / 0,2 4,2";
        case 'B': return "0,4 0,0 3,0 4,1 4,3 3,4 0,4 / 0,2 4,2";
        case 'C': return "4,4 0,4 0,0 4,0";
        case 'D': return "0,4 0,0 3,0 4,1 4,3 3,4 0,4";
        case 'E': return "4,4 0,4 0,0 4,0 / 0,2 2,2";
        case 'F': return "4,4 0,4 0,0 / 0,2 2,2";
        case 'G': return "4,4 0,4 0,0 4,0 4,2 2,2";
        case 'H': return "0,4 0,0 / 4,4 4,0 / 0,2 4,2";
        case 'I': return "2,4 2,0";
        case 'J': return "4,4 2,0 4,0 0,0";
        case 'K': return "0,4 0,0 / 4,4 0,2 4,0";
        case 'L': return "0,4 0,0 4,0";
        case 'M': return "0,0 0,4 2,2 4,4 4,0";
        case 'N': return "0,0 0,4 4,0 4,4";
        case 'O': return "0,0 0,4 4,4 4,0 0,0";
        case 'P': return "0,0 0,4 4,4 4,2 0,2";
        case 'Q': return "4,0 0,0 0,4 4,4 4,0 2,2";
        case 'R': return "0,0 0,4 4,4 4,2 0,2 / 1,2 4,0";
        case 'S': return "4,4 0,4 0,2 4,2 4,0 0,0";
        case 'T': return "0,4 4,4 / 2,4 2,0";
        case 'U': return "0,4 0,0 4,0 4,4";
        case 'V': return "0,4 2,0 4,4";
        case 'W': return "0,4 0,0 2,2 4,0 4,4";
        case 'X': return "0,4 4,0 / 0,0 4,4";
        case 'Y': return "0,4 2,2 4,4 / 2,2 2,0";
        case 'Z': return "0,4 4,4 0,0 4,0";
        default: return {};
    }
}

// What one byte draws in its cell: its glyph, the degree sign for d, the
// capital's glyph for the other small letters, the fallback stroke for bytes
// without a glyph; a blank draws nothing.
std::string_view glyph_for_byte(unsigned char c) {
    if (c == ' ') return {};
    // Tested before the small letters are folded to capitals, so d never takes the shape of D.
    if (c == 'd') return kDegree;
    if (c >= 'a' && c <= 'z') return glyph_of(static_cast<unsigned char>(c - 'a' + 'A'));
    // A character such as a colon has no glyph and gets the fallback, a stroke along the bottom of
    // the cell.
    const std::string_view glyph = (c < 32 || c > 124) ? std::string_view{} : glyph_of(c);
    return glyph.empty() ? kFallback : glyph;
}

// Draws a glyph in the cell whose bottom-left corner is `corner`.
void draw_glyph(std::string_view glyph, Vec3 corner, double cell_width, double height) {
    const TempGraphicsState& g = temp_graphics();
    bool pen_down = false;
    for (std::size_t i = 0; i < glyph.size();) {
        if (glyph[i] == ' ') {
            ++i;
            continue;
        }
        if (glyph[i] == '/') {
            pen_down = false;
            ++i;
            continue;
        }
        char* end = nullptr;
        // Reads one point: for "1,3.5" the column is 1, end + 1 steps over the comma, and the row
        // is 3.5. Nothing checks the form, so each point needs both numbers. strtod does not know
        // the view's size, so a glyph must run to the end of its string literal.
        const double column = std::strtod(glyph.data() + i, &end);
        const double row = std::strtod(end + 1, &end);
        i = static_cast<std::size_t>(end - glyph.data());
        // The grid runs from 0 to 4 both ways: in a cell 1.5 wide, column 2 lies 0.75 from the
        // left edge, and row 4 is the full height.
        const Vec3 p = vec_add(vec_add(corner, vec_scale(g.view_x, column * cell_width / 4.0)),
                               vec_scale(g.view_y, row * height / 4.0));
        // The first point of a stroke only places the pen; later points draw from the one before.
        if (pen_down) {
            draw_to(p);
        } else {
            move_to(p);
            pen_down = true;
        }
    }
}

// The number of background lines of a box `across` high: one every
// VIEWSIZE / 9 / 75 drawing units, none without a positive scale, and never
// more than the cap.
int background_line_count(double across, double k) {
    if (!(k > 0.0) || !std::isfinite(k)) return 0;
    // Half a unit of height at a scale of 1 gives 0.5 * 75 = 37.5, cut to 37 lines.
    const double lines = across / k / font_size_fraction();
    if (!(lines >= 1.0)) return 0;
    // The cap is compared before the cast, because converting a double too large for int is
    // undefined.
    return lines >= kMaxBackgroundLines ? kMaxBackgroundLines : static_cast<int>(lines);
}

}  // namespace

TextState& text_state() { return g_text; }

double font_size_fraction() { return 1.0 / 75.0; }

void text_height(double& cell_width, double& height) {
    const GraphicsServices& services = graphics_services();
    // The height comes from the current dimension when the host's variables are in use, otherwise
    // from the overlay's own text size.
    height = settings_state().active.switches.use_autocad_variables == 1 ? services.current_dimtxt_scaled()
                                                                         : temp_graphics().text_size;
    cell_width = 0.75 * height;
}

void draw_text(Vec3 p, std::string_view text) {
    const TempGraphicsState& g = temp_graphics();
    double c = 0.0, h = 0.0;
    text_height(c, h);
    // Cells follow one another at 1.4 times their width, leaving a gap of 0.4: a height of 2 gives
    // cells 1.5 wide, 2.1 apart.
    const double advance = 1.4 * c;
    const double n = static_cast<double>(text.size());
    // p lies at half the height of the text, so the baseline is half a height below it.
    Vec3 start = vec_sub(p, vec_scale(g.view_y, h / 2.0));
    // Centring the string takes precedence over centring the first cell. Three plain characters at
    // an advance of 2.1 span 6.3, so the start moves back by 3.15.
    if (g_text.centre_string == 1) {
        start = vec_sub(start, vec_scale(g.view_x, n * advance / 2.0));
    } else if (g_text.centre_first_cell == 1) {
        start = vec_sub(start, vec_scale(g.view_x, c / 2.0));
    }
    const Vec3 along = vec_scale(g.view_x, n * advance);
    const Vec3 up = vec_scale(g.view_y, h);
    // The corners go round the box; draw_text_background relies on 0 and 2 being opposite and on 1
    // and 3 being the neighbours of 0.
    const Vec3 box[4] = {start, vec_add(start, along), vec_add(vec_add(start, along), up), vec_add(start, up)};
    draw_text_background(1, 4, box);

    Vec3 cell = start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view glyph;
        if (text[i] == '$') {
            // A dollar sign takes the next byte with it into one cell.
            ++i;
            const char next = i < text.size() ? text[i] : '\0';
            // "$c" draws the diameter sign and "$d" the degree sign. Any other byte after the
            // dollar is swallowed and leaves an empty cell.
            glyph = next == 'c' ? kDiameter : next == 'd' ? kDegree : std::string_view{};
            if (i >= text.size()) break;
        } else {
            glyph = glyph_for_byte(static_cast<unsigned char>(text[i]));
        }
        draw_glyph(glyph, cell, c, h);
        cell = vec_add(cell, vec_scale(g.view_x, advance));
    }
}

void draw_text_centred(int /*mode*/, Vec3 p, std::string_view text) {
    g_text.centre_string = 1;
    draw_text(p, text);
    // The flag ends at 0 whatever it was before, while draw_text_uncentred puts back the value it
    // found.
    g_text.centre_string = 0;
}

void draw_text_uncentred(Vec3 p, std::string_view text) {
    const int kept = g_text.centre_first_cell;
    g_text.centre_first_cell = 0;
    draw_text(p, text);
    g_text.centre_first_cell = kept;
}

void draw_text_background(int kind, int n, const Vec3* corners) {
    // Only kind 1 with four corners draws; anything else returns without a stroke.
    if (kind != 1 || n != 4) return;
    const double k = view_scale();
    const Vec3 m = midpoint(corners[0], corners[2]);
    const Vec3 e1 = vec_sub(corners[1], corners[0]);
    const Vec3 e2 = vec_sub(corners[3], corners[0]);
    const Vec3 u1 = vec_normalize(e1);
    const Vec3 u2 = vec_normalize(e2);

    double gap = 0.0;
    if (settings_state().active.switches.use_autocad_variables == 1) {
        gap = graphics_services().current_dimgap_scaled();
    } else {
        double c = 0.0, h = 0.0;
        text_height(c, h);
        gap = 0.25 * h;
    }
    // The gap widens the box on both sides by its size, whatever its sign: a width of 6.3 with a
    // gap of -0.5 becomes 7.3. The sign itself decides about the frame below.
    const double l1 = vec_length(e1) + 2.0 * std::fabs(gap);
    const double l2 = vec_length(e2) + 2.0 * std::fabs(gap);
    // The enlarged box is built outwards from the midpoint m, so it stays centred on the text.
    const Vec3 a = vec_sub(vec_sub(m, vec_scale(u1, l1 / 2.0)), vec_scale(u2, l2 / 2.0));
    const Vec3 b = vec_add(a, vec_scale(u1, l1));
    const Vec3 d = vec_add(a, vec_scale(u2, l2));
    const Vec3 c = vec_add(d, vec_scale(u1, l1));

    TempGraphicsState& g = temp_graphics();
    // The fill changes the shared drawing colour, which must be put back before the frame and the
    // glyphs are drawn.
    const std::int32_t kept = g.draw_colour;
    const int lines = background_line_count(l2, k);
    if (lines > 0) {
        set_draw_colour(background_colour());
        // Lines start at a and lie one step apart; the last stops a step short of the edge from d
        // to c.
        const Vec3 step = vec_scale(vec_sub(d, a), 1.0 / lines);
        for (int j = 0; j < lines; ++j) {
            move_to(vec_add(a, vec_scale(step, j)));
            draw_to(vec_add(b, vec_scale(step, j)));
        }
        g.draw_colour = kept;
    }
    // A negative gap asks for a frame, as DIMGAP does in the host. It closes at a, and is drawn
    // even when the fill had no lines.
    if (gap < 0.0) {
        move_to(a);
        draw_to(b);
        draw_to(c);
        draw_to(d);
        draw_to(a);
    }
}

// Puts every field back to its default, the centring flags included.
void reset_text_state() { g_text = TextState{}; }

}  // namespace kv
