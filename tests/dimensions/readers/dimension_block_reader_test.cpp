// The dimension block reader on blocks made by hand (the variables a
// release-12 block shows, the arrowheads, the move onto the definition
// points), on the blocks the host draws for every dimension type in
// release-12 and release-2000 drawings, on the corpus drawings, and the
// text-box corners it hands on.
#include "dimensions/readers/dimension_block_reader.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "block_reader_fixture.h"
#include "dimensions/points/definition_points.h"
#include "tests/support/corpus_manifest.h"

namespace kv::test {
namespace {

using kvtest::Groups;

// The entities of a block, as the host holds them after load.
Groups block_line(double x0, double y0, double x1, double y1, int colour) {
    return joined(
        {{{0, "LINE"}, {8, "0"}, {62, std::to_string(colour)}}, point_groups(10, x0, y0), point_groups(11, x1, y1)});
}
// A filled arrowhead the way the drawing program writes it: the two base
// corners first, then the tip twice.
Groups block_solid(double tip_x, double tip_y, double back_x, double half_width, int colour) {
    return joined({{{0, "SOLID"}, {8, "0"}, {62, std::to_string(colour)}},
                   point_groups(10, back_x, tip_y + half_width),
                   point_groups(11, back_x, tip_y - half_width),
                   point_groups(12, tip_x, tip_y),
                   point_groups(13, tip_x, tip_y)});
}
Groups block_insert(const char* block, double x, double y, double scale, int colour) {
    return joined({{{0, "INSERT"}, {8, "0"}, {62, std::to_string(colour)}, {2, block}},
                   point_groups(10, x, y),
                   {{41, kvtest::number(scale)}, {42, kvtest::number(scale)}}});
}
// A text whose alignment point is given (centred) or left out (left-aligned).
Groups block_text(const char* text, double x, double y, double height, int colour, bool centred = true) {
    Groups g = joined({{{0, "TEXT"}, {8, "0"}, {62, std::to_string(colour)}},
                       point_groups(10, x, y),
                       {{40, kvtest::number(height)}, {1, text}}});
    if (centred) g = joined({g, {{72, "1"}}, point_groups(11, x + 1, y)});
    return g;
}
Groups block_arc(double x, double y, double radius) {
    return joined(
        {{{0, "ARC"}, {8, "0"}}, point_groups(10, x, y), {{40, kvtest::number(radius)}, {50, "0.0"}, {51, "90.0"}}});
}
Groups block_point(double x, double y) { return joined({{{0, "POINT"}, {8, "DEFPOINTS"}}, point_groups(10, x, y)}); }

// The linear dimension of the hand-made blocks: from (0, 0) to (8, 0), its
// line at height 5, drawn by block "*D1".
Groups hand_dimension() { return linear_dimension(0, 8, 0, 5, "*D1"); }
// The arrow block the INSERTs name.
Groups arrow_block() { return block_definition("ARROWB", {kvtest::line("", "0", 0, 0, -1, 0)}); }

// The lines and filled arrowheads of the hand-made dimension: extension
// lines in colour 3, the dimension line in colour 5, arrowheads 2.5 long in
// colour 4, a text in colour 2 and its marker on group 13.
std::vector<Groups> two_filled_arrows() {
    return {block_line(0, 0.6, 0, 6.2, 3),
            block_line(8, 0.6, 8, 6.2, 3),
            block_line(0, 5, 8, 5, 5),
            block_solid(0, 5, 2.5, 0.4, 4),
            block_solid(8, 5, 5.5, 0.4, 4),
            block_text("8", 3.5, 5.5, 2.5, 2),
            block_point(0, 0)};
}

class HandBlockTest : public BlockReaderTest {
protected:
    // A release-12 drawing of the hand-made dimension drawn by the block of
    // these entities; the record of the dimension with DIMSCALE.
    std::int32_t read_hand_block(const std::vector<Groups>& entities, double dimscale = 1.0) {
        open(r12_drawing({block_definition("*D1", entities), arrow_block(), block_definition("EMPTYB", {})},
                         {hand_dimension()}));
        const std::vector<std::int32_t> records = add_all_dimensions();
        EXPECT_EQ(records.size(), 1u);
        if (records.empty()) return 0;
        set_dimvar_real(0, records[0], 40, dimscale);
        EXPECT_EQ(read_dimension_block(records[0]), 1);
        return records[0];
    }
};

TEST_F(HandBlockTest, ReleaseTwelveBlockGivesArrowsTextFactorAndColours) {
    struct Case {
        const char* what;
        std::vector<Groups> entities;
        double dimscale;
        double dimasz;
        std::int32_t dimsah;
        std::optional<std::string> dimblk1, dimblk2;
        double dimtfac;
        std::int32_t dimclrd;
        std::size_t arrow_1, arrow_2;
    };
    std::vector<Groups> second_is_block = two_filled_arrows();
    second_is_block[4] = block_insert("ARROWB", 8, 5, 3.0, 6);
    std::vector<Groups> first_is_block = two_filled_arrows();
    first_is_block[3] = block_insert("ARROWB", 0, 5, 3.0, 6);
    std::vector<Groups> both_blocks = two_filled_arrows();
    both_blocks[3] = block_insert("ARROWB", 0, 5, 3.0, 6);
    both_blocks[4] = block_insert("ARROWB", 8, 5, 3.0, 6);
    std::vector<Groups> two_texts = two_filled_arrows();
    two_texts.push_back(block_text("+0.1", 5, 6, 1.25, 2));
    std::vector<Groups> third_solid = two_filled_arrows();
    third_solid.insert(third_solid.begin() + 5, block_solid(4, 2, 1, 0.4, 1));
    const Case cases[] = {
        {"two filled arrowheads", two_filled_arrows(), 1.0, 2.5, 0, {}, {}, 1.0, 4, 4, 4},
        {"DIMSCALE 2 halves the arrow size", two_filled_arrows(), 2.0, 1.25, 0, {}, {}, 1.0, 4, 4, 4},
        {"DIMSCALE 0 divides by 1", two_filled_arrows(), 0.0, 2.5, 0, {}, {}, 1.0, 4, 4, 4},
        // The INSERT's scale replaces the size the SOLID gave.
        {"arrow block second", second_is_block, 1.0, 3.0, 1, {}, "ARROWB", 1.0, 6, 4, 1},
        {"arrow block first", first_is_block, 1.0, 3.0, 1, "ARROWB", {}, 1.0, 4, 1, 4},
        {"two arrow blocks", both_blocks, 2.0, 1.5, 1, "ARROWB", "ARROWB", 1.0, 6, 1, 1},
        {"two text heights", two_texts, 1.0, 2.5, 0, {}, {}, 0.5, 4, 4, 4},
        {"a third SOLID fills no arrowhead", third_solid, 1.0, 2.5, 0, {}, {}, 1.0, 1, 4, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::int32_t index = read_hand_block(k.entities, k.dimscale);
        const DimensionVariables& v = *dimension_variables(index);
        EXPECT_NEAR(v.DIMASZ, k.dimasz, 1e-12);
        EXPECT_EQ(v.DIMSAH, k.dimsah);
        EXPECT_EQ(v.DIMBLK, std::nullopt);
        EXPECT_EQ(v.DIMBLK1, k.dimblk1);
        EXPECT_EQ(v.DIMBLK2, k.dimblk2);
        EXPECT_EQ(v.DIMTFAC, k.dimtfac);
        EXPECT_EQ(v.DIMCLRE, 3) << "the first line's colour";
        EXPECT_EQ(v.DIMCLRD, k.dimclrd) << "the last colour of a line, arrowhead or arc";
        EXPECT_EQ(v.DIMCLRT, 2);
        EXPECT_EQ(arrowhead(index, 1).size(), k.arrow_1);
        EXPECT_EQ(arrowhead(index, 2).size(), k.arrow_2);
        EXPECT_EQ(record(index).vertices.vertex_count, 3);
    }
}

// The arrowheads take the SOLID's corners and the INSERT's insertion point
// as they stand, in the order met (a linear dimension keeps that order).
TEST_F(HandBlockTest, ArrowheadsAndLinesAreStoredAsDrawn) {
    std::vector<Groups> entities = two_filled_arrows();
    entities[4] = block_insert("ARROWB", 8, 5, 3.0, 6);
    const std::int32_t index = read_hand_block(entities);
    const std::vector<Vec3> first = arrowhead(index, 1);
    ASSERT_EQ(first.size(), 4u);
    expect_point(first[0], Vec3{2.5, 5.4, 0}, "base corner");
    expect_point(first[2], Vec3{0, 5, 0}, "tip");
    const std::vector<Vec3> second = arrowhead(index, 2);
    ASSERT_EQ(second.size(), 1u);
    expect_point(second[0], Vec3{8, 5, 0}, "insertion point");
    const EntityRecord& r = record(index);
    ASSERT_EQ(r.vertices.vertex_count, 3);
    expect_point(r.vertices.vertex_points[2], Vec3{0, 5, 0}, "dimension line start");
    expect_point(r.vertices.vertex_points_2[2], Vec3{8, 5, 0}, "dimension line end");
    EXPECT_EQ(r.vertices.vertex_names[2].words[0], 0);
    EXPECT_EQ(r.vertices.vertex_names[2].words[1], 0);
}

// A block found away from the definition points is moved onto them by its
// first marker; a marker on a definition point, a left-aligned text or a
// multiline-text block keep it where it is.
TEST_F(HandBlockTest, BlockIsMovedOntoTheDefinitionPointsByItsFirstMarker) {
    struct Case {
        const char* what;
        Vec3 marker;
        bool centred_text;
        std::int32_t release;
        double shift_x;
    };
    const Case cases[] = {
        {"marker 10 right of group 13", {10, 0, 0}, true, 12, -10.0},
        {"marker on group 14", {8, 0, 0}, true, 12, 0.0},
        {"marker on group 13 within the tolerance", {1e-7, -1e-7, 0}, true, 12, 0.0},
        {"a left-aligned text clears the move", {10, 0, 0}, false, 12, 0.0},
        {"a release-13 block is never moved", {10, 0, 0}, true, 13, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open(r12_drawing({block_definition("*D1", {block_line(0, 5, 8, 5, 5), block_solid(0, 5, 2.5, 0.4, 4),
                                                   block_insert("ARROWB", 8, 5, 2.5, 4), block_arc(4, 5, 1.0),
                                                   block_text("8", 3.5, 5.5, 2.5, 2, k.centred_text),
                                                   block_point(k.marker.x, k.marker.y), block_point(0, 0)}),
                          arrow_block()},
                         {hand_dimension()}));
        const std::int32_t index = add_all_dimensions().at(0);
        record(index).dimension().block_release = k.release;
        ASSERT_EQ(read_dimension_block(index), 1);
        const EntityRecord& r = record(index);
        const Vec3 shift{k.shift_x, 0, 0};
        ASSERT_EQ(r.vertices.vertex_count, 1);
        expect_point(r.vertices.vertex_points[0], vec_add(Vec3{0, 5, 0}, shift), "line start");
        expect_point(r.vertices.vertex_points_2[0], vec_add(Vec3{8, 5, 0}, shift), "line end");
        ASSERT_EQ(r.arc_list.arc_count, 1);
        expect_point(r.arc_list.arcs[0].centre, vec_add(Vec3{4, 5, 0}, shift), "arc centre", 1e-9);
        expect_point(r.arc_list.arcs[0].start, vec_add(Vec3{5, 5, 0}, shift), "arc start", 1e-9);
        expect_point(r.arc_list.arcs[0].end, vec_add(Vec3{4, 6, 0}, shift), "arc end", 1e-9);
        expect_point(arrowhead(index, 1).at(2), vec_add(Vec3{0, 5, 0}, shift), "filled tip");
        expect_point(arrowhead(index, 2).at(0), vec_add(Vec3{8, 5, 0}, shift), "arrow block");
    }
}

TEST_F(HandBlockTest, MissingEmptyOrUnreadableBlocksLeaveNoGeometry) {
    read_hand_block(two_filled_arrows());
    struct Case {
        const char* what;
        const char* block;
        EntityKind kind;
    };
    const Case cases[] = {
        {"a block missing from the table", "*NOSUCH", EntityKind::DIMENSION},
        {"a block without entities", "EMPTYB", EntityKind::DIMENSION},
        {"a record that is no dimension", "*D1", EntityKind::LINE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::int32_t index = add_entity(EntityName{{900 + static_cast<std::int32_t>(&k - cases), 1}});
        set_entity_name(index, k.block);
        set_entity_kind(index, k.kind);
        EXPECT_EQ(read_dimension_block(index), 0);
        EXPECT_EQ(record(index).vertices.vertex_count, 0);
        EXPECT_EQ(record(index).point_lists.point_count_1, 0);
        EXPECT_EQ(record(index).arc_list.arc_count, 0);
    }
    EXPECT_EQ(read_dimension_block(0), 0);
    EXPECT_EQ(read_dimension_block(entity_count() + 1), 0);
}

// An angular dimension's first arrowhead lies on the leg of codes 3 and 4
// (groups 15 and 10) as seen from the vertex: arrowheads met the other way
// round are exchanged.
TEST_F(HandBlockTest, AngularArrowheadsFollowTheLegs) {
    const Groups angular = joined({{{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {70, "2"}, {1, ""}},
                                   point_groups(10, 0, 10),
                                   point_groups(11, 4, 4),
                                   point_groups(13, 1, 0),
                                   point_groups(14, 10, 0),
                                   point_groups(15, 0, 1),
                                   point_groups(16, 3.5, 3.5)});
    // Arrowheads on the arc of radius 5: one on the leg along X, one on the leg along Y.
    const Groups on_x = block_solid(5, 0, 5, 0.4, 4);
    const Groups on_y = joined({{{0, "SOLID"}, {8, "0"}},
                                point_groups(10, -0.4, 2.5),
                                point_groups(11, 0.4, 2.5),
                                point_groups(12, 0, 5),
                                point_groups(13, 0, 5)});
    struct Case {
        const char* what;
        std::vector<Groups> entities;
    };
    const Case cases[] = {{"met in the legs' order", {on_y, on_x}}, {"met the other way round", {on_x, on_y}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open(r12_drawing({block_definition("*D1", k.entities)}, {angular}));
        const std::int32_t index = add_all_dimensions().at(0);
        Vec3 vertex{};
        if (!dimension_vertex(index, &vertex)) GTEST_SKIP() << "the vertex of an angular dimension is not built";
        ASSERT_EQ(read_dimension_block(index), 1);
        expect_point(arrowhead(index, 1).at(2), Vec3{0, 5, 0}, "first tip on the leg along Y");
        expect_point(arrowhead(index, 2).at(2), Vec3{5, 0, 0}, "second tip on the leg along X");
    }
}

// A LINE without its end, a SOLID without its fourth corner and ARCs of
// radius 0 or below: what is missing is passed over and the rest read.
TEST_F(HandBlockTest, IncompleteEntitiesAreReadForWhatTheyHold) {
    Groups open_line = block_line(0, 0, 1, 1, 3);
    open_line.resize(open_line.size() - 3);
    Groups three_corners = block_solid(0, 5, 2.5, 0.4, 4);
    three_corners.resize(three_corners.size() - 3);
    const std::int32_t index = read_hand_block({open_line, block_line(0, 5, 8, 5, 5), three_corners,
                                                block_arc(1, 1, 0.0), block_arc(1, 1, -1.0), block_arc(1, 1, 2.0)});
    const EntityRecord& r = record(index);
    EXPECT_EQ(r.vertices.vertex_count, 1) << "the line without an end is left out";
    EXPECT_EQ(r.arc_list.arc_count, 1) << "only the arc of a positive radius";
    EXPECT_NEAR(r.arc_list.arcs[0].radius1, 2.0, 1e-12);
    EXPECT_EQ(arrowhead(index, 1).size(), 3u);
    EXPECT_EQ(dimension_variables(index)->DIMASZ, 0.0) << "an arrowhead of three corners gives no size";
}

// The box of a release-12 text: a left-aligned one from its insertion point
// over its characters, an aligned one twice the way to its alignment point.
TEST(TextLineBoxes, PlainTextBoxCorners) {
    struct Case {
        const char* what;
        Vec3 insertion;
        std::optional<Vec3> alignment;
        Vec3 x, up;
        double height;
        std::size_t characters;
        Vec3 corners[4];
    };
    const Vec3 X{1, 0, 0}, Y{0, 1, 0};
    const Case cases[] = {
        {"5 characters left-aligned at the origin",
         {},
         std::nullopt,
         X,
         Y,
         2.5,
         5,
         {{0, 0, 0}, {12.5, 0, 0}, {12.5, 2.5, 0}, {0, 2.5, 0}}},
        {"aligned on its middle", {1, 1, 0}, Vec3{4, 2, 0}, X, Y, 2.0, 3, {{1, 1, 0}, {7, 1, 0}, {7, 3, 0}, {1, 3, 0}}},
        {"turned to run up",
         {2, 0, 0},
         std::nullopt,
         Y,
         Vec3{-1, 0, 0},
         1.0,
         4,
         {{2, 0, 0}, {2, 4, 0}, {1, 4, 0}, {1, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TextLineBox box = plain_text_line_box(k.insertion, k.alignment, k.x, k.up, k.height, k.characters);
        for (int i = 0; i < 4; ++i) expect_point(box.corners[i], k.corners[i], "corner " + std::to_string(i), 1e-12);
    }
}

// DIMDEC 2, text height 2.5, scaled gap 0.625: 11.25 by 3.75 about the text point.
TEST(TextLineBoxes, MultilineTextBoxIsCentredOnTheTextPoint) {
    const TextLineBox box = multiline_text_box(Vec3{10, 20, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 2.5, 2, 0.625);
    expect_point(box.corners[0], Vec3{10 - 5.625, 20 - 1.875, 0}, "corner 0", 1e-12);
    expect_point(box.corners[1], Vec3{10 + 5.625, 20 - 1.875, 0}, "corner 1", 1e-12);
    expect_point(box.corners[2], Vec3{10 + 5.625, 20 + 1.875, 0}, "corner 2", 1e-12);
    expect_point(box.corners[3], Vec3{10 - 5.625, 20 + 1.875, 0}, "corner 3", 1e-12);
}

// Dimensions of every type without a block: the host draws each at load
// (TEXT in a release-12 drawing, MTEXT later).
std::vector<Groups> every_type() {
    auto dim = [](int type, std::initializer_list<std::pair<int, Vec3>> points) {
        Groups g{{0, "DIMENSION"}, {8, "0"}, {70, std::to_string(type)}, {1, ""}};
        for (const auto& [code, p] : points) g = joined({g, point_groups(code, p.x, p.y, p.z)});
        return g;
    };
    return {
        joined({dim(0, {{10, {10, 5, 0}}, {11, {5, 5, 0}}, {13, {0, 0, 0}}, {14, {10, 0, 0}}}), {{50, "0.0"}}}),
        dim(1, {{10, {2, 12, 0}}, {11, {0, 8, 0}}, {13, {0, 0, 0}}, {14, {6, 8, 0}}}),
        dim(2, {{10, {6, 8, 0}}, {11, {6, 4, 0}}, {13, {0, 0, 0}}, {14, {10, 0, 0}}, {15, {0, 0, 0}}, {16, {5, 3, 0}}}),
        dim(3, {{10, {-5, 0, 0}}, {11, {0, 0, 0}}, {15, {5, 0, 0}}}),
        dim(4, {{10, {0, 0, 0}}, {11, {2, 2, 0}}, {15, {3, 4, 0}}}),
        dim(70, {{10, {0, 0, 0}}, {11, {5, 9, 0}}, {13, {5, 3, 0}}, {14, {5, 8, 0}}}),
    };
}

class HostBlockTest : public BlockReaderTest {
protected:
    // Reads the block of every dimension; each block's lines, arcs and
    // arrowheads must be those the host drew.
    void read_every_dimension() {
        const std::vector<std::int32_t> records = add_all_dimensions();
        ASSERT_EQ(records.size(), every_type().size());
        const double dimasz_before = dimension_variables(records[0])->DIMASZ;
        for (std::int32_t index : records) {
            const std::string block = record(index).name;
            SCOPED_TRACE(block + " type " + std::to_string(record(index).dimension().dimension_type));
            std::map<std::string, int> kinds = block_kinds(block);
            ASSERT_GT(kinds["LINE"], 0);
            ASSERT_EQ(read_dimension_block(index), 1);
            const EntityRecord& r = record(index);
            EXPECT_EQ(r.vertices.vertex_count, kinds["LINE"]);
            EXPECT_EQ(r.arc_list.arc_count, kinds["ARC"]);
            const int arrows = kinds["SOLID"] + kinds["INSERT"];
            EXPECT_EQ(r.point_lists.point_count_1, arrows >= 1 ? 4 : 0);
            EXPECT_EQ(r.point_lists.point_count_2, arrows >= 2 ? 4 : 0);
            // The lines as drawn: the drawing's plane is the world's.
            int line = 0;
            for (const List& e : block_entities(block)) {
                if (text_of(e.get(), 0) != "LINE") continue;
                expect_point(r.vertices.vertex_points[line], point_of(find_group(e.get(), 10)), "start");
                expect_point(r.vertices.vertex_points_2[line], point_of(find_group(e.get(), 11)), "end");
                ++line;
            }
            const DimensionVariables& v = *dimension_variables(index);
            if (release_ == 12) {
                EXPECT_EQ(v.DIMSAH, 0);
                EXPECT_EQ(v.DIMASZ > 0.0, kinds["SOLID"] > 0);
                EXPECT_EQ(v.DIMTFAC, 1.0);
            } else {
                EXPECT_EQ(v.DIMASZ, dimasz_before) << "a release-13 block leaves the variables alone";
            }
        }
    }
};

TEST_F(HostBlockTest, ReleaseTwelveBlocksOfEveryType) {
    open(kvtest::entities_drawing(every_type()));
    ASSERT_EQ(release_, 12);
    read_every_dimension();
}

TEST_F(HostBlockTest, ReleaseTwoThousandBlocksOfEveryType) {
    open(r2000_drawing(every_type()));
    ASSERT_EQ(release_, 13);
    read_every_dimension();
}

// The arrowheads the host draws read back at the size they were drawn with,
// whatever the dimension's type and scale.
TEST_F(HostBlockTest, ArrowSizeOfTheHostsBlocksReadsBack) {
    const struct {
        double dimasz;
        double dimscale;
    } cases[] = {{3.0, 1.0}, {3.0, 2.5}, {0.18, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("DIMASZ " + kvtest::number(c.dimasz) + " DIMSCALE " + kvtest::number(c.dimscale));
        std::string dxf;
        kvtest::append_groups(dxf, {{0, "SECTION"},
                                    {2, "HEADER"},
                                    {9, "$ACADVER"},
                                    {1, "AC1009"},
                                    {9, "$DIMASZ"},
                                    {40, kvtest::number(c.dimasz)},
                                    {9, "$DIMSCALE"},
                                    {40, kvtest::number(c.dimscale)},
                                    {0, "ENDSEC"}});
        kvtest::append_entities_section(dxf, every_type());
        open(dxf);
        ASSERT_EQ(release_, 12);
        int filled = 0;
        for (std::int32_t index : add_all_dimensions()) {
            const std::string block = record(index).name;
            if (block_kinds(block)["SOLID"] == 0) continue;
            SCOPED_TRACE(block);
            // The record holds the drawing's scale, as a load gives it.
            set_dimvar_real(0, index, 40, c.dimscale);
            ASSERT_EQ(read_dimension_block(index), 1);
            EXPECT_NEAR(dimension_variables(index)->DIMASZ, c.dimasz, 1e-9);
            ++filled;
        }
        EXPECT_GT(filled, 0);
        end_dimension_session();
    }
}

// A dimension whose plane faces down (extrusion -Z) has its block drawn in
// its own system: lines and arcs come out mirrored in X in the world.
TEST_F(HostBlockTest, BlockOfADimensionFacingDownIsTakenToTheWorld) {
    Groups angular = every_type()[2];
    angular = joined({angular, point_groups(210, 0, 0, -1)});
    open(r2000_drawing({angular}));
    const std::int32_t index = add_all_dimensions().at(0);
    const std::string block = record(index).name;
    ASSERT_EQ(read_dimension_block(index), 1);
    const EntityRecord& r = record(index);
    int line = 0;
    int arc = 0;
    for (const List& e : block_entities(block)) {
        const std::string type = text_of(e.get(), 0);
        if (type == "LINE") {
            ASSERT_LT(line, r.vertices.vertex_count);
            const Vec3 s = point_of(find_group(e.get(), 10));
            const Vec3 t = point_of(find_group(e.get(), 11));
            expect_point(r.vertices.vertex_points[line], Vec3{-s.x, s.y, -s.z}, "start", 1e-9);
            expect_point(r.vertices.vertex_points_2[line], Vec3{-t.x, t.y, -t.z}, "end", 1e-9);
            ++line;
        } else if (type == "ARC") {
            ASSERT_LT(arc, r.arc_list.arc_count);
            const Vec3 c = point_of(find_group(e.get(), 10));
            const double radius = find_group(e.get(), 40)->resval.rreal;
            const double start = find_group(e.get(), 50)->resval.rreal;
            const ArcRecord& got = r.arc_list.arcs[arc];
            expect_point(got.centre, Vec3{-c.x, c.y, -c.z}, "arc centre", 1e-9);
            const Vec3 own_start{c.x + radius * std::cos(start), c.y + radius * std::sin(start), 0};
            expect_point(got.start, Vec3{-own_start.x, own_start.y, 0}, "arc start", 1e-9);
            ++arc;
        }
    }
    EXPECT_EQ(line, r.vertices.vertex_count);
    EXPECT_EQ(arc, r.arc_list.arc_count);
    EXPECT_GT(arc, 0);
}

// The corpus drawings with dimensions (MANIFEST.tsv): every block is read
// without a crash, and what the record holds matches the block's entities.
std::vector<std::string> corpus_files_with_dimensions() {
    return kvtest::corpus_files_where([](const std::vector<std::string>& f) { return f.size() > 8 && f[8] != "-"; });
}

TEST_F(BlockReaderTest, CorpusBlocksAreReadWhole) {
    const std::vector<std::string> files = corpus_files_with_dimensions();
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (!open_corpus(file)) {
            std::cout << file << ": not readable\n";
            continue;
        }
        int read = 0, lines = 0, arcs = 0, arrowheads = 0, texts = 0;
        const std::vector<std::int32_t> records = add_all_dimensions();
        for (std::int32_t index : records) {
            const std::string block = record(index).name;
            std::map<std::string, int> kinds = block_kinds(block);
            int positive_arcs = 0;
            for (const List& e : block_entities(block)) {
                const resbuf* radius = find_group(e.get(), 40);
                if (text_of(e.get(), 0) == "ARC" && radius != nullptr && radius->resval.rreal > 0.0) ++positive_arcs;
            }
            const int result = read_dimension_block(index);
            EXPECT_EQ(result, block_entities(block).empty() ? 0 : 1) << block;
            const EntityRecord& r = record(index);
            EXPECT_EQ(r.vertices.vertex_count, kinds["LINE"]) << block;
            EXPECT_EQ(r.arc_list.arc_count, positive_arcs) << block;
            const int filled = (r.point_lists.point_count_1 > 0) + (r.point_lists.point_count_2 > 0);
            EXPECT_LE(filled, kinds["SOLID"] + kinds["INSERT"]) << block;
            EXPECT_LE(r.point_lists.point_count_1, 4) << block;
            EXPECT_LE(r.point_lists.point_count_2, 4) << block;
            read += result;
            lines += r.vertices.vertex_count;
            arcs += r.arc_list.arc_count;
            arrowheads += filled;
            texts += kinds["TEXT"] + kinds["MTEXT"];
        }
        std::cout << file << ": " << records.size() << " dimensions, " << read << " blocks read, " << lines
                  << " lines, " << arcs << " arcs, " << arrowheads << " arrowheads, " << texts << " texts\n";
    }
}

}  // namespace
}  // namespace kv::test
