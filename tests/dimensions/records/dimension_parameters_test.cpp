// Dimension variables measured from a dimension block drawn the release-12
// way: extension offset and suppression, text gap and box, ticks, text
// placement and extension past the dimension line; a scale of 0 and a flat
// text box leave the variables as loaded; a drawing of the corpus whose
// dimensions get the variables their blocks were drawn with.
#include "dimensions/records/dimension_parameters.h"

#include <cmath>
#include <functional>
#include <vector>

#include "dimensions/styles/dimension_variables.h"
#include "model/objects/plane_objects.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

struct Segment {
    Vec3 from, to;
};

// A horizontal linear dimension of 0..10 measured at y = -5 below origins at
// (0, 0) and (10, 0): extension lines from 0.0625 below each origin to 0.18
// past the dimension line, the dimension line in two pieces 1 clear of a
// text box of height 2 by 1 above it.
struct LinearBlock {
    std::vector<Segment> lines{{{0, -0.0625, 0}, {0, -5.18, 0}},
                               {{10, -0.0625, 0}, {10, -5.18, 0}},
                               {{0, -5, 0}, {3, -5, 0}},
                               {{7, -5, 0}, {10, -5, 0}}};
    std::int32_t first = 0, second = 1;
    TextLineBox box{{{4, -4.5, 0}, {6, -4.5, 0}, {6, -3.5, 0}, {4, -3.5, 0}}};
    Vec3 text_point{5, -4.5, 0};
};

class DimensionParametersTest : public DimensionReadTest {
protected:
    void SetUp() override {
        DimensionReadTest::SetUp();
        open_entities({});
        install_dimensions_services();
        set_release_number(12);
    }

    // A linear dimension record of the block with its own variables at the
    // given scale.
    static std::int32_t linear_record(const LinearBlock& b, double scale, std::int32_t type = 0) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 11}});
        EntityRecord& r = *entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = type;
        for (const Segment& s : b.lines) append_entity_vertex(index, s.from, s.to, EntityName{});
        r.dimension().extension_line_index_1 = b.first;
        r.dimension().extension_line_index_2 = b.second;
        r.text.text_boxes = static_cast<TextLineBox*>(mem_alloc(9912, sizeof(TextLineBox)));
        r.text.text_boxes[0] = b.box;
        r.text.text_box_count = 1;
        set_entity_point(index, 0, Vec3{10, -5, 0});
        set_entity_point(index, 1, b.text_point);
        set_entity_point(index, 3, Vec3{0, 0, 0});
        set_entity_point(index, 4, Vec3{10, 0, 0});
        r.surface_1 = create_plane(1, PlaneValue{{0, 0, 0}, {1, 0, 0}});
        r.surface_2 = create_plane(1, PlaneValue{{10, 0, 0}, {1, 0, 0}});
        EXPECT_TRUE(create_dimension_variables(index));
        DimensionVariables& v = *dimension_variables(index);
        v.DIMSCALE = scale;
        v.DIMEXO = 7.0;
        v.DIMEXE = 7.0;
        v.DIMGAP = 7.0;
        v.DIMTSZ = 7.0;
        v.DIMTVP = 7.0;
        v.DIMASZ = 0.18;
        v.DIMSE1 = v.DIMSE2 = 5;
        v.DIMTIH = v.DIMTOH = 5;
        return index;
    }

    static const DimensionVariables& derived(std::int32_t index) {
        compute_dimension_parameters(index);
        return *dimension_variables(index);
    }
};

TEST_F(DimensionParametersTest, ALinearBlockGivesItsVariablesDividedByTheScale) {
    const DimensionVariables& v = derived(linear_record(LinearBlock{}, 2.0));
    EXPECT_NEAR(v.DIMEXO, 0.03125, 1e-12);
    EXPECT_EQ(v.DIMSE1, 0);
    EXPECT_EQ(v.DIMSE2, 0);
    EXPECT_NEAR(v.DIMEXE, 0.09, 1e-12);
    EXPECT_NEAR(v.DIMGAP, 0.5, 1e-12);  // the dimension line ends 1 from the text, / 2
    EXPECT_EQ(v.DIMSOXD, 1);            // no line outside the extension lines
    // The text runs along the dimension line, its middle 0.5 above it in
    // text heights of 1.
    EXPECT_EQ(v.DIMTIH, 0);
    EXPECT_EQ(v.DIMTOH, 0);
    EXPECT_NEAR(v.DIMTVP, 0.5, 1e-12);
    EXPECT_NEAR(v.DIMTSZ, 7.0, 0.0);  // arrows (DIMASZ 0.18) keep the tick size
}

TEST_F(DimensionParametersTest, EachBlockShapeSetsItsVariables) {
    struct Case {
        const char* name;
        std::function<void(LinearBlock&)> shape;
        std::function<void(DimensionVariables&)> before;
        std::function<void(const DimensionVariables&)> check;
    };
    const auto nothing = [](auto&) {};
    const Case cases[] = {
        {"no first extension line: suppressed, the offset from the second", [](LinearBlock& b) { b.first = -1; },
         nothing,
         [](const DimensionVariables& v) {
             EXPECT_EQ(v.DIMSE1, 1);
             EXPECT_EQ(v.DIMSE2, 0);
             EXPECT_NEAR(v.DIMEXO, 0.0625, 1e-12);
             EXPECT_NEAR(v.DIMEXE, 0.18, 1e-12);
         }},
        {"no second extension line: suppressed, the extension from the first", [](LinearBlock& b) { b.second = -1; },
         nothing,
         [](const DimensionVariables& v) {
             EXPECT_EQ(v.DIMSE1, 0);
             EXPECT_EQ(v.DIMSE2, 1);
             EXPECT_NEAR(v.DIMEXE, 0.18, 1e-12);
         }},
        {"a text boxed by four lines gets a negative gap",
         [](LinearBlock& b) {
             b.lines.push_back({{3.5, -4.75, 0}, {6.5, -4.75, 0}});
             b.lines.push_back({{6.5, -4.75, 0}, {6.5, -3.25, 0}});
             b.lines.push_back({{6.5, -3.25, 0}, {3.5, -3.25, 0}});
             b.lines.push_back({{3.5, -3.25, 0}, {3.5, -4.75, 0}});
         },
         nothing, [](const DimensionVariables& v) { EXPECT_NEAR(v.DIMGAP, -0.5, 1e-12); }},
        {"45-degree ticks without arrows give the tick size",
         [](LinearBlock& b) {
             b.lines.push_back({{-0.25, -5.25, 0}, {0.25, -4.75, 0}});
             b.lines.push_back({{9.75, -5.25, 0}, {10.25, -4.75, 0}});
         },
         [](DimensionVariables& v) { v.DIMASZ = 0.0; },
         [](const DimensionVariables& v) { EXPECT_NEAR(v.DIMTSZ, 0.25, 1e-12); }},
        {"a dimension line past the extension lines shows outside lines",
         [](LinearBlock& b) {
             b.lines.push_back({{10, -5, 0}, {12, -5, 0}});
         },
         nothing, [](const DimensionVariables& v) { EXPECT_EQ(v.DIMSOXD, 0); }},
        {"a text across the dimension line keeps horizontal text",
         [](LinearBlock& b) {
             b.box = TextLineBox{{{5.5, -5.5, 0}, {5.5, -3.5, 0}, {4.5, -3.5, 0}, {4.5, -5.5, 0}}};
         },
         nothing,
         [](const DimensionVariables& v) {
             EXPECT_EQ(v.DIMTIH, 1);
             EXPECT_EQ(v.DIMTOH, 1);
         }},
        {"a flat text box leaves DIMTVP as loaded",
         [](LinearBlock& b) {
             b.box = TextLineBox{{{4, -4.5, 0}, {6, -4.5, 0}, {6, -4.5, 0}, {4, -4.5, 0}}};
         },
         nothing, [](const DimensionVariables& v) { EXPECT_EQ(v.DIMTVP, 7.0); }},
        {"a negative loaded DIMEXE without extension lines becomes positive",
         [](LinearBlock& b) { b.first = b.second = -1; }, [](DimensionVariables& v) { v.DIMEXE = -0.3; },
         [](const DimensionVariables& v) {
             EXPECT_NEAR(v.DIMEXE, 0.3, 1e-12);
             EXPECT_EQ(v.DIMEXO, 7.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearBlock block;
        c.shape(block);
        const std::int32_t index = linear_record(block, 1.0);
        c.before(*dimension_variables(index));
        c.check(derived(index));
    }
}

TEST_F(DimensionParametersTest, AScaleOfZeroLeavesTheLengthsAsLoaded) {
    const DimensionVariables& v = derived(linear_record(LinearBlock{}, 0.0));
    for (const double length : {v.DIMEXO, v.DIMEXE, v.DIMGAP}) EXPECT_EQ(length, 7.0);
    EXPECT_EQ(v.DIMSE1, 0);  // what does not divide by the scale is still measured
    EXPECT_TRUE(std::isfinite(v.DIMTVP));
}

TEST_F(DimensionParametersTest, RadiusDimensionsKeepTheirExtensionAndLaterTextFlavoursAreNotTouched) {
    LinearBlock block;
    block.first = block.second = -1;
    const std::int32_t radius = linear_record(block, 1.0, 4);
    set_entity_point(radius, 5, Vec3{3, 4, 0});
    set_entity_point(radius, 6, Vec3{10, -5, 0});
    EXPECT_EQ(derived(radius).DIMEXE, 7.0);

    set_release_number(14);
    const std::int32_t r13 = linear_record(LinearBlock{}, 2.0);
    entity_record(r13)->dimension().block_release = 13;
    const DimensionVariables& v = derived(r13);
    EXPECT_EQ(v.DIMEXO, 7.0);
    EXPECT_EQ(v.DIMSE1, 5);
    EXPECT_EQ(v.DIMTIH, 5);
    entity_record(r13)->dimension().block_release = 12;
    EXPECT_NEAR(derived(r13).DIMEXO, 0.03125, 1e-12);
}

}  // namespace
}  // namespace kv::test
