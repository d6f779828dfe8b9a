// A host session on a small drawing for the selection tests: the command
// layer's services installed, its state and the drawing layer's reset, and
// entity names by handle.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads.h"
#include "commands/selection/selection.h"
#include "commands/services.h"
#include "commands/state.h"
#include "drawing/state.h"
#include "foundation/host_layer/pending_selection.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/select/selection_sets.h"
#include "host/session/session.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/host_root.h"

namespace kv::test {

// The text of the group of each selected entity, in selection order.
inline std::vector<std::string> selected_texts(short code) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= selection().count; ++i) {
        ads_name name;
        selection_name(i, name);
        resbuf* list = ads_entget(name);
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == code) out.emplace_back(rb->resval.rstring);
        }
        ads_relrb(list);
    }
    return out;
}

class SelectionSessionTest : public ::testing::Test {
protected:
    // The host's files are the test's own.
    const kvtest::HostRoot root_;

    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        host::console_reset();
    }
    static void reset() {
        reset_foundation_state();
        reset_model_state();
        reset_drawing_state();
        reset_commands_state();
    }
    static void open(const std::vector<kvtest::Groups>& entities) { open_text(kvtest::entities_drawing(entities)); }
    static void open_text(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::console_reset();
        host::console_set_batch(true);
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        host::transcript_clear();
        install_foundation_services();
        install_model_services();
        install_commands_services();
    }
    static void name_of(const char* handle, ads_name out) { ASSERT_EQ(ads_handent(handle, out), RTNORM) << handle; }
    static host::ObjectId id_of(const char* handle) { return host::current_drawing().find_by_handle(handle); }
    static std::string transcript_text() {
        std::string out;
        for (const std::string& line : host::transcript()) out += line + "\n";
        return out;
    }

    // A dimension whose override text is as given.
    static kvtest::Groups dimension(const char* handle, const char* text) {
        return {{0, "DIMENSION"}, {5, handle}, {8, "0"},  {1, text}, {10, "0"}, {20, "0"},
                {30, "0"},        {11, "1"},   {21, "1"}, {31, "0"}, {70, "0"}, {13, "0"},
                {23, "0"},        {33, "0"},   {14, "2"}, {24, "0"}, {34, "0"}};
    }
};

}  // namespace kv::test
