// The polyline writer. A polyline read as one fitted curve has its vertices
// moved onto the points of the evaluated SPLINE and a spline-fit polyline is
// fitted again; a polyline read segment by segment has every vertex moved to
// the POINT that joins its segments and every bulge recomputed from the
// current arc of its segment.
#include "drawing/write/polyline_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/colours/colour_feedback.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/write/entity_list.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_command.h"
#include "host/include/ads_output.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/spline_objects.h"

namespace kv {
namespace {

constexpr std::int32_t kSplineListSite = 74;
constexpr std::int32_t kSplineVertexSite = 73;
constexpr std::int32_t kSplineVertexModifySite = -51;
constexpr std::int32_t kSplineModifySite = -52;
constexpr std::int32_t kBulgeListSite = 75;
constexpr std::int32_t kBulgeVertexSite = 76;
constexpr std::int32_t kBulgeVertexModifySite = -53;
constexpr std::int32_t kBulgeModifySite = -54;
constexpr std::int32_t kSplineIndexSite = 5404;
constexpr std::int32_t kBulgeIndexSite = 5405;
constexpr std::int32_t kWalkSite = 5407;
constexpr std::int32_t kEraseSite = 6;

int list_mode() { return release_number() == 12 ? 0 : 1; }

bool final_pass() { return host_layer_command_services().final_write_back_active() == 1; }

// Whether the entity's list is that of an LWPOLYLINE (by its group 0).
bool is_lightweight(const resbuf* list) {
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 0)
            return rb->resval.rstring != nullptr && std::strcmp(rb->resval.rstring, "LWPOLYLINE") == 0;
    return false;
}

std::int32_t point_count(const CurveRecord& curve) { return curve.fit_points != nullptr ? curve.last_index + 1 : 0; }

bool same(ObjectRef a, ObjectRef b) { return a.serial != 0 && same_object(a, b.model, b.serial) == 1; }

// Every point of the curve within UP_LENGTH_TOL of its first: nothing of the
// curve is left to draw.
bool collapsed(const CurveRecord& curve) {
    const double up = geometry_tolerances().up_length;
    for (std::int32_t i = 1; i < point_count(curve); ++i)
        if (vec_length(vec_sub(curve.fit_points[i], curve.fit_points[0])) > up) return false;
    return true;
}

bool is_seqend(const resbuf& item) {
    return item.restype == 0 && item.resval.rstring != nullptr && std::strcmp(item.resval.rstring, "SEQEND") == 0;
}

// Walks one list of a polyline up to its first -3 item; true once the
// SEQEND's back link (group -2) or the SEQEND itself was met.
template <class Visit>
bool walk_polyline_list(resbuf* list, Visit visit) {
    bool ended = false;
    bool back_link = false;
    walk_own_groups(list, kWalkSite, [&](resbuf& item) {
        if (back_link) return;
        if (item.restype == -2) back_link = true;
        if (is_seqend(item)) ended = true;
        visit(item);
    });
    return ended || back_link;
}

// Walks the polyline's own list, and for a POLYLINE the lists of the
// entities after it up to its SEQEND; after_vertex runs with each following
// list once visited (a VERTEX is sent back from there). A following entity
// that cannot be read ends the walk.
template <class Visit, class AfterVertex>
void walk_polyline(const ads_name name, resbuf* head, bool lightweight, std::int32_t site, Visit visit,
                   AfterVertex after_vertex) {
    if (walk_polyline_list(head, visit) || lightweight) return;
    ads_name next{name[0], name[1]};
    while (ADS_tools_entnext(next) == RTNORM) {
        EntityList sub(site, list_mode(), next);
        if (!sub) return;
        const bool ended = walk_polyline_list(sub.head(), visit);
        after_vertex(sub);
        if (ended) return;
    }
}

// The curve's points in order, one per written vertex; none once they ran out.
class CurvePoints {
public:
    explicit CurvePoints(const CurveRecord& curve) : curve_(curve) {}
    bool next(Vec3& p) {
        if (used_ >= point_count(curve_)) return false;
        p = curve_.fit_points[used_++];
        return true;
    }

private:
    const CurveRecord& curve_;
    std::int32_t used_ = 0;
};

void fit_again(const ads_name name, std::int32_t curve_type) {
    ADS_tools_setvar_int("SPLINETYPE", curve_type);
    ads_command(RTSTR, "_.PEDIT", RTENAME, name, RTSTR, "_S", RTSTR, "", RTNONE);
}

// The members of a segment-by-segment polyline, member k being the segment
// from vertex k. The walk comes to the members in order and asks for each
// up to three times (its vertex, its bulge, and the look ahead from the
// vertex before): the last two members read are kept, so that each is
// looked up in the registry once, with no table as long as the polyline.
class SegmentMembers {
public:
    explicit SegmentMembers(ObjectRef list) : list_(list), count_(member_count(list)) {}

    std::int32_t count() const { return count_; }

    // Member k and its type; past the last member the null reference.
    ObjectRef member(std::int32_t k) { return read(k).member; }
    ModelType type(std::int32_t k) { return read(k).type; }

    // The end POINTs of member k; false when it has none.
    bool ends(std::int32_t k, ObjectRef& e1, ObjectRef& e2) {
        Member& m = read(k);
        if (!m.ends_read) {
            m.has_ends = get_curve_end_points(m.member, &m.e1, &m.e2) == 1;
            m.ends_read = true;
        }
        e1 = m.e1;
        e2 = m.e2;
        return m.has_ends;
    }

private:
    struct Member {
        std::int32_t k = 0;
        bool ends_read = false;
        bool has_ends = false;
        ObjectRef member{};
        ModelType type{};
        ObjectRef e1{};
        ObjectRef e2{};
    };

    Member& read(std::int32_t k) {
        for (Member& m : kept_)
            if (m.k == k && k != 0) return m;
        Member& m = kept_[next_];
        next_ = 1 - next_;
        m = Member{};
        m.k = k;
        m.member = get_member(k, list_);
        m.type = object_type(m.member);
        return m;
    }

    ObjectRef list_;
    std::int32_t count_;
    std::array<Member, 2> kept_{};
    std::size_t next_ = 0;
};

// Finds the POINT of each vertex of a segment-by-segment polyline from the
// end POINTs of its members, member k being the segment from vertex k.
class VertexPoints {
public:
    explicit VertexPoints(SegmentMembers& members) : members_(members) {}

    // The POINT of vertex k; null when its place is unknown (the vertex is
    // then left where it is).
    ObjectRef vertex(std::int32_t k, Vec3 read) {
        if (k > members_.count()) return far_;
        ObjectRef e1{}, e2{};
        if (!members_.ends(k, e1, e2)) {
            far_ = ObjectRef{};
            return ObjectRef{};
        }
        const bool e1_first = far_.serial != 0 ? starts_from_far_end(e1, e2) : starts_segment(k, e1, e2, read);
        far_ = e1_first ? e2 : e1;
        return e1_first ? e1 : e2;
    }

private:
    // The end shared with the previous segment starts this one; without a
    // shared end the one nearer the previous far end.
    bool starts_from_far_end(ObjectRef e1, ObjectRef e2) const {
        if (same(e1, far_)) return true;
        if (same(e2, far_)) return false;
        const Vec3 f = eval_point(far_);
        return vec_length(vec_sub(eval_point(e1), f)) <= vec_length(vec_sub(eval_point(e2), f));
    }
    // A segment whose start is not known from the one before starts at the
    // end the next segment does not share; else at the end nearer the vertex
    // as read.
    bool starts_segment(std::int32_t k, ObjectRef e1, ObjectRef e2, Vec3 read) const {
        ObjectRef n1{}, n2{};
        if (k < members_.count() && members_.ends(k + 1, n1, n2)) {
            const bool e1_shared = same(e1, n1) || same(e1, n2);
            const bool e2_shared = same(e2, n1) || same(e2, n2);
            if (e1_shared != e2_shared) return e2_shared;
        }
        return vec_length(vec_sub(eval_point(e1), read)) <= vec_length(vec_sub(eval_point(e2), read));
    }

    SegmentMembers& members_;
    ObjectRef far_{};
};

// World points into the entity's own system, in which an LWPOLYLINE keeps
// its vertices (a polyline whose normal is not +Z has them mirrored or
// turned against the world). The map is taken from the host once per
// polyline, not once per vertex; it is the identity for a POLYLINE, whose
// vertices the reader takes as they stand.
class VertexFrame {
public:
    VertexFrame(const ads_name name, bool lightweight) {
        if (!lightweight) return;
        const auto origin = world_point_to_entity(name, Vec3{0, 0, 0});
        const auto x = world_point_to_entity(name, Vec3{1, 0, 0});
        const auto y = world_point_to_entity(name, Vec3{0, 1, 0});
        const auto z = world_point_to_entity(name, Vec3{0, 0, 1});
        if (!origin || !x || !y || !z) return;
        origin_ = *origin;
        axes_ = {vec_sub(*x, *origin), vec_sub(*y, *origin), vec_sub(*z, *origin)};
    }
    Vec3 to_entity(Vec3 world) const {
        Vec3 p = origin_;
        p = vec_add(p, vec_scale(axes_[0], world.x));
        p = vec_add(p, vec_scale(axes_[1], world.y));
        return vec_add(p, vec_scale(axes_[2], world.z));
    }
    // Back to the world: the map turns without scaling, so its inverse is
    // its transpose.
    Vec3 to_world(Vec3 own) const {
        const Vec3 d = vec_sub(own, origin_);
        return Vec3{vec_dot(axes_[0], d), vec_dot(axes_[1], d), vec_dot(axes_[2], d)};
    }

private:
    Vec3 origin_{0, 0, 0};
    std::array<Vec3, 3> axes_{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
};

// The bulge of an arc segment now: twice its sagitta over its chord, with
// the sign of the bulge as read.
double arc_bulge(ObjectRef arc, double read) {
    const ArcRecord r = eval_circle(arc);
    const double chord = vec_length(vec_sub(r.start, r.end));
    const double sagitta = vec_length(vec_sub(r.mid, midpoint(r.end, r.start)));
    const double magnitude = chord == 0.0 ? 0.0 : 2.0 * sagitta / chord;
    return read < 0.0 ? -magnitude : magnitude;
}

}  // namespace

int write_polyline(ObjectRef object) {
    const std::int32_t index = object_entity_index(object);
    if (entity_index_ok(kSplineIndexSite, index) != 1) return 0;
    EntityName name{};
    if (get_object_bit0(object) == 1 || object_entity_name(object, &name) != 1) return 0;
    CurveRecord curve = eval_spline(object);
    if (point_count(curve) == 0) {
        curve_free(&curve);
        return 0;
    }
    const int bounds = get_object_bit10(object);
    EntityList list(kSplineListSite, list_mode(), name.words);
    if (!list) {
        curve_free(&curve);
        return 0;
    }
    const bool lightweight = is_lightweight(list.head());
    if (final_pass()) {
        if (bounds == 1) collect_handle_refs(list.head());
        ObjectRef start{}, end{};
        if (spline_parents(object, &start, &end) == 1 && !same(start, end) && collapsed(curve)) {
            ADS_tools_entdel(kEraseSite, bounds, name.words);
            curve_free(&curve);
            return 0;
        }
    }
    const std::int32_t first_curve_vertex = entity_record(index)->first_curve_vertex;
    const VertexFrame frame(name.words, lightweight);
    CurvePoints points(curve);
    std::int32_t k = lightweight ? 0 : -1;
    bool changed = false;
    bool vertex_written = false;
    std::int32_t flags = 0;
    std::int32_t curve_type = 0;
    const auto visit = [&](resbuf& item) {
        switch (item.restype) {
            case 8: set_color_layer_in_list(1, index, &item.resval.rstring); break;
            case 10: {
                ++k;
                if (k < 1 || (k >= 2 && k < first_curve_vertex)) break;
                Vec3 p{};
                if (!points.next(p)) break;
                set_group_point(item, frame.to_entity(p));
                changed = true;
                vertex_written = true;
                break;
            }
            case 70:
                if (k <= 0) flags = item.resval.rint;
                break;
            case 75:
                if (k <= 0) curve_type = item.resval.rint;
                break;
            default: break;
        }
    };
    const auto after_vertex = [&](const EntityList& vertex) {
        if (vertex_written) ADS_tools_entmod(kSplineVertexModifySite, vertex.head());
        vertex_written = false;
    };
    walk_polyline(name.words, list.head(), lightweight, kSplineVertexSite, visit, after_vertex);
    if (changed && ADS_tools_entmod(kSplineModifySite, list.head()) == RTNORM) {
        ADS_tools_entupd(name.words);
        const bool curve_fit = (flags & 2) != 0;
        if (!curve_fit && (curve_type >= 1 || (flags & 4) != 0)) fit_again(name.words, curve_type);
    }
    curve_free(&curve);
    return changed ? 1 : 0;
}

int write_polyline_bulges(ObjectRef object) {
    const std::int32_t index = object_entity_index(object);
    if (entity_index_ok(kBulgeIndexSite, index) != 1) return 0;
    EntityName name{};
    if (get_object_bit0(object) == 1 || object_entity_name(object, &name) != 1) return 0;
    const int bounds = get_object_bit10(object);
    EntityList list(kBulgeListSite, list_mode(), name.words);
    if (!list) return 0;
    const bool lightweight = is_lightweight(list.head());
    if (bounds == 1) collect_handle_refs(list.head());
    const VertexFrame frame(name.words, lightweight);
    SegmentMembers members(object);
    VertexPoints vertices(members);
    std::int32_t k = lightweight ? 0 : -1;
    bool changed = false;
    bool vertex_written = false;
    const auto visit = [&](resbuf& item) {
        if (item.restype == 10) {
            ++k;
            if (k < 1) return;
            const ObjectRef point = vertices.vertex(k, frame.to_world(group_point_value(item)));
            if (point.serial == 0) return;
            set_group_point(item, frame.to_entity(eval_point(point)));
            if (lightweight) changed = true;
            vertex_written = true;
        } else if (item.restype == 42 && k >= 1 && item.resval.rreal != 0.0) {
            if (members.type(k) == ModelType::ARC) {
                item.resval.rreal = arc_bulge(members.member(k), item.resval.rreal);
            } else {
                ads_printf(lightweight ? "1 bulge_value%10.5lf  set to zero, arc removed\n"
                                       : "2 bulge_value%10.5lf  set to zero, arc removed\n",
                           item.resval.rreal);
                item.resval.rreal = 0.0;
            }
            if (lightweight) changed = true;
            vertex_written = true;
        }
    };
    const auto after_vertex = [&](const EntityList& vertex) {
        if (vertex_written && ADS_tools_entmod(kBulgeVertexModifySite, vertex.head()) == RTNORM) changed = true;
        vertex_written = false;
    };
    walk_polyline(name.words, list.head(), lightweight, kBulgeVertexSite, visit, after_vertex);
    ADS_tools_entmod(kBulgeModifySite, list.head());
    if (changed && bounds == 1) ADS_tools_entupd(name.words);
    return changed ? 1 : 0;
}

}  // namespace kv
