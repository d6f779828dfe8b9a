// Builds the block entities of rotated and aligned linear dimensions: the
// extension lines, the dimension line cut back by the arrowheads, the
// arrowheads and the text above or on the line.
#include "host/dimensions/dimension_block.h"

#include "host/dimensions/dimension_text.h"
#include "host/dxf/tag_list.h"
#include "host/geom/vec3.h"

#include <cmath>
#include <numbers>
#include <string>

namespace host {
namespace {

constexpr double kTiny = 1e-12;

std::string num(double v) { return dxf::format_double(v == 0.0 ? 0.0 : v); }

void add_point(dxf::TagList& tags, int code, const Vec3& p) {
    tags.push_back({code, num(p.x)});
    tags.push_back({code + 10, num(p.y)});
    tags.push_back({code + 20, num(p.z)});
}

dxf::TagList head(const char* type, int colour, std::string layer = "0") {
    dxf::TagList tags{{0, type}, {8, std::move(layer)}};
    if (colour >= 0 && colour < 256) tags.push_back({62, std::to_string(colour)});
    return tags;
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The direction of a vector in degrees, in [0, 360).
double direction_degrees(const Vec3& v) {
    const double d = degrees(std::atan2(v.y, v.x));
    return d < 0.0 ? d + 360.0 : d;
}

// Left normal of a direction in the XY plane.
Vec3 left_of(const Vec3& u) { return {-u.y, u.x, 0.0}; }

class Painter {
public:
    Painter(const DimensionVariables& v, bool r12, DimensionPicture& out) : v_(v), r12_(r12), out_(out) {}

    void line(const Vec3& a, const Vec3& b, int colour) {
        dxf::TagList t = head("LINE", colour);
        add_point(t, 10, a);
        add_point(t, 11, b);
        out_.entities.push_back(std::move(t));
    }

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
            dxf::TagList t = head("INSERT", v_.clrd);
            t.push_back({2, block});
            add_point(t, 10, tip);
            t.push_back({41, num(size)});
            t.push_back({42, num(size)});
            t.push_back({50, num(direction_degrees(dir))});
            out_.entities.push_back(std::move(t));
            return;
        }
        const Vec3 back = tip - dir * size;
        const Vec3 side = left_of(dir) * (size / 6.0);
        dxf::TagList t = head("SOLID", v_.clrd);
        add_point(t, 10, tip);
        add_point(t, 11, back + side);
        add_point(t, 12, back - side);
        add_point(t, 13, back - side);
        out_.entities.push_back(std::move(t));
    }

    // The text centred on `at`, turned by `angle` (radians).
    void text(const Vec3& at, double angle, const std::string& value) {
        if (value.empty()) return;
        const double height = v_.txt * v_.factor();
        if (r12_) {
            dxf::TagList t = head("TEXT", v_.clrt);
            add_point(t, 10, at);
            t.push_back({40, num(height)});
            t.push_back({1, value});
            t.push_back({50, num(degrees(angle))});
            t.push_back({72, "1"});
            add_point(t, 11, at);
            t.push_back({73, "2"});
            out_.entities.push_back(std::move(t));
            return;
        }
        dxf::TagList t = head("MTEXT", v_.clrt);
        add_point(t, 10, at);
        t.push_back({40, num(height)});
        t.push_back({71, "5"});
        t.push_back({1, value});
        add_point(t, 11, Vec3{std::cos(angle), std::sin(angle), 0.0});
        out_.entities.push_back(std::move(t));
    }

    void defpoint(const Vec3& p) {
        dxf::TagList t = head("POINT", 256, "DEFPOINTS");
        add_point(t, 10, p);
        out_.entities.push_back(std::move(t));
    }

private:
    const DimensionVariables& v_;
    bool r12_;
    DimensionPicture& out_;
};

// The width the host's text model gives a line of text.
double text_width(const std::string& s, double height) { return static_cast<double>(s.size()) * height; }

void render_linear(const dxf::TagList& dim, bool aligned, const DimensionVariables& v, Painter& paint,
                   DimensionPicture& out) {
    const Vec3 base = dxf::point_or(dim, 10);
    const Vec3 p1 = dxf::point_or(dim, 13);
    const Vec3 p2 = dxf::point_or(dim, 14);
    Vec3 u = aligned ? Vec3{p2.x - p1.x, p2.y - p1.y, 0.0}.unit()
                     : Vec3{std::cos(dxf::real_or(dim, 50) * std::numbers::pi / 180.0),
                            std::sin(dxf::real_or(dim, 50) * std::numbers::pi / 180.0), 0.0};
    if (u.length() < 0.5) return;  // coinciding points of an aligned dimension
    const Vec3 d1 = base + u * (p1 - base).dot(u);
    const Vec3 d2 = base + u * (p2 - base).dot(u);
    const double length = (d2 - d1).length();
    if (!(length > kTiny) || !std::isfinite(length)) return;
    out.measurement = length;
    const double f = v.factor();
    const Vec3 along = (d2 - d1).unit();

    // Extension lines from the measured points to just past the dimension line.
    auto extension = [&](const Vec3& from, const Vec3& to) {
        Vec3 n = (to - from).unit();
        if (n.length() < 0.5) n = left_of(along);
        paint.line(from + n * (v.exo * f), to + n * (v.exe * f), v.clre);
    };
    if (v.se1 == 0) extension(p1, d1);
    if (v.se2 == 0) extension(p2, d2);

    const bool ticks = v.tsz > 0.0;
    const std::string& blk1 = v.sah != 0 ? v.blk1 : v.blk;
    const std::string& blk2 = v.sah != 0 ? v.blk2 : v.blk;
    paint.arrow(d1, along * -1.0, blk1);
    paint.arrow(d2, along, blk2);

    // Text readable from below or from the right.
    Vec3 reading = along;
    if (reading.x < -kTiny || (std::abs(reading.x) <= kTiny && reading.y < 0.0)) reading = reading * -1.0;
    const bool horizontal = v.tih != 0;
    const double angle = horizontal ? 0.0 : std::atan2(reading.y, reading.x);
    const std::string user = dxf::first_value(dim, 1).value_or("");
    const std::string shown = dimension_text(user, format_dimension_length(length, v));
    const Vec3 mid = (d1 + d2) * 0.5;
    const double height = v.txt * f;
    Vec3 at = mid;
    if (v.tad != 0) at = mid + left_of(reading) * (height / 2.0 + std::abs(v.gap) * f);

    const double cut = ticks ? 0.0 : v.asz * f;
    const Vec3 a = d1 + along * cut;
    const Vec3 b = d2 - along * cut;
    if (v.tad == 0 && !shown.empty()) {
        const double half = (horizontal ? 0.0 : text_width(shown, height) / 2.0) + std::abs(v.gap) * f;
        const Vec3 left = mid - along * half;
        const Vec3 right = mid + along * half;
        if (v.sd1 == 0 && (left - a).dot(along) > kTiny) paint.line(a, left, v.clrd);
        if (v.sd2 == 0 && (b - right).dot(along) > kTiny) paint.line(right, b, v.clrd);
    } else if (v.sd1 == 0 || v.sd2 == 0) {
        paint.line(v.sd1 == 0 ? a : mid, v.sd2 == 0 ? b : mid, v.clrd);
    }
    paint.text(at, angle, shown);
}

}  // namespace

DimensionPicture render_dimension(const dxf::TagList& dim, const DimensionVariables& vars, bool r12) {
    DimensionPicture out;
    Painter paint(vars, r12, out);
    const int type = static_cast<int>(dxf::int_or(dim, 70) & 7);
    if (type == 0 || type == 1) render_linear(dim, type == 1, vars, paint, out);
    for (int code : {10, 13, 14}) {
        const Vec3 p = dxf::point_or(dim, code);
        if (p.finite() && (code == 10 || dxf::has_tag(dim, code))) paint.defpoint(p);
    }
    return out;
}

}  // namespace host
