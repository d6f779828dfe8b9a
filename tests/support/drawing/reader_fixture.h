// Shared set-up of the reader tests: a small drawing made current in a host
// session, model 1 started, and a helper that reads every entity of the
// drawing through a reader the way the load's dispatch does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/services.h"
#include "drawing/state.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/state.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

// The kind the load's dispatch gives an entity of the type.
inline EntityKind kind_of_type(const std::string& type) {
    if (type == "ARC") return EntityKind::ARC;
    if (type == "CIRCLE") return EntityKind::CIRCLE;
    if (type == "ELLIPSE") return EntityKind::ELLIPSE;
    if (type == "LINE") return EntityKind::LINE;
    if (type == "XLINE") return EntityKind::X_LINE;
    if (type == "RAY") return EntityKind::RAY_LINE;
    return EntityKind::EMPTY;
}

// Removes the first item of the code from the list.
inline void remove_group(resbuf*& list, short code) {
    for (resbuf** link = &list; *link != nullptr; link = &(*link)->rbnext) {
        if ((*link)->restype != code) continue;
        resbuf* item = *link;
        *link = item->rbnext;
        item->rbnext = nullptr;
        ads_relrb(item);
        return;
    }
}

// A line and a circle on layer "0".
inline kvtest::Groups line_xy(double x0, double y0, double x1, double y1) {
    return kvtest::line("", "0", x0, y0, x1, y1);
}
inline kvtest::Groups circle_xy(double x, double y, double radius) { return kvtest::circle("", "0", x, y, radius); }

// The reader of the record's kind, as the load's dispatch calls it.
inline void read_by_kind(const ads_name entity, const resbuf* list, std::int32_t index) {
    const EntityKind kind = entity_record(index)->kind;
    if (kind == EntityKind::LINE || kind == EntityKind::X_LINE || kind == EntityKind::RAY_LINE)
        load_line(list, index);
    else
        load_arc(entity, list, index);
}

inline resbuf* find_group(resbuf* list, short code) {
    for (; list != nullptr; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

class ReaderTest : public ::testing::Test {
protected:
    using Reader = std::function<void(const ads_name, const resbuf*, std::int32_t)>;
    // Changes the group list before the reader sees it.
    using Edit = std::function<void(resbuf*&)>;

    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        reset_foundation_state();
        uninstall_drawing_services();
        uninstall_model_services();
        uninstall_foundation_services();
        reset_model_state();
        reset_drawing_state();
    }

    // Opens the drawing (DXF text), starts model 1 and takes the UCS.
    static void open(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        install_model_services();
        ASSERT_EQ(create_model("part", 150).model, 1);
        // Objects are made in model 1, as in a load, so that each has a serial of its own.
        set_registry_current_model(1);
        save_restore_ucs_frame(1);
    }
    static void open_entities(const std::vector<kvtest::Groups>& entities) { open(kvtest::entities_drawing(entities)); }

    // Opens a drawing of the shared corpus; false when the corpus is absent.
    static bool open_corpus(const std::string& file) {
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + file);
        if (text.empty()) return false;
        open(text);
        return true;
    }

    // Reads every line, arc, circle and ellipse of the drawing in order (only
    // those of the kinds taken, when given); the record indices.
    static std::vector<std::int32_t> read_all(const Reader& reader, const Edit& edit = {},
                                              const std::function<bool(EntityKind)>& take = {}) {
        std::vector<std::int32_t> indices;
        ads_name name{0, 0};
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* list = ads_entget(name);
            if (list == nullptr) break;
            const resbuf* type = find_group(list, 0);
            const EntityKind kind = type != nullptr ? kind_of_type(type->resval.rstring) : EntityKind::EMPTY;
            if (kind == EntityKind::EMPTY || (take && !take(kind))) {  // no reader of ours takes it
                ads_relrb(list);
                continue;
            }
            const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
            set_entity_kind(index, kind);
            if (edit) edit(list);
            reader(name, list, index);
            ads_relrb(list);
            indices.push_back(index);
        }
        return indices;
    }

    static EntityRecord& record(std::int32_t index) { return *entity_record(index); }
};

}  // namespace kv::test
