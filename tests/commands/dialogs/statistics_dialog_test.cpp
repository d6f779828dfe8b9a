// The model statistics dialog on a model loaded by KVDATABASE and on an
// empty one: the counts of its tiles against counts made by hand, the
// buttons of empty tables disabled, and what accept and cancel answer.
#include "commands/dialogs/statistics_dialog.h"

#include <string>

#include "commands/state.h"
#include "foundation/dialogs/dialog_file.h"
#include "host/console/console.h"
#include "host/dcl/dialog_runner.h"
#include "model/setup/state.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

using kvtest::line;
using kvtest::shown_tile;

class StatisticsDialog : public kvtest::LoadedPartTest {
protected:
    void SetUp() override {
        LoadedPartTest::SetUp();
        for (const char* name : {"koravix.icl", "DCLTEXT.DAT"}) {
            const std::string text = kvtest::read_text(std::filesystem::path(KV_SOURCE_DIR) / "support" / name);
            ASSERT_TRUE(kvtest::write_host_file((std::string("C:\\KORA\\") + name).c_str(), text));
        }
        ASSERT_EQ(make_dialog_file(), 1);
        host::dcl::reset_dialogs();
    }
    // " (disabled)" when the last "show" printed the button disabled.
    static std::string button_state(const std::string& key) {
        for (const std::string& shown : host::transcript()) {
            if (shown.find("button " + key + " \"") == std::string::npos) continue;
            return shown.find("(disabled)") != std::string::npos ? "disabled" : "enabled";
        }
        return "<not shown>";
    }
};

TEST_F(StatisticsDialog, CountsOfARectangle) {
    // Four lines of a 60 by 30 rectangle with a corner at the origin.
    const std::string dxf = kvtest::part_drawing({line("", "0", 0, 0, 60, 0), line("", "0", 60, 0, 60, 30),
                                                  line("", "0", 60, 30, 0, 30), line("", "0", 0, 30, 0, 0)});
    std::int32_t result = -1;
    ModelStatistics counts;
    run_drawing(dxf, {"show", "press Line", "press All", "accept"}, [&] {
        result = database_dialog();
        counts = count_model_objects();
    });
    EXPECT_EQ(result, 1);
    // By hand: the part origin is three base planes and three planes set off
    // from them by three values; the two sides away from the origin are two
    // more planes set off by the width and the height, the two sides through
    // the origin lie on its planes. Four lines, four corners (each where the
    // drawing plane meets two side planes), and the model itself.
    struct Tile {
        const char* key;
        const char* shown;
        const char* button;
        const char* state;
    };
    for (const Tile& t :
         {Tile{"N_autocad", "    4", "Autocad", "enabled"}, Tile{"N_enitity", "   22", "All", "enabled"},
          Tile{"N_item", "   22", "Entity", "enabled"}, Tile{"N_dimension", "    5", "Dimension", "enabled"},
          Tile{"N_point", "    4", "Point", "enabled"}, Tile{"N_line", "    4", "Line", "enabled"},
          Tile{"N_arc", "    0", "Arc", "disabled"}, Tile{"N_plane", "    8", "Plane", "enabled"},
          Tile{"N_cylinder", "    0", "Cylinder", "disabled"}, Tile{"N_spline", "    0", "Spline", "disabled"},
          Tile{"N_curves", "    0", "Curves", "disabled"}}) {
        EXPECT_EQ(shown_tile(t.key), t.shown) << t.key;
        EXPECT_EQ(button_state(t.button), t.state) << t.button;
    }
    // The model object counts only as a model object.
    EXPECT_EQ(counts.model_objects, 1 + counts.value_items + counts.points + counts.lines + counts.planes);
}

TEST_F(StatisticsDialog, AnEmptyModelDisablesEveryTableAndCancelAnswersZero) {
    reset_model_state();
    host::console_set_batch(true);
    host::console_add_script_lines({"show", "cancel"});
    EXPECT_EQ(database_dialog(), 0);
    for (const char* key : {"N_autocad", "N_enitity", "N_item", "N_dimension", "N_point", "N_line", "N_arc", "N_plane",
                            "N_cylinder", "N_spline", "N_curves"}) {
        EXPECT_EQ(shown_tile(key), "    0") << key;
    }
    for (const char* key :
         {"Autocad", "All", "Entity", "Dimension", "Point", "Line", "Arc", "Plane", "Cylinder", "Spline", "Curves"}) {
        EXPECT_EQ(button_state(key), "disabled") << key;
    }
    EXPECT_EQ(button_state("accept"), "enabled");
    EXPECT_EQ(button_state("cancel"), "enabled");
}

}  // namespace
}  // namespace kv
