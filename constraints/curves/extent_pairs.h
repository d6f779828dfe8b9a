// The lines and arcs of a curve list by their extents boxes, kept in a
// uniform grid, so that a pair walk can tell at once which later curves the
// touch tests' box prefilter would find apart from a curve. The boxes and
// the tolerance are those the prefilter reads, so "apart" here is exactly
// the prefilter's "apart".
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "constraints/curves/curve_list.h"

namespace kv {

class ExtentPairs {
public:
    // Takes the boxes of the list's lines and arcs. False when the prefilter
    // is off (every pair must then be tried).
    bool build(const CurveList& curves);

    // The positions after `position`, ascending, that the prefilter would not
    // find apart from it: boxes within the tolerance, and every curve without
    // a usable box (or all later positions when the curve itself has none).
    std::vector<std::int32_t> near_after(std::int32_t position) const;
    // As near_after, keeping the ARC positions only.
    std::vector<std::int32_t> near_arcs_after(std::int32_t position) const;

private:
    struct Box {
        double lo_u = 0.0, hi_u = 0.0, lo_v = 0.0, hi_v = 0.0;
    };
    std::int64_t cell_of(double w, double origin) const;
    std::int64_t cell_key(std::int64_t cu, std::int64_t cv) const;
    bool cells_of(const Box& b, std::int64_t* u0, std::int64_t* u1, std::int64_t* v0, std::int64_t* v1) const;

    std::int32_t count_ = 0;
    double origin_u_ = 0.0, origin_v_ = 0.0, cell_ = 1.0;
    std::vector<Box> boxes_;                                    // by position; slot 0 unused
    std::vector<bool> gridded_;                                 // whether boxes_[p] is in the grid
    std::vector<std::pair<std::int64_t, std::int32_t>> cells_;  // (cell, position), sorted
    std::vector<std::int32_t> always_;                          // positions every query answers
    std::vector<bool> arc_;                                     // whether position p holds an ARC
    std::vector<std::int32_t> arcs_;                            // the ARC positions, ascending
    std::vector<std::int32_t> near_kept(std::int32_t position, bool arcs_only) const;
};

}  // namespace kv
