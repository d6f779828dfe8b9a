#include "constraints/features/pulley_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "constraints/relations/centre_cells.h"
#include "constraints/relations/plane_distance_index.h"
#include "constraints/tangency/plane_tangent.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Entries by list position with a value each: how many of the positions in
// a span hold a value in a band, from sorted runs of the values over a
// segment tree of the positions. The runs lie one after another in one
// array (node k's from start_[k] to start_[k + 1]), so that a counter costs
// a few allocations however many entries it holds.
class BandCounter {
public:
    BandCounter() = default;

    // The entries in ascending position order.
    explicit BandCounter(const std::vector<std::pair<std::int32_t, double>>& entries) {
        leaves_ = entries.size();
        positions_.reserve(leaves_);
        for (const auto& [position, value] : entries) positions_.push_back(position);
        // Node k (1 <= k < 2 * leaves) holds the values of its two children,
        // a leaf (k >= leaves) the value of entry k - leaves. The children of
        // a node come after it, so the sizes are summed from the last node.
        std::vector<std::size_t> size(2 * leaves_, 1);
        for (std::size_t k = leaves_ - 1; k >= 1 && leaves_ > 1; --k) size[k] = size[2 * k] + size[2 * k + 1];
        start_.assign(2 * leaves_ + 1, 0);
        for (std::size_t k = 1; k < 2 * leaves_; ++k) start_[k + 1] = start_[k] + size[k];
        values_.resize(start_[2 * leaves_]);
        for (std::size_t k = 0; k < leaves_; ++k) values_[start_[leaves_ + k]] = entries[k].second;
        for (std::size_t k = leaves_ - 1; k >= 1 && leaves_ > 1; --k) {
            const auto a = run(2 * k), b = run(2 * k + 1);
            std::merge(a.first, a.second, b.first, b.second, values_.begin() + static_cast<std::ptrdiff_t>(start_[k]));
        }
    }

    // Entries at positions first..last with a value in [lo, hi].
    std::int64_t count(std::int32_t first, std::int32_t last, double lo, double hi) const {
        auto l = static_cast<std::size_t>(std::lower_bound(positions_.begin(), positions_.end(), first) -
                                          positions_.begin());
        auto r =
            static_cast<std::size_t>(std::upper_bound(positions_.begin(), positions_.end(), last) - positions_.begin());
        if (l >= r) return 0;
        if (lo == -kInfinity && hi == kInfinity) return static_cast<std::int64_t>(r - l);
        std::int64_t n = 0;
        const auto in_band = [&](std::size_t k) {
            const auto [begin, end] = run(k);
            return std::upper_bound(begin, end, hi) - std::lower_bound(begin, end, lo);
        };
        for (l += leaves_, r += leaves_; l < r; l >>= 1, r >>= 1) {
            if ((l & 1) != 0) n += in_band(l++);
            if ((r & 1) != 0) n += in_band(--r);
        }
        return n;
    }

private:
    using Run = std::pair<std::vector<double>::const_iterator, std::vector<double>::const_iterator>;
    Run run(std::size_t k) const {
        return {values_.begin() + static_cast<std::ptrdiff_t>(start_[k]),
                values_.begin() + static_cast<std::ptrdiff_t>(start_[k + 1])};
    }

    std::size_t leaves_ = 0;
    std::vector<std::int32_t> positions_;
    std::vector<std::size_t> start_;
    std::vector<double> values_;
};

using Fine = CentreCell;
using FineHash = CentreCellHash;

using Cell = PlaneCell;
using CellHash = PlaneCellHash;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

struct PulleyPairs::State {
    bool ready = false;
    bool parallel = false;
    double tol = 0.0;
    double cell = 0.0;
    std::int32_t count = 0;
    std::vector<double> radius;  // stored, by position
    std::vector<Vec3> centre;    // stored, by position
    std::vector<std::int32_t> cluster_of;
    std::vector<double> sorted_radii;
    BandCounter all;
    // Clusters of up to this many members are counted member by member.
    static constexpr std::size_t kFewMembers = 16;
    struct Cluster {
        Fine cell{};
        std::vector<std::pair<std::int32_t, double>> members;  // position, radius; by position
        BandCounter counter;                                   // only past kFewMembers
    };
    std::vector<Cluster> clusters;
    std::unordered_map<Cell, std::vector<std::int32_t>, CellHash> grid;  // clusters by centre
    std::vector<std::vector<std::int32_t>> tangents;                     // plane positions by cylinder
    std::vector<std::vector<std::int32_t>> partners;
    std::vector<std::int32_t> taken_out;
    const std::vector<std::int32_t> none;

    std::int64_t cell_index(double v) const { return static_cast<std::int64_t>(std::floor(v / cell)); }
    Fine fine_cell(Vec3 p) const {
        const double fine = tol / 3.0;
        return Fine{static_cast<std::int64_t>(std::floor(p.x / fine)),
                    static_cast<std::int64_t>(std::floor(p.y / fine)),
                    static_cast<std::int64_t>(std::floor(p.z / fine))};
    }

    // The radii within the tolerance of r as a band of values: the radii
    // whose difference from r is at most the tolerance lie together in
    // sorted order.
    std::pair<double, double> near_band(double r) const {
        const auto first = std::partition_point(sorted_radii.begin(), sorted_radii.end(),
                                                [&](double v) { return v < r && !(std::fabs(r - v) <= tol); });
        const auto end = std::partition_point(first, sorted_radii.end(),
                                              [&](double v) { return !(v > r && !(std::fabs(r - v) <= tol)); });
        return {*first, *(end - 1)};
    }

    bool pairs_with(std::int32_t i, std::int32_t j) const {
        return parallel && !(std::fabs(radius[i] - radius[j]) <= tol) &&
               points_equal_tol(centre[i], centre[j], tol) != 1;
    }

    bool build(std::int32_t n, const ObjectRef* cylinders, std::int32_t plane_count, const ObjectRef* planes);
    bool find_candidates(std::int32_t plane_count);
};

bool PulleyPairs::State::build(std::int32_t n, const ObjectRef* cylinders, std::int32_t plane_count,
                               const ObjectRef* planes) {
    tol = geometry_tolerances().up_length;
    if (!std::isfinite(tol) || tol <= 0.0 || n < 1) return false;
    cell = 4.0 * tol;
    const double range = 1e12 * tol;
    count = n;
    const auto size = static_cast<std::size_t>(n) + 1;
    radius.assign(size, 0.0);
    centre.assign(size, Vec3{});
    cluster_of.assign(size, -1);
    Vec3 axis{};
    std::unordered_map<Fine, std::int32_t, FineHash> by_cell;
    std::vector<std::pair<std::int32_t, double>> entries;
    for (std::int32_t p = 1; p <= n; ++p) {
        if (object_type(cylinders[p]) != ModelType::CYLINDER) return false;
        const CylinderRecord c = stored_cylinder(cylinders[p]);
        if (p == 1) axis = c.axis.direction;
        const Vec3 d = c.axis.direction;
        if (!(d.x == axis.x && d.y == axis.y && d.z == axis.z)) return false;
        const Vec3 at = c.axis.point;
        if (!std::isfinite(c.radius1) || !finite(at) || std::fabs(at.x) > range || std::fabs(at.y) > range ||
            std::fabs(at.z) > range)
            return false;
        radius[p] = c.radius1;
        centre[p] = at;
        entries.emplace_back(p, c.radius1);
        const Fine key = fine_cell(at);
        const auto [slot, made] = by_cell.try_emplace(key, static_cast<std::int32_t>(clusters.size()));
        if (made) {
            clusters.push_back(Cluster{key, {}, {}});
            grid[Cell{cell_index(at.x), cell_index(at.y)}].push_back(slot->second);
        }
        cluster_of[p] = slot->second;
        clusters[slot->second].members.emplace_back(p, c.radius1);
    }
    parallel = directions_parallel(axis, axis, geometry_tolerances().angle_sine) == 1;
    all = BandCounter(entries);
    for (Cluster& c : clusters)
        if (c.members.size() > kFewMembers) c.counter = BandCounter(c.members);
    sorted_radii = radius;
    sorted_radii.erase(sorted_radii.begin());
    std::sort(sorted_radii.begin(), sorted_radii.end());

    // The planes tangent to each cylinder, as find_pulley_tangent_planes
    // tests them.
    tangents.assign(size, {});
    const PlaneDistanceIndex index(plane_count, planes);
    for (std::int32_t p = 1; p <= n; ++p) {
        const CylinderRecord saved = saved_cylinder(cylinders[p]);
        for (const std::int32_t q : index.within(saved.axis.point, saved.radius1 - tol, saved.radius1 + tol)) {
            if (object_type(planes[q]) == ModelType::PLANE &&
                plane_tangent_to_cylinder(111, cylinders[p], planes[q]) == 1)
                tangents[p].push_back(q);
        }
    }
    return find_candidates(plane_count);
}

// The pairs of radii apart that share two tangent planes; false when there
// are too many pairs on one plane to list.
bool PulleyPairs::State::find_candidates(std::int32_t plane_count) {
    std::vector<std::vector<std::int32_t>> on_plane(static_cast<std::size_t>(plane_count) + 1);
    for (std::int32_t p = 1; p <= count; ++p)
        for (const std::int32_t q : tangents[p]) on_plane[q].push_back(p);
    const std::int64_t budget = 64 * static_cast<std::int64_t>(count) + 4096;
    std::int64_t listed = 0;
    std::unordered_map<std::int64_t, std::int32_t> shared;
    for (std::vector<std::int32_t>& members : on_plane) {
        std::sort(members.begin(), members.end(), [&](std::int32_t a, std::int32_t b) {
            return radius[a] != radius[b] ? radius[a] < radius[b] : a < b;
        });
        for (auto a = members.begin(); a != members.end(); ++a) {
            const double r = radius[*a];
            const auto far = std::partition_point(a + 1, members.end(),
                                                  [&](std::int32_t b) { return std::fabs(radius[b] - r) <= tol; });
            for (auto b = far; b != members.end(); ++b) {
                if (++listed > budget) return false;
                const std::int64_t lo = std::min(*a, *b), hi = std::max(*a, *b);
                ++shared[lo * (static_cast<std::int64_t>(count) + 1) + hi];
            }
        }
    }
    partners.assign(static_cast<std::size_t>(count) + 1, {});
    for (const auto& [key, planes_shared] : shared) {
        if (planes_shared < 2) continue;
        const auto stride = static_cast<std::int64_t>(count) + 1;
        partners[static_cast<std::size_t>(key / stride)].push_back(static_cast<std::int32_t>(key % stride));
    }
    for (auto& p : partners) std::sort(p.begin(), p.end());
    return true;
}

PulleyPairs::PulleyPairs(std::int32_t cylinder_count, const ObjectRef* cylinders, std::int32_t plane_count,
                         const ObjectRef* planes)
    : state_(std::make_unique<State>()) {
    state_->ready = state_->build(cylinder_count, cylinders, plane_count, planes);
}

PulleyPairs::~PulleyPairs() = default;

bool PulleyPairs::ready() const { return state_->ready; }

const std::vector<std::int32_t>& PulleyPairs::partners(std::int32_t position) const {
    if (position < 1 || position > state_->count) return state_->none;
    return state_->partners[position];
}

std::vector<std::int32_t> PulleyPairs::shared_planes(std::int32_t a, std::int32_t b) const {
    std::vector<std::int32_t> out;
    const auto& ta = state_->tangents[a];
    const auto& tb = state_->tangents[b];
    std::set_intersection(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(out));
    return out;
}

std::int64_t PulleyPairs::pairing(std::int32_t i, std::int32_t first, std::int32_t last) const {
    const State& s = *state_;
    if (first > last || !s.parallel) return 0;
    if (std::find(s.taken_out.begin(), s.taken_out.end(), i) != s.taken_out.end()) return 0;
    const auto [lo, hi] = s.near_band(s.radius[i]);
    const auto apart = [&](const BandCounter& c) {
        return c.count(first, last, -kInfinity, kInfinity) - c.count(first, last, lo, hi);
    };
    const auto apart_in = [&](const State::Cluster& c) -> std::int64_t {
        if (c.members.size() > State::kFewMembers) return apart(c.counter);
        std::int64_t k = 0;
        for (const auto& [position, r] : c.members)
            if (position >= first && position <= last && !(lo <= r && r <= hi)) ++k;
        return k;
    };
    std::int64_t n = apart(s.all);
    // The cylinders about a centre within the tolerance of this one's: all
    // of a cluster next to this one's, one by one in the clusters further
    // out (a cluster is filed by its first centre, the others within a
    // third of the tolerance of it).
    const Vec3 ci = s.centre[i];
    const Fine own = s.clusters[s.cluster_of[i]].cell;
    const double reach = 2.0 * s.tol;
    const std::int64_t x0 = s.cell_index(ci.x - reach), x1 = s.cell_index(ci.x + reach);
    const std::int64_t y0 = s.cell_index(ci.y - reach), y1 = s.cell_index(ci.y + reach);
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            const auto found = s.grid.find(Cell{x, y});
            if (found == s.grid.end()) continue;
            for (const std::int32_t c : found->second) {
                const State::Cluster& cluster = s.clusters[c];
                if (cluster.cell.next_to(own)) {
                    n -= apart_in(cluster);
                    continue;
                }
                const auto& m = cluster.members;
                auto at = std::lower_bound(m.begin(), m.end(), std::make_pair(first, -kInfinity));
                for (; at != m.end() && at->first <= last; ++at) {
                    const std::int32_t j = at->first;
                    if (!(std::fabs(s.radius[i] - s.radius[j]) <= s.tol) &&
                        points_equal_tol(ci, s.centre[j], s.tol) == 1)
                        --n;
                }
            }
        }
    }
    for (const std::int32_t r : s.taken_out)
        if (r >= first && r <= last && s.pairs_with(i, r)) --n;
    return n;
}

void PulleyPairs::take_out(std::int32_t position) { state_->taken_out.push_back(position); }

}  // namespace kv
