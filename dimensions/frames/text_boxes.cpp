// The layout of a dimension's plain text lines, the measure of its
// multiline text and the box each gives the dimension's text.
#include "dimensions/frames/text_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "dimensions/frames/text_frames.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/host_layer/ads_tools.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_units.h"
#include "model/entity_table.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kTextListSite = 91;
constexpr double kAcrossSnap = 0.0001;
constexpr double kEstimatePerCharacter = 0.932;

// The boxes of the record's text, or an empty span for a bad index or a
// record without boxes.
struct Boxes {
    TextLineBox* boxes = nullptr;
    std::int32_t count = 0;
};

Boxes boxes_of(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    if (r == nullptr || r->text.text_boxes == nullptr || r->text.text_box_count < 1) return {};
    return {r->text.text_boxes, r->text.text_box_count};
}

double box_height(const TextLineBox& box) { return point_distance(box.corners[0], box.corners[3]); }

// The plane through the point with the unit normal of the vector.
PlaneValue plane_through(Vec3 point, Vec3 normal) { return PlaneValue{point, vec_normalize(normal)}; }

// The box around lines that lie between the four planes, in the plane of the
// dimension; false when the record has no plane or two of the planes meet
// the dimension's plane in no single point.
bool box_between(std::int32_t index, const PlaneValue& left, const PlaneValue& bottom, const PlaneValue& right,
                 const PlaneValue& top, TextLineBox* out) {
    EntityRecord* r = entity_record(index);
    PlaneValue plane{};
    if (r == nullptr || get_plane(&r->dimension_plane, &plane) != 1) return false;
    const PlaneValue* sides[4][2] = {{&left, &bottom}, {&bottom, &right}, {&right, &top}, {&top, &left}};
    TextLineBox box{};
    for (int k = 0; k < 4; ++k) {
        std::int32_t found = 0;
        box.corners[k] = three_plane_intersection(*sides[k][0], *sides[k][1], plane, &found);
        if (found != 1) return false;
    }
    *out = box;
    return true;
}

}  // namespace

std::vector<LineRecord> layout_text_lines(std::int32_t index, std::int32_t line_count) {
    const Boxes text = boxes_of(index);
    const std::int32_t n = std::min(line_count, text.count);
    if (n < 1) return {};
    const TextLineBox& first = text.boxes[0];
    std::vector<LineRecord> records;
    records.push_back({0, box_height(first), 0.0, 0.0});
    if (n == 1) return records;

    const Vec3 u = vec_normalize(vec_sub(first.corners[1], first.corners[0]));
    const Vec3 v = vec_normalize(vec_sub(first.corners[3], first.corners[0]));
    for (std::int32_t i = 1; i < n; ++i) {
        const TextLineBox& box = text.boxes[i];
        const Vec3 offset = vec_sub(box.corners[0], first.corners[0]);
        double across = vec_dot(offset, v);
        if (std::fabs(across) < kAcrossSnap) across = 0.0;
        records.push_back({i, box_height(box), vec_dot(offset, u), across});
    }

    // Lowest and highest line, then leftmost and rightmost: each plane
    // takes the normal of its own line's box.
    std::stable_sort(records.begin(), records.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.across < b.across; });
    const TextLineBox& lowest = text.boxes[records.front().line];
    const TextLineBox& highest = text.boxes[records.back().line];
    const PlaneValue bottom = plane_through(lowest.corners[0], vec_sub(lowest.corners[3], lowest.corners[0]));
    const PlaneValue top = plane_through(highest.corners[3], vec_sub(highest.corners[3], highest.corners[0]));

    std::stable_sort(records.begin(), records.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.along < b.along; });
    const TextLineBox& leftmost = text.boxes[records.front().line];
    const TextLineBox& rightmost = text.boxes[records.back().line];
    const PlaneValue left = plane_through(leftmost.corners[0], vec_sub(leftmost.corners[1], leftmost.corners[0]));
    const PlaneValue right = plane_through(rightmost.corners[1], vec_sub(rightmost.corners[1], rightmost.corners[0]));

    // Where the planes give no box the first line keeps its own.
    TextLineBox around{};
    if (box_between(index, left, bottom, right, top, &around)) text.boxes[0] = around;
    return records;
}

void parse_mtext_dimension_text(std::int32_t index, const std::vector<std::string>& lines) {
    const Boxes text = boxes_of(index);
    if (lines.empty() || text.count < 1) return;
    const Vec3 c0 = text.boxes[0].corners[0];
    const Vec3 c1 = text.boxes[0].corners[1];
    const Vec3 c2 = text.boxes[0].corners[2];
    const Vec3 c3 = text.boxes[0].corners[3];

    const DimensionVariables* variables = dimension_variables(index);
    const std::string style = variables != nullptr && variables->DIMTXSTY ? *variables->DIMTXSTY : std::string{};
    double width = 0.0;
    double height = 0.0;
    double factor = 1.0;
    if (measure_mtext(style, lines.front(), &width, &height) == 1) {
        factor = dimension_dimtxt_scaled(index);
    } else {
        width = point_distance(c0, c1);
        height = point_distance(c0, c3);
    }
    const double gap = std::fabs(dimension_dimgap_scaled(index));
    width = factor * width + 2.0 * gap;
    height = factor * height + 2.0 * gap;

    const Vec3 u = vec_normalize(vec_sub(c1, c0));
    const Vec3 v = vec_normalize(vec_sub(c3, c0));
    const Vec3 centre = midpoint(c0, c2);
    TextLineBox box{};
    box.corners[0] = point_along(point_along(centre, v, -height / 2.0), u, -width / 2.0);
    box.corners[1] = point_along(box.corners[0], u, width);
    box.corners[2] = point_along(box.corners[1], v, height);
    box.corners[3] = point_along(box.corners[0], v, height);
    text.boxes[0] = box;
    make_text_frame(index);
}

int measure_mtext(const std::string& style, const std::string& text, double* width, double* height) {
    double w = 0.0;
    double h = 1.0;
    std::string run;
    const auto flush = [&] {
        if (run.empty()) return;
        w += text_width(0, style, run);
        run.clear();
    };
    const std::string_view all(text);
    std::size_t i = 0;
    while (i < all.size()) {
        const std::string_view at = all.substr(i);
        if (at.starts_with(';') || at.starts_with('{') || at.starts_with('}')) {
            flush();
            i += 1;
        } else if (at.starts_with("\\U+2205")) {
            w += 1.0;
            i += 7;
        } else if (at.starts_with("\\H") && all.find(';', i + 2) != std::string_view::npos) {
            // The height code runs to its ";"; without one it is plain text.
            flush();
            i = all.find(';', i + 2) + 1;
        } else if (at.starts_with("\\A1;")) {
            flush();
            i += 4;
        } else if (at.starts_with("\\S")) {
            h += 0.5;
            flush();
            i += 2;
        } else if (at.starts_with('^')) {
            // The part above the separator is not measured: the part below
            // stands in its place.
            h += 0.5;
            run.clear();
            i += 1;
        } else {
            run += all[i];
            i += 1;
        }
    }
    flush();
    *width = w;
    *height = h;
    return w > 0.0 && h > 0.0 ? 1 : 0;
}

double text_width(int mode, const std::string& style, const std::string& text) {
    if (mode == 1) return static_cast<double>(text.size()) * kEstimatePerCharacter;
    resbuf* list = style.empty() ? ads_buildlist(RTDXF0, "TEXT", 1, text.c_str(), 40, 1.0, 0)
                                 : ads_buildlist(RTDXF0, "TEXT", 1, text.c_str(), 7, style.c_str(), 40, 1.0, 0);
    ADS_tools_objget(kTextListSite, list);
    if (list == nullptr) return 0.0;
    ads_point low{0.0, 0.0, 0.0};
    ads_point high{0.0, 0.0, 0.0};
    // A text the host cannot box measures 0.
    const double width = ads_textbox(list, low, high) == RTNORM ? std::fabs(high[0] - low[0]) : 0.0;
    ADS_tools_relrb(kTextListSite, &list);
    return width;
}

}  // namespace kv
