// Shared fixture of the API tests: a small drawing made current, and helpers
// to look at result-buffer lists.
#pragma once

#include "ads.h"
#include "db_view.h"
#include "host/db/database.h"
#include "host/session/session.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace kvtest {

// R2000 drawing: layers 0 and FIXED (locked), application KVAPP, a block PIN,
// and in model space a LINE (xdata of two applications), a CIRCLE, an INSERT,
// an ARC on FIXED, an LWPOLYLINE with extrusion -Z and a DIMENSION.
inline std::string fixture_r2000() {
    // Tests pick entities by their place in this sequence, through name_of: 0 LINE, 1 CIRCLE, 2
    // INSERT, 3 ARC, 4 LWPOLYLINE, 5 DIMENSION. The two entities of PIN go into the block and take
    // no index. A new model space entity belongs at the end, or the indices in the tests shift.
    auto db = host::Database::create_empty("AC1015");
    db->add_table_record("LAYER", {{0, "LAYER"}, {2, "FIXED"}, {70, "4"}, {62, "1"}, {6, "CONTINUOUS"}});
    db->add_table_record("APPID", {{0, "APPID"}, {2, "KVAPP"}, {70, "0"}});
    db->add_table_record("APPID", {{0, "APPID"}, {2, "OTHER"}, {70, "0"}});
    auto pin = db->add_block({{0, "BLOCK"}, {2, "PIN"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
    db->add_entity({{0, "CIRCLE"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}},
                   host::Container{host::ContainerKind::Block, pin});
    db->add_entity({{0, "POINT"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}},
                   host::Container{host::ContainerKind::Block, pin});
    db->add_entity({{0, "LINE"},
                    {8, "0"},
                    {10, "0.0"},
                    {20, "0.0"},
                    {30, "0.0"},
                    {11, "10.0"},
                    {21, "0.0"},
                    {31, "0.0"},
                    {1001, "KVAPP"},
                    {1070, "7"},
                    {1001, "OTHER"},
                    {1000, "keep me"}});
    db->add_entity({{0, "CIRCLE"}, {8, "0"}, {10, "5.0"}, {20, "5.0"}, {30, "0.0"}, {40, "2.5"}});
    db->add_entity({{0, "INSERT"}, {8, "0"}, {2, "PIN"}, {10, "3.0"}, {20, "4.0"}, {30, "0.0"}});
    db->add_entity(
        {{0, "ARC"}, {8, "FIXED"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "2.0"}, {50, "0.0"}, {51, "90.0"}});
    // Group 42 follows the first vertex and belongs to it; the second vertex has none, so its
    // bulge reads 0.
    db->add_entity({{0, "LWPOLYLINE"},
                    {8, "0"},
                    {90, "2"},
                    {70, "0"},
                    {38, "1.5"},
                    {10, "1.0"},
                    {20, "2.0"},
                    {42, "0.25"},
                    {10, "4.0"},
                    {20, "6.0"},
                    {210, "0.0"},
                    {220, "0.0"},
                    {230, "-1.0"}});
    // No block *D1 is added here, yet EntmakeBlockDefinitions relies on that name being taken
    // after the load and expects *D2 next.
    db->add_entity({{0, "DIMENSION"},
                    {8, "0"},
                    {2, "*D1"},
                    {10, "0.0"},
                    {20, "5.0"},
                    {30, "0.0"},
                    {11, "5.0"},
                    {21, "6.0"},
                    {31, "0.0"},
                    {70, "32"},
                    {13, "0.0"},
                    {23, "0.0"},
                    {33, "0.0"},
                    {14, "10.0"},
                    {24, "0.0"},
                    {34, "0.0"}});
    return db->to_bytes();
}

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override { open(fixture_r2000()); }
    void open(const std::string& text) {
        // A failed load ends open() alone, before the session is touched. From SetUp, googletest
        // then skips the test body.
        auto r = host::Database::load(text);
        ASSERT_TRUE(r.db) << r.error;
        host::install_session();
        // The session takes over the drawing, so db() asks for it anew on each call and follows a
        // later open().
        host::use_session_drawing(std::move(r.db));
    }
    host::Database& db() { return host::current_drawing(); }
    // The name of the n-th entity of the ENTITIES section.
    void name_of(std::size_t n, ads_name out) { db().to_name(db().entities().at(n), out); }
};

// Returns the first match, as a pointer into the list that is valid while the list lives, or null.
// For the repeated group 100 that is the first subclass marker.
inline const resbuf* assoc(const resbuf* list, int code) {
    for (; list; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

// ads_relrb releases the whole chain, so nodes a test hangs on the tail go with it and must not
// get a List of their own.
struct ListDeleter {
    void operator()(resbuf* rb) const { ads_relrb(rb); }
};
using List = std::unique_ptr<resbuf, ListDeleter>;

}  // namespace kvtest
