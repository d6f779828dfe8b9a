// Point surfaces: the load steps that settle the defining surfaces of every
// POINT, attach points to the angle planes they lie on, and order the
// surfaces of a point that has more than three.
#include "drawing/point_surfaces/point_surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "drawing/origin/part_origin.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/services/command_services.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Gives POINT objects the surfaces that define them, then settles the order of those surfaces.
// Points with no surface or with two planes are topped up to three, and points lying on turned
// planes are attached to them. A point with more than three has its members classed, detached and
// put back by class, after which surfaces past the third may be made to follow the point instead.
// The passes walk the registry through for_each_object, which stops at a user break. Two scope
// objects publish entity lookups through file-level pointers while a pass runs, and the lookups
// walk the entity table when no scope is alive.
constexpr SiteId kAddPlanesGate = 5601;
constexpr SiteId kAnglePlanesGate = 5603;
constexpr SiteId kAnglePointsGate = 5604;
constexpr SiteId kAngleMembersGate = 5610;
constexpr SiteId kSurfaceMembersGate = 5611;
constexpr SiteId kListGate = 5612;
constexpr SiteId kAxisPlanesGate = 5613;
constexpr SiteId kReorderGate = 5614;

constexpr std::int32_t kAxisPlaneSites[3] = {131, 132, 133};
constexpr std::int32_t kThirdPlaneSites[3] = {111, 112, 113};
constexpr std::int32_t kOriginSites[3] = {141, 142, 143};
constexpr std::int32_t kAngleSite = 101;
constexpr std::int32_t kAxisPlaneSite = 102;

// The tag of a value item that is an equal-value link without a tag.
constexpr std::int32_t kEqualLinkTag = 99;
// The tag of a value that counts as the point's own.
constexpr std::int32_t kPlainTag = 15;
// Constructed points of this code are left alone like the ones on curves.
constexpr std::int32_t kPointExcluded = -2113;

// The classes of a point's members, in the order they are put back.
constexpr int kSelfDependent = -6;
constexpr int kOrigin = -4;
constexpr int kTagged = -3;
constexpr int kDrawn = -5;
constexpr int kLineWithValue = -7;
constexpr int kDimensioned = -1;
constexpr int kAxisPlane = -8;
constexpr int kFree = 0;
constexpr int kCarriesLine = -2;
// The position in this array settles the order, not the numeric value of the class. reorder_many
// puts back only members whose class is listed here, so a class left out would drop its surfaces
// from the point.
constexpr std::array<int, 9> kClassOrder = {kOrigin,    kTagged, kDrawn,       kLineWithValue, kDimensioned,
                                            kAxisPlane, kFree,   kCarriesLine, kSelfDependent};

// Set by reorder_surfaces_of_point and read by the depth 0 step of
// surface_depends_on_point_members, which has no point parameter of its own.
ObjectRef point_being_reordered;

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }
bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }
bool is_angle_plane_object(ObjectRef ref) { return is_plane(ref) && object_construction(ref) == PLANE_TURNED; }

// Points with these constructions get no added planes: add_planes_to_point returns before it looks
// at their surfaces.
bool excluded_point(ObjectRef point) {
    switch (object_construction(point)) {
        case POINT_TANGENT_CYLINDER:
        case POINT_ON_ARC:
        case POINT_ON_LINE:
        case POINT_ON_CURVES:
        case kPointExcluded: return true;
        default: return false;
    }
}

Vec3 current_point(ObjectRef point) {
    Vec3 p{};
    get_point(&point, &p);
    return p;
}

Vec3 current_normal(ObjectRef plane) {
    PlaneValue v{};
    get_plane(&plane, &v);
    return v.direction;
}

// Returns a copy, so a caller can go on using the list after it detaches the object or changes its
// members. Member slots count from 1.
std::vector<ObjectRef> members_of(ObjectRef object) {
    std::vector<ObjectRef> out;
    const std::int32_t n = member_count(object);
    for (std::int32_t i = 1; i <= n; ++i) out.push_back(get_member(i, object));
    return out;
}

bool lists_member(ObjectRef object, ObjectRef member) {
    const std::vector<ObjectRef> members = members_of(object);
    return std::any_of(members.begin(), members.end(), [&](ObjectRef m) { return same(m, member); });
}

// Runs the action for every object of the type in registry order, with the
// loop gate before the first and after each; true when the user broke.
template <typename Action>
bool for_each_object(ModelType type, SiteId gate, Action action) {
    if (check_loop_break(gate) != 0) return true;
    std::int32_t cursor = 0;
    ObjectRef object;
    while (next_object_of_type(type, &cursor, &object) == 1) {
        action(object);
        if (check_loop_break(gate) != 0) return true;
    }
    return false;
}

// The model fills the upper 32 bits and the serial the lower 32: model 1, serial 5 gives
// 0x0000000100000005. The casts through uint32 keep a negative serial from spreading its sign bits
// over the model half.
std::uint64_t object_key(ObjectRef object) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(object.model)) << 32) |
           static_cast<std::uint32_t>(object.serial);
}

// The objects of the centre-mark entities, gathered once while a pass over
// every point runs (the pass makes no centre marks), instead of a walk over
// the entity table per point.
const std::unordered_set<std::uint64_t>* centre_mark_objects = nullptr;

class CentreMarkObjects {
public:
    CentreMarkObjects() {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord* r = entity_record(i);
            if (entity_kind(i) == EntityKind::CENTRE_MARK && r->object.serial != 0)
                objects_.insert(object_key(r->object));
        }
        // The previous pointer is kept and put back by the destructor, so a nested scope hands the
        // outer one's set back when it ends.
        outer_ = centre_mark_objects;
        centre_mark_objects = &objects_;
    }
    ~CentreMarkObjects() { centre_mark_objects = outer_; }
    // A copy would restore the shared pointer a second time, and the pointer would still name the
    // set inside the first object.
    CentreMarkObjects(const CentreMarkObjects&) = delete;
    CentreMarkObjects& operator=(const CentreMarkObjects&) = delete;

private:
    std::unordered_set<std::uint64_t> objects_;
    const std::unordered_set<std::uint64_t>* outer_ = nullptr;
};

bool centre_of_centre_mark(ObjectRef point) {
    // With a scope alive the answer is one hash lookup; otherwise the loop below compares the
    // point with the object of every centre mark.
    if (centre_mark_objects != nullptr) return point.serial != 0 && centre_mark_objects->count(object_key(point)) != 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (entity_kind(i) == EntityKind::CENTRE_MARK && same(r->object, point)) return true;
    }
    return false;
}

// The plane through the point with the normal (a parallel plane's normal
// when one exists): an existing one, else a new one; null for a zero normal.
ObjectRef plane_through_point(Vec3 p, Vec3 normal) {
    Vec3 n = vec_normalize(normal);
    if (vec_length(n) == 0.0) return ObjectRef{};
    Vec3 shared{};
    // Taking over the normal of an existing parallel plane keeps one shared direction for the
    // family, and the search and the new plane below both use it.
    if (find_plane_parallel(n, &shared) == 1) n = vec_normalize(shared);
    const ObjectRef found = find_plane_through_line_marking(PlaneValue{p, n});
    if (is_plane(found)) return found;
    return create_plane(current_model(), PlaneValue{p, n});
}

// Site i goes with plane i. The planes must be chosen before the call, because the point is
// detached before the three attachments are made.
void attach_to_three(ObjectRef point, const std::array<ObjectRef, 3>& planes, const std::int32_t (&sites)[3]) {
    detach_object(point);
    for (int i = 0; i < 3; ++i) part_origin_services().attach_point_to_surface(sites[i], 0, point, planes[i]);
}

void add_axis_planes(ObjectRef point) {
    // The point of a centre mark is left without axis planes.
    if (centre_of_centre_mark(point)) return;
    const Vec3 q = current_point(point);
    std::array<ObjectRef, 3> planes;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        // For a point at (4, 7, 0) the three searches ask for planes through it with normals x, y
        // and z. An existing plane is reused, and only a missing one is made through
        // add_origin_plane_dimension.
        planes[i] = find_plane_through_line_marking(PlaneValue{q, axes[i]});
        if (!is_plane(planes[i])) planes[i] = add_origin_plane_dimension(0, PlaneValue{q, axes[i]});
    }
    attach_to_three(point, planes, kAxisPlaneSites);
}

void add_third_plane(ObjectRef point, ObjectRef s1, ObjectRef s2) {
    // The cross product is normal to both planes, so the third plane cuts their common line at the
    // point: normals (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    Vec3 n = vec_cross(current_normal(s1), current_normal(s2));
    Vec3 parallel{};
    if (find_plane_parallel(n, &parallel) == 1) n = parallel;
    const ObjectRef s3 = plane_through_point(current_point(point), n);
    // Two parallel planes give no normal: the point keeps its two.
    if (!is_plane(s3)) return;
    attach_to_three(point, {s1, s2, s3}, kThirdPlaneSites);
}

// Whether some LINE depends on the object: what next_dependent finds, from
// an index of every line's members that is gathered again only when a
// line's members changed.
bool carries_a_line(ObjectRef object) {
    static DependentIndex lines;
    // Empty until the first build, and an empty optional differs from any count, so the first call
    // always gathers the index. Later calls gather again only when the edit count has moved.
    static std::optional<std::uint64_t> built_at;
    if (built_at != line_member_edits()) {
        lines.build(ModelType::LINE);
        built_at = line_member_edits();
    }
    return !lines.of(object).empty();
}

// The surfaces the drawing's dimensions measure (their first surface, by
// serial), gathered once while a pass over every point runs: the pass makes
// no dimensions.
struct DimensionSurfaces {
    std::unordered_set<std::int32_t> serials;
    // The entity count at gathering time. is_referenced_by_dimension compares it with the current
    // count and stops using the set once they differ.
    std::int32_t entities = 0;
};
const DimensionSurfaces* dimension_surfaces = nullptr;

class DimensionSurfacesScope {
public:
    DimensionSurfacesScope() {
        surfaces_.entities = entity_count();
        for (std::int32_t i = 1; i <= surfaces_.entities; ++i) {
            const EntityRecord* r = entity_record(i);
            if (entity_kind(i) == EntityKind::DIMENSION && r->surface_1.serial != 0)
                surfaces_.serials.insert(r->surface_1.serial);
        }
        outer_ = dimension_surfaces;
        dimension_surfaces = &surfaces_;
    }
    ~DimensionSurfacesScope() { dimension_surfaces = outer_; }
    DimensionSurfacesScope(const DimensionSurfacesScope&) = delete;
    DimensionSurfacesScope& operator=(const DimensionSurfacesScope&) = delete;

private:
    DimensionSurfaces surfaces_;
    const DimensionSurfaces* outer_ = nullptr;
};

// The class of one member of the point being reordered.
int member_class(ObjectRef point, ObjectRef member) {
    const ObjectRef value = command_services().dimension_counterpart(member);
    // A tag of 0 means no tag. An equal-value link without one is given 99, so it passes the
    // tagged test below rather than counting as untagged.
    std::int32_t tag = get_dimension_value_tag(value);
    if (tag == 0 && object_construction(value) == VALUE_EQUAL) tag = kEqualLinkTag;
    const std::int32_t entity = object_entity_index(value);
    const bool carries_line = carries_a_line(member);
    const bool origin = is_origin_plane(member) == 1;
    // The tests run from strongest to weakest and the first match wins. A member that itself lists
    // the point is self-dependent even when it is an origin plane or has a drawn value.
    if (lists_member(member, point)) return kSelfDependent;
    if (origin) return kOrigin;
    if (tag != 0 && tag != kPlainTag) return kTagged;
    if (entity > 0) return kDrawn;
    if (carries_line) return kCarriesLine;
    // Tag 15 passes neither this test nor the tagged one, so such a member with no entity and no
    // line ends as free even when a dimension measures it.
    if (tag == 0 && is_referenced_by_dimension(member) == 1) return kDimensioned;
    return kFree;
}

struct ClassedMember {
    ObjectRef ref;
    int klass;
};

// Planes of class 0 that coincide with the plane through the point normal to
// the only two classed planes carry nothing new: they go after the others.
void mark_axis_planes(ObjectRef point, std::vector<ClassedMember>& members) {
    std::vector<ObjectRef> classed;
    for (const ClassedMember& m : members)
        if (m.klass != kFree) classed.push_back(m.ref);
    // Exactly two members may hold a class other than free, and both must be planes; otherwise no
    // single direction follows from them and the free members keep their class.
    if (classed.size() != 2 || !is_plane(classed[0]) || !is_plane(classed[1])) return;
    // With classed normals (1, 0, 0) and (0, 1, 0) the direction is (0, 0, 1), so a free plane
    // through the point with that normal becomes kAxisPlane. Parallel planes give length 0 and
    // change nothing.
    const Vec3 n = vec_normalize(vec_cross(current_normal(classed[0]), current_normal(classed[1])));
    if (vec_length(n) == 0.0) return;
    const Axis axis = make_axis(current_point(point), n);
    for (ClassedMember& m : members) {
        if (m.klass != kFree || !is_plane(m.ref)) continue;
        PlaneValue v{};
        get_plane(&m.ref, &v);
        if (planes_coincide(axis, v, geometry_tolerances().lo_length) == 1) m.klass = kAxisPlane;
    }
}

// Sorts the surfaces by serial, classes them, then rebuilds the point in class order. For example
// serials 12 free, 15 origin, 20 dimensioned and 31 tagged go back as 15, 31, 20, 12. Serial 12 is
// then the fourth surface and is offered to reorder_plane_dependency.
void reorder_many(ObjectRef point) {
    std::vector<ObjectRef> list;
    for (const ObjectRef& m : members_of(point))
        if (m.serial > 0) list.push_back(m);
    // Sorting by serial makes the order within a class independent of how the members were stored
    // before, since the class loop below keeps the list's order.
    std::stable_sort(list.begin(), list.end(), [](ObjectRef a, ObjectRef b) { return a.serial < b.serial; });

    std::vector<ClassedMember> members;
    for (const ObjectRef& m : list) members.push_back({m, member_class(point, m)});
    for (ClassedMember& m : members) {
        const bool searched =
            m.klass == kDrawn || m.klass == kTagged || m.klass == kCarriesLine || m.klass == kDimensioned;
        // A surface that is built on another surface of the same point is moved to the last class,
        // so the surfaces it rests on come first. Free members and origin planes are not searched.
        if (searched && surface_depends_on_point_members(0, m.ref, list) == 1) m.klass = kSelfDependent;
    }
    // Runs after the dependency search because it counts every member that is no longer free, and
    // before the next loop, whose change from one class to another cannot alter that count.
    mark_axis_planes(point, members);
    for (ClassedMember& m : members)
        if (m.klass == kCarriesLine && command_services().dimension_counterpart(m.ref).serial > 0)
            m.klass = kLineWithValue;

    std::vector<ObjectRef> order;
    for (const int klass : kClassOrder)
        for (const ClassedMember& m : members)
            if (m.klass == klass) order.push_back(m.ref);

    // The order list holds copies of the references, so it survives the detach. The construction
    // is set before the members are written back.
    detach_object(point);
    set_object_construction(point, POINT_SURFACES);
    for (std::size_t j = 0; j < order.size(); ++j) set_member_of(static_cast<std::int32_t>(j + 1), point, order[j]);
    // The first three surfaces stay as the definition of the point; index 3 is the fourth one. The
    // loop reads from the copied list, so a slot cleared in the point does not disturb it.
    for (std::size_t j = 3; j < order.size(); ++j) reorder_plane_dependency(order[j], point);
}

}  // namespace

PointSurfaceServices& point_surface_services() {
    static PointSurfaceServices services;
    return services;
}

// Handles two cases: no surface at all, or exactly two members that are both planes. A point with
// one surface, with a surface that is not a plane beside another, or with three surfaces is left
// as it is.
void add_planes_to_point(ObjectRef point) {
    if (object_type(point) != ModelType::POINT || excluded_point(point)) return;
    ObjectRef s1, s2, s3;
    point_surfaces(point, &s1, &s2, &s3);
    if (s1.serial == 0 && s2.serial == 0 && s3.serial == 0) {
        add_axis_planes(point);
    } else if (s3.serial == 0 && member_count(point) == 2 && is_plane(s1) && is_plane(s2)) {
        add_third_plane(point, s1, s2);
    }
}

std::int32_t add_planes_to_points() {
    // Lives for the whole walk, so the centre-mark test for each point is a lookup.
    const CentreMarkObjects centre_marks;
    return for_each_object(ModelType::POINT, kAddPlanesGate, add_planes_to_point) ? 1 : 0;
}

// Answers 1 when the point can take the plane as a further surface. The tests use the saved values
// of both objects, not the current ones that get_point and get_plane give.
std::int32_t point_fits_angle_plane(ObjectRef angle_plane, ObjectRef point) {
    // A plane that already depends on the point would close a loop if the point were then defined
    // by it.
    if (depends_on(angle_plane, point) == 1) return 0;
    Vec3 q{};
    PlaneValue plane{};
    get_saved_point(&point, &q);
    get_saved_plane(&angle_plane, &plane);
    if (std::fabs(signed_plane_distance(q, plane.point, plane.direction)) > geometry_tolerances().up_length) return 0;
    // Refuses a plane the point already has, which keeps a repeated run from attaching it twice,
    // and refuses points that lie on a cylinder.
    for (const ObjectRef& m : members_of(point))
        if (same(m, angle_plane) || object_type(m) == ModelType::CYLINDER) return 0;
    return 1;
}

void add_angles_to_points() {
    std::vector<ObjectRef> angle_planes;
    // The turned planes are gathered first so that the walk over the points tests only them. A
    // break while gathering attaches nothing, because the list may be incomplete.
    if (for_each_object(ModelType::PLANE, kAnglePlanesGate, [&](ObjectRef plane) {
            if (object_construction(plane) == PLANE_TURNED) angle_planes.push_back(plane);
        }))
        return;
    if (angle_planes.empty()) return;
    for_each_object(ModelType::POINT, kAnglePointsGate, [&](ObjectRef point) {
        for (const ObjectRef& plane : angle_planes)
            if (point_fits_angle_plane(plane, point) == 1)
                part_origin_services().attach_point_to_surface(kAngleSite, 1, point, plane);
    });
}

// For a turned plane whose angle is not a right angle, gives the point it turns about a plane
// normal to the line where that point's first two independent planes meet. Returns 1 when the user
// broke off.
std::int32_t add_axis_planes_to_angle_points() {
    const auto one = [](ObjectRef plane) {
        if (object_construction(plane) != PLANE_TURNED) return;
        ObjectRef value = plane_dimension_value(plane);
        ValueRecord angle{};
        get_dimension_value(&value, &angle);
        if (is_right_angle(angle.value) == 1) return;
        // The third member of a turned plane is used as the point it turns about.
        const ObjectRef turning = get_member(3, plane);
        std::vector<ObjectRef> independent;
        int dependent = 0;
        for (const ObjectRef& m : members_of(turning)) {
            if (!is_plane(m)) continue;
            // A plane that lists the turning point among its own members is defined by it and
            // cannot help define it, so only the others supply normals.
            if (lists_member(m, turning))
                ++dependent;
            else
                independent.push_back(m);
        }
        if (independent.size() < 2 || dependent < 1) return;
        // Two independent planes with normals (1, 0, 0) and (0, 1, 0) give a plane through the
        // turning point with normal (0, 0, 1). Parallel ones give length 0 and are passed over.
        const Vec3 n = vec_normalize(vec_cross(current_normal(independent[0]), current_normal(independent[1])));
        if (vec_length(n) == 0.0) return;
        PlaneValue axis_plane{current_point(turning), n};
        const ObjectRef axis = plane_object_for(&axis_plane);
        part_origin_services().attach_point_to_surface(kAxisPlaneSite, 1, turning, axis);
    };
    return for_each_object(ModelType::PLANE, kAxisPlanesGate, one) ? 1 : 0;
}

// The two attaching steps run first because they can add surfaces, and the ordering pass must see
// the full list. A break in any of the three steps returns 1 and skips the rest.
std::int32_t reorder_point_surfaces() {
    if (point_surface_services().attach_dimension_points_to_planes() != 0) return 1;
    if (add_axis_planes_to_angle_points() != 0) return 1;
    // Gathered after the two steps above, so that it reflects the entity table as they left it.
    const DimensionSurfacesScope dimension_surfaces_of_drawing;
    return for_each_object(ModelType::POINT, kReorderGate, reorder_surfaces_of_point) ? 1 : 0;
}

// Fewer than three surfaces are topped up, the part origin goes back to its own three planes, and
// other points with more than three are reordered. A point with exactly three that is not the
// origin needs no change.
void reorder_surfaces_of_point(ObjectRef point) {
    point_being_reordered = point;
    if (object_type(point) != ModelType::POINT || object_construction(point) != POINT_SURFACES) return;
    const PartOrigin& origin = first_origin();
    const std::int32_t n = member_count(point);
    if (n < 3) {
        add_planes_to_point(point);
    } else if (origin.point.serial > 0 && same(point, origin.point)) {
        // While the origin is not set its point is left alone, even with more than three surfaces.
        if (origin.set == 0) return;
        attach_to_three(point, {origin.planes[0], origin.planes[1], origin.planes[2]}, kOriginSites);
    } else if (n > 3) {
        reorder_many(point);
    }
}

// Searches the members of a surface, and theirs in turn, for another surface from the list, and
// returns 1 at the first hit. With a list of A, B and C, and A built on D, which is built on B,
// depth 0 finds D unlisted and depth 1 finds B. Callers start at depth 0; a user break ends the
// search with 0.
std::int32_t surface_depends_on_point_members(std::int32_t depth, ObjectRef surface,
                                              std::span<const ObjectRef> members) {
    // The surfaces this search has been through. A set of its own, emptied
    // at each search, instead of the registry's visited marks: clearing
    // those walks every object, once per surface of every point.
    static std::unordered_set<std::uint64_t> visited;
    if (depth == 0) {
        visited.clear();
        // A turned plane given as the starting surface is judged by its direct members alone: it
        // depends only if one of them is the point being reordered.
        if (is_angle_plane_object(surface)) {
            if (check_loop_break(kAngleMembersGate) != 0) return 0;
            for (const ObjectRef& m : members_of(surface)) {
                if (same(m, point_being_reordered)) return 1;
                if (check_loop_break(kAngleMembersGate) != 0) return 0;
            }
            return 0;
        }
    }
    // Deeper in the search turned planes end the branch, as origin planes do at any depth. The
    // visited test goes through a shared surface once and stops the recursion on a loop.
    if (is_angle_plane_object(surface) || visited.count(object_key(surface)) != 0 || is_origin_plane(surface) == 1)
        return 0;
    visited.insert(object_key(surface));
    std::int32_t result = 0;
    if (check_loop_break(kSurfaceMembersGate) != 0) return result;
    for (const ObjectRef& m : members_of(surface)) {
        if (result != 0) break;
        const ModelType type = object_type(m);
        // Points and dimensions are not followed, so a dependency that runs only through them is
        // not found. Undefined slots and origin planes are left out as well.
        const bool skipped = same(m, surface) || type == ModelType::DIMENSION || type == ModelType::POINT ||
                             is_defined_slot(m) == 0 || is_origin_plane(m) == 1;
        if (!skipped) {
            bool listed = false;
            if (check_loop_break(kListGate) != 0) return result;
            for (const ObjectRef& entry : members) {
                if (same(entry, m) && !same(entry, surface)) {
                    listed = true;
                    break;
                }
                if (check_loop_break(kListGate) != 0) return result;
            }
            result = listed ? 1 : surface_depends_on_point_members(depth + 1, m, members);
        }
        if (check_loop_break(kSurfaceMembersGate) != 0) break;
    }
    return result;
}

// Turns a dependency round for a surface past the third: instead of the plane defining the point,
// the point defines the plane or the plane's dimension value. Planes that fit neither case stay as
// ordinary surfaces of the point.
void reorder_plane_dependency(ObjectRef plane, ObjectRef point) {
    if (!is_plane(plane)) return;
    ObjectRef value = command_services().dimension_counterpart(plane);
    ValueRecord record{};
    get_dimension_value(&value, &record);
    // A plane with no dimension value and no definition of its own can be defined through the
    // point.
    if (record.dimension_kind == ValueKind::NULL_DIM && is_defined_slot(plane) == 0) {
        define_plane_through_point(plane, point);
        const std::int32_t k = find_member(point, plane);
        // The point must give up the plane once the plane rests on it, or each would define the
        // other. The slot is emptied, and reorder_many passes over such empty references.
        if (k > 0) set_member(k, point, ObjectRef{});
        // A loop can still run through other objects, so both ends are tested and the new
        // definition is undone when one is found.
        if (is_on_cycle(plane) == 1 || is_on_cycle(point) == 1) detach_object(plane);
    } else if (record.dimension_kind == ValueKind::LINEAR && value.serial > 0 && is_defined_slot(value) == 0) {
        // Here the plane keeps its linear value, but the value is now taken from its parent plane
        // in the chain to the point. On a loop only the value is detached, not the plane.
        define_point_plane_value(value, follow_plane_chain(CHAIN_PARENT, plane), point);
        if (is_on_cycle(plane) == 1 || is_on_cycle(point) == 1) detach_object(value);
    }
}

std::int32_t is_referenced_by_dimension(ObjectRef object) {
    if (object.serial == 0) return 0;
    // The gathered set serves only while the entity count is unchanged; after an entity was added
    // the table is walked instead. Both ways compare serials alone, without the model.
    if (dimension_surfaces != nullptr && dimension_surfaces->entities == entity_count())
        return dimension_surfaces->serials.count(object.serial) != 0 ? 1 : 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (entity_kind(i) == EntityKind::DIMENSION && r->surface_1.serial == object.serial) return 1;
    }
    return 0;
}

}  // namespace kv
