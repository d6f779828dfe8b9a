// Every entity of every corpus drawing read with entget and written back
// with entmod unchanged: the drawing must save to the same bytes. This holds
// the host's defaults, point joining, name mapping, angle units and text
// keeping together on real files of every release.
#include "ads.h"
#include "host/db/database.h"
#include "host/db/entity_kinds.h"
#include "host/session/session.h"
#include "tests/support/host_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What a program does to an angle it keeps: nothing, or it holds the list's
// radians in degrees and turns them back into radians when it writes.
struct AngleHandling {
    const char* what;
    double (*written)(double radians);
};

const AngleHandling kAngleHandling[] = {
    {"as read", [](double r) { return r; }},
    {"held in degrees", [](double r) { return (r * 57.29577951308232) * 0.017453292519943295; }},
};

// Equal drawings, or the first line that differs (a diff of whole drawings
// would take long to print).
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    const auto at = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    const std::size_t i = static_cast<std::size_t>(at.first - got.begin());
    const std::size_t line_start = got.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
    const std::size_t line = static_cast<std::size_t>(std::count(got.begin(), got.begin() + from, '\n')) + 1;
    return ::testing::AssertionFailure() << "line " << line << ": \"" << got.substr(from, i - from + 20)
                                         << "\" instead of \"" << want.substr(from, i - from + 20) << "\"";
}

}  // namespace

TEST(CorpusApi, EntgetThenEntmodLeavesEveryDrawingUnchanged) {
    fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const kvtest::HostRoot root;
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
        for (const AngleHandling& angles : kAngleHandling) {
            auto loaded = host::Database::open(entry.path());
            ASSERT_TRUE(loaded.db) << loaded.error;
            host::use_session_drawing(std::move(loaded.db));
            host::Database& db = host::current_drawing();
            const std::string before = db.to_bytes();
            for (host::ObjectId id : db.all_entities()) {
                if (db.erased(id) || db.on_locked_layer(id)) continue;
                ads_name e;
                db.to_name(id, e);
                resbuf* list = ads_entget(e);
                ASSERT_NE(list, nullptr) << entry.path().filename() << " " << db.handle(id);
                for (resbuf* rb = list; rb; rb = rb->rbnext)
                    if (host::is_degree_group(db.type(id), rb->restype))
                        rb->resval.rreal = angles.written(rb->resval.rreal);
                EXPECT_EQ(ads_entmod(list), RTNORM) << entry.path().filename() << " " << db.handle(id);
                ads_relrb(list);
            }
            EXPECT_TRUE(same_bytes(db.to_bytes(), before)) << entry.path().filename() << ", angles " << angles.what;
        }
        ++drawings;
    }
    EXPECT_GT(drawings, 30);
}
