// Members and relation helpers over the registry's member lists.
#include "model/members.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/vectors.h"
#include "model/object_registry.h"
#include "model/services/services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

bool is_origin_plane(ObjectRef plane) { return plane_chain_services().is_origin_plane(plane) == 1; }

// The positions of the two bounding members by construction, or false.
bool end_positions(std::int32_t construction, std::int32_t* first, std::int32_t* second, bool undefined_too) {
    // Defining points fill the slots before the bounds: with one point the bounds sit at 2 and 3,
    // with two points at 3 and 4, with none at 1 and 2. An unlisted code leaves both outputs
    // unwritten.
    switch (construction) {
        case LINE_POINT_TWO_PLANES:
            *first = 2;
            *second = 3;
            return true;
        case LINE_TWO_PLANES:
            *first = 1;
            *second = 2;
            return true;
        case LINE_TWO_POINTS:
            *first = 3;
            *second = 4;
            return true;
        case CONSTRUCTION_UNDEFINED:
            *first = 1;
            *second = 2;
            // The positions are written either way; the answer alone lets set_end_members fill an
            // object of undefined construction while get_end_members refuses it.
            return undefined_too;
        default: return false;
    }
}

// A null reference means that nothing sizes this end, as for an origin plane, and sends
// end_dimension_object on to the other end.
ObjectRef sizing_value(ObjectRef end) {
    switch (object_type(end)) {
        case ModelType::PLANE:
            if (!is_origin_plane(end)) return plane_chain_services().plane_dimension_value(end);
            return ObjectRef{};
        case ModelType::CYLINDER: return plane_chain_services().cylinder_radius_value(end);
        default: return ObjectRef{};
    }
}

}  // namespace

ObjectRef get_member(std::int32_t n, ObjectRef ref) { return get_member_ref(n, ref); }

int set_member_of(std::int32_t n, ObjectRef ref, ObjectRef member) { return set_member(n, ref, member); }

int set_member_after_last(ObjectRef ref, ObjectRef member) {
    const std::int32_t count = member_count(ref);
    // An absent object has to stop here, or its count of -1 would turn into a store at position 0.
    if (count < 0) return count;
    return set_member(count + 1, ref, member);
}

void truncate_members(ObjectRef ref) { shrink_members(ref); }

int line_defining_members(ObjectRef line, ObjectRef* a, ObjectRef* b) {
    *a = ObjectRef{};
    *b = ObjectRef{};
    ObjectRef first{}, second{};
    switch (object_construction(line)) {
        case LINE_POINT_TWO_PLANES: first = get_member(1, line); break;
        case LINE_TWO_POINTS:
            first = get_member(1, line);
            second = get_member(2, line);
            break;
        default: return 0;
    }
    LineValue saved{};
    // Equal serials catch a two-point line that names one point twice, and a one-point line whose
    // point is null as well. Refusing a zero direction here keeps line_end_plane from normalising
    // one. Both outputs are still null on refusal.
    if (first.serial == second.serial || get_saved_line(&line, &saved) == 0 || vec_length(saved.direction) == 0.0) {
        return 0;
    }
    *a = first;
    *b = second;
    return 1;
}

int get_end_members(ObjectRef ref, ObjectRef* e1, ObjectRef* e2) {
    *e1 = ObjectRef{};
    *e2 = ObjectRef{};
    std::int32_t first = 0, second = 0;
    if (!end_positions(object_construction(ref), &first, &second, false)) return 0;
    const ObjectRef ma = get_member(first, ref);
    const ObjectRef mb = get_member(second, ref);
    // An origin plane goes to e2. With bounds P and Q in member order, Q as origin plane gives (P,
    // Q); otherwise the pair turns to (Q, P), which puts P last when P is the origin plane. The
    // UCS plane has the final say and is swapped to e2 below.
    if (is_origin_plane(mb)) {
        *e1 = ma;
        *e2 = mb;
    } else {
        *e1 = mb;
        *e2 = ma;
    }
    const int found = (e1->serial >= 1 && e2->serial >= 1) ? 1 : 0;
    if (found == 1) {
        const ObjectRef ucs = drawing_services().ucs_xy_plane();
        // A load without a UCS plane object answers the null reference,
        // which is no member.
        if (ucs.serial >= 1 && ucs.serial == e1->serial && ucs.model == e1->model) std::swap(*e1, *e2);
    }
    return found;
}

// Stores by position, not in the order get_end_members answers: on a two-point line, (A, B) with
// neither an origin plane nor the UCS plane reads back as (B, A).
void set_end_members(ObjectRef ref, ObjectRef e1, ObjectRef e2) {
    std::int32_t first = 0, second = 0;
    if (!end_positions(object_construction(ref), &first, &second, true)) return;
    set_member_of(first, ref, e1);
    set_member_of(second, ref, e2);
}

ObjectRef line_end_plane(std::int32_t which, ObjectRef line) {
    ObjectRef a, b;
    if (line_defining_members(line, &a, &b) == 0) return ObjectRef{};
    ObjectRef e1, e2;
    get_end_members(line, &e1, &e2);
    const ObjectRef pick = which == 1 ? a : b;
    LineValue saved{};
    get_saved_line(&line, &saved);
    const Vec3 direction = vec_normalize(saved.direction);
    // For a one-point line asked about its second end, pick is null; its count of -1 skips the
    // loop and the answer is null.
    const std::int32_t n = member_count(pick);
    for (std::int32_t i = 1; i <= n; ++i) {
        ObjectRef m = get_member(i, pick);
        if (m.serial == e1.serial || m.serial == e2.serial || object_type(m) != ModelType::PLANE) continue;
        PlaneValue plane{};
        if (get_saved_plane(&m, &plane) == 0) continue;
        // A plane square to the line has its normal along the line, hence the parallel test. The
        // first match in member order wins.
        if (directions_parallel(plane.direction, direction, geometry_tolerances().angle_sine)) {
            return m;
        }
    }
    return ObjectRef{};
}

int line_member_planes(ObjectRef line, ObjectRef* p1, ObjectRef* p2) {
    *p1 = ObjectRef{};
    *p2 = ObjectRef{};
    ObjectRef a, b;
    if (line_defining_members(line, &a, &b) == 0) return 0;
    ObjectRef e1, e2;
    get_end_members(line, &e1, &e2);
    // With two points an answer of 0 can still leave one plane filled in, so the outputs count
    // only when the answer is 1.
    if (a.serial > 0 && b.serial >= 1) {
        *p1 = line_end_plane(1, line);
        *p2 = line_end_plane(2, line);
        return (object_type(*p1) == ModelType::PLANE && object_type(*p2) == ModelType::PLANE) ? 1 : 0;
    }
    if (a.serial > 0 && b.serial == 0) {
        ObjectRef s[3];
        // With one point the plane is the first of its surfaces that is not a bound of the line;
        // p2 stays null even when the answer is 1.
        plane_chain_services().point_surfaces(a, &s[0], &s[1], &s[2]);
        for (const ObjectRef& surface : s) {
            if (surface.serial != e1.serial && surface.serial != e2.serial) {
                *p1 = surface;
                break;
            }
        }
        return object_type(*p1) == ModelType::PLANE ? 1 : 0;
    }
    return 0;
}

ObjectRef end_dimension_object(ObjectRef ref) {
    ObjectRef e1, e2;
    if (get_end_members(ref, &e1, &e2) == 0) return ObjectRef{};
    // The first end takes precedence; the second is asked only when the first yields no value
    // item.
    ObjectRef result = sizing_value(e1);
    if (result.serial == 0) result = sizing_value(e2);
    return result;
}

}  // namespace kv
