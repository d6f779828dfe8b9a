#include "constraints/relations/tangent_plane_steps.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "constraints/curves/counted_refs.h"
#include "constraints/relations/plane_distance_index.h"
#include "constraints/relations/unique_refs.h"
#include "constraints/tangency/plane_tangent.h"
#include "drawing/complete/geometry_completion.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/break_gates.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"

namespace kv {

namespace {

constexpr SiteId kCollectGate = 3636;
constexpr SiteId kArcGate = 3637;
constexpr SiteId kTouchingGate = 3638;
constexpr SiteId kTangencyGate = 3639;
constexpr SiteId kCentreGate = 3640;
constexpr SiteId kPairGate = 3641;

constexpr std::int32_t kTouchingMode = 2;
constexpr std::int32_t kTouchingCode = 304;
constexpr std::int32_t kCylinderCode = 305;
constexpr std::int32_t kOutlineLinetype = 1;

// Link codes: which item follows which, and why.
constexpr std::int32_t kRadiusFollowsUntied = 22;
constexpr std::int32_t kPlaneFollowsUntied = 23;
constexpr std::int32_t kPlaneFollowsEarlier = 24;
constexpr std::int32_t kRadiusFollowsEarlier = 25;

bool stop(SiteId gate) { return check_loop_break(gate) != 0; }

bool is_arc_kind(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line_kind(EntityKind k) {
    return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE;
}

bool has_defining_surfaces(ObjectRef object) {
    ObjectRef a, b;
    return get_defining_surfaces(object, &a, &b) == 1;
}

bool is_free_plane(ObjectRef plane) { return plane.serial >= 1 && plane_dimension_value(plane).serial == 0; }

// The candidate planes as a step reads and clears them: the list, and for
// the indexed walk where each plane stands in it and which planes may reach
// each arc.
class Candidates {
public:
    Candidates(CountedRefs& list, CandidateWalk walk) : list_(list), walk_(walk) {
        if (walk_ != CandidateWalk::Indexed) return;
        index_.emplace(list_.count(), list_.data());
        for (std::int32_t k = 1; k <= list_.count(); ++k) positions_[list_[k].serial].push_back(k);
    }

    CountedRefs& list() { return list_; }

    // The positions the walk over the list must visit for the arc: all of
    // them, or those of the planes that may pass within its radius.
    std::vector<std::int32_t> reaching(ObjectRef arc) const {
        std::vector<std::int32_t> out;
        if (!index_) {
            out.resize(static_cast<std::size_t>(std::max(list_.count(), 0)));
            for (std::int32_t k = 1; k <= list_.count(); ++k) out[static_cast<std::size_t>(k - 1)] = k;
            return out;
        }
        // plane_touches_arc answers 0 for anything but an arc, and for a
        // plane whose foot of the centre is not on the circle: the planes
        // passing nearer the centre than the circle are left out.
        if (object_type(arc) != ModelType::ARC) return out;
        const ArcRecord a = saved_arc(arc);
        const double longest = index_->longest_normal();
        const double near = longest > 0.0 ? least_distance_on_arc(a) / longest : 0.0;
        return index_->within(a.centre, near, a.radius1 + geometry_tolerances().up_length);
    }

    // Every entry of the plane made null.
    void clear(ObjectRef plane) {
        if (!index_) {
            list_.clear(plane);
            return;
        }
        const auto found = positions_.find(plane.serial);
        if (found == positions_.end()) return;
        for (const std::int32_t k : found->second) list_[k] = ObjectRef{};
    }

private:
    CountedRefs& list_;
    CandidateWalk walk_;
    std::optional<PlaneDistanceIndex> index_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> positions_;
};

// The planes of the list that touch the arc and are still free, each once.
void gather_touching(ObjectRef arc, Candidates& candidates, CountedRefs& touching) {
    if (stop(kTouchingGate)) return;
    CountedRefs& list = candidates.list();
    walk_gated_positions(kTouchingGate, list.count(), candidates.reaching(arc), [&](std::int32_t k) {
        const ObjectRef plane = list[k];
        if (is_free_plane(plane) && plane_touches_arc(kTouchingMode, arc, plane) == 1) touching.append_unique(plane);
        return WalkStep::Next;
    });
}

// Each touching plane made tangent to the arc, unless the arc hangs on it
// or an earlier tangency took it; a plane made tangent leaves both lists.
std::int32_t make_tangent(ObjectRef arc, Candidates& candidates, CountedRefs& touching) {
    std::int32_t made = 0;
    if (stop(kTangencyGate)) return made;
    for (std::int32_t k = 1; k <= touching.count(); ++k) {
        const ObjectRef plane = touching[k];
        if (depends_on(arc, plane) == 0 && is_free_plane(plane) &&
            constrain_plane_tangent(kTouchingCode, plane, arc) != 0) {
            ++made;
            candidates.clear(plane);
            touching[k] = ObjectRef{};
        }
        if (stop(kTangencyGate)) return made;
    }
    return made;
}

// For every arc in order, the free candidate planes touching it made
// tangent to it.
std::int32_t tangent_planes_of_arcs(const std::vector<ObjectRef>& arcs, CountedRefs& list, CandidateWalk walk) {
    std::int32_t count = 0;
    if (arcs.empty() || list.count() == 0) return count;
    if (stop(kArcGate)) return count;
    Candidates candidates(list, walk);
    for (const ObjectRef arc : arcs) {
        CountedRefs touching;
        gather_touching(arc, candidates, touching);
        count += make_tangent(arc, candidates, touching);
        if (stop(kArcGate)) break;
    }
    return count;
}

// The value item that is to follow the other: the later dimension's, or the
// item not tied to a dimension at all. Null when the follower is already
// defined: a link would throw away the relation it stands in.
std::int32_t link_plane_and_radius(ObjectRef plane_value, ObjectRef radius_value) {
    const std::int32_t e1 = object_entity_index(plane_value);
    const std::int32_t e2 = object_entity_index(radius_value);
    std::int32_t code = kPlaneFollowsEarlier;
    if (e1 == 0) {
        code = kPlaneFollowsUntied;
    } else if (e2 == 0) {
        code = kRadiusFollowsUntied;
    } else if (e1 < e2) {
        code = kRadiusFollowsEarlier;
    }
    const bool radius_follows = code == kRadiusFollowsUntied || code == kRadiusFollowsEarlier;
    const ObjectRef follower = radius_follows ? radius_value : plane_value;
    const ObjectRef leader = radius_follows ? plane_value : radius_value;
    if (is_object_defined(follower)) return 0;
    return link_equal_value(code, follower, follower, leader) == 1 ? 1 : 0;
}

struct PairRow {
    ModelType s1, s2, s3;
    int plane_a, plane_b;  // which surfaces (1..3) are tested, in order
    int cylinder;
};

}  // namespace

std::int32_t constrain_tangent_planes_touching(std::int32_t mode, CandidateWalk walk) {
    if (mode != 1) return 0;
    std::vector<std::int32_t> arc_records;
    CountedRefs candidates;
    UniqueRefs unique(candidates);
    if (!stop(kCollectGate)) {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord& r = *entity_record(i);
            ObjectRef e1, e2;
            if (is_arc_kind(entity_kind(i)) && has_defining_surfaces(r.object)) {
                arc_records.push_back(i);
            } else if (is_line_kind(entity_kind(i)) && get_end_members(r.object, &e1, &e2) == 1 &&
                       entity_linetype_class(i) == kOutlineLinetype) {
                unique.append_unless_ucs(e1);
                unique.append_unless_ucs(e2);
            }
            if (stop(kCollectGate)) break;
        }
    }
    std::vector<ObjectRef> arcs;
    for (const std::int32_t i : arc_records) arcs.push_back(entity_record(i)->object);
    return tangent_planes_of_arcs(arcs, candidates, walk);
}

std::int32_t constrain_tangent_planes_not_touching(CandidateWalk walk) {
    std::vector<ObjectRef> arcs;
    CountedRefs candidates;
    if (!stop(kCollectGate)) {
        std::int32_t cursor = 0;
        ObjectRef object;
        while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) != 0) {
            const ModelType type = object_type(object);
            if (type == ModelType::PLANE && is_origin_plane(object) == 0 &&
                object_construction(object) == CONSTRUCTION_UNDEFINED) {
                candidates.append(object);
            } else if (type == ModelType::ARC && has_defining_surfaces(object)) {
                arcs.push_back(object);
            }
            if (stop(kCollectGate)) break;
        }
    }
    return tangent_planes_of_arcs(arcs, candidates, walk);
}

std::int32_t constrain_tangent_planes_to_cylinders(std::int32_t mode) {
    if (mode != 1) return 0;
    std::vector<ObjectRef> centres;
    std::unordered_set<std::int32_t> listed;
    if (!stop(kCentreGate)) {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord& r = *entity_record(i);
            if (is_arc_kind(entity_kind(i)) && has_defining_surfaces(r.object)) {
                const ObjectRef centre = arc_centre_point(r.object);
                if (object_type(centre) == ModelType::POINT && listed.insert(centre.serial).second)
                    centres.push_back(centre);
            }
            if (stop(kCentreGate)) break;
        }
    }
    std::int32_t count = 0;
    if (stop(kPairGate)) return count;
    for (const ObjectRef centre : centres) {
        ObjectRef plane, cylinder;
        if (find_tangent_surface_pair(centre, &plane, &cylinder) == 1) {
            const ObjectRef plane_value = plane_dimension_value(plane);
            const ObjectRef radius_value = cylinder_radius_value(cylinder);
            const bool radius_is_item = object_type(radius_value) == ModelType::DIMENSION;
            if (plane_value.serial == 0 && radius_is_item) {
                if (constrain_plane_tangent(kCylinderCode, plane, cylinder) != 0) ++count;
            } else if (object_type(plane_value) == ModelType::DIMENSION && radius_is_item) {
                count += link_plane_and_radius(plane_value, radius_value);
            }
        }
        if (stop(kPairGate)) break;
    }
    return count;
}

std::int32_t find_tangent_surface_pair(ObjectRef point, ObjectRef* plane, ObjectRef* cylinder) {
    *plane = *cylinder = ObjectRef{};
    ObjectRef s[4];
    point_surfaces(point, &s[1], &s[2], &s[3]);
    if (member_count(point) > 3) s[1] = get_member(4, point);
    constexpr ModelType P = ModelType::PLANE;
    constexpr ModelType C = ModelType::CYLINDER;
    // The tests by the surfaces' types, with their codes 5 to 10 in order.
    static constexpr PairRow kRows[] = {{C, P, P, 2, 3, 1}, {P, C, P, 1, 3, 2}, {P, P, C, 1, 2, 3}};
    std::int32_t code = 5;
    for (const PairRow& row : kRows) {
        if (object_type(s[1]) == row.s1 && object_type(s[2]) == row.s2 && object_type(s[3]) == row.s3) {
            const ObjectRef c = s[row.cylinder];
            for (const int p : {row.plane_a, row.plane_b}) {
                if (plane_tangent_to_cylinder(code++, c, s[p]) == 1) {
                    *plane = s[p];
                    *cylinder = c;
                    break;
                }
            }
            break;
        }
        code += 2;
    }
    if (plane->serial == 0) return 0;
    const ObjectRef value = plane_dimension_value(*plane);
    return value.serial != 0 && is_object_defined(value) ? 0 : 1;
}

}  // namespace kv
