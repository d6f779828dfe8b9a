// Shared set-up of the tests of the load's drawing-layer parts: a host
// session under a temporary root with its console in batch mode, the
// module's printing caught, a clock of whole seconds, and a tiny drawing
// made current with the drawing layer's services installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/services.h"
#include "drawing/state.h"
#include "foundation/core/console_output.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/session/session.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::set_root(root_.path());
        host::console_reset();
        host::console_set_batch(true);
        reset_layers();
        set_print_sink([this](std::string_view text) { printed_ += text; });
        // Whole seconds that advance by one at every reading.
        set_seconds_clock([this] { return ticks_++; });
    }
    void TearDown() override {
        set_print_sink({});
        set_seconds_clock({});
        set_break_query(BreakQuery{});
        reset_layers();
        host::console_reset();
    }

    // Back to the state at module load, up to the drawing layer.
    virtual void reset_layers() {
        reset_foundation_state();
        uninstall_model_services();
        reset_model_state();
        reset_drawing_state();
        set_breaks_allowed(0);
    }

    // Opens the drawing and takes its UCS, as a model command's bracket does.
    void open(const std::vector<kvtest::Groups>& entities, std::int32_t release = 14) {
        open_text(kvtest::entities_drawing(entities), release);
    }
    void open_text(const std::string& dxf, std::int32_t release = 14) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        install_model_services();
        install_drawing_services();
        save_restore_ucs_frame(1);
        set_release_number(release);
    }

    kvtest::TempDir root_;
    std::string printed_;
    double ticks_ = 0.0;
};

}  // namespace kv::test
