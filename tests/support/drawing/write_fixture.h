// Shared set-up of the write-back and colour tests: the reader fixture's
// drawing and model, with the host's console in batch mode, the display
// colours set, release 14 current, and helpers that read entities back as
// the saved drawing holds them.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/colours/colour_feedback.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/services.h"
#include "drawing/write/write_state.h"
#include "foundation/colours/colours.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "tests/support/drawing/reader_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

inline constexpr int kGeometry = 3;
inline constexpr int kCentreLine = 6;
inline constexpr int kNeutral = 1;

// The flag of the final write-back as the command layer keeps it.
inline int& final_write_back_flag() {
    static int flag = 0;
    return flag;
}

// A release-12 drawing with the linetypes CONTINUOUS and CENTER, layer 0,
// the blocks (each a run of BLOCK, its entities and ENDBLK) and the entities.
inline std::string drawing_with_tables(const std::vector<kvtest::Groups>& entities,
                                       const std::vector<kvtest::Groups>& blocks = {}) {
    using kvtest::append_groups;
    std::string s;
    kvtest::append_r12_header(s, "400");
    append_groups(s, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "2"}});
    append_groups(s, kvtest::continuous_linetype());
    append_groups(s, kvtest::center_linetype());
    append_groups(s, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
    append_groups(s, kvtest::layer_zero());
    append_groups(s, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    if (!blocks.empty()) kvtest::append_blocks_section(s, blocks);
    kvtest::append_entities_section(s, entities);
    return s;
}

class WriteTest : public ReaderTest {
public:
    // The group list of the entity with the handle, released by the caller.
    static resbuf* list_of(const char* handle) {
        ads_name name;
        if (ads_handent(handle, name) != RTNORM) return nullptr;
        return ads_entget(name);
    }

protected:
    void SetUp() override {
        ReaderTest::SetUp();
        host::console_reset();
        host::console_set_batch(true);
        uninstall_drawing_services();
        final_write_back_flag() = 0;
        install_services();
    }
    void TearDown() override {
        uninstall_drawing_services();
        uninstall_foundation_services();
        final_write_back_flag() = 0;
        host::console_reset();
        ReaderTest::TearDown();
    }
    // The display colours and the services the writers reach through the
    // host interface layer (which a reset of the foundation clears).
    static void install_services() {
        colour_table().slot[kGeometryColour] = kGeometry;
        colour_table().slot[kPartOriginColour] = kCentreLine;
        colour_table().slot[kNeutralColour] = kNeutral;
        apply_colours();
        uninstall_foundation_services();
        host_layer_command_services().final_write_back_active = [] { return final_write_back_flag(); };
        install_drawing_services();
    }
    // Opens the drawing and reads every line, arc, circle and ellipse.
    std::vector<std::int32_t> load(const std::vector<kvtest::Groups>& entities) {
        install_services();
        open(drawing_with_tables(entities));
        set_release_number(get_acad_version());
        host::transcript_clear();
        return read_all(read_by_kind);
    }
    static std::string saved() { return host::current_drawing().to_bytes(); }
    static std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (const auto& line : host::transcript())
            if (line.rfind("Command: ", 0) == 0) out.push_back(line.substr(9));
        return out;
    }
    // How many of the commands sent so far were CHANGE commands.
    static int change_commands() {
        int n = 0;
        for (const auto& line : commands()) n += line.rfind("_.CHANGE", 0) == 0 ? 1 : 0;
        return n;
    }
    static std::string layer_of(const char* handle) {
        resbuf* list = list_of(handle);
        const resbuf* layer = find_group(list, 8);
        std::string name = layer != nullptr ? layer->resval.rstring : "";
        ads_relrb(list);
        return name;
    }
    static bool erased(const char* handle) {
        resbuf* list = list_of(handle);
        const bool gone = list == nullptr;
        ads_relrb(list);
        return gone;
    }
};

// The lines the ezdxf script (a path below the project) prints for the
// saved drawing. Empty when python or ezdxf is missing.
inline std::vector<std::string> ezdxf_lines(const std::string& dxf, const std::string& script) {
    kvtest::TempDir dir;
    const std::string path = (dir / "saved.dxf").string();
    std::ofstream(path, std::ios::binary) << dxf;
    const std::string command =
        "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) + "/" + script + " " + path + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    if (pclose(pipe) != 0) lines.clear();
    return lines;
}

// The saved drawing read back by ezdxf: one line per model-space entity,
// "handle type layer values...".
inline std::vector<std::string> ezdxf_entities(const std::string& dxf) {
    return ezdxf_lines(dxf, "tests/drawing/write/ezdxf_entities.py");
}

}  // namespace kv::test
