// Value tables: the shared slot rules, hints, failed growth, the per-table
// differences, and the save-all / restore-all round trip of every table.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "foundation/geometry/plane_geometry.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Objects are made in a freshly initialised model, their values are put into the tables reached
// through value_tables(), and everything is read back through object references. A reference
// carries a serial for identity and a store hint for its slot; a lookup tries the hint and falls
// back on the identity. Table entries hold a current and a saved value, which saving and restoring
// copy between. The last tests treat the point table as the authority: they walk its slots in
// order and require the faster searches to name the same serial.
class ValueTableTest : public ModelTest {
protected:
    // add_point writes the slot into the reference it is given, so the returned copy already
    // carries a valid store hint. The check is EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    ObjectRef point_with(double x) {
        ObjectRef ref = make_object(ModelType::POINT);
        const Vec3 v{x, 0, 0};
        EXPECT_EQ(add_point(&ref, &v), 1);
        return ref;
    }
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
    }
};

TEST_F(ValueTableTest, SlotsGrowByTenAndFreedSlotsWaitUntilFull) {
    std::vector<ObjectRef> refs;
    for (int i = 0; i < 10; ++i) refs.push_back(point_with(i));
    EXPECT_EQ(value_tables().points.capacity(), 10);
    // A copy is deleted so that refs[2] keeps the old serial and hint for the lookup at the end.
    ObjectRef third = refs[2];
    ASSERT_EQ(delete_point_value(&third), 1);
    // Ten of ten slots have been handed out, so there is no room above the count and the freed
    // slot 3 is taken. The registry entry has to name the same slot as the reference.
    const ObjectRef reused = point_with(99);
    EXPECT_EQ(reused.store_hint, 3);
    EXPECT_EQ(registry_entry(reused.registry_hint)->name.store_slot, 3);
    // No freed slot is left now, so this add must grow the table from 10 to 20.
    const ObjectRef eleventh = point_with(100);
    EXPECT_EQ(eleventh.store_hint, 11);
    EXPECT_EQ(value_tables().points.capacity(), 20);
    // Slot 5 becomes free while slots 12 to 20 are still unused, which separates the two sources
    // of room: the next point goes to 12.
    ObjectRef fifth = refs[4];
    delete_point_value(&fifth);
    EXPECT_EQ(point_with(101).store_hint, 12) << "room above the count comes first";
    // Without hints a key is found by identity, also in a reused slot.
    const auto bare = [](ObjectRef r) { return ObjectRef{r.model, r.serial, 0, 0, 0}; };
    EXPECT_EQ(find_point_slot(bare(reused)), 3);
    EXPECT_EQ(find_point_slot(bare(refs[9])), refs[9].store_hint);
    // Slot 3 is occupied again, but by another serial, so the deleted point must not be found
    // there.
    EXPECT_EQ(find_point_slot(bare(refs[2])), -1);
    EXPECT_EQ(find_point_slot(bare(refs[4])), -1);
}

TEST_F(ValueTableTest, FailedGrowthLeavesTheTableAsItWas) {
    std::vector<ObjectRef> refs;
    for (int i = 0; i < 10; ++i) refs.push_back(point_with(i));
    // The refusal is installed only after ten points have filled the table, so the next add has to
    // ask for memory to grow. It matches a single site, which lets make_object below still
    // succeed.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4028; });
    ObjectRef extra = make_object(ModelType::POINT);
    const Vec3 v{5, 5, 5};
    EXPECT_EQ(add_point(&extra, &v), 0);
    EXPECT_EQ(value_tables().points.capacity(), 10);
    EXPECT_EQ(value_tables().points.count(), 10);
    // Every old point is read back, since a growth that gave up its old block before getting the
    // new one would lose them.
    for (int i = 0; i < 10; ++i) {
        Vec3 out{};
        ASSERT_EQ(get_point(&refs[static_cast<std::size_t>(i)], &out), 1);
        EXPECT_EQ(out.x, i);
    }
}

TEST_F(ValueTableTest, LookupsTryTheHintAndWriteTheSlotBack) {
    const ObjectRef a = point_with(1);
    const ObjectRef b = point_with(2);
    ObjectRef stale = b;
    // The hint now names a live slot that belongs to another object. A lookup that trusted it
    // without comparing identities would return 1 instead of 2.
    stale.store_hint = a.store_hint;
    Vec3 out{};
    ASSERT_EQ(get_point(&stale, &out), 1);
    EXPECT_EQ(out.x, 2);
    EXPECT_EQ(stale.store_hint, b.store_hint);
    ObjectRef missing{1, 500, 0, 0, 1};
    // Recognisable values go into the outputs before each failed lookup, which shows whether the
    // getter left them alone or overwrote them.
    out = Vec3{7, 7, 7};
    EXPECT_EQ(get_point(&missing, &out), 0);
    EXPECT_EQ(missing.store_hint, -1);
    EXPECT_EQ(out.x, 7) << "points leave the caller's value alone";
    ArcRecord arc;
    arc.radius1 = 9;
    EXPECT_EQ(get_arc(&missing, &arc), 0);
    EXPECT_EQ(arc.radius1, 0.0) << "arcs deliver the default record";
    ValueRecord value;
    value.value = 3;
    EXPECT_EQ(get_dimension_value(&missing, &value), 0);
    EXPECT_EQ(value.value, 0.0);
    // The serial belongs to a live point, so only the absent model can make this search fail.
    ObjectRef no_model{0, b.serial, 0, 0, 0};
    EXPECT_EQ(find_point_slot(no_model), -1) << "without a model only a valid hint finds";
}

TEST_F(ValueTableTest, CylindersRecordWhetherTheyAreCircular) {
    ObjectRef c = make_object(ModelType::CYLINDER);
    CylinderRecord r = empty_cylinder_record();
    r.radius1 = 2.0;
    // Doubles next to 2.0 are about 4.4e-16 apart, so this sum really differs from 2.0. The flag
    // therefore rests on exact equality of the radii, not on a tolerance.
    r.radius2 = 2.0 + 1e-15;
    ASSERT_EQ(add_cylinder(&c, &r), 1);
    EXPECT_EQ(r.circular, 0);
    CylinderRecord out;
    get_cylinder(&c, &out);
    EXPECT_EQ(out.circular, 0);
}

TEST_F(ValueTableTest, SaveAllAndRestoreAllRoundTripEveryTable) {
    ObjectRef p = point_with(1);
    ObjectRef l = make_object(ModelType::LINE);
    LineValue lv{{1, 1, 1}, {1, 0, 0}};
    add_line(&l, &lv);
    ObjectRef pl = object_ref_of_serial(2);  // a reference plane
    ObjectRef a = make_object(ModelType::ARC);
    ArcRecord av = arc_default();
    av.radius1 = 3;
    add_arc(&a, &av);
    ObjectRef c = make_object(ModelType::CYLINDER);
    CylinderRecord cv = empty_cylinder_record();
    cv.radius1 = cv.radius2 = 4;
    add_cylinder(&c, &cv);
    ObjectRef d = make_object(ModelType::DIMENSION);
    ValueRecord dv = make_value_record(5, ValueKind::LINEAR);
    add_dimension_value(&d, &dv);
    ObjectRef s = make_object(ModelType::SPLINE);
    CurveRecord sv;
    curve_clear(&sv);
    curve_append_point(Vec3{0, 0, 0}, &sv);
    curve_append_point(Vec3{6, 0, 0}, &sv);
    add_spline(&s, &sv);

    // Restoring before any save changes nothing.
    Vec3 moved{50, 0, 0};
    // The 50 set here is still current when the save below runs, so it, and not the original 1, is
    // what the restore must bring back.
    set_point(&p, &moved);
    restore_all_geometry();
    Vec3 pv{};
    get_point(&p, &pv);
    EXPECT_EQ(pv.x, 50);

    // Mode 1 makes the saved values available to a later restore. Edits must come after this call,
    // or they would be saved along with the rest.
    save_all_geometry(1);
    // Change every current value.
    const Vec3 p2{-1, 0, 0};
    set_point(&p, &p2);
    const LineValue l2{{9, 9, 9}, {0, 1, 0}};
    set_line(&l, &l2);
    const PlaneValue pl2{{0, 0, 7}, {0, 0, 1}};
    set_plane(&pl, &pl2);
    ArcRecord a2 = av;
    a2.radius1 = 30;
    set_arc(&a, &a2);
    CylinderRecord c2 = cv;
    c2.radius1 = 40;
    set_cylinder(&c, &c2);
    const ValueRecord d2 = make_value_record(50, ValueKind::LINEAR);
    set_dimension_value(&d, &d2);
    CurveRecord s2 = curve_from_arrays(sv);
    curve_set_point(1, Vec3{60, 0, 0}, &s2);
    set_spline(&s, &s2);
    // The local copy is released right after set_spline, so the table must not go on using its
    // arrays.
    curve_free(&s2);

    restore_all_geometry();
    get_point(&p, &pv);
    EXPECT_EQ(pv.x, 50);
    LineValue lo;
    get_line(&l, &lo);
    EXPECT_EQ(lo.point.x, 1);
    PlaneValue po;
    get_plane(&pl, &po);
    // This plane was created by the set-up, so its original direction along x and its point at z =
    // 0 are expected, in place of the z-facing plane set above.
    EXPECT_EQ(po.direction.x, 1);
    EXPECT_EQ(po.point.z, 0);
    ArcRecord ao;
    get_arc(&a, &ao);
    EXPECT_EQ(ao.radius1, 3);
    CylinderRecord co;
    get_cylinder(&c, &co);
    EXPECT_EQ(co.radius1, 4);
    ValueRecord dO;
    get_dimension_value(&d, &dO);
    EXPECT_EQ(dO.value, 5);
    CurveRecord so;
    // Fatal on failure, because the next line reads through fit_points.
    ASSERT_EQ(get_spline(&s, &so), 1);
    EXPECT_EQ(so.fit_points[1].x, 6);
    EXPECT_NE(so.fit_points, sv.fit_points) << "a spline getter hands out its own copy";
    curve_free(&so);
    curve_free(&sv);

    // A save with another mode disables later restores.
    save_all_points(0);
    set_point(&p, &p2);
    restore_all_points();
    get_point(&p, &pv);
    EXPECT_EQ(pv.x, -1);
}

TEST_F(ValueTableTest, FreeingReleasesEveryBlockIncludingSplineCopies) {
    // Whatever the fixture allocated is released first, so the baseline counts no table blocks and
    // the model is then built again on top of it.
    reset_all();
    const std::int64_t live_before = mem_live_blocks();
    init_load_model();
    ObjectRef s = make_object(ModelType::SPLINE);
    CurveRecord sv;
    curve_clear(&sv);
    curve_append_point(Vec3{0, 0, 0}, &sv);
    curve_append_point(Vec3{1, 0, 0}, &sv);
    add_spline(&s, &sv);
    // The local curve has its own blocks; left allocated, they would show up as a difference in
    // the final count.
    curve_free(&sv);
    // Saving and restoring copy the spline between its current and saved values, so both copies,
    // and any that were replaced, must be gone at the end.
    save_all_geometry(1);
    restore_all_geometry();
    point_with(3);
    free_all_tables();
    EXPECT_EQ(mem_live_blocks(), live_before);
    // An emptied table reports the starting capacity of 10 again, not 0, with no entries and no
    // usable save.
    EXPECT_EQ(value_tables().splines.capacity(), 10);
    EXPECT_EQ(value_tables().splines.count(), 0);
    EXPECT_EQ(value_tables().points.saved_flag(), 0);
}

TEST_F(ValueTableTest, PointScalarsAndValueTags) {
    const ObjectRef p = point_with(1);
    set_point_scalar(2, p, 0.75);
    EXPECT_EQ(get_point_scalar(2, p), 0.75);
    // Scalars are kept by index: writing index 2 leaves index 3 at zero.
    EXPECT_EQ(get_point_scalar(3, p), 0.0);
    ObjectRef d = make_object(ModelType::DIMENSION);
    const ValueRecord v = make_value_record(1, ValueKind::LINEAR);
    add_dimension_value(&d, &v);
    set_dimension_value_tag(d, 7);
    EXPECT_EQ(get_dimension_value_tag(d), 7);
    EXPECT_EQ(get_dimension_value_tag(ObjectRef{1, 999, 0, 0, 0}), 0);
}

TEST_F(ValueTableTest, MarkingLookupsMarkWhatIsOnlyNearlyThere) {
    // The first two numbers form two bands. An offset of 1e-6 is below 1e-5 and is found unmarked,
    // 5e-4 lies between 1e-5 and 1e-3 and is found and marked, and 5e-3 is beyond both and finds
    // nothing.
    active_tolerances() = ActiveTolerances{1e-5, 1e-3, 0.0175};
    const ObjectRef exact = point_with(1.0);
    const ObjectRef near = point_with(5.0);
    EXPECT_EQ(find_point_near_marking(Vec3{1.0 + 1e-6, 0, 0}).serial, exact.serial);
    EXPECT_EQ(is_change_marked(exact), 0);
    EXPECT_EQ(find_point_near_marking(Vec3{5.0 + 5e-4, 0, 0}).serial, near.serial);
    EXPECT_EQ(is_change_marked(near), 1);
    EXPECT_EQ(find_point_near_marking(Vec3{5.0 + 5e-3, 0, 0}).serial, 0);
    // No save has run in this test, so adding a point must fill its saved position too.
    EXPECT_EQ(find_point_near_saved(Vec3{5.0, 1e-6, 0}, 1e-5).serial, near.serial);
    // The position matches the first point, but the plane x = 0 lies a distance of 1 from it, so
    // the plane condition alone rejects it. The plane through x = 1 accepts the same point.
    const PlaneValue across{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(find_point_on_plane(Vec3{1.0, 0, 0}, across, 1e-5).serial, 0);
    const PlaneValue through{{1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(find_point_on_plane(Vec3{1.0, 0, 0}, through, 1e-5).serial, exact.serial);
    ObjectRef cyl = make_object(ModelType::CYLINDER);
    CylinderRecord c = empty_cylinder_record();
    c.radius1 = c.radius2 = 2.0;
    c.axis = Axis{{0, 0, 0}, {0, 0, 1}};
    add_cylinder(&cyl, &c);
    CylinderRecord probe = c;
    // The radii are off by 5e-4, inside the wider band, so the cylinder is found and marked just
    // as a point would be.
    probe.radius1 = probe.radius2 = 2.0 + 5e-4;
    EXPECT_EQ(find_cylinder_near_marking(probe).serial, cyl.serial);
    EXPECT_EQ(is_change_marked(cyl), 1);
}

// The nearness lookup through the point grid answers what a scan of the
// table in slot order answers, while points are added, moved, deleted,
// rolled back and the table is freed, and for lookups narrower and wider
// than the grid's cells.
TEST_F(ValueTableTest, PointGridLookupAnswersTheFirstMatchOfAScan) {
    // The first live point whose current (or saved) position is within tol,
    // and, for the plane search, whose saved position lies on the plane.
    const auto scan_of = [](Vec3 p, double tol, bool saved, const PlaneValue* plane = nullptr) {
        PointTable& t = value_tables().points;
        // Slots count from 1, and the walk runs to the capacity, inclusive. Free slots are skipped
        // by their serial, and the first match wins, so among several matches the lowest slot is
        // the required answer, not the nearest point.
        for (std::int32_t s = 1; s <= t.capacity(); ++s) {
            const auto* r = t.at(s);
            if (r == nullptr || r->key.serial <= 0) continue;
            const Vec3& at = saved ? r->saved : r->current;
            if (points_equal_tol(at, p, tol) != 1) continue;
            // The distance to the plane is held to lo_length whatever tol is; a wide tol loosens
            // only the position match.
            if (plane != nullptr &&
                std::fabs(signed_plane_distance(at, plane->point, plane->direction)) > active_tolerances().lo_length)
                continue;
            return r->key.serial;
        }
        return 0;
    };
    const auto scan = [&](Vec3 p, double tol) { return scan_of(p, tol, false); };
    const PlaneValue on_x_axis{Vec3{0, 0, 0}, Vec3{0, 1, 0}};
    // A fixed seed makes runs repeatable. The standard leaves the distributions' algorithms open,
    // so positions may differ between libraries, which is why results are compared with the scan
    // and not with fixed serials.
    std::mt19937 random(20241214);
    // Positions on a coarse lattice with small offsets, so that many points
    // share a cell and many lookups find several matches; one in five lies
    // on the x axis, for the search of points on a plane.
    const auto position = [&] {
        std::uniform_int_distribution<int> lattice(-3, 3);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        const double x = lattice(random) + jitter(random);
        const double y = random() % 5 == 0 ? 0.0 : lattice(random) + jitter(random);
        return Vec3{x, y, (random() % 4 == 0 ? 1e-4 * lattice(random) : 0.0)};
    };
    // The widths reach from 0.6, which takes in neighbouring points, down to 1e-9 and 0, where a
    // random position hardly ever matches and a false hit would show.
    const double tolerances[] = {0.25, 0.1, 0.6, 1e-9, 0.0};
    std::vector<ObjectRef> points;
    int matched = 0;
    // Forty positions against five widths give eight queries for each width. A failed ASSERT
    // leaves only this lambda, so the later phases of the test still run.
    const auto check = [&](const char* after) {
        for (int q = 0; q < 40; ++q) {
            const Vec3 p = position();
            const double tol = tolerances[static_cast<std::size_t>(q) % std::size(tolerances)];
            const std::int32_t expected = scan(p, tol);
            if (expected != 0) ++matched;
            ASSERT_EQ(find_point_near_current(p, tol).serial, expected)
                << after << " at (" << p.x << ", " << p.y << ", " << p.z << ") within " << tol;
            ASSERT_EQ(find_point_near_saved(p, tol).serial, scan_of(p, tol, true))
                << after << ", saved, at (" << p.x << ", " << p.y << ", " << p.z << ") within " << tol;
            // The query is moved onto y = 0; otherwise few of the points lying on the plane would
            // be close enough to match.
            const Vec3 on_axis{p.x, 0.0, p.z};
            ASSERT_EQ(find_point_on_plane(on_axis, on_x_axis, tol).serial, scan_of(on_axis, tol, true, &on_x_axis))
                << after << ", on the plane, at x " << p.x << " within " << tol;
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 60; ++i) {
            // References pile up over the rounds and stay in the vector after their points are
            // deleted.
            ObjectRef ref = make_object(ModelType::POINT);
            const Vec3 v = position();
            ASSERT_EQ(add_point(&ref, &v), 1);
            points.push_back(ref);
        }
        check("adding");
        save_all_points(1);
        for (int i = 0; i < 40; ++i) {
            // The pick may name a point deleted in an earlier round, so the result of set_point is
            // not asserted. Until the next save, moved points have different current and saved
            // positions, and both searches must cope with that.
            ObjectRef ref = points[random() % points.size()];
            const Vec3 v = position();
            set_point(&ref, &v);
        }
        check("moving");
        // Saving changes the saved position of every moved point at once, so the saved search must
        // follow without any further add or set.
        save_all_points(1);
        check("saving the moves");
        // These moves are left unsaved so that the restore below has something to undo.
        for (int i = 0; i < 10; ++i) {
            ObjectRef ref = points[random() % points.size()];
            const Vec3 v = position();
            set_point(&ref, &v);
        }
        for (int i = 0; i < 10; ++i) {
            // The same point may be drawn twice, which makes the second delete a request for
            // something already gone.
            ObjectRef ref = points[random() % points.size()];
            delete_point_value(&ref);
        }
        check("deleting");
        restore_all_points();
        check("rolling back");
        // Far and odd positions fit no cell but are still found.
        ObjectRef far = points[random() % points.size()];
        // 1e300 is far outside the range of a 64-bit integer, so it cannot be turned into a cell
        // number in the usual way.
        const Vec3 out{1e300, 0, 0};
        set_point(&far, &out);
        // The expected serial comes from the scan, not from far: the pick may be a deleted point,
        // or a point sent out in an earlier round may sit in a lower slot.
        EXPECT_EQ(find_point_near_current(out, 0.25).serial, scan(out, 0.25));
        check("moving one far out");
    }
    // Freeing must also drop what the grid remembers, or the next lookup could answer with a point
    // that no longer exists. The add after it checks that lookups work again from an empty table.
    free_point_table();
    points.clear();
    EXPECT_EQ(find_point_near_current(Vec3{0, 0, 0}, 0.25).serial, 0);
    ObjectRef again = make_object(ModelType::POINT);
    const Vec3 origin{0, 0, 0};
    ASSERT_EQ(add_point(&again, &origin), 1);
    EXPECT_EQ(find_point_near_current(Vec3{0.1, 0, 0}, 0.25).serial, again.serial);
    // Agreement on "nothing found" proves little. Three rounds of six checks make 720 queries, and
    // more than 100 of them must have a real match.
    EXPECT_GT(matched, 100) << "the lookups should mostly find something";
}

// The same comparison on the layouts that crowd a grid: every point at one
// position, points on one line a tolerance apart, and a lattice with
// several points a cell. The grid is built over a table already filled
// (its slots go in from the highest down), grows past its room as points
// are added after the build, and takes points into slots freed below.
TEST_F(ValueTableTest, PointGridLookupAnswersTheScanOnCrowdedLayouts) {
    struct Layout {
        const char* name;
        // A plain function pointer, so the lambdas below must not capture anything. The engine
        // comes by reference so that its state advances from call to call.
        Vec3 (*at)(int i, std::mt19937& random);
    };
    const Layout layouts[] = {
        {"identical",
         [](int, std::mt19937&) {
             return Vec3{2.5, -1.0, 0.0};
         }},
        {"collinear",
         [](int i, std::mt19937&) {
             // Fifty positions 0.1 apart are used over and over, so points i and i + 50 coincide
             // and the lower slot must win. A width of 0.04 reaches only the coinciding points,
             // while 0.3 also takes in neighbours.
             return Vec3{0.1 * (i % 50), 0.0, 0.0};
         }},
        {"lattice",
         [](int, std::mt19937& random) {
             std::uniform_int_distribution<int> lattice(-2, 2);
             std::uniform_real_distribution<double> jitter(-0.05, 0.05);
             // There are 25 lattice nodes, so the first 150 points put about six around each of
             // them.
             return Vec3{lattice(random) + jitter(random), lattice(random) + jitter(random), 0.0};
         }},
    };
    const auto scan = [](Vec3 p, double tol, bool saved) {
        PointTable& t = value_tables().points;
        for (std::int32_t s = 1; s <= t.capacity(); ++s) {
            const auto* r = t.at(s);
            if (r != nullptr && r->key.serial > 0 && points_equal_tol(saved ? r->saved : r->current, p, tol) == 1)
                return r->key.serial;
        }
        return 0;
    };
    int matched = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout starts from an empty table, so neither the points nor the grid of the one
        // before can influence its answers.
        free_point_table();
        std::mt19937 random(20261216);
        std::vector<ObjectRef> points;
        const auto add = [&](int count) {
            for (int i = 0; i < count; ++i) {
                ObjectRef ref = make_object(ModelType::POINT);
                // The index is the number of points added so far, so a later call carries on with
                // the layout instead of starting over.
                const Vec3 v = layout.at(static_cast<int>(points.size()), random);
                ASSERT_EQ(add_point(&ref, &v), 1);
                points.push_back(ref);
            }
        };
        const auto check = [&](const char* after) {
            for (int q = 0; q < 30; ++q) {
                // Steps of 7 share no factor with 50, so the 30 queries hit 30 different positions
                // on the line. On the lattice, each call draws a new random position.
                const Vec3 p = layout.at(q * 7, random);
                for (const double tol : {1e-9, 0.04, 0.3}) {
                    const std::int32_t expected = scan(p, tol, false);
                    if (expected != 0) ++matched;
                    ASSERT_EQ(find_point_near_current(p, tol).serial, expected) << after << " within " << tol;
                    ASSERT_EQ(find_point_near_saved(p, tol).serial, scan(p, tol, true)) << after << " within " << tol;
                }
            }
        };
        // All 150 points go in before the first lookup of this layout, so the grid has to be built
        // from a table that is already filled.
        add(150);
        check("a build over a filled table");
        add(400);
        check("growing after the build");
        for (int i = 0; i < 40; ++i) {
            // Takes out every third of the first 120 points, which leaves 40 gaps low in the
            // table. Where points coincide, the answer must move to the next higher slot, and back
            // once a gap is filled by a match.
            ObjectRef ref = points[static_cast<std::size_t>(i * 3)];
            delete_point_value(&ref);
        }
        check("deleting");
        // 700 adds are far more than the 40 gaps can take, so this fills them and also forces
        // further growth.
        add(700);
        check("filling the freed slots and growing");
    }
    // Of the 1080 queries, the identical and collinear layouts account for 720, each at a position
    // some point occupies. A count above 800 is therefore reached only if the lattice finds
    // matches too.
    EXPECT_GT(matched, 800) << "the lookups should mostly find something";
}

TEST_F(ValueTableTest, PlanesStandForTheBandOfTheirOffsets) {
    active_tolerances() = ActiveTolerances{1e-5, 1e-3, 0.0175};
    // A reference plane matches exactly but is never answered.
    const PlaneValue on_x{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(find_plane_through_line(on_x, 1e-5).serial, 0);
    ObjectRef p = make_object(ModelType::PLANE);
    const PlaneValue v{{10, 0, 0}, {1, 0, 0}};
    add_plane(&p, &v);
    // The offset is measured along the plane's normal from its own point, so 10.5 gives +0.5 and
    // the y of 3 plays no part. 9.8 then gives -0.2, and 10.000001 falls inside the band and
    // changes nothing.
    widen_plane_range(p, Vec3{10.5, 3, 0});
    widen_plane_range(p, Vec3{9.8, 0, 0});
    widen_plane_range(p, Vec3{10.000001, 0, 0});
    double lo = 0, hi = 0;
    get_plane_range(p, &lo, &hi);
    EXPECT_NEAR(hi, 0.5, 1e-12);
    EXPECT_NEAR(lo, -0.2, 1e-12);
    // The normal is reversed, yet the offset still has to be taken along the stored plane's
    // direction: +0.4, inside -0.2 to 0.5. Taken along the drawn normal it would be -0.4 and miss.
    const PlaneValue drawn{{10.4, 7, 0}, {-1, 0, 0}};
    EXPECT_EQ(find_plane_through_line(drawn, 1e-5).serial, p.serial);
    const PlaneValue outside{{10.6, 7, 0}, {1, 0, 0}};
    EXPECT_EQ(find_plane_through_line(outside, 1e-5).serial, 0);
    // This is 5e-4 past the upper edge at 10.5: too far for 1e-5 but within 1e-3, so the plane is
    // found and marked.
    const PlaneValue just_outside{{10.5005, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(find_plane_through_line_marking(just_outside).serial, p.serial);
    EXPECT_EQ(is_change_marked(p), 1);
    Vec3 normal{};
    // The plane added here faces x, so the match has to come from one made by the set-up. The
    // input is neither of unit length nor facing the same way, and the normal handed back is +z
    // with length 1.
    EXPECT_EQ(find_plane_parallel(Vec3{0, 0, -3}, &normal), 1);
    EXPECT_EQ(normal.z, 1.0);
}

}  // namespace
}  // namespace kv::test
