// Drill points: the two passes over the loaded lines that find pointed and
// truncated cones, and the relations that keep each one a cone.
#include "drawing/drill_points/drill_points.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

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
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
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
    return drill_point_services().find_member_plane_equal(object, PlaneValue{through, normal});
}

std::optional<ConePlanes> supporting_planes(Pass pass, const Fit& f) {
    Vec3 across{};
    Vec3 along{};
    if (find_plane_parallel(vec_sub(f.i.far_at, f.j.far_at), &across) == 0) return std::nullopt;
    if (find_plane_parallel(f.axis, &along) == 0) return std::nullopt;
    ConePlanes p;
    const auto found = [](ObjectRef plane) { return plane.serial > 0 && object_type(plane) == ModelType::PLANE; };
    p.wall_i = member_plane(f.i.far, f.i.far_at, across);
    if (!found(p.wall_i)) return std::nullopt;
    p.wall_j = member_plane(f.j.far, f.j.far_at, across);
    if (!found(p.wall_j)) return std::nullopt;
    p.centre = member_plane(f.centre_line, vec_scale(vec_add(f.i.far_at, f.j.far_at), 0.5), across);
    if (!found(p.centre)) return std::nullopt;
    p.base = member_plane(f.i.far, f.i.far_at, along);
    if (!found(p.base)) return std::nullopt;
    p.level = member_plane(f.i.near, f.i.near_at, along);
    if (!found(p.level)) return std::nullopt;
    if (pass == Pass::FRUSTUMS) {
        p.inner_i = member_plane(f.i.near, f.i.near_at, across);
        if (!found(p.inner_i)) return std::nullopt;
        p.inner_j = member_plane(f.j.near, f.j.near_at, across);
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
    drill_point_services().constrain_center_plane(a, b, centre);
}

void attach(std::int32_t site, ObjectRef point, ObjectRef plane) {
    part_origin_services().attach_point_to_surface(site, 0, point, plane);
}

// The relations of one recognised cone whose flanks carry no drawn angle.
void build_cone(Pass pass, const Fit& f, const ConePlanes& p, const Flank& a, const Flank& b) {
    keep_symmetric(p.wall_i, p.wall_j, p.centre);
    if (pass == Pass::FRUSTUMS) keep_symmetric(p.inner_i, p.inner_j, p.centre);
    tie_for_turned_flank(flank_plane(b.line), f.j.far, p.base, p.level);

    // The cone's points lose their constructions; the tip is near_i.
    detach_object(f.i.near);
    detach_object(f.i.far);
    detach_object(f.j.far);
    if (pass == Pass::FRUSTUMS) detach_object(f.j.near);

    tie_level_planes(p.base, p.level);
    for (const Flank* flank : {&a, &b})
        define_two_point_plane(flank_plane(flank->line), flank->ends[0], flank->ends[1]);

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
            if (planes && !carries_drawn_angle(flank_plane(a->line)) && !carries_drawn_angle(flank_plane(b->line))) {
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

DrillPointServices& drill_point_services() {
    static DrillPointServices services;
    return services;
}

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
                if (r->kind == EntityKind::LINE && linetype == 1) ordinary.append(r->object);
                const bool centre_kind =
                    r->kind == EntityKind::LINE || r->kind == EntityKind::X_LINE || r->kind == EntityKind::RAY_LINE;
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
