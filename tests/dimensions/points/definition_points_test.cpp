// The points of dimension records by code: the code table of every family
// of types, the arrowhead points, the flag bit 32, the centre of a diameter
// dimension and the vertex of an angular one (from its saved planes or from
// its leg points, and none for legs that do not meet).
#include "dimensions/points/definition_points.h"

#include <array>
#include <cmath>
#include <string>

#include "foundation/geometry/plane_geometry.h"
#include "model/value_tables.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// The point a record of the tests holds in slot n (DXF group 10 + n).
Vec3 group_point(int group) { return Vec3{static_cast<double>(group), 2.0 * group + 1.0, 0.5 * group}; }

class DefinitionPointsTest : public ObjectTest {
protected:
    // A dimension record of the type with the seven points given (slot n for
    // group 10 + n); its index.
    static std::int32_t add_dimension(std::int32_t type, const std::array<Vec3, 7>& points) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 3}});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r->dimension().dimension_type = type;
        for (std::int32_t n = 0; n < 7; ++n) set_entity_point(index, n, points[static_cast<std::size_t>(n)]);
        return index;
    }

    static std::int32_t add_dimension(std::int32_t type) {
        std::array<Vec3, 7> points;
        for (int n = 0; n < 7; ++n) points[static_cast<std::size_t>(n)] = group_point(10 + n);
        return add_dimension(type, points);
    }

    static void add_arrowhead(std::int32_t index, std::int32_t list, int count, double base) {
        for (int i = 0; i < count; ++i) append_entity_point(index, list, Vec3{base + i, -base, 0.0});
    }
};

bool is_zero(Vec3 p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

// What a code gives in the table below: a group's point, the zero point, or
// a point the record works out (checked by the tests further down).
constexpr int kZero = 0;
constexpr int kWorkedOut = -7;
constexpr int kArrow1 = -11;  // third point of the four of the first arrowhead
constexpr int kArrow2 = -12;  // first point of the two of the second arrowhead

struct TypeCase {
    std::int32_t type;
    std::array<int, 13> codes;  // codes 0 to 12
};

// Every family of types, and each member of it.
const TypeCase kTypeCases[] = {
    // linear and aligned: 0 and 3 the origins, 6 the line point
    {0, {14, 0, 0, 13, 0, 0, 10, 0, 11, 0, 0, kArrow1, kArrow2}},
    {1, {14, 0, 0, 13, 0, 0, 10, 0, 11, 0, 0, kArrow1, kArrow2}},
    {128, {14, 0, 0, 13, 0, 0, 10, 0, 11, 0, 0, kArrow1, kArrow2}},
    {129, {14, 0, 0, 13, 0, 0, 10, 0, 11, 0, 0, kArrow1, kArrow2}},
    // angular by two lines: 0 and 5 on the first line, 3 and 4 on the second
    {2, {13, 0, 0, 15, 10, 14, 16, kWorkedOut, 11, 0, 0, kArrow1, kArrow2}},
    {130, {13, 0, 0, 15, 10, 14, 16, kWorkedOut, 11, 0, 0, kArrow1, kArrow2}},
    // diameter and radius: the centre and the text point only
    {3, {0, 0, 0, 0, 0, 0, 0, kWorkedOut, 11, 0, 0, 0, 0}},
    {131, {0, 0, 0, 0, 0, 0, 0, kWorkedOut, 11, 0, 0, 0, 0}},
    {4, {0, 0, 0, 0, 0, 0, 0, 10, 11, 0, 0, 0, 0}},
    {132, {0, 0, 0, 0, 0, 0, 0, 10, 11, 0, 0, 0, 0}},
    // angular by three points: 0 and 3 both the vertex point
    {5, {15, 0, 0, 15, 13, 14, 10, kWorkedOut, 11, 0, 0, kArrow1, kArrow2}},
    {133, {15, 0, 0, 15, 13, 14, 10, kWorkedOut, 11, 0, 0, kArrow1, kArrow2}},
    // ordinate: 0 the feature, 3 the origin, 6 and 8 the leader end
    {6, {13, 0, 0, 10, 0, 0, 11, 0, 11, 0, 0, 0, 0}},
    {70, {13, 0, 0, 10, 0, 0, 11, 0, 11, 0, 0, 0, 0}},
    {134, {13, 0, 0, 10, 0, 0, 11, 0, 11, 0, 0, 0, 0}},
    {198, {13, 0, 0, 10, 0, 0, 11, 0, 11, 0, 0, 0, 0}},
};

void expect_codes(std::int32_t index, const TypeCase& c, const std::string& label) {
    const Vec3 arrow_1 = Vec3{3.0 + 2, -3.0, 0.0};  // the third of four
    const Vec3 arrow_2 = Vec3{7.0, -7.0, 0.0};      // the first of two
    for (int code = 0; code <= 12; ++code) {
        const int want = c.codes[static_cast<std::size_t>(code)];
        if (want == kWorkedOut) continue;
        const Vec3 expected = want == kArrow1   ? arrow_1
                              : want == kArrow2 ? arrow_2
                              : want == kZero   ? Vec3{}
                                                : group_point(want);
        SCOPED_TRACE(label + " code " + std::to_string(code));
        expect_near(expected, get_dimension_point(index, code), 0.0);
    }
    for (int code : {-1, 13, 14, 100}) EXPECT_TRUE(is_zero(get_dimension_point(index, code))) << label << code;
}

TEST_F(DefinitionPointsTest, EachTypeTakesItsCodesFromItsOwnGroups) {
    for (const TypeCase& c : kTypeCases) {
        const std::int32_t index = add_dimension(c.type);
        add_arrowhead(index, 1, 4, 3.0);
        add_arrowhead(index, 2, 2, 7.0);
        expect_codes(index, c, "type " + std::to_string(c.type));
    }
}

// The reader stores the type without the bit; a record that still holds it
// answers as the type without it.
TEST_F(DefinitionPointsTest, TypesWithBit32AnswerAsTheTypeWithoutIt) {
    for (const TypeCase& c : kTypeCases) {
        const std::int32_t index = add_dimension(c.type | 32);
        add_arrowhead(index, 1, 4, 3.0);
        add_arrowhead(index, 2, 2, 7.0);
        expect_codes(index, c, "type " + std::to_string(c.type | 32));
    }
}

TEST_F(DefinitionPointsTest, RecordsOutsideTheTableGiveTheZeroPoint) {
    // Not a dimension (type -1), types that are no dimension type, a bad index.
    for (std::int32_t type : {-1, 7, 8, 64, 127, 135, 199}) {
        const std::int32_t index = add_dimension(type);
        for (int code = 0; code <= 12; ++code) {
            EXPECT_TRUE(is_zero(get_dimension_point(index, code))) << "type " << type << " code " << code;
        }
    }
    EXPECT_TRUE(is_zero(get_dimension_point(0, 8)));
    EXPECT_TRUE(is_zero(get_dimension_point(entity_count() + 1, 8)));
    // A record without its point block.
    const std::int32_t bare = add_entity(EntityName{{900, 1}});
    entity_record(bare)->dimension().dimension_type = 0;
    EXPECT_TRUE(is_zero(get_dimension_point(bare, 3)));
    EXPECT_TRUE(is_zero(get_dimension_point(bare, 11)));
}

// Four points give the third; one to three the first; none the zero point.
TEST_F(DefinitionPointsTest, ArrowheadPointIsTheThirdOfFourElseTheFirst) {
    struct Case {
        int count;
        Vec3 want;
    };
    const Case cases[] = {{0, Vec3{}},
                          {1, Vec3{20.0, -20.0, 0.0}},
                          {2, Vec3{20.0, -20.0, 0.0}},
                          {3, Vec3{20.0, -20.0, 0.0}},
                          {4, Vec3{22.0, -20.0, 0.0}},
                          {5, Vec3{20.0, -20.0, 0.0}}};
    for (const Case& c : cases) {
        const std::int32_t index = add_dimension(0);
        add_arrowhead(index, 1, c.count, 20.0);
        add_arrowhead(index, 2, c.count, 20.0);
        SCOPED_TRACE(c.count);
        expect_near(c.want, get_dimension_point(index, 11), 0.0);
        expect_near(c.want, get_dimension_point(index, 12), 0.0);
    }
    // The two lists are read separately.
    const std::int32_t index = add_dimension(2);
    add_arrowhead(index, 2, 4, 30.0);
    EXPECT_TRUE(is_zero(get_dimension_point(index, 11)));
    expect_near(Vec3{32.0, -30.0, 0.0}, get_dimension_point(index, 12), 0.0);
}

TEST_F(DefinitionPointsTest, DiameterCentreIsTheMidpointOfItsTwoEnds) {
    std::array<Vec3, 7> points{};
    points[0] = Vec3{10.0, 4.0, 1.0};   // group 10
    points[5] = Vec3{-2.0, 0.0, 3.0};   // group 15
    points[1] = Vec3{20.0, 20.0, 0.0};  // the text point
    for (std::int32_t type : {3, 131}) {
        const std::int32_t index = add_dimension(type, points);
        expect_near(Vec3{4.0, 2.0, 2.0}, get_dimension_point(index, 7), 0.0);
        Vec3 v{1, 1, 1};
        EXPECT_FALSE(dimension_vertex(index, &v)) << "a diameter dimension has no vertex";
        EXPECT_TRUE(is_zero(v));
    }
    // A radius dimension's centre is its group 10 point.
    EXPECT_NEAR(10.0, get_dimension_point(add_dimension(4, points), 7).x, 0.0);
}

// Where the two legs meet, for legs on either side of the vertex, in a
// tilted plane too; the three-point form gives its group 15 point.
TEST_F(DefinitionPointsTest, VertexOfLegPointsIsWhereTheLegsMeet) {
    struct Case {
        const char* label;
        Vec3 vertex, leg_1, leg_2;  // leg directions
        double near_1, far_1, near_2, far_2;
    };
    const Case cases[] = {
        {"right angle", {2, 3, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 5.0, 2.0, 4.0},
        {"45 degrees", {-1, 7, 0}, {1, 0, 0}, {1, 1, 0}, 2.0, 6.0, 1.0, 3.0},
        {"legs beyond the vertex", {0, 0, 0}, {1, 0, 0}, {-1, 2, 0}, -4.0, -1.0, 3.0, 5.0},
        {"tilted plane", {1, 2, 3}, {1, 0, 1}, {0, 1, 1}, 1.5, 4.0, 2.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Vec3 d1 = vec_normalize(c.leg_1), d2 = vec_normalize(c.leg_2);
        std::array<Vec3, 7> points{};
        points[3] = offset_point(c.vertex, d1, c.far_1);   // code 0 (group 13)
        points[4] = offset_point(c.vertex, d1, c.near_1);  // code 5 (group 14)
        points[5] = offset_point(c.vertex, d2, c.far_2);   // code 3 (group 15)
        points[0] = offset_point(c.vertex, d2, c.near_2);  // code 4 (group 10)
        const std::int32_t index = add_dimension(130, points);
        expect_near(c.vertex, get_dimension_point(index, 7));
        Vec3 v{};
        EXPECT_TRUE(dimension_vertex(index, &v));
        expect_near(c.vertex, v);

        // The same angle by three points: group 15 the vertex, 13 and 14 on the legs.
        std::array<Vec3, 7> three{};
        three[5] = c.vertex;
        three[3] = offset_point(c.vertex, d1, c.far_1);
        three[4] = offset_point(c.vertex, d2, c.far_2);
        expect_near(c.vertex, get_dimension_point(add_dimension(5, three), 7));
    }
}

// Legs that never meet in one point have no vertex: the failure is told,
// and no direction is taken for a point.
TEST_F(DefinitionPointsTest, LegsThatDoNotMeetHaveNoVertex) {
    struct Case {
        const char* label;
        Vec3 p13, p14, p15, p10;
    };
    const Case cases[] = {
        {"parallel legs", {5, 0, 0}, {1, 0, 0}, {5, 2, 0}, {1, 2, 0}},
        {"legs on one line", {5, 0, 0}, {1, 0, 0}, {7, 0, 0}, {9, 0, 0}},
        {"first leg of zero length", {3, 3, 0}, {3, 3, 0}, {0, 5, 0}, {0, 1, 0}},
        {"no points at all", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::array<Vec3, 7> points{};
        points[3] = c.p13;
        points[4] = c.p14;
        points[5] = c.p15;
        points[0] = c.p10;
        points[1] = Vec3{4, 4, 4};
        const std::int32_t index = add_dimension(2, points);
        EXPECT_TRUE(is_zero(get_dimension_point(index, 7)));
        Vec3 v{9, 9, 9};
        EXPECT_FALSE(dimension_vertex(index, &v));
        EXPECT_TRUE(is_zero(v));
    }
}

// With its three planes the vertex comes from their saved values, so that it
// stays where the dimension was drawn while the planes move.
TEST_F(DefinitionPointsTest, VertexOfThreePlanesComesFromTheirSavedValues) {
    const ObjectRef s1 = plane_at(Vec3{0, 4, 0}, Y);
    const ObjectRef s2 = plane_at(Vec3{6, 0, 0}, vec_normalize(Vec3{1, 1, 0}));
    const ObjectRef dp = plane_at(Vec3{0, 0, 2}, Z);
    std::array<Vec3, 7> points{};
    points[3] = Vec3{9, 9, 9};  // leg points that would give another vertex
    points[4] = Vec3{8, 9, 9};
    points[5] = Vec3{9, 0, 9};
    points[0] = Vec3{9, 1, 9};
    const std::int32_t index = add_dimension(2, points);
    EntityRecord* r = entity_record(index);
    r->surface_1 = s1;
    r->surface_2 = s2;
    r->dimension_plane = dp;
    const Vec3 saved{2, 4, 2};
    expect_near(saved, get_dimension_point(index, 7));

    ObjectRef moved = s1;
    const PlaneValue away{Vec3{0, 10, 0}, Y};
    ASSERT_EQ(1, set_plane(&moved, &away));
    expect_near(saved, get_dimension_point(index, 7));
    Vec3 v{};
    EXPECT_TRUE(dimension_vertex(index, &v));
    expect_near(saved, v);

    // Saved planes without a common point: no vertex, whatever the leg points say.
    r->surface_2 = plane_at(Vec3{0, -3, 0}, Y);
    EXPECT_TRUE(is_zero(get_dimension_point(index, 7)));
    EXPECT_FALSE(dimension_vertex(index, &v));

    // One of the three no PLANE: the leg points decide.
    r->surface_2 = make_object(ModelType::CYLINDER);
    expect_near(Vec3{9, 9, 9}, get_dimension_point(index, 7));
}

}  // namespace
}  // namespace kv::test
