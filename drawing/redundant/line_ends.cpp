/*
 * Narrows the search for lines lying within a reach of a given line, by indexing their end points.
 * The constructor turns equal ends into one numbered point, records each point's owners, builds a
 * tree over the points, and files each placed line with the points it passes near or, when those
 * are many, in long_. A query through lists then works both ways: owners of points near the line,
 * and lines passing near its ends. After two lines are joined, merged files the union on points
 * already known, so the tree keeps its shape and only its latest marks rise.
 */
#include "drawing/redundant/line_ends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "foundation/geometry/ordered_cells.h"
#include "foundation/geometry/vectors.h"

namespace kv {
namespace {

// Points per leaf of the tree.
constexpr std::uint32_t kLeafPoints = 8;
// A line whose segment passes near more points than this is a long one.
constexpr std::size_t kShortPoints = 32;

bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double coordinate(Vec3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Whether the segment a..a+d meets the box lo..hi grown by g on every side.
bool segment_meets_box(Vec3 a, Vec3 d, Vec3 lo, Vec3 hi, double g) {
    // The part of the segment still inside the box is t0..t1, cut down axis by axis. With a =
    // (0,0,0), d = (10,0,0), x from 4 to 6 and g = 1, the x axis leaves 0.3..0.7.
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double from = coordinate(a, axis);
        const double step = coordinate(d, axis);
        const double low = coordinate(lo, axis) - g;
        const double high = coordinate(hi, axis) + g;
        // A segment that does not move along this axis is inside the slab for its whole length or
        // not at all; dividing by the zero step could give NaN.
        if (step == 0.0) {
            if (from < low || from > high) return false;
            continue;
        }
        double enter = (low - from) / step;
        double leave = (high - from) / step;
        // A negative step meets the high side first.
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

// Coordinates are compared by their bits, so two ends are one point only when exactly equal; ends
// a rounding apart stay two points.
struct PositionKey {
    std::uint64_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
    std::size_t operator()(const PositionKey& k) const noexcept {
        return static_cast<std::size_t>((k.x * 0x9E3779B97F4A7C15ULL) ^ (k.y * 0xC2B2AE3D27D4EB4FULL) ^
                                        (k.z * 0x165667B19E3779F9ULL));
    }
};
PositionKey key_of(Vec3 p) {
    // +0.0 and -0.0 are one place.
    const auto bits = [](double v) {
        std::uint64_t b = 0;
        // Adding +0.0 turns -0.0 into +0.0 and leaves other finite values unchanged.
        v += 0.0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    return {bits(p.x), bits(p.y), bits(p.z)};
}

}  // namespace

LineEnds::LineEnds(const std::vector<std::pair<std::int32_t, LineValue>>& lines, double reach) {
    // usable_ is set only after the tree is built, so a return before that point never sets it,
    // and lists and merged test it first.
    if (!std::isfinite(reach) || reach < 0.0) return;
    double scale = 0.0;
    std::unordered_map<PositionKey, std::int32_t, PositionHash> places;
    // Gives the number of the point at p, adding it when new. points_, owners_ and near_lines_
    // grow together, so one number serves all three.
    const auto place = [&](Vec3 p) {
        const auto [at, fresh] = places.try_emplace(key_of(p), static_cast<std::int32_t>(points_.size()));
        if (fresh) {
            points_.push_back(p);
            owners_.emplace_back();
            near_lines_.emplace_back();
            scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        return at->second;
    };
    std::int32_t last = 0;
    for (const auto& line : lines) last = std::max(last, line.first);
    ends_.assign(static_cast<std::size_t>(last) + 1, Ends{-1, -1});
    for (const auto& [index, l] : lines) {
        const Vec3 end = vec_add(l.point, l.direction);
        // The end is tested as well because two finite values can add up to infinity, as 1e308 +
        // 1e308 does. Such a line gets no ends and goes to apart_, which every successful lists
        // call hands out.
        if (!finite(l.point) || !finite(l.direction) || !finite(end)) {
            file_in_order(apart_, index);
            continue;
        }
        set_ends(index, Ends{place(l.point), place(end)});
    }
    // Each point's owners in one allocation.
    std::vector<std::uint32_t> owned(points_.size(), 0);
    for (const auto& [index, l] : lines)
        if (const Ends* ends = ends_of(index))
            for (const std::int32_t p : *ends) ++owned[static_cast<std::size_t>(p)];
    for (std::size_t p = 0; p < points_.size(); ++p) owners_[p].reserve(owned[p]);
    for (const auto& [index, l] : lines)
        if (const Ends* ends = ends_of(index))
            for (const std::int32_t p : *ends) file_in_order(owners_[static_cast<std::size_t>(p)], index);
    // Ends taken from the stored points by a sum and a difference may lie a
    // rounding away from them.
    slack_ = 1e-9 * (1.0 + scale);
    // The slack grows with the largest coordinate: at 1000 it is 1e-9 * 1001, about 1e-6. Searches
    // use the widened reach, so rounding in an end does not lose a candidate.
    reach_ = reach + slack_;
    if (!std::isfinite(reach_)) return;
    order_.resize(points_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    // leaf_of_ and position_of_ are indexed by point number, latest_at_ and point_at_ by place in
    // order_, so a leaf's entries lie side by side. The owners must be filed before build, which
    // reads the latest marks from them.
    leaf_of_.assign(points_.size(), -1);
    position_of_.assign(points_.size(), 0);
    latest_at_.assign(points_.size(), 0);
    point_at_.resize(points_.size());
    if (!points_.empty()) build(0, static_cast<std::uint32_t>(points_.size()), -1);
    long_ = SegmentLevels(4.0 * reach_, reach_);
    usable_ = true;
    // The points each short line passes near, gathered first so that each
    // point's list is made in one allocation.
    std::vector<std::pair<std::int32_t, std::int32_t>> passes;  // point, line
    std::vector<std::int32_t> points;
    for (const auto& [index, l] : lines) {
        if (ends_of(index) == nullptr) continue;
        points.clear();
        near(l.point, l.direction, 0, kShortPoints, points);
        // The search stops at its 33rd point, so a size above 32 means only that the line is long,
        // and the points gathered are incomplete and go unused.
        if (points.size() > kShortPoints) {
            long_.file(index, l.point, l.direction);
            continue;
        }
        for (const std::int32_t p : points) passes.emplace_back(p, index);
    }
    std::fill(owned.begin(), owned.end(), 0);
    for (const auto& [p, index] : passes) ++owned[static_cast<std::size_t>(p)];
    for (std::size_t p = 0; p < points_.size(); ++p) near_lines_[p].reserve(owned[p]);
    for (const auto& [p, index] : passes) file_in_order(near_lines_[static_cast<std::size_t>(p)], index);
}

// Null for an index out of range or a line without placed ends. The pointer goes into ends_, so a
// set_ends call that grows the table invalidates it.
const LineEnds::Ends* LineEnds::ends_of(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= ends_.size()) return nullptr;
    const Ends& ends = ends_[static_cast<std::size_t>(index)];
    return ends[0] < 0 ? nullptr : &ends;
}

void LineEnds::set_ends(std::int32_t index, Ends ends) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= ends_.size())
        ends_.resize(static_cast<std::size_t>(index) + 1, Ends{-1, -1});
    ends_[static_cast<std::size_t>(index)] = ends;
}

// Builds the node for order_[from..to), which must not be empty, and returns its number. The root
// is built first and is therefore node 0, where near starts.
std::int32_t LineEnds::build(std::uint32_t from, std::uint32_t to, std::int32_t parent) {
    Node node;
    node.from = from;
    node.to = to;
    node.parent = parent;
    node.lo = node.hi = points_[order_[from]];
    for (std::uint32_t i = from; i < to; ++i) {
        const Vec3 p = points_[order_[i]];
        node.lo = {std::min(node.lo.x, p.x), std::min(node.lo.y, p.y), std::min(node.lo.z, p.z)};
        node.hi = {std::max(node.hi.x, p.x), std::max(node.hi.y, p.y), std::max(node.hi.z, p.z)};
    }
    // The node is stored before its children so that they can be given its number as parent. Their
    // push_back may move nodes_, so it is reached by number afterwards, never through a reference
    // held across the calls.
    const auto at = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(node);
    if (to - from <= kLeafPoints) {
        std::int32_t latest = 0;
        for (std::uint32_t i = from; i < to; ++i) {
            leaf_of_[order_[i]] = at;
            const std::vector<std::int32_t>& owners = owners_[order_[i]];
            // back() is the highest owner only while the owner list is kept in ascending order.
            latest_at_[i] = owners.empty() ? 0 : owners.back();
            point_at_[i] = points_[order_[i]];
            position_of_[order_[i]] = i;
            latest = std::max(latest, latest_at_[i]);
        }
        nodes_[static_cast<std::size_t>(at)].latest = latest;
        return at;
    }
    const Vec3 extent = vec_sub(node.hi, node.lo);
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    // The split is by count, not by coordinate: 9 points give 4 and 5. Many points with the same
    // coordinate therefore still divide, and the depth stays logarithmic.
    const std::uint32_t middle = from + (to - from) / 2;
    std::nth_element(
        order_.begin() + from, order_.begin() + middle, order_.begin() + to,
        [&](std::uint32_t a, std::uint32_t b) { return coordinate(points_[a], axis) < coordinate(points_[b], axis); });
    const std::int32_t left = build(from, middle, at);
    const std::int32_t right = build(middle, to, at);
    Node& built = nodes_[static_cast<std::size_t>(at)];
    built.left = left;
    built.right = right;
    built.latest =
        std::max(nodes_[static_cast<std::size_t>(left)].latest, nodes_[static_cast<std::size_t>(right)].latest);
    return at;
}

// Appends the numbers of points within reach_ of the segment that have an owner later than after,
// in tree order. It stops once out holds more than most entries, counting those already there.
void LineEnds::near(Vec3 a, Vec3 d, std::int32_t after, std::size_t most, std::vector<std::int32_t>& out) const {
    if (nodes_.empty()) return;
    // The tree halves its points per level: a path from the root is far
    // shorter than this, and the stack holds one node per level and the root.
    std::array<std::int32_t, 128> stack{};
    std::size_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
        // A subtree is skipped when it has no later owner: for after = 7, a point owned by 3 and 7
        // is passed over, one owned by 3 and 12 is kept.
        if (node.latest <= after || !segment_meets_box(a, d, node.lo, node.hi, reach_)) continue;
        if (node.left < 0) {
            for (std::uint32_t i = node.from; i < node.to; ++i) {
                if (latest_at_[i] <= after || segment_distance(point_at_[i], a, d) > reach_) continue;
                out.push_back(static_cast<std::int32_t>(order_[i]));
                if (out.size() > most) return;
            }
            continue;
        }
        stack[depth++] = node.right;
        stack[depth++] = node.left;
    }
}

void LineEnds::file_segment(std::int32_t index, const LineValue& l) {
    std::vector<std::int32_t> points;
    near(l.point, l.direction, 0, kShortPoints, points);
    if (points.size() > kShortPoints) {
        long_.file(index, l.point, l.direction);
        return;
    }
    // A line filed with its points must not stay in long_ too.
    long_.remove(index);
    for (const std::int32_t p : points) file_in_order(near_lines_[static_cast<std::size_t>(p)], index);
}

// Makes the line an owner of point p and raises the latest marks from its leaf towards the root;
// without this, near would skip the point for lines before index.
void LineEnds::own(std::int32_t p, std::int32_t index) {
    file_in_order(owners_[static_cast<std::size_t>(p)], index);
    std::int32_t& latest = latest_at_[position_of_[static_cast<std::size_t>(p)]];
    latest = std::max(latest, index);
    for (std::int32_t at = leaf_of_[static_cast<std::size_t>(p)]; at >= 0;) {
        Node& node = nodes_[static_cast<std::size_t>(at)];
        // A parent's mark is never below its child's, so the climb can end here. With marks 5, 9,
        // 12 from leaf to root, index 8 changes the leaf alone.
        if (node.latest >= index) break;
        node.latest = index;
        at = node.parent;
    }
}

// Appends pointers to the candidate lists for the line; false means none were added. The lists are
// whole, so they can name the line itself, earlier lines and lines merged away. Two lines that
// only cross in mid-span, with no end near the other, are not sought.
bool LineEnds::lists(std::int32_t index, const LineValue& l, Lists& out) {
    if (!usable_) return false;
    const Ends* ends = ends_of(index);
    if (ends == nullptr) return false;
    out.push_back(&apart_);
    std::vector<std::int32_t> points;
    near(l.point, l.direction, index, std::numeric_limits<std::size_t>::max(), points);
    for (const std::int32_t p : points) out.push_back(&owners_[static_cast<std::size_t>(p)]);
    // out receives a pointer to this member, so the next call of lists overwrites what an earlier
    // caller was given.
    found_.clear();
    for (const std::int32_t p : *ends) {
        out.push_back(&near_lines_[static_cast<std::size_t>(p)]);
        if (!long_.empty()) long_.near(points_[static_cast<std::size_t>(p)], index, found_);
    }
    // A long line near both ends is found twice; sorting brings the two together for unique.
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    out.push_back(&found_);
    return true;
}

void LineEnds::merged(std::int32_t from, std::int32_t into, const LineValue& value) {
    if (!usable_) return;
    const Ends* was_from = ends_of(from);
    const Ends* was_into = ends_of(into);
    // Up to four old ends are copied, since set_ends below may overwrite or move them. Joining
    // 0..10 and 8..20 on one axis picks the points at 0 and 20.
    std::vector<std::int32_t> known;
    if (was_from != nullptr) known.insert(known.end(), was_from->begin(), was_from->end());
    if (was_into != nullptr) known.insert(known.end(), was_into->begin(), was_into->end());
    // Each end of the union is the nearest of the ends the two had, a
    // rounding away at most; one that is not is met by every search.
    Ends ends{-1, -1};
    const Vec3 at[] = {value.point, vec_add(value.point, value.direction)};
    for (std::size_t e = 0; e < 2; ++e) {
        double best = std::numeric_limits<double>::infinity();
        for (const std::int32_t p : known) {
            const double gap = vec_length(vec_sub(points_[static_cast<std::size_t>(p)], at[e]));
            if (gap < best) {
                best = gap;
                ends[e] = p;
            }
        }
        // Written as a negation so that infinity, left when there are no known ends or the gaps
        // are NaN, also counts as no match.
        if (!(best <= slack_)) ends[e] = -1;
    }
    // Only long_ lets go of the absorbed line; its entries in owners_ and near_lines_ remain.
    long_.remove(from);
    if (ends[0] < 0 || ends[1] < 0) {
        set_ends(into, Ends{-1, -1});
        long_.remove(into);
        // Without both ends the line can no longer ask through lists, but other lines still meet
        // it there.
        file_in_order(apart_, into);
        return;
    }
    set_ends(into, ends);
    for (const std::int32_t p : ends) own(p, into);
    file_segment(into, value);
}

}  // namespace kv
