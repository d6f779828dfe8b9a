// The dimension records' text frames and block lines filed by the cells of
// the XY plane they cover, once for the texts' lookups and once, grown by
// each record's pick tolerance, for the points'. A text's frame meets a dimension only where the
// boxes of the two come near: the frames overlap only where their boxes do,
// and a frame corner lands on a block line only within the frame's margin
// (plus what the span test of the line lets pass beyond its ends) of the
// line's box. The records between two near ones are passed with the loop
// gates the walk over all records would pass for them.
#include "dimensions/records/dimension_text_index.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dimensions/frames/text_frames.h"
#include "dimensions/records/dimension_lookups.h"
#include "foundation/geometry/box_grid.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// The walk tests the four corners of the text's frame on every dimension
// whose frame it does not overlap.
constexpr std::int64_t kCornerGates = 4;
// Frames that touch exactly may come out apart in their boxes by rounding.
constexpr double kRoundingSlack = 1e-9;

struct Box {
    Vec3 lo{};
    Vec3 hi{};
};

// The box of the points on the XY plane (z dropped: the tests are made in
// space, so points apart in z only are near on the plane).
Box flat_box(const Vec3* points, int n) {
    Box b{{points[0].x, points[0].y, 0.0}, {points[0].x, points[0].y, 0.0}};
    for (int k = 1; k < n; ++k) {
        b.lo.x = std::min(b.lo.x, points[k].x);
        b.lo.y = std::min(b.lo.y, points[k].y);
        b.hi.x = std::max(b.hi.x, points[k].x);
        b.hi.y = std::max(b.hi.y, points[k].y);
    }
    return b;
}

Box grown(Box b, double by) { return {{b.lo.x - by, b.lo.y - by, 0.0}, {b.hi.x + by, b.hi.y + by, 0.0}}; }

double largest_coordinate(const Box& b) {
    return std::max({std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.hi.x), std::fabs(b.hi.y)});
}

bool is_dimension(std::int32_t i) {
    const EntityRecord* r = entity_record(i);
    return r != nullptr && entity_kind(i) == EntityKind::DIMENSION;
}

// Twice the average side of the boxes box_of(i, &box) gives for the
// dimension records (the side of a square cell most boxes cover one to four
// of), or 1 without any.
template <class BoxOf>
double dimension_cell_edge(BoxOf box_of) {
    double sides = 0.0;
    std::int32_t boxed = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        Box b;
        if (!is_dimension(i) || !box_of(i, &b)) continue;
        const double side = std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y);
        if (!std::isfinite(side)) continue;
        sides += side;
        ++boxed;
    }
    return boxed > 0 && sides > 0.0 ? 2.0 * sides / boxed : 1.0;
}

// Hands the box of each of the record's block lines to `take`.
template <class Take>
void for_each_block_line(std::int32_t i, Take take) {
    const EntityRecord& r = *entity_record(i);
    if (r.vertices.vertex_points == nullptr || r.vertices.vertex_points_2 == nullptr) return;
    for (std::int32_t j = 0; j < r.vertices.vertex_count; ++j) {
        const Vec3 ends[2] = {r.vertices.vertex_points[j], r.vertices.vertex_points_2[j]};
        take(flat_box(ends, 2));
    }
}

class DimensionTextIndex {
public:
    DimensionTextIndex() : count_(entity_count()), grid_(cell_edge()) {
        dimensions_before_.assign(static_cast<std::size_t>(count_) + 2, 0);
        for (std::int32_t i = 1; i <= count_; ++i) {
            const bool dimension = is_dimension(i);
            dimensions_before_[static_cast<std::size_t>(i) + 1] =
                dimensions_before_[static_cast<std::size_t>(i)] + (dimension ? 1 : 0);
            if (dimension) file(i);
        }
    }

    bool answers(std::int32_t text_index) const {
        return entity_count() == count_ && text_index >= 1 && text_index <= count_ && !is_dimension(text_index);
    }

    std::int32_t find(std::int32_t text_index, std::int32_t* sub_code) const {
        *sub_code = kNoHit;
        Vec3 corners[4];
        const bool framed = get_text_frame_corners(text_index, corners) == 1;
        std::vector<std::int32_t> near;
        if (framed) {
            // Without a frame no record can meet the text: every record is
            // passed.
            const Box frame = flat_box(corners, 4);
            const double tau = std::max(geometry_tolerances().geometry_tolerance, 0.0);
            const double reach = get_text_frame_margin(text_index) + std::max(tau, std::sqrt(tau)) +
                                 kRoundingSlack * (1.0 + largest_coordinate(frame));
            const Box query = grown(frame, reach);
            near = grid_.near(0, query.lo, query.hi);
        }
        std::int32_t next = 1;
        for (const std::int32_t i : near) {
            if (pass_records(next, i, framed)) return 0;
            switch (test_dimension_for_text(i, text_index, sub_code)) {
                case DimensionTextStep::stop: return 0;
                case DimensionTextStep::found: return i;
                case DimensionTextStep::next: break;
            }
            next = i + 1;
        }
        pass_records(next, count_ + 1, framed);
        return 0;
    }

private:
    // The average side of the dimensions' frames, or the side of a square
    // cell of the plane the records cover when none has a frame.
    static double cell_edge() {
        return dimension_cell_edge([](std::int32_t i, Box* b) {
            Vec3 corners[4];
            if (get_text_frame_corners(i, corners) != 1) return false;
            *b = flat_box(corners, 4);
            return true;
        });
    }

    void file(std::int32_t i) {
        Vec3 corners[4];
        if (get_text_frame_corners(i, corners) == 1) {
            const Box b = flat_box(corners, 4);
            grid_.insert(i, b.lo, b.hi);
        }
        for_each_block_line(i, [&](const Box& b) { grid_.insert(i, b.lo, b.hi); });
    }

    std::int64_t dimensions_before(std::int32_t i) const { return dimensions_before_[static_cast<std::size_t>(i)]; }

    // The gates the walk passes from record `from` up to (not with) record
    // `to`: one per record, and the corner gates of every dimension when
    // the text has a frame. true when a gate asks the walk to stop.
    bool pass_records(std::int32_t from, std::int32_t to, bool framed) const {
        if (to <= from) return false;
        const std::int64_t corners = framed ? kCornerGates : 0;
        const auto gates_before = [&](std::int32_t i) {
            return static_cast<std::int64_t>(i - from) + corners * (dimensions_before(i) - dimensions_before(from));
        };
        const std::int64_t count = gates_before(to);
        const auto site_at = [&](std::int64_t k) {
            // The last record whose gates start at or before call k.
            std::int32_t lo = from;
            std::int32_t hi = to - 1;
            while (lo < hi) {
                const std::int32_t mid = lo + (hi - lo + 1) / 2;
                if (gates_before(mid) <= k)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            return k == gates_before(lo) ? kDimensionRecordSite : kDimensionCornerSite;
        };
        return pass_loop_gates(count, site_at) != 0;
    }

    std::int32_t count_ = 0;
    BoxGrid grid_;
    // dimensions_before_[i]: the dimension records among 1 .. i-1.
    std::vector<std::int64_t> dimensions_before_;
};

// The index filed while its lookups are switched on.
template <class Index>
std::unique_ptr<Index>& filed() {
    static std::unique_ptr<Index> index;
    return index;
}

// The records a point may hit: a dimension's first text box and its block
// lines, each grown by the record's pick tolerance and by what the span test
// of a line lets pass beyond its ends. A dimension the point misses costs
// the walk its record gate and, with a text box, the four corner gates of
// the box test.
class DimensionPointIndex {
public:
    DimensionPointIndex() : count_(entity_count()), grid_(cell_edge()) {
        gates_before_.assign(static_cast<std::size_t>(count_) + 2, 0);
        for (std::int32_t i = 1; i <= count_; ++i) {
            const bool boxed = is_dimension(i) && text_box(i) != nullptr;
            gates_before_[static_cast<std::size_t>(i) + 1] =
                gates_before_[static_cast<std::size_t>(i)] + 1 + (boxed ? kCornerGates : 0);
            if (is_dimension(i)) file(i);
        }
    }

    bool answers() const { return entity_count() == count_; }

    std::int32_t find(Vec3 point, std::int32_t* sub_code) const {
        const Vec3 at{point.x, point.y, 0.0};
        std::int32_t next = 1;
        for (const std::int32_t i : grid_.near(0, at, at)) {
            if (pass_records(next, i)) return 0;
            switch (test_dimension_at_point(i, point, sub_code)) {
                case DimensionTextStep::stop: return 0;
                case DimensionTextStep::found: return i;
                case DimensionTextStep::next: break;
            }
            next = i + 1;
        }
        pass_records(next, count_ + 1);
        return 0;
    }

private:
    static const TextLineBox* text_box(std::int32_t i) {
        const EntityRecord& r = *entity_record(i);
        return r.text.text_box_count >= 1 && r.text.text_boxes != nullptr ? &r.text.text_boxes[0] : nullptr;
    }

    // The average side of the dimensions' text boxes, or 1 without any.
    static double cell_edge() {
        return dimension_cell_edge([](std::int32_t i, Box* b) {
            const TextLineBox* box = text_box(i);
            if (box == nullptr) return false;
            *b = flat_box(box->corners, 4);
            return true;
        });
    }

    void file(std::int32_t i) {
        const double tau = std::max(geometry_tolerances().geometry_tolerance, 0.0);
        const double reach = dimension_pick_tolerance(i) + std::max(tau, std::sqrt(tau));
        const auto insert = [&](const Box& b) {
            const Box wide = grown(b, reach + kRoundingSlack * (1.0 + largest_coordinate(b)));
            grid_.insert(i, wide.lo, wide.hi);
        };
        if (const TextLineBox* box = text_box(i)) insert(flat_box(box->corners, 4));
        for_each_block_line(i, insert);
    }

    // The gates the walk passes from record `from` up to (not with) record
    // `to`, all at the record site; true when a gate asks the walk to stop.
    // A stop at a corner gate ends only the box test: the walk goes on to
    // the next record, whose own gate stops it.
    bool pass_records(std::int32_t from, std::int32_t to) const {
        if (to <= from) return false;
        const std::int64_t start = gates_before_[static_cast<std::size_t>(from)];
        std::int64_t passed = 0;
        if (pass_loop_gates(kDimensionRecordSite, gates_before_[static_cast<std::size_t>(to)] - start, &passed) == 0)
            return false;
        const std::int64_t stopped = start + passed - 1;
        const auto record_start = std::upper_bound(gates_before_.begin() + from, gates_before_.begin() + to, stopped);
        const auto record = static_cast<std::int32_t>(record_start - gates_before_.begin()) - 1;
        if (stopped != gates_before_[static_cast<std::size_t>(record)] && record < count_)
            check_loop_break(kDimensionRecordSite);
        return true;
    }

    std::int32_t count_ = 0;
    BoxGrid grid_;
    // gates_before_[i]: the gates the walk passes for records 1 .. i-1.
    std::vector<std::int64_t> gates_before_;
};

}  // namespace

void index_dimension_points(bool on) {
    filed<DimensionPointIndex>().reset();
    if (on) filed<DimensionPointIndex>() = std::make_unique<DimensionPointIndex>();
}

bool find_dimension_at_point_indexed(Vec3 point, std::int32_t* sub_code, std::int32_t* found) {
    const DimensionPointIndex* index = filed<DimensionPointIndex>().get();
    if (index == nullptr || !index->answers()) return false;
    *found = index->find(point, sub_code);
    return true;
}

void index_dimension_texts(bool on) {
    filed<DimensionTextIndex>().reset();
    if (on) filed<DimensionTextIndex>() = std::make_unique<DimensionTextIndex>();
}

bool find_dimension_for_text_indexed(std::int32_t text_index, std::int32_t* sub_code, std::int32_t* found) {
    const DimensionTextIndex* index = filed<DimensionTextIndex>().get();
    if (index == nullptr || !index->answers(text_index)) return false;
    *found = index->find(text_index, sub_code);
    return true;
}

}  // namespace kv
