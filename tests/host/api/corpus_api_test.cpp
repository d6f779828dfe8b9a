// Every entity of every corpus drawing read with entget and written back
// with entmod unchanged: the drawing must save to the same bytes. This holds
// the host's defaults, point joining, name mapping and text keeping together
// on real files of every release.
#include "ads.h"
#include "host/db/database.h"
#include "host/session/session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(CorpusApi, EntgetThenEntmodLeavesEveryDrawingUnchanged) {
    fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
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
            EXPECT_EQ(ads_entmod(list), RTNORM) << entry.path().filename() << " " << db.handle(id);
            ads_relrb(list);
        }
        EXPECT_EQ(db.to_bytes(), before) << entry.path().filename();
        ++drawings;
    }
    EXPECT_GT(drawings, 30);
}
