// An index over cylinder axes for the nearness searches of the cylinder
// table. Cylinders whose axes share one direction (up to its sign and the
// last bits of rounding) form a family; within a family a cylinder is keyed
// by where its axis point lies across that direction and by the size of its
// radius, both quantised at the search tolerance. A search visits only the few cells around a
// position, in every family, instead of every cylinder. Records whose
// compared fields are bitwise equal share one group, so that many identical
// cylinders cost one comparison.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/geometry/cell_key.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/vectors.h"

namespace kv {

class CylinderIndex {
public:
    // Records with the same radii, circular flag, axis point and axis
    // direction, bit for bit; slots ascending.
    struct Group {
        CylinderRecord value;
        std::vector<std::int32_t> slots;
    };

    bool built() const { return built_; }
    double cell() const { return cell_; }

    // Empties the index and sets its cell size (above zero).
    void rebuild(double cell);
    // Places a slot by its value, moving it when it stood elsewhere.
    void put(std::int32_t slot, const CylinderRecord& c);
    void remove(std::int32_t slot);
    // Forgets everything: the index has to be built again before a search.
    void drop();

    // Calls visit(group) for every group that may hold a cylinder whose
    // radius differs from `radius` by at most tol in magnitude and whose
    // axis passes within tol of one of the points (within tol of the point
    // across the axis; along it anything goes), and for the groups that fit
    // no cell. A group may be visited more than once. False when the index
    // cannot answer (not built, tol wider than its cells, a point or radius
    // that is not finite, or more axis directions than it keeps apart): the
    // caller then scans the table.
    template <class Visit>
    bool near_axis(const Vec3* points, int point_count, double radius, double tol, Visit visit) const {
        if (!built_ || !(tol <= cell_) || live_families_ > kMostFamilies) return false;
        const double r = std::fabs(radius);
        const double r_reach = tol + margin(r + tol);
        std::int64_t r_lo = 0, r_hi = 0;
        if (!quantise(r - r_reach, &r_lo) || !quantise(r + r_reach, &r_hi)) return false;
        for (int i = 0; i < point_count; ++i) {
            const Vec3& p = points[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        for (const Group& g : outside_) visit(g);
        for (const Family& f : families_) {
            if (f.members == 0) continue;
            for (int i = 0; i < point_count; ++i) {
                const Vec3& p = points[i];
                const double reach = tol + margin(extent(p) + f.extent + tol);
                const double a = vec_dot(p, f.e1);
                const double b = vec_dot(p, f.e2);
                std::int64_t a_lo = 0, a_hi = 0, b_lo = 0, b_hi = 0;
                if (!quantise(a - reach, &a_lo) || !quantise(a + reach, &a_hi) || !quantise(b - reach, &b_lo) ||
                    !quantise(b + reach, &b_hi))
                    return false;
                for (std::int64_t x = a_lo; x <= a_hi; ++x)
                    for (std::int64_t y = b_lo; y <= b_hi; ++y)
                        for (std::int64_t z = r_lo; z <= r_hi; ++z) {
                            const auto it = f.cells.find(Key{x, y, z});
                            if (it == f.cells.end()) continue;
                            for (const Group& g : it->second) visit(g);
                        }
            }
        }
        return true;
    }

private:
    // More distinct axis directions than this and a search is left to the scan.
    static constexpr int kMostFamilies = 32;
    // How far (in each component) a unit direction may lie from its
    // family's direction.
    static constexpr double kFamilySpread = 1e-11;

    using Key = CellKey;
    using KeyHash = CellKeyHash;
    using Bucket = std::vector<Group>;
    struct Family {
        Vec3 direction;       // unit, its first non-zero component positive
        Vec3 e1, e2;          // across the direction
        double extent = 0.0;  // the largest |x|+|y|+|z| of an axis point placed
        std::int32_t members = 0;
        std::unordered_map<Key, Bucket, KeyHash> cells;
    };
    enum class Place : std::uint8_t { None, Cell, Outside };
    struct Entry {
        Place place = Place::None;
        std::int32_t family = -1;
        Key key{};
        CylinderRecord value{};
    };

    bool quantise(double v, std::int64_t* out) const;
    // The family of a unit direction, made when there is none; -1 for a
    // direction that is not a finite unit vector.
    std::int32_t family_of(Vec3 direction);
    Bucket* bucket_of(const Entry& e);
    static double extent(Vec3 p) { return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }
    // Room for the rounding of the projections and for the spread of the
    // directions within a family, so that a cylinder the exact test accepts
    // is never left out.
    static double margin(double scale) { return (1e-12 + 2.0 * kFamilySpread) * scale; }

    bool built_ = false;
    double cell_ = 0.0;
    std::vector<Family> families_;
    std::int32_t live_families_ = 0;
    // The families by their direction quantised at the spread.
    std::unordered_map<Key, std::int32_t, KeyHash> directions_;
    Bucket outside_;
    std::vector<Entry> entries_;  // by slot
};

// What the cylinder table tells its index.
struct CylinderPositionIndex {
    CylinderIndex index;
    void moved(std::int32_t slot, const CylinderRecord& c) { index.put(slot, c); }
    void removed(std::int32_t slot) { index.remove(slot); }
    void forget() { index.drop(); }
};

}  // namespace kv
