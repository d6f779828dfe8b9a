// The DIMENSION reader on hand-made dimensions of every type, in the
// release-12 and the release-2000 form, read from drawings the host opens
// (it draws the blocks of dimensions that come without one).
#include "dimensions/readers/dimension_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dimensions/styles/dimension_variables.h"
#include "model/value_tables.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;

// A drawing of the version (its header names it) and the entities, with a
// locked layer "LOCKED" and the style "NARROW".
std::string drawing(const char* version, const std::vector<Groups>& entities) {
    std::string out;
    kvtest::append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"}});
    kvtest::append_groups(
        out, {{0, "SECTION"}, {2, "TABLES"},   {0, "TABLE"},      {2, "LAYER"},      {70, "2"},     {0, "LAYER"},
              {2, "0"},       {70, "0"},       {62, "7"},         {6, "CONTINUOUS"}, {0, "LAYER"},  {2, "LOCKED"},
              {70, "4"},      {62, "7"},       {6, "CONTINUOUS"}, {0, "ENDTAB"},     {0, "TABLE"},  {2, "DIMSTYLE"},
              {70, "1"},      {0, "DIMSTYLE"}, {2, "NARROW"},     {70, "0"},         {140, "0.25"}, {147, "0.05"},
              {0, "ENDTAB"},  {0, "ENDSEC"}});
    kvtest::append_entities_section(out, entities);
    return out;
}

Groups point_groups(int code, double x, double y, double z = 0.0) {
    return {{code, kvtest::number(x)}, {code + 10, kvtest::number(y)}, {code + 20, kvtest::number(z)}};
}

// A dimension of the type with its points as groups; text and further
// groups appended as given.
struct Dim {
    int type = 0;
    std::vector<std::pair<int, Vec3>> points;
    const char* text = "<>";
    Groups more;
    const char* layer = "0";
};

Groups dimension_groups(const Dim& d) {
    Groups g{{0, "DIMENSION"}, {8, d.layer}};
    for (const auto& [code, p] : d.points) {
        const Groups pg = point_groups(code, p.x, p.y, p.z);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, std::to_string(d.type)});
    if (d.text != nullptr) g.push_back({1, d.text});
    g.insert(g.end(), d.more.begin(), d.more.end());
    return g;
}

// A linear dimension from (0,0) to (50,0), its line at y 10, its text at (25, 12).
Dim linear(int type, const char* text = "<>") {
    return {type, {{10, {50, 10, 0}}, {11, {25, 12, 0}}, {13, {0, 0, 0}}, {14, {50, 0, 0}}}, text, {}};
}
// An angle between the lines (0,0)-(40,0) and (0,0)-(30,30), its arc through (20,8).
Dim angular_lines(int type) {
    return {
        type,
        {{10, {0, 0, 0}}, {11, {22, 10, 0}}, {13, {40, 0, 0}}, {14, {0, 0, 0}}, {15, {30, 30, 0}}, {16, {20, 8, 0}}},
        "<>",
        {}};
}
// A radius and a diameter of the circle of radius 10 about (100, 0).
Dim radial(int type) {
    return {type, {{10, {100, 0, 0}}, {11, {110, 5, 0}}, {15, {107.0710678, 7.0710678, 0}}}, "<>", {{40, "5"}}};
}
Dim diameter(int type) { return {type, {{10, {90, 0, 0}}, {11, {105, 3, 0}}, {15, {110, 0, 0}}}, "<>", {{40, "5"}}}; }
Dim ordinate(int type) {
    return {type, {{10, {0, 0, 0}}, {11, {30, 20, 0}}, {13, {30, 5, 0}}, {14, {30, 20, 0}}}, "<>", {}};
}

class DimensionReaderTest : public DimensionReadTest {
protected:
    // Opens a drawing of the version with the dimensions and reads them.
    std::vector<std::int32_t> read(const char* version, const std::vector<Dim>& dims, const Edit& edit = {}) {
        std::vector<Groups> entities;
        for (const Dim& d : dims) entities.push_back(dimension_groups(d));
        open(drawing(version, entities));
        return read_dimensions(edit);
    }
};

void expect_near(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// Every type in both forms: the type kept, the release of its block, the
// refusals, and the points in their slots.
TEST_F(DimensionReaderTest, EveryTypeInBothFormsIsReadWithItsTypeAndRelease) {
    struct Case {
        const char* label;
        Dim dim;
        EntityKind kind;  // after the reader
        std::int32_t type;
        bool own_release;  // group 70 carried bit 32
    };
    const Case cases[] = {
        {"linear", linear(0), EntityKind::DIMENSION, 0, false},
        {"linear, own block", linear(32), EntityKind::DIMENSION, 0, true},
        {"aligned, own block", linear(33), EntityKind::DIMENSION, 1, true},
        {"linear, text outside", linear(128), EntityKind::DIMENSION, 128, false},
        {"angular by lines", angular_lines(2), EntityKind::DIMENSION, 2, false},
        {"angular by lines, own block", angular_lines(34), EntityKind::DIMENSION, 2, true},
        {"diameter", diameter(3), EntityKind::DIMENSION, 3, false},
        {"diameter, own block", diameter(35), EntityKind::DIMENSION, 3, true},
        {"radius", radial(4), EntityKind::DIMENSION, 4, false},
        {"radius, own block", radial(36), EntityKind::DIMENSION, 4, true},
        {"ordinate", ordinate(6), EntityKind::DIMENSION, 6, false},
        {"ordinate along X, own block", ordinate(102), EntityKind::DIMENSION, 70, true},
        {"ordinate along X", ordinate(70), EntityKind::DIMENSION, 70, false},
        {"type 64 is type 32: refused", linear(64), EntityKind::EMPTY, 32, true},
    };
    for (const char* version : {"AC1009", "AC1015"}) {
        std::vector<Dim> dims;
        for (const Case& c : cases) dims.push_back(c.dim);
        const auto indices = read(version, dims);
        ASSERT_EQ(indices.size(), std::size(cases)) << version;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const Case& c = cases[i];
            const std::string label = std::string(version) + " " + c.label;
            const EntityRecord& r = record(indices[i]);
            EXPECT_EQ(r.kind, c.kind) << label;
            EXPECT_EQ(r.dimension().dimension_type, c.type) << label;
            // In a drawing of release 13 or later the host draws the
            // missing block of every dimension of a known type as one of its
            // own.
            const bool own = c.own_release || (std::string(version) == "AC1015" && c.kind == EntityKind::DIMENSION);
            EXPECT_EQ(r.dimension().block_release, own ? 14 : 12) << label;
            if (c.kind != EntityKind::DIMENSION) continue;
            for (const auto& [code, p] : c.dim.points) expect_near(slot(indices[i], code - 10), p, label);
            expect_near(r.dimension().text_point, slot(indices[i], 1), label + " text point");
            EXPECT_EQ(r.colour, 256) << label;
            EXPECT_EQ(object_type(r.dimension_plane), ModelType::PLANE) << label;
        }
        EXPECT_EQ(dimension_read_counts().unsupported, 1) << version;
        reset_dimensions_state();
        reset_model_state();
    }
}

// The marks of group 1, and of no group 1.
TEST_F(DimensionReaderTest, TextMarks) {
    struct Case {
        const char* text;
        std::uint32_t flags;
        std::int32_t excluded;
    };
    const Case cases[] = {
        {"<>", 0, 0},
        {"(<>)", ENTITY_REFERENCE_TEXT, 0},
        {"<<>>", ENTITY_ANGLE_BRACKETS, 0},
        {"2x <> (ref)", 0, 0},  // ")" after, "(" after: no reference
        {") <> (", 0, 0},       // ")" before "<>" and "(" after it
        {"< <>", 0, 0},         // the ">" of "<>" closes nothing
        {"<%%c<>>", ENTITY_ANGLE_BRACKETS, 0},
        {"25", ENTITY_NOT_TO_DIMENSION, 1},  // a text of its own
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    std::vector<Dim> dims;
    for (const Case& c : cases) dims.push_back(linear(0, c.text));
    const auto indices = read("AC1015", dims);
    ASSERT_EQ(indices.size(), std::size(cases));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::string label = cases[i].text != nullptr ? cases[i].text : "(no text)";
        const EntityRecord& r = record(indices[i]);
        EXPECT_EQ(r.flags & (ENTITY_REFERENCE_TEXT | ENTITY_ANGLE_BRACKETS | ENTITY_NOT_TO_DIMENSION), cases[i].flags)
            << label;
        ASSERT_NE(dimension_variables(indices[i]), nullptr) << label;
        EXPECT_EQ(dimension_variables(indices[i])->excluded, cases[i].excluded) << label;
    }
}

// Groups 51 and 52 in degrees (the drawing file keeps degrees, the entity
// list radians), the style and its absence, the layer's lock,
// the colour, and an override in the extended data.
TEST_F(DimensionReaderTest, AnglesStyleLayerColourAndOverrides) {
    Dim styled = linear(32);
    styled.more = {{3, "NARROW"},    {51, "90"},  {52, "30"},    {62, "3"},       {1001, "ACAD"},
                   {1000, "DSTYLE"}, {1002, "{"}, {1070, "147"}, {1040, "0.125"}, {1002, "}"}};
    Dim plain = linear(32);
    plain.layer = "LOCKED";
    const auto indices = read("AC1015", {styled, plain});
    ASSERT_EQ(indices.size(), 2u);

    const EntityRecord& a = record(indices[0]);
    EXPECT_NEAR(a.dimension().text_direction, 90.0, 1e-9);
    const DimensionVariables* va = dimension_variables(indices[0]);
    ASSERT_NE(va, nullptr);
    EXPECT_NEAR(va->oblique, 30.0, 1e-9);
    ASSERT_TRUE(va->DIMSTYLE.has_value());
    EXPECT_EQ(*va->DIMSTYLE, "NARROW");
    EXPECT_DOUBLE_EQ(va->DIMTXT, 0.25);   // from the style
    EXPECT_DOUBLE_EQ(va->DIMGAP, 0.125);  // the override over the style's 0.05
    EXPECT_EQ(a.colour, 3);
    EXPECT_EQ(a.locked_layer, 0);

    const EntityRecord& b = record(indices[1]);
    const DimensionVariables* vb = dimension_variables(indices[1]);
    ASSERT_NE(vb, nullptr);
    ASSERT_TRUE(vb->DIMSTYLE.has_value());
    EXPECT_EQ(*vb->DIMSTYLE, "*UNNAMED");
    EXPECT_EQ(b.locked_layer, 1);
    EXPECT_EQ(b.colour, 256);
}

// A dimension drawn with the extrusion (0,0,-1): groups 11, 12 and 16 come
// in its own coordinates (x mirrored), the others in world coordinates.
TEST_F(DimensionReaderTest, OwnCoordinatesOfAMirroredDimensionBecomeWorldCoordinates) {
    Dim mirrored = angular_lines(2);
    mirrored.points = {{10, {0, 0, 0}}, {11, {-22, 10, 0}}, {13, {40, 0, 0}},
                       {14, {0, 0, 0}}, {15, {30, 30, 0}},  {16, {-20, 8, 0}}};
    mirrored.more = {{210, "0"}, {220, "0"}, {230, "-1"}};
    const auto indices = read("AC1015", {mirrored});
    ASSERT_EQ(indices.size(), 1u);
    const EntityRecord& r = record(indices[0]);
    EXPECT_EQ(r.kind, EntityKind::DIMENSION);
    expect_near(r.dimension().normal, {0, 0, -1}, "normal");
    expect_near(slot(indices[0], 1), {22, 10, 0}, "group 11");
    expect_near(r.dimension().text_point, {22, 10, 0}, "text point");
    expect_near(slot(indices[0], 6), {20, 8, 0}, "group 16");
    expect_near(slot(indices[0], 3), {40, 0, 0}, "group 13 as it stands");
    PlaneValue plane{};
    ObjectRef key = r.dimension_plane;
    ASSERT_EQ(get_plane(&key, &plane), 1);
    EXPECT_NEAR(std::fabs(plane.direction.z), 1.0, 1e-12);
    EXPECT_NEAR(plane.point.z, 0.0, 1e-12);
}

// Refusals: a point off the UCS plane, a point the type needs missing, a
// group of the wrong kind; and parallel angular legs deleted.
TEST_F(DimensionReaderTest, RefusedAndDeletedDimensionsAreCountedByReason) {
    Dim off_plane = linear(0);
    off_plane.points[2].second.z = 5.0;  // group 13
    Dim missing = linear(0);
    missing.points.erase(missing.points.begin() + 3);  // group 14
    Dim parallel = angular_lines(2);
    parallel.points = {{10, {0, 10, 0}}, {11, {20, 5, 0}},  {13, {0, 0, 0}},
                       {14, {40, 0, 0}}, {15, {40, 10, 0}}, {16, {20, 5, 0}}};
    // The dimension whose text reads "damaged" loses its layer name.
    const auto damage = [](resbuf*& list) {
        const resbuf* text = find_group(list, 1);
        if (text == nullptr || std::strcmp(text->resval.rstring, "damaged") != 0) return;
        resbuf* layer = find_group(list, 8);
        std::free(layer->resval.rstring);
        layer->resval.rstring = nullptr;
    };
    const auto indices = read("AC1015", {off_plane, missing, parallel, linear(0, "damaged"), linear(0)}, damage);
    ASSERT_EQ(indices.size(), 5u);
    EXPECT_EQ(record(indices[0]).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices[1]).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices[2]).kind, EntityKind::DELETE);
    EXPECT_EQ(record(indices[3]).kind, EntityKind::EMPTY);
    EXPECT_EQ(record(indices[4]).kind, EntityKind::DIMENSION);
    const DimensionReadCounts& counts = dimension_read_counts();
    EXPECT_EQ(counts.off_plane, 1);
    EXPECT_EQ(counts.damaged, 2);
    EXPECT_EQ(counts.parallel_legs, 1);
    EXPECT_EQ(counts.read, 1);
}

}  // namespace
}  // namespace kv::test
