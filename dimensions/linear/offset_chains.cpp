// Chains of offset planes. A driving linear dimension makes one plane the
// offset of another; dimensions drawn one after the other make chains down
// to a root, which is anchored (a reference or part-origin plane) or free.
// Every walk here is bounded, so a damaged model (an offset cycle) ends a
// walk instead of running it on.
#include "dimensions/linear/offset_chains.h"

#include <cmath>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "model/object_chains.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr SiteId kRerootWalkSite = 3401;
constexpr SiteId kRerootSite = 3402;
constexpr SiteId kShareWalkSite = 3403;
constexpr SiteId kRootWalkSite = 3404;
constexpr std::int32_t kEqualLinkCaller = 222;
// More steps than this along one chain count as a damaged model.
constexpr std::int32_t kLongestChain = 300;
// define_offset_plane mode that accepts a link between planes of one chain.
constexpr std::int32_t kReverseTie = 21;

bool same_serial(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }
bool same(ObjectRef a, ObjectRef b) { return a.serial != 0 && a.model == b.model && a.serial == b.serial; }

// Parent 1 of a plane; null for a plane without one and for anything else.
ObjectRef base_of(ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE) return ObjectRef{};
    return follow_plane_chain(CHAIN_PARENT, plane);
}

ObjectRef root_of(ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE) return ObjectRef{};
    return follow_plane_chain(CHAIN_ANCHOR, plane);
}

// One link of a chain: the plane, the plane it is offset from and the value
// item that offsets it.
struct ChainLink {
    ObjectRef value;
    ObjectRef base;
    ObjectRef plane;
};

void negate_side(ObjectRef item) {
    ValueRecord r;
    if (get_dimension_value(&item, &r) != 1) return;
    r.sign = -r.sign;
    set_dimension_value(&item, &r);
    set_saved_dimension_value(&item, &r);
}

// The planes from `start` down its parent-1 links to its root (the root
// included, the start first); at most 299 steps.
std::vector<ObjectRef> walk_to_root(ObjectRef start) {
    std::vector<ObjectRef> list{start};
    const ObjectRef root = root_of(start);
    if (same(root, start)) return list;
    ObjectRef current = start;
    for (std::int32_t step = 1; step < kLongestChain; ++step) {
        if (check_loop_break(kShareWalkSite) != 0) break;
        const ObjectRef next = base_of(current);
        if (next.serial == 0 || same(next, current)) break;
        list.push_back(next);
        if (same(next, root)) break;
        current = next;
    }
    return list;
}

bool lists_meet(const std::vector<ObjectRef>& a, const std::vector<ObjectRef>& b) {
    for (const ObjectRef& x : a) {
        if (check_loop_break(kShareWalkSite) != 0) return false;
        for (const ObjectRef& y : b) {
            if (check_loop_break(kShareWalkSite) != 0) return false;
            if (same_serial(x, y)) return true;
        }
    }
    return false;
}

// From A down its chain roots (each one the root of the last), whether B is
// met.
bool roots_reach(ObjectRef a, ObjectRef b) {
    ObjectRef current = a;
    for (std::int32_t step = 1; step < kLongestChain; ++step) {
        if (check_loop_break(kRootWalkSite) != 0) return false;
        const ObjectRef next = root_of(current);
        if (same(next, b)) return true;
        if (plane_dimension_value(next).serial == 0 || next.serial == 0 || same(next, current)) return false;
        current = next;
    }
    return false;
}

double current_value(ObjectRef item) {
    ValueRecord r;
    get_dimension_value(&item, &r);
    return r.value;
}

struct ChainMember {
    ObjectRef item;
    double value = 0.0;
    int sign = -1;  // 0: the largest member, 1: proportional, -1: a part
    int group = 0;
};

// The value items between A and B along their chains, with their current
// values.
std::vector<ChainMember> chain_between(ObjectRef a, ObjectRef b) {
    ObjectRef* list = nullptr;
    std::int32_t count = 0;
    std::int32_t index = 0;
    chain_meeting_point(a, b, &index, &list, &count);
    std::vector<ChainMember> members;
    for (std::int32_t k = 1; k <= count; ++k) members.push_back({list[k], current_value(list[k])});
    free_ref_array(&list);
    return members;
}

// Groups of equal values among the parts, from 2 on; the last group number.
int group_equal_values(std::vector<ChainMember>& c, double t) {
    int g = 1;
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (c[k].group != 0) continue;
        c[k].group = ++g;
        for (std::size_t j = k + 1; j < c.size(); ++j) {
            if (c[j].group == 0 && std::fabs(c[j].value - c[k].value) <= t) c[j].group = g;
        }
    }
    return g;
}

void set_multiplicity(ObjectRef item, int n) {
    if (object_type(item) != ModelType::DIMENSION) return;
    ValueRecord r;
    if (get_dimension_value(&item, &r) != 1) return;
    r.coefficient = static_cast<double>(n);
    set_dimension_value(&item, &r);
}

}  // namespace

std::int32_t follow_dimension_chain(ObjectRef plane) {
    std::vector<ChainLink> links;
    bool reversible = false;
    bool ended = false;
    ObjectRef current = plane;
    ObjectRef value = plane_dimension_value(plane);
    if (check_loop_break(kRerootWalkSite) == 0) {
        // An offset cycle that avoids the start plane would walk for ever:
        // past the bound the chain counts as anchored.
        for (std::int32_t step = 1; step <= kLongestChain; ++step) {
            const ObjectRef base = base_of(current);
            const ObjectRef base_value = plane_dimension_value(base);
            if (same(base, plane) || is_origin_plane(base) == 1) {
                ended = true;
            } else if (base_value.serial == 0) {
                ended = true;
                reversible = true;
            }
            links.push_back({value, base, current});
            current = base;
            value = base_value;
            if (ended || check_loop_break(kRerootWalkSite) != 0) break;
        }
    }
    if (!reversible) return 0;
    std::int32_t result = 0;
    for (const ChainLink& link : links) {
        if (check_loop_break(kRerootSite) != 0) break;
        negate_side(link.value);
        define_offset_plane(kReverseTie, link.base, link.plane, link.value);
        result = 1;
    }
    if (result == 1) detach_object(plane);
    return result;
}

std::int32_t planes_share_chain(ObjectRef a, ObjectRef b) {
    const std::vector<ObjectRef> la = walk_to_root(a);
    const std::vector<ObjectRef> lb = walk_to_root(b);
    if (lists_meet(la, lb)) return 1;
    return roots_reach(a, b) ? 1 : 0;
}

std::int32_t combine_chain_values(ObjectRef w, ObjectRef a, ObjectRef b) {
    PlaneValue pa{}, pb{};
    get_plane(&a, &pa);
    get_plane(&b, &pb);
    double total = 0.0;
    double t = 0.0;
    if (directions_parallel(pa.direction, pb.direction, geometry_tolerances().angle_sine) == 1) {
        total = std::fabs(signed_plane_distance(pa.point, pb.point, pb.direction));
        t = geometry_tolerances().up_length;
    } else {
        total = current_value(w);
        t = geometry_tolerances().angle_sine;
    }
    std::vector<ChainMember> c = chain_between(a, b);
    double sum = total;
    double largest = total;
    std::size_t best = 0;  // 1-based; 0: W is the largest
    for (std::size_t k = 0; k < c.size(); ++k) {
        sum += c[k].value;
        if (c[k].value > largest) {
            largest = c[k].value;
            best = k + 1;
        }
    }
    if (best == 0 || std::fabs(sum - 2.0 * largest) > t) return 0;

    for (ChainMember& m : c) m.sign = get_object_bit7(m.item) == 1 ? 1 : -1;
    c[best - 1].sign = 0;
    c[best - 1].group = 1;
    const int groups = group_equal_values(c, t);

    std::vector<ObjectRef> parts{ObjectRef{}, c[best - 1].item};  // 1-based
    const bool link_equals = settings_state().active.switches.assoc_dims == 1;
    for (int g = 2; g <= groups; ++g) {
        const ChainMember* first = nullptr;
        int members = 0;
        for (const ChainMember& m : c) {
            if (m.group != g || m.sign != -1) continue;
            ++members;
            if (first == nullptr) {
                first = &m;
                parts.push_back(m.item);
            } else if (link_equals) {
                link_equal_value(kEqualLinkCaller, m.item, m.item, first->item);
            }
        }
        if (first != nullptr) set_multiplicity(first->item, members);
    }

    const ObjectRef combined = create_value_item(current_model(), make_value_record(1.0, ValueKind::NULL_DIM));
    const auto n = static_cast<std::int32_t>(parts.size() - 1);
    if (define_combined_value(combined, n, parts.data()) != 1) return 0;
    for (const ChainMember& m : c) {
        if (m.sign == 1) define_proportional_value(m.item, combined);
    }
    return 1;
}

}  // namespace kv
