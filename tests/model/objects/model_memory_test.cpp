// A model of every object type built, saved, changed, regenerated and freed
// leaves no block allocated at any call site.
#include <gtest/gtest.h>

#include <string>

#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/spline_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// The per-site figures since `before`, one line per site that was used:
// "site granted released". Blocks are released under the id of the code
// that frees them, so a site's own lines need not balance; the totals must.
std::string site_report(const MemorySiteStats* before, std::int64_t* allocated, std::int64_t* released) {
    std::string report;
    *allocated = *released = 0;
    for (SiteId site = 1; site < 10000; ++site) {
        const MemorySiteStats s = mem_site_stats(site);
        const std::int64_t granted = s.granted - before[site].granted;
        const std::int64_t given_back = s.released - before[site].released;
        if (granted == 0 && given_back == 0) continue;
        report += std::to_string(site) + " " + std::to_string(granted) + " " + std::to_string(given_back) + "\n";
        // A resize (the 4000 ids) hands back the block it was given.
        if (site < 4000 || site >= 5000) *allocated += granted;
        *released += given_back;
    }
    return report;
}

TEST(ModelMemory, EveryTypeBuiltAndFreedLeavesNothingAllocated) {
    start_from_module_load();
    static MemorySiteStats before[10000];
    for (SiteId site = 1; site < 10000; ++site) before[site] = mem_site_stats(site);
    const std::int64_t live = mem_live_blocks();

    ObjectTest::start_model();
    set_registry_current_model(1);
    const ObjectRef base = plane_at(O, X);
    const ObjectRef top = plane_at(Vec3{0, 10, 0}, Y);
    const ObjectRef width = value_item(20);
    const ObjectRef side = plane_at(Vec3{20, 0, 0}, X);
    define_offset_plane(3, side, base, width);
    const ObjectRef corner = create_point(1, Vec3{20, 10, 0});
    define_point_3_surfaces(corner, side, top, ObjectRef{});
    const ObjectRef origin = create_point(1, O);
    const ObjectRef edge = create_line(1, LineValue{O, {20, 10, 0}});
    define_two_point_line(edge, origin, corner);
    const ObjectRef hole = create_circle_item(1, arc_from_circle(Vec3{5, 5, 0}, Z, 2));
    (void)hole;
    CylinderRecord c = empty_cylinder_record();
    c.radius1 = c.radius2 = 2;
    c.axis = Axis{{5, 5, 0}, Z};
    create_cylinder(1, c);
    CurveRecord curve;
    curve_clear(&curve);
    for (Vec3 p : {O, Vec3{10, 4, 0}, Vec3{20, 10, 0}}) curve_append_point(p, &curve);
    const ObjectRef spline = create_spline(1, curve);
    set_object_bit7(spline, 1);
    define_spline(spline, origin, corner);
    const ObjectRef chain = create_curves(1);
    curves_add_line(chain, LineValue{O, {1, 0, 0}});
    curves_add_arc(chain, arc_from_circle(Vec3{3, 0, 0}, Z, 1));
    curves_copy_members(chain, curve);
    curve_free(&curve);
    define_curves_anchor(chain, corner);
    make_entlist_object(1);

    save_all_geometry(1);
    ValueRecord wider = default_value_record();
    get_dimension_value(const_cast<ObjectRef*>(&width), &wider);
    wider.value = wider.secondary_value = 30;
    ObjectRef key = width;
    set_dimension_value(&key, &wider);
    init_model_objects();
    EXPECT_NEAR(eval_point(corner).x, 30, 1e-9) << "the change went through the model";
    restore_all_geometry();
    init_model_objects();

    start_from_module_load();
    std::int64_t allocated = 0;
    std::int64_t released = 0;
    const std::string report = site_report(before, &allocated, &released);
    EXPECT_GT(allocated, 100) << "every type allocated its blocks";
    EXPECT_EQ(allocated, released) << report;
    EXPECT_EQ(mem_live_blocks(), live) << report;
}

}  // namespace
}  // namespace kv::test
