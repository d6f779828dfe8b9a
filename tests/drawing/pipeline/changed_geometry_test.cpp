// The changed-geometry pass: for each entity kind, geometry moved by the
// load's steps beyond LO_LENGTH_TOL marks the record for write-back and
// change-marks its objects; geometry moved less, or not at all, marks
// nothing. A curved polyline moved at either end counts, and a centre mark
// follows the cylinder it marks.
#include "drawing/pipeline/changed_geometry.h"

#include <functional>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/spline_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// Beyond LO_LENGTH_TOL (1e-5), and within it.
constexpr double kMoved = 1e-4;
constexpr double kStill = 1e-6;

std::int32_t record_of(EntityKind kind, ObjectRef object) {
    // The counter is shared by all tests here and is not reset with the model, so no two records
    // get the same name.
    static std::int32_t next_name = 1;
    const std::int32_t index = add_entity(EntityName{{next_name++, 3}});
    set_entity_kind(index, kind);
    entity_record(index)->object = object;
    return index;
}

void move_point(ObjectRef point, double d) {
    Vec3 p{};
    get_point(&point, &p);
    // Reads the point, shifts it along X and writes it back, so the step is d from wherever the
    // point was.
    p.x += d;
    set_point(&point, &p);
}

void move_arc(ObjectRef arc, double d) {
    ArcRecord a{};
    get_arc(&arc, &a);
    // All six points shift by the same amount, so radius and angles stay as they were and the arc
    // differs in its place alone.
    for (Vec3* p : {&a.centre, &a.ref0, &a.ref90, &a.start, &a.mid, &a.end}) p->y += d;
    set_arc(&arc, &a);
}

// An entity as the readers and the completion leave it: its record, and
// the objects the pass is to change-mark when it moved.
struct Built {
    std::int32_t index = 0;
    // For arcs and circles the cylinder comes last; the centre-mark test relies on that order when
    // it takes back().
    std::vector<ObjectRef> marked;
    std::function<void(double)> move;
};

Built line_entity() {
    const ObjectRef line = create_line(1, LineValue{O, make_vec(10, 0, 0)});
    return {record_of(EntityKind::LINE, line), {line}, [line](double d) {
                // A lambda's captures are const, and set_line takes a pointer to the reference, so
                // a local copy is passed.
                ObjectRef key = line;
                // The shift is sideways to the line, and the direction stays (10, 0, 0), so the
                // start point alone carries the change.
                const LineValue moved{make_vec(0, d, 0), make_vec(10, 0, 0)};
                set_line(&key, &moved);
            }};
}

Built arc_entity(EntityKind kind) {
    const bool circle = kind == EntityKind::CIRCLE;
    const ArcRecord record = circle ? arc_from_circle(O, Z, 2) : arc_from_angles(O, X, Y, 2, 2, 0, 90);
    const ObjectRef arc = create_circle_item(1, record);
    const ObjectRef centre = point_at(O);
    const ObjectRef cylinder = cylinder_at(O, 2);
    define_centre_radius_arc(arc, centre, ObjectRef{}, plane_at(O, Z));
    set_arc_surfaces(arc, plane_at(O, Z), cylinder);
    // A circle is expected to mark its centre point as well as itself and the cylinder; an arc
    // leaves the centre out. That gives three marks against two.
    std::vector<ObjectRef> marked =
        circle ? std::vector<ObjectRef>{centre, arc, cylinder} : std::vector<ObjectRef>{arc, cylinder};
    return {record_of(kind, arc), marked, [arc](double d) { move_arc(arc, d); }};
}

// A curved polyline: a spline between its two end points; `end` picks the
// end that moves.
Built polyline_entity(EntityKind kind, int end) {
    CurveRecord curve{};
    curve_append_point(O, &curve);
    curve_append_point(make_vec(5, 1, 0), &curve);
    curve_append_point(make_vec(10, 0, 0), &curve);
    const ObjectRef spline = create_spline(1, curve);
    // The curve record is released as soon as the spline exists, so the builder has to free it
    // before leaving and nothing below may use it.
    curve_free(&curve);
    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(make_vec(10, 0, 0));
    define_spline(spline, a, b);
    // The spline's own points are left as they are; what moves is one of the end points it is
    // defined by, and the pass has to notice the gap between them.
    const ObjectRef moving = end == 1 ? a : b;
    return {record_of(kind, spline), {spline}, [moving](double d) { move_point(moving, d); }};
}

Built insert_entity() {
    const ObjectRef chain = create_curves(1);
    const ObjectRef anchor = point_at(make_vec(3, 3, 0));
    // The chain is tied to its place by the anchor, so moving the anchor point stands for moving
    // the whole insert.
    define_curves_anchor(chain, anchor);
    return {record_of(EntityKind::INSERT, chain), {chain}, [anchor](double d) { move_point(anchor, d); }};
}

class ChangedGeometry : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
    }
};

TEST_F(ChangedGeometry, GeometryMovedByTheStepsIsMarkedPerKind) {
    struct Case {
        const char* what;
        std::function<Built()> build;
    };
    const Case cases[] = {
        {"line", line_entity},
        {"arc: the arc, then its cylinder", [] { return arc_entity(EntityKind::ARC); }},
        {"circle: its centre, the circle, its cylinder", [] { return arc_entity(EntityKind::CIRCLE); }},
        {"polyline moved at its start", [] { return polyline_entity(EntityKind::POLYLINE, 1); }},
        {"polyline moved at its far end", [] { return polyline_entity(EntityKind::POLYLINE, 2); }},
        {"lightweight polyline moved at its far end", [] { return polyline_entity(EntityKind::LWPOLYLINE, 2); }},
        {"insert moved by its anchor", insert_entity},
    };
    for (const Case& c : cases) {
        for (const double d : {0.0, kStill, kMoved}) {
            SCOPED_TRACE(std::string(c.what) + " by " + std::to_string(d));
            // Each of the 21 combinations starts from a fresh module state and model, because
            // flags, records and the count would otherwise carry over from the case before.
            start_from_module_load();
            start_model();
            set_registry_current_model(1);
            const Built built = c.build();
            built.move(d);
            find_changed_geometry();
            // The loop takes d from the same constant, so comparing doubles for equality is exact
            // here. Both 0 and 0.000001 expect no change.
            const int changed = d == kMoved ? 1 : 0;
            EXPECT_EQ(entity_record(built.index)->changed, changed);
            for (const ObjectRef object : built.marked) EXPECT_EQ(is_change_marked(object), changed);
            EXPECT_EQ(change_marking_state().changed_count, changed * static_cast<int>(built.marked.size()));
        }
    }
}

TEST_F(ChangedGeometry, ACentreMarkFollowsTheCylinderItMarks) {
    const Built moved = arc_entity(EntityKind::ARC);
    const Built still = arc_entity(EntityKind::CIRCLE);
    // The completion made each mark's object the cylinder it marks.
    const std::int32_t on_moved = record_of(EntityKind::CENTRE_MARK, moved.marked.back());
    const std::int32_t on_still = record_of(EntityKind::CENTRE_MARK, still.marked.back());
    // The arc moves while its cylinder is not touched; the cylinder becomes marked through the
    // arc's record, and the centre mark's record follows from that.
    moved.move(kMoved);
    find_changed_geometry();
    EXPECT_EQ(entity_record(on_moved)->changed, 1);
    EXPECT_EQ(entity_record(on_still)->changed, 0);
    // The circle lies in the same place as the arc did, so its unchanged record shows that the
    // change is traced by object and not by position.
    EXPECT_EQ(entity_record(still.index)->changed, 0);
}

TEST_F(ChangedGeometry, OtherKindsAndRecordsWithoutGeometryAreLeftAlone) {
    ObjectRef line = create_line(1, LineValue{O, X});
    // Both records share a line that really moves, by 1 along Y, so it is their kind that keeps
    // them unmarked.
    const std::int32_t deleted = record_of(EntityKind::DELETE, line);
    const std::int32_t dimension = record_of(EntityKind::DIMENSION, line);
    // An ARC is a kind the pass handles, but this record has a null object and must be passed
    // over.
    const std::int32_t bare = record_of(EntityKind::ARC, ObjectRef{});
    const LineValue moved{make_vec(0, 1, 0), X};
    set_line(&line, &moved);
    find_changed_geometry();
    for (const std::int32_t i : {deleted, dimension, bare}) EXPECT_EQ(entity_record(i)->changed, 0) << i;
    EXPECT_EQ(is_change_marked(line), 0);
}

}  // namespace
}  // namespace kv::test
