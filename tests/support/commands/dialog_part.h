// A plate loaded by the module's own load with the dialog files in the
// module's home, so that the dialogs of the value change open: the plate of
// 50 by 30 with its width and height dimensions, and the accepted changes
// as KVDIM's loop makes them (the history row, the value prompt, the slide
// of the new undo step).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/change/change_history.h"
#include "commands/pick/pick_candidates.h"
#include "commands/slides/undo_slides.h"
#include "foundation/dialogs/guide.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"

namespace kvtest {

// The plate: bottom, right, top and left edge, the width along the bottom
// and the height up the right side.
inline std::string plate_drawing() {
    return part_drawing({line("", "0", 0, 0, 50, 0), line("", "0", 50, 0, 50, 30), line("", "0", 50, 30, 0, 30),
                         line("", "0", 0, 30, 0, 0),
                         dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}),
                         dimension(32, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 30}}}, {{50, "90"}})});
}

class DialogPartTest : public LoadedPartTest {
protected:
    void SetUp() override {
        LoadedPartTest::SetUp();
        for (const char* name : {"koravix.icl", "DCLTEXT.DAT", "kvlogo.sld"}) {
            std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "support" / name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            ASSERT_TRUE(write_host_file((std::string("C:\\KORA\\") + name).c_str(), bytes.str()));
        }
    }

    // Loads the plate and runs the body with the prompts' guide pop-ups
    // switched off, as a user who has seen them has them.
    void run_plate(std::vector<std::string> answers, const std::function<void()>& body) {
        run_drawing(plate_drawing(), std::move(answers), [&body] {
            kv::message_has_guide(0);
            kv::set_guide_flag(0, 0);
            body();
        });
    }

    // The edges (bottom, right, top, left) and the two dimension items.
    struct Plate {
        std::vector<std::int32_t> lines;
        kv::ObjectRef width, height;
    };
    static Plate plate() {
        const auto dims = records_of(kv::EntityKind::DIMENSION);
        return {records_of(kv::EntityKind::LINE), item_of(dims[0]), item_of(dims[1])};
    }
    static double x_of(std::int32_t index) { return kv::eval_line(kv::entity_record(index)->object).point.x; }
    static double y_of(std::int32_t index) { return kv::eval_line(kv::entity_record(index)->object).point.y; }

    // One accepted change of KVDIM's loop with the slide of its step (the
    // loaded state's slide is step 0).
    static void accepted_change(kv::ObjectRef item) {
        if (kv::change_history().undo_count == 0) kv::make_undo_slide(0);
        ASSERT_EQ(change_in_kvdim(item), 1);
        kv::make_current_undo_slide();
    }
};

}  // namespace kvtest
