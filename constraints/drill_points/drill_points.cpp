// Drill points: the two passes over the loaded lines that find pointed and
// truncated cones, and the relations that keep each one a cone.
#include "constraints/drill_points/drill_points.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "constraints/relations/centre_plane.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/origin/part_origin.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kRecordGate = 5515;
constexpr int kTipOption = 33;
constexpr int kFrustumOption = 37;

// Where the cone's points are put on their planes.
constexpr std::int32_t kNearIOnWall = 514;
constexpr std::int32_t kNearIOnLevel = 515;
constexpr std::int32_t kFarIOnWall = 516;
constexpr std::int32_t kFarIOnBase = 517;
constexpr std::int32_t kNearJOnWall = 518;
constexpr std::int32_t kNearJOnLevel = 519;
constexpr std::int32_t kFarJOnWall = 520;
constexpr std::int32_t kFarJOnBase = 521;
constexpr std::int32_t kTurningPointOnPlanes = 522;

// Where the drawn reference dimension is turned.
constexpr std::int32_t kHalfAngleDirection = 501;
constexpr std::int32_t kEqualAngleFlipped = 502;
constexpr std::int32_t kEqualAngleReversed = 503;
constexpr SiteId kReferenceEntityCheck = 5500;

// How the following flank is turned, by what its reference is measured from.
constexpr std::int32_t kFromWall = 9200;
constexpr std::int32_t kFromCentre = 9300;
constexpr std::int32_t kFromBase = 9400;
constexpr std::int32_t kFromLevel = 9500;
constexpr std::int32_t kFromInnerWall = 9700;
constexpr std::int32_t kFromOtherFlank = 9800;

enum class Pass { TIPS, FRUSTUMS };

// A counted array owned by one call.
class RefList {
public:
    RefList() = default;
    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;
    ~RefList() { free_ref_array(&refs_); }

    void append(ObjectRef ref) { append_ref(ref, &refs_, &count_); }
    std::int32_t count() const { return count_; }
    ObjectRef* data() { return refs_; }

private:
    ObjectRef* refs_ = nullptr;
    std::int32_t count_ = 0;
};

double up_tol() { return geometry_tolerances().up_length; }

bool is_point(ObjectRef ref) { return ref.serial > 0 && object_type(ref) == ModelType::POINT; }

std::optional<Vec3> position_of(ObjectRef point) {
    Vec3 p{};
    if (!is_point(point) || get_point(&point, &p) == 0) return std::nullopt;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
    return p;
}

// A flank line with its two end points in the order the line gives them.
struct Flank {
    ObjectRef line;
    ObjectRef ends[2];
    Vec3 at[2];
    double length = 0.0;
};

// Both defining members must be POINTs with a position: only points can be
// put on the cone's planes.
std::optional<Flank> flank_of(ObjectRef line) {
    if (line.serial <= 0) return std::nullopt;
    Flank f;
    f.line = line;
    if (line_defining_members(line, &f.ends[0], &f.ends[1]) == 0) return std::nullopt;
    for (int e = 0; e < 2; ++e) {
        const auto p = position_of(f.ends[e]);
        if (!p) return std::nullopt;
        f.at[e] = *p;
    }
    LineValue v{};
    if (get_line(&line, &v) == 0) return std::nullopt;
    f.length = vec_length(v.direction);
    return f;
}

// One flank seen from the centre line: its ends, the near one first.
struct Side {
    ObjectRef near, far;
    Vec3 near_at, far_at;
    double d_near = 0.0, d_far = 0.0;
};

Side side_of(const Flank& f, const PlaneValue& x) {
    const double d0 = signed_plane_distance(f.at[0], x.point, x.direction);
    const double d1 = signed_plane_distance(f.at[1], x.point, x.direction);
    if (std::fabs(d1) < std::fabs(d0)) return {f.ends[1], f.ends[0], f.at[1], f.at[0], d1, d0};
    return {f.ends[0], f.ends[1], f.at[0], f.at[1], d0, d1};
}

// The plane that holds the centre line, its normal the part of the vector
// from the flank end to the line's point that is across the line.
std::optional<PlaneValue> plane_holding(const LineValue& centre, Vec3 from) {
    const Vec3 w = vec_perpendicular_part(from, centre.point, centre.direction);
    const double length = vec_length(w);
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    return PlaneValue{centre.point, vec_scale(w, 1.0 / length)};
}

struct Fit {
    Side i, j;
    ObjectRef centre_line;
    Vec3 axis;
};

bool tips_fit(const Side& i, const Side& j) {
    const double t = up_tol();
    return std::fabs(i.d_near) <= t && std::fabs(j.d_near) <= t && std::fabs(i.d_far) > t && std::fabs(j.d_far) > t &&
           i.d_far * j.d_far < 0.0;
}

bool frustums_fit(const Side& i, const Side& j) {
    const double t = up_tol();
    if (!(i.d_near * i.d_far > 0.0) || !(j.d_near * j.d_far > 0.0)) return false;
    if (std::fabs(i.d_near - i.d_far) <= t || std::fabs(j.d_near - j.d_far) <= t) return false;
    if (std::fabs(i.d_near + i.d_far + j.d_near + j.d_far) > t) return false;
    const Vec3 di = vec_sub(i.far_at, i.near_at);
    const Vec3 dj = vec_sub(j.far_at, j.near_at);
    return directions_parallel(di, dj, geometry_tolerances().angle_sine) == 0;
}

std::optional<Fit> fit_with_centre_line(Pass pass, const Flank& a, const Flank& b, ObjectRef centre_line) {
    LineValue centre{};
    ObjectRef key = centre_line;
    if (centre_line.serial <= 0 || get_line(&key, &centre) == 0) return std::nullopt;
    auto x = plane_holding(centre, b.at[1]);
    if (!x && pass == Pass::TIPS) x = plane_holding(centre, b.at[0]);
    if (!x) return std::nullopt;
    const Side i = side_of(a, *x);
    const Side j = side_of(b, *x);
    const bool fits = pass == Pass::TIPS ? tips_fit(i, j) : frustums_fit(i, j);
    if (!fits) return std::nullopt;
    return Fit{i, j, centre_line, centre.direction};
}

// The supporting planes of a cone; inner walls only for a truncated cone.
struct ConePlanes {
    ObjectRef wall_i, wall_j, centre, base, level, inner_i, inner_j;
};

ObjectRef member_plane(ObjectRef object, Vec3 through, Vec3 normal) {
    return find_member_plane_equal(object, PlaneValue{through, normal});
}

std::optional<ConePlanes> supporting_planes(Pass pass, const Fit& f) {
    Vec3 across{};
    Vec3 along{};
    if (find_plane_parallel(vec_sub(f.i.far_at, f.j.far_at), &across) == 0) return std::nullopt;
    if (find_plane_parallel(f.axis, &along) == 0) return std::nullopt;
    ConePlanes p;
    const auto found = [](ObjectRef plane) { return plane.serial > 0 && object_type(plane) == ModelType::PLANE; };
    // A cone's end point may lie on the plane it needs without holding it
    // among its members: another line through the point, whose plane was
    // snapped to a near direction, can have kept the plane from being
    // attached to it. The existing plane through the point with exactly that
    // normal is then the one meant; the cone attaches its points itself.
    const auto point_plane = [&](ObjectRef point, Vec3 at, Vec3 normal) {
        const ObjectRef member = member_plane(point, at, normal);
        if (found(member)) return member;
        ObjectRef plane = find_plane_through_line(PlaneValue{at, normal}, up_tol());
        PlaneValue value{};
        if (!found(plane) || get_plane(&plane, &value) == 0) return ObjectRef{};
        const bool through = std::fabs(signed_plane_distance(at, value.point, value.direction)) <= up_tol();
        return through && vectors_parallel_exact(value.direction, normal) == 1 ? plane : ObjectRef{};
    };
    p.wall_i = point_plane(f.i.far, f.i.far_at, across);
    if (!found(p.wall_i)) return std::nullopt;
    p.wall_j = point_plane(f.j.far, f.j.far_at, across);
    if (!found(p.wall_j)) return std::nullopt;
    p.centre = member_plane(f.centre_line, vec_scale(vec_add(f.i.far_at, f.j.far_at), 0.5), across);
    if (!found(p.centre)) return std::nullopt;
    p.base = point_plane(f.i.far, f.i.far_at, along);
    if (!found(p.base)) return std::nullopt;
    p.level = point_plane(f.i.near, f.i.near_at, along);
    if (!found(p.level)) return std::nullopt;
    if (pass == Pass::FRUSTUMS) {
        p.inner_i = point_plane(f.i.near, f.i.near_at, across);
        if (!found(p.inner_i)) return std::nullopt;
        p.inner_j = point_plane(f.j.near, f.j.near_at, across);
        if (!found(p.inner_j)) return std::nullopt;
    }
    return p;
}

ObjectRef flank_plane(ObjectRef line) {
    ObjectRef own, other;
    get_end_members(line, &own, &other);
    return own;
}

// A flank whose plane is turned by an angle that a drawn dimension shows.
bool carries_drawn_angle(ObjectRef plane) {
    if (object_construction(plane) != PLANE_TURNED) return false;
    const ObjectRef value = plane_dimension_value(plane);
    return value.serial > 0 && object_entity_index(value) > 0;
}

bool has_value(ObjectRef plane) { return plane_dimension_value(plane).serial > 0; }

// The first plane offset from the second by a new distance when it has no
// value item; else the second from the first when that one has none; true
// when either was free.
bool offset_first_free(ObjectRef first, ObjectRef second) {
    if (!has_value(first)) {
        dimension_plane_from_plane(first, second);
        return true;
    }
    if (!has_value(second)) {
        dimension_plane_from_plane(second, first);
        return true;
    }
    return false;
}

// The depth planes tied when flank j's plane is turned: about the cone's
// far end the near level plane goes first, about any other point the base.
void tie_for_turned_flank(ObjectRef flank_j, ObjectRef far_j, ObjectRef base, ObjectRef level) {
    if (object_construction(flank_j) != PLANE_TURNED) return;
    if (get_member(3, flank_j).serial == far_j.serial) {
        offset_first_free(level, base);
    } else {
        offset_first_free(base, level);
    }
}

// Without a drawn angle the depth planes are tied once more: two free ones
// by the near level plane measured from the base.
void tie_level_planes(ObjectRef base, ObjectRef level) {
    if (!has_value(base) && !has_value(level)) {
        dimension_plane_from_plane(level, base);
        return;
    }
    offset_first_free(base, level);
}

bool on_one_chain(ObjectRef a, ObjectRef b) { return on_offset_chain(a, b) != 0 || on_offset_chain(b, a) != 0; }

void keep_symmetric(ObjectRef a, ObjectRef b, ObjectRef centre) {
    if (on_one_chain(centre, a)) return;
    constrain_center_plane(a, b, centre);
}

void attach(std::int32_t site, ObjectRef point, ObjectRef plane) {
    part_origin_services().attach_point_to_surface(site, 0, point, plane);
}

bool same(ObjectRef a, ObjectRef b) { return a.serial > 0 && same_object(b, a.model, a.serial) != 0; }

bool is_plane(ObjectRef ref) { return ref.serial > 0 && object_type(ref) == ModelType::PLANE; }

PlaneValue plane_now(ObjectRef plane) {
    PlaneValue v{};
    get_plane(&plane, &v);
    return v;
}

std::int32_t entity_of(ObjectRef object) { return object.serial > 0 ? object_entity_index(object) : 0; }

// Which flank's drawn angle drives the other: 1 for flank i, 2 for flank j,
// 0 when neither carries one. Of two, the dimension drawn first.
int reference_side(ObjectRef plane_i, ObjectRef plane_j) {
    const bool ri = carries_drawn_angle(plane_i);
    const bool rj = carries_drawn_angle(plane_j);
    if (ri && rj) return entity_of(plane_dimension_value(plane_i)) < entity_of(plane_dimension_value(plane_j)) ? 1 : 2;
    if (ri) return 1;
    if (rj) return 2;
    return 0;
}

// The value item of the following flank, from a copy of the reference
// angle's record: of the turning senses (and the straight angle added or
// not) the one that turns the plane it starts from onto the flank as drawn,
// so that the flank stays where it is until a value changes.
ValueRecord following_record(ValueRecord r, const PlaneValue& from, const PlaneValue& flank, const Axis& about) {
    ValueRecord best = r;
    double best_fit = -2.0;
    for (const std::int32_t sign : {-r.sign, r.sign == 0 ? -1 : r.sign}) {
        for (const double bias : {0.0, 180.0}) {
            ValueRecord c = r;
            c.sign = sign;
            c.angle_bias = bias;
            const Axis turned = rotate_axis_about_axis(from, turning_angle(c), about);
            const double fit = vec_dot(vec_normalize(turned.direction), flank.direction);
            if (fit > best_fit + 1e-12) {
                best_fit = fit;
                best = c;
            }
        }
    }
    return best;
}

// The parts of one cone that the angle operations look at.
struct Turn {
    ObjectRef following;  // the following flank's plane (side i)
    ObjectRef reference;  // the reference flank's plane (side j)
    ObjectRef value;      // the reference angle value
    ObjectRef centre;
    ObjectRef level;  // the level plane an extra plane is tied to, or null
};

// The plane through the point where both flanks meet the reference flank's
// axis plane, across the cone's axis, tied to the level plane; null when
// there is no level plane or the three planes do not meet.
ObjectRef extra_plane_at_flanks(const Turn& t, ObjectRef axis_plane) {
    if (!is_plane(t.level) || !is_plane(axis_plane)) return ObjectRef{};
    std::int32_t met = 0;
    const PlaneValue s = plane_now(axis_plane);
    const Vec3 at = three_plane_intersection(plane_now(t.following), plane_now(t.reference), s, &met);
    if (met != 1) return ObjectRef{};
    Vec3 normal = vec_cross(s.direction, plane_now(t.centre).direction);
    if (!(vec_length(normal) > 0.0)) return ObjectRef{};
    normal = vec_normalize(normal);
    Vec3 existing{};
    if (find_plane_parallel(normal, &existing) != 0) normal = existing;
    const ObjectRef extra = create_plane(current_model(), make_axis(at, normal));
    if (extra.serial > 0) dimension_plane_from_plane(extra, t.level);
    return extra;
}

// The following flank turned from the plane on its own side that matches
// the reference's base, about the axis through its end point, by an angle
// equal to the reference angle.
ObjectRef define_flank_angle(std::int32_t code, const Turn& t, ObjectRef from, ObjectRef end_point) {
    const ObjectRef axis_plane = get_member(4, t.reference);
    const auto at = position_of(end_point);
    if (!is_plane(from) || !is_plane(axis_plane) || !at) return ObjectRef{};
    ObjectRef item = plane_dimension_value(t.following);
    if (item.serial <= 0) {
        const ValueRecord r = following_record(stored_value_record(t.value), plane_now(from), plane_now(t.following),
                                               make_axis(*at, plane_now(axis_plane).direction));
        item = create_value_item(current_model(), r);
    }
    if (item.serial <= 0) return ObjectRef{};
    link_equal_value(code, item, item, t.value);
    define_angle_plane(t.following, from, item, end_point, axis_plane);
    if (code == kFromWall || code == kFromBase || code == kFromLevel || code == kFromInnerWall)
        return extra_plane_at_flanks(t, axis_plane);
    return ObjectRef{};
}

// The plane through the reference flank's turning point parallel to the
// level plane, tied to it; the turning point is put on it and on the centre
// plane.
ObjectRef extra_plane_at_turning_point(const Turn& t, ObjectRef turning_point) {
    const auto at = position_of(turning_point);
    if (!is_plane(t.level) || !at) return ObjectRef{};
    const ObjectRef extra = create_plane(current_model(), make_axis(*at, plane_now(t.level).direction));
    if (extra.serial <= 0) return ObjectRef{};
    dimension_plane_from_plane(extra, t.level);
    detach_object(turning_point);
    part_origin_services().attach_point_to_surface(kTurningPointOnPlanes, 0, turning_point, t.centre);
    part_origin_services().attach_point_to_surface(kTurningPointOnPlanes, 0, turning_point, extra);
    return extra;
}

// The drawn reference dimension of a valid record.
std::int32_t reference_entity(ObjectRef value) {
    const std::int32_t index = entity_of(value);
    return index > 0 && entity_index_ok(kReferenceEntityCheck, index) != 0 ? index : 0;
}

// The reference is measured from the centre plane: the following flank
// turns from it by the same angle, about the reference's turning point.
ObjectRef define_flank_equal_angle(const Turn& t) {
    const ObjectRef turning_point = get_member(3, t.reference);
    const ObjectRef axis_plane = get_member(4, t.reference);
    const auto at = position_of(turning_point);
    if (!is_plane(axis_plane) || !at) return ObjectRef{};
    const ValueRecord reference = stored_value_record(t.value);
    if (const std::int32_t index = reference_entity(t.value); index > 0 && reference.value > 180.0) {
        if (entity_record(index)->dimension().direction == 1) {
            set_dimension_direction(kEqualAngleFlipped, index, 2);
        } else {
            set_dimension_direction(kEqualAngleReversed, index, 1);
        }
    }
    ObjectRef item = plane_dimension_value(t.following);
    if (item.serial <= 0) {
        const ValueRecord r = following_record(reference, plane_now(t.centre), plane_now(t.following),
                                               make_axis(*at, plane_now(axis_plane).direction));
        item = create_value_item(current_model(), r);
    }
    if (item.serial <= 0) return ObjectRef{};
    link_equal_value(kFromCentre, item, item, t.value);
    define_angle_plane(t.following, t.centre, item, turning_point, axis_plane);
    return extra_plane_at_turning_point(t, turning_point);
}

// The reference is measured from the other flank, so it is the included
// angle: the following flank turns from the centre plane by half of it.
ObjectRef define_flank_half_angle(const Turn& t) {
    const ObjectRef turning_point = get_member(3, t.reference);
    const ObjectRef axis_plane = get_member(4, t.reference);
    const auto at = position_of(turning_point);
    if (!is_plane(axis_plane) || !at) return ObjectRef{};
    if (const std::int32_t index = reference_entity(t.value); index > 0)
        set_dimension_direction(kHalfAngleDirection, index, 0);
    ValueRecord half = stored_value_record(t.value);
    half.value = std::fabs(half.value * 0.5);
    half.secondary_value = half.value;
    const ValueRecord r = following_record(half, plane_now(t.centre), plane_now(t.following),
                                           make_axis(*at, plane_now(axis_plane).direction));
    const ObjectRef item = create_value_item(current_model(), r);
    if (item.serial <= 0 || define_half_value(item, t.value) == 0) return ObjectRef{};
    define_angle_plane(t.following, t.centre, item, turning_point, axis_plane);
    return extra_plane_at_turning_point(t, turning_point);
}

// Which plane the reference flank is measured from, as the operation code.
std::int32_t flank_code(Pass pass, ObjectRef from, const ConePlanes& p, ObjectRef other_flank) {
    if (same(from, p.wall_j)) return kFromWall;
    if (same(from, p.centre)) return kFromCentre;
    if (same(from, p.base)) return kFromBase;
    if (same(from, p.level)) return kFromLevel;
    if (pass == Pass::FRUSTUMS && same(from, p.inner_j)) return kFromInnerWall;
    if (same(from, other_flank)) return kFromOtherFlank;
    return 0;
}

std::int32_t taper_mode(Pass pass, std::int32_t code) {
    if (pass == Pass::FRUSTUMS && code != kFromLevel && code != kFromInnerWall) return 30;
    return 20;
}

// The kind of a derived diameter (cases 20 and 30), one step further from
// zero when the walls are the diameter apart; and of a derived depth.
std::int32_t diameter_taper_kind(std::int32_t code, bool walls_at_diameter) {
    const std::int32_t kind = code == kFromOtherFlank ? 61 : (code == kFromBase || code == kFromLevel) ? -51 : 51;
    if (!walls_at_diameter) return kind;
    return kind > 0 ? kind + 1 : kind - 1;
}

std::int32_t depth_taper_kind(std::int32_t code) {
    if (code == kFromOtherFlank) return 30;
    return (code == kFromBase || code == kFromLevel) ? -40 : 40;
}

void derive_taper(std::int32_t kind, ObjectRef item, ObjectRef angle, ObjectRef p1, ObjectRef p2) {
    if (item.serial <= 0 || angle.serial <= 0 || !is_plane(p1) || !is_plane(p2)) return;
    define_taper_value(kind, item, angle, p1, p2, p1, p2);
}

// The relations of one recognised cone.
void build_cone(Pass pass, Fit f, ConePlanes p, Flank a, Flank b) {
    // The flank with the drawn angle is side j.
    if (reference_side(flank_plane(a.line), flank_plane(b.line)) == 1) {
        std::swap(f.i, f.j);
        std::swap(a, b);
        std::swap(p.wall_i, p.wall_j);
        std::swap(p.inner_i, p.inner_j);
    }
    const ObjectRef plane_i = flank_plane(a.line);
    const ObjectRef plane_j = flank_plane(b.line);
    const bool referenced = carries_drawn_angle(plane_j);

    keep_symmetric(p.wall_i, p.wall_j, p.centre);
    if (pass == Pass::FRUSTUMS) keep_symmetric(p.inner_i, p.inner_j, p.centre);

    const ObjectRef diameter = root_equal_value(plane_dimension_value(p.wall_i));
    const ObjectRef inner_diameter =
        pass == Pass::FRUSTUMS ? root_equal_value(plane_dimension_value(p.inner_i)) : ObjectRef{};
    tie_for_turned_flank(plane_j, f.j.far, p.base, p.level);
    ObjectRef depth;
    if (same(follow_plane_chain(CHAIN_PARENT, p.level), p.base)) {
        depth = plane_dimension_value(p.level);
    } else if (same(follow_plane_chain(CHAIN_PARENT, p.base), p.level)) {
        depth = plane_dimension_value(p.base);
    }

    // The cone's points lose their constructions; the tip is near_i.
    detach_object(f.i.near);
    detach_object(f.i.far);
    detach_object(f.j.far);
    if (pass == Pass::FRUSTUMS) detach_object(f.j.near);

    if (referenced) {
        const ObjectRef angle = plane_dimension_value(plane_j);
        const std::int32_t code = flank_code(pass, follow_plane_chain(CHAIN_PARENT, plane_j), p, plane_i);
        if (code != 0) {
            const std::int32_t mode = taper_mode(pass, code);
            const std::int32_t taper_case =
                choose_taper_case(mode, entity_of(depth), entity_of(inner_diameter), entity_of(diameter),
                                  entity_of(plane_dimension_value(p.base)), entity_of(plane_dimension_value(p.level)));
            Turn t{plane_i, plane_j, angle, p.centre, ObjectRef{}};
            if (pass == Pass::FRUSTUMS) {
                if (mode == 30) {
                    t.level = taper_case == 30 ? p.base : p.level;
                } else {
                    t.level = taper_case == 20 ? p.level : p.base;
                }
            }
            ObjectRef extra;
            switch (code) {
                case kFromWall: extra = define_flank_angle(code, t, p.wall_i, f.i.far); break;
                case kFromCentre: extra = define_flank_equal_angle(t); break;
                case kFromBase: extra = define_flank_angle(code, t, p.base, f.i.far); break;
                case kFromLevel: extra = define_flank_angle(code, t, p.level, f.i.near); break;
                case kFromInnerWall: extra = define_flank_angle(code, t, p.inner_i, f.i.near); break;
                default: extra = define_flank_half_angle(t); break;
            }
            if (taper_case == 20) {
                const bool at_diameter = value_equals_distance(diameter, plane_now(p.wall_i), plane_now(p.wall_j)) == 1;
                const ObjectRef from = pass == Pass::TIPS ? p.level : extra;
                derive_taper(diameter_taper_kind(code, at_diameter), diameter, angle, from, p.base);
            } else if (taper_case == 30 && pass == Pass::FRUSTUMS) {
                const bool at_diameter =
                    value_equals_distance(inner_diameter, plane_now(p.inner_i), plane_now(p.inner_j)) == 1;
                derive_taper(diameter_taper_kind(code, at_diameter), inner_diameter, angle, extra, p.level);
            } else if (taper_case == 40) {
                derive_taper(depth_taper_kind(code), depth, angle, pass == Pass::TIPS ? p.centre : p.inner_j, p.wall_j);
            }
            // The distance of the extra plane, when measured from a level
            // plane, follows the angle too.
            if (pass == Pass::FRUSTUMS && is_plane(extra)) {
                const ObjectRef from = follow_plane_chain(CHAIN_PARENT, extra);
                const ObjectRef wall = same(from, p.base) ? p.wall_i : same(from, p.level) ? p.inner_i : ObjectRef{};
                if (wall.serial > 0)
                    derive_taper(depth_taper_kind(code), plane_dimension_value(extra), angle, wall, p.centre);
            }
        }
    } else {
        tie_level_planes(p.base, p.level);
        for (const Flank* flank : {&a, &b})
            define_two_point_plane(flank_plane(flank->line), flank->ends[0], flank->ends[1]);
    }

    if (pass == Pass::TIPS) {
        attach(kNearIOnWall, f.i.near, p.centre);
    } else {
        attach(kNearIOnWall, f.i.near, p.inner_i);
    }
    attach(kNearIOnLevel, f.i.near, p.level);
    attach(kFarIOnWall, f.i.far, p.wall_i);
    attach(kFarIOnBase, f.i.far, p.base);
    if (pass == Pass::FRUSTUMS) {
        attach(kNearJOnWall, f.j.near, p.inner_j);
        attach(kNearJOnLevel, f.j.near, p.level);
    }
    attach(kFarJOnWall, f.j.far, p.wall_j);
    attach(kFarJOnBase, f.j.far, p.base);
}

std::int32_t run_pass(Pass pass, std::int32_t count_a, ObjectRef* lines_a, std::int32_t count_b,
                      const ObjectRef* lines_b) {
    const int option = pass == Pass::TIPS ? kTipOption : kFrustumOption;
    if (option_enabled(-option) != 1 || count_a <= 1 || lines_a == nullptr || lines_b == nullptr) return 0;
    std::int32_t cones = 0;
    const double t = up_tol();
    for (std::int32_t ia = 1; ia <= count_a; ++ia) {
        const auto a = flank_of(lines_a[ia]);
        if (!a) continue;
        for (std::int32_t jb = ia + 1; jb <= count_a; ++jb) {
            const auto b = flank_of(lines_a[jb]);
            if (!b || std::fabs(a->length - b->length) > t) continue;
            std::optional<Fit> fit;
            for (std::int32_t k = 1; k <= count_b && !fit; ++k) fit = fit_with_centre_line(pass, *a, *b, lines_b[k]);
            if (!fit) continue;
            // The first partner with a fitting centre line is the one tried.
            const auto planes = supporting_planes(pass, *fit);
            if (planes) {
                ++cones;
                lines_a[ia] = ObjectRef{};
                lines_a[jb] = ObjectRef{};
                build_cone(pass, *fit, *planes, *a, *b);
            }
            break;
        }
    }
    add_to_counter(option, cones);
    return cones;
}

}  // namespace

std::int32_t find_cone_tips(std::int32_t count_a, ObjectRef* lines_a, std::int32_t count_b, const ObjectRef* lines_b) {
    return run_pass(Pass::TIPS, count_a, lines_a, count_b, lines_b);
}

std::int32_t find_cone_frustums(std::int32_t count_a, ObjectRef* lines_a, std::int32_t count_b,
                                const ObjectRef* lines_b) {
    return run_pass(Pass::FRUSTUMS, count_a, lines_a, count_b, lines_b);
}

std::int32_t choose_taper_case(std::int32_t mode, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               std::int32_t e) {
    const bool loose = a < 1 && (d < 1 || e < 1);
    if (mode == 20) {
        if (loose) return 40;
        if ((b < 1 && c > 0) || (b >= 1 && c > 0 && c < b)) return 30;
        return 20;
    }
    if (mode == 30) {
        if (loose) return 40;
        if (b > 0 && (c < 1 || c > b)) return 20;
        return 30;
    }
    return 40;
}

std::int32_t value_equals_distance(ObjectRef item, const PlaneValue& a, const PlaneValue& b) {
    if (item.serial <= 0 || object_type(item) != ModelType::DIMENSION) return 0;
    const double distance = std::fabs(signed_plane_distance(a.point, b.point, b.direction));
    return std::fabs(distance - stored_value_record(item).value) <= up_tol() ? 1 : 0;
}

std::int32_t find_drill_points() {
    if (option_enabled(-kTipOption) != 1 && option_enabled(-kFrustumOption) != 1) return 0;
    RefList ordinary;
    RefList centre;
    if (check_loop_break(kRecordGate) == 0) {
        const std::int32_t records = entity_count();
        for (std::int32_t index = 1; index <= records; ++index) {
            const EntityRecord* r = entity_record(index);
            if (r != nullptr) {
                const std::int32_t linetype = entity_linetype_class(index);
                if (entity_kind(index) == EntityKind::LINE && linetype == 1) ordinary.append(r->object);
                const bool centre_kind = entity_kind(index) == EntityKind::LINE ||
                                         entity_kind(index) == EntityKind::X_LINE ||
                                         entity_kind(index) == EntityKind::RAY_LINE;
                if (centre_kind && linetype == 2) centre.append(r->object);
            }
            if (check_loop_break(kRecordGate) != 0) break;
        }
    }
    if (ordinary.count() < 2 || centre.count() < 1) return 0;
    std::int32_t result = find_cone_tips(ordinary.count(), ordinary.data(), centre.count(), centre.data());
    result += find_cone_frustums(ordinary.count(), ordinary.data(), centre.count(), centre.data());
    return result;
}

}  // namespace kv
