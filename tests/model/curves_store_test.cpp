// The CURVES store: member lists that are deep copies everywhere, the exact
// round trip of save, change and restore, moving a chain, member reads and
// writes at their bounds, and what a refused allocation leaves behind.
#include <gtest/gtest.h>

#include "model/curves_store.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Checks the store of curve chains through one sample chain, whose members are counted from 1: a
// line, an arc and a spline. A record holds a current list and a saved one; save_all_geometry
// fills the second and restore_all_geometry brings it back. Members read from the store are
// copies, so the tests release what they read with free_curve_member. The last test counts live
// memory blocks to show that the store releases its own.
class CurvesStoreTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
    }

    static LineValue line() { return LineValue{{1, 2, 0}, {3, 0, 0}}; }
    static ArcRecord arc() {
        ArcRecord a = arc_from_circle(Vec3{10, 0, 0}, Vec3{0, 0, 1}, 2.5);
        a.kind = 1;
        return a;
    }
    static CurveRecord spline() {
        CurveRecord c;
        curve_clear(&c);
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{2, 0, 0}}) curve_append_point(p, &c);
        return c;
    }

    // A chain of a line, an arc and a fitted curve.
    ObjectRef chain() {
        // The reference is passed by address because adding and appending may update its
        // store_hint. Tests that append later therefore work on a copy of their own.
        ObjectRef ref = make_object(ModelType::CURVES);
        EXPECT_EQ(add_curves(&ref), 1);
        const LineValue l = line();
        const ArcRecord a = arc();
        CurveRecord s = spline();
        curves_append_line(&ref, &l);
        curves_append_arc(&ref, &a);
        curves_append_spline(&ref, &s);
        // Appending copied the spline with its point array, so the local one is still ours to
        // release.
        curve_free(&s);
        return ref;
    }
};

// Values are compared exactly, without a tolerance: a restore has to bring back the saved numbers,
// not numbers close to them.
void expect_same_arc(const ArcRecord& a, const ArcRecord& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.radius1, b.radius1);
    EXPECT_EQ(a.radius2, b.radius2);
    for (auto [p, q] : {std::pair{a.centre, b.centre},
                        {a.ref0, b.ref0},
                        {a.ref90, b.ref90},
                        {a.start, b.start},
                        {a.mid, b.mid},
                        {a.end, b.end}}) {
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_EQ(p.z, q.z);
    }
}

TEST_F(CurvesStoreTest, SaveChangeRestoreGivesBackTheExactMembers) {
    const ObjectRef ref = chain();
    ASSERT_EQ(curves_list_count(ref), 3);
    save_all_geometry(1);

    // 0.1 and -7.3 have no exact binary form, so a restore that merely moved the chain back could
    // leave rounding errors that the exact comparison would catch.
    translate_curves(ref, Vec3{0.1, -7.3, 0});
    CurveMember moved = get_curves_member(ref, 2);
    // Shows that the move took place. Without this check the test would also pass if translating
    // did nothing.
    EXPECT_EQ(moved.arc->centre.x, 10.1);
    free_curve_member(&moved);

    restore_all_geometry();
    CurveMember l = get_curves_member(ref, 1);
    CurveMember a = get_curves_member(ref, 2);
    CurveMember s = get_curves_member(ref, 3);
    ASSERT_EQ(l.type, MEMBER_LINE);
    ASSERT_EQ(a.type, MEMBER_ARC);
    ASSERT_EQ(s.type, MEMBER_SPLINE);
    EXPECT_EQ(l.line->point.x, 1.0);
    EXPECT_EQ(l.line->point.y, 2.0);
    EXPECT_EQ(l.line->direction.x, 3.0);
    expect_same_arc(*a.arc, arc());
    // last_index is the index of the last point, counted from 0, so three points give 2.
    ASSERT_EQ(s.spline->last_index, 2);
    EXPECT_EQ(s.spline->fit_points[1].x, 1.0);
    EXPECT_EQ(s.spline->fit_points[1].y, 1.0);
    for (CurveMember* m : {&l, &a, &s}) free_curve_member(m);
}

TEST_F(CurvesStoreTest, ReadsAndCopiesAreTheCallersOwn) {
    const ObjectRef ref = chain();
    CurveMember first = get_curves_member(ref, 1);
    first.line->point.x = 99;
    free_curve_member(&first);
    CurveMember again = get_curves_member(ref, 1);
    EXPECT_EQ(again.line->point.x, 1.0) << "changing a read copy leaves the store alone";
    free_curve_member(&again);

    // This points into the store's own record, so it must not be freed or kept beyond a change to
    // the table.
    const CurvesTable::Record* r = value_tables().curves.lookup_quiet(ref);
    CurveMemberList copy = copy_member_list(r->current.count, r->current.items);
    ASSERT_EQ(copy.count, 3);
    // Different addresses prove a deep copy: not just the items block but also the arc and the
    // spline's point array are new. Sharing one of them would free it twice later. Items are
    // counted from 1 here too, with the arc at 2.
    EXPECT_NE(copy.items[2].arc, r->current.items[2].arc);
    EXPECT_NE(copy.items[3].spline->fit_points, r->current.items[3].spline->fit_points);
    free_member_list(&copy);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.items, nullptr);
    free_member_list(&copy);  // releasing the empty list does nothing
}

TEST_F(CurvesStoreTest, MemberReadsAndWritesOutsideTheListChangeNothing) {
    const ObjectRef ref = chain();
    // The valid range is 1 to 3, so 0 and 4 lie just outside it at either end.
    for (std::int32_t i : {0, 4, -1}) {
        EXPECT_EQ(get_curves_member(ref, i).type, MEMBER_EMPTY) << i;
        EXPECT_EQ(get_saved_curves_member(ref, i).type, MEMBER_EMPTY) << i;
    }
    // Nothing was added under this reference. It reads as an empty member and a count of 0, not as
    // an error.
    EXPECT_EQ(get_curves_member(ObjectRef{1, 999, 0, 0, 0}, 1).type, MEMBER_EMPTY);
    EXPECT_EQ(curves_list_count(ObjectRef{1, 999, 0, 0, 0}), 0);

    const LineValue other{{5, 5, 5}, {0, 1, 0}};
    CurveMember as_line = make_curve_member(MEMBER_LINE, nullptr, &other, nullptr, nullptr);
    // A write must keep the member's type. A line offered for the arc's place is ignored, and so
    // is the write to position 4, which does not lengthen the list.
    set_curves_member(ref, 2, as_line);  // member 2 holds an arc
    set_curves_member(ref, 4, as_line);
    CurveMember arc_member = get_curves_member(ref, 2);
    expect_same_arc(*arc_member.arc, arc());
    free_curve_member(&arc_member);

    // Here the types agree and the write takes effect. The store makes its own copy, so as_line is
    // still released below.
    set_curves_member(ref, 1, as_line);
    CurveMember line_member = get_curves_member(ref, 1);
    EXPECT_EQ(line_member.line->point.z, 5.0);
    free_curve_member(&line_member);
    free_curve_member(&as_line);

    // The saved list follows the current one at a save, so the new line shows there as well.
    save_all_geometry(1);
    CurveMember saved = get_saved_curves_member(ref, 1);
    EXPECT_EQ(saved.line->point.z, 5.0);
    free_curve_member(&saved);
}

TEST_F(CurvesStoreTest, TranslateMovesEveryPointOfEveryMember) {
    const ObjectRef ref = chain();
    translate_curves(ref, Vec3{1, 2, 0});
    CurveMember l = get_curves_member(ref, 1);
    CurveMember a = get_curves_member(ref, 2);
    CurveMember s = get_curves_member(ref, 3);
    EXPECT_EQ(l.line->point.x, 2.0);
    EXPECT_EQ(l.line->direction.x, 3.0) << "a direction does not move";
    // The expected arc is built by hand: ref0 and ref90 are points on the arc's plane and move
    // with the centre, while kind and the two radii stay as they were.
    ArcRecord expected = arc();
    for (Vec3* p : {&expected.centre, &expected.ref0, &expected.ref90, &expected.start, &expected.mid, &expected.end}) {
        p->x += 1;
        p->y += 2;
    }
    expect_same_arc(*a.arc, expected);
    // The first fit point goes from (0, 0) to (1, 2) and the last from (2, 0) to (3, 2).
    EXPECT_EQ(s.spline->fit_points[0].y, 2.0);
    EXPECT_EQ(s.spline->fit_points[2].x, 3.0);
    for (CurveMember* m : {&l, &a, &s}) free_curve_member(m);
}

TEST_F(CurvesStoreTest, RefusedAllocationsKeepTheMembersAlreadyThere) {
    const ObjectRef ref = chain();
    ObjectRef key = ref;
    const LineValue l = line();

    // A value block that cannot be had drops only the new member.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 2025; });
    curves_append_line(&key, &l);
    mem_set_refusal({});
    mem_reset_failure();
    EXPECT_EQ(curves_list_count(ref), 3);
    // The count alone would not show a damaged end of the list, so the last member is read too.
    CurveMember s = get_curves_member(ref, 3);
    EXPECT_EQ(s.type, MEMBER_SPLINE);
    free_curve_member(&s);

    // A list that cannot grow stays as it was.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4039; });
    curves_append_line(&key, &l);
    mem_set_refusal({});
    mem_reset_failure();
    EXPECT_EQ(curves_list_count(ref), 3);

    curves_append_line(&key, &l);
    EXPECT_EQ(curves_list_count(ref), 4) << "appending works again after the refusal";
    // After the refusals and the append, the hint in key still agrees with the slot a search
    // finds.
    EXPECT_EQ(key.store_hint, find_curves_slot(ref));
}

TEST_F(CurvesStoreTest, FreeingReleasesBothListsOfEveryRecord) {
    // The fixture has already loaded a model. Everything is released first so that the count taken
    // next is a true starting point.
    reset_all();
    const std::int64_t live_before = mem_live_blocks();
    init_load_model();
    // The reference is dropped, but the chain belongs to the store and has to be released by it.
    chain();
    const ObjectRef second = chain();
    // Saving, moving and restoring make the store replace lists it already holds, so a list that
    // is dropped without being released would show in the count.
    save_all_geometry(1);
    translate_curves(second, Vec3{1, 0, 0});
    restore_all_geometry();
    free_all_tables();
    EXPECT_EQ(mem_live_blocks(), live_before) << "members, values, spline arrays and items blocks released";
    // Freeing leaves the table empty at capacity 10, the same as after the first add of a new
    // load.
    EXPECT_EQ(value_tables().curves.capacity(), 10);
    EXPECT_EQ(value_tables().curves.count(), 0);

    init_load_model();
    ObjectRef again = make_object(ModelType::CURVES);
    ASSERT_EQ(add_curves(&again), 1);
    EXPECT_EQ(again.store_hint, 1) << "a new load starts a fresh block";
    EXPECT_EQ(value_tables().curves.capacity(), 10);
}

}  // namespace
}  // namespace kv::test
