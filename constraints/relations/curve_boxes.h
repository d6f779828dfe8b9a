// The drawn lines, arcs and circles of the entity table by place: each
// curve's bounding box in the XY plane, kept in a uniform grid, so that a
// walk looking for the curves an end point may lie on tests only the curves
// whose box holds the point instead of every entity.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "foundation/geometry/vectors.h"

namespace kv {

// How the lines too long for the grid find the known points near them: the
// points are gathered from a tree of point boxes, only those the segment
// passes close by, or the whole segment is stepped through the point grid a
// cell at a time. Both take the same points for the same lines. Arcs are
// stepped round the grid; by_tree also takes the points of many arcs about
// one centre by their distance from it.
enum class LongLineMatch { by_tree, by_steps };

// The ring about an arc's centre in the XY plane that holds every point of
// its ellipse (of which the arc is a part) and its three stored points.
struct CurveRing {
    double cx = 0.0, cy = 0.0, inner = 0.0, outer = 0.0;
    std::array<Vec3, 3> points{};  // start, mid, end
    // Whether the point lies within the ring, or within `grow` of a stored
    // point.
    bool holds(const Vec3& p, double grow) const;
};

class CurveBoxes {
public:
    // The boxes of the LINE, X_LINE, RAY_LINE, ARC and CIRCLE records now in
    // the entity table, each grown by `margin` on every side; the curves too
    // long for the grid are matched to the `known` points once.
    void build(double margin, std::span<const Vec3> known = {}, LongLineMatch match = LongLineMatch::by_tree);

    // The table indices (ascending) of the curves whose grown box holds one
    // of the points (and for an arc or circle, whose ring grown by the margin
    // holds it too), together with every index the boxes cannot answer for:
    // curves without a finite box, boxes too wide for the grid, and records
    // added to the table after the build (up to `last_index`). A curve too
    // long for the grid comes for a point given to the build (the very same
    // coordinates) only when the point lies within the margin of it (of an
    // arc's whole ellipse), and for any other point always. Any curve an end
    // point lies on within the margin is among them.
    std::vector<std::int32_t> near(std::span<const Vec3> points, std::int32_t last_index) const;

private:
    struct Box {
        double lo_x = 0.0, lo_y = 0.0, hi_x = 0.0, hi_y = 0.0;
        std::int32_t ring = -1;  // its arc's ring in rings_; -1 for none
    };
    std::int64_t cell_key(std::int64_t cx, std::int64_t cy) const;
    std::int64_t cell_of(double v, double origin) const;
    void match_long_curves(std::span<const Vec3> known, double margin, LongLineMatch match);
    const std::vector<std::int32_t>* long_curves_near(const Vec3& p) const;

    std::int32_t built_count_ = 0;
    double margin_ = 0.0;
    double origin_x_ = 0.0, origin_y_ = 0.0, cell_ = 1.0;
    std::vector<Box> boxes_;                                    // by table index; index 0 unused
    std::vector<bool> boxed_;                                   // whether boxes_[i] holds a curve
    std::vector<CurveRing> rings_;                              // of the boxed arcs, grown by the margin
    std::vector<std::pair<std::int64_t, std::int32_t>> cells_;  // (cell, index), sorted
    std::vector<std::int32_t> always_;                          // indices every query answers
    std::vector<std::int32_t> long_curves_;                     // curves too long for the grid
    std::vector<Vec3> known_;                                   // the known points, sorted
    std::vector<std::vector<std::int32_t>> known_lines_;        // per known point, its long curves
};

}  // namespace kv
