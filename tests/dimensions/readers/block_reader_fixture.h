// Dimension blocks in a host session: a drawing opened from DXF text (the
// host draws every dimension that comes without a block), a record made for
// each DIMENSION the way the DIMENSION reader leaves it before its block is
// read, and the block's entities as the host holds them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/include/ads.h"
#include "host/session/session.h"
#include "host/sysvars/sysvar_table.h"
#include "model/entity_table.h"
#include "model/services/services.h"
#include "model/setup/state.h"
#include "tests/support/dimensions/dimension_session.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

struct ListDeleter {
    void operator()(resbuf* list) const { ads_relrb(list); }
};
using List = std::unique_ptr<resbuf, ListDeleter>;

inline const resbuf* find_group(const resbuf* list, short code) {
    for (; list != nullptr; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

inline Vec3 point_of(const resbuf* item) {
    return item != nullptr ? Vec3{item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]} : Vec3{};
}

inline std::string text_of(const resbuf* list, short code) {
    const resbuf* item = find_group(list, code);
    return item != nullptr && item->resval.rstring != nullptr ? item->resval.rstring : "";
}

// A point's three groups (code, code + 10, code + 20).
inline kvtest::Groups point_groups(int code, double x, double y, double z = 0.0) {
    return {{code, kvtest::number(x)}, {code + 10, kvtest::number(y)}, {code + 20, kvtest::number(z)}};
}

inline kvtest::Groups joined(std::initializer_list<kvtest::Groups> parts) {
    kvtest::Groups out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A block definition: BLOCK, the entities, ENDBLK.
inline kvtest::Groups block_definition(const char* name, const std::vector<kvtest::Groups>& entities) {
    kvtest::Groups out{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "1"}};
    const kvtest::Groups base = point_groups(10, 0, 0);
    out.insert(out.end(), base.begin(), base.end());
    out.emplace_back(3, name);
    for (const auto& e : entities) out.insert(out.end(), e.begin(), e.end());
    out.insert(out.end(), {{0, "ENDBLK"}, {8, "0"}});
    return out;
}

// A release-12 drawing of the blocks and entities.
inline std::string r12_drawing(const std::vector<kvtest::Groups>& blocks, const std::vector<kvtest::Groups>& entities) {
    std::string out;
    kvtest::append_r12_header(out, "FFFF");
    kvtest::append_blocks_section(out, blocks);
    kvtest::append_entities_section(out, entities);
    return out;
}

// A release-2000 drawing of the entities only.
inline std::string r2000_drawing(const std::vector<kvtest::Groups>& entities) {
    std::string out;
    kvtest::append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(out, entities);
    return out;
}

// A rotated (type 0) dimension measuring from (x1, y1) to (x2, y1) with its
// line at height y, its text at the middle; no block (the host draws one)
// unless named.
inline kvtest::Groups linear_dimension(double x1, double x2, double y1, double y, const char* block = "") {
    kvtest::Groups g{{0, "DIMENSION"}, {8, "0"}};
    if (*block != '\0') g.emplace_back(2, block);
    return joined({g,
                   point_groups(10, x2, y),
                   point_groups(11, (x1 + x2) / 2.0, y),
                   {{70, "0"}, {1, ""}},
                   point_groups(13, x1, y1),
                   point_groups(14, x2, y1),
                   {{50, "0.0"}}});
}

class BlockReaderTest : public ::testing::Test {
protected:
    void TearDown() override { end_dimension_session(); }

    // The drawing made current, the release given to both sides, and the
    // dimension variables ready to be made for records.
    void open(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        start(std::move(loaded.db));
    }
    bool open_corpus(const std::string& file) {
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + file);
        if (text.empty()) return false;
        auto loaded = host::Database::load(text);
        if (!loaded.db) return false;
        start(std::move(loaded.db));
        return true;
    }
    void start(std::unique_ptr<host::Database> db) {
        const bool r12 = db->r12();
        start_dimension_session(std::move(db), root_.path(), r12 ? "12" : "14.0", r12 ? 12 : 14);
        release_ = r12 ? 12 : 13;
    }

    // A record of the DIMENSION as its reader leaves it before the block:
    // kind, block name, type (group 70 without bit 32), block release, text
    // point, normal, the definition points of its groups 10 to 16 and its
    // variables.
    std::int32_t add_dimension_record(const ads_name name) const {
        List list(ads_entget(name));
        const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        set_entity_name(index, text_of(list.get(), 2).c_str());
        const resbuf* type = find_group(list.get(), 70);
        r.dimension().dimension_type = type != nullptr ? (type->resval.rint & ~32) : 0;
        r.dimension().block_release = release_;
        r.dimension().text_point = point_of(find_group(list.get(), 11));
        r.dimension().normal = point_of(find_group(list.get(), 210));
        for (int slot = 0; slot < 7; ++slot)
            if (const resbuf* p = find_group(list.get(), static_cast<short>(10 + slot)))
                set_entity_point(index, slot, point_of(p));
        EXPECT_EQ(dimvars_action(1, index), 1);
        return index;
    }

    // The DIMENSIONs of the drawing in order.
    static std::vector<EntityName> dimension_names() {
        std::vector<EntityName> out;
        ads_name name{0, 0};
        while (ads_entnext(name, name) == RTNORM) {
            List list(ads_entget(name));
            if (text_of(list.get(), 0) == "DIMENSION") out.push_back(EntityName{{name[0], name[1]}});
        }
        return out;
    }
    // A record for each DIMENSION of the drawing, in order.
    std::vector<std::int32_t> add_all_dimensions() const {
        std::vector<std::int32_t> out;
        for (const EntityName& n : dimension_names()) out.push_back(add_dimension_record(n.words));
        return out;
    }

    // The entity lists of the named block, in order.
    static std::vector<List> block_entities(const std::string& block) {
        std::vector<List> out;
        List table(ads_tblsearch("BLOCK", block.c_str(), 0));
        const resbuf* first = find_group(table.get(), -2);
        if (first == nullptr) return out;
        ads_name name{first->resval.rlname[0], first->resval.rlname[1]};
        do out.emplace_back(ads_entget(name));
        while (ads_entnext(name, name) == RTNORM);
        return out;
    }
    static std::map<std::string, int> block_kinds(const std::string& block) {
        std::map<std::string, int> out;
        for (const List& e : block_entities(block)) ++out[text_of(e.get(), 0)];
        return out;
    }

    static EntityRecord& record(std::int32_t index) { return *entity_record(index); }
    static std::vector<Vec3> arrowhead(std::int32_t index, int list) {
        const EntityRecord& r = record(index);
        const Vec3* p = list == 1 ? r.point_lists.points_1 : r.point_lists.points_2;
        const std::int32_t n = list == 1 ? r.point_lists.point_count_1 : r.point_lists.point_count_2;
        return std::vector<Vec3>(p, p + n);
    }

    kvtest::TempDir root_;
    std::int32_t release_ = 12;
};

inline void expect_point(Vec3 got, Vec3 want, const std::string& what, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

}  // namespace kv::test
