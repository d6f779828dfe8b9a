// The undo slides in the home directory: made per step, found by number,
// deleted; the dummy slide leaves no file behind.
#include "commands/slides/undo_slides.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/change/change_history.h"
#include "host/include/host_files.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

class UndoSlidesTest : public kvtest::LoadedPartTest {};

TEST_F(UndoSlidesTest, SlidesAreMadeFoundAndDeletedByStep) {
    run_drawing(kvtest::part_drawing({kvtest::line("", "0", 0, 0, 50, 0), kvtest::circle("", "0", 20, 10, 5)}), {}, [] {
        std::string path;
        EXPECT_EQ(undo_slide_path(0, path), 0);
        EXPECT_EQ(path, "C:\\KORA\\undo0.sld");
        make_undo_slide(0);
        EXPECT_EQ(undo_slide_path(0, path), 1);
        EXPECT_GT(host_file_size(path.c_str()), 0);

        change_history().undo_count = 4;
        make_current_undo_slide();
        EXPECT_EQ(undo_slide_path(4, path), 1);
        delete_undo_slide(4);
        EXPECT_EQ(undo_slide_path(4, path), 0);
        EXPECT_EQ(undo_slide_path(0, path), 1) << "other steps keep theirs";

        make_dummy_slide();
        EXPECT_EQ(host_exists("C:\\KORA\\koradummy.sld"), 0);
        change_history().undo_count = 0;
    });
}

}  // namespace
}  // namespace kv
