// The centre-plane relation on three planes square to x: which row of the
// relation the planes' offsets choose, and for each the property it exists
// for: once a driving value changes, the centre plane stays midway between
// the outer two. With the rule for a centre item when the relation is not
// eligible, and the exception for a plane through the part origin.
#include "constraints/relations/centre_plane.h"

#include <cmath>
#include <functional>
#include <string>

#include "constraints/constraint_count.h"
#include "dimensions/records/equal_links.h"
#include "model/dependency_levels.h"
#include "model/objects/equal_value_links.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

constexpr double kA = 110, kC = 120, kB = 130, kD = 100;

class CentrePlane : public CompletionTest {
protected:
    void SetUp() override {
        CompletionTest::SetUp();
        fresh();
    }
    // A new model with one line far off, so that the model and its services
    // stand.
    void fresh() {
        reset();
        load(kvtest::entities_drawing({kvtest::line("L", "0", 500, 500, 520, 500)}));
    }

    // Where a plane square to x crosses the x axis.
    static double x_of(ObjectRef plane) {
        const PlaneValue p = stored_plane(plane);
        return p.point.x * p.direction.x + p.point.y * p.direction.y;
    }
    static ObjectRef plane_x(double x) { return plane_at(make_vec(x, 0, 0), X); }
    // The plane made an offset of the base by a new item of the distance.
    static ObjectRef offset(ObjectRef plane, ObjectRef base) {
        const ObjectRef item = create_value_item(1, make_value_record(x_of(plane) - x_of(base), ValueKind::LINEAR));
        EXPECT_EQ(define_offset_plane(3, plane, base, item), 1);
        return item;
    }
    // The item made to follow a new free item of its size.
    static ObjectRef constructed(ObjectRef item) {
        ValueRecord r;
        get_dimension_value(&item, &r);
        const ObjectRef master = create_value_item(1, r);
        EXPECT_EQ(link_equal_dimensions(item, master, 1), 1);
        return master;
    }
    // The model evaluated and saved with its levels measured again, as the
    // load does once the relations stand.
    static void settle() {
        reset_level_walks();
        evaluate_and_save();
    }
    static void expect_midway(ObjectRef a, ObjectRef b, ObjectRef c, const std::string& what) {
        EXPECT_NEAR(x_of(c), 0.5 * (x_of(a) + x_of(b)), 1e-9) << what;
        EXPECT_GT(std::fabs(std::fabs(x_of(b) - x_of(a)) - 20.0), 1.0) << what << ": the width did not change";
    }
};

struct Planes {
    ObjectRef a, b, c, d;
};

struct RowCase {
    std::int32_t row;
    std::function<void(const Planes&)> build;
    // After the relation: the plane whose own item drives, and its new size
    // (the item keeps its side).
    std::function<ObjectRef(const Planes&)> driver;
    double value;
};

ObjectRef own_item(ObjectRef p) { return plane_dimension_value(p); }

TEST_F(CentrePlane, EveryRowKeepsTheCentreMidwayWhenItsDriverChanges) {
    using P = const Planes&;
    const auto off = [](ObjectRef p, ObjectRef base) { offset(p, base); };
    const auto measured_ab = [](P p) {
        const ObjectRef m = create_value_item(1, make_value_record(x_of(p.a) - x_of(p.b), ValueKind::LINEAR_SIZE));
        define_measured_value(m, p.a, p.b);
    };
    const RowCase cases[] = {
        {1, [](P) {}, [](P p) { return own_item(p.b); }, 30},
        {2, [&](P p) { off(p.a, p.c), off(p.c, p.b); }, [](P p) { return own_item(p.c); }, 15},
        {3, [&](P p) { off(p.c, p.a), off(p.b, p.c); }, [](P p) { return own_item(p.b); }, 15},
        {4, [&](P p) { off(p.a, p.c), off(p.b, p.c); }, [](P p) { return own_item(p.b); }, 15},
        {5, [&](P p) { off(p.b, p.a), off(p.a, p.c); }, [](P p) { return own_item(p.b); }, 30},
        {6, [&](P p) { off(p.b, p.a), off(p.c, p.a); }, [](P p) { return own_item(p.b); }, 30},
        {7, [&](P p) { off(p.b, p.a), off(p.c, p.b); }, [](P p) { return own_item(p.b); }, 30},
        {8, [&](P p) { off(p.a, p.b), off(p.b, p.c); }, [](P p) { return own_item(p.a); }, 30},
        {9, [&](P p) { off(p.a, p.b), off(p.c, p.a); }, [](P p) { return own_item(p.a); }, 30},
        {10, [&](P p) { off(p.a, p.b), off(p.c, p.b); }, [](P p) { return own_item(p.a); }, 30},
        {11, [&](P p) { off(p.a, p.d), off(p.b, p.d), measured_ab(p); }, [](P p) { return own_item(p.b); }, 40},
        {12, [&](P p) { off(p.a, p.d), off(p.b, p.d), off(p.c, p.b), measured_ab(p); },
         [](P p) { return own_item(p.b); }, 40},
        {13, [&](P p) { off(p.a, p.d), off(p.b, p.d), off(p.c, p.a), measured_ab(p); },
         [](P p) { return own_item(p.b); }, 40},
        {14, [&](P p) { off(p.a, p.d), off(p.b, p.d), off(p.c, p.d); }, [](P p) { return own_item(p.b); }, 40},
        {15, [&](P p) { off(p.b, p.a), off(p.c, p.d); }, [](P p) { return own_item(p.b); }, 30},
        {16, [&](P p) { off(p.b, p.a), off(p.a, p.d); }, [](P p) { return own_item(p.b); }, 30},
        {17, [&](P p) { off(p.a, p.b), off(p.c, p.d); }, [](P p) { return own_item(p.a); }, 30},
        {18, [&](P p) { off(p.a, p.b), off(p.b, p.d); }, [](P p) { return own_item(p.a); }, 30},
        {19, [&](P p) { off(p.a, p.d), off(p.b, p.d); }, [](P p) { return own_item(p.a); }, 5},
        {20, [&](P p) { off(p.a, p.d), off(p.c, p.d); }, [](P p) { return own_item(p.a); }, 5},
        {21, [&](P p) { off(p.b, p.d), off(p.c, p.d); }, [](P p) { return own_item(p.b); }, 40},
        {22, [&](P p) { off(p.a, p.d); }, [](P p) { return own_item(p.b); }, 30},
        {23, [&](P p) { off(p.b, p.d); }, [](P p) { return own_item(p.a); }, 30},
        {24, [&](P p) { off(p.c, p.d); }, [](P p) { return own_item(p.a); }, 15},
    };
    for (const RowCase& c : cases) {
        const std::string what = "row " + std::to_string(c.row);
        SCOPED_TRACE(what);
        const Planes p{plane_x(kA), plane_x(kB), plane_x(kC), plane_x(kD)};
        c.build(p);
        settle();
        const CentrePlan plan = choose_centre_row(collect_centre_facts(p.a, p.b, p.c), CentreVariant::CENTRE);
        ASSERT_EQ(plan.row, c.row);
        dimension_constraint_count() = 0;
        ASSERT_EQ(constrain_center_plane(p.a, p.b, p.c), 1);
        EXPECT_EQ(dimension_constraint_count(), 1);

        // The following item follows the leading one; both carry the centre
        // tag, but for the rows that link to a measured width.
        const ObjectRef follower =
            plan.following.make == CentreMake::EXISTING ? plan.following.item : own_item(plan.following.moved);
        EXPECT_EQ(object_construction(follower), VALUE_EQUAL);
        const ObjectRef leader = equal_value_master(follower);
        if (plan.leading.make == CentreMake::EXISTING) {
            EXPECT_EQ(leader.serial, plan.leading.item.serial);
        }
        const std::int32_t tag = plan.kind <= 3 ? 9 : 0;
        EXPECT_EQ(get_dimension_value_tag(follower), tag);
        EXPECT_EQ(get_dimension_value_tag(leader), tag);

        settle();
        EXPECT_EQ(warning_count(), 0);
        EXPECT_NEAR(x_of(p.c), 0.5 * (x_of(p.a) + x_of(p.b)), 1e-9) << "the relation moved a plane";
        EXPECT_EQ(change(c.driver(p), c.value), 0);
        expect_midway(p.a, p.b, p.c, what);
        fresh();
    }
}

TEST_F(CentrePlane, WithTwoDrivenItemsAFreeCentreFollowsTheStandingWidth) {
    // B and C stand on A; A's and B's items follow items of their own, so
    // the relation is not eligible: only the centre's item may follow B's.
    struct Case {
        const char* what;
        bool centre_driven;
        std::int32_t result;
    };
    const Case cases[] = {{"a free centre item follows the width", false, 1},
                          {"a driven centre item is left alone", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Planes p{plane_x(kA), plane_x(kB), plane_x(kC), plane_x(kD)};
        constructed(offset(p.a, p.d));
        const ObjectRef width = constructed(offset(p.b, p.a));
        const ObjectRef centre = offset(p.c, p.a);
        const ObjectRef centre_master = c.centre_driven ? constructed(centre) : ObjectRef{};
        settle();
        ASSERT_EQ(centre_relation_eligible(collect_centre_facts(p.a, p.b, p.c), true), 0);
        dimension_constraint_count() = 0;
        EXPECT_EQ(constrain_center_plane(p.a, p.b, p.c), c.result);
        EXPECT_EQ(dimension_constraint_count(), c.result);
        if (c.centre_driven) {
            EXPECT_EQ(equal_value_master(centre).serial, centre_master.serial);
        } else {
            EXPECT_EQ(equal_value_master(centre).serial, own_item(p.b).serial);
            EXPECT_EQ(get_dimension_value_tag(centre), 0) << "the pair rule tags nothing";
            settle();
            EXPECT_EQ(change(width, 30), 0);
            expect_midway(p.a, p.b, p.c, c.what);
        }
        fresh();
    }
}

TEST_F(CentrePlane, APlaneThroughThePartOriginWithOneDrivenItemTakesThePairRule) {
    // A's item is driven, B and C stand on A with free items: eligible (and
    // tagged as a centre relation) unless A passes through the part origin.
    struct Case {
        const char* what;
        double a;
        std::int32_t eligible;
        std::int32_t tag;
    };
    const Case cases[] = {{"away from the origin", kA, 1, 9}, {"through the origin", 0.0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Planes p{plane_x(c.a), plane_x(c.a + 20), plane_x(c.a + 10), plane_x(c.a - 10)};
        constructed(offset(p.a, p.d));
        const ObjectRef width = offset(p.b, p.a);
        const ObjectRef centre = offset(p.c, p.a);
        settle();
        EXPECT_EQ(is_origin_plane(p.a), 1 - c.eligible);
        EXPECT_EQ(centre_relation_eligible(collect_centre_facts(p.a, p.b, p.c), true), c.eligible);
        ASSERT_EQ(constrain_center_plane(p.a, p.b, p.c), 1);
        EXPECT_EQ(equal_value_master(centre).serial, width.serial);
        EXPECT_EQ(get_dimension_value_tag(centre), c.tag);
        settle();
        EXPECT_EQ(change(width, 30), 0);
        expect_midway(p.a, p.b, p.c, c.what);
        fresh();
    }
}

TEST_F(CentrePlane, APlaneWithoutAFiniteValueGetsNoOffset) {
    const ObjectRef a = plane_x(kA);
    const ObjectRef b = plane_x(kB);
    const ObjectRef c = plane_at(make_vec(std::nan(""), 0, 0), X);
    EXPECT_EQ(constrain_center_plane(a, b, c), 1);
    EXPECT_EQ(object_construction(b), PLANE_OFFSET) << "the width between the finite planes is made";
    EXPECT_EQ(object_construction(a), CONSTRUCTION_UNDEFINED) << "no offset from the plane without a value";
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        const ValueRecord r = stored_value_record(item);
        EXPECT_TRUE(std::isfinite(r.value) && std::isfinite(r.secondary_value)) << "item " << item.serial;
    }
}

}  // namespace
}  // namespace kv::test
