// The filed searches of the note attachment. A candidate is a record whose
// box comes near enough for the test to hold: a leader's end in the text
// frame's box, a note frame whose box meets the frame's box, a curve whose
// box grown by the tolerance holds the corner. Boxes lie on the XY plane
// (the tests are made in space: records apart in z only are candidates too).
#include "annotations/notes/note_search.h"

#include <algorithm>
#include <cmath>

#include "annotations/notes/leaders.h"
#include "dimensions/frames/text_frames.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// The loop gates of the walks over all records these searches stand for.
constexpr SiteId kCurveLoopSite = 5700;
constexpr SiteId kSearchLoopSite = 5702;
// Boxes that touch exactly may come out apart by rounding.
constexpr double kRoundingSlack = 1e-9;

struct Box {
    Vec3 lo{};
    Vec3 hi{};
};

Box point_box(Vec3 p) { return {{p.x, p.y, 0.0}, {p.x, p.y, 0.0}}; }

Box with_point(Box b, Vec3 p) {
    return {{std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), 0.0}, {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), 0.0}};
}

Box grown(Box b, double by) { return {{b.lo.x - by, b.lo.y - by, 0.0}, {b.hi.x + by, b.hi.y + by, 0.0}}; }

// The box grown by what rounding may take from a test of touching.
Box with_rounding(Box b) {
    const double largest = std::max({std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.hi.x), std::fabs(b.hi.y)});
    return grown(b, kRoundingSlack * (1.0 + largest));
}

double side(const Box& b) { return std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y); }

bool frame_box(std::int32_t index, Box* box) {
    Vec3 corners[4];
    if (get_text_frame_corners(index, corners) != 1) return false;
    *box = point_box(corners[0]);
    for (int k = 1; k < 4; ++k) *box = with_point(*box, corners[k]);
    return true;
}

bool is_note(std::int32_t i) { return entity_kind(i) == EntityKind::MTEXT || entity_kind(i) == EntityKind::TOLERANCE; }

// Twice the average side of the boxes, 1 without boxes: most boxes then
// cover a cell or four.
class CellEdge {
public:
    void add(const Box& b) {
        const double s = side(b);
        if (!std::isfinite(s)) return;
        sum_ += s;
        ++count_;
    }
    double edge() const { return count_ > 0 && sum_ > 0.0 ? 2.0 * sum_ / static_cast<double>(count_) : 1.0; }

private:
    double sum_ = 0.0;
    std::int64_t count_ = 0;
};

double note_frame_cell() {
    CellEdge cell;
    Box b;
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (is_note(i) && frame_box(i, &b)) cell.add(b);
    return cell.edge();
}

// The walk over records 1 .. count that tests a record and then passes the
// gate of `site`, made over the candidates only (ascending): the first
// candidate the test holds for, 0 when none, -1 when a gate stops the walk.
template <class Test>
std::int32_t walk_candidates(const std::vector<std::int32_t>& candidates, SiteId site, Test test) {
    const std::int32_t count = entity_count();
    std::int32_t next = 1;
    for (const std::int32_t c : candidates) {
        if (c > count) break;
        if (pass_loop_gates(site, c - next) != 0) return -1;
        if (test(c)) return c;
        if (check_loop_break(site) != 0) return -1;
        next = c + 1;
    }
    if (pass_loop_gates(site, count + 1 - next) != 0) return -1;
    return 0;
}

bool leader_end(std::int32_t index, Vec3* end) {
    const EntityRecord& r = *entity_record(index);
    const std::int32_t n = r.vertices.vertex_count;
    Vec3 p{};
    return entity_kind(index) == EntityKind::LEADER && n >= 1 && leader_segment(index, n - 1, &p, end) == 1;
}

bool is_curve_kind(EntityKind kind) {
    switch (kind) {
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::LINE:
        case EntityKind::ELLIPSE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE: return true;
        default: return false;
    }
}

// The box of the saved line or arc the record carries; false for any other
// object. An arc's box is its centre grown by every radius it has, which
// holds the whole curve whatever its plane.
bool saved_curve_box(const EntityRecord& r, Box* box) {
    ObjectRef key = r.object;
    switch (object_type(r.object)) {
        case ModelType::LINE: {
            LineValue line{};
            if (get_saved_line(&key, &line) == 0) return false;
            *box = with_point(point_box(line.point), vec_add(line.point, line.direction));
            return true;
        }
        case ModelType::ARC: {
            ArcRecord arc{};
            if (get_saved_arc(&key, &arc) == 0) return false;
            const double reach = std::fabs(arc.radius1) + std::fabs(arc.radius2) +
                                 point_distance(arc.centre, arc.ref0) + point_distance(arc.centre, arc.ref90) +
                                 point_distance(arc.centre, arc.start) + point_distance(arc.centre, arc.end);
            *box = grown(point_box(arc.centre), reach);
            return true;
        }
        case ModelType::SPLINE: {
            CurveRecord copy{};
            if (get_saved_spline(&key, &copy) == 0) return false;
            const bool points = copy.fit_points != nullptr;
            if (points) {
                *box = point_box(copy.fit_points[0]);
                for (std::int32_t k = 1; k <= copy.last_index; ++k) *box = with_point(*box, copy.fit_points[k]);
            }
            curve_free(&copy);
            return points;
        }
        default: return false;
    }
}

// The box a point must come into for a curve to lie under it: a point on a
// line lies within the tolerance of it across, and within the larger of
// the tolerance and its root beyond an end; on an arc, within the
// tolerance of its curve.
Box curve_query(Vec3 point) {
    const double tau = std::max(geometry_tolerances().geometry_tolerance, 0.0);
    return with_rounding(grown(point_box(point), tau + std::max(tau, std::sqrt(tau))));
}

}  // namespace

LeaderEnds::LeaderEnds() : grid_(note_frame_cell()) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        Vec3 end{};
        if (leader_end(i, &end)) grid_.insert(i, point_box(end).lo, point_box(end).hi);
    }
}

std::int32_t LeaderEnds::leader_at_text(std::int32_t text_index) const {
    if (check_loop_break(kSearchLoopSite) != 0) return -1;
    std::vector<std::int32_t> near;
    Box frame;
    // A point lies in no frame of a text without one.
    if (frame_box(text_index, &frame)) {
        const Box query = with_rounding(frame);
        near = grid_.near(0, query.lo, query.hi);
    }
    const std::int32_t found = walk_candidates(near, kSearchLoopSite, [text_index](std::int32_t i) {
        Vec3 end{};
        return leader_end(i, &end) && point_in_text_frame(text_index, end) == 1;
    });
    return found > 0 ? found : -1;
}

NoteFrames::NoteFrames() : grid_(note_frame_cell()) {
    Box b;
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (is_note(i) && frame_box(i, &b)) grid_.insert(i, b.lo, b.hi);
}

std::int32_t NoteFrames::find_overlapping_text(std::int32_t index) const {
    // The notes filed are there still: the walk's look for any note holds.
    if (check_loop_break(kSearchLoopSite) != 0) return -1;
    std::vector<std::int32_t> near;
    Box frame;
    if (frame_box(index, &frame)) {
        const Box query = with_rounding(frame);
        near = grid_.near(0, query.lo, query.hi);
    }
    const std::int32_t found = walk_candidates(near, kSearchLoopSite, [index](std::int32_t i) {
        const EntityRecord& r = *entity_record(i);
        return i != index && is_note(i) && r.object.serial >= 1 && text_frames_overlap(index, i) == 1;
    });
    return found > 0 ? found : -1;
}

SavedCurves::SavedCurves(Splines splines) : grid_(1.0) {
    CellEdge cell;
    std::vector<std::pair<std::int32_t, Box>> boxes;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        Box b;
        if (!is_curve_kind(entity_kind(i)) ||
            (splines == Splines::left_out && object_type(r.object) == ModelType::SPLINE) || !saved_curve_box(r, &b))
            continue;
        boxes.emplace_back(i, b);
        cell.add(b);
    }
    grid_ = BoxGrid(cell.edge());
    for (const auto& [i, b] : boxes) grid_.insert(i, b.lo, b.hi);
}

ObjectRef SavedCurves::curve_under_text_corner(Vec3 point) const {
    const Box query = curve_query(point);
    const std::vector<std::int32_t> near = grid_.near(0, query.lo, query.hi);
    const std::int32_t found = walk_candidates(near, kCurveLoopSite, [point](std::int32_t i) {
        const EntityRecord& r = *entity_record(i);
        if (!is_curve_kind(entity_kind(i))) return false;
        const ModelType type = object_type(r.object);
        return (type == ModelType::LINE || type == ModelType::ARC) && point_on_saved_curve(r.object, point) == 1;
    });
    return found > 0 ? entity_record(found)->object : ObjectRef{};
}

ObjectRef SavedCurves::curve_under_leader_point(ObjectRef point) const {
    Vec3 p{};
    ObjectRef key = point;
    if (object_type(point) != ModelType::POINT || get_saved_point(&key, &p) == 0) return ObjectRef{};
    const Box query = curve_query(p);
    const std::vector<std::int32_t> near = grid_.near(0, query.lo, query.hi);
    const std::int32_t found = walk_candidates(near, kCurveLoopSite, [p](std::int32_t i) {
        const EntityRecord& r = *entity_record(i);
        return is_curve_kind(entity_kind(i)) && point_on_saved_curve(r.object, p) == 1;
    });
    return found > 0 ? entity_record(found)->object : ObjectRef{};
}

}  // namespace kv
