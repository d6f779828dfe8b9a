/*
 * Sorts the boxes of table records into a uniform grid and answers which of them meet a query box.
 * A build asks the callback for each record's box, sizes the cells from the extent of those boxes,
 * and lists every record under each cell it touches. Records that cannot be gridded go to a
 * separate list that joins every answer. A query reads the cells under its box, tests the boxes
 * found there and adds the records that came after the build. Answers reflect the boxes as they
 * were at the last build, so a box that changes later needs a new one.
 */
#include "constraints/relations/entity_boxes.h"

#include <algorithm>
#include <cmath>

#include "model/entity_table.h"

namespace kv {

namespace {

// A box wider than this many cells is answered by every query rather than
// filling the grid.
constexpr std::int64_t kWidestBox = 64;

// A box with its ends reversed fails as well, while a box of zero size passes.
bool finite_box(const XYBox& b) {
    return std::isfinite(b.lo_x) && std::isfinite(b.lo_y) && std::isfinite(b.hi_x) && std::isfinite(b.hi_y) &&
           b.lo_x <= b.hi_x && b.lo_y <= b.hi_y;
}

}  // namespace

// Clamps into the grid, and compares as a double before the cast so that a huge value never
// reaches the integer conversion. A value that is not a number lands in cell 0.
std::int64_t EntityBoxes::cell_of(double v, double origin, std::int64_t cells) const {
    const double c = std::floor((v - origin) / cell_);
    if (!(c > 0.0)) return 0;
    if (c >= static_cast<double>(cells - 1)) return cells - 1;
    return static_cast<std::int64_t>(c);
}

void EntityBoxes::build(const BoxOf& box_of, double margin) {
    built_count_ = entity_count();
    // Skipped and ungridded records leave an unused box in their slot, so a table index can be
    // used directly.
    boxes_.assign(static_cast<std::size_t>(built_count_) + 1, XYBox{});
    cell_start_.clear();
    cell_items_.clear();
    wide_.clear();
    columns_ = rows_ = 0;
    std::vector<std::int32_t> boxed;
    double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL;
    for (std::int32_t i = 1; i <= built_count_; ++i) {
        XYBox b{};
        const BoxAnswer answer = entity_record(i) == nullptr ? BoxAnswer::Skip : box_of(i, &b);
        if (answer == BoxAnswer::Skip) continue;
        if (answer == BoxAnswer::Always || !finite_box(b)) {
            wide_.push_back(i);
            continue;
        }
        // Only the stored boxes grow; a query box is used as it is given.
        b = XYBox{b.lo_x - margin, b.lo_y - margin, b.hi_x + margin, b.hi_y + margin};
        boxes_[static_cast<std::size_t>(i)] = b;
        lo_x = std::min(lo_x, b.lo_x);
        lo_y = std::min(lo_y, b.lo_y);
        hi_x = std::max(hi_x, b.hi_x);
        hi_y = std::max(hi_y, b.hi_y);
        boxed.push_back(i);
    }
    // With no columns, a query answers from wide_ and the later records alone.
    if (boxed.empty()) return;
    // About one cell per record over the extent of the boxes (a row of cells
    // when they lie along one axis).
    const double w = hi_x - lo_x, h = hi_y - lo_y;
    const double n = static_cast<double>(boxed.size());
    // For 4 boxes over w = 100 and h = 0 the square root is zero and the second term gives 25:
    // five columns in one row, if the margin is smaller.
    cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, margin, 1e-12});
    origin_x_ = lo_x;
    origin_y_ = lo_y;
    columns_ = static_cast<std::int64_t>(std::floor(w / cell_)) + 1;
    rows_ = static_cast<std::int64_t>(std::floor(h / cell_)) + 1;
    // The cells of each box are counted, then filled: the records go in
    // ascending table order, so each cell lists its records ascending.
    struct Span {
        std::int64_t x0, x1, y0, y1;
    };
    const auto span_of = [&](const XYBox& b) {
        return Span{cell_of(b.lo_x, origin_x_, columns_), cell_of(b.hi_x, origin_x_, columns_),
                    cell_of(b.lo_y, origin_y_, rows_), cell_of(b.hi_y, origin_y_, rows_)};
    };
    cell_start_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    std::vector<std::int32_t> gridded;
    gridded.reserve(boxed.size());
    for (const std::int32_t i : boxed) {
        const Span c = span_of(boxes_[static_cast<std::size_t>(i)]);
        // A box over 8 by 8 cells is still gridded; one over 9 by 8 makes 72 and goes to wide_.
        if ((c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kWidestBox) {
            wide_.push_back(i);
            continue;
        }
        gridded.push_back(i);
        for (std::int64_t cy = c.y0; cy <= c.y1; ++cy)
            for (std::int64_t cx = c.x0; cx <= c.x1; ++cx)
                ++cell_start_[static_cast<std::size_t>(cy * columns_ + cx) + 1];
    }
    // Boxes found too wide were added after the first pass, out of index order.
    std::sort(wide_.begin(), wide_.end());
    for (std::size_t k = 1; k < cell_start_.size(); ++k) cell_start_[k] += cell_start_[k - 1];
    cell_items_.resize(static_cast<std::size_t>(cell_start_.back()));
    // A separate write position per cell, so that cell_start_ keeps the starts that queries read.
    std::vector<std::int32_t> next(cell_start_.begin(), cell_start_.end() - 1);
    for (const std::int32_t i : gridded) {
        // Must give the same cells as the counting pass, or records would run into the next cell's
        // entries.
        const Span c = span_of(boxes_[static_cast<std::size_t>(i)]);
        for (std::int64_t cy = c.y0; cy <= c.y1; ++cy)
            for (std::int64_t cx = c.x0; cx <= c.x1; ++cx)
                cell_items_[static_cast<std::size_t>(next[static_cast<std::size_t>(cy * columns_ + cx)]++)] = i;
    }
}

std::vector<std::int32_t> EntityBoxes::meeting(const XYBox& box, std::int32_t last_index) const {
    std::vector<std::int32_t> out;
    if (!finite_box(box)) {
        // This includes indices the callback skipped.
        for (std::int32_t i = 1; i <= last_index; ++i) out.push_back(i);
        return out;
    }
    out = wide_;
    if (columns_ > 0) {
        // Since cell_of clamps, a distant box would otherwise walk the edge cells for nothing.
        const bool apart = box.hi_x < origin_x_ || box.hi_y < origin_y_ ||
                           box.lo_x > origin_x_ + static_cast<double>(columns_) * cell_ ||
                           box.lo_y > origin_y_ + static_cast<double>(rows_) * cell_;
        if (!apart) {
            const std::int64_t x0 = cell_of(box.lo_x, origin_x_, columns_), x1 = cell_of(box.hi_x, origin_x_, columns_);
            const std::int64_t y0 = cell_of(box.lo_y, origin_y_, rows_), y1 = cell_of(box.hi_y, origin_y_, rows_);
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                for (std::int64_t cx = x0; cx <= x1; ++cx) {
                    const auto k = static_cast<std::size_t>(cy * columns_ + cx);
                    for (std::int32_t j = cell_start_[k]; j < cell_start_[k + 1]; ++j) {
                        const std::int32_t i = cell_items_[static_cast<std::size_t>(j)];
                        const XYBox& b = boxes_[static_cast<std::size_t>(i)];
                        // Boxes that only touch count as meeting.
                        if (b.lo_x <= box.hi_x && box.lo_x <= b.hi_x && b.lo_y <= box.hi_y && box.lo_y <= b.hi_y)
                            out.push_back(i);
                    }
                }
            }
        }
    }
    for (std::int32_t i = built_count_ + 1; i <= last_index; ++i) out.push_back(i);
    std::sort(out.begin(), out.end());
    // A record listed in several cells is found once per cell.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
