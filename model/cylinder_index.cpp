// The cylinder index: families of axis directions, the cells of each family
// and the groups of equal records in a cell.
#include "model/cylinder_index.h"

#include <algorithm>
#include <bit>

namespace kv {
namespace {

// Cells beyond this index are not quantised (the index would lose its
// exactness); such records go to the outside list.
constexpr double kLargestCell = 4.0e15;

// Comparing bits makes a NaN equal to itself, so a record holding one can still be found in its
// group and removed. It also keeps 0.0 and -0.0 apart.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(Vec3 a, Vec3 b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z); }

// Equal in every field a cylinder search reads.
bool same_compared_fields(const CylinderRecord& a, const CylinderRecord& b) {
    return a.circular == b.circular && same_bits(a.radius1, b.radius1) && same_bits(a.radius2, b.radius2) &&
           same_bits(a.axis.point, b.axis.point) && same_bits(a.axis.direction, b.axis.direction);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The direction with its largest component made positive.
Vec3 canonical(Vec3 u) {
    // Opposite directions describe the same axis and must land in one family. For (0.6, -0.8, 0)
    // the leading component is -0.8, so the result is (-0.6, 0.8, 0), the same as for its
    // opposite.
    const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    const double lead = (ax >= ay && ax >= az) ? u.x : (ay >= az ? u.y : u.z);
    return lead < 0.0 ? Vec3{-u.x, -u.y, -u.z} : u;
}

void insert_slot(std::vector<std::int32_t>& slots, std::int32_t slot) {
    // Keeps the slots ascending, which the binary search in erase_slot relies on.
    slots.insert(std::upper_bound(slots.begin(), slots.end(), slot), slot);
}

// Takes the slot out of its group in the bucket; true when the bucket is
// then empty.
bool erase_slot(std::vector<CylinderIndex::Group>& bucket, const CylinderRecord& value, std::int32_t slot) {
    for (auto g = bucket.begin(); g != bucket.end(); ++g) {
        if (!same_compared_fields(g->value, value)) continue;
        const auto it = std::lower_bound(g->slots.begin(), g->slots.end(), slot);
        if (it != g->slots.end() && *it == slot) g->slots.erase(it);
        if (g->slots.empty()) bucket.erase(g);
        // Equal records share one group, so no later group can match; the loop also has to end
        // here because the erase may have invalidated g.
        break;
    }
    return bucket.empty();
}

void add_to_bucket(std::vector<CylinderIndex::Group>& bucket, const CylinderRecord& value, std::int32_t slot) {
    for (CylinderIndex::Group& g : bucket) {
        if (same_compared_fields(g.value, value)) {
            insert_slot(g.slots, slot);
            return;
        }
    }
    bucket.push_back(CylinderIndex::Group{value, {slot}});
}

}  // namespace

bool CylinderIndex::quantise(double v, std::int64_t* out) const {
    // Rounding down gives every cell the same width, also below zero: with a cell of 0.5, -0.3
    // goes to -1 and 0.3 to 0, where truncation would put both in 0.
    const double q = std::floor(v / cell_);
    if (!std::isfinite(q) || std::fabs(q) > kLargestCell) return false;
    *out = static_cast<std::int64_t>(q);
    return true;
}

std::int32_t CylinderIndex::family_of(Vec3 direction) {
    const Vec3 n = vec_normalize(direction);
    // The negated test also turns away a NaN length. The -1 sends the record to the outside list.
    if (!finite(n) || !(vec_length(n) > 0.5)) return -1;
    // +0.0 for -0.0, so that the two zeros share a family.
    const Vec3 u = canonical(Vec3{n.x + 0.0, n.y + 0.0, n.z + 0.0});
    const auto cell = [](double c) { return static_cast<std::int64_t>(std::floor(c / kFamilySpread)); };
    // Two directions in one cell lie within the spread of each other, so
    // the family that owns a cell is found from any direction in it.
    const Key home{cell(u.x), cell(u.y), cell(u.z)};
    // A direction within the spread may lie just across a cell border, so the neighbours are
    // searched too. The component test is still needed: at 2.1 and 3.9 spreads two directions are
    // in adjacent cells but 1.8 spreads apart.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto it = directions_.find(Key{home.x + dx, home.y + dy, home.z + dz});
                if (it == directions_.end()) continue;
                const Vec3 d = families_[static_cast<std::size_t>(it->second)].direction;
                if (std::fabs(d.x - u.x) <= kFamilySpread && std::fabs(d.y - u.y) <= kFamilySpread &&
                    std::fabs(d.z - u.z) <= kFamilySpread)
                    return it->second;
            }
    Family f;
    f.direction = u;
    // Crossing with the coordinate axis least aligned with u keeps the product well away from zero
    // length. For u = (0, 0, 1) the pick is (1, 0, 0), which gives e1 = (0, 1, 0) and e2 = (-1, 0,
    // 0).
    const Vec3 pick = (std::fabs(u.x) <= std::fabs(u.y) && std::fabs(u.x) <= std::fabs(u.z)) ? Vec3{1.0, 0.0, 0.0}
                      : (std::fabs(u.y) <= std::fabs(u.z))                                   ? Vec3{0.0, 1.0, 0.0}
                                                                                             : Vec3{0.0, 0.0, 1.0};
    f.e1 = vec_normalize(vec_cross(u, pick));
    f.e2 = vec_normalize(vec_cross(u, f.e1));
    // Growth may move the families, so references to them do not outlast this call. Indices do,
    // because families are removed only by drop.
    families_.push_back(std::move(f));
    const auto index = static_cast<std::int32_t>(families_.size() - 1);
    directions_.try_emplace(home, index);
    return index;
}

CylinderIndex::Bucket* CylinderIndex::bucket_of(const Entry& e) {
    if (e.place == Place::Outside) return &outside_;
    if (e.place != Place::Cell) return nullptr;
    Family& f = families_[static_cast<std::size_t>(e.family)];
    const auto it = f.cells.find(e.key);
    return it == f.cells.end() ? nullptr : &it->second;
}

void CylinderIndex::rebuild(double cell) {
    // The drop has to come first, since it clears the cell size and the built flag set below.
    drop();
    cell_ = cell;
    built_ = true;
}

void CylinderIndex::put(std::int32_t slot, const CylinderRecord& c) {
    if (!built_ || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= entries_.size()) entries_.resize(static_cast<std::size_t>(slot) + 1);
    // An unchanged record keeps its place, which saves a removal and a new search for its family.
    if (entries_[static_cast<std::size_t>(slot)].place != Place::None &&
        same_compared_fields(entries_[static_cast<std::size_t>(slot)].value, c))
        return;
    // The old entry still holds the key of the old place, so the slot must be taken out before the
    // entry is overwritten.
    remove(slot);
    Entry e;
    e.value = c;
    e.place = Place::Outside;
    const std::int32_t family = family_of(c.axis.direction);
    if (family >= 0 && finite(c.axis.point)) {
        Family& f = families_[static_cast<std::size_t>(family)];
        Key key{};
        // With a cell of 0.5, projections 1.2 and -0.3 and a radius of -2, the key is (2, -1, 4).
        // If any of the three cannot be quantised, the record stays outside.
        if (quantise(vec_dot(c.axis.point, f.e1), &key.x) && quantise(vec_dot(c.axis.point, f.e2), &key.y) &&
            quantise(std::fabs(c.radius1), &key.z)) {
            e.place = Place::Cell;
            e.family = family;
            e.key = key;
            // The extent only grows and is not reduced by removals; a value that is too large
            // merely widens the margin of a search.
            f.extent = std::max(f.extent, extent(c.axis.point));
            // Counts families that have members, so that empty ones do not use up the limit
            // near_axis checks.
            if (f.members++ == 0) ++live_families_;
            add_to_bucket(f.cells[key], c, slot);
        }
    }
    if (e.place == Place::Outside) add_to_bucket(outside_, c, slot);
    entries_[static_cast<std::size_t>(slot)] = e;
}

void CylinderIndex::remove(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (Bucket* bucket = bucket_of(e)) {
        const bool empty = erase_slot(*bucket, e.value, slot);
        if (e.place == Place::Cell) {
            Family& f = families_[static_cast<std::size_t>(e.family)];
            // The bucket pointer is dead after this erase. The family itself stays, even without
            // members, so that stored indices remain valid and a later record can reuse it.
            if (empty) f.cells.erase(e.key);
            if (--f.members == 0) --live_families_;
        }
    }
    // Cleared last, because the steps above read the family and key from this entry. A second
    // remove of the slot then finds no bucket.
    e = Entry{};
}

void CylinderIndex::drop() {
    built_ = false;
    cell_ = 0.0;
    families_.clear();
    live_families_ = 0;
    // The map holds indices into the families, so the two have to be cleared together.
    directions_.clear();
    outside_.clear();
    entries_.clear();
}

}  // namespace kv
