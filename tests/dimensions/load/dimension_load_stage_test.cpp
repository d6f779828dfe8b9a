// The dimension load stage: its sub-stages in their order behind their
// gates (recording stand-ins), the passes over the angular dimensions with a
// recording builder (axis-aligned first, then by shared leg plane, bounded
// when a build leaves no value item), the leg tests, and the extension lines
// found on the measured surfaces, oblique ones too.
#include "dimensions/load/dimension_load_stage.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/core/memory.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/runtime/break_gates.h"
#include "host/console/console.h"
#include "host/files/path_map.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

std::vector<std::string>& ran() {
    static std::vector<std::string> list;
    return list;
}
bool& break_pending_flag() {
    static bool pending = false;
    return pending;
}

class DimensionLoadStageTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ran().clear();
        break_pending_flag() = false;
        built().clear();
    }
    void TearDown() override {
        set_breaks_allowed(0);
        set_break_query(BreakQuery{[] { return 0; }, [] { return 0; }});
        reset_user_break();
        ObjectTest::TearDown();
    }

    // A dimension record of the type with its definition points (slot n for
    // group 10 + n); its index.
    static std::int32_t add_dimension(std::int32_t type, std::initializer_list<std::pair<int, Vec3>> points) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 31}});
        EntityRecord* r = entity_record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r->dimension().dimension_type = type;
        r->dimension().normal = Z;
        for (const auto& [slot, p] : points) set_entity_point(index, slot, p);
        return index;
    }
    static void add_line(std::int32_t index, Vec3 a, Vec3 b) { append_entity_vertex(index, a, b, EntityName{}); }
    static void set_oblique(std::int32_t index, double degrees) {
        void* block = mem_alloc(5022, sizeof(DimensionVariables));
        auto* v = new (block) DimensionVariables{};
        v->oblique = degrees;
        entity_record(index)->side_record = v;
    }

    static std::vector<std::int32_t>& built() {
        static std::vector<std::int32_t> list;
        return list;
    }
};

// The sub-stages of the load, their gates and the labels after them.
TEST_F(DimensionLoadStageTest, SubStagesRunInTheirOrderWithTheirGatesAndLabels) {
    struct Row {
        int code;
        const char* name;
        const char* label;
    };
    const Row want[] = {
        {0, "load_angular_dimensions", nullptr},
        {31, "load_linear_dimensions", nullptr},
        {32, "load_ordinate_dimensions", nullptr},
        {33, "tie_planes_to_local_origins", "Loaded dimensions to local origins"},
        {34, "load_radial_dimensions", "Loaded dimensions"},
        {36, "find_extension_lines_on_surfaces", "Loaded extension lines to surfaces"},
        {37, "compute_dimension_parameters", "Computed dimension parameters"},
    };
    const auto rows = dimension_sub_stages();
    ASSERT_EQ(rows.size(), std::size(want));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].code, want[i].code) << i;
        EXPECT_STREQ(rows[i].name, want[i].name);
        EXPECT_STREQ(rows[i].label != nullptr ? rows[i].label : "(none)",
                     want[i].label != nullptr ? want[i].label : "(none)");
    }
}

// Recording sub-stages: all run in order; after a break in the second one
// every later gated one is skipped and the closed last gate ends the stage
// with the break.
TEST_F(DimensionLoadStageTest, BreakSkipsLaterSubStagesAndIsReturned) {
    constexpr DimensionSubStage stages[] = {
        {0, "first", [] { return ran().push_back("first"), std::int32_t{0}; }, nullptr},
        {31, "second",
         [] {
             ran().push_back("second");
             break_pending_flag() = true;
             return std::int32_t{0};
         },
         nullptr},
        {32, "third", [] { return ran().push_back("third"), std::int32_t{0}; }, "third done"},
        {37, "last", [] { return ran().push_back("last"), std::int32_t{0}; }, "last done"},
    };
    // The gate reports the break on the host's console.
    const kvtest::TempDir root;
    host::set_root(root.str());
    host::console_reset();
    host::console_set_batch(true);
    set_breaks_allowed(1);
    set_break_query(BreakQuery{[] { return break_pending_flag() ? 1 : 0; }, [] { return 0; }});

    ran().clear();
    EXPECT_EQ(run_dimension_sub_stages(std::span(stages).subspan(2)), 0);
    EXPECT_EQ(ran(), (std::vector<std::string>{"third", "last"}));

    ran().clear();
    EXPECT_EQ(run_dimension_sub_stages(stages), 1);
    EXPECT_EQ(ran(), (std::vector<std::string>{"first", "second"}));
    set_breaks_allowed(0);
    host::console_reset();
}

// The last sub-stage's own break state is the stage's.
TEST_F(DimensionLoadStageTest, LastSubStageBreakStateIsReturned) {
    constexpr DimensionSubStage stages[] = {
        {33, "middle", [] { return std::int32_t{1}; }, nullptr},
        {37, "last", [] { return std::int32_t{1}; }, nullptr},
    };
    EXPECT_EQ(run_dimension_sub_stages(stages), 1);
    constexpr DimensionSubStage quiet[] = {{33, "middle", [] { return std::int32_t{1}; }, nullptr},
                                           {37, "last", [] { return std::int32_t{0}; }, nullptr}};
    EXPECT_EQ(run_dimension_sub_stages(quiet), 0) << "a middle result is no break state";
}

// A two-line angular dimension (type 2): leg 1 from group 15 to group 10,
// leg 2 from group 13 to group 14.
std::int32_t angular(Vec3 g15, Vec3 g10, Vec3 g13, Vec3 g14) {
    static int next_name = 500;
    const std::int32_t index = add_entity(EntityName{{next_name++, 32}});
    EntityRecord* r = entity_record(index);
    set_entity_kind(index, EntityKind::DIMENSION);
    r->dimension().dimension_type = 2;
    r->dimension().normal = Z;
    set_entity_point(index, 5, g15);
    set_entity_point(index, 0, g10);
    set_entity_point(index, 3, g13);
    set_entity_point(index, 4, g14);
    return index;
}

std::int32_t aligned_angular() { return angular(O, Vec3{10, 0, 0}, O, Vec3{7, 7, 0}); }
std::int32_t slanted_angular(double shift) {
    const Vec3 v{shift, 0, 0};
    return angular(v, vec_add(v, Vec3{3, 4, 0}), v, vec_add(v, Vec3{-4, 3, 0}));
}

TEST_F(DimensionLoadStageTest, LegsAxisAlignedWithinTheAngleTolerance) {
    const double small = 0.5 * M_PI / 180.0;  // half the default tolerance of 1 degree
    const double large = 2.0 * M_PI / 180.0;
    struct Case {
        const char* what;
        std::int32_t index;
        std::int32_t aligned;
    };
    const Case cases[] = {
        {"first leg along X", aligned_angular(), 1},
        {"second leg along Y", angular(O, Vec3{3, 4, 0}, O, Vec3{0, -5, 0}), 1},
        {"legs at 53 and 143 degrees", slanted_angular(0), 0},
        {"half a degree off X", angular(O, Vec3{std::cos(small), std::sin(small), 0}, O, Vec3{3, 4, 0}), 1},
        {"two degrees off X", angular(O, Vec3{std::cos(large), std::sin(large), 0}, O, Vec3{3, 4, 0}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(angular_legs_axis_aligned(c.index), c.aligned) << c.what;
}

// What the recording builder does besides giving the record a value item:
// building one record makes the leg plane another one shares.
struct SharedLeg {
    std::int32_t built = 0;
    std::int32_t sharing = 0;
    ObjectRef plane;
};
SharedLeg& shared_leg() {
    static SharedLeg leg;
    return leg;
}

TEST_F(DimensionLoadStageTest, AngularPassesBuildAlignedFirstThenByLegPlane) {
    EXPECT_TRUE(built().empty());
    load_angular_dimensions_with([](std::int32_t i) { built().push_back(i); });
    EXPECT_TRUE(built().empty()) << "no angular dimension, nothing built";

    const std::int32_t first = slanted_angular(0);
    const std::int32_t second = slanted_angular(20);
    const std::int32_t aligned = aligned_angular();
    const ObjectRef shared = plane_at(O, Z);
    shared_leg() = SharedLeg{first, second, shared};
    load_angular_dimensions_with([](std::int32_t i) {
        built().push_back(i);
        entity_record(i)->object = value_item(1.0);
        if (i == shared_leg().built) entity_record(shared_leg().sharing)->surface_1 = shared_leg().plane;
    });
    EXPECT_EQ(built(), (std::vector<std::int32_t>{aligned, first, second}));
    EXPECT_EQ(entity_record(second)->surface_1.serial, shared.serial);
}

// Builds that leave no value item cannot keep the passes going: at most
// one forced build per angular record.
TEST_F(DimensionLoadStageTest, AngularPassesEndWhenBuildsLeaveNoValueItem) {
    const std::int32_t first = slanted_angular(0);
    slanted_angular(20);
    slanted_angular(40);
    load_angular_dimensions_with([](std::int32_t i) { built().push_back(i); });
    EXPECT_EQ(built(), (std::vector<std::int32_t>{first, first, first}));
}

// The leg plane: the record's surface when it is a plane, else the existing
// plane through the vertex along the leg, which the record takes.
TEST_F(DimensionLoadStageTest, LegPlaneIsFoundThroughTheVertexAlongTheLeg) {
    const std::int32_t index = angular(Vec3{1, 1, 0}, Vec3{5, 5, 0}, Vec3{1, -1, 0}, Vec3{4, -4, 0});
    append_entity_point(index, 1, Vec3{3, 3, 0});
    append_entity_point(index, 2, Vec3{3, -3, 0});
    entity_record(index)->dimension_plane = plane_at(O, Z);
    EXPECT_EQ(find_angular_leg_plane(index), 0) << "no plane along either leg yet";
    const ObjectRef leg2 = plane_at(O, vec_normalize(Vec3{1, 1, 0}));
    EXPECT_EQ(find_angular_leg_plane(index), 1);
    EXPECT_EQ(entity_record(index)->surface_2.serial, leg2.serial);
    EXPECT_EQ(entity_record(index)->surface_1.serial, 0);
    const ObjectRef leg1 = plane_at(O, vec_normalize(Vec3{-1, 1, 0}));
    entity_record(index)->surface_2 = ObjectRef{};
    EXPECT_EQ(find_angular_leg_plane(index), 1);
    EXPECT_EQ(entity_record(index)->surface_1.serial, leg1.serial);
    EXPECT_EQ(entity_record(index)->surface_2.serial, 0) << "the second leg is tried only when the first has none";
    EXPECT_EQ(find_angular_leg_plane(index + 100), 0);
}

// Extension lines: the first block line with both ends on the surface's
// plane within UP_LENGTH_TOL.
TEST_F(DimensionLoadStageTest, ExtensionLinesLieOnTheSurfacePlanes) {
    const double tol = geometry_tolerances().up_length;
    const std::int32_t index = add_dimension(1, {{0, Vec3{10, 8, 0}}, {3, O}, {4, Vec3{10, 0, 0}}});
    entity_record(index)->surface_1 = plane_at(O, X);
    entity_record(index)->surface_2 = plane_at(Vec3{10, 0, 0}, X);
    add_line(index, Vec3{2 * tol, 1, 0}, Vec3{2 * tol, 9, 0});
    add_line(index, Vec3{0.5 * tol, 1, 0}, Vec3{-0.5 * tol, 9, 0});
    add_line(index, Vec3{10, 1, 0}, Vec3{10, 9, 0});
    EXPECT_EQ(find_extension_lines_on_surfaces(), 0);
    EXPECT_EQ(entity_record(index)->dimension().extension_line_index_1, 1);
    EXPECT_EQ(entity_record(index)->dimension().extension_line_index_2, 2);

    // An ordinate dimension takes only its second extension line.
    const std::int32_t ordinate = add_dimension(6, {});
    entity_record(ordinate)->surface_1 = plane_at(Vec3{3, 0, 0}, X);
    entity_record(ordinate)->surface_2 = plane_at(Vec3{0, 4, 0}, Y);
    entity_record(ordinate)->dimension().extension_line_index_1 = 7;
    add_line(ordinate, Vec3{3, 0, 0}, Vec3{3, 2, 0});
    add_line(ordinate, Vec3{1, 4, 0}, Vec3{8, 4, 0});
    EXPECT_EQ(find_extension_lines_on_surfaces(), 0);
    EXPECT_EQ(entity_record(ordinate)->dimension().extension_line_index_1, 7);
    EXPECT_EQ(entity_record(ordinate)->dimension().extension_line_index_2, 1);
}

// With an oblique angle of 30 degrees the extension lines lie in the planes
// through the origins along the slanted lines, not in the surfaces' planes.
TEST_F(DimensionLoadStageTest, ObliqueExtensionLinesLieOnTheObliquePlanes) {
    const Vec3 slant{5 * std::tan(M_PI / 6), 5, 0};
    const Vec3 g13 = O, g14{10, 0, 0};
    const auto make = [&] {
        const std::int32_t index = add_dimension(1, {{0, vec_add(g14, slant)}, {3, g13}, {4, g14}});
        entity_record(index)->surface_1 = plane_at(g13, X);
        entity_record(index)->surface_2 = plane_at(g14, X);
        add_line(index, g13, Vec3{0, 5, 0});
        add_line(index, g13, vec_add(g13, slant));
        add_line(index, g14, vec_add(g14, slant));
        return index;
    };
    const std::int32_t plain = make();
    const std::int32_t oblique = make();
    set_oblique(oblique, 30.0);
    EXPECT_EQ(find_extension_lines_on_surfaces(), 0);
    EXPECT_EQ(entity_record(plain)->dimension().extension_line_index_1, 0);
    EXPECT_EQ(entity_record(plain)->dimension().extension_line_index_2, -1);
    EXPECT_EQ(entity_record(oblique)->dimension().extension_line_index_1, 1);
    EXPECT_EQ(entity_record(oblique)->dimension().extension_line_index_2, 2);
}

}  // namespace
}  // namespace kv::test
