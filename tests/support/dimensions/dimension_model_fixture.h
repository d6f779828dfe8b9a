// Dimension records filled by hand on a small model: model 1 current with
// its services, a drawing plane z = 0 and records whose definition points
// (slot n for group 10 + n) the test gives.
#pragma once

#include <initializer_list>
#include <utility>

#include "dimensions/styles/dimension_variables.h"
#include "model/entity_table.h"
#include "model/objects/point_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {

class DimensionModelTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        drawing_plane = plane_at(O, Z);
    }

    // A DIMENSION record of the type in the drawing plane, its points given
    // as (group, point); the other slots stay at 0.
    std::int32_t add_dimension(std::int32_t type, std::initializer_list<std::pair<int, Vec3>> points) {
        const std::int32_t index = add_entity(EntityName{{next_name_++, 9}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = type;
        r.dimension().normal = Z;
        r.dimension_plane = drawing_plane;
        for (int slot = 0; slot < 7; ++slot) set_entity_point(index, slot, O);
        for (const auto& [group, p] : points) set_entity_point(index, group - 10, p);
        return index;
    }

    // The record's own dimension variables with the extension-line offset
    // and scale given.
    static void give_variables(std::int32_t index, double dimexo, double dimscale) {
        ASSERT_TRUE(create_dimension_variables(index));
        DimensionVariables* v = dimension_variables(index);
        v->DIMEXO = dimexo;
        v->DIMSCALE = dimscale;
    }

    static EntityRecord& rec(std::int32_t index) { return *entity_record(index); }

    // A POINT made as the model makes them (saved and current position).
    static ObjectRef model_point(Vec3 p) { return create_point(1, p); }

    ObjectRef drawing_plane{};

private:
    int next_name_ = 1;
};

}  // namespace kv::test
