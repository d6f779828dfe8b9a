// Slides: a picture of one viewport as vectors and filled polygons in screen
// units, kept in the host's own text format, and their SVG form.
//
// The format, one record per line, blanks between fields:
//   KORAVISTA-SLIDE 1                  format name and version
//   size <width> <height>              the viewport in screen units
//   v <x1> <y1> <x2> <y2> <colour>     a vector
//   f <colour> <n> <x1> <y1> ... <xn> <yn>   a filled polygon of n corners
//   end
// Coordinates are integers, origin at the lower left, y up; colours are
// colour numbers 0-255. Lines starting with '#' are comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::slides {

inline constexpr std::string_view kSlideFormatName = "KORAVISTA-SLIDE";
inline constexpr int kSlideFormatVersion = 1;

struct SlideVector {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int colour = 7;

    bool operator==(const SlideVector&) const = default;
};

struct SlideFill {
    int colour = 7;
    std::vector<std::pair<int, int>> points;

    bool operator==(const SlideFill&) const = default;
};

struct Slide {
    int width = 0;
    int height = 0;
    std::vector<SlideVector> vectors;
    std::vector<SlideFill> fills;
};

std::string format_slide(const Slide& slide);
// Refuses malformed text with a message naming the file and line.
std::optional<Slide> parse_slide(std::string_view text, const std::string& name, std::string& error);

// Writes through a temporary file; false with a message when it cannot.
bool write_slide(const std::string& path, const Slide& slide, std::string& error);
// A missing or malformed file is refused with a message.
std::optional<Slide> read_slide(const std::string& path, std::string& error);

// The slide as an SVG picture of its own size, on the screen's background.
std::string slide_to_svg(const Slide& slide);
// Reads a slide and writes its SVG; false with a message on failure.
bool slide_file_to_svg(const std::string& slide_path, const std::string& svg_path, std::string& error);

}  // namespace host::slides
