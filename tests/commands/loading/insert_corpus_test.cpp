// Part drawings of the shared corpus that hold block inserts, loaded by the
// module's own command: every insert becomes a chain of its block's curves,
// and with nothing changed the drawing comes back byte for byte (the colour
// pass over the block definitions is undone with the command).
#include <gtest/gtest.h>

#include <string>

#include "host/db/database.h"
#include "host/session/session.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

// The drawing without the value of $HANDSEED, whatever its line ends.
std::string without_seed(std::string dxf) {
    const std::size_t name = dxf.find("$HANDSEED");
    if (name == std::string::npos) return dxf;
    const std::size_t code = dxf.find('\n', name);
    const std::size_t value = code != std::string::npos ? dxf.find('\n', code + 1) : std::string::npos;
    const std::size_t end = value != std::string::npos ? dxf.find('\n', value + 1) : std::string::npos;
    if (end == std::string::npos) return dxf;
    return dxf.erase(value + 1, end - value - 1);
}

class InsertCorpusTest : public kvtest::LoadedPartTest {};

TEST_F(InsertCorpusTest, CorpusInsertsLoadAndComeBackUnchanged) {
    const char* const files[] = {"qcad_example01_turned_part.dxf", "skydxf_issue42_param_part_r12.dxf"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + file);
        if (text.empty()) GTEST_SKIP() << "no corpus";
        auto loaded = host::Database::load(text);
        ASSERT_TRUE(loaded.db) << loaded.error;
        const std::string before = loaded.db->to_bytes();
        std::size_t inserts = 0;
        std::int32_t members = 0;
        run_drawing(text, {}, [&] {
            for (const std::int32_t i : kvtest::records_of(EntityKind::INSERT)) {
                ++inserts;
                const ObjectRef chain = kvtest::item_of(i);
                EXPECT_EQ(object_type(chain), ModelType::CURVES);
                members += curves_member_count(chain);
            }
        });
        EXPECT_GT(inserts, 0u);
        EXPECT_GT(members, 0);
        // Handles handed out during the command and taken back by its undo
        // are not handed out again: the seed alone may differ.
        EXPECT_EQ(without_seed(host::current_drawing().to_bytes()), without_seed(before));
    }
}

}  // namespace
}  // namespace kv
