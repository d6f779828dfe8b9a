// SVG text building with fixed number formatting, so the same picture always
// gives the same bytes (tests and the README compare them).
#include "host/screen/svg_document.h"

#include "host/files/atomic_write.h"
#include "host/screen/colours.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace host {
namespace {

// Two decimals at most, without trailing zeros: 12.5 gives "12.5" and 100 gives "100", because the
// stripping stops at the decimal point.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and strips down to "-0"; it has to read the
    // same as zero.
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

// Control characters other than tab are dropped, line breaks included, since XML 1.0 forbids most
// of them. The apostrophe stays as it is, so attribute values built with this must stand in double
// quotes.
std::string svg_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Without the unsigned cast, bytes of multi-byte UTF-8 characters would be
                // negative where char is signed, and would be dropped.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
                break;
        }
    }
    return out;
}

// The viewBox repeats the width and height, so one user unit is one pixel. background_hex goes in
// unescaped and must already be a valid colour value.
SvgDocument::SvgDocument(double width, double height, std::string_view background_hex, SvgColours colours)
    : colours_(colours) {
    header_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        num(width) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\">\n";
    // First in the body, so that everything added later paints over it.
    body_ = "<rect x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) + "\" fill=\"" +
            std::string(background_hex) + "\"/>\n";
}

// Kept apart from the body because finish() writes the definitions ahead of it; a clip may
// therefore be defined even while groups are being written.
void SvgDocument::define_clip(std::string_view id, double x, double y, double w, double h) {
    defs_ += "<clipPath id=\"" + svg_escape(id) + "\"><rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" +
             num(w) + "\" height=\"" + num(h) + "\"/></clipPath>\n";
}

// The group carries fill="none", which polyline() relies on: it writes no fill of its own, and SVG
// would otherwise fill the area under an open curve with black.
void SvgDocument::begin_group(std::string_view id, std::string_view clip_rect_id) {
    body_ += "<g id=\"" + svg_escape(id) + "\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\"";
    if (!clip_rect_id.empty()) body_ += " clip-path=\"url(#" + svg_escape(clip_rect_id) + ")\"";
    body_ += ">\n";
    ++open_groups_;
}

void SvgDocument::end_group() {
    // An extra call is ignored, so it can't write a closing tag without its opening one.
    if (open_groups_ == 0) return;
    body_ += "</g>\n";
    --open_groups_;
}

void SvgDocument::line(double x1, double y1, double x2, double y2, int colour, bool dashed) {
    body_ += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
             "\" stroke=\"" + hex(colour) + "\"";
    if (dashed) body_ += " stroke-dasharray=\"4 3\"";
    body_ += "/>\n";
}

void SvgDocument::polyline(const std::vector<std::pair<double, double>>& points, int colour, bool dashed) {
    if (points.size() < 2) return;
    // Two points are a single segment and give the same element as a direct call to line().
    if (points.size() == 2)
        return line(points[0].first, points[0].second, points[1].first, points[1].second, colour, dashed);
    body_ += "<polyline points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i != 0) body_ += ' ';
        body_ += num(points[i].first) + "," + num(points[i].second);
    }
    body_ += "\" stroke=\"" + hex(colour) + "\"";
    if (dashed) body_ += " stroke-dasharray=\"4 3\"";
    body_ += "/>\n";
}

void SvgDocument::polygon(const std::vector<std::pair<double, double>>& points, int colour) {
    if (points.empty()) return;
    body_ += "<polygon points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i != 0) body_ += ' ';
        body_ += num(points[i].first) + "," + num(points[i].second);
    }
    const std::string shown = hex(colour);
    body_ += "\" fill=\"" + shown + "\" stroke=\"" + shown + "\"/>\n";
}

// Each ring becomes a closed subpath, as in "M0,0 L9,0 L9,9 Z M2,2 L4,2 L4,4 Z". A point in the
// inner ring is enclosed twice, an even count, and stays unfilled. Empty rings add nothing, and if
// no ring has points no element is written.
void SvgDocument::rings(const std::vector<std::vector<std::pair<double, double>>>& rings, int colour) {
    if (rings.size() == 1) return polygon(rings.front(), colour);
    std::string d;
    for (const auto& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            d += (i == 0 ? (d.empty() ? "M" : " M") : " L") + num(ring[i].first) + "," + num(ring[i].second);
        }
        if (!ring.empty()) d += " Z";
    }
    if (d.empty()) return;
    const std::string shown = hex(colour);
    body_ += "<path d=\"" + d + "\" fill-rule=\"evenodd\" fill=\"" + shown + "\" stroke=\"" + shown + "\"/>\n";
}

void SvgDocument::rect(double x, double y, double w, double h, std::string_view fill_hex, std::string_view stroke_hex) {
    body_ += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
             "\" fill=\"" + std::string(fill_hex) + "\"";
    if (!stroke_hex.empty()) body_ += " stroke=\"" + std::string(stroke_hex) + "\"";
    body_ += "/>\n";
}

// y is the baseline, not the top of the letters. The content is escaped but not converted, so it
// must already be UTF-8; the SvgText overload converts its lines itself.
void SvgDocument::text(double x, double y, std::string_view content, std::string_view fill_hex, double size) {
    body_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-family=\"monospace\" font-size=\"" + num(size) +
             "\" fill=\"" + std::string(fill_hex) + "\">" + svg_escape(content) + "</text>\n";
}

namespace {

// A map coefficient: four places, so a long text stays on its line.
std::string coefficient(double v) {
    // Two places would turn 0.7071 into 0.71, which is about 3 pixels off at the end of a text
    // 1000 pixels long.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Text as UTF-8, which an SVG must be: valid sequences stay; any other byte
// (an older drawing's code page) is read as Latin-1, the control range as "?".
std::string as_utf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that can't start
        // one, such as a stray continuation byte.
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        // Setting length to 0 also ends this loop. A sequence cut off by the end of the text fails
        // here, which makes the read of text[i + 1] below valid.
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no
        // valid UTF-8 either.
        const auto next = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((length == 2 && byte < 0xC2) || (byte == 0xE0 && next < 0xA0) || (byte == 0xED && next >= 0xA0) ||
            (byte == 0xF0 && next < 0x90) || byte > 0xF4 || (byte == 0xF4 && next >= 0x90))
            length = 0;
        if (length != 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (byte < 0xA0) {
            out += '?';
        } else {
            // Latin-1 values equal their code points, so two bytes are enough: 0xE9 becomes 0xC3
            // 0xA9. Only this one byte is consumed, and decoding resumes at the next.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
        ++i;
    }
    return out;
}

// The transform attribute that makes the map of `t` about its anchor; ""
// when the map is the identity.
std::string text_transform(const SvgText& t) {
    constexpr double eps = 1e-6;
    // A pure rotation has a = d, b = -c and a² + b² = 1. A mirrored map has a = -d and fails the
    // test, as does a scaled one, so both take the matrix form.
    const bool rotation =
        std::fabs(t.a - t.d) < eps && std::fabs(t.b + t.c) < eps && std::fabs(t.a * t.a + t.b * t.b - 1.0) < eps;
    if (rotation) {
        // With y pointing down, a positive angle turns clockwise: a = 0, b = 1 gives 90, and the
        // baseline runs down the picture.
        const double degrees = std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
        if (std::fabs(degrees) < 1e-4) return {};
        return " transform=\"rotate(" + coefficient(degrees) + " " + num(t.x) + " " + num(t.y) + ")\"";
    }
    // The text element already stands at (x, y), so the offsets must leave that anchor where it
    // is. For x = 10, y = 5, a = 2, d = 1 and b = c = 0, e is -10 and f is 0, and the map takes
    // (10, 5) to itself.
    const double e = t.x - t.a * t.x - t.c * t.y;
    const double f = t.y - t.b * t.x - t.d * t.y;
    return " transform=\"matrix(" + coefficient(t.a) + " " + coefficient(t.b) + " " + coefficient(t.c) + " " +
           coefficient(t.d) + " " + num(e) + " " + num(f) + ")\"";
}

}  // namespace

void SvgDocument::text(const SvgText& t, int colour) {
    if (t.lines.empty()) return;
    // One NaN or infinity drops the whole text, since it would print as a word where SVG expects a
    // number.
    for (double v : {t.x, t.y, t.a, t.b, t.c, t.d, t.size, t.line_step, t.fit_length}) {
        if (!std::isfinite(v)) return;
    }
    if (!(t.size > 0)) return;
    body_ += "<text x=\"" + num(t.x) + "\" y=\"" + num(t.y) + "\" font-family=\"" + svg_escape(t.family) +
             "\" font-size=\"" + num(t.size) + "\"";
    if (t.anchor != "start") body_ += " text-anchor=\"" + std::string(t.anchor) + "\"";
    // xml:space keeps runs of spaces, which SVG would otherwise collapse.
    body_ += " fill=\"" + hex(colour) + "\" stroke=\"none\" xml:space=\"preserve\"" + text_transform(t);
    if (t.lines.size() == 1) {
        // The length is in local pixels because the transform applies to it afterwards. Only a
        // single line is fitted; with several lines fit_length has no effect.
        if (t.fit_length > 0) body_ += " textLength=\"" + num(t.fit_length) + "\" lengthAdjust=\"spacingAndGlyphs\"";
        body_ += ">" + svg_escape(as_utf8(t.lines.front())) + "</text>\n";
        return;
    }
    body_ += ">";
    // Each line at its own baseline (an empty line holds no character for
    // a relative shift to act on).
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        // A skipped line still counts in i, so the gap remains: with y = 20 and a step of 12, "A",
        // "" and "B" put B at 44.
        if (t.lines[i].empty()) continue;
        body_ += "<tspan x=\"" + num(t.x) + "\" y=\"" + num(t.y + static_cast<double>(i) * t.line_step) + "\">" +
                 svg_escape(as_utf8(t.lines[i])) + "</tspan>";
    }
    body_ += "</text>\n";
}

std::string SvgDocument::hex(int colour) const {
    return colours_ == SvgColours::Screen ? rgb_hex(screen_colour(colour)) : colour_hex(colour);
}

// Closing the groups changes the document, so anything drawn afterwards lands outside them. A
// second call with nothing added returns the same text.
std::string SvgDocument::finish() {
    while (open_groups_ > 0) end_group();
    std::string out = header_;
    if (!defs_.empty()) out += "<defs>\n" + defs_ + "</defs>\n";
    out += body_;
    out += "</svg>\n";
    return out;
}

// Calls finish(), so saving closes any open groups too.
bool SvgDocument::save(const std::string& path, std::string& error) {
    return write_file_atomically(path, finish(), error);
}

}  // namespace host
