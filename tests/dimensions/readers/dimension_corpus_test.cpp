// The DIMENSION reader on the corpus drawings that hold dimensions: every
// dimension is read, deleted by its reader, or refused with a counted
// reason; and where its text is the measurement ("<>" or no text of its
// own), the value its drawn text gives equals the measurement the file
// keeps (group 42; before release 13, the one its definition points give),
// to the decimals the text shows.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include "dimensions/styles/dimension_variables.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"

namespace kv::test {
namespace {

const char* const kFiles[] = {
    "qcad_example01_turned_part.dxf",
    "qcad_flange.dxf",
    "skydxf_issue42_param_part_r12.dxf",
    "openscad_example009_fan_dims.dxf",
    "librecad_dim_sample.dxf",
    "openscad_dim-all.dxf",
    "libredwg_r2.6_dim.dxf",
    "libdxf_all_R10_entities.dxf",
    "libredwg_example_r12.dxf",
    "libredwg_example_r13.dxf",
    "libredwg_example_r14.dxf",
    "libredwg_example_2000.dxf",
    "acadsharp_sample_AC1015_ascii.dxf",
    "acadsharp_sample_AC1009_ascii.dxf",
    "acadsharp_sample_AC1015_binary.dxf",
    "ezdxf_uncommon.dxf",
    "dxfparser_api-cw750-details.dxf",
    "dxfjson_A_000217.dxf",
    "ezdxf_duplicate_handles.dxf",
    "gdal_dimension-entities-only.dxf",
};

constexpr double kDegreesPerRadian = 57.29577951308232;

// The measurement and text the drawing keeps for the record's entity, and
// the rotation of a linear dimension (radians).
struct Kept {
    std::optional<double> measurement;
    std::string text;
    double rotation = 0.0;
};
Kept kept(const EntityRecord& r) {
    Kept k;
    ads_name name{r.entity_name.words[0], r.entity_name.words[1]};
    resbuf* list = ads_entget(name);
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 42) k.measurement = rb->resval.rreal;
        if (rb->restype == 50) k.rotation = rb->resval.rreal;
        if (rb->restype == 1 && rb->resval.rstring != nullptr) k.text = rb->resval.rstring;
    }
    ads_relrb(list);
    return k;
}

double angle_between(Vec3 a, Vec3 b) {
    const double c = vec_dot(a, b) / (vec_length(a) * vec_length(b));
    return std::acos(std::clamp(c, -1.0, 1.0)) * kDegreesPerRadian;
}

// The measurement as the definition points give it (drawings before
// release 13 keep no group 42); the angle of two lines may be either of
// its two supplements, so the second answer is the other one.
std::vector<double> measured_from_points(const EntityRecord& r, double rotation) {
    const Vec3* p = r.point_block;
    switch (r.dimension().dimension_type) {
        case 0:
        case 128: return {std::fabs(vec_dot(vec_sub(p[4], p[3]), Vec3{std::cos(rotation), std::sin(rotation), 0.0}))};
        case 1:
        case 129: return {vec_length(vec_sub(p[4], p[3]))};
        case 3:
        case 4:
        case 131:
        case 132: return {vec_length(vec_sub(p[5], p[0]))};
        case 2:
        case 130: {
            const double a = angle_between(vec_sub(p[4], p[3]), vec_sub(p[5], p[0]));
            return {a, 180.0 - a};
        }
        case 5:
        case 133: return {angle_between(vec_sub(p[3], p[5]), vec_sub(p[4], p[5]))};
        default: return {};
    }
}

class DimensionCorpusTest : public DimensionReadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DimensionCorpusTest, EveryDimensionIsReadOrRefusedWithAReason) {
    if (!open_corpus(GetParam())) GTEST_SKIP() << "corpus absent";
    const auto indices = read_dimensions();
    ASSERT_FALSE(indices.empty());
    std::int32_t read = 0, deleted = 0, refused = 0, valued = 0, matching = 0;
    for (const std::int32_t index : indices) {
        const EntityRecord& r = record(index);
        if (r.kind == EntityKind::EMPTY) {
            ++refused;
            continue;
        }
        if (r.kind == EntityKind::DELETE) {
            ++deleted;
            continue;
        }
        ASSERT_EQ(r.kind, EntityKind::DIMENSION);
        ++read;
        const Kept k = kept(r);
        const bool measured = k.text.empty() || k.text == "<>";
        if (!measured || r.size == 0.0) continue;
        const std::vector<double> expected =
            k.measurement ? std::vector<double>{std::fabs(*k.measurement)} : measured_from_points(r, k.rotation);
        if (expected.empty()) continue;
        ++valued;
        // The text shows the value rounded to its decimals; a measured
        // length keeps the sign of its direction.
        const DimensionVariables* v = dimension_variables(index);
        const int decimals = v != nullptr ? v->DIMDEC : 4;
        const double half_unit = 0.5 * std::pow(10.0, -decimals) + 1e-9;
        const bool equal =
            std::ranges::any_of(expected, [&](double e) { return std::fabs(std::fabs(r.size) - e) <= half_unit; });
        EXPECT_TRUE(equal) << GetParam() << " record " << index << ": " << r.size << " against " << expected.front();
        if (equal) ++matching;
    }
    const DimensionReadCounts& c = dimension_read_counts();
    EXPECT_EQ(refused, c.off_plane + c.unsupported + c.damaged) << GetParam();
    EXPECT_EQ(read, c.read) << GetParam();
    std::cout << GetParam() << ": " << indices.size() << " dimensions, " << read << " read, " << deleted << " deleted ("
              << c.parallel_legs << " with parallel legs), " << refused << " refused (" << c.off_plane
              << " off the UCS plane, " << c.unsupported << " of an unsupported type, " << c.damaged << " damaged); "
              << valued << " with a value, " << matching << " equal to the measurement\n";
}

INSTANTIATE_TEST_SUITE_P(Corpus, DimensionCorpusTest, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param;
    for (char& ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
    return name;
});

}  // namespace
}  // namespace kv::test
