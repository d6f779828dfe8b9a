#include "constraints/features/pulley_pairs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <tuple>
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
// a span hold a value in a band. The values are replaced by their ranks
// among the distinct values, and the ranks kept in a wavelet matrix: one
// bit row per bit of the rank, each row the ranks stably ordered by the
// higher bits, so that a count of ranks below a bound in a span follows one
// span per row. It holds a few bits per entry and row, whatever the values.
class BandCounter {
public:
    BandCounter() = default;

    // The entries in ascending position order.
    explicit BandCounter(const std::vector<std::pair<std::int32_t, double>>& entries) {
        positions_.reserve(entries.size());
        for (const auto& [position, value] : entries) {
            positions_.push_back(position);
            distinct_.push_back(value);
        }
        std::sort(distinct_.begin(), distinct_.end());
        distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
        std::vector<std::uint32_t> ranks;
        ranks.reserve(entries.size());
        for (const auto& [position, value] : entries)
            ranks.push_back(static_cast<std::uint32_t>(std::lower_bound(distinct_.begin(), distinct_.end(), value) -
                                                       distinct_.begin()));
        while ((std::size_t{1} << levels_) < distinct_.size()) ++levels_;
        build_rows(ranks);
    }

    // Entries at positions first..last with a value in [lo, hi].
    std::int64_t count(std::int32_t first, std::int32_t last, double lo, double hi) const {
        const auto l = static_cast<std::size_t>(std::lower_bound(positions_.begin(), positions_.end(), first) -
                                                positions_.begin());
        const auto r =
            static_cast<std::size_t>(std::upper_bound(positions_.begin(), positions_.end(), last) - positions_.begin());
        if (l >= r) return 0;
        if (lo == -kInfinity && hi == kInfinity) return static_cast<std::int64_t>(r - l);
        const auto from =
            static_cast<std::size_t>(std::lower_bound(distinct_.begin(), distinct_.end(), lo) - distinct_.begin());
        const auto to =
            static_cast<std::size_t>(std::upper_bound(distinct_.begin(), distinct_.end(), hi) - distinct_.begin());
        if (from >= to) return 0;
        return below(l, r, to) - below(l, r, from);
    }

private:
    struct Row {
        std::vector<std::uint64_t> bits;
        std::vector<std::uint32_t> ones_before;  // set bits in the words before each word
        std::size_t zeros = 0;

        std::size_t zeros_before(std::size_t i) const {
            const std::size_t word = i / 64, bit = i % 64;
            std::size_t ones = ones_before[word];
            if (bit != 0) ones += static_cast<std::size_t>(std::popcount(bits[word] & ((std::uint64_t{1} << bit) - 1)));
            return i - ones;
        }
    };

    void build_rows(std::vector<std::uint32_t>& ranks) {
        const std::size_t n = ranks.size();
        std::vector<std::uint32_t> next(n);
        rows_.resize(levels_);
        for (std::size_t level = 0; level < levels_; ++level) {
            const std::size_t shift = levels_ - 1 - level;
            Row& row = rows_[level];
            row.bits.assign(n / 64 + 1, 0);
            row.ones_before.assign(n / 64 + 1, 0);
            for (std::size_t i = 0; i < n; ++i)
                if (((ranks[i] >> shift) & 1U) != 0) row.bits[i / 64] |= std::uint64_t{1} << (i % 64);
            for (std::size_t w = 1; w < row.bits.size(); ++w)
                row.ones_before[w] =
                    row.ones_before[w - 1] + static_cast<std::uint32_t>(std::popcount(row.bits[w - 1]));
            // The entries with the bit clear go first, each group in its order.
            std::size_t zeros = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (((ranks[i] >> shift) & 1U) == 0) next[zeros++] = ranks[i];
            row.zeros = zeros;
            std::size_t ones = zeros;
            for (std::size_t i = 0; i < n; ++i)
                if (((ranks[i] >> shift) & 1U) != 0) next[ones++] = ranks[i];
            ranks.swap(next);
        }
    }

    // Entries among the l-th to the (r - 1)-th with a rank below the bound.
    std::int64_t below(std::size_t l, std::size_t r, std::size_t bound) const {
        if (bound >= (std::size_t{1} << levels_)) return static_cast<std::int64_t>(r - l);
        std::int64_t n = 0;
        for (std::size_t level = 0; level < levels_ && l < r; ++level) {
            const Row& row = rows_[level];
            const std::size_t l0 = row.zeros_before(l), r0 = row.zeros_before(r);
            if (((bound >> (levels_ - 1 - level)) & 1U) != 0) {
                n += static_cast<std::int64_t>(r0 - l0);
                l = row.zeros + (l - l0);
                r = row.zeros + (r - r0);
            } else {
                l = l0;
                r = r0;
            }
        }
        return n;
    }

    std::vector<std::int32_t> positions_;
    std::vector<double> distinct_;  // the values, sorted, each once
    std::size_t levels_ = 0;        // bits of a rank
    std::vector<Row> rows_;
};

using Fine = CentreCell;
using FineHash = CentreCellHash;

using Cell = PlaneCell;
using CellHash = PlaneCellHash;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Lists by position kept one after another in one array: list k runs from
// start[k] to start[k + 1]. A list per cylinder or plane then costs no
// allocation of its own.
struct FlatLists {
    std::vector<std::size_t> start{0};
    std::vector<std::int32_t> items;

    std::span<const std::int32_t> at(std::size_t k) const {
        return {items.data() + start[k], items.data() + start[k + 1]};
    }
    std::span<std::int32_t> at(std::size_t k) { return {items.data() + start[k], items.data() + start[k + 1]}; }
    // Ends the list being filled: the items pushed after it go to the next.
    void close() { start.push_back(items.size()); }
};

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
        std::size_t begin = 0, end = 0;  // its members in `members`
        std::int32_t counter = -1;       // into `counters`, only past kFewMembers
    };
    std::vector<Cluster> clusters;
    std::vector<std::pair<std::int32_t, double>> members;  // position, radius; by cluster, then by position
    std::vector<BandCounter> counters;
    struct GridEntry {
        Cell cell;
        std::int32_t cluster;
    };
    std::vector<GridEntry> grid;  // clusters by the cell of their first centre, sorted by cell
    FlatLists tangents;           // plane positions by cylinder
    FlatLists partners;
    std::vector<std::int32_t> taken_out;

    std::int64_t cell_index(double v) const { return static_cast<std::int64_t>(std::floor(v / cell)); }
    Fine fine_cell(Vec3 p) const {
        const double fine = tol / 3.0;
        return Fine{static_cast<std::int64_t>(std::floor(p.x / fine)),
                    static_cast<std::int64_t>(std::floor(p.y / fine)),
                    static_cast<std::int64_t>(std::floor(p.z / fine))};
    }

    std::span<const std::pair<std::int32_t, double>> members_of(const Cluster& c) const {
        return {members.data() + c.begin, members.data() + c.end};
    }

    // The clusters filed under the cell.
    std::span<const GridEntry> filed_at(Cell c) const {
        const auto before = [](const GridEntry& e, const Cell& k) {
            return std::tie(e.cell.x, e.cell.y) < std::tie(k.x, k.y);
        };
        const auto first = std::lower_bound(grid.begin(), grid.end(), c, before);
        auto last = first;
        while (last != grid.end() && last->cell == c) ++last;
        return {first, last};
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
    void form_clusters(const std::vector<Fine>& fine);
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
    std::vector<Fine> fine(size);
    std::vector<std::pair<std::int32_t, double>> entries;
    entries.reserve(static_cast<std::size_t>(n));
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
        fine[static_cast<std::size_t>(p)] = fine_cell(at);
    }
    form_clusters(fine);
    parallel = directions_parallel(axis, axis, geometry_tolerances().angle_sine) == 1;
    all = BandCounter(entries);
    for (Cluster& c : clusters) {
        if (c.end - c.begin <= kFewMembers) continue;
        c.counter = static_cast<std::int32_t>(counters.size());
        const auto m = members_of(c);
        counters.emplace_back(std::vector<std::pair<std::int32_t, double>>(m.begin(), m.end()));
    }
    sorted_radii = radius;
    sorted_radii.erase(sorted_radii.begin());
    std::sort(sorted_radii.begin(), sorted_radii.end());

    // The planes tangent to each cylinder, as find_pulley_tangent_planes
    // tests them.
    tangents.start.reserve(size + 1);
    tangents.close();  // position 0 holds none
    const PlaneDistanceIndex index(plane_count, planes);
    for (std::int32_t p = 1; p <= n; ++p) {
        const CylinderRecord saved = saved_cylinder(cylinders[p]);
        for (const std::int32_t q : index.within(saved.axis.point, saved.radius1 - tol, saved.radius1 + tol)) {
            if (object_type(planes[q]) == ModelType::PLANE &&
                plane_tangent_to_cylinder(111, cylinders[p], planes[q]) == 1)
                tangents.items.push_back(q);
        }
        tangents.close();
    }
    return find_candidates(plane_count);
}

// The cylinders whose centres fall in one fine cell form a cluster, its
// members by position, filed under the coarse cell of its first centre.
void PulleyPairs::State::form_clusters(const std::vector<Fine>& fine) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    for (std::int32_t p = 1; p <= count; ++p) order[static_cast<std::size_t>(p - 1)] = p;
    const auto key = [&](std::int32_t p) {
        const Fine& f = fine[static_cast<std::size_t>(p)];
        return std::tie(f.x, f.y, f.z);
    };
    std::sort(order.begin(), order.end(),
              [&](std::int32_t a, std::int32_t b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
    members.reserve(order.size());
    grid.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::int32_t p = order[k];
        if (k == 0 || key(order[k - 1]) != key(p)) {
            const Vec3 at = centre[static_cast<std::size_t>(p)];
            grid.push_back({Cell{cell_index(at.x), cell_index(at.y)}, static_cast<std::int32_t>(clusters.size())});
            clusters.push_back(Cluster{fine[static_cast<std::size_t>(p)], members.size(), members.size(), -1});
        }
        cluster_of[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(clusters.size()) - 1;
        members.emplace_back(p, radius[static_cast<std::size_t>(p)]);
        clusters.back().end = members.size();
    }
    std::sort(grid.begin(), grid.end(), [](const GridEntry& a, const GridEntry& b) {
        return std::tie(a.cell.x, a.cell.y, a.cluster) < std::tie(b.cell.x, b.cell.y, b.cluster);
    });
}

// The pairs of radii apart that share two tangent planes; false when there
// are too many pairs on one plane to list.
bool PulleyPairs::State::find_candidates(std::int32_t plane_count) {
    const auto planes = static_cast<std::size_t>(plane_count) + 1;
    FlatLists on_plane;
    std::vector<std::size_t> filled(planes, 0);
    for (const std::int32_t q : tangents.items) ++filled[static_cast<std::size_t>(q)];
    on_plane.start.assign(planes + 1, 0);
    for (std::size_t q = 0; q < planes; ++q) on_plane.start[q + 1] = on_plane.start[q] + filled[q];
    on_plane.items.resize(tangents.items.size());
    std::copy(on_plane.start.begin(), on_plane.start.end() - 1, filled.begin());
    for (std::int32_t p = 1; p <= count; ++p)
        for (const std::int32_t q : tangents.at(static_cast<std::size_t>(p)))
            on_plane.items[filled[static_cast<std::size_t>(q)]++] = p;
    const std::int64_t budget = 64 * static_cast<std::int64_t>(count) + 4096;
    const auto stride = static_cast<std::int64_t>(count) + 1;
    std::vector<std::int64_t> listed;  // a pair once for each plane it shares
    for (std::size_t q = 0; q < planes; ++q) {
        const std::span<std::int32_t> on = on_plane.at(q);
        std::sort(on.begin(), on.end(), [&](std::int32_t a, std::int32_t b) {
            return radius[a] != radius[b] ? radius[a] < radius[b] : a < b;
        });
        for (auto a = on.begin(); a != on.end(); ++a) {
            const double r = radius[*a];
            const auto far =
                std::partition_point(a + 1, on.end(), [&](std::int32_t b) { return std::fabs(radius[b] - r) <= tol; });
            for (auto b = far; b != on.end(); ++b) {
                if (static_cast<std::int64_t>(listed.size()) >= budget) return false;
                const std::int64_t lo = std::min(*a, *b), hi = std::max(*a, *b);
                listed.push_back(lo * stride + hi);
            }
        }
    }
    std::sort(listed.begin(), listed.end());
    // Lists are closed up to the smaller position of each pair sharing two
    // planes or more; the larger ones come in ascending order.
    const auto lists = static_cast<std::size_t>(count) + 1;
    partners.start.reserve(lists + 1);
    for (std::size_t k = 0; k < listed.size();) {
        std::size_t next = k + 1;
        while (next < listed.size() && listed[next] == listed[k]) ++next;
        if (next - k >= 2) {
            const auto lo = static_cast<std::size_t>(listed[k] / stride);
            while (partners.start.size() - 1 < lo) partners.close();
            partners.items.push_back(static_cast<std::int32_t>(listed[k] % stride));
        }
        k = next;
    }
    while (partners.start.size() - 1 < lists) partners.close();
    return true;
}

PulleyPairs::PulleyPairs(std::int32_t cylinder_count, const ObjectRef* cylinders, std::int32_t plane_count,
                         const ObjectRef* planes)
    : state_(std::make_unique<State>()) {
    state_->ready = state_->build(cylinder_count, cylinders, plane_count, planes);
}

PulleyPairs::~PulleyPairs() = default;

bool PulleyPairs::ready() const { return state_->ready; }

std::span<const std::int32_t> PulleyPairs::partners(std::int32_t position) const {
    if (position < 1 || position > state_->count) return {};
    return state_->partners.at(static_cast<std::size_t>(position));
}

std::vector<std::int32_t> PulleyPairs::shared_planes(std::int32_t a, std::int32_t b) const {
    std::vector<std::int32_t> out;
    const auto ta = state_->tangents.at(static_cast<std::size_t>(a));
    const auto tb = state_->tangents.at(static_cast<std::size_t>(b));
    std::set_intersection(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(out));
    return out;
}

std::int64_t PulleyPairs::pairing(std::int32_t i, std::int32_t first, std::int32_t last) const {
    const State& s = *state_;
    if (first > last || !s.parallel) return 0;
    if (std::find(s.taken_out.begin(), s.taken_out.end(), i) != s.taken_out.end()) return 0;
    // Named values, not a structured binding: the lambdas below capture them.
    const std::pair<double, double> band = s.near_band(s.radius[i]);
    const double lo = band.first;
    const double hi = band.second;
    const auto apart = [&](const BandCounter& c) {
        return c.count(first, last, -kInfinity, kInfinity) - c.count(first, last, lo, hi);
    };
    const auto apart_in = [&](const State::Cluster& c) -> std::int64_t {
        if (c.counter >= 0) return apart(s.counters[static_cast<std::size_t>(c.counter)]);
        std::int64_t k = 0;
        for (const auto& [position, r] : s.members_of(c))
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
            for (const State::GridEntry& filed : s.filed_at(Cell{x, y})) {
                const State::Cluster& cluster = s.clusters[static_cast<std::size_t>(filed.cluster)];
                if (cluster.cell.next_to(own)) {
                    n -= apart_in(cluster);
                    continue;
                }
                const auto m = s.members_of(cluster);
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
