// A part drawing loaded by the module's own load (a KVDATABASE command run
// in the in-process host), the test's work done where the command shows its
// model; with the value change as KVDIMM and KVDIM run it, and the readings
// of the model the tests compare.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/change/change_history.h"
#include "commands/change/value_change.h"
#include "commands/flags/command_layer_state.h"
#include "commands/module/database_command.h"
#include "commands/module_setup.h"
#include "commands/pick/pick_candidates.h"
#include "foundation/runtime/host_release.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "tests/support/commands/linked_module.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

// The records of one kind in table order.
inline std::vector<std::int32_t> records_of(kv::EntityKind kind) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= kv::entity_count(); ++i)
        if (kv::entity_record(i)->kind == kind) out.push_back(i);
    return out;
}

inline kv::ObjectRef item_of(std::int32_t index) { return kv::entity_record(index)->object; }

inline double value_of(kv::ObjectRef item) { return kv::eval_value(item).value; }

// What the session printed, the open line included.
inline std::string transcript_text() {
    std::string out;
    for (const auto& line : host::transcript()) out += line + "\n";
    return out + host::console_current_line();
}

class LoadedPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(start_module_session(dir_.path()));
        body() = nullptr;
        kv::database_command_slots().database_dialog = [] {
            if (body()) body()();
            body() = nullptr;
            return 0;
        };
        module_ = std::make_unique<LinkedModule>();
    }
    void TearDown() override {
        body() = nullptr;
        module_.reset();
        kv::uninstall_module_services();
        kv::reset_module_state();
        kv::reset_host_release();
        host::use_session_drawing(nullptr);
    }

    // Loads the drawing (DXF text) through the module and runs the body on
    // its model; the answers are what the body's prompts read.
    void run_drawing(const std::string& dxf, std::vector<std::string> answers, const std::function<void()>& work) {
        kv::reset_module_state();
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::use_session_drawing(std::move(loaded.db));
        host::console_reset();
        host::console_set_batch(true);
        std::vector<std::string> lines{"devel", "ALL", ""};
        lines.insert(lines.end(), answers.begin(), answers.end());
        host::console_add_script_lines(lines);
        bool ran = false;
        body() = [&] {
            ran = true;
            work();
        };
        host::run_command_prompt_line("KVDATABASE");
        ASSERT_TRUE(ran) << "the command showed no model:\n" << transcript_text();
    }

    // One value change of the item as KVDIMM runs it (no history row).
    static int change_picked(kv::ObjectRef item) {
        kv::set_in_value_change(1);
        const int result = kv::edit_dimension_value(0, item, kv::PlaneValue{{0, 0, 0}, {0, 0, 1}});
        kv::set_in_value_change(0);
        return result;
    }

    // One value change of the item as KVDIM runs it: the item picked, its
    // history row added, the prompt run on the row.
    static int change_in_kvdim(kv::ObjectRef item) {
        kv::pick_state().kvdim_active = 1;
        kv::clear_pick_list();
        kv::add_picked(item);
        EXPECT_EQ(kv::add_change_record(kv::PlaneValue{{0, 0, 0}, {0, 0, 1}}), 1);
        kv::set_in_value_change(1);
        const int result = kv::edit_dimension_value(0, kv::ObjectRef{}, kv::PlaneValue{});
        kv::set_in_value_change(0);
        return result;
    }

private:
    static std::function<void()>& body() {
        static std::function<void()> work;
        return work;
    }

    TempDir dir_{"loaded_part_home"};
    std::unique_ptr<LinkedModule> module_;
};

}  // namespace kvtest
