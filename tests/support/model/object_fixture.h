// Shared set-up of the object tests: the model as the module has it after
// its services are installed, and helpers that make planes, points,
// cylinders and value items with a stored value in model 1.
#pragma once

#include <cmath>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "model/objects/plane_objects.h"
#include "model/value_records.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {

inline constexpr Vec3 X{1, 0, 0};
inline constexpr Vec3 Y{0, 1, 0};
inline constexpr Vec3 Z{0, 0, 1};
inline constexpr Vec3 O{0, 0, 0};

class ObjectTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        start_model();
    }

public:
    // Model 1 with its serial counter, the model's services installed.
    static void start_model() {
        install_model_services();
        const ObjectRef model = create_model("part", 150);
        ASSERT_EQ(model.model, 1);
    }
};

inline ObjectRef plane_at(Vec3 p, Vec3 n) { return create_plane(1, make_axis(p, n)); }

inline ObjectRef point_at(Vec3 p) {
    ObjectRef ref = make_object(ModelType::POINT);
    add_point(&ref, &p);
    return ref;
}

// A cylinder standing on the drawing plane.
inline ObjectRef cylinder_at(Vec3 centre, double radius) {
    ObjectRef ref = make_object(ModelType::CYLINDER);
    CylinderRecord c = make_cylinder_record(radius, centre, vec_add(centre, Z));
    add_cylinder(&ref, &c);
    return ref;
}

inline ObjectRef value_item(double v, std::int32_t sign = 0) {
    ObjectRef ref = make_object(ModelType::DIMENSION);
    ValueRecord r = default_value_record();
    r.value = v;
    r.secondary_value = v;
    r.sign = sign;
    add_dimension_value(&ref, &r);
    return ref;
}

// A value item as a dimension of the kind makes it, with the sign given.
inline ObjectRef sized_item(double v, ValueKind kind, std::int32_t sign = 0) {
    ObjectRef ref = make_object(ModelType::DIMENSION);
    ValueRecord r = make_value_record(v, kind);
    r.sign = sign;
    add_dimension_value(&ref, &r);
    return ref;
}

inline void expect_near(Vec3 want, Vec3 got, double tol = 1e-9) {
    EXPECT_NEAR(want.x, got.x, tol);
    EXPECT_NEAR(want.y, got.y, tol);
    EXPECT_NEAR(want.z, got.z, tol);
}

}  // namespace kv::test
