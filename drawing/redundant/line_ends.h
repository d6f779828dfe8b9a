// The ends of the lines of a merge pass by place, so that a line meets only
// the lines that could be one edge with it: two lines unite only where an
// end of one lies on the other (ends that meet, one line over another, one
// continuing the other). Lines through one point at angles within the angle
// tolerance share their cells and their directions, but not their ends.
// A line that passes near many ends (the union of a long row of lines) is
// not filed under each of them but kept with the long segments, which a
// search asks by the end's place; a search meets only points that end a
// line later in the table than the one searched for.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "drawing/redundant/segment_levels.h"
#include "foundation/geometry/axes.h"

namespace kv {

class LineEnds {
public:
    using Lists = std::vector<const std::vector<std::int32_t>*>;

    // The lines (record index, value) filed by their ends; `reach` is how
    // far an end may lie from a segment and the two still unite. Without a
    // finite reach the ends are not filed and no lists are given.
    LineEnds(const std::vector<std::pair<std::int32_t, LineValue>>& lines, double reach);

    bool usable() const { return usable_; }

    // Ascending lists of record indices that together hold every line that
    // has an end within reach of the segment of record `index` (value `l`)
    // or whose segment passes within reach of an end of it; false when the
    // line's ends are not known (the lines are then met otherwise). Only
    // records after `index` are meant: lists may hold others. A list may
    // point into this object's own store, valid until the next call.
    bool lists(std::int32_t index, const LineValue& l, Lists& out);

    // Record `into` took `value`, the union of its line and record `from`'s:
    // the ends of a union are ends of the two, so the record is filed under
    // those of their ends that it now has, and record `from` is met by no
    // search for a long segment any more.
    void merged(std::int32_t from, std::int32_t into, const LineValue& value);

private:
    struct Node {
        Vec3 lo, hi;
        std::uint32_t from = 0, to = 0;  // points order[from, to)
        std::int32_t left = -1, right = -1, parent = -1;
        std::int32_t latest = 0;  // the latest line ending at a point below
    };
    using Ends = std::array<std::int32_t, 2>;

    std::int32_t point_of(Vec3 p);
    std::int32_t build(std::uint32_t from, std::uint32_t to, std::int32_t parent);
    // The points within reach of the segment a..a+d that end a line after
    // `after`; once more than `most` are found the search stops.
    void near(Vec3 a, Vec3 d, std::int32_t after, std::size_t most, std::vector<std::int32_t>& out) const;
    void file_segment(std::int32_t index, const LineValue& l);
    // The end points of record `index`, null when they are not known.
    const Ends* ends_of(std::int32_t index) const;
    void set_ends(std::int32_t index, Ends ends);
    // Record `index` now ends at point p.
    void own(std::int32_t p, std::int32_t index);

    bool usable_ = false;
    double reach_ = 0.0;
    double slack_ = 0.0;  // how far a rounding may move an end
    std::vector<Vec3> points_;
    std::vector<std::vector<std::int32_t>> owners_;      // lines that end at the point
    std::vector<std::vector<std::int32_t>> near_lines_;  // lines whose segment passes near it
    std::vector<Ends> ends_;                             // a line's end points by record, -1 unknown
    std::vector<std::int32_t> apart_;                    // lines met by every search
    std::vector<std::uint32_t> order_;
    std::vector<Node> nodes_;
    std::vector<std::int32_t> leaf_of_;       // a point's leaf in the tree
    std::vector<std::uint32_t> position_of_;  // a point's place in order_
    // By place in order_, side by side for the leaves' walk: the latest
    // line ending at the point, and the point.
    std::vector<std::int32_t> latest_at_;
    std::vector<Vec3> point_at_;
    SegmentLevels long_{1.0, 0.0};     // lines passing near many points
    std::vector<std::int32_t> found_;  // the long lines a search met
};

}  // namespace kv
