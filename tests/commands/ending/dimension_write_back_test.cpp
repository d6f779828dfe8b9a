// Dimensions written back after a value change, end to end in the host: a
// small part drawing loaded by KVDATABASE, one dimension's value changed as
// the value-change loop does (restore, set, re-evaluate) while the command
// holds the model, every dimension written back, and the drawing saved then
// read by ezdxf: the definition points, the type and the rotation show the
// new geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads.h"
#include "commands/module/database_command.h"
#include "commands/module_setup.h"
#include "dimensions/write/dimension_writer.h"
#include "foundation/runtime/host_release.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"
#include "tests/support/commands/linked_module.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/model/value_change.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::part_drawing;

// The DIMENSION entities of a saved drawing as ezdxf reads them, one line
// each; empty when python or ezdxf is missing.
std::vector<std::string> ezdxf_dimensions(const std::string& dxf) {
    return test::ezdxf_lines(dxf, "tests/commands/ending/ezdxf_dimensions.py");
}

// What the hook inside the command does and what it saw.
struct Change {
    int dimension = 1;  // the n-th dimension record (from 1) whose value changes
    double value = 0.0;
    std::int32_t warning = -1;
    int written = 0;
    std::string saved;
};
Change* g_change = nullptr;

int change_and_write() {
    Change& c = *g_change;
    int n = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        if (r.kind != EntityKind::DIMENSION || ++n != c.dimension) continue;
        c.warning = test::change_value(r.object, c.value);
    }
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord& r = *entity_record(i);
        if (r.kind != EntityKind::DIMENSION) continue;
        r.changed = 1;
        c.written += write_dimension(i);
    }
    c.saved = host::current_drawing().to_bytes();
    return 0;
}

class DimensionWriteBack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvtest::start_module_session(dir_.path()));
        database_command_slots().database_dialog = change_and_write;
        module_ = std::make_unique<kvtest::LinkedModule>();
    }
    void TearDown() override {
        g_change = nullptr;
        module_.reset();
        uninstall_module_services();
        reset_module_state();
        reset_host_release();
        host::use_session_drawing(nullptr);
    }
    // Loads the drawing with KVDATABASE, changes the value inside it and
    // answers the dimensions of the drawing saved there.
    std::vector<std::string> run(const std::vector<kvtest::Groups>& entities, Change* change) {
        reset_module_state();
        auto loaded = host::Database::load(part_drawing(entities));
        EXPECT_TRUE(loaded.db) << loaded.error;
        host::use_session_drawing(std::move(loaded.db));
        g_change = change;
        host::console_reset();
        host::console_set_batch(true);
        host::console_add_script_lines({"devel", "ALL", ""});
        host::run_command_prompt_line("KVDATABASE");
        return ezdxf_dimensions(change->saved);
    }
    kvtest::TempDir dir_{"dimension_write_back_home"};
    std::unique_ptr<kvtest::LinkedModule> module_;
};

const std::vector<kvtest::Groups> kPlate{kvtest::line("", "0", 0, 0, 50, 0), kvtest::line("", "0", 50, 0, 50, 30),
                                         kvtest::line("", "0", 50, 30, 0, 30), kvtest::line("", "0", 0, 30, 0, 0)};

std::vector<kvtest::Groups> with(std::vector<kvtest::Groups> entities, const std::vector<kvtest::Groups>& more) {
    entities.insert(entities.end(), more.begin(), more.end());
    return entities;
}

// Each dimension kind written back after its value changed: the moved
// points, the type and rotation, the measurement and the number the host's
// regenerated block shows, as ezdxf reads the saved drawing (the text point
// of a radius and an ordinate dimension is placed by the host's
// regeneration and is not compared).
TEST_F(DimensionWriteBack, EachKindShowsItsNewGeometryAndValueInTheSavedDrawing) {
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2.0;
    struct Case {
        const char* name;
        std::vector<kvtest::Groups> entities;
        double value;
        std::vector<std::string> expected;  // the fields the dimension's line holds
    };
    const std::vector<Case> cases{
        {"linear: the far side moves, the text stays centred",
         with(kPlate, {dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}})}),
         60,
         {"32", "10=60.0,-10.0", "11=30.0,-10.0", "13=0,0", "14=60.0,0", "42=60.0", "50=0", "text=60.0000"}},
        {"aligned: written as rotated, with its rotation",
         with(kPlate, {dimension(33, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 30}}})}),
         40,
         {"32", "10=60.0,40.0", "11=60.0,20.0", "13=50.0,0", "14=50.0,40.0", "42=40.0", "50=90.0", "text=40.0000"}},
        // A hole drawn touching the right and the top side keeps touching
        // them: its centre moves in by the change of the radius.
        {"radius: the hole keeps touching the sides it touched",
         with(kPlate,
              {kvtest::circle("", "0", 42, 22, 8),
               dimension(36, {{10, {42, 22}}, {11, {52, 32}}, {15, {42 + 8 * c30, 22 + 8 * s30}}}, {{40, "4"}})}),
         6,
         {"36", "10=44.0,24.0", "15=49.196152,27.0", "42=6.0", "text=R6.0000"}},
        {"angular: the second leg turns, each line in its own groups, the arc and text stay between the legs",
         {kvtest::line("", "0", 0, 0, 40, 0), kvtest::line("", "0", 0, 0, 40 * c30, 40 * s30),
          dimension(34, {{10, {0, 0}},
                         {11, {28, 8}},
                         {13, {0, 0}},
                         {14, {40, 0}},
                         {15, {40 * c30, 40 * s30}},
                         {16, {25 * std::cos(0.26), 25 * std::sin(0.26)}}})},
         40,
         {"34", "10=0,0", "13=0,0", "14=40.0,0", "15=30.641778,25.711504", "42=0.698132", "text=40.0000\xc2\xb0"}},
        {"ordinate: the feature and the leader end follow the far side",
         with(kPlate, {dimension(102, {{10, {0, 0}}, {11, {50, -14}}, {13, {50, 0}}, {14, {50, -10}}})}),
         60,
         {"102", "10=0,0", "13=60.0,0", "14=60.0,-10.0", "42=60.0", "text=60.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Change change;
        change.value = c.value;
        const std::vector<std::string> dims = run(c.entities, &change);
        EXPECT_EQ(change.warning, 0);
        EXPECT_EQ(change.written, 1);
        if (dims.empty()) GTEST_SKIP() << "ezdxf is not available";
        ASSERT_EQ(dims.size(), 1u);
        const std::string line = dims[0] + " ";
        // An arc point keeps its radius and lies between the legs.
        const std::size_t arc = line.find(" 16=");
        if (c.expected[0] == "34" && arc != std::string::npos) {
            double x = 0.0, y = 0.0;
            ASSERT_EQ(std::sscanf(line.c_str() + arc, " 16=%lf,%lf", &x, &y), 2);
            EXPECT_NEAR(std::hypot(x, y), 25.0, 1e-6);
            const double degrees = std::atan2(y, x) * 57.29577951308232;
            EXPECT_GT(degrees, 0.0);
            EXPECT_LT(degrees, 40.0);
        }
        for (const std::string& field : c.expected) {
            EXPECT_NE(line.find(" " + field + " "), std::string::npos) << "want " << field << " in: " << dims[0];
        }
    }
}

}  // namespace
}  // namespace kv
