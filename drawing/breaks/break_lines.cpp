// Arcs at break lines: the search over the loaded ARC entities for lens and
// tail triples, and their redefinition by end points.
#include "drawing/breaks/break_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/objects/arc_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kRecordGate = 5205;
constexpr SiteId kFirstArcGate = 5206;
constexpr SiteId kSecondArcGate = 5207;
constexpr SiteId kThirdArcGate = 5208;

// The ARC objects of the loaded ARC entities in record order, at positions
// 1..count, in one vector with room for every record: a block grown by one
// reference per arc would be moved (or remapped) at every arc, which at tens
// of thousands of arcs costs more than the search.
class ArcList {
public:
    // Room for `records` arcs up front (memory not written is not touched).
    explicit ArcList(std::int32_t records = 0) { refs_.reserve(static_cast<std::size_t>(std::max(records, 0))); }
    void append(ObjectRef ref) { refs_.push_back(ref); }
    std::int32_t count() const { return static_cast<std::int32_t>(refs_.size()); }
    ObjectRef operator[](std::int32_t position) const { return refs_[static_cast<std::size_t>(position - 1)]; }

private:
    std::vector<ObjectRef> refs_;
};

struct EndPoints {
    ObjectRef start;
    ObjectRef end;
};

std::optional<EndPoints> both_ends(ObjectRef arc) {
    EndPoints e;
    if (arc_end_points(arc, &e.start, &e.end) != 1) return std::nullopt;
    if (e.start.serial < 1 || e.end.serial < 1) return std::nullopt;
    return e;
}

// An arc as the triple test sees it: its current record and its sagitta.
struct ArcShape {
    ArcRecord record;
    double sagitta = 0.0;
};

ArcShape shape_of(ObjectRef arc) {
    ArcShape s;
    get_arc(&arc, &s.record);
    const Vec3 chord_middle = vec_scale(vec_add(s.record.start, s.record.end), 0.5);
    s.sagitta = point_distance(chord_middle, s.record.mid);
    return s;
}

// Whether the triple (a, b, c), a sharing an end with b and with c, is a
// break line: two of them form a lens and the chords lie on one line within
// half the smallest sagitta.
bool is_break_line(ObjectRef a, ObjectRef b, ObjectRef c) {
    const ArcShape sa = shape_of(a);
    const ArcShape sb = shape_of(b);
    const ArcShape sc = shape_of(c);
    const double tol = 0.5 * std::min({sa.sagitta, sb.sagitta, sc.sagitta});
    const Vec3 as = sa.record.start;
    const Vec3 ae = sa.record.end;
    if (arcs_share_both_ends(a, b) == 1 && chords_collinear(tol, as, ae, sc.record.start, sc.record.end) == 1)
        return true;
    if (arcs_share_both_ends(a, c) == 1 && chords_collinear(tol, as, ae, sb.record.start, sb.record.end) == 1)
        return true;
    return arcs_share_both_ends(b, c) == 1 && chords_collinear(tol, as, ae, sb.record.start, sb.record.end) == 1;
}

// The arcs that end at each end point, by the point's serial: the only
// arcs that can share an end point with a given one. End points do not
// change during the step (an arc redefined by its ends keeps them), so each
// arc's ends are read once, in list order, and kept in a compact array.
class ArcsByEnd {
public:
    // One sorted list of (end point serial, position) pairs rather than a
    // list per end point: a few allocations for the whole step.
    explicit ArcsByEnd(const ArcList& arcs) : ends_(static_cast<std::size_t>(std::max(arcs.count(), 0)) + 1) {
        at_.reserve(2 * static_cast<std::size_t>(std::max(arcs.count(), 0)));
        for (std::int32_t position = 1; position <= arcs.count(); ++position) {
            const auto ends = both_ends(arcs[position]);
            if (!ends) continue;
            ends_[static_cast<std::size_t>(position)] = {ends->start.serial, ends->end.serial};
            at_.emplace_back(ends->start.serial, position);
            if (ends->end.serial != ends->start.serial) at_.emplace_back(ends->end.serial, position);
        }
        std::sort(at_.begin(), at_.end());
    }

    // The positions after `after` whose arcs end where the arc at `after`
    // does, in position order (a superset of those the pair test accepts),
    // into `out`, which is emptied first.
    void sharing_after(std::int32_t after, std::vector<std::int32_t>& out) const {
        out.clear();
        const std::array<std::int32_t, 2>& ends = ends_[static_cast<std::size_t>(after)];
        if (ends[0] == 0) return;
        for (const std::int32_t serial : ends) {
            auto it = std::upper_bound(at_.begin(), at_.end(), std::make_pair(serial, after));
            for (; it != at_.end() && it->first == serial; ++it) out.push_back(it->second);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> at_;
    // The start and end serials by position; {0, 0} for an arc without both.
    std::vector<std::array<std::int32_t, 2>> ends_;
};

// The first triple for arc i in index order; true when one was redefined.
bool redefine_first_triple(const ArcList& arcs, std::int32_t i) {
    const ObjectRef a = arcs[i];
    const std::int32_t n = arcs.count();
    for (std::int32_t j = i + 1; j <= n; ++j) {
        if (check_loop_break(kSecondArcGate) != 0) return false;
        const ObjectRef b = arcs[j];
        if (arcs_share_end_point(a, b) != 1) continue;
        for (std::int32_t k = j + 1; k <= n; ++k) {
            if (check_loop_break(kThirdArcGate) != 0) return false;
            const ObjectRef c = arcs[k];
            if (arcs_share_end_point(a, c) != 1) continue;
            if (!is_break_line(a, b, c)) continue;
            define_arcs_by_end_points(a, b, c);
            return true;
        }
    }
    return false;
}

// As redefine_first_triple, but only the arcs that share an end with arc i
// are tested; the positions between them pass their gates in one go, so the
// gate counts and polls are those of the full walk.
// `sharing` is the caller's buffer, kept from arc to arc.
bool redefine_first_indexed_triple(const ArcList& arcs, const ArcsByEnd& ends, std::int32_t i,
                                   std::vector<std::int32_t>& sharing) {
    const ObjectRef a = arcs[i];
    const std::int32_t n = arcs.count();
    ends.sharing_after(i, sharing);
    std::int32_t next_j = i + 1;  // the first position whose second gate is not passed yet
    for (std::size_t sj = 0; sj < sharing.size(); ++sj) {
        const std::int32_t j = sharing[sj];
        if (pass_loop_gates(kSecondArcGate, j - next_j + 1) != 0) return false;
        next_j = j + 1;
        const ObjectRef b = arcs[j];
        if (arcs_share_end_point(a, b) != 1) continue;
        std::int32_t next_k = j + 1;
        for (std::size_t sk = sj + 1; sk < sharing.size(); ++sk) {
            const std::int32_t k = sharing[sk];
            if (pass_loop_gates(kThirdArcGate, k - next_k + 1) != 0) return false;
            next_k = k + 1;
            const ObjectRef c = arcs[k];
            if (arcs_share_end_point(a, c) != 1) continue;
            if (!is_break_line(a, b, c)) continue;
            define_arcs_by_end_points(a, b, c);
            return true;
        }
        if (pass_loop_gates(kThirdArcGate, n - next_k + 1) != 0) return false;
    }
    pass_loop_gates(kSecondArcGate, n - next_j + 1);
    return false;
}

}  // namespace

int arcs_share_end_point(ObjectRef a, ObjectRef b) {
    const auto ea = both_ends(a);
    const auto eb = both_ends(b);
    if (!ea || !eb) return 0;
    for (const ObjectRef p : {ea->start, ea->end})
        if (p.serial == eb->start.serial || p.serial == eb->end.serial) return 1;
    return 0;
}

int arcs_share_both_ends(ObjectRef a, ObjectRef b) {
    const auto ea = both_ends(a);
    const auto eb = both_ends(b);
    if (!ea || !eb) return 0;
    const bool same = ea->start.serial == eb->start.serial && ea->end.serial == eb->end.serial;
    const bool crossed = ea->start.serial == eb->end.serial && ea->end.serial == eb->start.serial;
    return same || crossed ? 1 : 0;
}

int chords_collinear(double tol, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // When a and d are one point (the shared end of two arcs) they give no
    // line: the line through a and b stands in for it, so that c is still
    // measured against a chord.
    const bool one_point = point_distance(a, d) <= geometry_tolerances().up_length;
    const PlaneValue line = plane_from_two_points(a, one_point ? b : d);
    if (!(vec_length(line.direction) > 0.0)) return 0;
    const double dc = point_line_distance(c, line.point, line.direction);
    const double db = point_line_distance(b, line.point, line.direction);
    return dc <= tol && db <= tol ? 1 : 0;
}

void define_arcs_by_end_points(ObjectRef a, ObjectRef b, ObjectRef c) {
    for (const ObjectRef arc : {a, b, c}) {
        const auto ends = both_ends(arc);
        if (ends) define_two_point_arc(arc, ends->start, ends->end);
    }
}

std::int32_t constrain_arcs_to_break_lines() { return constrain_arcs_to_break_lines_by(ArcWalk::Indexed); }

std::int32_t constrain_arcs_to_break_lines_by(ArcWalk walk) {
    const std::int32_t records = entity_count();
    ArcList arcs(records);
    if (check_loop_break(kRecordGate) == 0) {
        for (std::int32_t index = 1; index <= records; ++index) {
            const EntityRecord* r = entity_record(index);
            if (r != nullptr && entity_kind(index) == EntityKind::ARC) arcs.append(r->object);
            if (check_loop_break(kRecordGate) != 0) break;
        }
    }
    std::int32_t count = 0;
    if (check_loop_break(kFirstArcGate) != 0) return count;
    // The full walk keeps an index of no arcs.
    const bool indexed = walk == ArcWalk::Indexed;
    const ArcList none;
    const ArcsByEnd ends(indexed ? arcs : none);
    std::vector<std::int32_t> sharing;
    for (std::int32_t i = 1; i < arcs.count(); ++i) {
        const bool made =
            indexed ? redefine_first_indexed_triple(arcs, ends, i, sharing) : redefine_first_triple(arcs, i);
        if (made) ++count;
        if (check_loop_break(kFirstArcGate) != 0) break;
    }
    return count;
}

}  // namespace kv
