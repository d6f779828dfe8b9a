// ads_trans: world <-> object system round trips for many extrusion
// directions (both sides of the arbitrary-axis threshold), the UCS from its
// system variables, and displacements that ignore the origin.
#include "host/units/coordinates.h"
#include "ads.h"
#include "host/sysvars/sysvar_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

resbuf code(short c) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = c;
    return rb;
}

resbuf normal(double x, double y, double z) {
    resbuf rb{};
    rb.restype = RT3DPOINT;
    rb.resval.rpoint[0] = x;
    rb.resval.rpoint[1] = y;
    rb.resval.rpoint[2] = z;
    return rb;
}

TEST(Trans, WorldObjectWorldRoundTrips) {
    const double t = 1.0 / 64.0;
    const double normals[][3] = {
        {0, 0, 1},
        {0, 0, -1},
        {1, 0, 0},
        {0, 1, 0},
        {-1, 0, 0},
        {1, 1, 1},
        {t * 0.999, 0, 1},
        {t * 1.01, 0, 1},
        {0, t * 0.999, 1},
        {0, t, 1},
        {t * 0.5, -t * 0.5, -1},
        {3, -4, 0.001},
        {1e-9, 1e-9, 5},
    };
    const ads_point pt = {12.5, -3.25, 7.0};
    resbuf world = code(0);
    for (const auto& n : normals) {
        resbuf ocs = normal(n[0], n[1], n[2]);
        for (int disp = 0; disp <= 1; ++disp) {
            ads_point o, back;
            ASSERT_EQ(ads_trans(pt, &world, &ocs, disp, o), RTNORM);
            ASSERT_EQ(ads_trans(o, &ocs, &world, disp, back), RTNORM);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], pt[i], 1e-12) << n[0] << "," << n[1] << "," << n[2];
            // The object Z coordinate is the elevation along the normal.
            double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            EXPECT_NEAR(o[2], (pt[0] * n[0] + pt[1] * n[1] + pt[2] * n[2]) / len, 1e-12);
        }
    }
}

TEST(Trans, ArbitraryAxisRuleChoosesTheXAxis) {
    // Near the world Z axis the object X axis comes from world Y x N, else
    // from world Z x N.
    EXPECT_NEAR(host::ocs_frame({0, 0, 1}).x_axis.x, 1.0, 1e-15);
    EXPECT_NEAR(host::ocs_frame({0, 0, -1}).x_axis.x, -1.0, 1e-15);
    EXPECT_NEAR(host::ocs_frame({1, 0, 0}).x_axis.y, 1.0, 1e-15);
    // The threshold is measured on the unit normal: x = 1/64 with z = 1 is
    // still below it after normalising, 1.01/64 is not.
    EXPECT_NEAR(host::ocs_frame({1.0 / 64.0, 0, 1}).x_axis.y, 0.0, 1e-12);
    const host::Frame just_over = host::ocs_frame({1.01 / 64.0, 0, 1});
    EXPECT_NEAR(just_over.x_axis.x, 0.0, 1e-12);
    EXPECT_GT(just_over.x_axis.y, 0.99);
    // A zero extrusion is world +Z: the object system is the world.
    resbuf zero = normal(0, 0, 0), world = code(0);
    ads_point p = {1, 2, 3}, r;
    ASSERT_EQ(ads_trans(p, &world, &zero, 0, r), RTNORM);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i], p[i]);
    resbuf not_finite = normal(0, 0, std::nan(""));
    EXPECT_EQ(ads_trans(p, &world, &not_finite, 0, r), RTERROR);
    resbuf bad = code(7);
    EXPECT_EQ(ads_trans(p, &world, &bad, 0, r), RTERROR);
}

TEST(Trans, UcsFromItsVariablesAndDisplacements) {
    host::sysvars_reset();
    host::sysvar_put("UCSORG", host::VarValue::of_point(10, 20, 0));
    host::sysvar_put("UCSXDIR", host::VarValue::of_point(0, 1, 0));
    host::sysvar_put("UCSYDIR", host::VarValue::of_point(-1, 0, 0));
    resbuf world = code(0), ucs = code(1);
    ads_point origin = {0, 0, 0}, r;
    ASSERT_EQ(ads_trans(origin, &ucs, &world, 0, r), RTNORM);
    EXPECT_NEAR(r[0], 10, 1e-12);
    EXPECT_NEAR(r[1], 20, 1e-12);
    ASSERT_EQ(ads_trans(origin, &ucs, &world, 1, r), RTNORM);  // a zero displacement stays zero
    EXPECT_NEAR(std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]), 0.0, 1e-15);
    ads_point p = {1, 0, 0};
    ASSERT_EQ(ads_trans(p, &ucs, &world, 0, r), RTNORM);
    EXPECT_NEAR(r[0], 10, 1e-12);
    EXPECT_NEAR(r[1], 21, 1e-12);
    ads_point w = {10, 21, 5};
    ASSERT_EQ(ads_trans(w, &world, &ucs, 0, r), RTNORM);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[1], 0, 1e-12);
    EXPECT_NEAR(r[2], 5, 1e-12);
    host::sysvars_reset();
}

}  // namespace

namespace {

// The text box is characters x height x width factor, control codes
// counting as one character each.
TEST(TextBox, DeterministicWidthModel) {
    struct Case {
        const char* text;
        double height;
        double width;
        double expect_x;
    };
    const Case cases[] = {
        {"ABCD", 2.0, 1.0, 8.0},
        {"ABCD", 2.0, 0.5, 4.0},
        {"10%%d", 1.0, 1.0, 3.0},
        {"", 1.0, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        resbuf* list = ads_buildlist(RTDXF0, "TEXT", 1, c.text, 40, c.height, 41, c.width, 0);
        ads_point lo, hi;
        ASSERT_EQ(ads_textbox(list, lo, hi), RTNORM) << c.text;
        EXPECT_DOUBLE_EQ(lo[0], 0.0);
        EXPECT_DOUBLE_EQ(hi[0], c.expect_x) << c.text;
        EXPECT_DOUBLE_EQ(hi[1], c.height) << c.text;
        ads_relrb(list);
    }
    resbuf* no_text = ads_buildlist(RTDXF0, "TEXT", 40, 1.0, 0);
    ads_point lo, hi;
    EXPECT_EQ(ads_textbox(no_text, lo, hi), RTERROR);
    ads_relrb(no_text);
}

// An entity name selects that entity's object system from its 210 group.
TEST(Trans, EntityObjectSystem) {
    const double n[3] = {0.0, 0.0, -1.0};
    const double c[3] = {2.0, 3.0, 0.0};
    resbuf* circle = ads_buildlist(RTDXF0, "CIRCLE", 8, "0", 10, c, 40, 1.0, 210, n, 0);
    ASSERT_EQ(ads_entmake(circle), RTNORM);
    ads_relrb(circle);
    resbuf ent{};
    ent.restype = RTENAME;
    ASSERT_EQ(ads_entlast(ent.resval.rlname), RTNORM);
    resbuf world{};
    world.restype = RTSHORT;
    world.resval.rint = 0;
    ads_point p = {2, 3, 0}, w;
    ASSERT_EQ(ads_trans(p, &ent, &world, 0, w), RTNORM);
    // A downward normal mirrors the object X axis: (2, 3) lies at (-2, 3).
    EXPECT_NEAR(w[0], -2.0, 1e-12);
    EXPECT_NEAR(w[1], 3.0, 1e-12);
    ads_name bogus = {0x7fff, 0x7fff};
    ent.resval.rlname[0] = bogus[0];
    ent.resval.rlname[1] = bogus[1];
    EXPECT_EQ(ads_trans(p, &ent, &world, 0, w), RTERROR);
}

// The object system of an entity is the one its own list names: the
// extrusion ads_entget reports (world Z where the list has none), however
// the entity carries it; an erased entity names none.
TEST(Trans, EntityObjectSystemIsTheExtrusionEntgetReports) {
    const double tilted[3] = {0.3, -0.4, 0.866};
    const double down[3] = {0.0, 0.0, -1.0};
    const double at[3] = {1.0, 2.0, 0.0};
    const double to[3] = {4.0, 6.0, 0.0};
    struct Case {
        const char* what;
        resbuf* list;
    };
    const Case cases[] = {
        {"circle, tilted", ads_buildlist(RTDXF0, "CIRCLE", 8, "0", 10, at, 40, 1.0, 210, tilted, 0)},
        {"line without extrusion", ads_buildlist(RTDXF0, "LINE", 8, "0", 10, at, 11, to, 0)},
        {"lightweight polyline, turned over",
         ads_buildlist(RTDXF0, "LWPOLYLINE", 100, "AcDbEntity", 8, "0", 100, "AcDbPolyline", 90, 2, 70, 0, 10, at, 10,
                       to, 210, down, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ads_entmake(c.list), RTNORM);
        ads_relrb(c.list);
        resbuf ent{};
        ent.restype = RTENAME;
        ASSERT_EQ(ads_entlast(ent.resval.rlname), RTNORM);
        resbuf* got = ads_entget(ent.resval.rlname);
        ASSERT_NE(got, nullptr);
        resbuf named = normal(0, 0, 1);
        for (const resbuf* rb = got; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 210) named = normal(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        ads_relrb(got);
        const resbuf world = code(0);
        const ads_point p = {2.5, -1.0, 0.75};
        ads_point by_entity, by_normal;
        ASSERT_EQ(ads_trans(p, &ent, &world, 0, by_entity), RTNORM);
        ASSERT_EQ(ads_trans(p, &named, &world, 0, by_normal), RTNORM);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(by_entity[i], by_normal[i]) << i;
        ASSERT_EQ(ads_entdel(ent.resval.rlname), RTNORM);
        EXPECT_EQ(ads_trans(p, &ent, &world, 0, by_entity), RTERROR);
    }
}

}  // namespace
