// Two identical model commands in one session build identical models: each
// part drawing of the shared corpus loaded by KVDATABASE twice, the model
// listed object by object (serial, type, construction, members, values)
// and each dimension record with what its readers kept, while the command
// shows it, and the two listings compared. Whatever a
// command leaves behind that the next one reads shows here as a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads.h"
#include "commands/module/command_table.h"
#include "commands/module/database_command.h"
#include "commands/module/dispatcher.h"
#include "commands/module_setup.h"
#include "foundation/runtime/host_release.h"
#include "host/app/kvhost_app.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/modules/applications.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_records.h"
#include "model/value_tables.h"
#include "tests/support/commands/linked_module.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::part_drawing;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v == 0.0 ? 0.0 : v);
    return text;
}

std::string vec(Vec3 v) { return "(" + number(v.x) + " " + number(v.y) + " " + number(v.z) + ")"; }

// The value of the object as its table holds it; empty for a type without
// one.
std::string value_of(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::POINT: {
            Vec3 p{};
            return get_point(&object, &p) == 1 ? vec(p) : "?";
        }
        case ModelType::PLANE: {
            PlaneValue p{};
            return get_plane(&object, &p) == 1 ? vec(p.point) + " n" + vec(p.direction) : "?";
        }
        case ModelType::LINE: {
            LineValue l{};
            return get_line(&object, &l) == 1 ? vec(l.point) + " d" + vec(l.direction) : "?";
        }
        case ModelType::ARC: {
            ArcRecord a{};
            return get_arc(&object, &a) == 1
                       ? "c" + vec(a.centre) + " r" + number(a.radius1) + " " + vec(a.start) + "-" + vec(a.end)
                       : "?";
        }
        case ModelType::CYLINDER: {
            CylinderRecord c{};
            return get_cylinder(&object, &c) == 1
                       ? vec(c.axis.point) + " d" + vec(c.axis.direction) + " r" + number(c.radius1)
                       : "?";
        }
        case ModelType::DIMENSION: {
            ValueRecord v{};
            return get_dimension_value(&object, &v) == 1 ? "v" + number(v.value) + " tag " + std::to_string(v.tag)
                                                         : "?";
        }
        default: return "";
    }
}

// The model as the command shows it, one line per object.
std::vector<std::string> model_listing() {
    std::vector<std::string> lines;
    for (std::int32_t slot = 1; slot <= registry_capacity(); ++slot) {
        const ObjectRef object = object_ref_at_slot(slot);
        if (object.serial < 1) continue;
        std::string line = std::to_string(object.model) + ":" + std::to_string(object.serial) + " " +
                           object_type_name(object_type(object)) + " " + std::to_string(object_construction(object)) +
                           " [";
        for (std::int32_t i = 1; i <= member_count(object); ++i) {
            const ObjectRef m = get_member_ref(i, object);
            line += (i > 1 ? " " : "") + std::to_string(m.serial);
        }
        lines.push_back(line + "] " + value_of(object));
    }
    // The dimension records: what their reader and block reader kept.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (r.kind != EntityKind::DIMENSION) continue;
        std::string line = "dimension " + std::to_string(i) + " type " + std::to_string(r.dimension().dimension_type) +
                           " release " + std::to_string(r.dimension().block_release) + " flags " +
                           std::to_string(r.flags) + " value " + number(r.size) + " plane " +
                           std::to_string(r.dimension_plane.serial) + " points";
        for (int slot = 0; slot < 7 && r.point_block != nullptr; ++slot) line += " " + vec(r.point_block[slot]);
        line += " lines " + std::to_string(r.vertices.vertex_count) + " arcs " + std::to_string(r.arc_list.arc_count) +
                " arrowheads " + std::to_string(r.point_lists.point_count_1) + "+" +
                std::to_string(r.point_lists.point_count_2) + " boxes " + std::to_string(r.text.text_box_count);
        for (int b = 0; b < r.text.text_box_count; ++b) line += " " + vec(r.text.text_boxes[b].corners[0]);
        lines.push_back(line);
    }
    return lines;
}

// What a load made of each dimension record: its value item's value (none
// when it has no item) and the measurement its entity keeps (group 42).
struct DimensionOutcome {
    std::int32_t index = 0;
    std::int32_t type = 0;
    std::optional<double> item_value;
    std::optional<double> measurement;
    std::string text;
};

std::vector<DimensionOutcome> dimension_outcomes() {
    std::vector<DimensionOutcome> out;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (r.kind != EntityKind::DIMENSION) continue;
        DimensionOutcome o{i, r.dimension().dimension_type, {}, {}, {}};
        ObjectRef item = r.object;
        ValueRecord v{};
        if (object_type(item) == ModelType::DIMENSION && get_dimension_value(&item, &v) == 1) o.item_value = v.value;
        ads_name name{r.entity_name.words[0], r.entity_name.words[1]};
        resbuf* list = ads_entget(name);
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 42) o.measurement = rb->resval.rreal;
            if (rb->restype == 1 && rb->resval.rstring != nullptr) o.text = rb->resval.rstring;
        }
        ads_relrb(list);
        out.push_back(o);
    }
    return out;
}

std::vector<std::vector<DimensionOutcome>>& outcomes() {
    static std::vector<std::vector<DimensionOutcome>> all;
    return all;
}

std::vector<std::vector<std::string>>& listings() {
    static std::vector<std::vector<std::string>> all;
    return all;
}

// The first line where the two listings part, for a readable failure.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ":\n  first:  " + a[i] + "\n  second: " + b[i];
    }
    return a.size() == b.size() ? "none" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

class RepeatedLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvtest::start_module_session(dir_.path()));
        listings().clear();
        // The statistics dialog is where the command shows the built model.
        database_command_slots().database_dialog = [] {
            listings().push_back(model_listing());
            outcomes().push_back(dimension_outcomes());
            return 0;
        };
        module_ = std::make_unique<kvtest::LinkedModule>();
    }
    void TearDown() override {
        module_.reset();
        uninstall_module_services();
        reset_module_state();
        reset_host_release();
        host::use_session_drawing(nullptr);
    }
    // The drawing opened as the session's, the module as at its load.
    void open(const std::string& dxf) {
        reset_module_state();
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::use_session_drawing(std::move(loaded.db));
    }
    // The second command finds the selection the first one gave back; the
    // answers it does not ask for are dropped.
    static void run_kvdatabase() {
        host::console_reset();
        host::console_set_batch(true);
        host::console_add_script_lines({"devel", "ALL", ""});
        host::run_command_prompt_line("KVDATABASE");
    }
    kvtest::TempDir dir_{"repeated_load_home"};
    std::unique_ptr<kvtest::LinkedModule> module_;
};

TEST_F(RepeatedLoad, KvdatabaseTwiceBuildsTheSameModelFromEachPartDrawing) {
    const char* const files[] = {
        "qcad_example01_turned_part.dxf",
        "qcad_flange.dxf",
        "skydxf_issue42_param_part_r12.dxf",
        "openscad_example009_fan_dims.dxf",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = std::string(KV_SHARED_DIR) + "/corpus/" + file;
        const std::string text = kvtest::read_text(path);
        if (text.empty()) GTEST_SKIP() << "no corpus at " << path;
        listings().clear();
        outcomes().clear();
        open(text);
        run_kvdatabase();
        run_kvdatabase();
        ASSERT_EQ(listings().size(), 2u) << "each command built and showed a model";
        ASSERT_FALSE(listings()[0].empty());
        EXPECT_TRUE(listings()[0] == listings()[1])
            << "first difference: " << first_difference(listings()[0], listings()[1]);
        // Every dimension the load kept drives or measures through a value
        // item equal to its measurement (an angle in degrees, a radius or a
        // diameter as the dimension shows it).
        ASSERT_FALSE(outcomes().empty());
        int with_item = 0;
        for (const DimensionOutcome& o : outcomes()[0]) {
            const std::string what = std::string(file) + " record " + std::to_string(o.index) + " type " +
                                     std::to_string(o.type) + " text '" + o.text + "'";
            ASSERT_TRUE(o.item_value.has_value()) << what;
            ++with_item;
            if (!o.measurement) continue;
            const bool angular = o.type == 2 || o.type == 5 || o.type == 130 || o.type == 133;
            const double expected = angular ? *o.measurement * 57.29577951308232 : *o.measurement;
            EXPECT_NEAR(std::fabs(*o.item_value), std::fabs(expected), 1e-3) << what;
        }
        std::printf("%s: %d dimensions with value items\n", file, with_item);
    }
}

// Small hand-made parts: each dimension the load keeps becomes a value item
// of the size a draftsman reads off the drawing.
TEST_F(RepeatedLoad, SmallPartsLoadEachDimensionAsAValueItemOfItsSize) {
    using kvtest::arc;
    using kvtest::circle;
    using kvtest::line;
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2.0;
    struct Part {
        const char* name;
        std::vector<kvtest::Groups> entities;
        std::vector<double> sizes;  // of the dimensions in drawing order (the file keeps 6 decimals)
    };
    const std::vector<kvtest::Groups> plate{line("", "0", 0, 0, 50, 0), line("", "0", 50, 0, 50, 30),
                                            line("", "0", 50, 30, 0, 30), line("", "0", 0, 30, 0, 0)};
    const kvtest::Groups width =
        dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}});
    const kvtest::Groups height =
        dimension(32, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 30}}}, {{50, "90"}});
    std::vector<Part> parts;
    {
        Part p{"plate", plate, {50, 30}};
        p.entities.push_back(width);
        p.entities.push_back(height);
        parts.push_back(p);
    }
    {
        Part p{"plate with a hole", plate, {50, 10}};
        p.entities.push_back(circle("", "0", 25, 15, 5));
        p.entities.push_back(width);
        p.entities.push_back(dimension(35, {{10, {20, 15}}, {11, {33, 20}}, {15, {30, 15}}}, {{40, "3"}}));
        parts.push_back(p);
    }
    {
        // The top right corner rounded with a radius of 8.
        Part p{"fillet",
               {line("", "0", 0, 0, 50, 0), line("", "0", 50, 0, 50, 22), arc("", "0", 42, 22, 8, 0, 90),
                line("", "0", 42, 30, 0, 30), line("", "0", 0, 30, 0, 0)},
               {50, 8}};
        p.entities.push_back(width);
        p.entities.push_back(
            dimension(36, {{10, {42, 22}}, {11, {52, 32}}, {15, {42 + 8 * c30, 22 + 8 * s30}}}, {{40, "4"}}));
        parts.push_back(p);
    }
    {
        // Two lines from the origin, along x and at 30 degrees.
        Part p{"angle", {line("", "0", 0, 0, 40, 0), line("", "0", 0, 0, 40 * c30, 40 * s30)}, {30}};
        p.entities.push_back(dimension(34, {{10, {0, 0}},
                                            {11, {28, 8}},
                                            {13, {0, 0}},
                                            {14, {40, 0}},
                                            {15, {40 * c30, 40 * s30}},
                                            {16, {25 * std::cos(0.26), 25 * std::sin(0.26)}}}));
        parts.push_back(p);
    }
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        listings().clear();
        outcomes().clear();
        open(part_drawing(part.entities));
        run_kvdatabase();
        ASSERT_EQ(outcomes().size(), 1u);
        const std::vector<DimensionOutcome>& got = outcomes()[0];
        ASSERT_EQ(got.size(), part.sizes.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(got[i].item_value.has_value()) << "dimension " << i + 1;
            EXPECT_NEAR(std::fabs(*got[i].item_value), part.sizes[i], 1e-6) << "dimension " << i + 1;
        }
    }
}

// What the table held for the records while the command showed the model:
// the number of dimension groups and, per kind, the records carrying one.
struct GroupCensus {
    std::int32_t groups = 0;
    std::map<EntityKind, int> records_with_group;
    std::map<EntityKind, int> records;
};

int of_kind(const std::map<EntityKind, int>& counts, EntityKind kind) {
    const auto found = counts.find(kind);
    return found != counts.end() ? found->second : 0;
}

GroupCensus& census() {
    static GroupCensus taken;
    return taken;
}

int take_census() {
    GroupCensus& c = census();
    c = {};
    c.groups = dimension_group_count();
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        ++c.records[entity_kind(i)];
        if (entity_record(i)->has_dimension_group()) ++c.records_with_group[entity_kind(i)];
    }
    return 0;
}

// Only the records that need the dimension group carry one: a part of lines
// and an arc holds none, and in a dimensioned plate only the dimensions do.
TEST_F(RepeatedLoad, OnlyRecordsThatNeedItCarryTheDimensionGroup) {
    using kvtest::arc;
    using kvtest::line;
    database_command_slots().database_dialog = take_census;
    const std::vector<kvtest::Groups> outline{line("", "0", 0, 0, 50, 0), line("", "0", 50, 0, 50, 22),
                                              arc("", "0", 42, 22, 8, 0, 90), line("", "0", 42, 30, 0, 30),
                                              line("", "0", 0, 30, 0, 0)};
    open(part_drawing(outline));
    run_kvdatabase();
    const GroupCensus& census = kv::census();
    EXPECT_GE(of_kind(census.records, EntityKind::LINE), 4) << "the lines were read";
    EXPECT_EQ(census.groups, 0) << "no record of lines and an arc carries the group";
    EXPECT_TRUE(census.records_with_group.empty());

    std::vector<kvtest::Groups> plate = outline;
    plate.push_back(dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}));
    plate.push_back(dimension(32, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 22}}}, {{50, "90"}}));
    open(part_drawing(plate));
    run_kvdatabase();
    EXPECT_EQ(of_kind(census.records, EntityKind::DIMENSION), 2);
    EXPECT_EQ(of_kind(census.records_with_group, EntityKind::DIMENSION), 2);
    EXPECT_EQ(of_kind(census.records_with_group, EntityKind::LINE), 0);
    EXPECT_EQ(of_kind(census.records_with_group, EntityKind::ARC), 0);
    EXPECT_EQ(census.groups, 2) << "the dimensions' groups, and no other";
}

}  // namespace
}  // namespace kv
