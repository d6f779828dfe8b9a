// Slide text format: strict reading (every field checked and bounded, so a
// damaged file is refused rather than half shown) and plain writing.
#include "host/slides/slide_file.h"

#include "host/files/atomic_write.h"
#include "host/screen/colours.h"
#include "host/screen/svg_document.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host::slides {
namespace {

// This is 1,048,576. A size must lie between 1 and this limit, and a coordinate between its
// negative and positive values.
constexpr int kMaxScreenUnits = 1 << 20;
constexpr int kMaxFillCorners = 100000;
constexpr std::uintmax_t kMaxSlideFileSize = 256u * 1024u * 1024u;

// Splits on spaces and tabs, treating a run of them as one separator, so no returned field is ever
// empty; parse_slide relies on that when it looks at the first character of a field. The fields
// are views into the line and last only as long as its text.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole field must be used up, so "12x" and "1.5" are refused although from_chars reads a
// number at their start. A number too large for int fails through ec.
bool to_int(std::string_view s, int& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// Vectors are written before fills whatever order the records had when read, and comments are not
// kept, so reading a slide and writing it again can change its text but not its shapes.
std::string format_slide(const Slide& slide) {
    std::ostringstream out;
    out << kSlideFormatName << ' ' << kSlideFormatVersion << '\n';
    out << "size " << slide.width << ' ' << slide.height << '\n';
    for (const SlideVector& v : slide.vectors) {
        out << "v " << v.x1 << ' ' << v.y1 << ' ' << v.x2 << ' ' << v.y2 << ' ' << v.colour << '\n';
    }
    for (const SlideFill& f : slide.fills) {
        // The corner count comes before the corners so that parse_slide can check the length of
        // the line: a triangle makes 3 + 2 * 3 = 9 fields.
        out << "f " << f.colour << ' ' << f.points.size();
        for (const auto& [x, y] : f.points) out << ' ' << x << ' ' << y;
        out << '\n';
    }
    out << "end\n";
    return out.str();
}

// Takes the lines in a fixed order: format name, size, any mix of vectors and fills, then "end".
// The first fault ends the parse, and the partly filled slide is dropped with it.
std::optional<Slide> parse_slide(std::string_view text, const std::string& name, std::string& error) {
    Slide slide;
    int line_no = 0;
    bool have_header = false;
    bool have_size = false;
    bool ended = false;
    // Captures line_no by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](std::string_view why) {
        error = "Slide file \"" + name + "\" line " + std::to_string(line_no) + ": " + std::string(why);
        return std::nullopt;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        // For a last line without a newline this steps past the end of the text, which stops the
        // loop after that line has been handled.
        pos = eol + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto f = fields_of(line);
        // Blank and comment lines are still counted for messages, and are accepted even before the
        // format name and after "end".
        if (f.empty() || f[0].front() == '#') continue;
        if (ended) return fail("text after \"end\"");
        if (!have_header) {
            int version = 0;
            if (f.size() != 2 || f[0] != kSlideFormatName || !to_int(f[1], version)) {
                return fail("not a slide (expected \"" + std::string(kSlideFormatName) + " " +
                            std::to_string(kSlideFormatVersion) + "\")");
            }
            // Tested apart from the format name, so a slide of another version gets its own
            // message instead of being called no slide at all.
            if (version != kSlideFormatVersion) return fail("unsupported slide version " + std::string(f[1]));
            have_header = true;
            continue;
        }
        if (!have_size) {
            // The field count is tested first because the later tests index f[1] and f[2].
            if (f.size() != 3 || f[0] != "size" || !to_int(f[1], slide.width) || !to_int(f[2], slide.height) ||
                !in_range(slide.width, 1, kMaxScreenUnits) || !in_range(slide.height, 1, kMaxScreenUnits)) {
                return fail("expected \"size <width> <height>\" with positive sizes");
            }
            have_size = true;
            continue;
        }
        if (f[0] == "v") {
            SlideVector v;
            if (f.size() != 6 || !to_int(f[1], v.x1) || !to_int(f[2], v.y1) || !to_int(f[3], v.x2) ||
                !to_int(f[4], v.y2) || !to_int(f[5], v.colour) || !in_range(v.colour, 0, 255)) {
                return fail("bad vector (expected \"v x1 y1 x2 y2 colour\")");
            }
            for (int c : {v.x1, v.y1, v.x2, v.y2}) {
                if (!in_range(c, -kMaxScreenUnits, kMaxScreenUnits)) return fail("coordinate out of range");
            }
            slide.vectors.push_back(v);
        } else if (f[0] == "f") {
            SlideFill fill;
            int n = 0;
            // The order of the tests matters: at least 3 fields before f[1] and f[2] are read,
            // then n within its bounds before it is cast and used to work out the exact field
            // count.
            if (f.size() < 3 || !to_int(f[1], fill.colour) || !in_range(fill.colour, 0, 255) || !to_int(f[2], n) ||
                !in_range(n, 3, kMaxFillCorners) || f.size() != 3 + 2 * static_cast<std::size_t>(n)) {
                return fail("bad fill (expected \"f colour n\" and n corners, n at least 3)");
            }
            for (int i = 0; i < n; ++i) {
                int x = 0, y = 0;
                // Corner i sits in fields 3 + 2i and 4 + 2i: for a triangle the last corner, i =
                // 2, uses fields 7 and 8 of the 9.
                if (!to_int(f[3 + 2 * i], x) || !to_int(f[4 + 2 * i], y) ||
                    !in_range(x, -kMaxScreenUnits, kMaxScreenUnits) ||
                    !in_range(y, -kMaxScreenUnits, kMaxScreenUnits)) {
                    return fail("bad fill corner");
                }
                fill.points.emplace_back(x, y);
            }
            slide.fills.push_back(std::move(fill));
        } else if (f[0] == "end" && f.size() == 1) {
            ended = true;
        } else {
            return fail("unknown record \"" + std::string(f[0]) + "\"");
        }
    }
    ++line_no;
    if (!have_header) return fail("empty file, not a slide");
    if (!have_size) return fail("missing \"size\" line");
    if (!ended) return fail("missing \"end\" (file cut short?)");
    return slide;
}

bool write_slide(const std::string& path, const Slide& slide, std::string& error) {
    return write_file_atomically(path, format_slide(slide), error);
}

std::optional<Slide> read_slide(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Cannot open slide file \"" + path + "\".";
        return std::nullopt;
    }
    // Checked before reading, because the whole file is then held in memory.
    if (std::filesystem::file_size(path, ec) > kMaxSlideFileSize || ec) {
        error = "Slide file \"" + path + "\" is too large.";
        return std::nullopt;
    }
    // Binary mode hands over the bytes as stored; parse_slide removes the carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open slide file \"" + path + "\".";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return parse_slide(buffer.str(), path, error);
}

// Slide y runs upwards and SVG y downwards, so each y becomes height - y: with a height of 480, y
// = 0 lands at 480 and y = 480 at 0. Fills are added before vectors, since SVG paints later shapes
// over earlier ones.
std::string slide_to_svg(const Slide& slide) {
    const double h = slide.height;
    SvgDocument svg(slide.width, slide.height, rgb_hex(kScreenBackground), SvgColours::Screen);
    svg.begin_group("slide");
    for (const SlideFill& f : slide.fills) {
        std::vector<std::pair<double, double>> pts;
        for (const auto& [x, y] : f.points) pts.emplace_back(x, h - y);
        svg.polygon(pts, f.colour);
    }
    for (const SlideVector& v : slide.vectors) svg.line(v.x1, h - v.y1, v.x2, h - v.y2, v.colour);
    svg.end_group();
    return svg.finish();
}

bool slide_file_to_svg(const std::string& slide_path, const std::string& svg_path, std::string& error) {
    // On failure read_slide has already set the message, and the SVG file is not touched.
    const auto slide = read_slide(slide_path, error);
    if (!slide) return false;
    return write_file_atomically(svg_path, slide_to_svg(*slide), error);
}

}  // namespace host::slides
