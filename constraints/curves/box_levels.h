// Boxes in a plane by place, for walks that test one object against every
// other but only care about the ones whose boxes meet its own: a stack of
// uniform grids, each twice as coarse as the one below, every box kept in
// the finest grid where it covers at most two cells a side. Small and large
// boxes mixed, or all lying on one spot, cost a query the boxes near it
// only; a grid level whose cells the query box would outnumber is read
// whole instead.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

struct PlaneBox {
    double lo_u = 0.0, hi_u = 0.0, lo_v = 0.0, hi_v = 0.0;
};

class BoxLevels {
public:
    // Takes the boxes with their ids (each id once). A box that is not finite
    // or not ordered is answered by every query.
    void build(const std::vector<std::pair<std::int32_t, PlaneBox>>& boxes);

    // The ids, ascending, whose boxes may meet the box q: every box that
    // meets q is among them. A box q that is not finite answers every id.
    std::vector<std::int32_t> near(const PlaneBox& q) const;

private:
    struct Level {
        double cell = 1.0;
        std::int64_t last_u = 0, last_v = 0;                       // the highest cell on each axis
        std::vector<std::pair<std::int64_t, std::int32_t>> cells;  // (cell, id), sorted
        std::vector<std::int32_t> ids;                             // every id of the level
    };
    static std::int64_t cell_of(double w, double origin, double cell, std::int64_t last);
    static std::int64_t key(std::int64_t cu, std::int64_t cv);

    double origin_u_ = 0.0, origin_v_ = 0.0;
    std::vector<Level> levels_;
    std::vector<std::int32_t> always_;
    std::vector<std::int32_t> all_;
};

}  // namespace kv
