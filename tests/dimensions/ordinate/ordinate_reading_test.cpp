// Ordinate dimensions of a hand-made drawing read through the DIMENSION
// reader and then placed by the load step: the value read, the measured axis
// and the feature plane driven from the datum plane.
#include <string>

#include "dimensions/ordinate/ordinate_dimension_geometry.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;

Groups point_groups(int code, Vec3 p) {
    return {{code, kvtest::number(p.x)}, {code + 10, kvtest::number(p.y)}, {code + 20, kvtest::number(p.z)}};
}

// An ordinate of the type from the datum (10, 2) to the feature (30, 5), its
// leader ending at (30, 20), with the text and rotation given.
Groups ordinate(int type, const char* text, double rotation = 0.0) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] : {std::pair{10, Vec3{10, 2, 0}}, std::pair{11, Vec3{30, 22, 0}},
                                  std::pair{13, Vec3{30, 5, 0}}, std::pair{14, Vec3{30, 20, 0}}}) {
        const Groups pg = point_groups(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, std::to_string(type)});
    g.push_back({1, text});
    if (rotation != 0.0) g.push_back({51, kvtest::number(rotation)});
    return g;
}

class OrdinateReadingTest : public DimensionReadTest {};

TEST_F(OrdinateReadingTest, ReadOrdinatesAreMeasuredAndPlaced) {
    open_entities({ordinate(70, "<>"), ordinate(6, "<>"), ordinate(6, "<>", 90.0)});
    const auto indices = read_dimensions();
    ASSERT_EQ(3U, indices.size());
    struct Want {
        double size;
        Vec3 axis;
    };
    const Want want[] = {{20.0, {1, 0, 0}}, {3.0, {0, 1, 0}}, {20.0, {1, 0, 0}}};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const EntityRecord& r = record(indices[i]);
        ASSERT_EQ(EntityKind::DIMENSION, r.kind) << i;
        EXPECT_NEAR(want[i].size, r.size, 1e-9) << i;
        EXPECT_NEAR(want[i].axis.x, r.dimension().measure_direction.x, 1e-9) << i;
        EXPECT_NEAR(want[i].axis.y, r.dimension().measure_direction.y, 1e-9) << i;
    }

    EXPECT_EQ(0, load_ordinate_dimensions());
    const EntityRecord& x = record(indices[0]);
    ASSERT_EQ(ModelType::DIMENSION, object_type(x.object));
    EXPECT_EQ(x.object.serial, plane_dimension_value(x.surface_2).serial);
    EXPECT_NEAR(20.0, eval_value(x.object).value, 1e-9);
    // The turned Y ordinate measures along X as the first does: it shares
    // its planes, whose feature plane is already driven, so it makes no item.
    const EntityRecord& turned = record(indices[2]);
    EXPECT_EQ(x.surface_1.serial, turned.surface_1.serial);
    EXPECT_EQ(x.surface_2.serial, turned.surface_2.serial);
    EXPECT_EQ(0, turned.object.serial);
    const EntityRecord& y = record(indices[1]);
    EXPECT_EQ(ModelType::DIMENSION, object_type(y.object));
    EXPECT_NEAR(3.0, eval_value(y.object).value, 1e-9);
}

}  // namespace
}  // namespace kv::test
