// The candidate list of the pick loop and the picked list: candidates in
// depth order from the viewer (equal depths in order of arrival), each
// object once, at most 24 offers (25 when an elliptical cylinder brings its
// second radius), surfaces driven by derived values and the part's
// elevation left out; and the picked list with its typed walk.
#include <gtest/gtest.h>

#include <vector>

#include "commands/loop/pick_loop.h"
#include "commands/pick/pick_candidates.h"
#include "model/object_registry.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv {
namespace {

using test::O;
using test::X;
using test::Z;

class PickCandidates : public test::ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        reset_pick_loop();
        // Viewed from +Z through the origin: the depth of a point is its z.
        pick_state().pick_axis = make_axis(O, Z);
    }
    void TearDown() override {
        reset_pick_loop();
        ObjectTest::TearDown();
    }
    static ObjectRef plane() { return test::plane_at(O, X); }
    static std::vector<std::int32_t> serials() {
        std::vector<std::int32_t> out;
        const CandidateList& list = candidate_list();
        for (std::int32_t i = 0; i < list.candidate_count; ++i) {
            out.push_back(list.candidates[static_cast<std::size_t>(i)].object.serial);
        }
        return out;
    }
};

TEST_F(PickCandidates, NearestToTheViewerFirstAndEqualDepthsInOrderOfArrival) {
    const ObjectRef a = plane(), b = plane(), c = plane(), d = plane();
    ASSERT_EQ(add_pick_candidate(Vec3{0, 0, 0}, a), 1);
    ASSERT_EQ(add_pick_candidate(Vec3{5, 0, 0}, b), 1);  // the same depth: behind a
    ASSERT_EQ(add_pick_candidate(Vec3{0, 0, 2}, c), 1);  // nearer: in front of both
    ASSERT_EQ(add_pick_candidate(Vec3{0, 0, 1}, d), 1);  // between c and a
    EXPECT_EQ(serials(), (std::vector<std::int32_t>{c.serial, d.serial, a.serial, b.serial}));
    const CandidateList& list = candidate_list();
    EXPECT_DOUBLE_EQ(list.candidates[1].depth, 1.0);
    EXPECT_DOUBLE_EQ(list.candidates[1].point.z, 1.0);
}

TEST_F(PickCandidates, EntityObjectIsThePickDataOfTheResolution) {
    const ObjectRef line = test::make_object(ModelType::LINE);
    set_pick_data(line);
    const ObjectRef a = plane();
    add_pick_candidate(O, a);
    EXPECT_EQ(candidate_list().candidates[0].entity_object.serial, line.serial);
}

TEST_F(PickCandidates, AnObjectOfferedTwiceIsListedOnce) {
    const ObjectRef a = plane(), b = plane();
    EXPECT_EQ(add_pick_candidate(O, a), 1);
    EXPECT_EQ(add_pick_candidate(O, b), 1);
    EXPECT_EQ(add_pick_candidate(Vec3{0, 0, 3}, a), 0);
    EXPECT_EQ(serials(), (std::vector<std::int32_t>{a.serial, b.serial}));
}

TEST_F(PickCandidates, OffersBehindTheTwentyFourthAreRefused) {
    std::vector<std::int32_t> offered;
    for (int i = 0; i < 30; ++i) {
        const ObjectRef p = plane();
        const int added = add_pick_candidate(O, p);
        EXPECT_EQ(added, i < kMaxPickCandidates ? 1 : 0) << i;
        if (i < kMaxPickCandidates) offered.push_back(p.serial);
    }
    EXPECT_EQ(serials(), offered);
    EXPECT_EQ(add_pick_candidate(O, ObjectRef{}), 0);
}

TEST_F(PickCandidates, AnEllipticalCylinderBringsItsSecondRadiusAsTheTwentyFifth) {
    pick_state().highlight_related = 1;
    for (int i = 0; i < kMaxPickCandidates - 1; ++i) ASSERT_EQ(add_pick_candidate(O, plane()), 1);
    const ObjectRef r1 = test::value_item(8.0), r2 = test::value_item(5.0);
    const ObjectRef cylinder = test::cylinder_at(O, 8.0);
    ASSERT_EQ(test::define(cylinder, -2145, {plane(), r1, r2}), 1);
    EXPECT_EQ(add_pick_candidate(Vec3{0, 0, -1}, cylinder), 1);
    const CandidateList& list = candidate_list();
    ASSERT_EQ(list.candidate_count, kMaxPickCandidates + 1);
    EXPECT_EQ(list.candidates[23].object.serial, cylinder.serial);
    EXPECT_EQ(list.candidates[24].object.serial, cylinder.serial);
    EXPECT_EQ(list.candidates[24].counterpart.serial, r2.serial);
    EXPECT_DOUBLE_EQ(list.candidates[24].depth, -1.0);
    // The list is full now.
    EXPECT_EQ(add_pick_candidate(O, plane()), 0);
}

TEST_F(PickCandidates, ASurfaceDrivenByADerivedValueIsNoCandidate) {
    const ObjectRef base = plane();
    const ObjectRef free_value = test::value_item(10.0);
    const ObjectRef derived_value = test::value_item(20.0);
    ASSERT_EQ(test::define(derived_value, -2060, {free_value}), 1);
    const ObjectRef driven = plane(), derived = plane();
    ASSERT_EQ(test::define(driven, PLANE_OFFSET, {base, free_value}), 1);
    ASSERT_EQ(test::define(derived, PLANE_OFFSET, {base, derived_value}), 1);
    EXPECT_EQ(add_pick_candidate(O, derived), 0);
    EXPECT_EQ(add_pick_candidate(O, driven), 1);
    EXPECT_EQ(candidate_list().candidates[0].counterpart.serial, free_value.serial);
    // Offered through its value item, the surface comes with it; a surface
    // without a driving value is not offered at all.
    drop_pick_candidates();
    EXPECT_EQ(offer_pick_object(O, base), 0);
    EXPECT_EQ(candidate_list().candidate_count, 0);
}

// A surface placed by a value that is equal to another dimension's stands,
// under related highlighting, for the surface that the end of the equal
// chain places, with that end's item as its counterpart: the picked
// dimension shows the value of the chain's end, so changing it changes that
// value. This holds when the end is a free value too: left as it is, the
// picked surface's own item (derived from the chain) would refuse it, and
// the pick would offer only what the dimension measures from.
TEST_F(PickCandidates, AnEqualSizeOffersTheSurfaceOfTheValueItFollows) {
    struct Case {
        const char* what;
        bool through_half;
        std::int32_t highlight_related;
        bool offered;
    };
    for (const Case& c :
         {Case{"chain ends at a free value", false, 1, true}, Case{"chain ends at half of a free value", true, 1, true},
          Case{"without related highlighting", false, 0, false}}) {
        SCOPED_TRACE(c.what);
        drop_pick_candidates();
        pick_state().highlight_related = c.highlight_related;
        const ObjectRef base = plane();
        const ObjectRef width = test::value_item(60.0);
        ObjectRef end = width;
        if (c.through_half) {
            end = test::value_item(30.0);
            ASSERT_EQ(test::define(end, -2060, {width}), 1);
        }
        const ObjectRef height = test::value_item(60.0);
        ASSERT_EQ(link_equal_value(1, height, height, end), 1);
        const ObjectRef placed_by_width = plane(), placed_by_height = plane();
        ASSERT_EQ(test::define(placed_by_width, PLANE_OFFSET, {base, width}), 1);
        ASSERT_EQ(test::define(placed_by_height, PLANE_OFFSET, {base, height}), 1);
        EXPECT_EQ(add_pick_candidate(O, placed_by_height), c.offered ? 1 : 0);
        if (c.offered && candidate_list().candidate_count == 1) {
            EXPECT_EQ(serials(), std::vector<std::int32_t>{placed_by_width.serial});
            EXPECT_EQ(candidate_list().candidates[0].counterpart.serial, width.serial);
        }
    }
    pick_state().highlight_related = 0;
}

// A plane lying in the drawing's plane (its normal along the view) is the
// part's elevation: placed by a value no dimension shows, it is never
// offered (changing it would lift the part out of its plane); shown by a
// dimension (a thickness), it is. A plane across the view placed by such a
// value stays a candidate.
TEST_F(PickCandidates, AnElevationNoDimensionShowsIsNoCandidate) {
    struct Case {
        const char* what;
        Vec3 normal;
        bool shown;
        std::int32_t added;
    };
    for (const Case& c : {Case{"elevation, hidden value", Z, false, 0}, Case{"elevation, dimensioned", Z, true, 1},
                          Case{"across the view, hidden value", X, false, 1}}) {
        SCOPED_TRACE(c.what);
        drop_pick_candidates();
        const ObjectRef base = test::plane_at(O, c.normal);
        const ObjectRef value = test::value_item(5.0);
        if (c.shown) set_object_entity_index(value, 1);
        const ObjectRef placed = test::plane_at(O, c.normal);
        ASSERT_EQ(test::define(placed, PLANE_OFFSET, {base, value}), 1);
        EXPECT_EQ(add_pick_candidate(O, placed), c.added);
    }
}

TEST_F(PickCandidates, PickedListWalksItsLiveEntriesByType) {
    const ObjectRef a = plane();
    const ObjectRef v = test::value_item(3.0);
    const ObjectRef b = plane();
    EXPECT_EQ(add_picked(a), 1);
    EXPECT_EQ(add_picked(v), 2);
    EXPECT_EQ(add_picked(b), 3);
    EXPECT_EQ(add_picked(v), 2);  // already there
    EXPECT_EQ(add_picked(ObjectRef{}), 0);
    EXPECT_EQ(picked_count(), 3);

    std::vector<std::int32_t> every;
    ObjectRef out;
    for (std::int32_t cursor = 0; next_picked(ModelType::ANY_TYPE, &out, &cursor) == 1;) every.push_back(out.serial);
    EXPECT_EQ(every, (std::vector<std::int32_t>{a.serial, v.serial, b.serial}));

    std::int32_t cursor = 0;
    ASSERT_EQ(next_picked(ModelType::DIMENSION, &out, &cursor), 1);
    EXPECT_EQ(out.serial, v.serial);
    EXPECT_EQ(next_picked(ModelType::DIMENSION, &out, &cursor), 0);
    EXPECT_EQ(out.serial, 0);

    // A freed entry is skipped and its slot taken again.
    picked_list()[2].object = ObjectRef{};
    EXPECT_EQ(picked_count(), 2);
    EXPECT_EQ(add_picked(v), 2);
    clear_pick_list();
    EXPECT_EQ(picked_count(), 0);
    cursor = 0;
    EXPECT_EQ(next_picked(ModelType::ANY_TYPE, &out, &cursor), 0);
}

TEST_F(PickCandidates, PickedCountReleasesAListWithNothingLive) {
    const ObjectRef a = plane();
    ASSERT_EQ(add_picked(a), 1);
    picked_list()[1].object = ObjectRef{};
    EXPECT_EQ(picked_count(), 0);
    EXPECT_FALSE(picked_list().exists());
}

}  // namespace
}  // namespace kv
