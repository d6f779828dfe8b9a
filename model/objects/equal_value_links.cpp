// Equal-value links and the searches over value items. A linked item keeps
// the ratio its saved value had to the item it copies, snapped to 0.5, 1 or
// 2 when it was one of those within rounding, so equal and half/double
// dimensions stay exact while the master moves.
#include "model/objects/equal_value_links.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_chains.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/value_items.h"
#include "model/services/plane_chain_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr double kRatioSnap = 1e-5;
constexpr std::int32_t kAngleDisplay = 103;
// Tags set by the constraint steps that matter to the links.
constexpr std::int32_t kTagSupplementAngle = 14;
constexpr std::int32_t kTagNeverMaster = 5;

// Asked from the walk to the root once a chain of links runs too long.
bool& listing_switch() {
    static bool on = true;
    return on;
}

bool same_serial(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

double angle_tolerance() { return settings_state().active.angle_tol; }

double snapped_ratio(double k) {
    for (double target : {0.5, 1.0, 2.0}) {
        if (k == target) return k;
    }
    for (double target : {0.5, 1.0, 2.0}) {
        if (std::fabs(k - target) <= kRatioSnap) return target;
    }
    return k;
}

double ratio(double saved, double parent_saved) {
    return snapped_ratio(parent_saved != 0.0 ? saved / parent_saved : 1.0);
}

bool kinds_compatible(ValueKind a, ValueKind b) {
    if (a == b) return true;
    return (a == ValueKind::RADIAL && b == ValueKind::DIAMETRAL) ||
           (a == ValueKind::DIAMETRAL && b == ValueKind::RADIAL);
}

bool tags_compatible(std::int32_t a, std::int32_t b) {
    if (a == b) return true;
    auto pair = [a, b](std::int32_t x, std::int32_t y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(1, 4) || pair(1, 10) || pair(4, 10);
}

bool free_and_undrawn(ObjectRef item) {
    return object_construction(item) == CONSTRUCTION_UNDEFINED && object_entity_index(item) == 0;
}

bool has_entity(ObjectRef ref) { return ref.serial != 0 && object_entity_index(ref) != 0; }

ObjectRef base_plane(ObjectRef plane) { return plane_chain_services().follow_plane_chain(4, plane); }

bool is_origin(ObjectRef plane) { return plane_chain_services().is_origin_plane(plane) == 1; }

// Whether the dimensions of b and c say c is not a base b may be measured
// from: an origin plane, a base that already lies on c, or a chain that
// already joins them the other way round.
bool keeps_its_base(ObjectRef b, ObjectRef c) {
    if (is_origin(c)) return true;
    const PlaneChainServices& chains = plane_chain_services();
    const bool drawn_b = has_entity(chains.plane_dimension_value(b));
    const bool drawn_c = has_entity(chains.plane_dimension_value(c));
    if (drawn_b && drawn_c) {
        ObjectRef base = base_plane(b);
        ObjectRef other = c;
        PlaneValue pb = axis_default(), pc = axis_default();
        if (get_plane(&base, &pb) == 1 && get_plane(&other, &pc) == 1) {
            return std::fabs(signed_plane_distance(pb.point, pc.point, pc.direction)) <=
                   geometry_tolerances().lo_length;
        }
        return false;
    }
    if (!drawn_b && drawn_c) return same_serial(base_plane(c), b);
    if (drawn_b && !drawn_c) return same_serial(base_plane(b), c);
    return false;
}

// A plane of the chain whose value item may be moved between b and c.
ObjectRef movable_dimension(ObjectRef e) {
    const ObjectRef d = get_member(2, e);
    if (has_entity(d) || is_origin(e) || object_construction(d) != CONSTRUCTION_UNDEFINED) return ObjectRef{};
    if (get_member(1, e).serial == 0) return ObjectRef{};
    return d;
}

ObjectRef chain_dimension_between(ObjectRef b, ObjectRef c) {
    if (measured_value(ObjectRef{}, b, c).dimension_kind != ValueKind::LINEAR_SIZE) return ObjectRef{};
    ObjectRef* list = nullptr;
    std::int32_t count = 0;
    std::int32_t m = 0;
    const std::int32_t k = chain_meeting_object(c, b, &m, &list, &count);
    ObjectRef found{};
    for (std::int32_t i = 1; i < m && i <= count && found.serial == 0; ++i) found = movable_dimension(list[i]);
    for (std::int32_t i = std::min(k, count); i > m && found.serial == 0; --i) found = movable_dimension(list[i]);
    free_ref_array(&list);
    return found;
}

}  // namespace

ObjectRef equal_value_master(ObjectRef item) {
    if (object_construction(item) != VALUE_EQUAL) return item;
    const ObjectRef master = get_member(2, item);
    return object_type(master) == ModelType::DIMENSION ? master : item;
}

int allow_equal_link(std::int32_t /*caller*/, ObjectRef a, ObjectRef b) {
    if (a.serial == 0 || b.serial == 0 || same_serial(a, b)) return 0;
    if (object_type(a) != ModelType::DIMENSION || object_type(b) != ModelType::DIMENSION) return 0;
    if (stored_value_record(a).display_class != stored_value_record(b).display_class) return 0;
    ObjectRef current = b;
    for (std::int32_t step = 1; step <= kEqualLinkLookUp; ++step) {
        const ObjectRef next = equal_value_master(current);
        if (same_serial(next, a)) return 0;
        if (next.serial == 0 || same_serial(next, b)) return 1;
        current = next;
    }
    return 1;
}

int link_equal_value(std::int32_t caller, ObjectRef x, ObjectRef copied, ObjectRef master) {
    if (x.serial == 0 || copied.serial == 0 || master.serial == 0) return 0;
    if (allow_equal_link(caller, copied, master) != 1) return 0;
    define_construction(x, VALUE_EQUAL, {copied, master});
    return 1;
}

ObjectRef root_equal_value(ObjectRef item) {
    if (item.serial < 1) return ObjectRef{};
    ObjectRef current = item;
    ObjectRef master = item;
    for (std::int32_t step = 1; step <= kLongestEqualChain; ++step) {
        master = equal_value_master(current);
        if (master.serial == 0 || same_serial(master, current) || same_serial(master, item)) return master;
        current = master;
    }
    if (kverror_level() != 0 && listing_switch()) {
        listing_switch() = false;
        list_objects();
    }
    return master;
}

int fold_angle_near_straight(const ValueRecord& a, ValueRecord* r) {
    if (r->display_class != kAngleDisplay) return 0;
    const double s = a.secondary_value + a.value;
    if (s > 179.0 && s < 181.0) {
        r->secondary_value = 180.0 - r->value;
    } else if (s > 359.0 && s < 361.0) {
        r->secondary_value = 360.0 - r->value;
    } else {
        r->secondary_value = r->value;
    }
    return 1;
}

// The item an equal-value item copies: its first parent, or its master when
// the link names the item itself as the copied one (the links that make one
// item follow another are made so): an item that copied its own stored value
// would never follow its master, and the twins of a changed size would keep
// their old values.
ObjectRef copied_item(ObjectRef item) {
    const ObjectRef copied = get_member(1, item);
    if (!same_serial(copied, item)) return copied;
    const ObjectRef master = get_member(2, item);
    return object_type(master) == ModelType::DIMENSION ? master : copied;
}

ValueRecord equal_value(ObjectRef item) {
    const ObjectRef copied = copied_item(item);
    const ValueRecord saved = saved_value_record(item);
    const ValueRecord parent_saved = saved_value_record(copied);
    const ValueRecord v = eval_value(copied);
    ValueRecord r = saved;
    const double k1 = ratio(saved.value, parent_saved.value);
    const double k2 = ratio(saved.secondary_value, parent_saved.secondary_value);
    const bool plain_copy = get_object_bit11(item) == 1;
    if (saved.display_class == kAngleDisplay) {
        if (get_dimension_value_tag(item) == kTagSupplementAngle) {
            if (parent_saved.value != 0.0) {
                r.value = saved.value - parent_saved.value <= angle_tolerance() ? v.value * k1 : 180.0 - v.value;
            }
        } else if (plain_copy) {
            r.value = v.value;
        } else if (parent_saved.value != 0.0) {
            r.value = v.value * k1;
        }
        fold_angle_near_straight(saved, &r);
    } else if (plain_copy) {
        r.value = v.value;
        r.secondary_value = v.secondary_value;
    } else {
        if (parent_saved.value != 0.0) r.value = v.value * k1;
        if (parent_saved.secondary_value != 0.0) r.secondary_value = k2 * v.secondary_value;
        if (v.decimals < units_state().decimal_precision) {
            const std::int32_t n = v.decimals + (k1 < 1.0 ? 1 : 0);
            r.value = round_to_decimals(n, r.value, 1);
            r.secondary_value = round_to_decimals(n, r.secondary_value, 1);
        }
    }
    if (object_construction(copied) == VALUE_TANGENT && parent_saved.sign * v.sign < 0) r.sign = -r.sign;
    return r;
}

namespace {

// x made to follow the master (a plain copy) when it is a free item without
// a drawing entity of the master's size, kind and tag; whether it was.
bool equate_with(ObjectRef master, const ValueRecord& vm, double tolerance, ObjectRef x) {
    if (same_serial(x, master) || !free_and_undrawn(x)) return false;
    const ValueRecord vx = eval_value(x);
    if (std::fabs(vx.secondary_value - vm.secondary_value) > tolerance) return false;
    if (!kinds_compatible(vx.dimension_kind, vm.dimension_kind) || !tags_compatible(vx.tag, vm.tag)) return false;
    if (link_equal_value(3, x, x, master) != 1) return false;
    set_object_bit11(x, 1);
    return true;
}

}  // namespace

int equate_equal_values(ObjectRef master) {
    const ValueRecord vm = eval_value(master);
    const double tolerance =
        vm.dimension_kind == ValueKind::ANGULAR ? angle_tolerance() : geometry_tolerances().up_length;
    if (vm.tag == 0 || vm.tag == kTagNeverMaster) return 0;
    int linked = 0;
    std::int32_t cursor = 0;
    ObjectRef x;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &x) == 1) {
        if (equate_with(master, vm, tolerance, x)) ++linked;
    }
    return linked;
}

EqualValueIndex::EqualValueIndex() {
    std::int32_t cursor = 0;
    ObjectRef x;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &x) == 1) {
        if (!free_and_undrawn(x)) continue;
        const ValueRecord vx = eval_value(x);
        Item item{x, vx.secondary_value, {static_cast<std::int32_t>(vx.dimension_kind), vx.tag}};
        Group& group = groups_[item.group];
        if (std::isfinite(item.size)) {
            group.sized.emplace(item.size, cursor);
        } else {
            group.unsized.insert(cursor);
        }
        items_.emplace(cursor, item);
    }
}

void EqualValueIndex::take_out(std::int32_t slot) {
    const auto found = items_.find(slot);
    if (found == items_.end()) return;
    Group& group = groups_[found->second.group];
    group.sized.erase({found->second.size, slot});
    group.unsized.erase(slot);
    items_.erase(found);
}

int EqualValueIndex::equate(ObjectRef master) {
    const ValueRecord vm = eval_value(master);
    const double tolerance =
        vm.dimension_kind == ValueKind::ANGULAR ? angle_tolerance() : geometry_tolerances().up_length;
    if (vm.tag == 0 || vm.tag == kTagNeverMaster) return 0;
    // The groups of a compatible kind and tag.
    std::vector<std::int32_t> kinds{static_cast<std::int32_t>(vm.dimension_kind)};
    if (vm.dimension_kind == ValueKind::RADIAL) kinds.push_back(static_cast<std::int32_t>(ValueKind::DIAMETRAL));
    if (vm.dimension_kind == ValueKind::DIAMETRAL) kinds.push_back(static_cast<std::int32_t>(ValueKind::RADIAL));
    std::vector<std::int32_t> tags{vm.tag};
    for (std::int32_t t : {1, 4, 10}) {
        if (t != vm.tag && tags_compatible(t, vm.tag)) tags.push_back(t);
    }
    // A window wider than the tolerance, so that no item the exact test
    // below accepts is missed through rounding; a size that is not finite
    // is compared with every item (the test may accept it: NaN compares
    // false).
    const double m = vm.secondary_value;
    const double window = 2.0 * std::max(tolerance, 0.0) + 1e-9 * std::fabs(m) + 1e-300;
    std::vector<std::int32_t> slots;
    for (std::int32_t kind : kinds) {
        for (std::int32_t tag : tags) {
            const auto g = groups_.find({kind, tag});
            if (g == groups_.end()) continue;
            const Group& group = g->second;
            slots.insert(slots.end(), group.unsized.begin(), group.unsized.end());
            if (!std::isfinite(m)) {
                for (const auto& entry : group.sized) slots.push_back(entry.second);
                continue;
            }
            for (auto it = group.sized.lower_bound({m - window, 0}); it != group.sized.end() && it->first <= m + window;
                 ++it)
                slots.push_back(it->second);
        }
    }
    std::sort(slots.begin(), slots.end());
    int linked = 0;
    for (std::int32_t slot : slots) {
        const ObjectRef x = items_.at(slot).ref;
        if (!equate_with(master, vm, tolerance, x)) continue;
        ++linked;
        take_out(slot);
    }
    return linked;
}

int equate_undefined_angles() {
    int linked = 0;
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        if (!free_and_undrawn(item)) continue;
        const ValueRecord r = stored_value_record(item);
        if (r.dimension_kind != ValueKind::ANGULAR || is_right_angle(r.value) == 1) continue;
        linked += equate_equal_values(item);
    }
    return linked;
}

namespace {

bool measures_between(ObjectRef item, ObjectRef a, ObjectRef b) {
    if (object_construction(item) != VALUE_MEASURED) return false;
    const ObjectRef p1 = get_member(1, item);
    const ObjectRef p2 = get_member(2, item);
    return (same_serial(p1, a) && same_serial(p2, b)) || (same_serial(p1, b) && same_serial(p2, a));
}

// The first measured item between a and b by a walk over every item.
ObjectRef first_measured_of_all(ObjectRef a, ObjectRef b) {
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1)
        if (measures_between(item, a, b)) return item;
    return ObjectRef{};
}

// The models whose objects an item may name: every model of the table, and
// those of a and b.
std::vector<std::int32_t> models_to_search(ObjectRef a, ObjectRef b) {
    std::vector<std::int32_t> found{a.model, b.model};
    IndexedTable<ModelRecord>& table = model_table_state().table;
    for (std::int32_t slot = 1; table.exists() && slot <= table.used(); ++slot)
        if (table[slot].model > 0) found.push_back(table[slot].model);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

// Members are compared by serial alone, so an item of any model may answer.
// Every answer names an object of serial a.serial among its first two
// members, and so is a dependent of that object: the walks over the
// dependents of (model, a.serial) for each model see every item the walk
// over all items would accept, and the lowest slot among their first
// answers is the first of all. The reference is the one the walk over all
// items hands out.
ObjectRef find_measured_value(ObjectRef a, ObjectRef b) {
    if (a.serial == 0 || b.serial == 0) return first_measured_of_all(a, b);
    ObjectRef best{};
    std::int32_t best_slot = -1;
    for (const std::int32_t model : models_to_search(a, b)) {
        const ObjectRef parent{model, a.serial, 0, 0, 0};
        std::int32_t cursor = 0;
        ObjectRef item;
        while (next_dependent(parent, ModelType::DIMENSION, &item, &cursor) == 1) {
            if (best_slot >= 0 && cursor >= best_slot) break;
            if (!measures_between(item, a, b)) continue;
            best = ObjectRef{item.model, item.serial, 0, cursor, item.store_hint};
            best_slot = cursor;
            break;
        }
    }
    return best;
}

int is_right_angle(double angle) {
    const double t = angle_tolerance();
    const double a = std::fabs(angle);
    return ((a >= 90.0 - t && a <= 90.0 + t) || (a >= 270.0 - t && a <= 270.0 + t)) ? 1 : 0;
}

ObjectRef object_surface(ObjectRef object) {
    for (ModelType type : {ModelType::PLANE, ModelType::CYLINDER}) {
        std::int32_t cursor = 0;
        ObjectRef found;
        if (next_dependent(object, type, &found, &cursor) == 1) return found;
    }
    return ObjectRef{};
}

ObjectRef find_chain_dimension(ObjectRef x, ObjectRef b, ObjectRef c) {
    ObjectRef* list = nullptr;
    std::int32_t count = 0;
    std::int32_t index = 0;
    std::int32_t n = chain_meeting_point(b, c, &index, &list, &count);
    if (is_origin(c)) n = 0;
    if (object_type(x) == ModelType::DIMENSION && has_entity(get_member(2, c))) n = 0;
    ObjectRef result{};
    if (n == 1 && count >= 1) {
        result = list[1];
    } else if (n >= 2) {
        result = chain_dimension_between(b, c);
        if (result.serial != 0) {
            reattach_plane_by_value(result, b, c);
            ValueRecord r = stored_value_record(result);
            std::int32_t changed = 0, failed = 0;
            change_tolerance_mode(&r, TOL_NONE, &changed, &failed);
            if (changed == 1) set_dimension_value(&result, &r);
        }
    }
    free_ref_array(&list);
    return result;
}

int reattach_plane_dimension(ObjectRef x, ObjectRef b, ObjectRef c, ObjectRef* out) {
    if (keeps_its_base(b, c)) {
        c = ObjectRef{};
        x = ObjectRef{};
    }
    if (object_type(b) == ModelType::PLANE && object_type(c) == ModelType::PLANE) {
        const ObjectRef y = find_chain_dimension(x, b, c);
        if (y.serial > 0) x = y;
    }
    if (x.serial <= 0 || object_construction(x) != CONSTRUCTION_UNDEFINED || object_entity_index(x) != 0) return 0;
    *out = x;
    detach_object(x);
    return same_serial(base_plane(c), b) && b.serial != 0 ? 1 : 0;
}

void reset_equal_value_links() { listing_switch() = true; }

}  // namespace kv
