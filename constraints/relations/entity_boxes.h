// Records of the entity table by place: a box in the XY plane per record a
// walk may need, kept in a uniform grid, so that a walk looking for the
// records near an object visits those whose box meets the object's box
// instead of every record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

struct XYBox {
    double lo_x = 0.0, lo_y = 0.0, hi_x = 0.0, hi_y = 0.0;
};

// What the box of one record says: the record is of no interest to the walk
// (Skip), it lies in the box (Boxed), or no box can answer for it (Always).
enum class BoxAnswer { Skip, Boxed, Always };

class EntityBoxes {
public:
    using BoxOf = std::function<BoxAnswer(std::int32_t index, XYBox* box)>;

    // The boxes of the records now in the table, each grown by `margin` on
    // every side.
    void build(const BoxOf& box_of, double margin);

    // The table indices (ascending) of the records whose grown box meets the
    // box, with every index no box answers for: Always records, boxes too
    // wide for the grid, and records added after the build (up to
    // `last_index`). A query box that is not finite answers every index.
    std::vector<std::int32_t> meeting(const XYBox& box, std::int32_t last_index) const;

    std::int32_t built_count() const { return built_count_; }

private:
    std::int64_t cell_of(double v, double origin, std::int64_t cells) const;

    std::int32_t built_count_ = 0;
    double origin_x_ = 0.0, origin_y_ = 0.0, cell_ = 1.0;
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<XYBox> boxes_;              // by table index; index 0 unused
    std::vector<std::int32_t> cell_start_;  // by cell, into cell_items_
    std::vector<std::int32_t> cell_items_;  // table indices, ascending per cell
    std::vector<std::int32_t> wide_;        // indices every query answers
};

}  // namespace kv
