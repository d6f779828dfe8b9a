// The tangent-plane steps on small loaded drawings: a slot's lines made
// tangent to its arcs (a new radius moves them), a centre line left to the
// step for planes that do not touch, a line tangent to two arcs, and the
// order in which a plane's item and a radius item are made to follow each
// other; the walks through the index of planes by distance leave what the
// walks over every plane leave.
#include "constraints/relations/tangent_plane_steps.h"

#include <string>
#include <string_view>
#include <vector>

#include "constraints/constraint_count.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/value_items.h"
#include "model/services/host_layer_services.h"
#include "tests/support/constraints/walk_outcome.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

using kvtest::line;

// The two steps that walk planes and circles, each run with either walk.
struct Step {
    const char* what;
    std::int32_t (*run)(CandidateWalk);
};
const Step kWalkedSteps[] = {
    {"touching", [](CandidateWalk w) { return constrain_tangent_planes_touching(1, w); }},
    {"not touching", [](CandidateWalk w) { return constrain_tangent_planes_not_touching(w); }},
};

class TangentPlaneSteps : public CompletionTest {
protected:
    // A fresh load, for each case of a table; CENTER is the centre-line
    // linetype.
    void reload(const std::string& dxf) {
        reset();
        indices_.clear();
        lines_read_.clear();
        arcs_read_.clear();
        load(dxf);
        use_center_linetype();
    }

    // The distance of a plane from the axis of the arc's cylinder.
    static double distance_from_axis(ObjectRef plane, ObjectRef arc) {
        return plane_distance(plane, stored_cylinder(arc_cylinder(arc)).axis.point);
    }
};

// A slot 40 long and 20 wide away from the drawing's origin, its ends drawn
// as circles of radius 10 at (140,110) and (100,110), the lines along
// y = 100 and y = 120 between their tangent points.
std::string slot_drawing() {
    return kvtest::entities_drawing({line("L1", "0", 100, 100, 140, 100), kvtest::circle("C1", "0", 140, 110, 10),
                                     line("L2", "0", 140, 120, 100, 120), kvtest::circle("C2", "0", 100, 110, 10)});
}

TEST_F(TangentPlaneSteps, TheSlotsLinesFollowTheRadiusOfTheFirstArc) {
    load(slot_drawing());
    const ObjectRef lower = side_of(line_from(make_vec(100, 100, 0)));
    const ObjectRef upper = side_of(line_from(make_vec(140, 120, 0)));
    const ObjectRef right = arc_at(make_vec(140, 110, 0), 10);
    EXPECT_EQ(constrain_tangent_planes_touching(2), 0) << "another mode does nothing";
    EXPECT_EQ(plane_dimension_value(lower).serial, 0);
    dimension_constraint_count() = 0;
    // Both planes tangent to the first arc; the second arc finds them taken.
    EXPECT_EQ(constrain_tangent_planes_touching(1), 2);
    EXPECT_EQ(dimension_constraint_count(), 2);
    EXPECT_EQ(object_type(plane_dimension_value(lower)), ModelType::DIMENSION);
    EXPECT_EQ(object_type(plane_dimension_value(upper)), ModelType::DIMENSION);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(right)), 12.0), 0);
    EXPECT_NEAR(distance_from_axis(lower, right), 12.0, 1e-9);
    EXPECT_NEAR(distance_from_axis(upper, right), 12.0, 1e-9);
    EXPECT_EQ(constrain_tangent_planes_touching(1), 0) << "a second run finds nothing free";
}

// What the touching step leaves alone, the model as it was: an arc whose
// ends lie on the line planes hangs on them already, a line in a centre-line
// linetype is no outline, and a mode other than 1 runs nothing.
TEST_F(TangentPlaneSteps, TheTouchingStepLeavesTheseAlone) {
    struct Case {
        const char* what;
        bool arcs_share_the_ends;
        bool centre_line;
        std::int32_t mode;
    };
    const Case cases[] = {
        {"the arcs end on the lines", true, false, 1},
        {"the lines are centre lines", false, true, 1},
        {"another mode", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload(c.arcs_share_the_ends
                   ? kvtest::entities_drawing({line("L1", "0", 100, 100, 140, 100), arc("A1", 140, 110, 10, 270, 90),
                                               line("L2", "0", 140, 120, 100, 120), arc("A2", 100, 110, 10, 90, 270)})
                   : slot_drawing());
        const ObjectRef lines[] = {line_from(make_vec(100, 100, 0)), line_from(make_vec(140, 120, 0))};
        if (c.centre_line)
            for (const ObjectRef l : lines) register_entity_linetype(record_of(l), "CENTER");
        EXPECT_EQ(constrain_tangent_planes_touching(c.mode), 0);
        for (const ObjectRef l : lines) {
            EXPECT_EQ(object_construction(side_of(l)), CONSTRUCTION_UNDEFINED);
            EXPECT_EQ(plane_dimension_value(side_of(l)).serial, 0);
        }
    }
}

// A centre line tangent to a circle: no outline, so the touching step skips
// it; its plane is free, so the step for planes that do not touch makes it
// tangent, and a new radius moves it.
TEST_F(TangentPlaneSteps, ACentreLineIsMadeTangentByTheStepForAnyFreePlane) {
    reload(kvtest::entities_drawing({kvtest::circle("C", "0", 140, 110, 10), line("L", "0", 120, 100, 160, 100)}));
    const ObjectRef centre_line = line_from(make_vec(120, 100, 0));
    const ObjectRef circle = arc_at(make_vec(140, 110, 0), 10);
    register_entity_linetype(record_of(centre_line), "CENTER");
    EXPECT_EQ(constrain_tangent_planes_touching(1), 0);
    dimension_constraint_count() = 0;
    EXPECT_EQ(constrain_tangent_planes_not_touching(), 1);
    EXPECT_EQ(dimension_constraint_count(), 1);
    evaluate_and_save();
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(circle)), 15.0), 0);
    EXPECT_NEAR(distance_from_axis(side_of(centre_line), circle), 15.0, 1e-9);
    EXPECT_EQ(constrain_tangent_planes_not_touching(), 0) << "the plane is no longer free";
}

// A line tangent to two circles follows the first in the entity table; the
// second finds the plane taken.
TEST_F(TangentPlaneSteps, ALineTangentToTwoCirclesFollowsTheFirst) {
    load(kvtest::entities_drawing({kvtest::circle("C1", "0", 140, 110, 10), kvtest::circle("C2", "0", 100, 105, 5),
                                   line("L", "0", 90, 100, 150, 100)}));
    const ObjectRef plane = side_of(line_from(make_vec(90, 100, 0)));
    const ObjectRef first = arc_at(make_vec(140, 110, 0), 10);
    const ObjectRef second = arc_at(make_vec(100, 105, 0), 5);
    EXPECT_EQ(constrain_tangent_planes_touching(1), 1);
    evaluate_and_save();
    EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(second)), 7.0), 0);
    EXPECT_NEAR(distance_from_axis(plane, first), 10.0, 1e-9) << "the second radius does not move it";
    EXPECT_EQ(change(cylinder_radius_value(arc_cylinder(first)), 12.0), 0);
    EXPECT_NEAR(distance_from_axis(plane, first), 12.0, 1e-9);
}

// Tiles of two lines, a quarter arc and a slanted line meeting end to end,
// slots of a circle between two tangent lines (one of them a centre line),
// lines crossing circles and lines nearly parallel to one another: the
// touching steps find the same planes through the index as over every
// plane, relations, gates and the model alike.
TEST_F(TangentPlaneSteps, TheIndexedWalksLeaveWhatTheWalksOverEveryPlaneLeave) {
    std::vector<kvtest::Groups> entities;
    for (int t = 0; t < 36; ++t) {
        const double x = 20.0 * (t % 6), y = 20.0 * (t / 6);
        entities.push_back(line("", "0", x, y, x + 10, y));
        entities.push_back(line("", "0", x + 10, y, x + 10, y + 5));
        entities.push_back(kvtest::arc("", "0", x + 5, y + 5, 5, 0, 90));
        entities.push_back(line("", "0", x + 5, y + 10, x, y));
    }
    for (int k = 0; k < 6; ++k) {
        const double x = 300.0 + 40.0 * k, y = 50.0 + 3.0 * k, r = 5.0 + k;
        entities.push_back(kvtest::circle("", "0", x, y, r));
        entities.push_back(line("", "0", x - 15, y - r, x + 15, y - r));
        kvtest::Groups upper = line("", "0", x - 15, y + r, x + 15, y + r);
        if (k % 2 == 1) upper.push_back({6, "CENTER"});
        entities.push_back(upper);
        entities.push_back(line("", "0", x - 20, y - 2, x + 20, y + 1));  // through the circle
        entities.push_back(line("", "0", x - 20, y + r + 1e-9 * k, x + 20, y + r + 2e-9 * k));
    }
    const auto drawing = kvtest::drawing_with_centre_lines(entities);
    for (const Step& step : kWalkedSteps) {
        SCOPED_TRACE(step.what);
        kvtest::WalkOutcome outcome[2];
        for (const CandidateWalk walk : {CandidateWalk::Every, CandidateWalk::Indexed}) {
            reload(drawing);
            outcome[walk == CandidateWalk::Indexed] = kvtest::run_counted([&] { return step.run(walk); });
        }
        const kvtest::WalkOutcome& every = outcome[0];
        const kvtest::WalkOutcome& indexed = outcome[1];
        EXPECT_GT(every.result, 10);
        EXPECT_GT(every.gates, 1000) << "a gate per arc and plane";
        kvtest::expect_same_outcome(indexed, every);
    }
}

// Drawings where a plane passes near a circle's centre or just inside or
// outside the circle: concentric circles with lines tangent to each and
// lines through their centre, arcs whose tangent lines meet them only at an
// end or just beyond it, circles smaller than the tolerance, and free planes
// with slanted normals. The index leaves out the planes passing nearer the
// centre than the circle; both steps leave what the walks over every plane
// leave.
TEST_F(TangentPlaneSteps, PlanesNearTheCentreAreLeftOutAsTheWalksOverEveryPlaneLeaveThem) {
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> entities;
        std::vector<std::pair<Vec3, Vec3>> planes;  // free planes made after the load: point, normal
    };
    std::vector<Case> cases;
    {
        Case c{"concentric circles with tangent lines and lines through the centre", {}, {}};
        for (int k = 0; k < 5; ++k) {
            const double r = 4.0 + 3.0 * k;
            c.entities.push_back(kvtest::circle("", "0", 50, 50, r));
            c.entities.push_back(line("", "0", 20, 50 - r, 80, 50 - r));
            c.entities.push_back(line("", "0", 50 + r, 20, 50 + r, 80));
            c.entities.push_back(line("", "0", 20, 50 - r + 1e-7, 80, 50 - r + 1e-7));
            // Within the tolerance inside and outside the circle.
            c.planes.push_back({make_vec(50, 50 + r - 5e-6, 0), make_vec(0, 1, 0)});
            c.planes.push_back({make_vec(50 - r - 5e-6, 50, 0), make_vec(1, 0, 0)});
        }
        c.entities.push_back(line("", "0", 20, 50, 80, 50));
        c.entities.push_back(line("", "0", 50, 20, 50, 80));
        c.entities.push_back(line("", "0", 20, 20, 80, 80));
        cases.push_back(c);
    }
    {
        Case c{"arcs met by their tangent lines at an end or beyond it", {}, {}};
        for (int k = 0; k < 6; ++k) {
            const double x = 40.0 * k, r = 5.0;
            c.entities.push_back(kvtest::arc("", "0", x, 0, r, 0, 90 + 30.0 * (k % 3)));
            c.entities.push_back(line("", "0", x - 10, r, x + 10, r));
            c.entities.push_back(line("", "0", x + r, -10, x + r, 10));
            c.entities.push_back(line("", "0", x - r, -10, x - r, 10));
            c.entities.push_back(line("", "0", x - 10, -r, x + 10, -r));
            c.entities.push_back(line("", "0", x - 10, 0, x + 10, 0));
        }
        cases.push_back(c);
    }
    {
        Case c{"tiny circles and slanted free planes", {}, {}};
        for (int k = 0; k < 6; ++k) {
            const double x = 30.0 * k, r = k < 3 ? 1e-7 * (k + 1) : 2.0 + k;
            c.entities.push_back(kvtest::circle("", "0", x, 0, r));
            c.entities.push_back(line("", "0", x - 10, -r, x + 10, -r));
            c.entities.push_back(line("", "0", x - 10, 0, x + 10, 0));
            c.planes.push_back({make_vec(x + 0.6 * r, 0.8 * r, 0), make_vec(3, 4, 0)});
            c.planes.push_back({make_vec(x, 0, 0), make_vec(0.6, -0.8, 0)});
            c.planes.push_back({make_vec(x + 0.3 * r, 0.4 * r, 0), make_vec(0.6, 0.8, 0)});
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto drawing = kvtest::drawing_with_centre_lines(c.entities);
        for (const Step& step : kWalkedSteps) {
            SCOPED_TRACE(step.what);
            kvtest::WalkOutcome outcome[2];
            for (const CandidateWalk walk : {CandidateWalk::Every, CandidateWalk::Indexed}) {
                reload(drawing);
                for (const auto& [point, normal] : c.planes) plane_at(point, normal);
                outcome[walk == CandidateWalk::Indexed] = kvtest::run_counted([&] { return step.run(walk); });
            }
            kvtest::expect_same_outcome(outcome[1], outcome[0]);
        }
    }
}

// A centre point on a cylinder and a plane tangent to it, both with value
// items tied to dimensions: the item of the later dimension follows the
// earlier one, an item tied to none follows the other.
class TangentPair : public TangentPlaneSteps {
protected:
    // A circle of radius 10 at (140,110), the plane of a line along its
    // bottom offset by an item from the plane through its centre, and the
    // centre of another circle made to stand on the cylinder and that plane.
    void set_up(std::int32_t plane_entity, std::int32_t radius_entity) {
        reload(kvtest::entities_drawing({kvtest::circle("C", "0", 140, 110, 10), line("L", "0", 120, 100, 160, 100),
                                         kvtest::circle("P", "0", 200, 110, 5)}));
        cylinder = arc_cylinder(arc_at(make_vec(140, 110, 0), 10));
        plane = side_of(line_from(make_vec(120, 100, 0)));
        plane_value = dimension_plane_from_plane(plane, plane_at(make_vec(140, 110, 0), Y));
        radius_value = cylinder_radius_value(cylinder);
        ASSERT_EQ(object_type(plane_value), ModelType::DIMENSION);
        set_object_entity_index(plane_value, plane_entity);
        set_object_entity_index(radius_value, radius_entity);
        point = arc_centre_point(arc_at(make_vec(200, 110, 0), 5));
        define_point_3_surfaces(point, cylinder, plane, loaded_xy_plane());
        save_all_geometry(1);
    }
    // A free item of the radius item's kind.
    ObjectRef other_item() const { return create_value_item(1, stored_value_record(radius_value)); }

    ObjectRef cylinder, plane, plane_value, radius_value, point;
};

TEST_F(TangentPair, TheLaterDimensionsItemFollowsTheEarlier) {
    struct Case {
        std::int32_t plane_entity, radius_entity;
        bool plane_follows;
    };
    const Case cases[] = {{7, 12, false}, {12, 7, true}, {0, 7, true}, {7, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plane_entity << " and " << c.radius_entity);
        set_up(c.plane_entity, c.radius_entity);
        ObjectRef q, cyl;
        EXPECT_EQ(find_tangent_surface_pair(point, &q, &cyl), 1);
        EXPECT_EQ(q.serial, plane.serial);
        EXPECT_EQ(cyl.serial, cylinder.serial);
        EXPECT_EQ(constrain_tangent_planes_to_cylinders(1), 1);
        const ObjectRef follower = c.plane_follows ? plane_value : radius_value;
        const ObjectRef leader = c.plane_follows ? radius_value : plane_value;
        EXPECT_EQ(object_construction(follower), VALUE_EQUAL);
        EXPECT_EQ(equal_value_master(follower).serial, leader.serial);
        EXPECT_EQ(is_object_defined(leader), 0);
        EXPECT_EQ(constrain_tangent_planes_to_cylinders(1), 0) << "the pair is taken";
    }
}

// An item that already follows another keeps what it follows: the plane's
// item makes the pair no candidate, a radius item that would have to follow
// is not redefined (that would drop its relation).
TEST_F(TangentPair, AnItemThatFollowsAnotherKeepsIt) {
    for (const bool plane_tied : {true, false}) {
        SCOPED_TRACE(plane_tied ? "the plane's item" : "the radius item");
        set_up(7, 12);
        const ObjectRef tied = plane_tied ? plane_value : radius_value;
        const ObjectRef master = other_item();
        ASSERT_EQ(link_equal_value(1, tied, tied, master), 1);
        ObjectRef q, cyl;
        EXPECT_EQ(find_tangent_surface_pair(point, &q, &cyl), plane_tied ? 0 : 1);
        EXPECT_EQ(q.serial, plane.serial) << "found all the same";
        EXPECT_EQ(constrain_tangent_planes_to_cylinders(1), 0);
        EXPECT_EQ(equal_value_master(tied).serial, master.serial);
        EXPECT_EQ(is_object_defined(plane_tied ? radius_value : plane_value), 0);
    }
}

}  // namespace
}  // namespace kv::test
