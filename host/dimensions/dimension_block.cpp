// Builds the block entities of every kind of dimension: extension lines,
// dimension lines and arcs cut back by the arrowheads, the arrowheads, centre
// marks, ordinate leaders and the text above or on the line.
#include "host/dimensions/dimension_block.h"

#include "host/dimensions/dimension_text.h"
#include "host/dxf/tag_list.h"
#include "host/geom/frame.h"
#include "host/geom/vec3.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace host {
namespace {

constexpr double kTiny = 1e-12;
// How many steps the search for the ends of the arc under a text may take
// each way over half a turn.
constexpr double kMaxEdgeSteps = 1 << 20;

std::string num(double v) { return dxf::format_double(v == 0.0 ? 0.0 : v); }

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The direction of a vector in degrees, in [0, 360).
double direction_degrees(const Vec3& v) {
    const double d = degrees(std::atan2(v.y, v.x));
    return d < 0.0 ? d + 360.0 : d;
}

// Left normal of a direction in the XY plane.
Vec3 left_of(const Vec3& u) { return {-u.y, u.x, 0.0}; }

using Kind = PictureShape::Kind;

class Painter {
public:
    Painter(const DimensionVariables& v, bool r12, DimensionShapes& out) : v_(v), r12_(r12), out_(out) {}

    void line(const Vec3& a, const Vec3& b, int colour) { add(Kind::Line, colour, {a, b}); }

    // An arrowhead with its tip at `tip`, pointing along `dir`, from the
    // named block or, with none named, a filled triangle.
    void arrow(const Vec3& tip, const Vec3& dir, const std::string& block) {
        const double size = v_.asz * v_.factor();
        if (v_.tsz > 0.0) {  // oblique ticks instead of arrowheads
            const Vec3 d = (dir + left_of(dir)).unit() * (v_.tsz * v_.factor() * std::numbers::sqrt2 / 2.0);
            line(tip - d, tip + d, v_.clrd);
            return;
        }
        if (!block.empty()) {
            PictureShape& s = add(Kind::Insert, v_.clrd, {tip});
            s.values = {size, direction_degrees(dir), 0.0};
            s.text = block;
            return;
        }
        const Vec3 back = tip - dir * size;
        const Vec3 side = left_of(dir) * (size / 6.0);
        // The two corners of the base first, then the tip twice, as drawings
        // written by other programs hold it; the outline runs the same way
        // round as ever: base left, base right, tip.
        add(Kind::Solid, v_.clrd, {back + side, back - side, tip, tip});
    }

    // The text centred on `at`, turned by `angle` (radians).
    void text(const Vec3& at, double angle, const std::string& value) {
        if (value.empty()) return;
        const double height = v_.txt * v_.factor();
        if (r12_) {
            PictureShape& s = add(Kind::Text, v_.clrt, {at});
            s.values = {height, degrees(angle), 0.0};
            s.text = value;
            return;
        }
        PictureShape& s = add(Kind::MText, v_.clrt, {at, Vec3{std::cos(angle), std::sin(angle), 0.0}});
        s.values = {height, 0.0, 0.0};
        s.text = value;
    }

    void arc(const Vec3& centre, double radius, double from_deg, double to_deg, int colour) {
        add(Kind::Arc, colour, {centre}).values = {radius, from_deg, to_deg};
    }

    void defpoint(const Vec3& p) { add(Kind::Point, 256, {p}); }

private:
    PictureShape& add(Kind kind, int colour, std::initializer_list<Vec3> points) {
        PictureShape& s = out_.shapes.emplace_back();
        s.kind = kind;
        s.colour = colour;
        std::copy(points.begin(), points.end(), s.points.begin());
        return s;
    }

    const DimensionVariables& v_;
    bool r12_;
    DimensionShapes& out_;
};

// The width the host's text model gives a line of text: a character per
// text height, a "%%" code one character, formatting codes none, and a
// stack as wide as its wider half at DIMTFAC height.
double text_width(const std::string& s, double height, double tfac = 1.0) {
    double chars = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "%%") == 0 && i + 2 < s.size()) {
            chars += 1.0;
            i += 2;
        } else if (s.compare(i, 2, "\\H") == 0) {
            i = std::min(s.find(';', i), s.size());
        } else if (s.compare(i, 2, "\\S") == 0) {
            const std::size_t end = std::min(s.find(';', i), s.size());
            const std::string stack = s.substr(i + 2, end - i - 2);
            const std::size_t caret = stack.find('^');
            const std::size_t upper = caret == std::string::npos ? stack.size() : caret;
            const std::size_t lower = caret == std::string::npos ? 0 : stack.size() - caret - 1;
            chars += static_cast<double>(std::max(upper, lower)) * tfac;
            i = end;
        } else if (s[i] != '{' && s[i] != '}' && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            chars += 1.0;
        }
    }
    return chars * height;
}

// A direction turned so that text along it reads from below or from the right.
Vec3 readable(const Vec3& dir) {
    if (dir.x < -kTiny || (std::abs(dir.x) <= kTiny && dir.y < 0.0)) return dir * -1.0;
    return dir;
}

Vec3 from_degrees(double deg) {
    const double a = deg * std::numbers::pi / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
}

// The shown text and its size, shared by every kind of dimension.
struct Label {
    std::string text;
    double height = 0.0;
    double width = 0.0;
    double gap = 0.0;  // |DIMGAP|, scaled
    // How far the text centre stands off its line: above it with DIMTAD,
    // DIMTVP text heights with the text centred.
    double lift = 0.0;
    bool centred() const { return lift == 0.0; }
};

Label make_label(const dxf::TagList& dim, const DimensionVariables& v, const std::string& value,
                 DimensionMeasure measure = DimensionMeasure::Length) {
    Label l;
    l.text = dimension_text(dxf::first_value(dim, 1).value_or(""), value, measure);
    l.height = v.txt * v.factor();
    l.width = text_width(l.text, l.height, v.tfac);
    l.gap = std::abs(v.gap) * v.factor();
    if (v.tad != 0)
        l.lift = l.height / 2.0 + l.gap;
    else if (v.tvp != 0.0)
        l.lift = v.tvp * l.height;
    return l;
}

// Where the user moved the text (group 70 bit 128): its middle point, group 11.
std::optional<Vec3> user_text_point(const dxf::TagList& dim) {
    if ((dxf::int_or(dim, 70) & 128) == 0 || !dxf::has_tag(dim, 11)) return std::nullopt;
    const Vec3 p = dxf::point_or(dim, 11);
    return p.finite() ? std::optional<Vec3>(p) : std::nullopt;
}

// The text, and with a negative DIMGAP the box round it.
void put_label(Painter& paint, const Label& l, const Vec3& at, double angle, const DimensionVariables& v) {
    if (l.text.empty()) return;
    paint.text(at, angle, l.text);
    if (v.gap >= 0.0) return;
    const Vec3 u{std::cos(angle), std::sin(angle), 0.0};
    const Vec3 n = left_of(u);
    const Vec3 a = u * (l.width / 2.0 + l.gap), b = n * (l.height / 2.0 + l.gap);
    const Vec3 corners[] = {at - a - b, at + a - b, at + a + b, at - a + b};
    for (int i = 0; i < 4; ++i) paint.line(corners[i], corners[(i + 1) % 4], v.clrd);
}

// How far a text box w x h turned by `text_angle` reaches along and across
// a line at `line_angle`.
struct Extent {
    double along = 0.0;
    double across = 0.0;
};

Extent text_extent(const Label& l, double text_angle, double line_angle) {
    const double c = std::abs(std::cos(text_angle - line_angle)), s = std::abs(std::sin(text_angle - line_angle));
    return {c * l.width + s * l.height, s * l.width + c * l.height};
}

// A straight dimension line from a to b, broken where the text box at `at`
// (with DIMGAP round it) lies across it.
void broken_line(Painter& paint, const Vec3& a, const Vec3& b, const Label& l, const Vec3& at, double text_angle,
                 int colour) {
    const Vec3 along = (b - a).unit();
    if (l.text.empty() || along.length() < 0.5) {
        paint.line(a, b, colour);
        return;
    }
    const Extent e = text_extent(l, text_angle, std::atan2(along.y, along.x));
    if (std::abs((at - a).dot(left_of(along))) >= e.across / 2.0) {
        paint.line(a, b, colour);
        return;
    }
    const double half = e.along / 2.0 + l.gap;
    const double t = (at - a).dot(along), span = (b - a).length();
    const double lo = std::clamp(t - half, 0.0, span), hi = std::clamp(t + half, 0.0, span);
    if (lo > kTiny) paint.line(a, a + along * lo, colour);
    if (span - hi > kTiny) paint.line(a + along * hi, b, colour);
}

// Linear dimensions. The text goes between the extension lines when it fits
// with its arrowheads (centred text) or alone (text above the line), else
// outside above the ends of the extension lines unless DIMTIX keeps it in;
// arrowheads that do not fit go outside with a tail of dimension line, and
// DIMSOXD with DIMTIX leaves them out. With the text outside and the
// arrowheads too, DIMTOFL still draws the line between the extension lines.
// DIMJUST 3 and 4 write the text along the first or second extension line,
// beyond the dimension line.
void render_linear(const dxf::TagList& dim, bool aligned, const DimensionVariables& v, Painter& paint,
                   DimensionShapes& out, bool r12) {
    const Vec3 base = dxf::point_or(dim, 10);
    const Vec3 p1 = dxf::point_or(dim, 13);
    const Vec3 p2 = dxf::point_or(dim, 14);
    Vec3 u = aligned ? Vec3{p2.x - p1.x, p2.y - p1.y, 0.0}.unit() : from_degrees(dxf::real_or(dim, 50));
    if (u.length() < 0.5) return;  // coinciding points of an aligned dimension
    const Vec3 d1 = base + u * (p1 - base).dot(u);
    const Vec3 d2 = base + u * (p2 - base).dot(u);
    const double length = (d2 - d1).length();
    if (!(length > kTiny) || !std::isfinite(length)) return;
    out.measurement = length;
    const double f = v.factor();
    const double asz = v.asz * f;
    const Vec3 along = (d2 - d1).unit();
    const Vec3 reading = readable(along);
    const double line_angle = std::atan2(reading.y, reading.x);
    const Vec3 up = left_of(reading);
    const Label label = make_label(dim, v, dimension_value(length, DimensionMeasure::Length, v, r12));
    const bool has_text = !label.text.empty();
    const std::optional<Vec3> user = user_text_point(dim);
    const bool beside_extension = has_text && (v.just == 3 || v.just == 4);

    // Fitting: the text inside needs its width, and room for the arrowheads
    // when it sits on the line; the arrowheads need their size and a gap.
    const bool ticks = v.tsz > 0.0;
    const double inside_angle = v.tih != 0 ? 0.0 : line_angle;
    const Extent inside = text_extent(label, inside_angle, line_angle);
    const bool on_line = v.tad == 0 && std::abs(v.tvp) < 0.7;
    const bool wide = has_text && inside.along + (on_line ? 2.0 * asz : 0.0) > length;
    const bool text_outside = wide && v.tix == 0 && !beside_extension && !user;
    const bool arrows_outside = !ticks && 2.0 * asz + label.gap > length;
    const bool arrows_shown = !(arrows_outside && v.soxd != 0 && v.tix != 0);

    // The extension line direction, from the measured point to the dimension line.
    auto extension_direction = [&](const Vec3& from, const Vec3& to) {
        const Vec3 n = (to - from).unit();
        return n.length() < 0.5 ? left_of(along) : n;
    };
    auto extension = [&](const Vec3& from, const Vec3& to, double extra) {
        const Vec3 n = extension_direction(from, to);
        paint.line(from + n * (v.exo * f), to + n * (v.exe * f + extra), v.clre);
    };
    if (v.se1 == 0) extension(p1, d1, beside_extension && v.just == 3 ? label.width : 0.0);
    if (v.se2 == 0) extension(p2, d2, beside_extension && v.just == 4 ? label.width : 0.0);

    const std::string& blk1 = v.sah != 0 ? v.blk1 : v.blk;
    const std::string& blk2 = v.sah != 0 ? v.blk2 : v.blk;
    const double flip = arrows_outside ? -1.0 : 1.0;
    if (arrows_shown) {
        paint.arrow(d1, along * -flip, blk1);
        paint.arrow(d2, along * flip, blk2);
        if (arrows_outside) {  // the tails of the outside arrowheads
            if (v.sd1 == 0) paint.line(d1 - along * asz, d1 - along * (2.0 * asz), v.clrd);
            if (v.sd2 == 0) paint.line(d2 + along * asz, d2 + along * (2.0 * asz), v.clrd);
        }
    }

    double angle = inside_angle;
    Vec3 at = (d1 + d2) * 0.5;
    if (beside_extension) {
        const Vec3 foot = v.just == 3 ? d1 : d2;
        const Vec3 n = extension_direction(v.just == 3 ? p1 : p2, foot);
        const Vec3 r = readable(n);
        angle = std::atan2(r.y, r.x);
        at = foot + n * (v.exe * f + label.width / 2.0) + left_of(r) * (label.gap + label.height / 2.0);
    } else if (text_outside) {
        angle = v.toh != 0 ? 0.0 : line_angle;
        at = at + up * (v.exe * f + label.gap + text_extent(label, angle, line_angle).across / 2.0);
    } else {
        // DIMJUST 1 and 2 put the text next to the first or second extension
        // line, past the arrowhead and a gap.
        const double beside = inside.along / 2.0 + asz + label.gap;
        if (!wide && v.just == 1) at = d1 + along * beside;
        if (!wide && v.just == 2) at = d2 - along * beside;
        at = at + up * (v.tad != 0 ? inside.across / 2.0 + label.gap : label.lift);
    }
    // Text the user placed breaks the line only where the style puts text on it.
    const bool breaks = !user || v.tad == 0;
    if (user) at = *user;
    out.text_point = at;

    // The dimension line between the extension lines, cut back by the
    // arrowheads inside them; DIMSD1 and DIMSD2 leave out its halves.
    if (!text_outside || v.tofl != 0 || !arrows_outside) {
        const double cut = ticks || arrows_outside || !arrows_shown ? 0.0 : asz;
        const Vec3 a = d1 + along * cut;
        const Vec3 b = d2 - along * cut;
        const Vec3 mid = (a + b) * 0.5;
        auto part = [&](const Vec3& from, const Vec3& to) {
            if (breaks)
                broken_line(paint, from, to, label, at, angle, v.clrd);
            else
                paint.line(from, to, v.clrd);
        };
        if (v.sd1 == 0 && v.sd2 == 0) {
            part(a, b);
        } else {
            if (v.sd1 == 0) part(a, mid);
            if (v.sd2 == 0) part(mid, b);
        }
    }
    put_label(paint, label, at, angle, v);
}

// DIMCEN: a centre mark of that half size, negative also the centre lines
// out past the circle.
void centre_mark(Painter& paint, const Vec3& c, double radius, const DimensionVariables& v) {
    const double size = std::abs(v.cen) * v.factor();
    if (!(size > 0.0)) return;
    const Vec3 x{size, 0.0, 0.0}, y{0.0, size, 0.0};
    paint.line(c - x, c + x, v.clrd);
    paint.line(c - y, c + y, v.clrd);
    if (v.cen > 0.0 || size + radius < 2.0 * size) return;
    const Vec3 ex{size + radius, 0.0, 0.0}, ey{0.0, size + radius, 0.0};
    paint.line(c + x * 2.0, c + ex, v.clrd);
    paint.line(c - x * 2.0, c - ex, v.clrd);
    paint.line(c + y * 2.0, c + ey, v.clrd);
    paint.line(c - y * 2.0, c - ey, v.clrd);
}

// Radius (centre 10, point 15) and diameter (points 10 and 15, the text
// beside 15). The text goes outside the circle unless DIMTIX puts it in;
// outside, DIMTOFL draws the line through the centre, else DIMCEN marks it.
void render_radial(const dxf::TagList& dim, bool diameter, const DimensionVariables& v, Painter& paint,
                   DimensionShapes& out, bool r12) {
    const Vec3 p = dxf::point_or(dim, 15);
    const Vec3 q = dxf::point_or(dim, 10);
    const Vec3 c = diameter ? (p + q) * 0.5 : q;
    const Vec3 u = Vec3{p.x - c.x, p.y - c.y, 0.0}.unit();
    const double r = (p - c).length();
    if (u.length() < 0.5 || !(r > kTiny) || !std::isfinite(r)) return;
    out.measurement = diameter ? 2.0 * r : r;
    const double f = v.factor();
    const double asz = v.tsz > 0.0 ? 0.0 : v.asz * f;
    const std::string& blk1 = v.sah != 0 ? v.blk1 : v.blk;
    const std::string& blk2 = v.sah != 0 ? v.blk2 : v.blk;
    const DimensionMeasure measure = diameter ? DimensionMeasure::Diameter : DimensionMeasure::Radius;
    const Label label = make_label(dim, v, dimension_value(*out.measurement, measure, v, r12), measure);
    const double angle_deg = direction_degrees(u);
    const bool left_side = angle_deg > 90.0 && angle_deg <= 270.0;
    const bool inside = v.tix != 0;
    const bool horizontal = inside ? v.tih != 0 : v.toh != 0;
    const Vec3 reading = horizontal ? Vec3{1.0, 0.0, 0.0} : readable(u);
    const double angle = std::atan2(reading.y, reading.x);
    const Vec3 up = left_of(reading);

    Vec3 at;
    if (inside) {
        if (v.sd1 == 0) paint.arrow(p, u, blk1);
        const Vec3 cp = p - u * asz;
        if (diameter) {
            if (v.sd2 == 0) paint.arrow(q, u * -1.0, blk2);
            at = c + up * label.lift;
            broken_line(paint, cp, q + u * asz, label, at, angle, v.clrd);
        } else {
            const Vec3 mid = c + u * ((r - asz) / 2.0);
            at = mid + up * label.lift;
            broken_line(paint, c, cp, label, at, angle, v.clrd);
        }
    } else {
        if (v.sd1 == 0) paint.arrow(p, u * -1.0, blk1);
        const Vec3 cp = p + u * asz;
        if (v.tofl != 0) {
            if (diameter) {
                if (v.sd2 == 0) paint.arrow(q, u * -1.0, blk2);
                paint.line(cp, q + u * asz, v.clrd);
            } else {
                paint.line(c, p, v.clrd);
            }
        } else {
            centre_mark(paint, c, r, v);
        }
        if (horizontal) {
            const Vec3 elbow = c + u * (r + 2.0 * v.asz * f);
            const double run = label.centred() ? v.asz * f : label.width;
            const double shift = label.width / 2.0 + (label.centred() ? v.asz * f : 0.0);
            const double side = left_side ? -1.0 : 1.0;
            paint.line(cp, elbow, v.clrd);
            paint.line(elbow, elbow + Vec3{side * run, 0.0, 0.0}, v.clrd);
            at = elbow + Vec3{side * shift, label.lift, 0.0};
        } else {
            paint.line(cp, cp + u * (label.gap + label.width), v.clrd);
            at = p + u * (label.width / 2.0 + v.asz * f + label.gap) + up * label.lift;
        }
    }
    if (auto user = user_text_point(dim)) at = *user;
    out.text_point = at;
    put_label(paint, label, at, angle, v);
}

// The angles (from, to) of the part of the circle (c, r) that the text box
// at `at`, turned by `angle` and with DIMGAP before and after it, covers;
// none when the box does not lie on the circle.
std::optional<std::pair<double, double>> hidden_by_text(const Vec3& c, double r, const Label& l, const Vec3& at,
                                                        double angle) {
    if (l.text.empty()) return std::nullopt;
    const Vec3 x{std::cos(angle), std::sin(angle), 0.0};
    const Vec3 y = left_of(x);
    // DIMGAP along the text, as round text on a straight line.
    const double a = l.width / 2.0 + l.gap, b = l.height / 2.0;
    auto inside = [&](double t) {
        const Vec3 d = c + Vec3{std::cos(t), std::sin(t), 0.0} * r - at;
        return std::abs(d.dot(x)) < a && std::abs(d.dot(y)) < b;
    };
    const double middle = std::atan2(at.y - c.y, at.x - c.x);
    if (!inside(middle)) return std::nullopt;
    // Out from the middle in steps small against the box, then halving the
    // last step to the box's edge.
    // The steps are counted, at most kMaxEdgeSteps: a box very thin against
    // the arc would otherwise take steps without end.
    const double step = std::max(std::min(a, b) / r / 4.0, std::numbers::pi / kMaxEdgeSteps);
    auto edge = [&](double sign) {
        double in = 0.0, out = step;
        for (int k = 2; out < std::numbers::pi && inside(middle + sign * out); ++k) {
            in = out;
            out = step * k;
        }
        if (out >= std::numbers::pi) return std::numbers::pi;
        for (int i = 0; i < 60; ++i) {
            const double half = (in + out) / 2.0;
            (inside(middle + sign * half) ? in : out) = half;
        }
        return (in + out) / 2.0;
    };
    return std::pair{middle - edge(-1.0), middle + edge(1.0)};
}

// Angular dimensions: from two lines (13-14 and 15-10, the arc through 16)
// or from three points (centre 15, legs through 13 and 14, the arc through
// 10). The angle is the one whose sector holds the arc point.
void render_angular(const dxf::TagList& dim, bool three_point, const DimensionVariables& v, Painter& paint,
                    DimensionShapes& out) {
    Vec3 c, leg1, leg2, arc_point;
    if (three_point) {
        c = dxf::point_or(dim, 15);
        leg1 = dxf::point_or(dim, 13);
        leg2 = dxf::point_or(dim, 14);
        arc_point = dxf::point_or(dim, 10);
    } else {
        const Vec3 a1 = dxf::point_or(dim, 13), a2 = dxf::point_or(dim, 14);
        const Vec3 b1 = dxf::point_or(dim, 15), b2 = dxf::point_or(dim, 10);
        const Vec3 e1 = Vec3{a2.x - a1.x, a2.y - a1.y, 0.0}, e2 = Vec3{b2.x - b1.x, b2.y - b1.y, 0.0};
        const double den = e1.x * e2.y - e1.y * e2.x;
        if (!(std::abs(den) > kTiny * e1.length() * e2.length()) || e1.length() < kTiny || e2.length() < kTiny)
            return;  // parallel or empty legs
        const double t = ((b1.x - a1.x) * e2.y - (b1.y - a1.y) * e2.x) / den;
        c = a1 + e1 * t;
        arc_point = dxf::point_or(dim, 16);
        // Each line's ray from the centre through its farther end; the arc
        // point, as a sum along the two rays, picks the side of each.
        auto ray = [&](const Vec3& p, const Vec3& q, const Vec3& e) {
            const Vec3 far = (p - c).length() > (q - c).length() ? p : q;
            return std::pair{far, e.unit() * ((far - c).dot(e) >= 0.0 ? 1.0 : -1.0)};
        };
        const auto [f1, r1] = ray(a1, a2, e1);
        const auto [f2, r2] = ray(b1, b2, e2);
        const Vec3 d = arc_point - c;
        const double k = r1.x * r2.y - r1.y * r2.x;
        const double alpha = (d.x * r2.y - d.y * r2.x) / k;
        const double beta = (r1.x * d.y - r1.y * d.x) / k;
        leg1 = alpha >= 0.0 ? f1 : c - (f1 - c);
        leg2 = beta >= 0.0 ? f2 : c - (f2 - c);
    }
    const Vec3 u1 = Vec3{leg1.x - c.x, leg1.y - c.y, 0.0}.unit();
    const Vec3 u2 = Vec3{leg2.x - c.x, leg2.y - c.y, 0.0}.unit();
    const double r = Vec3{arc_point.x - c.x, arc_point.y - c.y, 0.0}.length();
    if (u1.length() < 0.5 || u2.length() < 0.5 || !(r > kTiny) || !std::isfinite(r)) return;
    const double pi2 = 2.0 * std::numbers::pi;
    auto wrap = [pi2](double a) { return std::fmod(std::fmod(a, pi2) + pi2, pi2); };
    const double a1 = std::atan2(u1.y, u1.x), a2 = std::atan2(u2.y, u2.x);
    const double ap = std::atan2(arc_point.y - c.y, arc_point.x - c.x);
    // Counter-clockwise from start to end through the arc point.
    double start = a1, sweep = wrap(a2 - a1);
    Vec3 start_leg = leg1, end_leg = leg2;
    if (wrap(ap - a1) > sweep) {
        start = a2;
        sweep = wrap(a1 - a2);
        std::swap(start_leg, end_leg);
    }
    if (!(sweep > kTiny) || !(sweep < pi2 - kTiny)) return;
    out.measurement = sweep;
    const double f = v.factor();

    // Extension lines from the legs' points to just past the arc.
    auto extension = [&](const Vec3& from, double at_angle) {
        const Vec3 dir{std::cos(at_angle), std::sin(at_angle), 0.0};
        const double t = (from - c).dot(dir);
        const double s = r > t ? 1.0 : -1.0;
        if (std::abs(r - t) <= v.exo * f) return;
        paint.line(c + dir * (t + s * v.exo * f), c + dir * (r + s * v.exe * f), v.clre);
    };
    if (v.se1 == 0) extension(start_leg, start);
    if (v.se2 == 0) extension(end_leg, start + sweep);

    // Arrowheads along the chord their size spans on the arc.
    const double asz = v.asz * f;
    const double step = v.tsz > 0.0 ? 0.0 : asz / r;
    auto on_arc = [&](double a) { return c + Vec3{std::cos(a), std::sin(a), 0.0} * r; };
    const Vec3 s_tip = on_arc(start), e_tip = on_arc(start + sweep);
    auto chord = [&](const Vec3& tip, double back_angle, double tangent) {
        const Vec3 d = (tip - on_arc(back_angle)).unit();
        return d.length() > 0.5 ? d : Vec3{std::cos(tangent), std::sin(tangent), 0.0};
    };
    const std::string& blk1 = v.sah != 0 ? v.blk1 : v.blk;
    const std::string& blk2 = v.sah != 0 ? v.blk2 : v.blk;
    paint.arrow(s_tip, chord(s_tip, start + asz / r, start - std::numbers::pi / 2.0), blk1);
    paint.arrow(e_tip, chord(e_tip, start + sweep - asz / r, start + sweep + std::numbers::pi / 2.0), blk2);

    const Label label = make_label(dim, v, dimension_value(sweep, DimensionMeasure::Angle, v, false));
    const double mid = start + sweep / 2.0;
    const Vec3 radial{std::cos(mid), std::sin(mid), 0.0};
    const Vec3 tangent = readable(left_of(radial) * -1.0);
    const bool horizontal = v.tih != 0;
    const double angle = horizontal ? 0.0 : std::atan2(tangent.y, tangent.x);
    Vec3 at = c + radial * (r + label.lift);
    const std::optional<Vec3> user = user_text_point(dim);
    if (user) at = *user;
    out.text_point = at;
    if (v.sd1 == 0 || v.sd2 == 0) {
        const double from = v.sd1 == 0 ? start + step : mid, to = v.sd2 == 0 ? start + sweep - step : mid;
        // The arc is broken where the text lies on it.
        const std::optional<std::pair<double, double>> hidden =
            !user || v.tad == 0 ? hidden_by_text(c, r, label, at, angle) : std::nullopt;
        if (!hidden) {
            if (to - from > kTiny) paint.arc(c, r, degrees(from), degrees(to), v.clrd);
        } else {
            // The hidden span is taken in the turn of the arc's own angles.
            const double shift = std::round((mid - (hidden->first + hidden->second) / 2.0) / pi2) * pi2;
            const double lo = std::clamp(hidden->first + shift, from, to);
            const double hi = std::clamp(hidden->second + shift, from, to);
            if (lo - from > kTiny) paint.arc(c, r, degrees(from), degrees(lo), v.clrd);
            if (to - hi > kTiny) paint.arc(c, r, degrees(hi), degrees(to), v.clrd);
        }
    }
    put_label(paint, label, at, angle, v);
}

// Ordinate dimensions: origin 10, feature 13, leader end 14; group 70 bit
// 64 measures X (the leader runs up or down), else Y. The axes are those of
// the UCS the dimension was made in: its X axis lies at minus group 51
// (degrees) from the X axis of the dimension's plane.
void render_ordinate(const dxf::TagList& dim, const DimensionVariables& v, Painter& paint, DimensionShapes& out,
                     bool r12) {
    const bool x_type = (dxf::int_or(dim, 70) & 64) != 0;
    const Vec3 origin = dxf::point_or(dim, 10), feature = dxf::point_or(dim, 13), end = dxf::point_or(dim, 14);
    const Vec3 ux = from_degrees(-dxf::real_or(dim, 51)), uy = left_of(ux);
    const Vec3 measured_axis = x_type ? ux : uy, leader_axis = x_type ? uy : ux;
    const double value = std::abs((feature - origin).dot(measured_axis));
    if (!std::isfinite(value) || !std::isfinite(ux.x)) return;
    out.measurement = value;
    const double f = v.factor();
    const double run = (end - feature).dot(leader_axis);
    const Vec3 dir = leader_axis * (run < 0.0 ? -1.0 : 1.0);
    const Label label = make_label(dim, v, dimension_value(value, DimensionMeasure::Length, v, r12));
    const double leg = 2.0 * v.asz * f;
    const double straight = std::abs(run) - 2.0 * leg;
    const Vec3 start0 = feature + dir * (v.exo * f);
    const Vec3 end0 = feature + dir * std::max(leg, straight);
    const Vec3 start1 = end - dir * leg;
    const Vec3 end1 = label.centred() ? end : end + dir * label.width;
    paint.line(start0, end0, v.clre);
    paint.line(end0, start1, v.clre);
    paint.line(start1, end1, v.clre);
    const Vec3 shift = x_type ? ux * -1.0 : uy;
    Vec3 at = end + dir * (label.width / 2.0) + shift * label.lift;
    if (auto user = user_text_point(dim)) at = *user;
    out.text_point = at;
    const double turn = std::atan2(ux.y, ux.x);
    put_label(paint, label, at, x_type ? turn + std::numbers::pi / 2.0 : turn, v);
}

// The dimension with its definition points (world coordinates) taken into
// its own object system, where its block is drawn and group 11 lies: dim
// itself when that is the world's, else a copy in out.
const dxf::TagList& in_own_plane(const dxf::TagList& dim, dxf::TagList& out) {
    const Vec3 normal = dxf::extrusion(dim);
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0) return dim;
    const Frame ocs = ocs_frame(normal);
    out = dim;
    for (int code : {10, 13, 14, 15, 16}) {
        if (!dxf::has_tag(dim, code)) continue;
        const Vec3 p = ocs.to_local(dxf::point_or(dim, code));
        for (int i = 0; i < 3; ++i) dxf::set_first_value(out, code + 10 * i, num(p[static_cast<std::size_t>(i)]));
    }
    return out;
}

// The definition points each type marks on DEFPOINTS.
std::vector<int> defpoint_codes(int type) {
    switch (type) {
        case 2: return {10, 13, 14, 15, 16};
        case 3:
        case 4: return {10, 15};
        case 5: return {10, 13, 14, 15};
        default: return {10, 13, 14};
    }
}

}  // namespace

DimensionShapes draw_dimension(const dxf::TagList& world_dim, const DimensionVariables& vars, bool r12) {
    dxf::TagList turned;
    const dxf::TagList& dim = in_own_plane(world_dim, turned);
    DimensionShapes out;
    // Room for the usual picture (lines, arrowheads, text and points) at once.
    out.shapes.reserve(16);
    Painter paint(vars, r12, out);
    const int type = static_cast<int>(dxf::int_or(dim, 70) & 7);
    switch (type) {
        case 0:
        case 1: render_linear(dim, type == 1, vars, paint, out, r12); break;
        case 2:
        case 5: render_angular(dim, type == 5, vars, paint, out); break;
        case 3:
        case 4: render_radial(dim, type == 3, vars, paint, out, r12); break;
        case 6: render_ordinate(dim, vars, paint, out, r12); break;
        default: break;
    }
    for (int code : defpoint_codes(type)) {
        const Vec3 p = dxf::point_or(dim, code);
        if (p.finite() && (code == 10 || dxf::has_tag(dim, code))) paint.defpoint(p);
    }
    return out;
}

DimensionPicture render_dimension(const dxf::TagList& world_dim, const DimensionVariables& vars, bool r12) {
    DimensionShapes drawn = draw_dimension(world_dim, vars, r12);
    DimensionPicture out;
    out.entities.reserve(drawn.shapes.size());
    for (const PictureShape& shape : drawn.shapes) out.entities.push_back(shape_groups(shape));
    out.measurement = drawn.measurement;
    out.text_point = drawn.text_point;
    return out;
}

std::string_view shape_type(PictureShape::Kind kind) {
    switch (kind) {
        case Kind::Line: return "LINE";
        case Kind::Solid: return "SOLID";
        case Kind::Insert: return "INSERT";
        case Kind::Text: return "TEXT";
        case Kind::MText: return "MTEXT";
        case Kind::Arc: return "ARC";
        case Kind::Point: return "POINT";
    }
    return "POINT";
}

namespace {

// A drawing flat in its plane gives most of its points a zero height:
// written as double_value writes any zero, without converting it.
void add_number(dxf::TagList& tags, int code, double v) {
    if (v == 0.0)
        tags.emplace_back(code, std::string_view("0.0"));
    else
        tags.emplace_back(code, dxf::double_value(v));
}

void add_point(dxf::TagList& tags, int code, const Vec3& p) {
    add_number(tags, code, p.x);
    add_number(tags, code + 10, p.y);
    add_number(tags, code + 20, p.z);
}

// How many groups a shape's list has, for its room.
std::size_t group_count(const PictureShape& s) {
    const std::size_t head = 3;
    switch (s.kind) {
        case Kind::Line: return head + 6;
        case Kind::Solid: return head + 12;
        case Kind::Insert: return head + 7;
        case Kind::Text: return head + 11;
        case Kind::MText: return head + 9;
        case Kind::Arc: return head + 6;
        case Kind::Point: return head + 3;
    }
    return head;
}

}  // namespace

dxf::TagList shape_groups(const PictureShape& s) {
    dxf::TagList tags;
    tags.reserve(group_count(s));
    tags.emplace_back(0, shape_type(s.kind));
    tags.emplace_back(8, s.kind == Kind::Point ? "DEFPOINTS" : "0");
    if (s.colour >= 0 && s.colour < 256) tags.emplace_back(62, std::to_string(s.colour));
    const auto& p = s.points;
    const auto& v = s.values;
    switch (s.kind) {
        case Kind::Line:
            add_point(tags, 10, p[0]);
            add_point(tags, 11, p[1]);
            break;
        case Kind::Solid:
            for (int i = 0; i < 4; ++i) add_point(tags, 10 + i, p[static_cast<std::size_t>(i)]);
            break;
        case Kind::Insert:
            tags.emplace_back(2, s.text);
            add_point(tags, 10, p[0]);
            add_number(tags, 41, v[0]);
            add_number(tags, 42, v[0]);
            add_number(tags, 50, v[1]);
            break;
        case Kind::Text:
            add_point(tags, 10, p[0]);
            add_number(tags, 40, v[0]);
            tags.emplace_back(1, s.text);
            add_number(tags, 50, v[1]);
            tags.emplace_back(72, "1");
            add_point(tags, 11, p[0]);
            tags.emplace_back(73, "2");
            break;
        case Kind::MText:
            add_point(tags, 10, p[0]);
            add_number(tags, 40, v[0]);
            tags.emplace_back(71, "5");
            tags.emplace_back(1, s.text);
            add_point(tags, 11, p[1]);
            break;
        case Kind::Arc:
            add_point(tags, 10, p[0]);
            add_number(tags, 40, v[0]);
            add_number(tags, 50, v[1]);
            add_number(tags, 51, v[2]);
            break;
        case Kind::Point: add_point(tags, 10, p[0]); break;
    }
    return tags;
}

}  // namespace host
