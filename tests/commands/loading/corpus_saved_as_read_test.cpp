// The drawings of the shared corpus that hold polylines or block inserts,
// loaded by the module's own command with nothing changed: each is read
// whole and comes back byte for byte but for the handle seed (handles
// handed out during the command and taken back by its undo are not handed
// out again).
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/corpus_manifest.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

// Drawings left out: the load of each of the first six takes minutes; the
// others give the command no model (every polyline tilted off the UCS XY
// plane and refused, or paper space current with the part in model space).
bool left_out(const std::string& file) {
    static const std::set<std::string> files = {"libredwg_example_r12.dxf",
                                                "libredwg_example_r13.dxf",
                                                "libredwg_example_r14.dxf",
                                                "libredwg_example_2000.dxf",
                                                "acadsharp_sample_AC1009_ascii.dxf",
                                                "dxfjson_A_000217.dxf",
                                                "ezdxf_POLI-ALL210_12.dxf",
                                                "ezdxf_cc_dxflib.dxf",
                                                "ezdxf_recover02.dxf"};
    return files.count(file) != 0;
}

// The manifest's text drawings whose model space holds a LWPOLYLINE,
// POLYLINE or INSERT (its entity counts, field 7); the binary drawing's
// bytes are not compared here.
std::vector<std::string> drawings_with_polylines_or_inserts() {
    auto files = kvtest::corpus_files_where([](const std::vector<std::string>& f) {
        if (f.size() < 10 || f[9] == "binary" || left_out(f[0])) return false;
        const std::string& counts = f[6];
        return counts.find("POLYLINE=") != std::string::npos || counts.find("INSERT=") != std::string::npos;
    });
    // Without the corpus one case remains, and it skips.
    if (files.empty()) files.push_back("none");
    return files;
}

class CorpusSavedAsRead : public kvtest::LoadedPartTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorpusSavedAsRead, NothingChangedLeavesTheDrawingAsItWas) {
    const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + GetParam());
    if (text.empty()) GTEST_SKIP() << "no corpus beside the project";
    auto original = host::Database::load(text);
    ASSERT_TRUE(original.db) << original.error;
    const std::string before = original.db->to_bytes();
    std::int32_t records = 0;
    run_drawing(text, {}, [&] { records = entity_count(); });
    EXPECT_GT(records, 0) << "nothing was read";
    EXPECT_EQ(kvtest::without_handseed(host::current_drawing().to_bytes()), kvtest::without_handseed(before));
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSavedAsRead, ::testing::ValuesIn(drawings_with_polylines_or_inserts()),
                         case_name);

}  // namespace
}  // namespace kv
