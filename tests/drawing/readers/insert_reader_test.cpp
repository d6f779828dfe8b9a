// The block insert reader against small drawings: the chain of an insert
// placed as the drawing places it (base point, rotation, mirror, unequal
// scales, nested inserts, polylines), compared with ezdxf's exploded view of
// the same insert; the bound on nesting; and the colour pass.
#include "drawing/readers/insert_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/console_output.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "model/objects/curves_objects.h"
#include "model/objects/point_objects.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;
using kvtest::number;

Groups block(const char* name, double bx, double by, const std::vector<Groups>& entities) {
    Groups g{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, number(bx)}, {20, number(by)}, {30, "0.0"}, {3, name}};
    for (const Groups& e : entities) g.insert(g.end(), e.begin(), e.end());
    g.push_back({0, "ENDBLK"});
    g.push_back({8, "0"});
    return g;
}

// An INSERT with its rotation in degrees, as the file keeps it.
Groups insert(const char* name, double x, double y, double sx, double sy, double degrees) {
    return {{0, "INSERT"}, {8, "0"},         {2, name},        {10, number(x)}, {20, number(y)},
            {30, "0.0"},   {41, number(sx)}, {42, number(sy)}, {43, "1.0"},     {50, number(degrees)}};
}

// An R12 POLYLINE with its vertices and bulges.
Groups polyline(const std::vector<std::pair<double, double>>& points, const std::vector<double>& bulges) {
    Groups g{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "0"}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Groups v{{0, "VERTEX"},
                       {8, "0"},
                       {10, number(points[i].first)},
                       {20, number(points[i].second)},
                       {30, "0.0"},
                       {42, number(bulges[i])}};
        g.insert(g.end(), v.begin(), v.end());
    }
    g.push_back({0, "SEQEND"});
    g.push_back({8, "0"});
    return g;
}

// An LWPOLYLINE with its vertices (in its own system), bulges and normal.
Groups lwpolyline(const std::vector<std::pair<double, double>>& points, const std::vector<double>& bulges,
                  double normal_z) {
    Groups g{
        {0, "LWPOLYLINE"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbPolyline"}, {90, std::to_string(points.size())},
        {70, "0"}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        g.insert(g.end(), {{10, number(points[i].first)}, {20, number(points[i].second)}});
        if (bulges[i] != 0.0) g.push_back({42, number(bulges[i])});
    }
    g.insert(g.end(), {{210, "0.0"}, {220, "0.0"}, {230, number(normal_z)}});
    return g;
}

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    return s == "-0.000000" ? "0" : (s == "0.000000" ? "0" : s);
}

std::string pt(Vec3 p) { return num(p.x) + " " + num(p.y); }

std::string ends(Vec3 a, Vec3 b) {
    std::string s = pt(a);
    std::string e = pt(b);
    if (e < s) std::swap(s, e);
    return s + " " + e;
}

// The chain's members in the script's words.
std::vector<std::string> describe_chain(ObjectRef chain) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= curves_member_count(chain); ++i) {
        Vec3 point{};
        LineValue line{};
        ArcRecord arc{};
        CurveRecord spline{};
        const ModelType type = curves_member_curve(chain, i, &point, &line, &arc, &spline);
        if (type == MEMBER_LINE) {
            out.push_back("LINE " + pt(line.point) + " " + pt(vec_add(line.point, line.direction)));
        } else if (type == MEMBER_ARC) {
            const bool round = std::fabs(arc.radius1 - arc.radius2) < 1e-9;
            if (!round)
                out.push_back("ELLIPSE " + pt(arc.centre) + " " + num(std::max(arc.radius1, arc.radius2)) + " " +
                              num(std::min(arc.radius1, arc.radius2)));
            else if (arc.kind == 0)
                out.push_back("CIRCLE " + pt(arc.centre) + " " + num(arc.radius1));
            else
                out.push_back("ARC " + pt(arc.centre) + " " + num(arc.radius1) + " " + ends(arc.start, arc.end) + " " +
                              pt(arc.mid));
        } else if (type == MEMBER_SPLINE) {
            out.push_back("SPLINE");
            curve_free(&spline);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool ezdxf_present() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

class InsertReaderTest : public WriteTest {
protected:
    // Release 12 unless asked for 2000 (where a lightweight polyline's
    // normal is read by every reader).
    void open_with_blocks(const std::vector<Groups>& entities, const std::vector<Groups>& blocks,
                          bool release_2000 = false) {
        install_services();
        dxf_ = drawing_with_tables(entities, blocks);
        if (const auto at = dxf_.find("AC1009"); release_2000 && at != std::string::npos) dxf_.replace(at, 6, "AC1015");
        open(dxf_);
        set_release_number(get_acad_version());
    }

    // Reads every INSERT of the drawing as the load does: the colour pass,
    // the list read again, the reader. The record indices.
    static std::vector<std::int32_t> read_inserts() {
        std::vector<std::int32_t> indices;
        ads_name name{0, 0};
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* list = ads_entget(name);
            if (list == nullptr) break;
            const resbuf* type = find_group(list, 0);
            const bool is_insert = type != nullptr && std::string(type->resval.rstring) == "INSERT";
            if (is_insert) {
                const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
                set_entity_kind(index, EntityKind::INSERT);
                set_block_contents_bylayer(type, index);
                resbuf* again = ads_entget(name);
                load_insert(name, find_group(again, 0), index);
                ads_relrb(again);
                indices.push_back(index);
            }
            ads_relrb(list);
        }
        return indices;
    }

    std::string dxf_;
};

// The block "PART" every placement case inserts: a line, a circle, an arc
// and a polyline with a right-angle corner and one bulged segment, drawn
// around the base point (5, 5).
Groups part_block() {
    return block(
        "PART", 5, 5,
        {kvtest::line("", "0", 5, 5, 15, 5), kvtest::circle("", "0", 5, 10, 2), kvtest::arc("", "0", 10, 5, 3, 10, 100),
         polyline({{20, 0}, {30, 0}, {30, 10}, {40, 10}}, {0, 1, 0, 0})});
}

// "LIGHT" holds the same outline as the polyline of "PART", drawn as an
// LWPOLYLINE: its vertices are read from the drawing's own place for them.
Groups light_block(double normal_z) {
    return block("LIGHT", 5, 5, {lwpolyline({{20, 0}, {30, 0}, {30, 10}, {40, 10}}, {0, 1, 0, 0}, normal_z)});
}

// Nested: "OUTER" holds a line and "INNER", itself moved, turned and scaled
// inside it; "INNER" holds more than sixteen entities.
std::vector<Groups> nested_blocks() {
    std::vector<Groups> inner_entities;
    inner_entities.push_back(kvtest::arc("", "0", 3, 1, 1, 0, 180));
    for (int i = 0; i < 18; ++i) inner_entities.push_back(kvtest::line("", "0", 1, i, 4, i + 0.5));
    return {block("INNER", 1, 1, inner_entities),
            block("OUTER", 0, 0, {kvtest::line("", "0", 0, 0, 10, 0), insert("INNER", 10, 0, 0.5, 0.5, 90)})};
}

// The chain read from each insert is the geometry ezdxf explodes the insert
// into: base point subtracted, rotation, mirror in either axis (arcs
// reversed), unequal scales (circles become ellipses), nested inserts
// placed by their own transform as well, all entities of a nested block,
// a lightweight polyline, also one facing down (its vertices mirrored).
TEST_F(InsertReaderTest, ChainMatchesTheExplodedInsert) {
    if (!ezdxf_present()) GTEST_SKIP() << "ezdxf is missing";
    struct Case {
        const char* what;
        std::vector<Groups> blocks;
        Groups insert;
        bool release_2000 = false;
    };
    const Case cases[] = {
        {"base point off the origin", {part_block()}, insert("PART", 100, 50, 1, 1, 0)},
        {"turned and scaled", {part_block()}, insert("PART", 100, 50, 2, 2, 30)},
        {"mirrored in X", {part_block()}, insert("PART", -20, 7, -1, 1, 0)},
        {"mirrored in Y and turned", {part_block()}, insert("PART", 3, 4, 1.5, -1.5, 45)},
        {"unequal scales",
         {block("ROUND", 1, 1, {kvtest::circle("", "0", 4, 1, 5), kvtest::line("", "0", 1, 1, 4, 5)})},
         insert("ROUND", 10, 10, 2, 1, 0)},
        {"lightweight polyline, turned", {light_block(1)}, insert("LIGHT", 100, 50, 1, 1, 30)},
        {"lightweight polyline facing down, turned", {light_block(-1)}, insert("LIGHT", 100, 50, 1, 1, 30), true},
        {"nested, outer turned", nested_blocks(), insert("OUTER", 50, 50, 1, 1, 15)},
        {"nested, outer mirrored", nested_blocks(), insert("OUTER", 0, 0, -2, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        open_with_blocks({c.insert}, c.blocks, c.release_2000);
        const auto indices = read_inserts();
        ASSERT_EQ(indices.size(), 1u);
        const EntityRecord& r = record(indices[0]);
        ASSERT_EQ(r.kind, EntityKind::INSERT);
        ASSERT_EQ(object_type(r.object), ModelType::CURVES);
        std::vector<std::string> expected = ezdxf_lines(dxf_, "tests/drawing/readers/ezdxf_insert_geometry.py");
        ASSERT_FALSE(expected.empty());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(describe_chain(r.object), expected);
    }
}

// Worked by hand: a block drawn around the base point (10, 0), inserted at
// (100, 50) and turned a quarter; the record keeps the insertion point and
// the rotation as read.
TEST_F(InsertReaderTest, BasePointLandsOnTheInsertionPoint) {
    open_with_blocks({insert("B", 100, 50, 1, 1, 90)}, {block("B", 10, 0, {kvtest::line("", "0", 10, 0, 20, 0)})});
    const auto indices = read_inserts();
    ASSERT_EQ(indices.size(), 1u);
    const EntityRecord& r = record(indices[0]);
    EXPECT_EQ(describe_chain(r.object), std::vector<std::string>{"LINE 100.000000 50.000000 100.000000 60.000000"});
    ASSERT_NE(r.point_block, nullptr);
    EXPECT_NEAR(r.point_block[0].x, 100, 1e-12);
    EXPECT_NEAR(r.point_block[1].y, 50, 1e-12);
    EXPECT_NEAR(r.size, 90, 1e-9);
    EXPECT_EQ(r.colour, 256);
}

// An insert read again after its chain was hung on a point: the record
// keeps the insertion point the drawing holds (the write-back moves the
// insert by the difference), and the block's contents are placed where the
// point stands now.
TEST_F(InsertReaderTest, InsertReadAgainIsPlacedAtItsAnchor) {
    open_with_blocks({insert("B", 100, 50, 1, 1, 0)}, {block("B", 0, 0, {kvtest::line("", "0", 0, 0, 10, 0)})});
    const auto indices = read_inserts();
    ASSERT_EQ(indices.size(), 1u);
    const std::int32_t index = indices[0];
    const ObjectRef chain = record(index).object;
    ASSERT_EQ(define_curves_anchor(chain, create_point(current_model(), Vec3{130, 70, 0})), 1);

    ads_name name{record(index).entity_name.words[0], record(index).entity_name.words[1]};
    resbuf* list = ads_entget(name);
    ASSERT_NE(list, nullptr);
    load_insert(name, find_group(list, 0), index);
    ads_relrb(list);

    const EntityRecord& r = record(index);
    EXPECT_EQ(r.object.serial, chain.serial);
    EXPECT_NEAR(r.point_block[0].x, 100, 1e-12);
    EXPECT_NEAR(r.point_block[0].y, 50, 1e-12);
    EXPECT_NEAR(r.point_block[1].x, 100, 1e-12);
    const auto members = describe_chain(chain);
    EXPECT_NE(std::find(members.begin(), members.end(), "LINE 130.000000 70.000000 140.000000 70.000000"),
              members.end());
}

// Blocks that insert themselves, once or many times over, or each other:
// each block on the walk's own path is read once, so every line of the
// cycle appears once, and the load says so once. A chain of distinct
// blocks deeper than the nesting bound still stops at the bound.
TEST_F(InsertReaderTest, BlockMetAgainOnItsOwnPathIsNotEntered) {
    const auto self_inserting = [](int times) {
        Groups loop = {kvtest::line("", "0", 0, 0, 1, 0)};
        std::vector<Groups> entities{kvtest::line("", "0", 0, 0, 1, 0)};
        for (int i = 0; i < times; ++i) entities.push_back(insert("Loop", i, 5, 1, 1, 0));
        return std::vector<Groups>{block("LOOP", 0, 0, entities)};
    };
    std::vector<Groups> chain;
    for (int i = 0; i < kMaxBlockNesting + 4; ++i) {
        const std::string name = "C" + std::to_string(i);
        const std::string next = "C" + std::to_string(i + 1);
        chain.push_back(
            block(name.c_str(), 0, 0, {kvtest::line("", "0", 0, i, 1, i), insert(next.c_str(), 0, 0, 1, 1, 0)}));
    }
    struct Case {
        const char* what;
        std::vector<Groups> blocks;
        const char* outer;
        std::int32_t members;
        bool cycle;
    };
    const Case cases[] = {
        {"inserts itself once", self_inserting(1), "LOOP", 1, true},
        {"inserts itself twice", self_inserting(2), "LOOP", 1, true},
        {"inserts itself three times", self_inserting(3), "LOOP", 1, true},
        {"inserts itself four times", self_inserting(4), "LOOP", 1, true},
        {"two blocks insert each other",
         {block("A", 0, 0, {kvtest::line("", "0", 0, 0, 1, 0), insert("B", 0, 0, 1, 1, 0), insert("B", 0, 2, 1, 1, 0)}),
          block("B", 0, 0,
                {kvtest::line("", "0", 0, 1, 1, 1), insert("A", 0, 0, 1, 1, 0), insert("A", 0, 2, 1, 1, 0)})},
         "A",
         3,
         true},
        {"chain deeper than the nesting bound", chain, "C0", kMaxBlockNesting + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        reset_insert_reader_state();
        std::string printed;
        set_print_sink([&printed](std::string_view text) { printed += text; });
        // Two inserts of the same block: the second is read whole too, and
        // the cycle is reported once.
        open_with_blocks({insert(c.outer, 0, 0, 1, 1, 0), insert(c.outer, 50, 0, 1, 1, 0)}, c.blocks);
        const auto indices = read_inserts();
        set_print_sink({});
        ASSERT_EQ(indices.size(), 2u);
        for (std::int32_t index : indices) EXPECT_EQ(curves_member_count(record(index).object), c.members);
        const std::size_t first = printed.find("inserts itself");
        EXPECT_EQ(first != std::string::npos, c.cycle) << printed;
        if (c.cycle) {
            EXPECT_EQ(printed.find("inserts itself", first + 1), std::string::npos) << printed;
        }
    }
}

// Blocks that each insert the next one many times over (ten inserts a level,
// sixteen levels) would take 10^16 reads; the walk stops at its budget and
// says so once. A small budget shows it in a moment, also under the
// sanitizers.
TEST_F(InsertReaderTest, WalkOfManyTimesNestedBlocksIsBounded) {
    std::vector<Groups> blocks;
    for (int level = 0; level < kMaxBlockNesting; ++level) {
        std::vector<Groups> entities{kvtest::line("", "0", 0, 0, 1, 0)};
        const std::string next = "N" + std::to_string(level + 1);
        for (int i = 0; i < 10; ++i) entities.push_back(insert(next.c_str(), i, 0, 1, 1, 0));
        blocks.push_back(block(("N" + std::to_string(level)).c_str(), 0, 0, entities));
    }
    blocks.push_back(
        block(("N" + std::to_string(kMaxBlockNesting)).c_str(), 0, 0, {kvtest::line("", "0", 0, 0, 1, 0)}));
    reset_insert_reader_state();
    constexpr std::size_t kBudget = 2'000;
    set_insert_walk_budget(kBudget);
    std::string printed;
    set_print_sink([&printed](std::string_view text) { printed += text; });
    open_with_blocks({insert("N0", 0, 0, 1, 1, 0)}, blocks);
    const auto indices = read_inserts();
    set_print_sink({});
    reset_insert_reader_state();
    ASSERT_EQ(indices.size(), 1u);
    const std::int32_t members = curves_member_count(record(indices[0]).object);
    EXPECT_GT(members, 0);
    EXPECT_LE(static_cast<std::size_t>(members), kBudget);
    EXPECT_NE(printed.find("more than 2000 entities"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("the rest is not read"), printed.rfind("the rest is not read")) << printed;
}

// The colour pass gives the lines, arcs and circles of a named block the
// colour BYLAYER (adding the group where missing) and leaves other kinds
// and anonymous blocks alone.
TEST_F(InsertReaderTest, ColourPassMakesNamedBlockContentsByLayer) {
    auto coloured = [](Groups g, const char* colour) {
        g.insert(g.begin() + 2, {62, colour});
        return g;
    };
    const Groups text{{0, "TEXT"}, {8, "0"}, {62, "3"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {1, "A"}};
    const std::vector<Groups> contents{coloured(kvtest::line("", "0", 0, 0, 1, 0), "1"),
                                       kvtest::arc("", "0", 0, 0, 1, 0, 90),
                                       coloured(kvtest::circle("", "0", 0, 0, 2), "5"), text};
    open_with_blocks({insert("NAMED", 0, 0, 1, 1, 0), insert("*U1", 0, 0, 1, 1, 0)},
                     {block("NAMED", 0, 0, contents), block("*U1", 0, 0, contents)});
    read_inserts();
    for (const auto& [name, want] :
         {std::pair{"NAMED", std::vector<int>{256, 256, 256, 3}}, std::pair{"*U1", std::vector<int>{1, 0, 5, 3}}}) {
        SCOPED_TRACE(name);
        resbuf* entry = ads_tblsearch("BLOCK", name, 0);
        ASSERT_NE(entry, nullptr);
        ads_name cursor{find_group(entry, -2)->resval.rlname[0], find_group(entry, -2)->resval.rlname[1]};
        ads_relrb(entry);
        std::vector<int> colours;
        do {
            resbuf* list = ads_entget(cursor);
            ASSERT_NE(list, nullptr);
            const resbuf* colour = find_group(list, 62);
            colours.push_back(colour != nullptr ? colour->resval.rint : 0);
            // An added colour follows the layer group.
            if (colour != nullptr && colour->resval.rint == 256) {
                EXPECT_EQ(find_group(list, 8)->rbnext, colour);
            }
            ads_relrb(list);
        } while (ads_entnext(cursor, cursor) == RTNORM);
        EXPECT_EQ(colours, want);
    }
}

}  // namespace
}  // namespace kv::test
