// Dimension-variable tests in a host session: a small drawing with header
// defaults, a dimension style and dimensions made current, the module's
// dimension slots installed, helpers for entity records, the host's
// extended data of an entity and hand-made result-buffer lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "foundation/units/unit_services.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "host/files/path_map.h"
#include "host/include/ads.h"
#include "host/session/session.h"
#include "host/sysvars/setvar_log.h"
#include "host/sysvars/sysvar_table.h"
#include "model/entity_table.h"
#include "model/services/dimension_services.h"
#include "model/services/services.h"
#include "model/setup/state.h"
#include "tests/support/dimensions/dimension_session.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

using Lines = std::vector<std::string>;

// One item of a hand-made list: its type and a value of the member that
// type carries (a null text stays null).
struct Item {
    short type;
    std::variant<int, double, const char*> value;
};

struct ListDeleter {
    void operator()(resbuf* list) const { ads_relrb(list); }
};
using List = std::unique_ptr<resbuf, ListDeleter>;

inline List make_list(const std::vector<Item>& items) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const Item& item : items) {
        resbuf* rb = ads_newrb(item.type);
        if (const int* i = std::get_if<int>(&item.value)) rb->resval.rint = static_cast<short>(*i);
        if (const double* d = std::get_if<double>(&item.value)) rb->resval.rreal = *d;
        if (const auto* s = std::get_if<const char*>(&item.value)) rb->resval.rstring = *s ? strdup(*s) : nullptr;
        (tail != nullptr ? tail->rbnext : head) = rb;
        tail = rb;
    }
    return List(head);
}

// A linear dimension from (0,0) to (x2,0) with its line at y 2.
inline host::dxf::TagList rotated_dimension(const char* style, double x2) {
    return {{0, "DIMENSION"}, {8, "0"},  {3, style}, {10, "3"}, {20, "2"},
            {30, "0"},        {11, "5"}, {21, "2"},  {31, "0"}, {70, "32"},
            {1, ""},          {13, "0"}, {23, "0"},  {33, "0"}, {14, host::dxf::format_double(x2)},
            {24, "0"},        {34, "0"}, {50, "0"}};
}

class StyleTest : public ::testing::Test {
protected:
    void TearDown() override { end_dimension_session(); }

    // A session on the drawing, the release given to both sides, the
    // module's slots installed and nothing captured yet.
    void start(std::unique_ptr<host::Database> db, const char* host_release, int release) {
        start_dimension_session(std::move(db), root_.path(), host_release, release);
        clear_logs();
    }

    // A drawing of the version with the style NARROW (text 0.25, gap 0.05,
    // dot arrows)
    // and, unless plain, header defaults DIMTXT 0.18, DIMASZ 0.3, DIMCEN 0.2
    // (the last two not those of its STANDARD style).
    static std::unique_ptr<host::Database> drawing(const char* version, bool plain = false) {
        auto db = host::Database::create_empty(version);
        if (!plain) {
            db->set_header_var("$DIMASZ", {{40, "0.3"}});
            db->set_header_var("$DIMCEN", {{40, "0.2"}});
        }
        db->set_header_var("$DIMTXT", {{40, "0.18"}});
        db->add_table_record("DIMSTYLE",
                             {{0, "DIMSTYLE"}, {2, "NARROW"}, {70, "0"}, {5, "_DOT"}, {140, "0.25"}, {147, "0.05"}});
        if (db->find_record("APPID", "ACAD") == 0)
            db->add_table_record("APPID", {{0, "APPID"}, {2, "ACAD"}, {70, "0"}});
        return db;
    }

    static void clear_logs() {
        host::transcript_clear();
        host::clear_setvar_log();
    }
    static Lines commands() {
        Lines out;
        for (const auto& line : host::transcript())
            if (line.rfind("Command: ", 0) == 0) out.push_back(line.substr(9));
        return out;
    }
    static Lines sets() { return {host::setvar_log().begin(), host::setvar_log().end()}; }
    static void put_real(const char* name, double v) { host::sysvar_put(name, host::VarValue::of_real(v)); }
    static void put_short(const char* name, short v) { host::sysvar_put(name, host::VarValue::of_short(v)); }
    static void put_text(const char* name, const char* v) { host::sysvar_put(name, host::VarValue::of_string(v)); }

    // A record of the kind for the drawing entity of the handle (none when
    // the handle is empty), with its dimension variables made.
    static std::int32_t add_record(const char* handle, EntityKind kind = EntityKind::DIMENSION, std::int32_t type = 0,
                                   std::int32_t text_format = 12) {
        EntityName name{};
        if (handle != nullptr && *handle != '\0') ads_handent(handle, name.words);
        const std::int32_t index = add_entity(name);
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, kind);
        r->dimension().dimension_type = type;
        r->dimension().block_release = text_format;
        EXPECT_EQ(dimvars_action(1, index), 1);
        return index;
    }

    // The entity's list with the "ACAD" extended data, and its -3 group.
    static List with_acad_data(const char* handle) {
        ads_name name{};
        ads_handent(handle, name);
        List apps = make_list({{RTSTR, "ACAD"}});
        return List(ads_entgetx(name, apps.get()));
    }
    static const resbuf* extended_data(const List& list) {
        for (const resbuf* rb = list.get(); rb != nullptr; rb = rb->rbnext)
            if (rb->restype == -3) return rb;
        return nullptr;
    }

    kvtest::TempDir root_;
};

}  // namespace kv::test
