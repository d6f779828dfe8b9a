// A small SVG writer shared by the screen, slides and image tiles: lines,
// filled polygons and rectangles in colour numbers, in groups, with the
// coordinates already in SVG's y-down pixel space.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// How colour numbers are shown: as the palette (image tiles), or as the
// graphics screen shows them, colour 0 in its background colour (the
// screen and slides).
enum class SvgColours { Palette, Screen };

// A text to write: lines on an anchor point, in a frame of "local" pixels
// (x along the baseline, y down, the font `size` high) that a linear map
// places on the picture: local (u, v) -> (x + a u + c v, y + b u + d v).
struct SvgText {
    double x = 0, y = 0;
    double a = 1, b = 0, c = 0, d = 1;
    double size = 10;
    std::vector<std::string> lines;
    double line_step = 0;               // local pixels from one baseline to the next
    std::string_view anchor = "start";  // "start", "middle" or "end"
    std::string family = "sans-serif";
    double fit_length = 0;  // local pixels the line is stretched to; 0 none
};

class SvgDocument {
public:
    SvgDocument(double width, double height, std::string_view background_hex, SvgColours colours = SvgColours::Palette);

    void begin_group(std::string_view id, std::string_view clip_rect_id = {});
    void end_group();
    // A clip rectangle that later groups can name.
    void define_clip(std::string_view id, double x, double y, double w, double h);
    void line(double x1, double y1, double x2, double y2, int colour, bool dashed = false);
    // Connected lines of one colour (a curve's chords) as one element.
    void polyline(const std::vector<std::pair<double, double>>& points, int colour, bool dashed = false);
    void polygon(const std::vector<std::pair<double, double>>& points, int colour);
    // Several rings filled as one area by the even-odd rule (holes stay open).
    void rings(const std::vector<std::vector<std::pair<double, double>>>& rings, int colour);
    void rect(double x, double y, double w, double h, std::string_view fill_hex, std::string_view stroke_hex = {});
    void text(double x, double y, std::string_view content, std::string_view fill_hex, double size);
    // A drawing's text in a colour number: turned, slanted and stretched by
    // its map (written as a rotation about the anchor where it is one).
    void text(const SvgText& t, int colour);

    std::string finish();
    // Writes the document through a temporary file so that a failed write
    // never leaves a truncated SVG in place.
    bool save(const std::string& path, std::string& error);

private:
    std::string hex(int colour) const;

    SvgColours colours_;
    std::string body_;
    std::string defs_;
    std::string header_;
    int open_groups_ = 0;
};

// Text escaped for SVG content and attribute values.
std::string svg_escape(std::string_view text);

}  // namespace host
