#include "constraints/relations/line_end_on_cylinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"

namespace kv {

namespace {

constexpr SiteId kLineGate = 3698;

// A corner of three planes that also lies on a cylinder.
bool is_corner_on_cylinder(ObjectRef point) {
    if (object_construction(point) != POINT_SURFACES || member_count(point) < 4) return false;
    for (std::int32_t i = 1; i <= 3; ++i)
        if (object_type(get_member(i, point)) != ModelType::PLANE) return false;
    return object_type(get_member(4, point)) == ModelType::CYLINDER;
}

std::vector<ObjectRef> corners_on_cylinders() {
    std::vector<ObjectRef> corners;
    std::int32_t cursor = 0;
    ObjectRef point;
    while (next_object_of_type(ModelType::POINT, &cursor, &point) == 1)
        if (is_corner_on_cylinder(point)) corners.push_back(point);
    return corners;
}

bool corner_on_plane(ObjectRef corner, ObjectRef end, const PlaneValue& plane) {
    if (find_member(corner, end) != 0) return false;
    return std::fabs(signed_plane_distance(stored_point(corner), plane.point, plane.direction)) <=
           geometry_tolerances().up_length;
}

// The corners by the planes they may lie on. A plane square to the drawing
// is a line in it: the corners near such a plane are those whose offset
// along its normal is near the plane's. Per normal met more than once, the
// corners' offsets along it are kept sorted, and a plane asks only the
// corners in its offset window, in the order of the corner list. Other
// planes, and a normal met the first time, ask every corner.
//
// A window may hold a whole row of corners (corners on one line of a grid)
// while the first of them usually answers: the window hands out its corners
// one at a time, the next in list order found by the least list position of
// a part of the window (a tree of the least position over halves of the
// sorted offsets), so a window costs the corners asked, not the corners in
// it.
class CornerOffsets {
public:
    explicit CornerOffsets(const std::vector<ObjectRef>& corners) : corners_(corners) {
        for (const ObjectRef c : corners_) {
            const Vec3 p = stored_point(c);
            positions_.push_back(p);
            scale_ = std::max({scale_, std::fabs(p.x), std::fabs(p.y)});
        }
    }

    // Hands `ask` the positions in the corner list of the corners that may
    // lie on the plane, ascending, until it answers true.
    template <class Ask>
    void visit(const PlaneValue& plane, Ask ask) {
        Vec3 n = plane.direction;
        const bool square = n.z == 0.0 && std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(scale_) &&
                            std::isfinite(plane.point.x) && std::isfinite(plane.point.y);
        if (!square || !(std::fabs(n.x) > 0.0 || std::fabs(n.y) > 0.0)) return visit_every(ask);
        // The distance of a plane whose normal has a component of one reads
        // that coordinate alone.
        if (std::fabs(n.x) == 1.0)
            n = make_vec(1, 0, 0);
        else if (std::fabs(n.y) == 1.0)
            n = make_vec(0, 1, 0);
        if (n.x < 0.0 || (n.x == 0.0 && n.y < 0.0)) n = make_vec(-n.x, -n.y, 0);
        // Normals a rounding apart (planes of parallel lines evaluated
        // apart) share the corners' offsets along the first of them; the
        // window grows by what the offsets along the two may differ.
        Group& group = groups_[{std::nearbyint(n.x * kNormalSteps), std::nearbyint(n.y * kNormalSteps)}];
        if (++group.asked == 1) return visit_every(ask);
        if (group.sorted.empty()) {
            group.normal = n;
            sort_group(group, n);
        }
        const Vec3 along = group.normal;
        const double turn = std::hypot(n.x - along.x, n.y - along.y);
        const double length = std::hypot(n.x, n.y);
        const double at = offset(along, plane.point);
        const double extent = 1.0 + 1.5 * scale_ + std::fabs(plane.point.x) + std::fabs(plane.point.y);
        const double reach = std::max(geometry_tolerances().up_length, kDotSnap) * std::max(1.0, 1.0 / length) +
                             1e-9 * length * (1.0 + scale_ + std::fabs(plane.point.x) + std::fabs(plane.point.y)) +
                             2.0 * turn * extent;
        const auto from =
            std::lower_bound(group.sorted.begin(), group.sorted.end(), std::make_pair(at - reach, std::int32_t{-1}));
        const auto to =
            std::upper_bound(from, group.sorted.end(), at + reach,
                             [](double v, const std::pair<double, std::int32_t>& e) { return v < e.first; });
        visit_window(group, static_cast<std::size_t>(from - group.sorted.begin()),
                     static_cast<std::size_t>(to - group.sorted.begin()), ask);
    }

    // Planes asked before that held no corner.
    bool holds_no_corner(ObjectRef plane) const { return bare_.count(key_of(plane)) != 0; }
    void note_no_corner(ObjectRef plane) { bare_.insert(key_of(plane)); }

private:
    static std::uint64_t key_of(ObjectRef plane) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(plane.model)) << 32) |
               static_cast<std::uint32_t>(plane.serial);
    }

    // Steps per unit of a normal's components in a group's key.
    static constexpr double kNormalSteps = 0x1p40;

    struct Group {
        std::int32_t asked = 0;
        Vec3 normal{};  // the offsets are along it
        std::vector<std::pair<double, std::int32_t>> sorted;
        // least[leaves + s] = s, and least[k] the one of least[2k] and
        // least[2k + 1] with the lesser list position: the position in
        // `sorted` of the least list position below node k (kNone past the
        // end).
        std::vector<std::uint32_t> least;
        std::size_t leaves = 0;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static double offset(Vec3 n, Vec3 p) { return n.x * p.x + n.y * p.y; }

    void sort_group(Group& group, Vec3 n) const {
        group.sorted.reserve(positions_.size());
        for (std::size_t i = 0; i < positions_.size(); ++i)
            group.sorted.emplace_back(offset(n, positions_[i]), static_cast<std::int32_t>(i));
        std::sort(group.sorted.begin(), group.sorted.end());
        const std::size_t size = group.sorted.size();
        group.leaves = 1;
        while (group.leaves < size) group.leaves *= 2;
        group.least.assign(2 * group.leaves, kNone);
        for (std::size_t s = 0; s < size; ++s) group.least[group.leaves + s] = static_cast<std::uint32_t>(s);
        for (std::size_t k = group.leaves - 1; k >= 1; --k)
            group.least[k] = lesser(group, group.least[2 * k], group.least[2 * k + 1]);
    }
    static std::uint32_t lesser(const Group& group, std::uint32_t a, std::uint32_t b) {
        if (a == kNone) return b;
        if (b == kNone) return a;
        return group.sorted[a].second <= group.sorted[b].second ? a : b;
    }
    // The position in `sorted` of the least list position among sorted[from, to).
    static std::uint32_t least_in(const Group& group, std::size_t from, std::size_t to) {
        std::uint32_t best = kNone;
        for (std::size_t l = from + group.leaves, r = to + group.leaves; l < r; l /= 2, r /= 2) {
            if (l % 2 == 1) best = lesser(group, best, group.least[l++]);
            if (r % 2 == 1) best = lesser(group, best, group.least[--r]);
        }
        return best;
    }

    // The corners of sorted[from, to) handed out in list order: the least of
    // a run goes out, and the runs before and after it wait their turn.
    template <class Ask>
    static void visit_window(const Group& group, std::size_t from, std::size_t to, Ask ask) {
        struct Run {
            std::int32_t index;
            std::uint32_t at, from, to;
        };
        const auto later = [](const Run& a, const Run& b) { return a.index > b.index; };
        std::vector<Run> runs;
        const auto push = [&](std::size_t a, std::size_t b) {
            if (a >= b) return;
            const std::uint32_t at = least_in(group, a, b);
            runs.push_back({group.sorted[at].second, at, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
            std::push_heap(runs.begin(), runs.end(), later);
        };
        push(from, to);
        while (!runs.empty()) {
            std::pop_heap(runs.begin(), runs.end(), later);
            const Run run = runs.back();
            runs.pop_back();
            if (ask(run.index)) return;
            push(run.from, run.at);
            push(run.at + 1, run.to);
        }
    }

    template <class Ask>
    void visit_every(Ask ask) const {
        for (std::size_t i = 0; i < corners_.size(); ++i)
            if (ask(static_cast<std::int32_t>(i))) return;
    }

    const std::vector<ObjectRef>& corners_;
    std::vector<Vec3> positions_;
    double scale_ = 0.0;
    std::map<std::pair<double, double>, Group> groups_;
    std::unordered_set<std::uint64_t> bare_;
};

// The line's free end plane made to pass through the first corner it holds:
// 1 when it was. Without an offset index every corner is asked.
int tie_to_first_corner(ObjectRef line, const std::vector<ObjectRef>& corners, CornerOffsets* offsets) {
    ObjectRef end, other;
    get_end_members(line, &end, &other);
    if (object_type(end) != ModelType::PLANE || is_origin_plane(end) != 0 || is_object_defined(end) != 0) return 0;
    const PlaneValue plane = stored_plane(end);
    if (offsets == nullptr) {
        for (const ObjectRef corner : corners) {
            if (!corner_on_plane(corner, end, plane)) continue;
            define_plane_through_point(end, corner);
            return 1;
        }
        return 0;
    }
    // A plane shared by many lines (a row of lines on one line) that holds
    // no corner but its own holds none the next time either: the step moves
    // no plane, and tying another plane changes no corner's members.
    if (offsets->holds_no_corner(end)) return 0;
    int tied = 0;
    offsets->visit(plane, [&](std::int32_t i) {
        const ObjectRef corner = corners[static_cast<std::size_t>(i)];
        if (!corner_on_plane(corner, end, plane)) return false;
        define_plane_through_point(end, corner);
        tied = 1;
        return true;
    });
    if (tied == 0) offsets->note_no_corner(end);
    return tied;
}

}  // namespace

std::int32_t constrain_line_end_on_cylinder(CornerSearch search) {
    const std::vector<ObjectRef> corners = corners_on_cylinders();
    if (corners.empty()) return 0;
    CornerOffsets offsets(corners);
    CornerOffsets* index = search == CornerSearch::ByOffset ? &offsets : nullptr;
    std::int32_t count = 0;
    if (check_loop_break(kLineGate) != 0) return 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && entity_kind(i) == EntityKind::LINE) count += tie_to_first_corner(r->object, corners, index);
        if (check_loop_break(kLineGate) != 0) break;
    }
    return count;
}

}  // namespace kv
