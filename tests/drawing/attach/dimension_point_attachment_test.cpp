// Dimension points attached to the planes they measure: the sites and
// checks by the kind of dimension, the halves that are skipped, a measured
// point following its plane when the plane's offset changes, the user-break
// gate's answer, and the slot of the point surfaces.
#include "drawing/attach/dimension_point_attachment.h"

#include "drawing/attach/point_attachment.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "drawing/services.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/point_objects.h"
#include "model/services/drawing_services.h"
#include "tests/support/drawing/attachment_fixture.h"
#include "tests/support/model/value_change.h"

namespace kv::test {
namespace {

constexpr double kUp = kAttachUp;

class DimensionPointAttachment : public AttachmentTest {
protected:
    void TearDown() override {
        set_abort_flag(0);
        set_breaks_allowed(0);
        AttachmentTest::TearDown();
    }

    // A dimension record measuring from the plane x = 0 (its point 1 at
    // x = off1) to the plane x = 50 (its point 2 at x = 50 + off2).
    struct Record {
        ObjectRef surface_1, surface_2, point_1, point_2;
    };
    static Record add_dimension(std::int32_t type, double off1, double off2) {
        Record d{plane_at(O, X), plane_at(make_vec(50, 0, 0), X), point_at(make_vec(off1, 10, 0)),
                 point_at(make_vec(50 + off2, 10, 0))};
        const std::int32_t i = add_entity(EntityName{});
        EntityRecord* r = entity_record(i);
        set_entity_kind(i, EntityKind::DIMENSION);
        r->dimension().dimension_type = type;
        r->surface_1 = d.surface_1;
        r->surface_2 = d.surface_2;
        r->dimension().point_1 = d.point_1;
        r->dimension().point_2 = d.point_2;
        return d;
    }
    static bool on(ObjectRef point, ObjectRef surface) { return find_member(point, surface) > 0; }
};

// Each point off its plane by twice the length tolerance: only the checked
// halves refuse it.
TEST_F(DimensionPointAttachment, TheKindOfDimensionGivesTheChecks) {
    struct Case {
        std::int32_t type;
        bool first, second;
    };
    const Case cases[] = {
        {0, false, true},   {1, false, true},  {128, false, true},  {129, false, true},   // linear, aligned
        {2, false, false},  {5, false, false}, {130, false, false}, {133, false, false},  // angular
        {6, true, true},    {70, true, true},  {134, true, true},   {198, true, true},    // ordinate
        {3, false, false},  {4, false, false}, {131, false, false}, {132, false, false},  // diameter, radius
        {-1, false, false},                                                               // no dimension
    };
    for (const Case& c : cases) {
        const Record d = add_dimension(c.type, 2 * kUp, 2 * kUp);
        const Record near = add_dimension(c.type, 0.5 * kUp, 0.5 * kUp);
        EXPECT_EQ(attach_dimension_points_to_planes(), 0);
        EXPECT_EQ(on(d.point_1, d.surface_1), c.first) << c.type;
        EXPECT_EQ(on(d.point_2, d.surface_2), c.second) << c.type;
        // Near enough, every kind that measures between planes attaches both.
        const bool measures = c.type != -1 && (c.type & ~128) != 3 && (c.type & ~128) != 4;
        EXPECT_EQ(on(near.point_1, near.surface_1), measures) << c.type;
        EXPECT_EQ(on(near.point_2, near.surface_2), measures) << c.type;
    }
}

// The angular sites give no fourth plane to a point already on three
// surfaces; a cylinder for a surface, or a missing point, skips its half.
TEST_F(DimensionPointAttachment, HalvesThatAreSkipped) {
    const Record angular = add_dimension(2, 0, 0);
    for (const ObjectRef s : {plane_at(make_vec(0, 10, 0), Y), plane_at(make_vec(0, 0, 0), make_vec(1, 1, 0))})
        attach_point_to_surface(501, 0, angular.point_1, s);
    ASSERT_EQ(member_count(angular.point_1), 3);
    const Record on_cylinder = add_dimension(0, 0, 0);
    const ObjectRef hole = cylinder_at(make_vec(-5, 10, 0), 5);
    entity_record(entity_count())->surface_1 = hole;
    const Record no_point = add_dimension(0, 0, 0);
    entity_record(entity_count())->dimension().point_1 = ObjectRef{};
    EXPECT_EQ(attach_dimension_points_to_planes(), 0);
    EXPECT_FALSE(on(angular.point_1, angular.surface_1)) << "a fourth plane";
    EXPECT_TRUE(on(angular.point_2, angular.surface_2));
    EXPECT_FALSE(on(on_cylinder.point_1, hole));
    EXPECT_EQ(member_count(on_cylinder.point_1), 0);
    EXPECT_TRUE(on(on_cylinder.point_2, on_cylinder.surface_2));
    EXPECT_EQ(member_count(no_point.point_1), 0);
    EXPECT_TRUE(on(no_point.point_2, no_point.surface_2));
}

// A point that stands on a fillet's plane (feature mark 3) is where the
// fillet's construction put it, at the radius from the line: a dimension to
// that line's plane leaves it there. Other marks do not hold it.
TEST_F(DimensionPointAttachment, APointPlacedByAFilletIsLeftOnItsOwnPlanes) {
    struct Case {
        const char* what;
        std::int32_t mark;  // on the plane the point already stands on; 0: none
        bool attached;
    };
    const Case cases[] = {
        {"no feature", 0, true},
        {"a fillet's plane", 3, false},
        {"another feature's plane", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record d = add_dimension(0, 0, -5);
        const ObjectRef own = plane_at(make_vec(45, 0, 0), X);
        if (c.mark != 0) set_feature_mark(own, 1, c.mark);
        attach_point_to_surface(905, 1, d.point_2, own);
        ASSERT_TRUE(on(d.point_2, own));
        EXPECT_EQ(attach_dimension_points_to_planes(), 0);
        EXPECT_EQ(on(d.point_2, d.surface_2), c.attached);
        EXPECT_TRUE(on(d.point_1, d.surface_1));
    }
}

// A linear dimension from x = 0 to x = 50, the second plane an offset of the
// first by a distance item: the item 80 moves the measured point with it.
TEST_F(DimensionPointAttachment, AMeasuredPointFollowsItsPlane) {
    const Record d = add_dimension(0, 0, 0);
    const ObjectRef distance = value_item(50);
    ASSERT_EQ(define_offset_plane(3, d.surface_2, d.surface_1, distance), 1);
    EXPECT_EQ(attach_dimension_points_to_planes(), 0);
    ASSERT_TRUE(on(d.point_2, d.surface_2));
    record_warning(0, ObjectRef{}, 0.0);
    init_model_objects();
    save_all_geometry(1);
    EXPECT_EQ(change_value(distance, 80.0), 0);
    const Vec3 p = stored_point(d.point_2);
    EXPECT_NEAR(p.x, 80.0, 1e-9);
    EXPECT_NEAR(p.y, 10.0, 1e-9);
    EXPECT_NEAR(stored_point(d.point_1).x, 0.0, 1e-9);
}

TEST_F(DimensionPointAttachment, AUserBreakIsAnsweredBeforeAnyRecord) {
    EXPECT_EQ(attach_dimension_points_to_planes(), 0) << "an empty table";
    const Record d = add_dimension(6, 0, 0);
    set_breaks_allowed(1);
    set_abort_flag(1);
    EXPECT_EQ(attach_dimension_points_to_planes(), 1);
    EXPECT_EQ(member_count(d.point_1), 0);
    EXPECT_EQ(member_count(d.point_2), 0);
}

TEST_F(DimensionPointAttachment, ThePointSurfacesAttachThroughItAfterAReset) {
    point_surface_services().attach_dimension_points_to_planes = [] { return std::int32_t{1}; };
    uninstall_drawing_services();
    EXPECT_EQ(point_surface_services().attach_dimension_points_to_planes, &attach_dimension_points_to_planes);
}

}  // namespace
}  // namespace kv::test
