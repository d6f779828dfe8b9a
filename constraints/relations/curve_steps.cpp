/*
 * Ties planes to the arcs they touch and to the centre planes of dimensions, and tests arcs by the
 * member counts of their points. For tangency, each arc of the curve list gathers candidate planes
 * from dimensions, lines and the plane registry, has them paired about its centre, then takes the
 * dimension planes left over one by one. For centre planes, one pass over the entity table fills
 * the lists that three stages use in turn: dimensions, arcs, centre lines. Numbered loop gates can
 * end a walk early, keeping what was done up to then. The only state held between calls is a flag
 * raised while the centre-plane step runs.
 */
#include "constraints/relations/curve_steps.h"

#include <cmath>
#include <optional>
#include <vector>

#include "annotations/centre_lines/centre_line_ends.h"
#include "constraints/contact/curve_contact.h"
#include "constraints/relations/arc_tangent_search.h"
#include "constraints/relations/centre_plane.h"
#include "constraints/relations/non_tangent.h"
#include "constraints/relations/plane_offsets.h"
#include "constraints/relations/unique_refs.h"
#include "constraints/tangency/arc_tangent_plane.h"
#include "constraints/tangency/plane_tangent.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/point_objects.h"
#include "model/services/drawing_services.h"

namespace kv {

namespace {

constexpr SiteId kCandidateGate = 3634;
constexpr SiteId kPieceGate = -3634;
constexpr SiteId kSingleGate = 3635;
constexpr SiteId kCoincideGate = 3656;
constexpr SiteId kGatherGate = 3659;
constexpr SiteId kDimensionGate = 3660;
constexpr SiteId kOutlineArcGate = 3661;
constexpr SiteId kOutlinePlaneGate = 3663;
constexpr SiteId kArcEntryGate = 3665;
constexpr SiteId kEndPatternGate = 3667;

constexpr std::int32_t kLineTouchMode = 3;
constexpr std::int32_t kPlaneTouchMode = 1;
constexpr std::int32_t kPieceTouchMode = -1;
constexpr std::int32_t kOutlineTouchMode = 9;
constexpr std::int32_t kSingleTangentCode = 303;
constexpr std::int32_t kCentreLinetype = 2;

// Written only by CentrePlaneStepScope and read through center_plane_step_active, so code called
// from the step can tell that it is running without being passed a parameter.
std::int32_t g_center_plane_step_active = 0;

// Raises the centre-planes flag for the length of a scope.
class CentrePlaneStepScope {
public:
    CentrePlaneStepScope() { g_center_plane_step_active = 1; }
    CentrePlaneStepScope(const CentrePlaneStepScope&) = delete;
    CentrePlaneStepScope& operator=(const CentrePlaneStepScope&) = delete;
    // Lowers the flag outright instead of putting back an earlier value, so scopes must not nest:
    // the end of an inner one would clear the flag for the rest of the outer. Being a destructor,
    // it runs on every way out of the step.
    ~CentrePlaneStepScope() { g_center_plane_step_active = 0; }
};

// The loops here ask the gate after an entry has been handled, so the entry at which it breaks is
// already done and only the later ones are dropped.
bool stop(SiteId gate) { return check_loop_break(gate) != 0; }

bool is_arc_kind(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line_kind(EntityKind k) {
    return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE;
}
// Linear dimensions: rotated, horizontal or vertical, and aligned, with or
// without their user-placed text bit.
bool is_linear_dimension(const EntityRecord& r) {
    if (r.kind != EntityKind::DIMENSION) return false;
    const std::int32_t t = r.dimension().dimension_type;
    // Whole values are compared, not masked bits: 129 (128 + 1) is accepted, but a type carrying
    // another bit as well, such as 33 or 161, is not linear here.
    return t == 0 || t == 1 || t == 128 || t == 129;
}

bool has_defining_surfaces(ObjectRef object) {
    ObjectRef a, b;
    return get_defining_surfaces(object, &a, &b) == 1;
}

double up_length() { return geometry_tolerances().up_length; }

// Every PLANE of the registry touching the arc within its span.
void add_touching_planes(ArcTangentCandidates& c, ObjectRef arc, std::int32_t mode, SiteId gate,
                         ArcTangentSearch* search) {
    // The search takes over the whole walk, its gate included, so mode and gate are passed on and
    // the registry loop below must not run as well.
    if (search != nullptr) {
        search->add_touching_planes(c, arc, mode, gate);
        return;
    }
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) != 0) {
        if (plane_touches_arc(mode, arc, plane) == 1) add_arc_tangent_candidate(c, plane, 0);
        if (stop(gate)) return;
    }
}

// The other arcs drawn on the arc's cylinder.
void add_planes_touching_pieces(ArcTangentCandidates& c, ObjectRef arc, ArcTangentSearch* search) {
    const ObjectRef cylinder = arc_cylinder(arc);
    // An arc without a cylinder has no sibling pieces to look for, so the candidates stay as they
    // are.
    if (cylinder.serial == 0) return;
    std::int32_t cursor = 0;
    ObjectRef piece;
    while (next_dependent(cylinder, ModelType::ARC, &piece, &cursor) == 1) {
        // The arc is itself a dependent of its cylinder, and its own planes were gathered before
        // this call.
        if (piece.serial == arc.serial) continue;
        add_touching_planes(c, piece, kPieceTouchMode, kPieceGate, search);
    }
}

}  // namespace

std::int32_t center_plane_step_active() { return g_center_plane_step_active; }

bool is_linear_dimension_record(const EntityRecord& r) { return is_linear_dimension(r); }
bool is_line_record(const EntityRecord& r) { return is_line_kind(r.kind); }

// Two distances must both come to zero within the up-length tolerance: origin to circle, and plane
// to circle. With centre (0,0), radius 5 and origin (5,0), the plane x = 5 passes (5 - 5 = 0
// twice), while x = 3 fails on the second (3 - 5 = -2, so 2 off). The inner fabs makes the
// direction of the plane's normal irrelevant.
bool extension_tangent_at_origin(ObjectRef arc, const EntityRecord& r, int which) {
    if (which != 1 && which != 2) return false;
    const ObjectRef surface = which == 1 ? r.surface_1 : r.surface_2;
    // These tests come before any value is read: the saved plane and arc need objects of the right
    // type, and the origin needs a point block.
    if (object_type(surface) != ModelType::PLANE || object_type(arc) != ModelType::ARC || r.point_block == nullptr)
        return false;
    // Entry 3 of the block belongs to the first surface and entry 4 to the second; mixing them up
    // would test one side's origin against the other side's plane.
    const Vec3 origin = r.point_block[which == 1 ? 3 : 4];
    const ArcRecord a = saved_arc(arc);
    const PlaneValue p = saved_plane(surface);
    const double on_circle = std::fabs(point_distance(origin, a.centre) - a.radius1);
    const double plane_off = std::fabs(std::fabs(signed_plane_distance(a.centre, p.point, p.direction)) - a.radius1);
    return on_circle <= up_length() && plane_off <= up_length();
}

// The first entry of a plane wins, its flag included: a plane met first through a line keeps flag
// 0 even if a dimension offers it later, and so gets no single tangency. The order in which
// sources are gathered therefore matters.
void add_arc_tangent_candidate(ArcTangentCandidates& c, ObjectRef plane, std::int32_t from_dimension) {
    if (plane.serial == 0) return;
    // Starts at 1 because slot 0 is the null placeholder that makes positions count from 1. Both
    // vectors grow together, so one position serves for both.
    for (std::size_t i = 1; i < c.planes.size(); ++i)
        if (c.planes[i].serial == plane.serial) return;
    c.planes.push_back(plane);
    c.from_dimension.push_back(from_dimension);
}

void gather_arc_tangent_candidates(ObjectRef arc, ArcTangentCandidates& c, ArcTangentSearch* search) {
    // Starts from fresh lists, placeholders included, so a caller may reuse the same object for
    // another arc.
    c = ArcTangentCandidates{};
    if (search != nullptr) {
        search->add_touching_records(c, arc);
    } else {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            if (add_record_touching_arc(c, arc, i)) break;
        }
    }
    // Runs even when the record walk was broken off: a break ends one walk, not the gathering.
    // Coming after the records, it cannot take the dimension flag from a plane they have already
    // added.
    add_touching_planes(c, arc, kPlaneTouchMode, kCandidateGate, search);
    // One plane alone cannot form a pair, so the other arcs on the same cylinder are asked for a
    // partner. With none or with two or more, the list stays as it is.
    if (c.count() == 1) add_planes_touching_pieces(c, arc, search);
}

bool add_record_touching_arc(ArcTangentCandidates& c, ObjectRef arc, std::int32_t index) {
    const EntityRecord& r = *entity_record(index);
    if (is_linear_dimension(r)) {
        // Both sides are tested independently, so one dimension can add two planes, for instance
        // when it measures the diameter between two opposite tangent planes.
        if (extension_tangent_at_origin(arc, r, 1)) add_arc_tangent_candidate(c, r.surface_1, 1);
        if (extension_tangent_at_origin(arc, r, 2)) add_arc_tangent_candidate(c, r.surface_2, 1);
    } else if (is_line_kind(entity_kind(index))) {
        ObjectRef plane;
        if (line_touches_arc(kLineTouchMode, arc, r.object, &plane) == 1) add_arc_tangent_candidate(c, plane, 0);
    }
    // Passed for each record, whatever its kind and whether or not it added anything, so the gate
    // counts records and not candidates.
    return stop(kCandidateGate);
}

// Pairing goes first and works on the candidate list itself; the single tangencies then go over
// that same list. Reversing the order would tie planes singly before they had a chance to be
// paired.
std::int32_t find_arc_tangent_planes(ObjectRef arc, std::int32_t* single_count, ArcTangentSearch* search) {
    *single_count = 0;
    ArcTangentCandidates c;
    gather_arc_tangent_candidates(arc, c, search);
    const std::int32_t pairs = pair_symmetric_planes(arc, c.count(), c.planes.data());
    for (std::int32_t k = 1; k <= c.count(); ++k) {
        ObjectRef& plane = c.planes[static_cast<std::size_t>(k)];
        // Only planes that came from a dimension are made tangent singly; those found through
        // lines or the registry serve for pairing alone. The type test passes over a slot that no
        // longer names a PLANE.
        if (c.from_dimension[static_cast<std::size_t>(k)] == 1 && object_type(plane) == ModelType::PLANE &&
            constrain_arc_tangent_to_plane(kSingleTangentCode, arc, plane) > 0) {
            plane = ObjectRef{};
            ++*single_count;
        }
        if (stop(kSingleGate)) break;
    }
    return pairs;
}

std::int32_t constrain_tangent_planes_to_arcs(const CurveList& curves, std::int32_t* single_count,
                                              ArcTangentWalk walk) {
    *single_count = 0;
    std::int32_t pairs = 0;
    // Declared outside the loop because search points to it for all later arcs; it is built at
    // most once in a call.
    ArcTangentSearch index;
    ArcTangentSearch* search = nullptr;
    // Held for its lifetime only: made together with the index and dropped when the function
    // returns, it is not read here.
    std::optional<DimensionsByPoint> dimensions;
    for (std::int32_t k = 1; k <= curves.count(); ++k) {
        const ObjectRef curve = curves.at(k);
        if (object_type(curve) == ModelType::ARC) {
            // The indexes are made at the first arc: nothing before it
            // changes the table or the registry, and a list without arcs
            // needs none.
            if (walk == ArcTangentWalk::Indexed && search == nullptr) {
                index.build();
                search = &index;
                dimensions.emplace();
            }
            // find_arc_tangent_planes sets its count to zero on entry, so each arc needs its own
            // variable; handing over single_count directly would lose the totals of the arcs
            // before.
            std::int32_t singles = 0;
            pairs += find_arc_tangent_planes(curve, &singles, search);
            *single_count += singles;
        }
        if (stop(kArcEntryGate)) break;
    }
    return pairs;
}

void gather_centre_plane_lists(CentrePlaneLists& lists) {
    lists = CentrePlaneLists{};
    // The lists grow with the drawing: their entries are handed over in one
    // allocation each when the walk ends (or breaks off), not one at a time.
    std::vector<ObjectRef> centre_lines;
    {
        using Hand = UniqueRefs::Hand;
        // These three hand over their entries only at the closing brace of this block, so the
        // lists must not be read inside it.
        UniqueRefs centre_planes(lists.centre_planes, Hand::AtEnd);
        UniqueRefs outline_lines(lists.outline_lines, Hand::AtEnd);
        UniqueRefs outline_planes(lists.outline_planes, Hand::AtEnd);
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord& r = *entity_record(i);
            ObjectRef e1, e2;
            if (is_linear_dimension(r)) {
                // Dimensions and arcs are kept as table positions, not objects, because the later
                // stages go back to the record, for a dimension's two surfaces or an arc's object.
                lists.dimensions.push_back(i);
            } else if (is_arc_kind(entity_kind(i)) && has_defining_surfaces(r.object)) {
                lists.arcs.push_back(i);
            } else if (is_line_kind(entity_kind(i)) && get_end_members(r.object, &e1, &e2) == 1) {
                // The line type decides the role: a line of the centre type offers its planes as
                // centre planes, any other as outline planes. A line without both end members is
                // in neither group.
                if (entity_linetype_class(i) == kCentreLinetype) {
                    centre_lines.push_back(r.object);
                    centre_planes.append_unless_ucs(e1);
                    centre_planes.append_unless_ucs(e2);
                } else {
                    outline_lines.append(r.object);
                    outline_planes.append_unless_ucs(e1);
                    outline_planes.append_unless_ucs(e2);
                }
            } else if (entity_kind(i) == EntityKind::CENTRE_MARK) {
                ObjectRef centre;
                // A centre mark may hold its point directly or through a cylinder. With any other
                // object centre stays null, and the type test below skips the mark.
                if (object_type(r.object) == ModelType::POINT) centre = r.object;
                if (object_type(r.object) == ModelType::CYLINDER) centre = cylinder_centre_point(r.object);
                if (object_type(centre) == ModelType::POINT) {
                    // Called before point_surfaces, so that the surfaces read next reflect
                    // whatever it has settled for the point.
                    add_planes_to_point(centre);
                    ObjectRef s[3];
                    point_surfaces(centre, &s[0], &s[1], &s[2]);
                    // Up to three surfaces can come back, and some may be null or no plane, such
                    // as a cylinder; those are left out.
                    for (const ObjectRef surface : s)
                        if (object_type(surface) == ModelType::PLANE) centre_planes.append_unless_ucs(surface);
                }
            }
            if (stop(kGatherGate)) break;
        }
    }
    append_all(lists.centre_lines, centre_lines);
}

namespace {

// The saved values of the outline planes, by list position from 0; what is
// no PLANE stands nowhere (and is asked for every arc).
PlaneOffsets outline_offsets(const CountedRefs& planes) {
    std::vector<PlaneValue> values;
    for (std::int32_t k = 1; k <= planes.count(); ++k) {
        PlaneValue v{};
        if (object_type(planes[k]) == ModelType::PLANE) {
            v = saved_plane(planes[k]);
        } else {
            // A placeholder is pushed instead of skipping the entry, so that position k - 1 here
            // still stands for planes[k]; a gap would shift every later plane onto the wrong one.
            v.point = make_vec(std::nan(""), 0, 0);
        }
        values.push_back(v);
    }
    return PlaneOffsets(values);
}

// The outline planes that cut the arc, in list order. Only the planes
// within its radius of the centre can; the others still pass the plane
// gate, one call each.
void collect_planes_cutting_arc(ObjectRef arc, const CountedRefs& planes, const PlaneOffsets& offsets,
                                CountedRefs& touching) {
    const ArcRecord a = saved_arc(arc);
    std::int32_t last = 0;
    // The reach is widened by the tolerance so that a plane just at the radius is still asked.
    // Positions must come in ascending order, since the gate counts below are differences between
    // neighbours.
    for (const std::int32_t position : offsets.within(a.centre, a.radius1 + up_length())) {
        const std::int32_t k = position + 1;
        // Accounts for the planes skipped since the last one asked. With 10 planes and positions 2
        // and 6 returned, k is 3 and then 7: 2 skipped, 1 asked, 3 skipped, 1 asked, and 3 after
        // the loop, 10 passes as in the full walk.
        if (pass_loop_gates(kOutlinePlaneGate, k - last - 1) != 0) return;
        const ObjectRef plane = planes[k];
        if (plane_touches_arc(kOutlineTouchMode, arc, plane) == 1) touching.append(plane);
        if (stop(kOutlinePlaneGate)) return;
        last = k;
    }
    // The result is not needed, as the walk is over either way; the call only keeps the gate's
    // count in step.
    pass_loop_gates(kOutlinePlaneGate, planes.count() - last);
}

}  // namespace

// Returns the dimensions given a centre plane plus the pairs made about arcs; the centre-line
// stage at the end adds nothing to it. Each stage is skipped when a list it depends on is empty,
// and a break in one stage does not stop the next.
std::int32_t constrain_dimension_center_planes(CentrePlaneWalk walk) {
    const CentrePlaneStepScope active;
    CentrePlaneLists lists;
    gather_centre_plane_lists(lists);
    std::int32_t count = 0;
    if (!lists.dimensions.empty() && lists.centre_planes.count() > 0) {
        for (const std::int32_t i : lists.dimensions) {
            const EntityRecord& r = *entity_record(i);
            if (object_type(r.surface_1) == ModelType::PLANE && object_type(r.surface_2) == ModelType::PLANE) {
                // No plane is created for the middle: the dimension counts only if a gathered
                // centre plane already lies there. For surfaces at x = 0 and x = 10 that means one
                // at x = 5, within tolerance.
                const PlaneValue middle = axis_between_axes(stored_plane(r.surface_1), stored_plane(r.surface_2));
                const ObjectRef centre =
                    find_coinciding_plane(middle, lists.centre_planes.count(), lists.centre_planes.data());
                if (centre.serial != 0 && constrain_center_plane(r.surface_1, r.surface_2, centre) == 1) ++count;
            }
            if (stop(kDimensionGate)) break;
        }
    }
    if (!lists.arcs.empty() && lists.outline_planes.count() > 0) {
        // Worked out once for all arcs, from the saved plane values.
        const PlaneOffsets offsets = outline_offsets(lists.outline_planes);
        for (const std::int32_t i : lists.arcs) {
            const ObjectRef arc = entity_record(i)->object;
            CountedRefs touching;
            if (walk == CentrePlaneWalk::Full) {
                for (std::int32_t k = 1; k <= lists.outline_planes.count(); ++k) {
                    const ObjectRef plane = lists.outline_planes[k];
                    if (plane_touches_arc(kOutlineTouchMode, arc, plane) == 1) touching.append(plane);
                    // Ends the planes of this arc only. Those found so far are still paired, and
                    // the next arc starts again from the first plane.
                    if (stop(kOutlinePlaneGate)) break;
                }
            } else {
                collect_planes_cutting_arc(arc, lists.outline_planes, offsets, touching);
            }
            // A pair needs two planes, so an arc cut by fewer is passed over.
            if (touching.count() > 1) count += pair_symmetric_planes(arc, touching.count(), touching.data());
            if (stop(kOutlineArcGate)) break;
        }
    }
    if (lists.centre_lines.count() > 0)
        constrain_dimension_centers(lists.centre_lines.count(), lists.centre_lines.data(), lists.outline_lines.count(),
                                    lists.outline_lines.data());
    return count;
}

// The array is read from position 1, so planes[0] is never looked at and the array must hold count
// + 1 entries. A null array, a broken-off walk and a search without a match all give the null
// reference.
ObjectRef find_coinciding_plane(const PlaneValue& plane, std::int32_t count, const ObjectRef* planes) {
    if (planes == nullptr) return ObjectRef{};
    for (std::int32_t k = 1; k <= count; ++k) {
        const ObjectRef candidate = planes[k];
        if (object_type(candidate) == ModelType::PLANE &&
            planes_coincide(stored_plane(candidate), plane, up_length()) == 1)
            return candidate;
        if (stop(kCoincideGate)) break;
    }
    return ObjectRef{};
}

// Adds up the 0 or 1 that count_arc_end_pattern gives for each arc; other curves add nothing but
// still pass the gate.
std::int32_t constrain_curve_ends_on_arcs(const CurveList& curves) {
    std::int32_t count = 0;
    for (std::int32_t k = 1; k <= curves.count(); ++k) {
        const ObjectRef curve = curves.at(k);
        if (object_type(curve) == ModelType::ARC) count += count_arc_end_pattern(curve);
        if (stop(kEndPatternGate)) break;
    }
    return count;
}

// The pattern is one end point with no members while the other has some, with at least 2 at the
// centre. The ends are not treated alike: an empty start needs 1 at the end, an empty end needs 3
// at the start. So centre 2, start 0, end 1 gives 1; centre 2, start 1, end 0 gives 0; centre 2,
// start 3, end 0 gives 1.
std::int32_t count_arc_end_pattern(ObjectRef arc) {
    ObjectRef start, end;
    arc_end_points(arc, &start, &end);
    const std::int32_t c = member_count(arc_centre_point(arc));
    const std::int32_t s = member_count(start);
    const std::int32_t e = member_count(end);
    if (c < 3 && s >= 3 && e > 2) return 0;
    if (c > 1 && s == 0 && e >= 1) return 1;
    if (c > 1 && s >= 3 && e == 0) return 1;
    return 0;
}

}  // namespace kv
