// Shared set-up of the tests that attach points to surfaces: model 1
// current, an upper length tolerance of kAttachUp (so that "within the
// tolerance" and "beyond it" are easy to place), and the UCS XY plane of the
// load made as a plane of the model.
#pragma once

#include "foundation/geometry/geometry_tolerances.h"
#include "model/object_registry.h"
#include "model/services/drawing_services.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {

inline constexpr double kAttachUp = 1e-3;

class AttachmentTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
        geometry_tolerances().lo_length = 1e-6;
        geometry_tolerances().up_length = kAttachUp;
        geometry_tolerances().geometry_tolerance = kAttachUp;
        xy_plane() = plane_at(O, Z);
        drawing_services().ucs_xy_plane = [] { return xy_plane(); };
    }

    static ObjectRef& xy_plane() {
        static ObjectRef plane;
        return plane;
    }
};

}  // namespace kv::test
