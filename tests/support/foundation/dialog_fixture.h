// The module's home with its dialog files for the dialog tests: a root of
// the test's own, C:\KORA holding the shipped template, text table and
// slides, what the module prints, and the console lines that answer the
// dialogs in place of a person.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ads_sysvars.h"
#include "foundation/colours/colours.h"
#include "foundation/core/console_output.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/colour_dialog.h"
#include "foundation/dialogs/dialog_file.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "host/console/line_input.h"
#include "host/console/transcript.h"
#include "host/dcl/dialog_runner.h"
#include "host/sysvars/sysvar_table.h"
#include "host_files.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

inline constexpr const char* kHome = "C:\\KORA";

// The real path of a file in the module's home.
inline std::filesystem::path home_file(const std::filesystem::path& root, const std::string& name) {
    char real[1024] = {};
    host_real_path((std::string(kHome) + "\\" + name).c_str(), real, sizeof real);
    return real[0] != '\0' ? std::filesystem::path(real) : root / name;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_module_home(root_.path());
        resbuf first{};
        if (ads_getvar("ACADVER", &first) == RTNORM && first.restype == RTSTR) std::free(first.resval.rstring);
        reset_all();
        host::dcl::reset_dialogs();
        host::transcript_clear();
        kv::set_print_sink([this](std::string_view text) { printed_ += text; });
        host::set_input_source([this](std::string_view) -> std::optional<std::string> {
            if (lines_.empty()) return std::nullopt;
            std::string line = lines_.front();
            lines_.pop_front();
            return line;
        });
        kv::install_guide_popups();
        kv::get_platform();
    }
    void TearDown() override {
        host::set_input_source(nullptr);
        kv::set_print_sink({});
        kv::set_guide_popup(nullptr);
        host::dcl::reset_dialogs();
        reset_all();
    }
    static void reset_all() {
        kv::reset_search_paths();
        kv::reset_messages();
        kv::reset_host_release();
        kv::reset_settings_state();
        kv::reset_dialog_file();
        kv::reset_dialog_helpers();
        kv::reset_about_dialog();
        kv::reset_colour_state();
        kv::reset_colour_dialog();
        kv::reset_guides();
    }

    // Copies shipped support files into the home.
    void install_support(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const std::filesystem::path from = std::filesystem::path(KV_SOURCE_DIR) / "support" / name;
            write_text(home_file(root_.path(), name), read_text(from));
        }
    }
    void install_shipped_dialogs() {
        install_support({"koravix.icl", "DCLTEXT.DAT", "kvlogo.sld", "kvg2.sld", "kvg3.sld", "kvg4.sld", "kvg6.sld",
                         "kvg7.sld", "kvg8.sld", "kvg9.sld"});
        ASSERT_EQ(kv::make_dialog_file(), 1) << printed_;
    }
    void write_home(const std::string& name, std::string_view text) { write_text(home_file(root_.path(), name), text); }
    std::string read_home(const std::string& name) const { return read_text(home_file(root_.path(), name)); }
    bool home_has(const std::string& name) const {
        return host_exists((std::string(kHome) + "\\" + name).c_str()) == 1;
    }
    static void set_platform(const char* platform) {
        host::sysvar_put("PLATFORM", host::VarValue::of_string(platform));
        kv::get_platform();
    }

    void answer(std::initializer_list<const char*> lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }
    std::size_t unread_answers() const { return lines_.size(); }
    // The "open ..." and "close ..." lines of the dialogs run so far.
    static std::vector<std::string> dialog_log() { return host::dcl::dialog_log(); }
    // The dialogs opened so far (from the given one on), in order.
    static std::vector<std::string> opened(std::size_t from = 0) {
        std::vector<std::string> out;
        for (const std::string& line : dialog_log())
            if (line.rfind("open ", 0) == 0) out.push_back(line.substr(5, line.find(" at ") - 5));
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(from, out.size())));
        return out;
    }
    // The guide file of the home, "<none>" while there is none.
    std::string guide_file() const { return home_has("kvguide.dat") ? read_home("kvguide.dat") : "<none>"; }

    TempDir root_;
    std::string printed_;
    std::deque<std::string> lines_;
};

}  // namespace kvtest
