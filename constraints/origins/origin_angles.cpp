#include "constraints/origins/origin_angles.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "constraints/origins/toggle_values.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/linear/offset_chains.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr int kObliqueLinesOption = 40;
constexpr int kTogglePairsOption = 42;
constexpr int kTwoPointValuesOption = 44;
constexpr std::int32_t kOriginAngleTag = 15;
constexpr std::int32_t kRemoveSite = 22;
constexpr std::int32_t kDimensionIndexSite = 5606;
constexpr std::int32_t kDirectionSite = 201;
constexpr std::int32_t kMeasuredBetweenSurfaces = 3;

// Line codes: how the ends of an oblique line are tied down already. The
// odd code of a pair looks at the line's first point, the even one at its
// second.
constexpr std::int32_t kFree = 0;
constexpr std::int32_t kAxisMember1 = 11;
constexpr std::int32_t kAxisMember2 = 12;
constexpr std::int32_t kSquareLine1 = 21;
constexpr std::int32_t kSquareLine2 = 22;
constexpr std::int32_t kSlantLine1 = 31;
constexpr std::int32_t kSlantLine2 = 32;
constexpr std::int32_t kThreeMembers1 = 41;
constexpr std::int32_t kThreeMembers2 = 42;
constexpr std::int32_t kDrawnDimension = 123;

// One candidate line and one family position. The candidate list and the
// family's lists grow together, so that no list is ever shorter than
// another; family positions are rewritten from 1 for every family and keep
// what they held beyond its size.
struct LineRow {
    ObjectRef candidate;
    ObjectRef member;
    std::int32_t code = 0;
    std::int32_t priority = 0;
};

// Rows from 1; row 0 is unused.
using LineRows = std::vector<LineRow>;

struct LineParts {
    ObjectRef m1, m2;  // defining points
    ObjectRef e1, e2;  // end members: the line's own plane, the drawing plane
    ObjectRef q1, q2;  // defining planes at the two points
};

bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }

bool is_free(ObjectRef ref) { return object_construction(ref) == CONSTRUCTION_UNDEFINED; }

double angle_tolerance() { return settings_state().active.angle_tol; }

Vec3 normal_of(ObjectRef plane) { return eval_plane(plane).direction; }

bool odd_code(std::int32_t c) { return c % 2 != 0; }

// A LINE with its defining points and end members.
bool line_points_and_ends(ObjectRef line, LineParts* parts) {
    if (object_type(line) != ModelType::LINE) return false;
    return line_defining_members(line, &parts->m1, &parts->m2) == 1 &&
           get_end_members(line, &parts->e1, &parts->e2) == 1;
}

// ... and its defining planes too.
bool whole_line(ObjectRef line, LineParts* parts) {
    return line_points_and_ends(line, parts) && line_member_planes(line, &parts->q1, &parts->q2) == 1;
}

bool same_serial(ObjectRef a, ObjectRef b) { return a.serial == b.serial; }

// The defining plane at the point a code turns the line about: the angle
// plane built from it passes through that point, so it must be the plane
// that holds it (the first plane at the second point would pull the first
// point onto the second).
ObjectRef plane_at_code_point(const LineParts& parts, std::int32_t c) { return odd_code(c) ? parts.q1 : parts.q2; }

// A line whose own plane and the defining plane at the code's point are
// free and whose own plane has a free part-origin plane beside it: its
// angle planes can be made.
bool line_can_turn(ObjectRef line, std::int32_t c) {
    LineParts parts;
    if (!whole_line(line, &parts) || !is_free(parts.e1) || !is_free(plane_at_code_point(parts, c))) return false;
    const ObjectRef origin = find_origin_plane(eval_plane(parts.e1));
    return is_plane(origin) && is_free(origin);
}

bool has_line_dependent(ObjectRef plane) {
    ObjectRef line;
    std::int32_t cursor = 0;
    return next_dependent(plane, ModelType::LINE, &line, &cursor) == 1;
}

// The first member of the point, other than the line's end members, that
// passes the code's test.
bool point_member_for_code(std::int32_t c, ObjectRef point, const LineParts& parts, ObjectRef* found) {
    const bool square = c == kSquareLine1 || c == kSquareLine2;
    Vec3 side{};
    if (c != kAxisMember1 && c != kAxisMember2) side = normal_of(parts.e1);
    const std::int32_t n = member_count(point);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef m = get_member(i, point);
        if (same_serial(m, parts.e1) || same_serial(m, parts.e2)) continue;
        bool passes = false;
        if (c == kAxisMember1 || c == kAxisMember2) {
            passes = plane_parallel_to_origin_axes(m) == 1;
        } else if (is_plane(m) && plane_parallel_to_origin_axes(m) == 0) {
            const bool at_right_angles = directions_perpendicular(normal_of(m), side, angle_tolerance()) == 1;
            passes = at_right_angles == square && has_line_dependent(m);
        }
        if (passes) {
            *found = m;
            return true;
        }
    }
    return false;
}

std::int32_t line_free_of_angle_planes(ObjectRef line) {
    LineParts parts;
    if (whole_line(line, &parts) && parallel_angle_plane_exists(parts.e1) == 1) return 0;
    return 1;
}

std::int32_t test_line_code(std::int32_t c, ObjectRef line, ObjectRef* found = nullptr) {
    LineParts parts;
    if (!line_points_and_ends(line, &parts) || plane_parallel_to_origin_axes(parts.e1) == 1) return 0;
    const ObjectRef point = odd_code(c) ? parts.m1 : parts.m2;
    ObjectRef member;
    switch (c) {
        case kFree: return line_free_of_angle_planes(line);
        case kAxisMember1:
        case kAxisMember2:
        case kSquareLine1:
        case kSquareLine2:
        case kSlantLine1:
        case kSlantLine2:
            if (!point_member_for_code(c, point, parts, &member)) return 0;
            if (found != nullptr) *found = member;
            return 1;
        case kThreeMembers1:
        case kThreeMembers2: return member_count(point) == 3 ? 1 : 0;
        case kDrawnDimension: {
            const std::int32_t construction = object_construction(parts.e1);
            if (construction != PLANE_OFFSET && construction != PLANE_TURNED) return 0;
            return object_entity_index(plane_dimension_value(parts.e1)) > 0 ? 1 : 0;
        }
        default: return 0;
    }
}

std::int32_t line_code(ObjectRef line) {
    if (test_line_code(kDrawnDimension, line) == 1) return kDrawnDimension;
    constexpr std::int32_t kOrder[] = {kAxisMember1, kAxisMember2, kSquareLine1,   kSquareLine2,
                                       kSlantLine2,  kSlantLine1,  kThreeMembers1, kThreeMembers2};
    for (const std::int32_t c : kOrder)
        if (test_line_code(c, line) == 1 && line_can_turn(line, c)) return c;
    return kFree;
}

struct DimensionsAtPoint {
    std::int32_t count = 0;
    double largest = 0.0;
};

// The linear dimensions whose first origin is the point, and the largest
// of their measured values.
DimensionsAtPoint count_dimensions_at_point(ObjectRef point) {
    DimensionsAtPoint out;
    if (point.serial == 0) return out;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (entity_kind(i) != EntityKind::DIMENSION) continue;
        const std::int32_t type = r->dimension().dimension_type;
        if (type != 0 && type != 1 && type != 128 && type != 129) continue;
        if (r->dimension().point_1.serial != point.serial) continue;
        ++out.count;
        out.largest = std::max(out.largest, std::fabs(r->size));
    }
    return out;
}

std::int32_t set_priorities_of_code(LineRows& rows, std::int32_t n, std::int32_t c, std::int32_t p) {
    std::int32_t best = 0;  // none chosen yet
    double best_measure = 0.0;
    bool plain = false;
    bool referenced = false;
    bool unreferenced = false;
    for (std::int32_t k = 1; k <= n; ++k) {
        LineRow& row = rows[static_cast<std::size_t>(k)];
        if (row.code != c) continue;
        row.priority = 0;
        switch (c) {
            case kSquareLine1:
            case kSquareLine2: {
                LineParts parts;
                if (line_member_planes(row.member, &parts.q1, &parts.q2) != 1 ||
                    line_defining_members(row.member, &parts.m1, &parts.m2) != 1)
                    break;
                const ObjectRef plane = c == kSquareLine1 ? parts.q1 : parts.q2;
                const ObjectRef point = c == kSquareLine1 ? parts.m1 : parts.m2;
                if (is_referenced_by_dimension(plane) == 1) {
                    row.priority = p + 1;
                    referenced = true;
                    const DimensionsAtPoint at = count_dimensions_at_point(point);
                    if (at.count >= 1 && at.largest > best_measure) {
                        best = k;
                        best_measure = at.largest;
                    }
                } else {
                    row.priority = p + 2;
                    unreferenced = true;
                }
                break;
            }
            case kDrawnDimension: row.priority = kDrawnDimension; break;
            default:
                row.priority = p;
                plain = true;
                break;
        }
    }
    if (referenced || unreferenced) {
        if (best != 0) rows[static_cast<std::size_t>(best)].priority -= 1;
        p += 2;
        if (unreferenced) p += 1;
    } else if (plain) {
        p += 1;
    }
    return p;
}

void set_line_priorities(LineRows& rows, std::int32_t n) {
    constexpr std::int32_t kOrder[] = {kAxisMember1,   kAxisMember2, kSquareLine1, kSquareLine2,   kThreeMembers1,
                                       kThreeMembers2, kSlantLine1,  kSlantLine2,  kDrawnDimension};
    std::int32_t p = 1;
    for (const std::int32_t c : kOrder) p = set_priorities_of_code(rows, n, c, p);
}

// The next family of aligned candidates into the family rows; its size.
std::int32_t take_aligned_line_group(LineRows& rows) {
    const auto n = static_cast<std::int32_t>(rows.size()) - 1;
    std::int32_t found = 0;
    ObjectRef base;
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef line = rows[static_cast<std::size_t>(i)].candidate;
        ObjectRef e1, e2;
        if (object_type(line) != ModelType::LINE || get_end_members(line, &e1, &e2) != 1) continue;
        if (found == 0) {
            base = e1;
        } else if (surfaces_aligned(e1, base) != 1) {
            continue;
        }
        ++found;
        LineRow& slot = rows[static_cast<std::size_t>(found)];
        slot.member = line;
        slot.code = line_code(line);
        rows[static_cast<std::size_t>(i)].candidate = ObjectRef{};
    }
    set_line_priorities(rows, found);
    return found;
}

std::int32_t make_line_origin_angle(ObjectRef line, std::int32_t c) {
    switch (c) {
        case kAxisMember1:
        case kAxisMember2:
        case kSquareLine1:
        case kSquareLine2:
        case kSlantLine1:
        case kSlantLine2:
        case kThreeMembers1:
        case kThreeMembers2: break;
        default: return 0;
    }
    LineParts parts;
    if (!whole_line(line, &parts) || !line_can_turn(line, c)) return 0;
    const ObjectRef point = odd_code(c) ? parts.m1 : parts.m2;
    const ObjectRef turned = plane_at_code_point(parts, c);
    return define_point_angle_planes(c, point, parts.e2, parts.e1, turned, ObjectRef{}) != 0 ? c : 0;
}

std::pair<std::int32_t, std::int32_t> priority_range(const LineRows& rows, std::int32_t n) {
    std::int32_t lo = rows[1].priority;
    std::int32_t hi = lo;
    for (std::int32_t k = 2; k <= n; ++k) {
        lo = std::min(lo, rows[static_cast<std::size_t>(k)].priority);
        hi = std::max(hi, rows[static_cast<std::size_t>(k)].priority);
    }
    return {lo, hi};
}

// Every line of the family carries a drawn dimension: the dimension whose
// second surface is an angle plane is measured between its two surfaces
// instead, or dimension chains are rooted, so that the family may be
// ordered again. True when something changed.
bool loosen_drawn_family(const LineRows& rows, std::int32_t n) {
    std::int32_t state = 0;
    ObjectRef previous;
    for (std::int32_t k = 1; k <= n && state < 2; ++k) {
        ObjectRef e1, e2;
        if (get_end_members(rows[static_cast<std::size_t>(k)].member, &e1, &e2) != 1) continue;
        const std::int32_t index = object_entity_index(plane_dimension_value(e1));
        if (entity_index_ok(kDimensionIndexSite, index) != 1) continue;
        const EntityRecord& d = *entity_record(index);
        if (!is_free(d.surface_1)) continue;
        if (state != 0 && planes_parallel(previous, e1) != 0) continue;
        if (object_construction(d.surface_2) == PLANE_TURNED) {
            const ObjectRef item = d.object;
            const ObjectRef s1 = d.surface_1;
            const ObjectRef s2 = d.surface_2;
            detach_object(s2);
            define_measured_value(item, s1, s2);
            set_dimension_direction(kDirectionSite, index, kMeasuredBetweenSurfaces);
            state = 2;
        } else if (follow_dimension_chain(d.surface_2) == 1) {
            ++state;
            if (state == 1) previous = d.surface_2;
        }
    }
    return state > 0;
}

std::int32_t constrain_line_group(LineRows& rows, std::int32_t n) {
    auto [lo, hi] = priority_range(rows, n);
    if (lo == kDrawnDimension && hi == kDrawnDimension && n > 1 && loosen_drawn_family(rows, n)) {
        for (std::int32_t k = 1; k <= n; ++k) {
            LineRow& row = rows[static_cast<std::size_t>(k)];
            row.code = line_code(row.member);
        }
        set_line_priorities(rows, n);
        std::tie(lo, hi) = priority_range(rows, n);
    }
    for (std::int32_t q = 1; q <= hi; ++q) {
        for (std::int32_t k = 1; k <= n; ++k) {
            const LineRow& row = rows[static_cast<std::size_t>(k)];
            if (row.priority != q) continue;
            const std::int32_t made = make_line_origin_angle(row.member, row.code);
            if (made != 0) return made;
        }
    }
    return 0;
}

// The angle planes of the registry in registry order.
std::vector<ObjectRef> angle_planes() {
    std::vector<ObjectRef> out;
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1)
        if (object_construction(plane) == PLANE_TURNED) out.push_back(plane);
    return out;
}

// parallel_angle_plane_exists with the angle planes gathered beforehand:
// the same planes tested in the same order.
bool parallel_angle_plane_among(ObjectRef plane, const std::vector<ObjectRef>& turned) {
    if (!is_plane(plane)) return false;
    if (object_construction(plane) == PLANE_TURNED) return true;
    return std::any_of(turned.begin(), turned.end(), [&](ObjectRef other) {
        return other.serial != plane.serial && planes_parallel(plane, other) == 1;
    });
}

// test_line_code(kFree, line) with the angle planes gathered beforehand.
bool free_oblique_line(ObjectRef line, const std::vector<ObjectRef>& turned) {
    LineParts parts;
    if (!line_points_and_ends(line, &parts) || plane_parallel_to_origin_axes(parts.e1) == 1) return false;
    return !(whole_line(line, &parts) && parallel_angle_plane_among(parts.e1, turned));
}

// One driving angle for each family of aligned oblique lines; the sum of
// the codes with which families were given their angle. The gathering
// changes nothing, so the angle planes are gathered once for it; the
// families turn planes and add planes to points but move none.
std::int32_t constrain_oblique_line_angles(PlaneWalk walk) {
    const OriginPlaneWalkScope scope(walk);
    const std::vector<ObjectRef> turned = walk == PlaneWalk::Indexed ? angle_planes() : std::vector<ObjectRef>{};
    LineRows rows(1);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (entity_kind(i) != EntityKind::LINE) continue;
        const ObjectRef line = r->object;
        const bool free =
            walk == PlaneWalk::Indexed ? free_oblique_line(line, turned) : test_line_code(kFree, line) == 1;
        if (free) rows.push_back(LineRow{line, line, 0, 0});
    }
    std::int32_t result = 0;
    for (;;) {
        const std::int32_t n = take_aligned_line_group(rows);
        if (n < 1) break;
        result += constrain_line_group(rows, n);
    }
    return result;
}

}  // namespace

void constrain_origins(std::int32_t pass) { constrain_origins_by(pass, origin_plane_walk()); }

void constrain_origins_by(std::int32_t pass, PlaneWalk walk) {
    if (pass != 1) return;
    const std::int32_t a = option_enabled(kObliqueLinesOption) == 1 ? constrain_oblique_line_angles(walk) : 0;
    add_to_counter(kObliqueLinesOption, a);
    const std::int32_t b = option_enabled(kTogglePairsOption) == 1 ? constrain_toggle_pairs() : 0;
    add_to_counter(kTogglePairsOption, b);
    const std::int32_t c = option_enabled(kTwoPointValuesOption) == 1 ? constrain_origin_angle_dimensions() : 0;
    add_to_counter(kTwoPointValuesOption, c);
}

std::int32_t define_point_angle_planes(std::int32_t, ObjectRef p, ObjectRef a, ObjectRef b, ObjectRef c, ObjectRef r) {
    if (object_type(p) != ModelType::POINT || !is_plane(a) || !is_plane(b) || !is_free(b) ||
        parallel_angle_plane_exists(b) != 0 || !is_plane(c))
        return 0;
    const Vec3 axis = normal_of(a);
    const Vec3 b_normal = normal_of(b);
    const Vec3 c_normal = normal_of(c);
    if (!is_plane(r)) {
        const PartOrigin& second = second_origin();
        if (second.set != 0) {
            r = second.planes[0];
        } else if (object_construction(p) == POINT_SURFACES) {
            ObjectRef s1, s2;
            point_surfaces(p, &s1, &s2, &r);
        } else {
            r = ObjectRef{};
        }
    }
    if (!is_plane(r)) return 0;
    const double a1 = signed_vector_angle(normal_of(r), b_normal, axis);
    if (is_right_angle(a1) == 1 || std::fabs(a1) <= angle_tolerance()) return 0;

    const ObjectRef turn = create_value_item(current_model(), make_value_record(a1, ValueKind::ANGULAR));
    define_angle_plane(b, r, turn, p, a);
    set_dimension_value_tag(turn, kOriginAngleTag);

    const double a2 = signed_vector_angle(b_normal, c_normal, axis);
    const ObjectRef second_turn = create_value_item(current_model(), make_value_record(a2, ValueKind::ANGULAR));
    define_angle_plane(c, b, second_turn, p, a);

    bool removed = remove_member_ref(kRemoveSite, p, b) == 1;
    removed = remove_member_ref(kRemoveSite, p, c) == 1 || removed;
    if (removed && member_count(p) < 3) {
        clear_definition(p);
        add_planes_to_point(p);
    }
    return 1;
}

std::int32_t parallel_angle_plane_exists(ObjectRef plane) {
    if (!is_plane(plane)) return 0;
    if (object_construction(plane) == PLANE_TURNED) return 1;
    std::int32_t cursor = 0;
    ObjectRef other;
    while (next_object_of_type(ModelType::PLANE, &cursor, &other) == 1) {
        if (other.serial == plane.serial) continue;
        if (object_construction(other) == PLANE_TURNED && planes_parallel(plane, other) == 1) return 1;
    }
    return 0;
}

std::int32_t planes_parallel(ObjectRef a, ObjectRef b) {
    if (!is_plane(a) || !is_plane(b)) return 0;
    return directions_parallel(normal_of(a), normal_of(b), geometry_tolerances().angle_sine);
}

}  // namespace kv
