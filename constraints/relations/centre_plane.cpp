/*
 * Sets up a relation between three planes in which one dimension value follows another.
 * constrain_center_plane drives it: the planes' items are read once into CentreFacts, and the
 * eligibility test then decides between linking two standing items and following a plan that
 * choose_centre_row picks from the facts alone. make_centre_value carries out the plan's leading
 * step and then its following step, and the two resulting items are linked. The facts are a
 * snapshot, so they describe the planes as they stood before any step changed the model. Each new
 * offset must first pass offset_refused, which looks at the model as it is at that moment.
 */
#include "constraints/relations/centre_plane.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "constraints/constraint_count.h"
#include "dimensions/records/equal_links.h"
#include "dimensions/write/dimension_writer.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kCentreTag = 9;
// The site numbers tell link_equal_dimensions which case asks for the link: 411 for plans of kind
// 1 to 3, 412 for kind 4 and for pairs that already stand, 413 for kind 5.
constexpr std::int32_t kLinkSite = 411;
constexpr std::int32_t kMeasuredWidthSite = 412;
constexpr std::int32_t kOffsetFromWidthSite = 413;
// Membership here changes two things: offset_refused leaves out one of its chain tests, and
// make_offset builds the value item itself instead of calling dimension_plane_from_plane.
constexpr std::int32_t kUncheckedModes[] = {13, 14};

bool has(ObjectRef r) { return r.serial != 0; }
// Two null references do not count as the same, so a plane whose chain has no parent matches
// neither of the planes it is compared with.
bool same(ObjectRef x, ObjectRef y) { return x.serial != 0 && x.serial == y.serial; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const PlaneValue& p) { return finite(p.point) && finite(p.direction); }

// The signed distance of the first plane's point from the second plane; NaN
// when either plane holds no finite value.
double plane_gap(ObjectRef first, ObjectRef second) {
    const PlaneValue p = stored_plane(first);
    const PlaneValue q = stored_plane(second);
    if (!finite(p) || !finite(q)) return std::nan("");
    return signed_plane_distance(p.point, q.point, q.direction);
}

bool unchecked_mode(std::int32_t mode) {
    for (const std::int32_t m : kUncheckedModes)
        if (m == mode) return true;
    return false;
}

// Modes 13 and 14 move a plane whose own chain may run through the base (its
// construction is replaced, so that chain goes); the base's chain running
// through the moved plane would make a loop and is refused in every mode.
bool offset_refused(const CentreValueStep& step) {
    if (object_type(step.moved) != ModelType::PLANE || object_type(step.base) != ModelType::PLANE) return true;
    if (same(step.moved, step.base) || object_construction(step.moved) == PLANE_TWO_POINTS) return true;
    if (on_offset_chain(step.base, step.moved) == 1) return true;
    if (!unchecked_mode(step.mode) && on_offset_chain(step.moved, step.base) == 1) return true;
    if (is_angle_plane(step.moved) == 1 && is_angle_plane(step.base) == 1) return true;
    // A NaN gap, from a plane without finite values, ends here as a refusal, and so does a
    // distance that overflows.
    return !std::isfinite(plane_gap(step.moved, step.base));
}

// The refusal test runs before anything is created, so a refused step leaves no new item behind.
// In modes 13 and 14 the gap is measured while the moved plane still has its old construction, and
// the new offset therefore starts from the plane's present position.
ObjectRef make_offset(const CentreValueStep& step) {
    if (offset_refused(step)) return ObjectRef{};
    if (!unchecked_mode(step.mode)) return dimension_plane_from_plane(step.moved, step.base);
    const ObjectRef item =
        create_value_item(current_model(), make_value_record(plane_gap(step.moved, step.base), ValueKind::LINEAR));
    if (define_offset_plane(step.mode, step.moved, step.base, item) != 1) return ObjectRef{};
    return item;
}

// Unlike make_offset this moves no plane and needs no chain test; a finite distance is the sole
// condition. The value keeps its sign and is stored as LINEAR_SIZE, where a new offset in modes 13
// and 14 is stored as LINEAR.
ObjectRef make_measure(const CentreValueStep& step) {
    const double d = plane_gap(step.moved, step.base);
    if (!std::isfinite(d)) return ObjectRef{};
    const ObjectRef item = create_value_item(current_model(), make_value_record(d, ValueKind::LINEAR_SIZE));
    define_measured_value(item, step.moved, step.base);
    return item;
}

std::int32_t count_defined(std::initializer_list<ObjectRef> items) {
    std::int32_t n = 0;
    for (const ObjectRef v : items)
        if (is_object_defined(v) == 1) ++n;
    return n;
}

// Not eligible: a free centre item follows the width that stands already.
std::int32_t link_standing_pair(const CentreFacts& f) {
    // A centre item that is already defined is not free to follow another value, so nothing is
    // linked.
    if (is_object_defined(f.vc) == 1) return 0;
    const std::pair<ObjectRef, ObjectRef> pairs[] = {
        {f.b_on_a, f.c_on_a}, {f.b_on_a, f.c_on_b}, {f.a_on_b, f.c_on_a}, {f.a_on_b, f.c_on_b}};
    // The leading item joins a and b, the following one ties c to either of them. The first pair
    // with both items present decides the result, even when its link fails.
    for (const auto& [leading, following] : pairs) {
        if (has(leading) && has(following)) return link_equal_dimensions(following, leading, kMeasuredWidthSite);
    }
    return 0;
}

// The dimension of the item measures `first` to `second` afresh, its text
// point brought onto `second`.
void remeasure_entity(ObjectRef item, ObjectRef first, ObjectRef second) {
    const std::int32_t index = object_entity_index(item);
    if (index < 1 || index > entity_count()) return;
    EntityRecord* r = entity_record(index);
    r->surface_1 = first;
    r->surface_2 = second;
    reset_dimension_planes(index);
    r = entity_record(index);
    if (r->point_block == nullptr) return;
    const PlaneValue to = stored_plane(second);
    if (finite(to)) r->point_block[0] = project_point_to_plane(r->point_block[0], to.point, to.direction);
}

void negate_value(ObjectRef item) {
    ValueRecord r{};
    if (get_dimension_value(&item, &r) == 1) {
        r.value = -r.value;
        set_dimension_value(&item, &r);
    }
    if (get_saved_dimension_value(&item, &r) == 1) {
        r.value = -r.value;
        set_saved_dimension_value(&item, &r);
    }
}

// The chain A <- B <- C turned round so that C is the base.
void reverse_chain(const CentreFacts& f) {
    remeasure_entity(f.vb, f.b, f.a);
    remeasure_entity(f.vc, f.c, f.b);
    define_offset_plane(13, f.a, f.b, f.vb);
    define_offset_plane(14, f.b, f.c, f.vc);
    detach_object(f.c);
    negate_value(f.vb);
    negate_value(f.vc);
}

}  // namespace

// For b offset from a, the call with q1 = a and q2 = c gives the item in value and on_q1 and
// leaves on_q2 null. If b stands on some fourth plane, value is still set but both on_ results
// stay null.
ObjectRef plane_offset_values(ObjectRef p, ObjectRef q1, ObjectRef q2, ObjectRef* value, ObjectRef* on_q1,
                              ObjectRef* on_q2) {
    *value = plane_dimension_value(p);
    *on_q1 = ObjectRef{};
    *on_q2 = ObjectRef{};
    if (!has(*value)) return ObjectRef{};
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, p);
    if (same(base, q1)) {
        *on_q1 = *value;
    } else if (same(base, q2)) {
        *on_q2 = *value;
    }
    return base;
}

void tag_centre_value(ObjectRef value, std::int32_t tag, std::int32_t clear_direction) {
    if (!has(value)) return;
    if (clear_direction == 1) {
        const std::int32_t index = object_entity_index(value);
        // Entity indices start at 1. An item without an entity in range skips the clearing but is
        // still tagged below.
        if (index >= 1 && index <= entity_count()) entity_record(index)->dimension().direction = 0;
    }
    set_dimension_value_tag(value, tag);
}

CentreFacts collect_centre_facts(ObjectRef a, ObjectRef b, ObjectRef c) {
    CentreFacts f;
    f.a = a;
    f.b = b;
    f.c = c;
    plane_offset_values(a, b, c, &f.va, &f.a_on_b, &f.a_on_c);
    plane_offset_values(b, a, c, &f.vb, &f.b_on_a, &f.b_on_c);
    plane_offset_values(c, a, b, &f.vc, &f.c_on_a, &f.c_on_b);
    f.measured_ab = find_measured_value(a, b);
    return f;
}

// A plane without an item leaves room for a new offset, so the relation is allowed at once. With
// three items the number of defined ones decides: none allows it, two or three refuse it, and
// exactly one allows it unless origin_exception is set and one of the planes is an origin plane.
int centre_relation_eligible(const CentreFacts& f, bool origin_exception) {
    if (!has(f.va) || !has(f.vb) || !has(f.vc)) return 1;
    const std::int32_t n = count_defined({f.va, f.vb, f.vc});
    if (n == 0) return 1;
    if (n > 1) return 0;
    if (!origin_exception) return 1;
    for (const ObjectRef p : {f.a, f.b, f.c})
        if (is_origin_plane(p) == 1) return 0;
    return 1;
}

// The tests run from the most specific to the most general and the first match wins, so later rows
// rely on earlier ones having failed. Row 16, for example, is reached only when a has an item,
// because row 15 takes the case without one. Reordering rows changes which planes are moved.
CentrePlan choose_centre_row(const CentreFacts& f, CentreVariant variant) {
    const bool symmetric = variant == CentreVariant::SYMMETRIC;
    const bool a = has(f.va), b = has(f.vb), c = has(f.vc);
    const auto existing = [](ObjectRef item) { return CentreValueStep{CentreMake::EXISTING, item, {}, {}, 0}; };
    const auto offset = [](std::int32_t mode, ObjectRef moved, ObjectRef base) {
        return CentreValueStep{CentreMake::OFFSET, {}, moved, base, mode};
    };
    const auto measure = [](ObjectRef first, ObjectRef second) {
        return CentreValueStep{CentreMake::MEASURE, {}, first, second, 0};
    };
    const auto plan = [](std::int32_t row, std::int32_t kind, CentreValueStep leading, CentreValueStep following) {
        return CentrePlan{row, kind, leading, following};
    };
    // In the CENTRE variant the following offset uses mode 14 and so skips one chain test; mode 9
    // in the SYMMETRIC variant gets both.
    const std::int32_t follow = symmetric ? 9 : 14;

    // With no items at all, c becomes the base: b is offset from a, then a from c, giving the
    // chain c <- a <- b.
    if (!a && !b && !c) return plan(1, 2, offset(symmetric ? 5 : 10, f.b, f.a), offset(follow, f.a, f.c));
    // Two of the three planes, each standing on one of the others, can combine in twelve ways;
    // three of these are loops such as a on b with b on a, and the other nine are listed. The
    // position sets the row, counted from 2, so b on c with c on a is row 3.
    const std::pair<ObjectRef, ObjectRef> linked[] = {{f.c_on_b, f.a_on_c}, {f.b_on_c, f.c_on_a}, {f.b_on_c, f.a_on_c},
                                                      {f.b_on_a, f.a_on_c}, {f.b_on_a, f.c_on_a}, {f.b_on_a, f.c_on_b},
                                                      {f.a_on_b, f.b_on_c}, {f.a_on_b, f.c_on_a}, {f.a_on_b, f.c_on_b}};
    std::int32_t row = 2;
    for (const auto& [leading, following] : linked) {
        if (has(leading) && has(following)) return plan(row, 3, existing(leading), existing(following));
        ++row;
    }
    const bool ab_unrelated = !has(f.a_on_b) && !has(f.b_on_a);
    // A width already measured between a and b is reused as the leading value. If c has no item it
    // gets an offset from a; if c already stands on a or b, that item is linked as it is.
    if (!symmetric && has(f.measured_ab)) {
        if (!c) return plan(11, 5, existing(f.measured_ab), offset(24, f.c, f.a));
        if (ab_unrelated && has(f.c_on_b)) return plan(12, 4, existing(f.measured_ab), existing(f.c_on_b));
        if (ab_unrelated && has(f.c_on_a)) return plan(13, 4, existing(f.measured_ab), existing(f.c_on_a));
    }
    if (a && b && c) return plan(14, 1, measure(f.a, f.b), offset(follow, f.c, f.a));
    if (has(f.b_on_a) && !a) return plan(15, 2, existing(f.b_on_a), offset(follow, f.a, f.c));
    if (has(f.b_on_a) && !c) return plan(16, 2, existing(f.b_on_a), offset(follow, f.c, f.a));
    if (has(f.a_on_b) && !b) return plan(17, 2, existing(f.a_on_b), offset(follow, f.b, f.c));
    if (has(f.a_on_b) && !c) return plan(18, 2, existing(f.a_on_b), offset(follow, f.c, f.b));
    if (a && b && !c) return plan(19, 1, measure(f.a, f.c), offset(follow, f.b, f.c));
    if (a && c && !b) {
        if (symmetric) return plan(20, 1, measure(f.a, f.c), offset(follow, f.b, f.c));
        return plan(20, 1, measure(f.a, f.b), offset(follow, f.c, f.a));
    }
    if (b && c && !a) return plan(21, 1, measure(f.b, f.c), offset(follow, f.a, f.c));
    // In rows 22 to 24 a single plane has an item. It keeps its place and becomes the base, and
    // the other two are offset from it.
    if (a && !b && !c) return plan(22, 2, offset(symmetric ? 6 : 11, f.b, f.a), offset(follow, f.c, f.a));
    if (b && !a && !c) return plan(23, 2, offset(symmetric ? 7 : 12, f.a, f.b), offset(follow, f.c, f.b));
    if (c && !a && !b) return plan(24, 2, offset(symmetric ? 8 : 13, f.a, f.c), offset(follow, f.b, f.c));
    if (!symmetric && b && c && !a && has(f.b_on_a) && has(f.c_on_b)) return plan(25, 3, {}, {});
    return CentrePlan{};
}

ObjectRef make_centre_value(const CentreValueStep& step) {
    switch (step.make) {
        case CentreMake::EXISTING: return step.item;
        case CentreMake::OFFSET: return make_offset(step);
        case CentreMake::MEASURE: return make_measure(step);
        case CentreMake::NONE: break;
    }
    return ObjectRef{};
}

int centre_offset_allowed(const CentreValueStep& step) { return offset_refused(step) ? 0 : 1; }

int make_centre_value_driven(ObjectRef c) {
    const ObjectRef vc = plane_dimension_value(c);
    const ObjectRef base = follow_plane_chain(CHAIN_PARENT, c);
    if (!has(vc) || object_type(base) != ModelType::PLANE) return 0;
    const double d = plane_gap(base, c);
    ObjectRef key = vc;
    ValueRecord r{};
    // Both tests come before the first change, so a failure leaves the item and the plane as they
    // were.
    if (!std::isfinite(d) || get_dimension_value(&key, &r) != 1) return 0;
    // The gap and the measurement both run from the base to c. The opposite order would flip the
    // sign when the planes face the same way: 8 apart would give 8 instead of -8.
    define_measured_value(vc, base, c);
    r.value = d;
    r.dimension_kind = ValueKind::LINEAR_SIZE;
    set_dimension_value(&key, &r);
    return 1;
}

std::int32_t constrain_center_plane(ObjectRef a, ObjectRef b, ObjectRef c) {
    const CentreFacts f = collect_centre_facts(a, b, c);
    std::int32_t result = 0;
    // Refusal does not end the work: all three planes have items here, and a standing centre item
    // may still be linked to a standing width.
    if (centre_relation_eligible(f, true) == 0) {
        result = link_standing_pair(f);
    } else {
        const CentrePlan p = choose_centre_row(f, CentreVariant::CENTRE);
        if (p.row == 25) {
            reverse_chain(f);
            result = 1;
        } else if (p.row != 0) {
            // The centre's own item is measured only when the centre can be
            // moved onto A: a refused move would leave it measured from itself.
            if (p.row == 14 && !offset_refused(p.following)) make_centre_value_driven(c);
            // The leading step must come first, since the refusal tests of the following step read
            // the chains as the leading step left them.
            const ObjectRef leading = make_centre_value(p.leading);
            const ObjectRef following = make_centre_value(p.following);
            // Kinds 1 to 3 tag both items as part of the relation and clear only the leading one's
            // direction flag. Kinds 4 and 5 lead with a measured width, set no tags and take their
            // result from the link itself.
            if (p.kind <= 3) {
                link_equal_dimensions(following, leading, kLinkSite);
                tag_centre_value(following, kCentreTag, 0);
                tag_centre_value(leading, kCentreTag, 1);
                result = 1;
            } else {
                result =
                    link_equal_dimensions(following, leading, p.kind == 4 ? kMeasuredWidthSite : kOffsetFromWidthSite);
            }
        }
    }
    if (result == 1) ++dimension_constraint_count();
    return result;
}

}  // namespace kv
