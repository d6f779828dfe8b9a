/*
 * Finds the planes that may be parallel to a direction, lowest registry slot first, from unit
 * normals and classes noted at build. Planes with a normal go into a tree of boxes; planes without
 * one, and planes filed later, wait in lists per class sorted by slot. visit_parallel first lets
 * catch_up file new and changed planes, or rebuild when the class version moves, then merges tree
 * and lists through one heap keyed by slot. Between builds an entry is never erased, only put
 * under no class, because tree, lists and slot table refer to entries by number.
 */
#include "model/objects/plane_directions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// Normals may drift by rounding when a plane is evaluated again; a search
// reaches this much past the tolerance so such a plane stays in reach.
constexpr double kDrift = 1e-6;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The unit normal, or nothing for a normal of no length.
std::optional<Vec3> unit_of(Vec3 d) {
    // The two tests cover both ways a zero vector can come out of normalizing: as non-finite
    // numbers or as a vector still near zero. A true unit vector has length 1, far above 0.5.
    const Vec3 u = vec_normalize(d);
    if (!finite(u) || vec_length(u) < 0.5) return std::nullopt;
    return u;
}

// Whether the slot still holds the object.
bool still_at_slot(ObjectRef ref) {
    // The slot number alone proves nothing, since another object may hold the slot by now; model
    // and serial identify the object itself.
    const ObjectRef now = object_ref_at_slot(ref.registry_hint);
    return now.model == ref.model && now.serial == ref.serial && object_type(now) == ModelType::PLANE;
}

// Larger than any real slot, so std::min drops it as soon as one plane of the class turns up, and
// a node that keeps it has no plane of that class.
constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeafSize = 8;

double component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

void PlaneDirectionIndex::clear() {
    // The log pointer is withdrawn only if it still points at this index's list, so clearing one
    // index does not cut off another that took over the log. The destructor comes through here
    // too, which keeps the registry from writing into a destroyed vector.
    if (built_ && plane_construction_log() == &changed_) set_plane_construction_log(nullptr);
    built_ = false;
    entries_.clear();
    tree_entries_ = 0;
    nodes_.clear();
    leaf_of_.clear();
    by_slot_.clear();
    for (auto& list : extras_) list.clear();
    counters_.clear();
    changed_.clear();
    classify_ = nullptr;
    version_ = nullptr;
}

void PlaneDirectionIndex::build(double tol, Classify classify, ClassesVersion version) {
    clear();
    // A refused build leaves the index cleared and unbuilt, and visit_parallel then answers false.
    if (!std::isfinite(tol) || !classify || !version) return;
    tol_ = tol;
    classify_ = std::move(classify);
    version_ = std::move(version);
    // Version and counters are read before the walk, so a plane registered after this point shows
    // up as a difference at the next catch_up.
    classes_at_ = version_();
    counters_ = serial_counters();
    std::int32_t cursor = 0;
    ObjectRef plane;
    std::vector<Entry> flat;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) {
        Entry e;
        e.plane = plane;
        if (const std::optional<Vec3> unit = unit_of(stored_plane(plane).direction)) {
            e.unit = *unit;
            e.has_unit = true;
        }
        e.cls = classify_(plane);
        // A class past the last one would index outside the per-class arrays, so it is filed as
        // none.
        if (e.cls >= kClasses) e.cls = -1;
        entries_.push_back(e);
    }
    // The planes with a normal make the tree; the others wait in the lists
    // every visit takes.
    std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return e.has_unit; });
    tree_entries_ = static_cast<std::int32_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.has_unit; }));
    // Sized before build_node runs, because each leaf writes its own number here for the entries
    // it holds.
    leaf_of_.assign(static_cast<std::size_t>(tree_entries_), -1);
    if (tree_entries_ > 0) build_node(0, tree_entries_, -1);
    // Slots are mapped only now: build_node reorders the tree entries, so entry numbers are final
    // only once it has returned. The extra element lets a slot equal to the capacity be used as an
    // index.
    by_slot_.assign(static_cast<std::size_t>(std::max(registry_capacity(), 0)) + 1, -1);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(entries_.size()); ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        const auto slot = static_cast<std::size_t>(e.plane.registry_hint);
        if (slot >= by_slot_.size()) by_slot_.resize(slot + 1, -1);
        by_slot_[slot] = i;
        // The partition was stable and the tree build leaves this tail alone, so the entries are
        // still in registry order and appending keeps each list ascending.
        if (i >= tree_entries_ && e.cls >= 0) extras_[static_cast<std::size_t>(e.cls)].push_back(i);
    }
    set_plane_construction_log(&changed_);
    built_ = true;
}

// Splits the entries at the median of the widest side of their box, down
// to leaves of a few entries.
std::int32_t PlaneDirectionIndex::build_node(std::int32_t begin, std::int32_t end, std::int32_t parent) {
    // The node takes its place before its children do, which puts the root at 0. It is held by
    // number, not by reference, because the recursive calls grow nodes_ and may move it.
    const auto at = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
    Node n;
    n.begin = begin;
    n.end = end;
    n.parent = parent;
    n.lo = n.hi = entries_[static_cast<std::size_t>(begin)].unit;
    for (std::int32_t i = begin + 1; i < end; ++i) {
        const Vec3 u = entries_[static_cast<std::size_t>(i)].unit;
        n.lo = Vec3{std::min(n.lo.x, u.x), std::min(n.lo.y, u.y), std::min(n.lo.z, u.z)};
        n.hi = Vec3{std::max(n.hi.x, u.x), std::max(n.hi.y, u.y), std::max(n.hi.z, u.z)};
    }
    if (end - begin > kLeafSize) {
        int axis = 0;
        double widest = -1.0;
        for (int a = 0; a < 3; ++a) {
            const double w = component(n.hi, a) - component(n.lo, a);
            if (w > widest) {
                widest = w;
                axis = a;
            }
        }
        // The split is by count, not by value, so the recursion ends even when all normals are
        // equal. With 20 entries the halves hold 10 and 10, then each splits into leaves of 5 and
        // 5.
        const std::int32_t mid = begin + (end - begin) / 2;
        const auto first = entries_.begin();
        // Only the order around the median matters. Later splits reorder entries inside their own
        // range alone, so a finished leaf keeps its entries.
        std::nth_element(first + begin, first + mid, first + end, [axis](const Entry& a, const Entry& b) {
            return component(a.unit, axis) < component(b.unit, axis);
        });
        nodes_[static_cast<std::size_t>(at)] = n;
        const std::int32_t left = build_node(begin, mid, at);
        const std::int32_t right = build_node(mid, end, at);
        nodes_[static_cast<std::size_t>(at)].left = left;
        nodes_[static_cast<std::size_t>(at)].right = right;
    } else {
        nodes_[static_cast<std::size_t>(at)] = n;
        for (std::int32_t i = begin; i < end; ++i) leaf_of_[static_cast<std::size_t>(i)] = at;
    }
    // Runs after both children are complete, since an inner node takes its lowest slots from
    // theirs.
    total_node(at);
    return at;
}

// The node's lowest slot per class, from its entries or its children.
void PlaneDirectionIndex::total_node(std::int32_t node) {
    Node& n = nodes_[static_cast<std::size_t>(node)];
    // Starts from nothing each time, so a plane that left a class no longer holds the minimum
    // down.
    n.first.fill(kNone);
    if (n.left >= 0) {
        const Node& l = nodes_[static_cast<std::size_t>(n.left)];
        const Node& r = nodes_[static_cast<std::size_t>(n.right)];
        for (std::size_t c = 0; c < n.first.size(); ++c) n.first[c] = std::min(l.first[c], r.first[c]);
        return;
    }
    for (std::int32_t i = n.begin; i < n.end; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        if (e.cls < 0) continue;
        std::int32_t& first = n.first[static_cast<std::size_t>(e.cls)];
        first = std::min(first, e.plane.registry_hint);
    }
}

// Files the entry under another class (-1: under none).
void PlaneDirectionIndex::set_class(std::int32_t entry, int cls) {
    if (cls >= kClasses) cls = -1;
    Entry& e = entries_[static_cast<std::size_t>(entry)];
    // An unchanged class costs nothing; in particular the totals up the tree are not computed
    // again.
    if (e.cls == cls) return;
    e.cls = cls;
    if (entry < tree_entries_) {
        // The lowest slots depend on what lies below, so they are computed again from the leaf up
        // to the root, whose parent is -1. Stopping sooner could leave an ancestor promising a
        // slot that is gone, or hiding one that came back.
        for (std::int32_t node = leaf_of_[static_cast<std::size_t>(entry)]; node >= 0;
             node = nodes_[static_cast<std::size_t>(node)].parent)
            total_node(node);
        return;
    }
    // A later plane stays in the list of a class it left (a visit may be
    // walking that list); a visit passes entries of another class.
    if (cls < 0) return;
    std::vector<std::int32_t>& list = extras_[static_cast<std::size_t>(cls)];
    const std::int32_t slot = e.plane.registry_hint;
    // Lists are sorted by the slot of the entry, not by entry number. Several entries can share a
    // slot when it changed hands; the loop below steps past them, and returns early if this entry
    // is still listed from an earlier stay in the class.
    auto at = std::lower_bound(list.begin(), list.end(), slot, [this](std::int32_t i, std::int32_t s) {
        return entries_[static_cast<std::size_t>(i)].plane.registry_hint < s;
    });
    for (auto same = at; same != list.end(); ++same) {
        if (entries_[static_cast<std::size_t>(*same)].plane.registry_hint != slot) break;
        if (*same == entry) return;
        at = same + 1;
    }
    list.insert(at, entry);
}

// Files the plane under its class now: in place when it is filed already,
// as a new entry otherwise.
void PlaneDirectionIndex::file(ObjectRef plane) {
    const auto slot = static_cast<std::size_t>(plane.registry_hint);
    if (slot >= by_slot_.size()) by_slot_.resize(slot + 1, -1);
    std::int32_t at = by_slot_[slot];
    if (at >= 0) {
        const ObjectRef held = entries_[static_cast<std::size_t>(at)].plane;
        // The slot now belongs to another plane. The old entry keeps its number but loses its
        // class, and the newcomer gets an entry of its own.
        if (held.model != plane.model || held.serial != plane.serial) {
            set_class(at, -1);
            at = -1;
        }
    }
    // A new entry lands behind the tree entries, so set_class puts it into a list and the tree
    // keeps its shape. A plane filed already keeps its noted normal; only its class is looked up
    // again.
    if (at < 0) {
        Entry e;
        e.plane = plane;
        if (const std::optional<Vec3> unit = unit_of(stored_plane(plane).direction)) {
            e.unit = *unit;
            e.has_unit = true;
        }
        at = static_cast<std::int32_t>(entries_.size());
        entries_.push_back(e);
        by_slot_[slot] = at;
    }
    set_class(at, classify_(plane));
}

std::vector<std::pair<std::int32_t, std::int32_t>> PlaneDirectionIndex::serial_counters() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    const auto& models = model_table_state().table;
    if (!models.exists()) return out;
    // Model slots count from 1, and records without a positive model number are passed over.
    for (std::int32_t slot = 1; slot <= models.capacity(); ++slot) {
        const ModelRecord& m = models[slot];
        if (m.model > 0) out.emplace_back(m.model, m.next_serial);
    }
    return out;
}

// Planes registered since the last look (every new object takes the next
// serial of its model), and planes whose construction changed since.
void PlaneDirectionIndex::catch_up() {
    const auto now = serial_counters();
    if (now != counters_) {
        for (const auto& [model, next] : now) {
            // A model not seen at the last look is read from serial 1. For a known one only the
            // new serials are tried: if the counter went from 40 to 43, these are 40, 41 and 42.
            std::int32_t from = 1;
            for (const auto& [old_model, old_next] : counters_)
                if (old_model == model) from = old_next;
            for (std::int32_t serial = from; serial < next; ++serial) {
                ObjectRef ref{model, serial, 0, 0, 0};
                const std::int32_t slot = find_object_slot(ref);
                // An object can be registered and removed between two looks; its serial then has
                // no slot.
                if (slot < 0) continue;
                ref = object_ref_at_slot(slot);
                if (object_type(ref) == ModelType::PLANE) file(ref);
            }
        }
        counters_ = now;
    }
    // Tested before the noted changes are used, because a rebuild classifies every plane and
    // empties that list anyway.
    if (version_() != classes_at_) {
        // Classes may have changed anywhere: every plane is filed again.
        const double tol = tol_;
        Classify classify = classify_;
        ClassesVersion version = version_;
        build(tol, std::move(classify), std::move(version));
        return;
    }
    std::vector<ObjectRef> changed;
    // The noted planes are taken out first, so a change logged during filing waits in changed_ for
    // the next look instead of growing the list being walked.
    changed.swap(changed_);
    for (ObjectRef ref : changed) {
        const std::int32_t slot = find_object_slot(ref);
        if (slot < 0) continue;
        ref = object_ref_at_slot(slot);
        if (object_type(ref) == ModelType::PLANE) file(ref);
    }
}

bool PlaneDirectionIndex::near(const Entry& e, Vec3 unit, double reach) const {
    // Without a normal there is nothing to rule the plane out by, so it is passed on and the
    // caller's own test decides.
    if (!e.has_unit) return true;
    const auto within = [&](double sense) {
        return std::fabs(e.unit.x - sense * unit.x) <= reach && std::fabs(e.unit.y - sense * unit.y) <= reach &&
               std::fabs(e.unit.z - sense * unit.z) <= reach;
    };
    return within(1.0) || within(-1.0);
}

bool PlaneDirectionIndex::box_near(const Node& n, Vec3 unit, double reach) const {
    // Each sense is tested on all three axes together. For a box around (0, 0, 1) and the
    // direction (0, 0, -1), the first sense fails on z and the reversed one passes.
    const auto within = [&](double sense) {
        for (int a = 0; a < 3; ++a) {
            const double u = sense * component(unit, a);
            if (u < component(n.lo, a) - reach || u > component(n.hi, a) + reach) return false;
        }
        return true;
    };
    return within(1.0) || within(-1.0);
}

bool PlaneDirectionIndex::visit_parallel(Vec3 direction, double tol, unsigned classes,
                                         const std::function<bool(ObjectRef)>& visit) {
    // Written as a negated comparison so that a tolerance that is not a number is refused as well.
    if (!built_ || !(tol <= tol_)) return false;
    const std::optional<Vec3> unit = unit_of(direction);
    if (!unit) return false;
    catch_up();
    const double reach = tol + kDrift;
    // The sign is tested before the shift, as shifting by -1 is undefined. A mask of 5 wants
    // classes 0 and 2.
    const auto wanted = [classes](int cls) { return cls >= 0 && ((classes >> cls) & 1U) != 0; };
    const auto node_first = [&](const Node& n) {
        std::int32_t first = kNone;
        for (int c = 0; c < kClasses; ++c)
            if (wanted(c)) first = std::min(first, n.first[static_cast<std::size_t>(c)]);
        return first;
    };
    // What waits to be looked at, lowest slot first: nodes of the tree (by
    // the lowest slot of a wanted class below them), single entries, and
    // the next entry of a list of later planes. A node's slot is never
    // above the slots of its entries, so entries come out in slot order.
    enum class Kind { Node, Entry, Extra };
    struct Item {
        std::int32_t slot;
        Kind kind;
        std::int32_t index;
        std::int32_t at;
    };
    // The standard heap keeps its greatest item in front; comparing the other way round brings out
    // the lowest slot.
    const auto later = [](const Item& a, const Item& b) { return a.slot > b.slot; };
    std::vector<Item> queue;
    const auto push = [&](Item item) {
        queue.push_back(item);
        std::push_heap(queue.begin(), queue.end(), later);
    };
    if (!nodes_.empty() && box_near(nodes_.front(), *unit, reach)) {
        const std::int32_t first = node_first(nodes_.front());
        if (first != kNone) push(Item{first, Kind::Node, 0, 0});
    }
    for (int c = 0; c < kClasses; ++c) {
        const std::vector<std::int32_t>& list = extras_[static_cast<std::size_t>(c)];
        if (wanted(c) && !list.empty())
            push(Item{entries_[static_cast<std::size_t>(list.front())].plane.registry_hint, Kind::Extra, c, 0});
    }
    std::int32_t last_slot = -1;
    // Suppose the root waits under slot 4, its leaves under 4 and 9, and a list under 6. The first
    // leaf gives entries 4 and 12; then come 4, 6 and the second leaf at 9, which is opened before
    // 12 is handed out.
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), later);
        const Item item = queue.back();
        queue.pop_back();
        std::int32_t entry = item.index;
        if (item.kind == Kind::Node) {
            const Node& n = nodes_[static_cast<std::size_t>(item.index)];
            if (n.left < 0) {
                for (std::int32_t i = n.begin; i < n.end; ++i) {
                    const Entry& e = entries_[static_cast<std::size_t>(i)];
                    if (wanted(e.cls) && near(e, *unit, reach)) push(Item{e.plane.registry_hint, Kind::Entry, i, 0});
                }
            } else {
                for (const std::int32_t child : {n.left, n.right}) {
                    const Node& k = nodes_[static_cast<std::size_t>(child)];
                    const std::int32_t first = node_first(k);
                    if (first != kNone && box_near(k, *unit, reach)) push(Item{first, Kind::Node, child, 0});
                }
            }
            continue;
        }
        if (item.kind == Kind::Extra) {
            const std::vector<std::int32_t>& list = extras_[static_cast<std::size_t>(item.index)];
            if (static_cast<std::size_t>(item.at) >= list.size()) continue;
            entry = list[static_cast<std::size_t>(item.at)];
            // The next list position is queued before this entry is judged, so a rejected entry
            // does not end the walk of its list.
            if (static_cast<std::size_t>(item.at) + 1 < list.size()) {
                const std::int32_t next = list[static_cast<std::size_t>(item.at) + 1];
                push(Item{entries_[static_cast<std::size_t>(next)].plane.registry_hint, Kind::Extra, item.index,
                          item.at + 1});
            }
            const Entry& e = entries_[static_cast<std::size_t>(entry)];
            if (e.cls != item.index || !near(e, *unit, reach)) continue;
        }
        const Entry& e = entries_[static_cast<std::size_t>(entry)];
        const ObjectRef ref = e.plane;
        // Slots come out ascending, so remembering the last one is enough to hand out each slot
        // once.
        if (!wanted(e.cls) || ref.registry_hint == last_slot) continue;
        // An entry found out of date (the slot holds another object, or the
        // plane left its class unnoticed) is filed under no class.
        if (!still_at_slot(ref) || classify_(ref) != e.cls) {
            set_class(entry, -1);
            continue;
        }
        // Set only after the checks, so an outdated entry does not hide the live plane that shares
        // its slot.
        last_slot = ref.registry_hint;
        // Stopping early still answers true; false is kept for an index that could not answer.
        if (!visit(ref)) break;
    }
    return true;
}

}  // namespace kv
