// The part origin: its point on three axis planes, the planes it reuses, and
// the load step reading the PORIGIN definition or the picked point.
#include "drawing/origin/part_origin.h"

#include "drawing/services.h"
#include "foundation/geometry/plane_geometry.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "host/session/session.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using kvtest::dxf_text;

// A drawing whose BLOCKS section holds a PORIGIN definition with its POINT
// at the place given; no definition when `with_origin` is false.
std::string origin_drawing(bool with_origin, Vec3 at) {
    // The same coordinates serve as the block's base point and as its POINT, so a test can later
    // move one and see which of them a reader takes.
    const kvtest::Groups place{{10, kvtest::number(at.x)}, {20, kvtest::number(at.y)}, {30, kvtest::number(at.z)}};
    // Layer 0 is declared first because the block and its POINT refer to it by name.
    kvtest::Groups g{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},   {2, "LAYER"}, {70, "1"},
                     {0, "LAYER"},   {2, "0"},      {70, "0"},      {62, "7"},    {6, "CONTINUOUS"},
                     {0, "ENDTAB"},  {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}};
    if (with_origin) {
        g.insert(g.end(), {{0, "BLOCK"}, {8, "0"}, {2, "PORIGIN"}, {70, "0"}});
        g.insert(g.end(), place.begin(), place.end());
        g.insert(g.end(), {{3, "PORIGIN"}, {0, "POINT"}, {8, "0"}});
        g.insert(g.end(), place.begin(), place.end());
        g.insert(g.end(), {{0, "ENDBLK"}, {8, "0"}});
    }
    // The ENTITIES section stays empty, so the drawing itself has nothing in it beside the
    // definition.
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});
    return dxf_text(g);
}

class PartOrigin : public ObjectTest {
protected:
    // The host's console, session and drawing are set up before the model, and the drawing
    // services are uninstalled last so that no hook from an earlier test answers.
    void SetUp() override {
        host::console_reset();
        host::console_set_batch(true);
        host::install_session();
        host::new_session_drawing();
        ObjectTest::SetUp();
        uninstall_drawing_services();
        set_registry_current_model(1);  // as the load's model initialisation leaves it
    }
    void TearDown() override {
        uninstall_drawing_services();
        ObjectTest::TearDown();
        host::console_reset();
    }
    // A failed ASSERT in here leaves this helper but not the calling test, which would go on with
    // the drawing it had before. On success the session takes over ownership of the loaded
    // database.
    static void open(bool with_origin, Vec3 at = {}) {
        auto loaded = host::Database::load(origin_drawing(with_origin, at));
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::use_session_drawing(std::move(loaded.db));
    }
    static Vec3 at(ObjectRef point) {
        Vec3 p{};
        get_point(&point, &p);
        return p;
    }
    static PlaneValue plane_of(ObjectRef plane) {
        PlaneValue v{};
        get_plane(&plane, &v);
        return v;
    }
};

TEST_F(PartOrigin, APointOnAxisPlanesStandsOnThreePlanesThroughIt) {
    const Vec3 p = make_vec(3, 4, 1);
    const ObjectRef point = make_point_on_axis_planes(p);
    expect_near(p, at(point));
    ObjectRef s[3];
    point_surfaces(point, &s[0], &s[1], &s[2]);
    const Vec3 normals[3] = {X, Y, Z};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(object_type(s[i]), ModelType::PLANE);
        const PlaneValue v = plane_of(s[i]);
        // A plane's normal may point either way along its axis, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::fabs(vec_dot(v.direction, normals[i])), 1.0, 1e-12);
        // The right direction is not enough: a plane through another point would also pass the
        // check above.
        EXPECT_NEAR(signed_plane_distance(p, v.point, v.direction), 0.0, 1e-12);
    }
}

TEST_F(PartOrigin, ExistingAxisPlanesAreReusedButNotTheReferencePlanes) {
    // The model's reference planes pass through (0,0,0) normal to the axes.
    const ObjectRef side = plane_at(O, Y);
    const ObjectRef point = make_point_on_axis_planes(O);
    ObjectRef s[3];
    point_surfaces(point, &s[0], &s[1], &s[2]);
    // Surfaces come in the order X, Y, Z, so the existing plane normal to Y must appear in slot 1.
    EXPECT_EQ(s[1].serial, side.serial);
    for (const ObjectRef& plane : s) {
        // The reference planes would fit a point at (0, 0, 0) exactly, so geometry cannot tell
        // them from planes of the part; the flag and the serial number do.
        EXPECT_EQ(is_model_reference_plane(plane), 0) << plane.serial;
        EXPECT_GE(plane.serial, 5);
    }
}

TEST_F(PartOrigin, TheRelationAttachesThePointInAxisOrder) {
    // Static, since the hook below captures nothing; cleared because the list would keep its
    // entries if the test ran again in the same process.
    static std::vector<std::int32_t> sites;
    sites.clear();
    // Takes the place of the attaching relation and answers 1 for success, so that the call goes
    // on through all three planes.
    part_origin_services().attach_point_to_surface = [](std::int32_t site, std::int32_t check, ObjectRef, ObjectRef) {
        EXPECT_EQ(check, 0);
        sites.push_back(site);
        return 1;
    };
    make_point_on_axis_planes(O);
    // The site numbers show the order: 151 for the first axis plane, then 152 and 153.
    EXPECT_EQ(sites, (std::vector<std::int32_t>{151, 152, 153}));
}

TEST_F(PartOrigin, TheLoadTakesTheDefinitionsPointAndRecordsIt) {
    open(true, make_vec(7, 2, 0));
    Vec3 stored{};
    ads_name entity{0, 0};
    // Receives the name of the POINT inside the definition, which the load's record must carry as
    // well.
    ASSERT_EQ(find_porigin_point(&stored, entity), 1);
    expect_near(make_vec(7, 2, 0), stored);

    ASSERT_EQ(load_part_origin(), 1);
    const ObjectRef origin = first_origin().point;
    expect_near(make_vec(7, 2, 0), at(origin));
    // The load makes a single record for the origin, so its index is 1 in the checks that follow.
    ASSERT_EQ(entity_count(), 1);
    const EntityRecord* r = entity_record(1);
    EXPECT_EQ(r->kind, EntityKind::PART_ORIGIN);
    EXPECT_EQ(r->object.serial, origin.serial);
    EXPECT_EQ(r->entity_name.words[0], entity[0]);
    // The link back from the object to its record is set too, not just the object held in the
    // record.
    EXPECT_EQ(object_entity_index(origin), 1);
    expect_near(make_vec(7, 2, 0), r->points[0]);
    // The second point of the record holds a direction, the Z axis, and not a place.
    expect_near(Z, r->points[1]);
}

TEST_F(PartOrigin, APickedOriginWinsOverTheDefinition) {
    open(true, make_vec(7, 2, 0));
    // Answering 1 says that a point was picked; the definition at (7, 2, 0) is still in the
    // drawing and has to lose.
    command_services().get_picked_origin = [](Vec3* p) {
        *p = make_vec(1, 1, 0);
        return 1;
    };
    ASSERT_EQ(load_part_origin(), 1);
    expect_near(make_vec(1, 1, 0), at(first_origin().point));
    // The origin record is made here as well, although the position came from the pick.
    EXPECT_EQ(entity_count(), 1);
}

TEST_F(PartOrigin, WithoutADefinitionTheOriginIsAtZeroWithNoRecord) {
    open(false);
    Vec3 stored = make_vec(5, 5, 5);
    // Starts with non-zero words so that the check below sees the name being cleared when no
    // definition is found.
    ads_name entity{3, 3};
    EXPECT_EQ(find_porigin_point(&stored, entity), 0);
    EXPECT_EQ(entity[0], 0);
    // A missing definition is no failure: the load still answers 1 and makes a point at zero, but
    // it adds no record because there is no entity to name.
    ASSERT_EQ(load_part_origin(), 1);
    expect_near(O, at(first_origin().point));
    EXPECT_EQ(entity_count(), 0);
}

// The layer of the definition's first entity.
std::string porigin_layer() {
    Vec3 stored{};
    ads_name entity{0, 0};
    if (find_porigin_point(&stored, entity) == 0) return "";
    // ads_entget hands over a list that the caller must release; the layer name is copied into a
    // std::string before that happens.
    resbuf* data = ads_entget(entity);
    std::string layer;
    for (const resbuf* rb = data; rb != nullptr; rb = rb->rbnext) {
        // Group code 8 holds the layer name in DXF data.
        if (rb->restype == 8) layer = rb->resval.rstring;
    }
    ads_relrb(data);
    return layer;
}

void layer_command(const char* option, const char* names) {
    // The empty string is the extra Enter that ends the LAYER command, which otherwise keeps
    // asking for options. RTNONE closes the argument list.
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, option, RTSTR, names, RTSTR, "", RTNONE), RTNORM);
}

TEST_F(PartOrigin, TheBlockIsMadeWhereThereIsNoneAndTheNextLoadReadsIt) {
    open(false);
    make_part_origin_block(make_vec(4, 5, 0));
    Vec3 stored{};
    ads_name entity{0, 0};
    ASSERT_EQ(find_porigin_point(&stored, entity), 1);
    expect_near(make_vec(4, 5, 0), stored);
    // The POINT went into the definition: the drawing itself is empty.
    ads_name first{0, 0};
    // With a null first argument ads_entnext looks for the first entity of the drawing, so any
    // answer but RTNORM means there is none.
    EXPECT_NE(ads_entnext(nullptr, first), RTNORM);
}

TEST_F(PartOrigin, TheBlocksPointMovesToTheOrigin) {
    open(true, make_vec(7, 2, 0));
    make_part_origin_block(make_vec(-1, 3, 0));
    Vec3 stored{};
    ads_name entity{0, 0};
    ASSERT_EQ(find_porigin_point(&stored, entity), 1);
    expect_near(make_vec(-1, 3, 0), stored);
    // Moving the POINT must leave its other data alone, here its layer.
    EXPECT_EQ(porigin_layer(), "0");
}

// The end of a model command moves only the definition's POINT; the block's
// base point stays where it was. Every later reader of the origin takes the
// POINT.
TEST_F(PartOrigin, EveryUserOfTheOriginSeesTheMovedPoint) {
    open(true, make_vec(7, 2, 0));
    // The position is read once before the move, so a value kept from that first reading would
    // show up in the check after it.
    expect_near(make_vec(7, 2, 0), part_origin_position());
    make_part_origin_block(make_vec(-1, 3, 0));
    const Vec3 moved = make_vec(-1, 3, 0);

    expect_near(moved, part_origin_position());
    ASSERT_EQ(load_part_origin(), 1);
    expect_near(moved, at(first_origin().point));
    expect_near(moved, entity_record(1)->points[0]);

    // The origin frame of the load stands on the moved point.
    const ObjectRef xy = plane_at(O, Z);
    // The frame is set from a plane through (0, 0, 0), yet both axes must start at (-1, 3, 0): the
    // plane does not supply the start point.
    set_origin_frame(xy);
    expect_near(moved, extent_frames().u.point);
    expect_near(moved, extent_frames().v.point);
}

// Planes that meet in no single point make no origin point: here an angle
// tolerance that takes every direction for parallel finds the one plane
// through the origin for all three axes.
TEST_F(PartOrigin, PlanesThatMeetInNoPointMakeNoOrigin) {
    open(true, make_vec(7, 2, 0));
    const ObjectRef side = plane_at(make_vec(7, 2, 0), X);
    // Serial numbers below 5 are kept apart from the part's planes in these tests, so the plane
    // made here is one that may be reused.
    ASSERT_GE(side.serial, 5);
    // A sine is at most 1, so with a limit of 2 even perpendicular directions count as parallel.
    // The plane normal to X is then found for Y and Z too, and three times the same plane meets in
    // no single point.
    active_tolerances().angle_sine = 2.0;
    const std::int32_t before = registry_used();
    EXPECT_EQ(make_point_on_axis_planes(make_vec(7, 2, 0)).serial, 0);
    EXPECT_EQ(registry_used(), before) << "no point was made";
    // The load passes the failure on: it answers 0, leaves the first origin null and adds no
    // record, even though the definition was found in the drawing.
    EXPECT_EQ(load_part_origin(), 0);
    EXPECT_EQ(first_origin().point.serial, 0);
    EXPECT_EQ(entity_count(), 0);
}

TEST_F(PartOrigin, NothingIsMadeOrMovedWhenEveryLayerIsLocked) {
    open(false);
    layer_command("_LOCK", "*");
    make_part_origin_block(make_vec(4, 5, 0));
    Vec3 stored{};
    ads_name entity{0, 0};
    EXPECT_EQ(find_porigin_point(&stored, entity), 0);

    // The second half starts from a drawing that has the block, so it tests the move, while the
    // first half tested the making. The POINT must still be at (7, 2, 0).
    open(true, make_vec(7, 2, 0));
    layer_command("_LOCK", "*");
    make_part_origin_block(make_vec(4, 5, 0));
    ASSERT_EQ(find_porigin_point(&stored, entity), 1);
    expect_near(make_vec(7, 2, 0), stored);
}

}  // namespace
}  // namespace kv::test
