// Two-bolt flange outlines: which triples of circles count as lugs and hub
// (equal lugs within the lower tolerance, the hub larger and halfway), which
// outline planes are taken (outer tangents only, no centre lines), the
// relations made on a found flange (centres on the line of centres, outline
// planes tangent and their ends on the circles, one lug radius following the
// other, and the outline following a new lug radius), refusals that leave
// the model as it was, and the search by position and radius finding what
// the walk over every triple finds.
#include "constraints/features/flange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "constraints/constraint_count.h"
#include "dimensions/records/equal_links.h"
#include "foundation/host_layer/layers.h"
#include "model/services/drawing_services.h"
#include "tests/support/constraints/feature_drawings.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/dxf_builder.h"

namespace kv::test {
namespace {

using kvtest::Circle;
using kvtest::circle;
using kvtest::Flange;
using kvtest::flange_at;
using kvtest::flange_drawing;

std::vector<kvtest::Groups> outline(const Flange& f, bool crossed = false, const char* linetype = "") {
    return kvtest::flange_outline(f, crossed, linetype);
}
std::int32_t mark_of(ObjectRef object) { return kvtest::feature_mark_of(object); }

double distance_to(ObjectRef plane, Vec3 p) {
    const PlaneValue v = stored_plane(plane);
    return std::fabs(signed_plane_distance(p, v.point, v.direction));
}

// 1 when a PLANE member of the point lies along the normal through p.
bool on_plane_through(ObjectRef point, Vec3 normal, Vec3 p) {
    for (std::int32_t i = 1; i <= member_count(point); ++i) {
        const ObjectRef m = get_member(i, point);
        if (object_type(m) != ModelType::PLANE) continue;
        const PlaneValue v = stored_plane(m);
        if (directions_parallel(v.direction, normal, 1e-9) == 1 && distance_to(m, p) < 1e-9) return true;
    }
    return false;
}

class FlangeTest : public CompletionTest {
protected:
    // A clean model for the next case of a table.
    void fresh() {
        reset();
        SetUp();
        lines_read_.clear();
        arcs_read_.clear();
    }

    ObjectRef cylinder_at(Circle c) { return arc_cylinder(arc_at(make_vec(c.x, c.y, 0), c.r)); }

    std::vector<ObjectRef> lines() {
        std::vector<ObjectRef> out;
        for (const std::int32_t i : indices_)
            if (record(i).kind == EntityKind::LINE) out.push_back(record(i).object);
        return out;
    }

    // The drawing loaded afresh and its flanges recognised by the walk over
    // every triple, then by the indexed walk.
    std::pair<kvtest::WalkOutcome, kvtest::WalkOutcome> both_walks(const std::string& drawing) {
        kvtest::WalkOutcome outcome[2];
        for (const CandidateWalk walk : {CandidateWalk::Every, CandidateWalk::Indexed}) {
            fresh();
            load(drawing);
            outcome[walk == CandidateWalk::Indexed] = kvtest::run_counted([&] { return recognize_flange(walk); });
        }
        return {outcome[0], outcome[1]};
    }
};

TEST_F(FlangeTest, TriplesNeedEqualLugsAndALargerHubHalfwayOnOneLine) {
    const double lo = 1e-6;  // the fixture's lower length tolerance
    struct Case {
        const char* what;
        std::vector<Circle> circles;
        std::int32_t found, lug_a, lug_b, hub;
    };
    const Case cases[] = {
        {"lugs equal within the tolerance", {{60, 100, 5}, {140, 100, 5 + 0.5 * lo}, {100, 100, 10}}, 1, 1, 2, 3},
        {"the hub listed first", {{100, 100, 10}, {60, 100, 5}, {140, 100, 5}}, 1, 2, 3, 1},
        {"the hub between the lugs", {{60, 100, 5}, {100, 100, 10}, {140, 100, 5}}, 1, 1, 3, 2},
        {"a hole in a lug listed first", {{60, 100, 2}, {60, 100, 5}, {140, 100, 5}, {100, 100, 10}}, 1, 2, 3, 4},
        {"lugs unequal", {{60, 100, 5}, {140, 100, 5 + 3 * lo}, {100, 100, 10}}, 0, 0, 0, 0},
        {"hub as large as the lugs", {{60, 100, 5}, {140, 100, 5}, {100, 100, 5}}, 0, 0, 0, 0},
        {"hub smaller than the lugs", {{60, 100, 5}, {140, 100, 5}, {100, 100, 4}}, 0, 0, 0, 0},
        {"hub off the midpoint", {{60, 100, 5}, {140, 100, 5}, {100 + 2 * lo, 100, 10}}, 0, 0, 0, 0},
        {"centres off one line", {{60, 100, 5}, {140, 100, 5}, {100, 100.5, 10}}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::vector<kvtest::Groups> entities;
        for (const Circle& k : c.circles) entities.push_back(circle(k));
        load(kvtest::entities_drawing(entities));
        CountedRefs cylinders, planes;
        gather_feature_candidates(false, cylinders, planes, nullptr);
        ASSERT_EQ(cylinders.count(), static_cast<std::int32_t>(c.circles.size()));
        std::int32_t a = 0, b = 0, h = 0;
        EXPECT_EQ(find_flange_cylinders(1, cylinders.count(), cylinders.data(), &a, &b, &h), c.found);
        if (c.found == 0) continue;
        EXPECT_EQ(a, c.lug_a);
        EXPECT_EQ(b, c.lug_b);
        EXPECT_EQ(h, c.hub);
    }
}

// The candidates come in table order, each once: a circle and an arc on one
// cylinder give it once, lines sharing a plane give it once, and a list that
// already holds entries keeps them first and takes none of them again.
TEST_F(FlangeTest, CandidatesAreGatheredInTableOrderEachOnce) {
    const Flange f = flange_at(100);
    std::vector<kvtest::Groups> entities = outline(f);
    entities.push_back(circle(f.hub));
    entities.push_back(kvtest::arc("A", "0", f.hub.x, f.hub.y, f.hub.r, 0, 90));
    entities.push_back(kvtest::line("C", "0", 60, 95, 140, 95));
    entities.push_back(kvtest::line("D", "0", 20, 95, 50, 95));
    for (int i = 0; i < 40; ++i) entities.push_back(circle(Circle{300.0 + 30 * i, 300, 4.0 + i % 3}));
    load(kvtest::entities_drawing(entities));

    // The walk over the table as the gathering makes it, entry by entry.
    const auto expected = [](bool with_lines, std::vector<std::int32_t> cylinders, std::vector<std::int32_t> planes) {
        std::vector<std::int32_t> lines;
        const auto once = [](std::vector<std::int32_t>& list, std::int32_t serial) {
            if (std::find(list.begin(), list.end(), serial) == list.end()) list.push_back(serial);
        };
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            const EntityRecord& r = *entity_record(i);
            ObjectRef s1, s2;
            const bool arc = r.kind == EntityKind::ARC || r.kind == EntityKind::CIRCLE;
            if (arc && get_defining_surfaces(r.object, &s1, &s2) == 1) {
                if (arc_cylinder(r.object).serial >= 1) once(cylinders, arc_cylinder(r.object).serial);
            } else if (r.kind == EntityKind::LINE && get_end_members(r.object, &s1, &s2) != 0 &&
                       entity_linetype_class(i) == 1) {
                for (const ObjectRef s : {s1, s2})
                    if (s.serial != drawing_services().ucs_xy_plane().serial) once(planes, s.serial);
                if (with_lines) once(lines, r.object.serial);
            }
        }
        return std::array<std::vector<std::int32_t>, 3>{cylinders, planes, lines};
    };
    const auto serials = [](const CountedRefs& list) {
        std::vector<std::int32_t> out;
        for (std::int32_t k = 1; k <= list.count(); ++k) out.push_back(list[k].serial);
        return out;
    };
    for (const bool prefilled : {false, true}) {
        SCOPED_TRACE(prefilled ? "lists holding entries" : "empty lists");
        CountedRefs cylinders, planes, line_list;
        std::vector<std::int32_t> held_cylinders, held_planes;
        if (prefilled) {
            const ObjectRef hub = cylinder_at(f.hub);
            cylinders.append(hub);
            held_cylinders.push_back(hub.serial);
            const ObjectRef side = side_of(lines().front());
            planes.append(side);
            held_planes.push_back(side.serial);
        }
        gather_feature_candidates(false, cylinders, planes, &line_list);
        const auto want = expected(true, held_cylinders, held_planes);
        EXPECT_EQ(serials(cylinders), want[0]);
        EXPECT_EQ(serials(planes), want[1]);
        EXPECT_EQ(serials(line_list), want[2]);
        EXPECT_GE(cylinders.count(), 41);
        EXPECT_EQ(cylinders[0].serial, 0) << "the lists count from 1";
    }
}

TEST_F(FlangeTest, SidesOfAPlaneAreStrict) {
    load(kvtest::entities_drawing({circle({60, 100, 5}), circle({100, 120, 10}), circle({140, 100, 5})}));
    const ObjectRef left = cylinder_at({60, 100, 5});
    const ObjectRef high = cylinder_at({100, 120, 10});
    const ObjectRef right = cylinder_at({140, 100, 5});
    struct Case {
        const char* what;
        Vec3 at, normal;
        ObjectRef a, b;
        std::int32_t opposite;
    };
    const Case cases[] = {
        {"between the centres", make_vec(100, 0, 0), X, left, right, 1},
        {"beside both", make_vec(200, 0, 0), X, left, right, 0},
        {"through one centre", make_vec(0, 100, 0), Y, left, high, 0},
        {"between, the other way round", make_vec(0, 110, 0), Y, high, right, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cylinders_on_opposite_sides(21, plane_at(c.at, c.normal), c.a, c.b), c.opposite);
    }
}

TEST_F(FlangeTest, AFlangeIsTiedTogether) {
    const Flange f = flange_at(100);
    std::vector<kvtest::Groups> entities = flange_drawing(f);
    entities.push_back(circle({60, 100, 2}));  // a bolt hole: a fourth candidate
    load(kvtest::entities_drawing(entities));
    const ObjectRef a = cylinder_at(f.lug_a), b = cylinder_at(f.lug_b), c = cylinder_at(f.hub);
    const ObjectRef hole = cylinder_at({60, 100, 2});

    ASSERT_EQ(recognize_flange(), 1);
    for (const ObjectRef k : {a, b, c}) EXPECT_EQ(mark_of(k), 1);
    EXPECT_EQ(mark_of(hole), 0) << "the hole is no part of the flange";

    // The lug centres on the line of centres and on planes across it.
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(a), Y, make_vec(60, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(a), X, make_vec(60, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(b), Y, make_vec(140, 100, 0)));
    EXPECT_TRUE(on_plane_through(cylinder_centre_point(b), X, make_vec(140, 100, 0)));

    // Every outline plane follows a radius; each end stands on the plane and
    // on the circle it touches.
    for (const ObjectRef line : lines()) {
        const ObjectRef side = side_of(line);
        EXPECT_EQ(object_construction(side), PLANE_OFFSET);
        ObjectRef ends[2];
        ASSERT_EQ(get_curve_end_points(line, &ends[0], &ends[1]), 1);
        for (const ObjectRef end : ends) {
            const Vec3 p = stored_point(end);
            const ObjectRef touched = std::fabs(point_distance(p, make_vec(100, 100, 0)) - 10) < 1e-6 ? c
                                      : p.x < 100                                                     ? a
                                                                                                      : b;
            EXPECT_GT(find_member(end, side), 0);
            EXPECT_GT(find_member(end, touched), 0) << p.x << "," << p.y;
        }
    }
}

TEST_F(FlangeTest, TheLugRadiusMadeLaterFollowsTheOther) {
    for (const bool b_first : {false, true}) {
        SCOPED_TRACE(b_first ? "lug B drawn first" : "lug A drawn first");
        fresh();
        const Flange f = flange_at(100);
        std::vector<kvtest::Groups> entities = flange_drawing(f);
        if (b_first) std::swap(entities[0], entities[1]);
        load(kvtest::entities_drawing(entities));
        const ObjectRef ra = cylinder_radius_value(cylinder_at(f.lug_a));
        const ObjectRef rb = cylinder_radius_value(cylinder_at(f.lug_b));
        ASSERT_EQ(recognize_flange(), 1);
        const ObjectRef later = ra.serial > rb.serial ? ra : rb;
        const ObjectRef earlier = ra.serial > rb.serial ? rb : ra;
        EXPECT_EQ(follow_equal_links(later).serial, earlier.serial);
        EXPECT_EQ(follow_equal_links(earlier).serial, earlier.serial);

        // A new radius for the earlier lug: the other follows, and the
        // outline stays tangent to the lugs and the hub.
        EXPECT_EQ(change(earlier, 6.0), 0);
        EXPECT_NEAR(stored_cylinder(cylinder_at(f.lug_a)).radius1, 6.0, 1e-9);
        EXPECT_NEAR(stored_cylinder(cylinder_at(f.lug_b)).radius1, 6.0, 1e-9);
        for (const ObjectRef line : lines()) {
            const ObjectRef side = side_of(line);
            EXPECT_NEAR(distance_to(side, make_vec(100, 100, 0)), 10.0, 1e-6);
            const double lug =
                std::min(distance_to(side, make_vec(60, 100, 0)), distance_to(side, make_vec(140, 100, 0)));
            EXPECT_NEAR(lug, 6.0, 1e-6);
        }
    }
}

TEST_F(FlangeTest, TwoFlangesAreBothFoundAndNeverShareACircle) {
    std::vector<kvtest::Groups> entities = flange_drawing(flange_at(100));
    for (const auto& g : flange_drawing(flange_at(200))) entities.push_back(g);
    load(kvtest::entities_drawing(entities));
    EXPECT_EQ(recognize_flange(), 2);
    for (const double y : {100.0, 200.0}) {
        const Flange f = flange_at(y);
        for (const Circle k : {f.lug_a, f.lug_b, f.hub}) EXPECT_EQ(mark_of(cylinder_at(k)), 1) << y;
    }
}

TEST_F(FlangeTest, OutlinesThatAreNoFlangeChangeNothing) {
    const Flange f = flange_at(100);
    const Flange equal_hub{f.lug_a, f.lug_b, {100, 100, 5}};
    struct Case {
        const char* what;
        Flange shape;
        std::vector<kvtest::Groups> lines;
    };
    const Case cases[] = {
        {"crossed tangents", f, outline(f, true)},
        {"crossed tangents at one lug", f, {outline(f, true)[0], outline(f, true)[1], outline(f)[2], outline(f)[3]}},
        {"tangents drawn as centre lines", f, outline(f, false, "CENTER")},
        {"a hub as large as the lugs", equal_hub, outline(equal_hub)},
        {"one tangent missing", f, {outline(f)[0], outline(f)[1], outline(f)[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        add_centerline_type("CENTER");
        std::vector<kvtest::Groups> entities{circle(c.shape.lug_a), circle(c.shape.lug_b), circle(c.shape.hub)};
        entities.insert(entities.end(), c.lines.begin(), c.lines.end());
        load(kvtest::entities_drawing(entities));
        std::vector<std::int32_t> before;
        for (const ObjectRef line : lines()) before.push_back(object_construction(side_of(line)));
        const ObjectRef centre_a = cylinder_centre_point(cylinder_at(c.shape.lug_a));
        const std::int32_t centre_members = member_count(centre_a);
        dimension_constraint_count() = 0;
        EXPECT_EQ(recognize_flange(), 0);
        for (const Circle k : {c.shape.lug_a, c.shape.lug_b, c.shape.hub}) EXPECT_EQ(mark_of(cylinder_at(k)), 0);
        std::vector<std::int32_t> after;
        for (const ObjectRef line : lines()) after.push_back(object_construction(side_of(line)));
        EXPECT_EQ(after, before);
        EXPECT_EQ(member_count(centre_a), centre_members);
        EXPECT_EQ(dimension_constraint_count(), 0);
    }
}

TEST_F(FlangeTest, AFlangeAmongManyCirclesIsFoundAlone) {
    // A 10 x 20 grid of circles around one flange. Along each row the radii
    // alternate, so every three neighbours in a row are lugs and a hub with
    // no outline: candidates that must be tried and given up.
    const auto grid_circle = [](int column, int row) {
        return Circle{300.0 + 25.0 * column, 20.0 + 25.0 * row, column % 2 == 1 ? 4.0 : 3.0};
    };
    std::vector<kvtest::Groups> entities;
    for (int column = 0; column < 10; ++column) {
        if (column == 5) {
            for (const auto& g : flange_drawing(flange_at(100))) entities.push_back(g);
        }
        for (int row = 0; row < 20; ++row) entities.push_back(circle(grid_circle(column, row)));
    }
    load(kvtest::entities_drawing(entities));

    CountedRefs cylinders, planes;
    gather_feature_candidates(false, cylinders, planes, nullptr);
    ASSERT_EQ(cylinders.count(), 203);
    std::int32_t a = 0, b = 0, h = 0;
    ASSERT_EQ(find_flange_cylinders(1, cylinders.count(), cylinders.data(), &a, &b, &h), 1);
    EXPECT_EQ(std::vector<std::int32_t>({a, b, h}), std::vector<std::int32_t>({1, 41, 21}))
        << "the first three circles of the first row come first";

    ASSERT_EQ(recognize_flange(), 1);
    const Flange f = flange_at(100);
    for (const Circle k : {f.lug_a, f.lug_b, f.hub}) EXPECT_EQ(mark_of(cylinder_at(k)), 1);
    for (int column = 0; column < 10; ++column) {
        for (int row = 0; row < 20; ++row) EXPECT_EQ(mark_of(cylinder_at(grid_circle(column, row))), 0);
    }
}

// Flanges among look-alikes: a lug-hub-lug triple without outline listed
// first (it holds its row until the row is passed), a grid whose rows are
// all lugs and hubs, circles about one centre (exactly, but for rounding,
// and within fractions of the tolerance), lugs equal only within the
// tolerance, a hub not quite halfway, and radii spread at random. The
// search by position and radius and the tangent planes looked up by
// distance find what the walk over every triple and plane finds, with the
// same gates passed and the same model left.
TEST_F(FlangeTest, TheIndexedSearchFindsWhatTheWalkOverEveryTripleFinds) {
    const double lo = 1e-6;
    std::vector<kvtest::Groups> entities{circle({60, 400, 5}), circle({140, 400, 5}), circle({100, 400, 10})};
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 6; ++row)
            entities.push_back(circle({300.0 + 25.0 * column, 20.0 + 25.0 * row, column % 2 == 1 ? 4.0 : 3.0}));
    }
    for (const auto& g : flange_drawing(flange_at(100))) entities.push_back(g);
    for (int k = 0; k < 8; ++k) entities.push_back(circle({600, 600, 2.0 + k}));
    for (int k = 0; k < 8; ++k) entities.push_back(circle({650 + 1e-10 * k, 600 - 2e-10 * k, 2.0 + k}));
    for (int k = 0; k < 8; ++k) entities.push_back(circle({700 + 0.3e-6 * k, 600, 2.0 + k}));
    const Flange noisy{{60, 200, 5}, {140, 200, 5 + 0.5 * lo}, {100, 200, 10}};
    for (const auto& g : flange_drawing(noisy)) entities.push_back(g);
    const Flange off_middle{{60, 300, 5}, {140, 300, 5}, {100 + 3 * lo, 300, 10}};
    for (const auto& g : flange_drawing(off_middle)) entities.push_back(g);
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int k = 0; k < 20; ++k) entities.push_back(circle({800 + 10 * next(), 40 * next(), 1 + 6 * next()}));
    for (const auto& g : flange_drawing(flange_at(500, 12))) entities.push_back(g);
    const std::string drawing = kvtest::entities_drawing(entities);

    const auto [every, indexed] = both_walks(drawing);
    EXPECT_EQ(every.result, 3) << "the flanges at y = 100, 200 and 500";
    EXPECT_GT(every.gates, 100000) << "a gate per triple";
    kvtest::expect_same_outcome(indexed, every);
}

// A grid of circles whose radii differ only by rounding noise, so that
// about half of them count as larger than their neighbours: too many
// lug-hub pairs to list them all, and the search row by row takes over.
// It finds what the walk over every triple finds, with the same gates
// passed and the same model left.
TEST_F(FlangeTest, TheRowSearchAmongNoisyRadiiFindsWhatTheWalkOverEveryTripleFinds) {
    std::vector<kvtest::Groups> entities;
    std::uint32_t seed = 11;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int row = 0; row < 14; ++row) {
        for (int column = 0; column < 15; ++column)
            entities.push_back(circle({300.0 + 20.0 * column, 20.0 + 20.0 * row, 3.0 + 1e-12 * (next() - 0.5)}));
    }
    for (const auto& g : flange_drawing(flange_at(100))) entities.push_back(g);
    const std::string drawing = kvtest::entities_drawing(entities);

    const auto [every, indexed] = both_walks(drawing);
    EXPECT_EQ(every.result, 1) << "the flange at y = 100";
    kvtest::expect_same_outcome(indexed, every);
}

// Layouts where every row of the list holds lug-hub-lug triples (radii
// that differ only by rounding noise, or by about the tolerance) or where
// they lie far apart in the list (mixed radii, a list in no order of
// position, all centres on one line): too many for the triples to be listed,
// so the rows are searched one by one: by the walk in list order, and by
// pairs where the walk gives up (circles of one radius followed by many of
// other sizes). Flanges drawn inside the grids are built, so
// their circles leave the list while later rows are searched. The search
// finds what the walk over every triple finds, with the same gates passed
// and the same model left.
TEST_F(FlangeTest, TheRowWalkInListOrderFindsWhatTheWalkOverEveryTripleFinds) {
    struct Layout {
        std::vector<Circle> circles;
        std::vector<kvtest::Flange> flanges;  // drawn over circles of the layout
    };
    std::uint32_t seed = 5;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    const auto grid = [](int columns, int rows, const auto& radius) {
        Layout out;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                out.circles.push_back({300.0 + 20.0 * column, 20.0 + 20.0 * row, radius(column, row)});
        }
        return out;
    };
    const auto noisy = [&](double spread) {
        return [&next, spread](int, int) { return 3.0 + spread * (next() - 0.5); };
    };
    const std::vector<kvtest::Flange> inside{{{340, 120, 3}, {380, 120, 3}, {360, 120, 4}},
                                             {{420, 220, 3}, {460, 220, 3}, {440, 220, 4}}};
    const auto with = [](Layout layout, const std::vector<kvtest::Flange>& flanges) {
        for (const kvtest::Flange& f : flanges) {
            for (const Circle k : {f.lug_a, f.lug_b, f.hub}) {
                for (Circle& c : layout.circles)
                    if (c.x == k.x && c.y == k.y) c = k;
            }
        }
        layout.flanges = flanges;
        return layout;
    };
    const auto shuffled = [&next](Layout layout) {
        for (std::size_t k = layout.circles.size() - 1; k > 0; --k)
            std::swap(layout.circles[k], layout.circles[static_cast<std::size_t>(next() * static_cast<double>(k + 1))]);
        return layout;
    };
    Layout one_line;
    for (int column = 0; column < 200; ++column)
        one_line.circles.push_back({300.0 + 20.0 * column, 20.0, 3.0 + 1e-12 * (next() - 0.5)});

    // Circles of one radius on a line, no two of them about a larger one,
    // then circles all of different sizes, and last the rest of a flange
    // whose first lug is on that line: the rows of that radius are walked
    // past all the others before the search by pairs takes over.
    Layout walk_given_up;
    walk_given_up.circles.push_back({60, -50, 3});
    for (int k = 0; k < 19; ++k) walk_given_up.circles.push_back({200.0 + 30.0 * k + k * k, -50, 3});
    const Layout sizes = grid(12, 15, [](int column, int row) { return 3.5 + 0.01 * (12 * row + column); });
    walk_given_up.circles.insert(walk_given_up.circles.end(), sizes.circles.begin(), sizes.circles.end());
    walk_given_up.circles.push_back({140, -50, 3});
    walk_given_up.circles.push_back({100, -50, 10});
    walk_given_up.flanges.push_back({{60, -50, 3}, {140, -50, 3}, {100, -50, 10}});

    struct Case {
        const char* what;
        Layout layout;
        std::int32_t least;  // flanges found at the least
    };
    const Case cases[] = {
        {"one radius with rounding noise", with(grid(15, 14, noisy(1e-12)), inside), 1},
        {"radii differing by about the tolerance", with(grid(15, 14, noisy(2e-6)), inside), 0},
        {"three radii mixed",
         with(grid(15, 14, [&next](int, int) { return 2.0 + std::floor(3 * next()) + 1e-12 * next(); }), inside), 0},
        {"a list in no order of position", shuffled(with(grid(15, 14, noisy(1e-12)), inside)), 0},
        {"every centre on one line",
         with(one_line, {{{1300, 20, 3}, {1340, 20, 3}, {1320, 20, 4}}, {{2000, 20, 3}, {2040, 20, 3}, {2020, 20, 4}}}),
         1},
        {"rows walked past a part of other sizes", walk_given_up, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kvtest::Groups> entities;
        for (const Circle& k : c.layout.circles) entities.push_back(circle(k));
        for (const kvtest::Flange& f : c.layout.flanges) {
            for (const auto& g : outline(f)) entities.push_back(g);
        }
        const auto [every, indexed] = both_walks(kvtest::entities_drawing(entities));
        EXPECT_GE(every.result, c.least);
        kvtest::expect_same_outcome(indexed, every);
    }
}

// Circles of all different sizes, one of them far out so that the search
// goes row by row: the rows try only the circles whose radius can pair
// with another, and still find what the walk over every triple finds,
// flanges with lugs of the hub's size, smaller, and lugs that differ by
// less than the tolerance among them.
TEST_F(FlangeTest, TheRowSearchAmongCirclesOfDifferentSizesFindsWhatTheWalkOverEveryTripleFinds) {
    const double lo = 1e-6;
    std::vector<kvtest::Groups> entities;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 8; ++column)
            entities.push_back(circle({300.0 + 20.0 * column, 20.0 + 20.0 * row, 2.0 + 0.01 * (8 * row + column)}));
    }
    entities.push_back(circle({2e7, 0, 3.3}));  // beyond the grid of centres
    for (const auto& g : flange_drawing(flange_at(100))) entities.push_back(g);
    const Flange noisy{{60, 200, 5}, {140, 200, 5 + 0.5 * lo}, {100, 200, 10}};
    for (const auto& g : flange_drawing(noisy)) entities.push_back(g);
    // Three in a row where the middle is smaller than the two ends.
    entities.push_back(circle({300, 400, 6}));
    entities.push_back(circle({340, 400, 2.5}));
    entities.push_back(circle({380, 400, 6}));
    const std::string drawing = kvtest::entities_drawing(entities);

    const auto [every, indexed] = both_walks(drawing);
    EXPECT_GE(every.result, 2) << "the flanges at y = 100 and 200";
    kvtest::expect_same_outcome(indexed, every);
}

}  // namespace
}  // namespace kv::test
