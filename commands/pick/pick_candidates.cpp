// Pick resolution: a picked entity record offers its model objects, each
// offer is turned into the surface the user can change with the value item
// that drives it, and the candidates are kept in depth order. The picked list
// keeps what the user accepted.
#include "commands/pick/pick_candidates.h"

#include "commands/changes/changed_entities.h"
#include "commands/loading/entity_loading.h"
#include "commands/pick/overlay.h"
#include "commands/session/command_setup.h"
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/records/equal_links.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "model/value_records.h"
#include "model/value_tables.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Construction codes the resolution looks at.
constexpr std::int32_t kPointOnLine = -2143;
constexpr std::int32_t kPointOnArc = -2126;
constexpr std::int32_t kPointOnCurvePoint = -2139;
constexpr std::int32_t kPointThreeSurfaces = -2008;
constexpr std::int32_t kCarriedByPoint = -2149;
constexpr std::int32_t kChainPlane = -2152;
constexpr std::int32_t kMemberSurface = -2151;
constexpr std::int32_t kTwoRadiiCylinder = -2145;
constexpr std::int32_t kHalfValue = -2060;
constexpr std::int32_t kAngleDisplayClass = 167;
// A point defined through points defined through points ... is followed no
// deeper than this.
constexpr int kMaxPointDepth = 16;

// A serial of 0 or below means "no object", which is how an ObjectRef nobody filled in is told
// from a real one throughout the resolution.
bool live(const ObjectRef& ref) { return ref.serial > 0; }
// Identity is the serial alone; no other content of the two references is compared.
bool same_serial(const ObjectRef& a, const ObjectRef& b) { return a.serial == b.serial; }

bool is_surface(ModelType type) { return type == ModelType::PLANE || type == ModelType::CYLINDER; }

// The code is compared whole, not masked: 6 plain, 6 + 64 = 70, 6 + 128 = 134 and 6 + 64 + 128 =
// 198. Any other sum is not taken as an ordinate type.
bool is_ordinate_type(std::int32_t type) { return type == 6 || type == 70 || type == 134 || type == 198; }
// Ordinate types count as linear here, so resolve_dimension offers their two surfaces like those
// of the other linear types; offer_pick_object tells them apart again when their value is zero.
bool is_linear_type(std::int32_t type) {
    return type == 0 || type == 1 || type == 128 || type == 129 || is_ordinate_type(type);
}
bool is_angular_type(std::int32_t type) { return type == 2 || type == 5 || type == 130 || type == 133; }

// The result of get_point is not looked at; p starts at the origin so that it holds a defined
// value even when nothing is written to it.
Vec3 point_position(ObjectRef point) {
    Vec3 p{};
    get_point(&point, &p);
    return p;
}

// Null whenever entity_index_ok does not answer 1 for the object's index, so callers must test the
// result before using it.
EntityRecord* record_of(ObjectRef object, SiteId site) {
    const std::int32_t index = object_entity_index(object);
    return entity_index_ok(site, index) == 1 ? entity_record(index) : nullptr;
}

// 0 when the point's first member is a point placed along a line or on an arc.
int first_member_not_on_curve(ObjectRef object) {
    const std::int32_t code = object_construction(get_member(1, object));
    return (code == kPointOnLine || code == kPointOnArc) ? 0 : 1;
}

// The |= evaluates its right side every time, so all three surfaces are offered even after the
// first was added; the result is 1 if at least one went in.
int offer_three_surfaces(ObjectRef point, Vec3 position) {
    ObjectRef s1, s2, s3;
    point_surfaces(point, &s1, &s2, &s3);
    int added = 0;
    for (const ObjectRef& s : {s1, s2, s3}) added |= offer_pick_object(position, s);
    return added;
}

// Goes down from a point to the surfaces that define it, keeping the position of the point first
// asked about, because that position decides the depth of the candidates. Returns 0 for a dead
// point, for a construction it does not know and beyond the depth limit.
int offer_point_surfaces_at(ObjectRef point, Vec3 position, int depth) {
    if (!live(point) || depth > kMaxPointDepth) return 0;
    switch (object_construction(point)) {
        case kPointOnLine:
        case kPointOnArc: {
            ObjectRef a, b;
            get_defining_surfaces(get_member(1, point), &a, &b);
            // Both surfaces are to be offered, so the first result is stored and joined with |
            // rather than ||. The order also counts: offers at one position have equal depth and
            // stay in the order they were made.
            const int first = offer_pick_object(position, a);
            return first | offer_pick_object(position, b);
        }
        case kPointOnCurvePoint:
            // Two members down lies the next point, which may be of the same construction again;
            // the depth counter ends a chain that would not end by itself.
            return offer_point_surfaces_at(get_member(1, get_member(1, point)), position, depth + 1);
        case kPointThreeSurfaces: return offer_three_surfaces(point, position);
        default: return 0;
    }
}

// The second counterpart an object brings under related highlighting (an
// elliptical cylinder's second radius), and the object a chain of equal
// values leads to in place of the object. A chain that ends in a free value
// leads there too: the picked dimension follows that value (an equal size),
// so changing it means changing the value both show. Refusing the picked
// surface instead would leave only the other candidates of the pick, such as
// the base plane the dimension measures from, and the user would move that
// one while typing the dimension's new size.
ObjectRef related_object(ObjectRef object, ObjectRef* second) {
    // Only this construction fills `second`; in every other case it stays as the caller passed it,
    // and add_pick_candidate tests it with live() before using it.
    if (object_type(object) == ModelType::CYLINDER && object_construction(object) == kTwoRadiiCylinder) {
        *second = get_member(3, object);
    }
    const ObjectRef counterpart = dimension_counterpart(object);
    if (!live(counterpart)) return object;
    ObjectRef last = follow_equal_links(counterpart);
    // The chain leads back to its own start, so nothing else shares the value and the object
    // stands for itself.
    if (same_serial(last, counterpart)) return object;
    // A half value is worked out from another item, so the search goes on from that item, its
    // first member.
    if (object_construction(last) == kHalfValue) last = get_member(1, last);
    ObjectRef dependent;
    std::int32_t cursor = 0;
    // The first SURFACE_GROUP that depends on the value replaces the object. Without one the
    // original object is kept, so the pick does not lose its candidate.
    if (next_dependent(last, ModelType::SURFACE_GROUP, &dependent, &cursor) == 1 && live(dependent)) return dependent;
    return object;
}

// Does not check the capacity; add_pick_candidate does that before calling. The shift runs from
// the back so that no entry is overwritten before it was moved: with 3 entries and at = 1, slot 3
// takes slot 2, slot 2 takes slot 1, and slot 1 becomes free.
void insert_candidate(std::int32_t at, const PickCandidate& candidate) {
    CandidateList& list = candidate_list();
    for (std::int32_t i = list.candidate_count; i > at; --i)
        list.candidates[static_cast<std::size_t>(i)] = list.candidates[static_cast<std::size_t>(i - 1)];
    list.candidates[static_cast<std::size_t>(at)] = candidate;
    ++list.candidate_count;
}

// Sets one of the three current objects; the other two, and all three for a kind not listed, keep
// what an earlier pick left in them.
void set_current_objects_by_kind(EntityKind kind, ObjectRef main) {
    PickState& state = pick_state();
    switch (kind) {
        case EntityKind::DIMENSION: state.current_dimension = main; break;
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::ELLIPSE: state.current_arc = main; break;
        case EntityKind::LINE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE: state.current_line = main; break;
        default: break;
    }
}

// On false, *value is left untouched; shows_value_of therefore looks at the result before it uses
// the number.
bool value_of(ObjectRef item, double* value) {
    ValueRecord record;
    if (!live(item) || get_dimension_value(&item, &record) != 1) return false;
    *value = record.value;
    return true;
}

// The value a dimension shows: its item's, or, when the item follows from
// other values, what the dimension measured as read (the item may measure
// another angle between the same two lines).
bool shown_value(const EntityRecord& record, double* value) {
    const ObjectRef item = record.object;
    // A size of 0.0 counts as not measured, and the item's own value is used instead.
    if (is_object_defined(item) == 1 && record.size != 0.0) {
        *value = record.size;
        return true;
    }
    return value_of(item, value);
}

// Does the candidate change the value the picked dimension shows? Its own
// free item does, and so does an item holding the same value (an equal size
// the dimension follows), and the item turning the line of an angle on the
// other side of the same two lines. Any other value, such as the position of a plane
// the dimension measures from, is not what the user pointed at.
bool shows_value_of(const PickCandidate& candidate, const EntityRecord& record) {
    if (same_serial(candidate.counterpart, record.object) && is_object_defined(record.object) != 1) return true;
    // Any turn other than 0.0 means that the two items are related angles, which may show
    // different numbers, so this test comes before the comparison of values.
    if (related_angle_turn(record.object, candidate.counterpart) != 0.0) return true;
    double own = 0.0, offered = 0.0;
    // If either value cannot be read, the candidate is dropped rather than kept on a guess.
    if (!shown_value(record, &own) || !value_of(candidate.counterpart, &offered)) return false;
    // The tolerance is relative, with 1.0 as the smallest scale, and signs are ignored. For 200
    // and -200.0000001 the scale is about 200 and the limit 2e-7, so the difference of 1e-7
    // passes; 200 and 200.000001 differ by 1e-6 and fail. Values below 1 are compared with a fixed
    // 1e-9.
    const double scale = std::max({1.0, std::fabs(own), std::fabs(offered)});
    return std::fabs(std::fabs(own) - std::fabs(offered)) <= 1e-9 * scale;
}

// Drops the candidates from index `first` on that do not show the value of
// the picked dimension.
void keep_candidates_showing(std::int32_t first, const EntityRecord& record) {
    // Packs the list in place and keeps the depth order: `kept` never runs ahead of `i`, so no
    // unread entry is overwritten. If only entries 1 and 3 of 0 to 3 pass, they move to 0 and 1
    // and the count becomes 2.
    CandidateList& list = candidate_list();
    std::int32_t kept = first;
    for (std::int32_t i = first; i < list.candidate_count; ++i) {
        const PickCandidate& candidate = list.candidates[static_cast<std::size_t>(i)];
        if (shows_value_of(candidate, record)) list.candidates[static_cast<std::size_t>(kept++)] = candidate;
    }
    list.candidate_count = kept;
}

// Offers the objects the dimension measures between, then filters them by the value it shows. The
// count on entry marks where the filter begins. A type in none of the groups offers nothing and
// leaves the list as it was.
void resolve_dimension(const EntityRecord& record, Vec3 p) {
    const std::int32_t type = record.dimension().dimension_type;
    const ObjectRef main = record.object;
    const std::int32_t first = candidate_list().candidate_count;
    if (is_linear_type(type) || is_angular_type(type)) {
        // Stands before the offers because add_pick_candidate copies list.pick_data into each
        // candidate at the moment it is added.
        set_pick_data(main);
        // Both surfaces are offered at the same point and so get the same depth; the one offered
        // first, surface_2, then stands ahead of surface_1.
        offer_pick_object(p, record.surface_2);
        offer_pick_object(p, record.surface_1);
        if (is_angular_type(type)) {
            // An angle can also be changed through the surfaces that define its point, so these
            // are offered too, at the point's own position and therefore at their own depth.
            const ObjectRef point = dimension_point_object(main);
            offer_point_surfaces(point, point_position(point));
        }
    } else if (radial_dimension_type(type)) {
        set_pick_data(main);
        offer_pick_object(p, main);
        offer_pick_object(p, dimension_counterpart(record.surface_1));
    }
    keep_candidates_showing(first, record);
}

// In a part drawn in one plane, a plane lying in the drawing's plane (its
// normal along the view) is the drawing's elevation; a value no dimension
// shows places it, and changing that value would lift the part out of its
// plane.
bool is_hidden_elevation(ObjectRef object) {
    if (object_type(object) != ModelType::PLANE) return false;
    PlaneValue plane;
    // A plane that cannot be read is not treated as hidden and stays available as a candidate.
    if (get_plane(&object, &plane) != 1) return false;
    if (directions_parallel(plane.direction, view_setup().view_z, geometry_tolerances().angle_sine) != 1) return false;
    const ObjectRef counterpart = dimension_counterpart(object);
    // Hidden means that no value drives the plane, or that the value has no entity record (index
    // below 1) and so no dimension the user could see.
    return !live(counterpart) || object_entity_index(counterpart) < 1;
}

// Offers the surfaces of the end nearer to the line of sight through the pick first. Each end
// keeps its own position, so the order matters where depths are equal and for a surface both ends
// share, which keeps the data of its first offer. With da = 2 and db = 5 the start goes first;
// equal distances put the end first.
void resolve_polyline(ObjectRef main, Vec3 p) {
    ObjectRef start, end;
    if (spline_parents(main, &start, &end) != 1) return;
    const Vec3 a = point_position(start);
    const Vec3 b = point_position(end);
    const Vec3 view = view_setup().view_z;
    const double da = point_line_distance(a, p, view);
    const double db = point_line_distance(b, p, view);
    if (da < db) {
        offer_point_surfaces(start, a);
        offer_point_surfaces(end, b);
    } else {
        offer_point_surfaces(end, b);
        offer_point_surfaces(start, a);
    }
}

void resolve_insert(EntityRecord& record, Vec3 p) {
    const ObjectRef main = record.object;
    const ObjectRef parent = get_member(1, main);
    // When the parent is not placed on a curve, members 2 and 3 and the parent's three surfaces
    // are offered at the pick point. Otherwise the parent's own surfaces are offered at its
    // position, and the record is highlighted only if that gave a candidate.
    if (first_member_not_on_curve(main) == 1) {
        for (std::int32_t n : {2, 3}) {
            const ObjectRef member = get_member(n, main);
            if (live(member)) offer_pick_object(p, member);
        }
        offer_three_surfaces(parent, p);
    } else if (offer_point_surfaces(parent, point_position(parent)) == 1) {
        record.dimension().highlight = 1;
    }
}

void resolve_annotation(EntityRecord& record) {
    const ObjectRef main = record.object;
    const ModelType type = object_type(main);
    if (type == ModelType::POINT) {
        // A point is highlighted only when one of its surfaces became a candidate; the dimension
        // branch below highlights its record whatever the offer returned.
        if (offer_point_surfaces(main, point_position(main)) == 1) record.dimension().highlight = 1;
    } else if (type == ModelType::DIMENSION) {
        offer_pick_object(point_position(main), main);
        record.dimension().highlight = 1;
    }
}

}  // namespace

// The pick plane and pick axis must already lie at the new pick point, which rebuild_pick_axis
// sees to, because positions and depths are taken from them. An entity without a record leaves the
// list empty.
void find_pick_candidates(const EntityName& entity) {
    clear_all_picked();
    CandidateList& list = candidate_list();
    // The old highlight is switched off first, while the chosen slot still holds the old object;
    // the new candidates are written over the same slots.
    if (list.chosen_candidate >= 0)
        highlight_object(list.candidates[static_cast<std::size_t>(list.chosen_candidate)].object, 0);
    list.candidate_count = 0;
    list.pick_data = ObjectRef{};
    const std::int32_t index = find_entity(entity);
    if (index >= 1) {
        resolve_pick(index, view_setup().pick_plane);
        const EntityRecord* record = entity_record(index);
        if (record != nullptr) set_current_objects_by_kind(entity_kind(index), record->object);
    }
    // Nothing is chosen yet, so highlight_candidate returns 0 until the caller picks an index.
    list.chosen_candidate = -1;
}

// Adds to the list without emptying it, which find_pick_candidates does beforehand. The kind
// decides what is offered; a kind not listed offers nothing, and an index that entity_index_ok
// refuses changes nothing.
void resolve_pick(std::int32_t index, const PlaneValue& pick_plane) {
    if (entity_index_ok(7907, index) != 1) return;
    EntityRecord& record = *entity_record(index);
    const Vec3 p = pick_plane.point;
    const ObjectRef main = record.object;
    switch (entity_kind(index)) {
        case EntityKind::DIMENSION: resolve_dimension(record, p); break;
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::ELLIPSE:
            set_object_picked(main, 1);
            set_pick_data(main);
            offer_pick_object(p, record.surface_1);
            offer_pick_object(p, record.surface_2);
            // End and centre points are offered at their own positions, not at the pick point, so
            // their surfaces may sort ahead of the two above.
            offer_end_surfaces(main);
            offer_centre_surfaces(main);
            break;
        case EntityKind::LINE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE:
            set_object_picked(main, 1);
            set_pick_data(main);
            offer_pick_object(p, record.surface_1);
            offer_pick_object(p, record.surface_2);
            offer_end_surfaces(main);
            break;
        case EntityKind::POLYLINE:
        case EntityKind::LWPOLYLINE:
            set_object_picked(main, 1);
            set_pick_data(main);
            resolve_polyline(main, p);
            break;
        case EntityKind::INSERT:
            set_pick_data(main);
            resolve_insert(record, p);
            break;
        case EntityKind::LEADER:
        case EntityKind::MTEXT:
        case EntityKind::TOLERANCE: resolve_annotation(record); break;
        default: break;
    }
    // Cleared so that a later offer does not carry this entity as its source.
    set_pick_data(ObjectRef{});
    const std::int32_t level = kverror_level();
    if (level >= 1 && level <= 3 && candidate_list().candidate_count > 0) label_object_and_points(main);
}

// Finds the object to change and the value item that drives it, and adds the pair. An object
// without a live counterpart is not added directly; it gets a second chance through its
// construction code at the end.
int offer_pick_object(Vec3 pick_point, ObjectRef object) {
    if (!live(object)) return 0;
    ObjectRef counterpart;
    const ModelType type = object_type(object);
    if (type == ModelType::POINT) {
        // A point has no value of its own, so it skips the direct add and can only contribute
        // through the construction codes below.
        counterpart = ObjectRef{};
    } else if (type == ModelType::DIMENSION) {
        // For a dimension the roles are swapped: it is itself the value item, and the object to
        // change is its counterpart.
        counterpart = object;
        object = dimension_counterpart(object);
    } else {
        // A surface carried by a point moves with that point, so the surfaces defining the point
        // are offered in its place. If the first member is a CURVES object, the point is one
        // member further down.
        if (object_construction(object) == kCarriedByPoint) {
            ObjectRef point = get_member(1, object);
            if (object_type(point) == ModelType::CURVES) point = get_member(1, point);
            return offer_point_surfaces(point, pick_point);
        }
        if (type == ModelType::PLANE) {
            // A plane driven by a right angle is replaced by the plane its chain leads to. This
            // happens before the counterpart is looked up, so that the counterpart belongs to the
            // plane actually offered.
            ObjectRef driving = dimension_counterpart(object);
            ValueRecord value;
            if (live(driving) && get_dimension_value(&driving, &value) == 1 &&
                value.display_class == kAngleDisplayClass && is_right_angle(value.value) == 1) {
                object = follow_plane_chain(4, object);
            }
        }
        counterpart = dimension_counterpart(object);
    }
    if (live(counterpart)) {
        const EntityRecord* record = record_of(counterpart, 1307);
        ValueRecord value;
        // An ordinate dimension reading exactly 0.0 is not used as the driving value; the record's
        // surface_1 is offered and the counterpart cleared, which skips the direct add below.
        if (record != nullptr && is_ordinate_type(record->dimension().dimension_type) &&
            get_dimension_value(&counterpart, &value) == 1 && value.value == 0.0) {
            counterpart = ObjectRef{};
            add_pick_candidate(pick_point, record->surface_1);
        }
    }
    int added = 0;
    if (live(counterpart) && add_pick_candidate(pick_point, object) == 1) {
        added = 1;
        // The counterpart follows from other values, so the surfaces among its members are offered
        // as well, since changing those changes it. add_pick_candidate refuses an object whose own
        // counterpart is defined, so this is reached when it took a related object instead or when
        // the object reports a different counterpart.
        if (is_object_defined(counterpart) == 1) {
            const std::int32_t members = member_count(counterpart);
            for (std::int32_t n = 1; n <= members; ++n) {
                const ObjectRef member = get_member(n, counterpart);
                if (is_surface(object_type(member))) add_pick_candidate(pick_point, member);
            }
        }
    }
    // Tried only when the direct add gave nothing: the surface behind a chain plane or a member
    // surface is then added itself, without going through the steps above again.
    if (added == 0) {
        const std::int32_t code = object_construction(object);
        if (code == kChainPlane) {
            added = add_pick_candidate(pick_point, follow_plane_chain(4, object_surface(object)));
        } else if (code == kMemberSurface) {
            added = add_pick_candidate(pick_point, object_surface(get_member(1, get_member(1, object))));
        }
    }
    return added;
}

int offer_point_surfaces(ObjectRef point, Vec3 position) { return offer_point_surfaces_at(point, position, 0); }

int offer_end_surfaces(ObjectRef curve) {
    const ModelType type = object_type(curve);
    // Other curve types, such as an ellipse, return 0 before their end points are asked for.
    if (type != ModelType::LINE && type != ModelType::ARC && type != ModelType::SPLINE) return 0;
    ObjectRef a, b;
    get_curve_end_points(curve, &a, &b);
    int added = 0;
    for (const ObjectRef& end : {a, b}) {
        // Each end is offered at its own position, so the two ends of a curve that runs along the
        // pick axis get different depths.
        if (live(end)) added |= offer_point_surfaces(end, point_position(end));
    }
    return added;
}

// The centre is marked as picked even when none of its three surfaces can be added.
int offer_centre_surfaces(ObjectRef arc) {
    if (object_type(arc) != ModelType::ARC) return 0;
    const ObjectRef centre = arc_centre_point(arc);
    if (object_type(centre) != ModelType::POINT) return 0;
    set_object_picked(centre, 1);
    return offer_three_surfaces(centre, point_position(centre));
}

// Every candidate enters the list here. The order of the tests matters: the related object is put
// in first, so that the elevation, counterpart and duplicate tests judge the object that will be
// stored.
int add_pick_candidate(Vec3 pick_point, ObjectRef object) {
    CandidateList& list = candidate_list();
    if (list.candidate_count >= kMaxPickCandidates || object.serial < 1) return 0;
    ObjectRef second;
    if (pick_state().highlight_related == 1 && is_surface(object_type(object)))
        object = related_object(object, &second);
    if (is_hidden_elevation(object)) return 0;
    const ObjectRef counterpart = dimension_counterpart(object);
    // A defined counterpart follows from other values and cannot be set by itself. An object
    // without any counterpart passes.
    if (live(counterpart) && is_object_defined(counterpart) == 1) return 0;
    for (std::int32_t i = 0; i < list.candidate_count; ++i) {
        // The first offer of an object wins and keeps its point, depth and source.
        if (same_serial(list.candidates[static_cast<std::size_t>(i)].object, object)) return 0;
    }
    const Axis& axis = pick_state().pick_axis;
    // The signed distance along the axis; a sideways offset does not count. With the axis through
    // the origin along (0,0,1), the point (3,4,5) has depth 5.
    const double depth = vec_dot(vec_sub(pick_point, axis.point), axis.direction);
    std::int32_t at = list.candidate_count;
    for (std::int32_t i = 0; i < list.candidate_count; ++i) {
        // Depths fall from the front of the list to the back, and the strict comparison puts an
        // equal depth behind those already there: a new 5 in 9, 5, 5, 2 goes in at index 3.
        if (list.candidates[static_cast<std::size_t>(i)].depth < depth) {
            at = i;
            break;
        }
    }
    PickCandidate candidate{object, pick_point, depth, list.pick_data, counterpart};
    insert_candidate(at, candidate);
    // The second radius goes in right behind as the same object with another counterpart, past the
    // duplicate test on purpose. The capacity was tested once for both, so a list with one place
    // left ends one above kMaxPickCandidates.
    if (live(second)) {
        candidate.counterpart = second;
        insert_candidate(at + 1, candidate);
    }
    return 1;
}

// Works on the candidate chosen at the time of the call: switch it off before changing
// chosen_candidate and on again afterwards. The history items are handled first, even when no
// candidate is chosen.
int highlight_candidate(int on) {
    if (on == 1) highlight_history_items(0, 1);
    CandidateList& list = candidate_list();
    if (list.chosen_candidate < 0 || list.chosen_candidate >= list.candidate_count) return 0;
    const PickCandidate& candidate = list.candidates[static_cast<std::size_t>(list.chosen_candidate)];
    highlight_object(candidate.object, on);
    set_entity_highlight(candidate.entity_object, on);
    if (pick_state().highlight_related == 1) highlight_object(candidate.counterpart, on);
    return 1;
}

void set_entity_highlight(ObjectRef object, int on) {
    EntityRecord* record = record_of(object, 1309);
    if (record == nullptr) return;
    record->dimension().highlight = on;
    record->side_1_highlight = on;
    record->side_2_highlight = on;
    // Only switching off redraws the entity here; switching on just sets the words.
    if (on == 0) {
        ads_name name = {record->entity_name.words[0], record->entity_name.words[1]};
        redraw_viewports(name, 4);
    }
}

// Indices start at 1. An object already listed gives its old index and no second entry; a slot
// with serial 0 is free and is used before the table grows.
int add_picked(ObjectRef object) {
    if (object.serial <= 0) return 0;
    IndexedTable<PickedEntry>& list = picked_list();
    std::int32_t slot = 0;
    if (list.exists()) {
        for (std::int32_t i = 1; i <= list.used(); ++i) {
            // The scan goes on past a free slot because the object may still follow. With serials
            // 12, 0, 7, adding 7 returns 3 and adding 9 fills slot 2.
            if (list[i].object.serial == object.serial) return i;
            if (slot == 0 && list[i].object.serial == 0) slot = i;
        }
    }
    if (slot == 0) slot = list.append();
    if (slot < 1) return 0;
    list[slot] = PickedEntry{0x1, static_cast<std::int32_t>(object_type(object)), object};
    // Comes after the entry is stored, because highlight_picked reads type and object from the
    // table.
    highlight_picked(slot, 1);
    return slot;
}

void highlight_picked(std::int32_t index, int on) {
    IndexedTable<PickedEntry>& list = picked_list();
    if (!list.exists() || index < 1 || index > list.used()) return;
    // The type is the one stored when the object was added; entries of other types, which may well
    // be in the list, are passed over silently.
    switch (list[index].type) {
        case 305:
        case 307:
        case 308:
        case 309:
        case 329:
        case 341: highlight_object(list[index].object, on); break;
        default: break;
    }
}

// Point and axis are set together because resolve_pick takes its position from the plane while
// add_pick_candidate measures depth along the axis; moving only one would sort candidates against
// the wrong origin. The plane's direction stays as it was.
void rebuild_pick_axis(Vec3 pick_point) {
    PlaneValue& plane = view_setup().pick_plane;
    plane.point = pick_point;
    pick_state().pick_axis = make_axis(pick_point, plane.direction);
}

}  // namespace kv
