// The module's own files (kvset.dat, kvcolor.dat, kvtext.dat) are replaced
// through the host's one writer: a link to a missing file is refused instead
// of creating a file where it points, a write that fails leaves the old file
// whole, and every failure is reported with the file's name.
#include "foundation/messages/module_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_prompts.h"
#include "foundation/settings/settings.h"
#include "foundation/state.h"
#include "foundation/units/units.h"
#include "host/console/console.h"
#include "host_files.h"
#include "tests/support/foundation/module_file_state.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// One of the module's files: what it holds before, and the steps of a
// session that write it (a setting changed, the colours accepted, the
// message table completed).
struct ModuleFile {
    const char* name;
    const char* old_text;
    std::function<void()> write;
};

const std::vector<ModuleFile>& module_files() {
    static const std::vector<ModuleFile> files = {
        {"kvset.dat", "KVSET 1\n// tuned\nLO_LENGTH_TOL 0.0005\nUP_LENGTH_TOL 0.002\nANGLE_TOL 2.5\n",
         [] {
             read_settings_file();
             settings_state().active.switches.assoc_flag = 0;
             write_settings_file();
         }},
        {"kvcolor.dat", "COLOR 1\n0 2\n",
         [] {
             load_colour_file();
             colour_table().slot[kGeometryColour] = 5;
             apply_colours();
             write_colour_file();
         }},
        {"kvtext.dat", "KVTEXT 1\n  6 Longueur <>: \n",
         [] {
             reset_messages();
             (void)message_text(6);
         }},
    };
    return files;
}

class ModuleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_all();
        host::console_reset();
        host::console_set_batch(true);
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        reset_all();
        uninstall_foundation_services();
        host::console_reset();
    }
    static void reset_all() { kvtest::reset_module_file_state(); }
    static std::string host_path(const char* name) { return std::string("C:\\KORA\\") + name; }
    fs::path real_path(const char* name) const { return root_.path() / "C" / "KORA" / name; }
    static std::string report(const char* name, const char* why) {
        return "Cannot write \"C:\\KORA\\" + std::string(name) + "\": " + why + ".\n";
    }

    kvtest::TempDir root_{"ModuleFilesTest"};
    std::string printed_;
};

// A link planted at a module file, to a missing file or to one that exists
// outside the module's folder: the write is refused and says so; nothing is
// written where the link points.
TEST_F(ModuleFilesTest, ALinkAtAModuleFileIsRefusedAndReported) {
    for (const bool target_exists : {false, true}) {
        kvtest::TempDir outside{"ModuleFilesTest.outside"};
        for (const ModuleFile& file : module_files()) {
            SCOPED_TRACE(std::string(file.name) + (target_exists ? " to a file" : " to nothing"));
            printed_.clear();
            const fs::path target = outside / file.name;
            // The file outside holds what the module would read as its own.
            if (target_exists) kvtest::write_text(target, file.old_text);
            fs::remove(real_path(file.name));
            fs::create_symlink(target, real_path(file.name));
            file.write();
            EXPECT_EQ(printed_, report(file.name, target_exists ? "it is a link to another file"
                                                                : "it is a link to a missing file"));
            if (target_exists) {
                EXPECT_EQ(kvtest::read_text(target), file.old_text);
            } else {
                EXPECT_FALSE(fs::exists(target));
            }
            EXPECT_TRUE(fs::is_symlink(real_path(file.name)));
        }
    }
}

// A write that fails (a full disk, a file held by another program) leaves
// the old file whole and is reported; the next write that can goes through.
TEST_F(ModuleFilesTest, AFailedWriteLeavesTheOldFileWholeAndIsReported) {
    for (const ModuleFile& file : module_files()) {
        printed_.clear();
        const std::string path = host_path(file.name);
        ASSERT_TRUE(kvtest::write_host_file(path.c_str(), file.old_text));
        host_set_file_in_use(path.c_str(), 1);
        file.write();
        host_set_file_in_use(path.c_str(), 0);
        EXPECT_EQ(printed_, report(file.name, "the file is in use")) << file.name;
        EXPECT_EQ(kvtest::read_host_file(path.c_str()), file.old_text) << file.name;

        printed_.clear();
        file.write();
        const std::string written = kvtest::read_host_file(path.c_str());
        EXPECT_NE(written, file.old_text) << file.name;
        EXPECT_EQ(printed_.find("Cannot write"), std::string::npos) << file.name << ": " << printed_;
    }
}

// A setting changed at its prompt while kvset.dat cannot be written is used
// in the session, and the user is told that it was not saved.
TEST_F(ModuleFilesTest, ASettingThatCannotBeSavedIsReported) {
    const std::string path = host_path("kvset.dat");
    const std::string old_text = "KVSET 1\nUP_LENGTH_TOL 0.002\n";
    ASSERT_TRUE(kvtest::write_host_file(path.c_str(), old_text));
    fs::permissions(real_path("kvset.dat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    host::console_add_script_lines({"0.5"});
    prompt_setting(9);
    EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, 0.5);
    EXPECT_EQ(printed_, report("kvset.dat", "the file is read-only"));
    EXPECT_EQ(kvtest::read_host_file(path.c_str()), old_text);
}

}  // namespace
}  // namespace kv
