// A host session for the host-interface tests: the module's home in a
// temporary root, a drawing made current through the host's session, input
// from script lines only, and the foundation back at module load around each
// case. Helpers read the transcript's command lines and the sets sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/include/ads_command.h"
#include "host/screen/screen.h"
#include "host/session/session.h"
#include "host/sysvars/setvar_log.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

class HostSession : public ::testing::Test {
protected:
    void SetUp() override {
        install_module_home(root_.path());
        host::console_reset();
        host::console_set_batch(true);
        host::set_host_release(release());
        host::install_session();
        open(entities_drawing({line("1A", "0", 0, 0, 10, 0), circle("1B", "0", 5, 5, 2)}));
        kv::reset_foundation_state();
        kv::set_break_query({});
        kv::uninstall_foundation_services();
        kv::set_release_number(kv::get_acad_version());
        clear_logs();
    }
    void TearDown() override {
        kv::reset_foundation_state();
        kv::set_break_query({});
        kv::uninstall_foundation_services();
        host::console_reset();
        host::reset_screen();
        host::set_host_release("14.0");
    }
    // The release the host runs as ("14.0", "13_c4", "12").
    virtual const char* release() const { return "14.0"; }

    static void open(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::use_session_drawing(std::move(loaded.db));
    }
    static host::Database& db() { return host::current_drawing(); }
    static void clear_logs() {
        host::transcript_clear();
        host::clear_setvar_log();
    }
    // The transcript's command lines, in order.
    static std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (const auto& line : host::transcript())
            if (line.rfind("Command: ", 0) == 0) out.push_back(line.substr(9));
        return out;
    }
    static std::vector<std::string> sets() { return {host::setvar_log().begin(), host::setvar_log().end()}; }
    static std::string transcript_text() {
        std::string out;
        for (const auto& line : host::transcript()) out += line + "\n";
        return out;
    }
    TempDir root_;
};

}  // namespace kvtest
