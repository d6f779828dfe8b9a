// The plane index: classes of planes by their normal, buckets by offset, and
// the bounds that make a visited set of planes hold every plane the exact
// tests accept.
#include "model/plane_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

#include "foundation/geometry/vectors.h"

namespace kv {
namespace {

// The step normals are quantised on to form a class (a power of two, so that
// the representative is exact and every member lies within half a step of it
// in each coordinate).
constexpr double kNormalStep = 0x1p-40;
// How far a member's unit normal may lie from its class representative in
// any coordinate; a plane further off goes to the outside list.
constexpr double kUnitSlack = 1e-6;
// Normals with a larger coordinate are not unit vectors; outside list.
constexpr double kLargestCoordinate = 1.5;
// Bucket numbers beyond this are not exact in a double; outside list.
constexpr double kLargestBucket = 4.0e15;
// The narrowest direction cell, for an angle tolerance of (nearly) zero.
constexpr double kSmallestAngleCell = 1e-6;
// What the rounding of an angle comparison of unit vectors can hide.
constexpr double kAngleMargin = 1e-12;
// The distance of a point from a plane is computed from the plane's own
// normal and snapped to zero below kDotSnap; the offsets along the class
// normal differ from it by at most the normals' spread (half a step) and
// the rounding of the products (far below 1e-14 per unit of the points'
// coordinates), times the sum of the absolute coordinates of the two points.
constexpr double kSnapSlack = 2.0 * kDotSnap;
constexpr double kNormalSlack = kNormalStep + 1e-14;
// The relative rounding of the window's own arithmetic.
constexpr double kRoundingSlack = 1e-14;
// A node of a cell's tree holds this many classes before it is split; the
// deepest level splits no further.
constexpr std::size_t kNodeClasses = 8;
constexpr std::int32_t kDeepestLevel = 24;
// A member whose band reaches further than this many buckets from its plane
// is tested on its own.
constexpr double kWideBuckets = 4.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
double sum_abs(Vec3 v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The normal a plane's distances are measured along: an exact unit
// coordinate is taken as the axis itself, as the distance does.
Vec3 distance_normal(Vec3 n) {
    if (n.x == 1.0) return {1.0, 0.0, 0.0};
    if (n.x == -1.0) return {-1.0, 0.0, 0.0};
    if (n.y == 1.0) return {0.0, 1.0, 0.0};
    if (n.y == -1.0) return {0.0, -1.0, 0.0};
    if (n.z == 1.0) return {0.0, 0.0, 1.0};
    if (n.z == -1.0) return {0.0, 0.0, -1.0};
    return n;
}

// The bucket of an offset; the lowest or highest bucket number for an
// offset beyond the buckets (or not a number, when `low` says which end).
std::int64_t bucket_at(double offset, double cell, bool low) {
    const double b = std::floor(offset / cell);
    if (b >= -kLargestBucket && b <= kLargestBucket) return static_cast<std::int64_t>(b);
    return low ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

void insert_ordered(std::vector<std::int32_t>& slots, std::int32_t slot) {
    slots.insert(std::lower_bound(slots.begin(), slots.end(), slot), slot);
}

void erase_ordered(std::vector<std::int32_t>& slots, std::int32_t slot) {
    const auto it = std::lower_bound(slots.begin(), slots.end(), slot);
    if (it != slots.end() && *it == slot) slots.erase(it);
}

// The first slot of an ordered list that the test takes, below best.
template <class Slots>
void first_of(const Slots& slots, const SlotTest& accept, std::int32_t* best) {
    for (const std::int32_t slot : slots) {
        if (slot >= *best) return;
        if (accept(slot)) {
            *best = slot;
            return;
        }
    }
}

}  // namespace

void PlaneIndex::rebuild(double offset_cell, double angle_sine) {
    drop();
    offset_cell_ = offset_cell;
    angle_sine_ = angle_sine;
    angle_cell_ = std::max(2.0 * angle_sine, kSmallestAngleCell);
    built_ = true;
}

void PlaneIndex::drop() {
    built_ = false;
    offset_cell_ = 0.0;
    angle_sine_ = 0.0;
    angle_cell_ = 0.0;
    classes_.clear();
    free_classes_.clear();
    class_of_key_.clear();
    roots_.clear();
    nodes_.clear();
    outside_.clear();
    entries_.clear();
}

namespace {

// The whole number floor(v), without the library calls a search would pay
// four times over: the truncation of v, one less where it cut a fraction off
// a value below zero. A value beyond the 64-bit integers (or not a number)
// gives the lowest one, as the processor's conversion of floor(v) does.
std::int64_t floor_to_int(double v) {
    constexpr double kLimit = 0x1p63;
    if (!(v > -kLimit && v < kLimit)) return std::numeric_limits<std::int64_t>::min();
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

}  // namespace

PlaneIndex::Key PlaneIndex::cell_of(Vec3 normal) const {
    return Key{floor_to_int(normal.x / angle_cell_), floor_to_int(normal.y / angle_cell_),
               floor_to_int(normal.z / angle_cell_)};
}

// The cell of a normal at a level of the trees: the direction cells halved
// `level` times (exactly, so a cell's children are the cells 2k and 2k+1).
PlaneIndex::Key PlaneIndex::cell_of(Vec3 normal, std::int32_t level) const {
    if (level == 0) return cell_of(normal);
    const double width = std::ldexp(angle_cell_, -level);
    return Key{floor_to_int(normal.x / width), floor_to_int(normal.y / width), floor_to_int(normal.z / width)};
}

bool PlaneIndex::place_of(const PlaneValue& plane, Placement* out) const {
    const Vec3 n = plane.direction;
    if (!finite(plane.point) || !finite(n)) return false;
    if (std::fabs(n.x) > kLargestCoordinate || std::fabs(n.y) > kLargestCoordinate ||
        std::fabs(n.z) > kLargestCoordinate)
        return false;
    const Vec3 e = distance_normal(n);
    out->key = Key{std::llround(e.x / kNormalStep), std::llround(e.y / kNormalStep), std::llround(e.z / kNormalStep)};
    out->normal = Vec3{static_cast<double>(out->key.x) * kNormalStep, static_cast<double>(out->key.y) * kNormalStep,
                       static_cast<double>(out->key.z) * kNormalStep};
    // The direction tests compare unit normals; the class stands in the
    // direction grid by its representative, so its members must lie near it.
    out->unit = vec_normalize(n);
    if (!finite(out->unit) || std::fabs(out->unit.x - out->normal.x) > kUnitSlack ||
        std::fabs(out->unit.y - out->normal.y) > kUnitSlack || std::fabs(out->unit.z - out->normal.z) > kUnitSlack)
        return false;
    out->reach = sum_abs(plane.point);
    out->offset = dot(plane.point, out->normal);
    const double b = std::floor(out->offset / offset_cell_);
    if (!(b >= -kLargestBucket && b <= kLargestBucket)) return false;
    out->bucket = static_cast<std::int64_t>(b);
    return true;
}

std::int32_t PlaneIndex::class_for(const Placement& p) {
    if (const std::int32_t* found = class_of_key_.find(p.key)) return *found;
    std::int32_t id = 0;
    if (!free_classes_.empty()) {
        id = free_classes_.back();
        free_classes_.pop_back();
    } else {
        id = static_cast<std::int32_t>(classes_.size());
        classes_.emplace_back();
    }
    Class& c = classes_[static_cast<std::size_t>(id)];
    c.key = p.key;
    c.normal = p.normal;
    c.cell = cell_of(p.normal);
    c.box_low = c.box_high = p.unit;
    c.reach = 0.0;
    c.min_offset = 0.0;
    c.max_offset = 0.0;
    c.band_low = kInfinity;
    c.band_high = -kInfinity;
    c.narrow_min = 0.0;
    c.narrow_max = 0.0;
    c.wide.clear();
    class_of_key_.try_emplace(p.key, id);
    const auto [root, fresh] = roots_.try_emplace(c.cell, static_cast<std::int32_t>(nodes_.size()));
    if (fresh) make_node(c.cell, 0, -1);
    // Down to the node that holds classes.
    std::int32_t node = *root;
    while (nodes_[static_cast<std::size_t>(node)].split) node = child_for(node, c.normal);
    file_class(node, id);
    return id;
}

std::int32_t PlaneIndex::child_for(std::int32_t node, const Vec3& normal) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const Key at = cell_of(normal, n.level + 1);
    const std::size_t child = static_cast<std::size_t>(
        ((at.x - 2 * n.cell.x) & 1) | (((at.y - 2 * n.cell.y) & 1) << 1) | (((at.z - 2 * n.cell.z) & 1) << 2));
    if (n.children[child] < 0) {
        const std::int32_t made = make_node(at, n.level + 1, node);
        nodes_[static_cast<std::size_t>(node)].children[child] = made;
    }
    return nodes_[static_cast<std::size_t>(node)].children[child];
}

std::int32_t PlaneIndex::make_node(Key cell, std::int32_t level, std::int32_t parent) {
    Node n;
    n.cell = cell;
    n.level = level;
    n.parent = parent;
    n.box_low = Vec3{kInfinity, kInfinity, kInfinity};
    n.box_high = Vec3{-kInfinity, -kInfinity, -kInfinity};
    n.band_low = kInfinity;
    n.band_high = -kInfinity;
    nodes_.push_back(std::move(n));
    return static_cast<std::int32_t>(nodes_.size() - 1);
}

// Files a class in a node that holds classes, splitting it when it holds
// too many.
void PlaneIndex::file_class(std::int32_t node, std::int32_t id) {
    Class& c = classes_[static_cast<std::size_t>(id)];
    c.node = node;
    Node& n = nodes_[static_cast<std::size_t>(node)];
    n.classes.push_back(id);
    if (n.classes.size() > kNodeClasses && n.level < kDeepestLevel) split(node);
}

// Hands a node's classes to its children, each bounded by what it is given.
void PlaneIndex::split(std::int32_t node) {
    std::vector<std::int32_t> ids;
    ids.swap(nodes_[static_cast<std::size_t>(node)].classes);
    nodes_[static_cast<std::size_t>(node)].split = true;
    for (const std::int32_t id : ids) {
        const Class& c = classes_[static_cast<std::size_t>(id)];
        const std::int32_t to = child_for(node, c.normal);
        classes_[static_cast<std::size_t>(id)].node = to;
        nodes_[static_cast<std::size_t>(to)].classes.push_back(id);
        if (!c.members.empty()) raise(to, c, *c.members.begin());
    }
    // A child given every class splits in turn.
    const std::array<std::int32_t, 8> children = nodes_[static_cast<std::size_t>(node)].children;
    for (const std::int32_t child : children) {
        if (child < 0) continue;
        const Node& n = nodes_[static_cast<std::size_t>(child)];
        if (n.classes.size() > kNodeClasses && n.level < kDeepestLevel) split(child);
    }
}

void PlaneIndex::raise(std::int32_t node, const Class& c, std::int32_t slot) {
    for (; node >= 0; node = nodes_[static_cast<std::size_t>(node)].parent) {
        Node& n = nodes_[static_cast<std::size_t>(node)];
        n.lowest_slot = std::min(n.lowest_slot, slot);
        n.box_low = Vec3{std::min(n.box_low.x, c.box_low.x), std::min(n.box_low.y, c.box_low.y),
                         std::min(n.box_low.z, c.box_low.z)};
        n.box_high = Vec3{std::max(n.box_high.x, c.box_high.x), std::max(n.box_high.y, c.box_high.y),
                          std::max(n.box_high.z, c.box_high.z)};
        n.reach = std::max(n.reach, c.reach);
        n.band_size = std::max({n.band_size, std::fabs(c.min_offset), std::fabs(c.max_offset)});
        n.band_low = std::min(n.band_low, c.band_low);
        n.band_high = std::max(n.band_high, c.band_high);
    }
}

void PlaneIndex::release_class(std::int32_t id) {
    Class& c = classes_[static_cast<std::size_t>(id)];
    class_of_key_.erase(c.key);
    if (c.node >= 0) {
        auto& ids = nodes_[static_cast<std::size_t>(c.node)].classes;
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end()) {
            *it = ids.back();
            ids.pop_back();
        }
        c.node = -1;
    }
    c.members.clear();
    c.buckets.clear();
    c.wide.clear();
    free_classes_.push_back(id);
}

// Grows the class's and the bucket's bands by the slot's band.
void PlaneIndex::widen(std::int32_t slot) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.place != Place::Class) return;
    Class& c = classes_[static_cast<std::size_t>(e.owner)];
    c.min_offset = std::min(c.min_offset, e.min_offset);
    c.max_offset = std::max(c.max_offset, e.max_offset);
    const double wide = kWideBuckets * offset_cell_;
    if (-e.min_offset > wide || e.max_offset > wide) {
        if (!e.wide) insert_ordered(c.wide, slot);
        e.wide = true;
    } else {
        c.narrow_min = std::min(c.narrow_min, e.min_offset);
        c.narrow_max = std::max(c.narrow_max, e.max_offset);
    }
    Bucket& b = c.buckets[e.bucket];
    b.low = std::min(b.low, e.offset + e.min_offset);
    b.high = std::max(b.high, e.offset + e.max_offset);
    // Both ends widen both bounds, so that every end's size is bounded too.
    c.band_low = std::min({c.band_low, b.low, b.high});
    c.band_high = std::max({c.band_high, b.low, b.high});
    raise(c.node, c, slot);
}

void PlaneIndex::put(std::int32_t slot, const PlaneValue& plane) {
    if (!built_ || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= entries_.size()) entries_.resize(static_cast<std::size_t>(slot) + 1);
    Placement p;
    const bool in_class = place_of(plane, &p);
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    const bool stays = in_class && e.place == Place::Class &&
                       classes_[static_cast<std::size_t>(e.owner)].key == p.key && e.bucket == p.bucket;
    if (!stays) {
        const double min_offset = e.min_offset;
        const double max_offset = e.max_offset;
        remove(slot);
        e.min_offset = min_offset;
        e.max_offset = max_offset;
        if (!in_class) {
            e.place = Place::Outside;
            outside_.insert(slot);
            return;
        }
        e.place = Place::Class;
        e.owner = class_for(p);
        e.bucket = p.bucket;
        Class& c = classes_[static_cast<std::size_t>(e.owner)];
        c.members.insert(slot);
        const auto [it, fresh] = c.buckets.try_emplace(p.bucket);
        if (fresh) {
            it->second.low = std::numeric_limits<double>::infinity();
            it->second.high = -std::numeric_limits<double>::infinity();
        }
        insert_ordered(it->second.slots, slot);
    }
    e.offset = p.offset;
    Class& c = classes_[static_cast<std::size_t>(e.owner)];
    c.reach = std::max(c.reach, p.reach);
    c.box_low = Vec3{std::min(c.box_low.x, p.unit.x), std::min(c.box_low.y, p.unit.y), std::min(c.box_low.z, p.unit.z)};
    c.box_high =
        Vec3{std::max(c.box_high.x, p.unit.x), std::max(c.box_high.y, p.unit.y), std::max(c.box_high.z, p.unit.z)};
    widen(slot);
}

void PlaneIndex::set_range(std::int32_t slot, double min_offset, double max_offset) {
    if (!built_ || slot < 0 || static_cast<std::size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.place == Place::None) return;
    e.min_offset = min_offset;
    e.max_offset = max_offset;
    widen(slot);
}

void PlaneIndex::remove(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.place == Place::Class) {
        Class& c = classes_[static_cast<std::size_t>(e.owner)];
        c.members.erase(slot);
        if (e.wide) erase_ordered(c.wide, slot);
        const auto b = c.buckets.find(e.bucket);
        if (b != c.buckets.end()) {
            erase_ordered(b->second.slots, slot);
            if (b->second.slots.empty()) c.buckets.erase(b);
        }
        if (c.members.empty()) release_class(e.owner);
    } else if (e.place == Place::Outside) {
        outside_.erase(slot);
    }
    e = Entry{};
}

namespace {

// The roots a search found, held in place while they are few (as they are
// in every search but one over a crowd of cells).
class RootList {
public:
    void push_back(std::int32_t root) {
        if (count_ < kInPlace) {
            in_place_[count_++] = root;
            return;
        }
        if (more_.empty()) more_.assign(in_place_.begin(), in_place_.end());
        more_.push_back(root);
        ++count_;
    }
    std::span<std::int32_t> items() {
        return count_ <= kInPlace ? std::span<std::int32_t>(in_place_.data(), count_) : std::span<std::int32_t>(more_);
    }

private:
    static constexpr std::size_t kInPlace = 32;
    std::array<std::int32_t, kInPlace> in_place_;
    std::vector<std::int32_t> more_;
    std::size_t count_ = 0;
};

// Whether a box of unit normals may hold one within the sine of the
// direction in either sense.
bool box_near(Vec3 direction, double sine, Vec3 low, Vec3 high) {
    const auto near = [&](double d, double lo, double hi) { return d - sine <= hi && d + sine >= lo; };
    const auto near_all = [&](Vec3 d) {
        return near(d.x, low.x, high.x) && near(d.y, low.y, high.y) && near(d.z, low.z, high.z);
    };
    return near_all(direction) || near_all(vec_scale(direction, -1.0));
}

}  // namespace

template <class MayHold, class Visit>
void PlaneIndex::visit_node(std::int32_t id, const std::int32_t& best, const MayHold& may_hold,
                            const Visit& visit) const {
    const Node& n = nodes_[static_cast<std::size_t>(id)];
    if (n.lowest_slot >= best || !may_hold(n)) return;
    if (!n.split) {
        for (const std::int32_t c : n.classes) visit(classes_[static_cast<std::size_t>(c)]);
        return;
    }
    // The children by their lowest slot (an insertion sort of at most eight).
    std::array<std::int32_t, 8> order{};
    std::size_t count = 0;
    for (const std::int32_t child : n.children) {
        if (child < 0) continue;
        const std::int32_t lowest = nodes_[static_cast<std::size_t>(child)].lowest_slot;
        std::size_t at = count++;
        for (; at > 0 && nodes_[static_cast<std::size_t>(order[at - 1])].lowest_slot > lowest; --at)
            order[at] = order[at - 1];
        order[at] = child;
    }
    for (std::size_t k = 0; k < count; ++k) visit_node(order[k], best, may_hold, visit);
}

template <class MayHold, class Visit>
void PlaneIndex::classes_near(Vec3 direction, double angle_sine, const std::int32_t& best, MayHold may_hold,
                              Visit visit) const {
    const double sine = angle_sine + kAngleMargin;
    const double reach = sine + kUnitSlack;
    // The cells around the direction in either sense; when fewer cells have
    // a tree than the boxes hold, the trees are tested against the boxes
    // instead of every cell being looked up.
    std::array<Key, 2> lows{}, highs{};
    double cells = 0.0;
    for (std::size_t k = 0; k < 2; ++k) {
        const Vec3 d = k == 0 ? direction : vec_scale(direction, -1.0);
        lows[k] = cell_of(Vec3{d.x - reach, d.y - reach, d.z - reach});
        highs[k] = cell_of(Vec3{d.x + reach, d.y + reach, d.z + reach});
        const auto span = [](std::int64_t lo, std::int64_t hi) {
            return hi < lo ? 0.0 : static_cast<double>(hi) - static_cast<double>(lo) + 1.0;
        };
        cells += span(lows[k].x, highs[k].x) * span(lows[k].y, highs[k].y) * span(lows[k].z, highs[k].z);
    }
    RootList found;
    if (static_cast<double>(roots_.size()) < cells) {
        const auto inside = [](const Key& c, const Key& lo, const Key& hi) {
            return c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y && c.z >= lo.z && c.z <= hi.z;
        };
        roots_.for_each([&](const Key& cell, std::int32_t root) {
            if (inside(cell, lows[0], highs[0]) || inside(cell, lows[1], highs[1])) found.push_back(root);
        });
    } else {
        for (std::size_t k = 0; k < 2; ++k) {
            const Key lo = lows[k], hi = highs[k];
            for (std::int64_t x = lo.x; x <= hi.x; ++x)
                for (std::int64_t y = lo.y; y <= hi.y; ++y)
                    for (std::int64_t z = lo.z; z <= hi.z; ++z)
                        if (const std::int32_t* root = roots_.find(Key{x, y, z})) found.push_back(*root);
        }
    }
    std::span<std::int32_t> roots = found.items();
    std::sort(roots.begin(), roots.end());
    roots = roots.first(static_cast<std::size_t>(std::unique(roots.begin(), roots.end()) - roots.begin()));
    std::sort(roots.begin(), roots.end(), [this](std::int32_t a, std::int32_t b) {
        return nodes_[static_cast<std::size_t>(a)].lowest_slot < nodes_[static_cast<std::size_t>(b)].lowest_slot;
    });
    const auto near_node = [&](const Node& n) {
        return box_near(direction, sine, n.box_low, n.box_high) && may_hold(n);
    };
    const auto near_class = [&](const Class& c) {
        if (!c.members.empty() && *c.members.begin() >= best) return;
        if (box_near(direction, sine, c.box_low, c.box_high)) visit(c);
    };
    for (const std::int32_t root : roots) visit_node(root, best, near_node, near_class);
}

void PlaneIndex::first_in_outside(SlotTest accept, std::int32_t* best) const { first_of(outside_, accept, best); }

namespace {

// A unit direction a search can be answered for.
bool searchable(Vec3 unit) {
    return finite(unit) && std::fabs(unit.x) <= 2.0 && std::fabs(unit.y) <= 2.0 && std::fabs(unit.z) <= 2.0;
}

}  // namespace

bool PlaneIndex::first_through(const PlaneValue& q, double tol, double angle_sine, SlotTest accept,
                               std::int32_t* found) const {
    if (!fits(angle_sine) || !(angle_sine >= 0.0)) return false;
    if (!finite(q.point) || !std::isfinite(tol)) return false;
    const Vec3 u = vec_normalize(q.direction);
    if (!searchable(u)) return false;
    const double q_reach = sum_abs(q.point);
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    first_in_outside(accept, &best);
    const auto search_class = [&](const Class& c) {
        // A member takes q when the distance of q's point lies in its band
        // widened by tol; along the class normal that distance is off by at
        // most err.
        const double at = dot(q.point, c.normal);
        const double err = kSnapSlack + (q_reach + c.reach) * kNormalSlack;
        const double slack =
            err + kRoundingSlack * (std::fabs(at) + std::fabs(c.min_offset) + std::fabs(c.max_offset) + std::fabs(tol));
        for (const std::int32_t slot : c.wide) {
            if (slot >= best) break;
            const Entry& e = entries_[static_cast<std::size_t>(slot)];
            const double lo = e.offset + e.min_offset, hi = e.offset + e.max_offset;
            const double reach = tol + slack + kRoundingSlack * (std::fabs(lo) + std::fabs(hi));
            if (at < lo - reach || at > hi + reach) continue;
            if (accept(slot)) {
                best = slot;
                break;
            }
        }
        // The other members' bands lie within the narrow ones.
        const double low = at - (c.narrow_max + tol) - slack;
        const double high = at - (c.narrow_min - tol) + slack;
        const bool bounded = std::isfinite(low) && std::isfinite(high);
        if (bounded && low > high) return;
        auto it = bounded ? c.buckets.lower_bound(bucket_at(low, offset_cell_, true)) : c.buckets.begin();
        const auto end = bounded ? c.buckets.upper_bound(bucket_at(high, offset_cell_, false)) : c.buckets.end();
        for (; it != end; ++it) {
            const Bucket& b = it->second;
            const double reach = tol + slack + kRoundingSlack * (std::fabs(b.low) + std::fabs(b.high));
            if (at < b.low - reach || at > b.high + reach) continue;
            first_of(b.slots, accept, &best);
        }
    };
    // A node may hold such a member only when the distance along some
    // normal of its box (the class normals lie within kUnitSlack of their
    // members) comes within the widest slack of its bands.
    const auto may_hold = [&](const Node& n) {
        double lo = 0.0, hi = 0.0;
        for (const auto& [p, l, h] : {std::array<double, 3>{q.point.x, n.box_low.x, n.box_high.x},
                                      std::array<double, 3>{q.point.y, n.box_low.y, n.box_high.y},
                                      std::array<double, 3>{q.point.z, n.box_low.z, n.box_high.z}}) {
            const double a = p * (l - kUnitSlack), b = p * (h + kUnitSlack);
            lo += std::min(a, b);
            hi += std::max(a, b);
        }
        const double size = 2.0 * q_reach + 2.0 * n.band_size + std::fabs(tol) +
                            2.0 * std::max(std::fabs(n.band_low), std::fabs(n.band_high));
        const double reach = tol + kSnapSlack + (q_reach + n.reach) * kNormalSlack + 4.0 * kRoundingSlack * size +
                             8.0 * kRoundingSlack * q_reach;
        return !(hi < n.band_low - reach || lo > n.band_high + reach);
    };
    classes_near(u, angle_sine, best, may_hold, search_class);
    *found = best == std::numeric_limits<std::int32_t>::max() ? 0 : best;
    return true;
}

bool PlaneIndex::first_parallel(Vec3 direction, double angle_sine, SlotTest accept, std::int32_t* found) const {
    if (!fits(angle_sine) || !(angle_sine >= 0.0)) return false;
    const Vec3 u = vec_normalize(direction);
    if (!searchable(u)) return false;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    first_in_outside(accept, &best);
    const auto search_class = [&](const Class& c) { first_of(c.members, accept, &best); };
    classes_near(
        u, angle_sine, best, [](const Node&) { return true; }, search_class);
    *found = best == std::numeric_limits<std::int32_t>::max() ? 0 : best;
    return true;
}

namespace {

// The values compare bit for bit: a search is answered only for exactly what
// it was asked with.
bool same_key(const PlaneAnswers::Key& a, const PlaneAnswers::Key& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(b[k])) return false;
    return true;
}

}  // namespace

bool PlaneAnswers::find(Kind kind, const Key& key, std::int32_t* slot) {
    const std::span<Entry> entries = kind == Kind::Through ? std::span<Entry>(through_) : std::span<Entry>(parallel_);
    for (Entry& e : entries) {
        if (e.used && same_key(e.key, key)) {
            e.last_use = ++uses_;
            *slot = e.slot;
            return true;
        }
    }
    return false;
}

void PlaneAnswers::keep(Kind kind, const Key& key, std::int32_t slot) {
    const std::span<Entry> entries = kind == Kind::Through ? std::span<Entry>(through_) : std::span<Entry>(parallel_);
    Entry* place = &entries[0];
    for (Entry& e : entries) {
        if (!e.used) {
            place = &e;
            break;
        }
        if (e.last_use < place->last_use) place = &e;
    }
    *place = Entry{true, key, slot, ++uses_};
}

}  // namespace kv
