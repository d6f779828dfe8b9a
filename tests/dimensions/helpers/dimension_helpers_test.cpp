// Dimension records asked about their surfaces, and the locked-layer mark
// passed from a dimension record to its value item.
#include "dimensions/helpers/dimension_helpers.h"

#include "model/object_ref.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

class DimensionHelpersTest : public ModelTest {
protected:
    // A record of the kind and type with the two surfaces; its index.
    static std::int32_t add_record(EntityKind kind, std::int32_t type, ObjectRef s1, ObjectRef s2) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 7}});
        EntityRecord* r = entity_record(index);
        r->kind = kind;
        r->dimension.dimension_type = type;
        r->surface_1 = s1;
        r->surface_2 = s2;
        return index;
    }
};

// Only linear dimensions (types 0, 1, 128, 129) count, with either surface.
TEST_F(DimensionHelpersTest, SurfaceCountsOnlyWhenALinearDimensionMeasuresIt) {
    // Only the serials are compared: the records hold surfaces of the one model.
    const auto plane = [](std::int32_t serial) { return ObjectRef{1, serial, 0, 0, 0}; };
    const ObjectRef a = plane(11), b = plane(12), c = plane(13), d = plane(14), e = plane(15);
    add_record(EntityKind::DIMENSION, 2, a, b);    // angular: its legs do not count
    add_record(EntityKind::LINE, 0, c, c);         // a line on the plane is no dimension
    add_record(EntityKind::DIMENSION, 129, d, e);  // aligned, text moved by the user
    add_record(EntityKind::DIMENSION, 6, e, c);    // ordinate
    struct Case {
        ObjectRef surface;
        int used;
    };
    const Case cases[] = {{a, 0}, {b, 0}, {c, 0}, {d, 1}, {e, 1}, {ObjectRef{}, 0}};
    for (const Case& k : cases) EXPECT_EQ(dimension_uses_surface(k.surface), k.used) << "serial " << k.surface.serial;

    add_record(EntityKind::DIMENSION, 0, ObjectRef{}, a);
    EXPECT_EQ(dimension_uses_surface(a), 1) << "second surface of a rotated dimension";
    EXPECT_EQ(dimension_uses_surface(ObjectRef{}), 0) << "an unset surface matches nothing";
}

// The value item takes the record's mark both ways; a bad index changes nothing.
TEST_F(DimensionHelpersTest, ValueItemTakesTheLockedLayerMarkOfItsRecord) {
    const ObjectRef item = make_object(ModelType::DIMENSION);
    const std::int32_t index = add_record(EntityKind::DIMENSION, 0, ObjectRef{}, ObjectRef{});
    entity_record(index)->object = item;
    entity_record(index)->locked_layer = 1;
    mark_dimension_layer_lock(index);
    EXPECT_EQ(get_object_bit0(item), 1);
    mark_dimension_layer_lock(index + 1);
    EXPECT_EQ(get_object_bit0(item), 1);
    entity_record(index)->locked_layer = 0;
    mark_dimension_layer_lock(index);
    EXPECT_EQ(get_object_bit0(item), 0);
}

}  // namespace
}  // namespace kv::test
