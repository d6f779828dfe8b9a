// Object tests that need the host: a new drawing made current in a session
// under a temporary root, the model started on it and the UCS frame of its
// world UCS captured.
#pragma once

#include <string>

#include "foundation/host_layer/ucs_frame.h"
#include "host/console/console.h"
#include "host/files/path_map.h"
#include "host/session/session.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

class HostDrawingTest : public ObjectTest {
protected:
    explicit HostDrawingTest(const char* name) : root_(name) {}
    void SetUp() override {
        host::set_root(root_.path());
        host::console_reset();
        host::console_set_batch(true);
        host::install_session();
        host::new_session_drawing();
        ObjectTest::SetUp();
        set_registry_current_model(1);
        save_restore_ucs_frame(1);
    }
    void TearDown() override {
        reset_ucs_frame();
        ObjectTest::TearDown();
        host::console_reset();
    }
    kvtest::TempDir root_;
};

}  // namespace kv::test
