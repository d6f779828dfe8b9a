// Chains of connected objects. The walks compare objects by serial, as the
// member lists hold them, and give up on chains that loop or run too long
// rather than trusting a damaged model.
#include "model/object_chains.h"

#include <cmath>

#include "foundation/geometry/plane_geometry.h"
#include "model/dependency_levels.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Follows first members from object to object, collecting in counted arrays either the second
// members met on the way or the objects themselves. The meeting functions walk from two objects
// and join both results around their first common element. Re-rooting evaluates the planes and
// takes both walks before it changes a member, because the changes rewrite the very links that the
// walks follow. The anonymous helpers release the walk arrays, so an abandoned walk leaves its
// caller a null array and a count of 0.
constexpr std::int32_t kMaxChainSteps = 200;
// Steps 1 to 20 run without asking for a break; from step 21 on, each step asks once.
constexpr std::int32_t kFirstPolledStep = 21;
constexpr SiteId kChainBreakSite = 7102;

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }

// While the count is 0 the loop does not run, so the null array of a walk that has appended
// nothing is never read.
bool has_serial(std::int32_t serial, const ObjectRef* array, std::int32_t count) {
    for (std::int32_t i = 1; i <= count; ++i) {
        if (array[i].serial == serial) return true;
    }
    return false;
}

std::int32_t position_of_serial(std::int32_t serial, const ObjectRef* array, std::int32_t count) {
    for (std::int32_t i = 1; i <= count; ++i) {
        if (array[i].serial == serial) return i;
    }
    return 0;
}

std::int32_t give_up(ObjectRef** out) {
    free_ref_array(out);
    return 0;
}

// A[1..na] then B[1..nb] appended to out; both sources released.
std::int32_t join(ObjectRef** a, std::int32_t na, ObjectRef** b, std::int32_t nb, ObjectRef** out,
                  std::int32_t* count) {
    for (std::int32_t i = 1; i <= na; ++i) append_ref((*a)[i], out, count);
    for (std::int32_t j = 1; j <= nb; ++j) append_ref((*b)[j], out, count);
    // The counts passed may be shorter than the arrays, as after a meeting, but the whole arrays
    // are released, so callers have nothing left to free.
    free_ref_array(a);
    free_ref_array(b);
    return *count;
}

}  // namespace

// With P3 offset from P2 by V3, and P2 from a reference plane by V2, steps 1 and 2 append V3 and
// V2. Step 3 finds the reference plane, appends nothing and the count is 2.
std::int32_t chain_of_first_members(ObjectRef object, ObjectRef** out) {
    std::int32_t count = 0;
    ObjectRef current = object;
    for (std::int32_t step = 1;; ++step) {
        if (step > kMaxChainSteps) return give_up(out);
        bool stop = is_model_reference_plane(current) == 1 || current.serial == 0;
        if (!stop) {
            const ObjectRef m2 = get_member(2, current);
            // A repeated second member ends the walk but keeps what was collected. In a chain A,
            // B, C, B, the second visit to B finds its item listed already and the three items
            // stand.
            if (has_serial(m2.serial, *out, count)) {
                stop = true;
            } else {
                append_ref(m2, out, &count);
            }
        }
        // The first member is checked on every step, the stopping one too:
        // a chain that comes back to its start or to itself is no chain.
        const ObjectRef m1 = get_member(1, current);
        if (m1.serial == 0) break;
        if (m1.serial == object.serial || m1.serial == current.serial) return give_up(out);
        if (stop) break;
        current = m1;
    }
    return count;
}

std::int32_t chain_of_first_members_short(ObjectRef object, ObjectRef** out) {
    std::int32_t count = 0;
    ObjectRef current = object;
    for (std::int32_t step = 1;; ++step) {
        // There is no step limit here: a loop ends at the repeat test below, and only a user break
        // discards the chain.
        if (step >= kFirstPolledStep && poll_model_break(kChainBreakSite) != 0) return give_up(out);
        if (is_model_reference_plane(current) == 1) {
            append_ref(current, out, &count);
            break;
        }
        if (current.serial < 1) break;
        append_ref(current, out, &count);
        current = get_member(1, current);
        // Coming back to a listed object keeps the chain, each object once, where the other walk
        // may give up with 0.
        if (has_serial(current.serial, *out, count)) break;
    }
    return count;
}

// With item chains V3, V2, V1 and V5, V1 the meeting is at i = 3 and j = 2, so V3, V2, V5 are
// appended and the index is 3. Without a meeting the index is one past a's part, or just na when
// either chain is empty.
std::int32_t chain_meeting_point(ObjectRef a, ObjectRef b, std::int32_t* index, ObjectRef** out, std::int32_t* count) {
    ObjectRef* chain_a = nullptr;
    ObjectRef* chain_b = nullptr;
    std::int32_t na = chain_of_first_members(a, &chain_a);
    std::int32_t nb = chain_of_first_members(b, &chain_b);
    for (std::int32_t i = 1; i <= na; ++i) {
        for (std::int32_t j = 1; j <= nb; ++j) {
            if (same(chain_a[i], chain_b[j])) {
                *index = i;
                return join(&chain_a, i - 1, &chain_b, j - 1, out, count);
            }
        }
    }
    *index = na >= 1 && nb >= 1 ? na + 1 : na;
    return join(&chain_a, na, &chain_b, nb, out, count);
}

std::int32_t chain_meeting_object(ObjectRef a, ObjectRef b, std::int32_t* index, ObjectRef** out, std::int32_t* count) {
    ObjectRef* chain_a = nullptr;
    ObjectRef* chain_b = nullptr;
    std::int32_t na = chain_of_first_members_short(a, &chain_a);
    std::int32_t nb = chain_of_first_members_short(b, &chain_b);
    *index = 0;
    if (na > 1 && nb > 1) {
        // The last element of each chain, its end, takes no part.
        for (std::int32_t i = 1; i < na; ++i) {
            for (std::int32_t j = 1; j < nb; ++j) {
                // The common object stays here as the last of a's part, and the index stays 0.
                // Chains P3, P2, R and P5, P2, R give P3, P2, P5.
                if (same(chain_a[i], chain_b[j])) return join(&chain_a, i, &chain_b, j - 1, out, count);
            }
        }
    }
    if (na >= 1 && nb >= 1) {
        *index = na;
        // Chains that share only their end keep it once, in a's part: P3, R and P5, R give P3, R,
        // P5 with index 2.
        if (chain_a[na].serial == chain_b[nb].serial) --nb;
    }
    return join(&chain_a, na, &chain_b, nb, out, count);
}

int reattach_plane_by_value(ObjectRef value, ObjectRef p, ObjectRef q) { return reattach_chain_at_value(p, q, value); }

int reattach_chain_at_value(ObjectRef p, ObjectRef q, ObjectRef value) {
    // The chain of p is tried first, so an item found in both chains re-roots p onto q.
    for (auto [from, to] : {std::pair{p, q}, std::pair{q, p}}) {
        ObjectRef* items = nullptr;
        const std::int32_t n = chain_of_first_members(from, &items);
        const bool found = position_of_serial(value.serial, items, n) > 0;
        free_ref_array(&items);
        if (found) {
            reroot_offset_chain(value, from, to);
            return 1;
        }
    }
    return 0;
}

void reroot_offset_chain(ObjectRef value, ObjectRef p, ObjectRef q) {
    const ValueRecord r = eval_value(value);
    // Both planes are evaluated while the old chain still places them; after the members change, p
    // would be measured from its new parent.
    const PlaneValue pv = eval_plane(p);
    const PlaneValue qv = eval_plane(q);
    const double d = signed_plane_distance(pv.point, qv.point, qv.direction);
    // The limits start from the size of the distance, whatever its sign: d = -5 with deviations
    // 0.2 and -0.1 passes 5.2 and 4.9.
    ValueRecord measured = build_value_record(0, d, std::fabs(d) + r.upper_deviation, std::fabs(d) + r.lower_deviation,
                                              r.dimension_kind, r.tolerance_mode);
    measured.decimals = r.decimals;
    set_dimension_value(&value, &measured);

    ObjectRef* items = nullptr;
    ObjectRef* planes = nullptr;
    // Both walks must come before the two member changes below, since afterwards the first member
    // of p is q and the old chain can no longer be followed.
    const std::int32_t n = chain_of_first_members(p, &items);
    const std::int32_t plane_count = chain_of_first_members_short(p, &planes);
    set_member_of(1, p, q);
    set_member_of(2, p, value);
    reverse_offset_chain(n, items, plane_count, planes, value);
    set_model_values_valid(value.model, 0);
    free_ref_array(&items);
    free_ref_array(&planes);
}

void reverse_offset_chain(std::int32_t n, const ObjectRef* items, std::int32_t plane_count, const ObjectRef* planes,
                          ObjectRef value) {
    // Position 1 means the item already placed p itself, so no plane in between needs turning
    // round.
    const std::int32_t k = items == nullptr ? 0 : position_of_serial(value.serial, items, n);
    // Plane t + 1 of the walk is the one item t placed; a walk cut short
    // leaves nothing to reverse beyond it.
    if (k <= 1 || planes == nullptr || k > plane_count) return;
    // For planes P3, P2, P1, R with items V3, V2, V1 and the value V1, k is 3: P2 is hung on P3 by
    // V3, then P1 on P2 by V2. R is not touched.
    for (std::int32_t t = 1; t < k; ++t) {
        ObjectRef item = items[t];
        ValueRecord r = default_value_record();
        if (get_dimension_value(&item, &r) == 1) {
            // The item now leads from the old dependent plane to its old parent, so the same
            // distance counts the other way.
            r.sign = -r.sign;
            set_dimension_value(&item, &r);
        }
        set_member_of(1, planes[t + 1], planes[t]);
        set_member_of(2, planes[t + 1], items[t]);
    }
}

}  // namespace kv
