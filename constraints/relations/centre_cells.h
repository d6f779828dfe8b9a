// Cells of centres a third of the tolerance wide, hashed: every centre of a
// cell and of the cells around it lies within the tolerance of every
// centre of the cell, so circles that share a centre (even with rounding
// noise) fall together. Coarser cells of the XY plane gather centres that
// may lie within a wider reach of each other.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace kv {

struct CentreCell {
    std::int64_t x = 0, y = 0, z = 0;
    bool operator==(const CentreCell&) const = default;
    bool next_to(const CentreCell& o) const {
        return std::llabs(x - o.x) <= 1 && std::llabs(y - o.y) <= 1 && std::llabs(z - o.z) <= 1;
    }
};

struct CentreCellHash {
    std::size_t operator()(const CentreCell& f) const noexcept {
        std::uint64_t h = static_cast<std::uint64_t>(f.x) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(f.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(f.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

// A cell of the XY plane, hashed.
struct PlaneCell {
    std::int64_t x = 0, y = 0;
    bool operator==(const PlaneCell&) const = default;
};

struct PlaneCellHash {
    std::size_t operator()(const PlaneCell& c) const noexcept {
        const auto x = static_cast<std::uint64_t>(c.x), y = static_cast<std::uint64_t>(c.y);
        return static_cast<std::size_t>(x * 0x9E3779B97F4A7C15ULL ^ (y + 0x632BE59BD9B4E019ULL + (x << 6)));
    }
};

}  // namespace kv
