// Removal of redundant geometry: the merge pass over lines, arcs and
// circles, the pass over objects of no size, and the union of two lines or
// two arcs of one circle.
#include "drawing/redundant/redundant_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "drawing/redundant/line_ends.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/ordered_cells.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr int kMergeOption = 34;
constexpr int kSmallOption = 38;
constexpr SiteId kLineSite = 5103;
constexpr SiteId kArcSite = 5104;
constexpr SiteId kCircleSite = 5105;
constexpr SiteId kRecordSite = 5106;
// The display class of a value item shown as a length.
constexpr std::int32_t kLengthClass = 102;

RemovalCounters g_counters;

double up_tol() { return geometry_tolerances().up_length; }

bool mergeable(ObjectRef object) { return object.serial != 0 && get_object_bit9(object) == 1; }

// Same layer, linetype and colour: the only records whose drawing says the
// same edge twice.
bool drawn_alike(const EntityRecord& a, const EntityRecord& b) {
    return a.layer == b.layer && a.linetype == b.linetype && a.colour == b.colour;
}

// The record's object is deleted and the entity marked to be erased.
void remove_record(std::int32_t index, double size) {
    EntityRecord& r = *entity_record(index);
    delete_object(r.object);
    r.object = null_object_ref();
    mark_entity_deleted(1, index, size);
}

void take_line(std::int32_t index, const LineValue& value) {
    EntityRecord& r = *entity_record(index);
    set_line(&r.object, &value);
    set_saved_line(&r.object, &value);
    set_entity_point(index, 1, value.point);
    set_entity_point(index, 2, vec_add(value.point, value.direction));
    r.changed = 1;
}

// The survivor takes the union; an ARC record whose union closes becomes a
// circle for the writer.
void take_arc(std::int32_t index, const ArcRecord& value) {
    EntityRecord& r = *entity_record(index);
    set_arc(&r.object, &value);
    set_saved_arc(&r.object, &value);
    r.changed = 1;
    if (entity_kind(index) == EntityKind::ARC && arc_is_full_circle(value)) {
        set_entity_kind(index, EntityKind::CIRCLE);
        r.became_circle = 1;
    }
}

// How far two things may lie apart and still meet: the larger of the
// length tolerance and the module tolerance the segment tests use, doubled.
double reach() { return 2.0 * std::max(up_tol(), geometry_tolerances().geometry_tolerance); }

// How far an end may lie from a line's segment and the two lines still
// unite: ends that meet within the length tolerance in each coordinate, or
// an end on the other segment, off its line by the module tolerance and
// past its end by as much as the span test lets through (up to the square
// root of that tolerance beyond a short segment).
double line_reach() {
    const double tau = geometry_tolerances().geometry_tolerance;
    return reach() + std::sqrt(std::max(tau, 0.0));
}

Vec3 grown_low(Vec3 a, Vec3 b, double g) {
    return {std::min(a.x, b.x) - g, std::min(a.y, b.y) - g, std::min(a.z, b.z) - g};
}
Vec3 grown_high(Vec3 a, Vec3 b, double g) {
    return {std::max(a.x, b.x) + g, std::max(a.y, b.y) + g, std::max(a.z, b.z) + g};
}

// The edge of a grid's cells. A reach that is no finite number (a tolerance
// out of its range) never becomes one: the records are then kept apart, and
// every record meets every other, as that tolerance says.
double cell_edge(double edge) { return std::isfinite(edge) && edge > 0.0 ? edge : 1.0; }

// A box this many cells large or more is kept apart rather than filed cell
// by cell (a line that took the union of a long row of overlapping lines).
constexpr std::int64_t kMostCells = 64;

using Lists = std::vector<const std::vector<std::int32_t>*>;

// Lines that would meet more candidates than this by place and by direction
// are met by their ends instead.
constexpr std::size_t kEndsAfter = 64;

// The lists of the cells of a span, and the list kept apart.
Lists lists_of(const OrderedCells& cells, const CellSpan& span, const std::vector<std::int32_t>& apart) {
    Lists lists{&apart};
    for_each_cell(span, [&](const CellKey4& key) {
        if (const std::vector<std::int32_t>* list = cells.find(key)) lists.push_back(list);
    });
    return lists;
}

// The first record after `after`, in table order, that `take` accepts,
// from the candidate lists that hold the fewest records. Each set of lists
// holds every record that could be accepted, so any of them gives the first
// a walk over the whole table would give.
template <class Take>
std::int32_t first_of(const std::vector<Lists>& choices, std::int32_t after, Take take) {
    const Lists* best = nullptr;
    std::size_t fewest = 0;
    for (const Lists& lists : choices) {
        const std::size_t n = count_after(lists, after);
        if (best == nullptr || n < fewest) {
            best = &lists;
            fewest = n;
        }
    }
    return best == nullptr ? 0 : first_in_order(*best, after, take);
}

// Lines by two keys: the cells their boxes cover (the cell is about a
// line's length), and the cell of their unit direction, since two lines
// merge only when their directions agree within the angle tolerance in
// each coordinate, one way or the other. Lines over one another in one
// place are told apart by direction, lines of one direction by place; a
// search takes the key that leaves fewer candidates. A record whose value
// changes is filed again under its new keys (and keeps the old ones).
struct LineIndex {
    double cell = 1.0;
    double turn = 0.0;  // how far a unit direction may move and stay parallel
    OrderedCells by_place, by_direction;
    std::vector<std::int32_t> place_apart, direction_apart, all;

    bool place_span(const LineValue& l, CellSpan& span) const {
        const Vec3 end = vec_add(l.point, l.direction);
        const Vec3 lo = grown_low(l.point, end, line_reach());
        const Vec3 hi = grown_high(l.point, end, line_reach());
        const double low[] = {lo.x, lo.y, lo.z};
        const double high[] = {hi.x, hi.y, hi.z};
        return cell_span(low, high, 3, cell, kMostCells, span);
    }
    // The cells within `turn` of the unit direction u times sign.
    bool direction_span(Vec3 u, double sign, double half, CellSpan& span) const {
        const double low[] = {sign * u.x - half, sign * u.y - half, sign * u.z - half};
        const double high[] = {sign * u.x + half, sign * u.y + half, sign * u.z + half};
        return cell_span(low, high, 3, 2.0 * turn, kMostCells, span);
    }
    void file(std::int32_t index, const LineValue& l) {
        file_in_order(all, index);
        CellSpan span;
        if (place_span(l, span))
            for_each_cell(span, [&](const CellKey4& key) { by_place.file(key, index); });
        else
            file_in_order(place_apart, index);
        if (turn > 0.0 && direction_span(vec_normalize(l.direction), 1.0, 0.0, span))
            for_each_cell(span, [&](const CellKey4& key) { by_direction.file(key, index); });
        else
            file_in_order(direction_apart, index);
    }
    // The ends of the lines by place, filed the first time a line would
    // meet more than kEndsAfter lines by place and by direction (lines
    // through one point at angles within the tolerance).
    std::optional<LineEnds> ends;

    void file_ends() {
        std::vector<std::pair<std::int32_t, LineValue>> lines;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            LineValue l;
            if (entity_kind(i) == EntityKind::LINE && get_line(&entity_record(i)->object, &l)) lines.emplace_back(i, l);
        }
        ends.emplace(lines, line_reach());
    }
    template <class Take>
    std::int32_t first(std::int32_t after, const LineValue& l, Take take) {
        std::vector<Lists> choices{Lists{&all}};
        CellSpan span;
        if (place_span(l, span)) choices.push_back(lists_of(by_place, span, place_apart));
        const Vec3 u = vec_normalize(l.direction);
        CellSpan back;
        if (turn > 0.0 && direction_span(u, 1.0, turn, span) && direction_span(u, -1.0, turn, back)) {
            Lists lists = lists_of(by_direction, span, direction_apart);
            for_each_cell(back, [&](const CellKey4& key) {
                if (const std::vector<std::int32_t>* list = by_direction.find(key)) lists.push_back(list);
            });
            choices.push_back(std::move(lists));
        }
        std::size_t fewest = count_after(choices.front(), after);
        for (const Lists& lists : choices) fewest = std::min(fewest, count_after(lists, after));
        if (fewest > kEndsAfter) {
            if (!ends) file_ends();
            Lists lists;
            if (ends->lists(after, l, lists)) choices.push_back(std::move(lists));
        }
        return first_of(choices, after, take);
    }

    // Record `into` took the union of its line and record `from`'s.
    void merged(std::int32_t from, std::int32_t into, const LineValue& value) {
        file(into, value);
        if (ends) ends->merged(from, into, value);
    }
};

// Arcs and circles by the cell of their centre and radius: two merge only
// when both agree within the length tolerance.
struct CurveIndex {
    double cell = cell_edge(4.0 * reach());
    OrderedCells cells;
    std::vector<std::int32_t> apart, all;

    // The cells are laid half a cell off the origin. Drawings put centres
    // and radii on round values (a centre at the origin, radii in steps of
    // a tenth), which are whole multiples of the cell: on the edges of
    // cells laid from the origin, where a search within the reach meets the
    // cells on both sides in each of the four coordinates (sixteen cells),
    // but in the middle of cells laid this way, where it meets one.
    bool span_of(const ArcRecord& a, double half, CellSpan& span) const {
        const double off = 0.5 * cell;
        const Vec3 c = a.centre;
        const double r = a.radius1;
        const double low[] = {c.x + off - half, c.y + off - half, c.z + off - half, r + off - half};
        const double high[] = {c.x + off + half, c.y + off + half, c.z + off + half, r + off + half};
        return cell_span(low, high, 4, cell, kMostCells, span);
    }
    void file(std::int32_t index, const ArcRecord& a) {
        file_in_order(all, index);
        CellSpan span;
        if (span_of(a, 0.0, span))
            for_each_cell(span, [&](const CellKey4& key) { cells.file(key, index); });
        else
            file_in_order(apart, index);
    }
    template <class Take>
    std::int32_t first(std::int32_t after, const ArcRecord& a, Take take) const {
        std::vector<Lists> choices{Lists{&all}};
        CellSpan span;
        if (span_of(a, reach(), span)) choices.push_back(lists_of(cells, span, apart));
        return first_of(choices, after, take);
    }
};

// The loop gates of a walk over every later record, passed as that walk
// passes them, one call per record up to the one a search hands out, however
// few records the search hands out: counts, sites and polls for a user break
// come out as they would, and a break stops the search where it would have
// stopped the walk.
class LaterRecordGates {
public:
    LaterRecordGates(SiteId site, std::int32_t after) : site_(site), last_(after) {}
    // The calls up to and including record k's; true when the walk stops.
    bool reach(std::int32_t k) {
        const std::int64_t count = static_cast<std::int64_t>(k) - last_;
        last_ = k;
        return count > 0 && pass_loop_gates(site_, count) != 0;
    }
    // The calls of the records after the last handed out.
    void finish() { reach(entity_count()); }

private:
    SiteId site_;
    std::int32_t last_;
};

struct MergeGrids {
    LineIndex lines;
    CurveIndex curves;
};

// The widest a direction may turn and stay parallel, padded against
// rounding; 0 when the angle tolerance is no finite number.
double direction_turn() {
    const double sine = geometry_tolerances().angle_sine;
    if (!std::isfinite(sine) || sine < 0.0) return 0.0;
    return sine * (1.0 + 1e-9) + 1e-12;
}

// Every line, arc and circle filed by where it lies.
MergeGrids file_records() {
    double total = 0.0;
    std::int32_t count = 0;
    std::size_t curves = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        LineValue l;
        if (entity_kind(i) == EntityKind::LINE && get_line(&r.object, &l)) {
            total += vec_length(l.direction);
            ++count;
        }
        if (entity_kind(i) == EntityKind::ARC || entity_kind(i) == EntityKind::CIRCLE) ++curves;
    }
    const double mean = count > 0 ? total / count : 0.0;
    MergeGrids grids;
    grids.lines.cell = cell_edge(std::max(mean, 4.0 * reach()));
    grids.lines.turn = direction_turn();
    // A line covers a cell or a few: room for a cell a line files them
    // without growing the cell table step by step.
    grids.lines.by_place.reserve(static_cast<std::size_t>(count));
    // An arc or circle takes a cell of its own unless it is drawn over
    // another: room for a cell a curve, filled without growing the table.
    grids.curves.cells.reserve(curves);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        LineValue l;
        ArcRecord a;
        if (entity_kind(i) == EntityKind::LINE && get_line(&r.object, &l)) grids.lines.file(i, l);
        if ((entity_kind(i) == EntityKind::ARC || entity_kind(i) == EntityKind::CIRCLE) && get_arc(&r.object, &a))
            grids.curves.file(i, a);
    }
    return grids;
}

void line_pass(std::int32_t i, LineIndex& grid) {
    const EntityRecord& ri = *entity_record(i);
    if (entity_linetype_class(i) == 2 || !mergeable(ri.object)) return;
    ObjectRef object = ri.object;
    LineValue l1;
    if (!get_line(&object, &l1)) return;
    bool stopped = false;
    LineValue merged;
    LaterRecordGates gates(kLineSite, i);
    const std::int32_t j = grid.first(i, l1, [&](std::int32_t k) {
        if (gates.reach(k)) return stopped = true;
        EntityRecord& rk = *entity_record(k);
        if (entity_kind(k) != EntityKind::LINE || !drawn_alike(ri, rk) || !mergeable(rk.object)) return false;
        LineValue l2;
        return get_line(&rk.object, &l2) && merge_collinear_lines(l1, l2, &merged) != 0;
    });
    if (j == 0) gates.finish();
    if (j == 0 || stopped) return;
    remove_record(i, vec_length(l1.direction));
    ++g_counters.merged_count;
    take_line(j, merged);
    grid.merged(i, j, merged);
}

// The union of record i's curve with a later record's, when the two are
// one edge drawn twice.
using CurveUnion = bool (*)(const ArcRecord& mine, EntityKind other_kind, const ArcRecord& other, ArcRecord* merged);

// An arc meets a later arc by their union and a later circle by the circle.
bool arc_union(const ArcRecord& mine, EntityKind other_kind, const ArcRecord& other, ArcRecord* merged) {
    if (other_kind == EntityKind::ARC) return merge_arcs(mine, other, merged) != 0;
    if (!same_circle(other, mine)) return false;
    *merged = other;
    return true;
}

// A circle drawn over a later arc or circle gives way to it, and an arc
// becomes the circle.
bool circle_union(const ArcRecord& mine, EntityKind, const ArcRecord& other, ArcRecord* merged) {
    if (!same_circle(mine, other)) return false;
    *merged = mine;
    return true;
}

// Record i's arc or circle `mine` (its value, read once by the caller)
// merged into the first later ARC or CIRCLE record of the same layer,
// linetype and colour that it unites with. An ellipse is never such a
// record, so it never takes a circle's place.
void curve_pass(std::int32_t i, const ArcRecord& mine, SiteId site, CurveUnion unite, CurveIndex& grid) {
    const EntityRecord& ri = *entity_record(i);
    if (!mergeable(ri.object)) return;
    bool stopped = false;
    ArcRecord merged;
    LaterRecordGates gates(site, i);
    const std::int32_t j = grid.first(i, mine, [&](std::int32_t k) {
        if (gates.reach(k)) return stopped = true;
        EntityRecord& rk = *entity_record(k);
        if ((entity_kind(k) != EntityKind::ARC && entity_kind(k) != EntityKind::CIRCLE) || !drawn_alike(ri, rk) ||
            object_type(rk.object) != ModelType::ARC || !mergeable(rk.object))
            return false;
        ArcRecord other;
        return get_arc(&rk.object, &other) && unite(mine, entity_kind(k), other, &merged);
    });
    if (j == 0) gates.finish();
    if (j == 0 || stopped) return;
    remove_record(i, merged.radius1);
    ++g_counters.merged_count;
    take_arc(j, merged);
    grid.file(j, merged);
}

// An ARC whose ends meet is a circle drawn as an arc: unless a later circle
// or arc takes its place, the record becomes a circle, written back as one.
void close_full_arc(std::int32_t i) {
    set_entity_kind(i, EntityKind::CIRCLE);
    EntityRecord& r = *entity_record(i);
    r.became_circle = 1;
    r.changed = 1;
}

// Each record meets only the later records that lie near it: the grids
// hand out, in table order, every later record that could merge with it.
void merge_pass() {
    MergeGrids grids = file_records();
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kRecordSite)) break;
        // A curve's value is read once here and handed on: in a large
        // drawing each read of a value is a walk to memory far from the
        // last one.
        switch (entity_kind(i)) {
            case EntityKind::ARC: {
                ArcRecord a;
                if (!get_arc(&entity_record(i)->object, &a)) break;
                if (!arc_is_full_circle(a)) {
                    curve_pass(i, a, kArcSite, arc_union, grids.curves);
                    break;
                }
                curve_pass(i, a, kCircleSite, circle_union, grids.curves);
                if (entity_kind(i) == EntityKind::ARC) close_full_arc(i);
                break;
            }
            case EntityKind::CIRCLE: {
                ObjectRef object = entity_record(i)->object;
                ArcRecord a;
                if (get_arc(&object, &a)) curve_pass(i, a, kCircleSite, circle_union, grids.curves);
                break;
            }
            case EntityKind::LINE: line_pass(i, grids.lines); break;
            default: break;
        }
    }
    add_to_counter(kMergeOption, g_counters.merged_count);
}

bool small_dimension(const EntityRecord& r) {
    const std::int32_t t = r.dimension().dimension_type;
    if (t == 6 || t == 70 || t == 134 || t == 198) return false;  // ordinates
    ObjectRef item = r.object;
    ValueRecord v;
    if (item.serial == 0 || !get_dimension_value(&item, &v)) return false;
    return v.display_class == kLengthClass && (v.value <= up_tol() || v.secondary_value <= up_tol());
}

bool small_curve(const EntityRecord& r) {
    if (!mergeable(r.object)) return false;
    ObjectRef object = r.object;
    if (r.kind == EntityKind::LINE) {
        LineValue l;
        return get_line(&object, &l) && vec_length(l.direction) <= up_tol();
    }
    ArcRecord a;
    if (!get_arc(&object, &a)) return false;
    if (r.kind == EntityKind::ELLIPSE) return a.radius1 <= up_tol() || a.radius2 <= up_tol();
    return a.radius1 <= up_tol();
}

void small_pass() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kRecordSite)) break;
        const EntityRecord& r = *entity_record(i);
        bool small = false;
        switch (entity_kind(i)) {
            case EntityKind::DIMENSION: small = small_dimension(r); break;
            case EntityKind::ARC:
            case EntityKind::CIRCLE:
            case EntityKind::LINE:
            case EntityKind::ELLIPSE: small = small_curve(r); break;
            default: break;
        }
        if (!small) continue;
        remove_record(i, 0.0);
        ++g_counters.small_count;
    }
    add_to_counter(kSmallOption, g_counters.small_count);
}

bool same_point(Vec3 a, Vec3 b) { return points_equal_tol(a, b, up_tol()) != 0; }

LineValue line_between(Vec3 a, Vec3 b) { return LineValue{a, vec_sub(b, a)}; }

bool on_arc(Vec3 p, const ArcRecord& arc) { return point_on_arc_tol(p, arc, up_tol()) != 0; }

}  // namespace

RemovalCounters& removal_counters() { return g_counters; }

void remove_redundant_geometry() {
    g_counters = RemovalCounters{};
    if (option_enabled(kMergeOption)) merge_pass();
    if (option_enabled(kSmallOption)) small_pass();
}

std::int32_t merge_collinear_lines(const LineValue& l1, const LineValue& l2, LineValue* merged) {
    if (!directions_parallel(l1.direction, l2.direction, geometry_tolerances().angle_sine)) return 0;
    const Vec3 p = l1.point;
    const Vec3 q = l2.point;
    const Vec3 p1 = vec_add(p, l1.direction);
    const Vec3 q1 = vec_add(q, l2.direction);
    const double len1 = vec_length(l1.direction);
    const double len2 = vec_length(l2.direction);

    // A shared end: the two lie one over the other, or continue each other.
    struct SharedEnd {
        Vec3 a, b;        // the ends that meet
        Vec3 far1, far2;  // the other two ends
    };
    const SharedEnd ends[] = {{p, q, p1, q1}, {p, q1, p1, q}, {p1, q, p, q1}, {p1, q1, p, q}};
    for (const SharedEnd& e : ends) {
        if (!same_point(e.a, e.b)) continue;
        const double span = point_distance(e.far1, e.far2);
        if (std::fabs(len1 - span + len2) > up_tol())
            *merged = len1 <= len2 ? l2 : l1;
        else
            *merged = line_between(e.far1, e.far2);
        return 1;
    }

    const bool q_on_1 = point_on_segment(q, p, l1.direction) != 0;
    const bool q1_on_1 = point_on_segment(q1, p, l1.direction) != 0;
    if (q_on_1 && q1_on_1) {
        *merged = l1;
        return 1;
    }
    if (point_on_segment(p, q, l2.direction) && point_on_segment(p1, q, l2.direction)) {
        *merged = l2;
        return 1;
    }
    if (point_on_segment(p, q, l2.direction)) {
        *merged = line_between(p1, q_on_1 ? q1 : q);
        return 1;
    }
    if (point_on_segment(p1, q, l2.direction)) {
        *merged = line_between(p, q_on_1 ? q1 : q);
        return 1;
    }
    return 0;
}

std::int32_t same_circle(const ArcRecord& a, const ArcRecord& b) {
    return (points_equal_tol(a.centre, b.centre, up_tol()) && std::fabs(a.radius1 - b.radius1) <= up_tol()) ? 1 : 0;
}

std::int32_t merge_arcs(const ArcRecord& a1, const ArcRecord& a2, ArcRecord* merged) {
    if (!same_circle(a1, a2)) return 0;
    const auto full_circle = [&] {
        const Axis axis = arc_axis(a1);
        return arc_from_circle(axis.point, axis.direction, a1.radius1);
    };
    const bool s1 = on_arc(a1.start, a2);
    const bool e1 = on_arc(a1.end, a2);
    const bool s2 = on_arc(a2.start, a1);
    const bool e2 = on_arc(a2.end, a1);
    if (s1 && e1) {
        // Both ends of the first on the second: the first lies inside it, or
        // the two close the circle between them.
        *merged = on_arc(a1.mid, a2) ? a2 : full_circle();
        return 1;
    }
    if (s2 && e2) {
        *merged = on_arc(a2.mid, a1) ? a1 : full_circle();
        return 1;
    }
    if (s1 && s2) {
        *merged = arc_through_three_points(a1.end, a1.start, a2.end);
    } else if (s1 && e2) {
        *merged = arc_through_three_points(a1.end, a1.start, a2.start);
    } else if (e1 && s2) {
        *merged = arc_through_three_points(a1.start, a1.end, a2.end);
    } else if (e1 && e2) {
        *merged = arc_through_three_points(a1.start, a1.end, a2.start);
    } else {
        // One end of the first on the second with neither end of the second
        // on the first gives no single arc: not a merge.
        return 0;
    }
    return 1;
}

void reset_redundant_geometry() { g_counters = RemovalCounters{}; }

}  // namespace kv
