// The four real part drawings of the shared corpus loaded whole by the
// module's own command (KVDATABASE in the in-process host): what each
// feature step recognised and how many relations of each kind the model
// holds, once with every constraint and feature step on as shipped and once
// with the switchable constraint steps off in kvset.dat. The counts are
// pinned so that a change in what the load infers on real drawings shows.
// Skipped when the corpus is not beside the project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "constraints/driver/dimension_constraints.h"
#include "foundation/runtime/options_timing.h"
#include "host_files.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/foundation/module_home.h"

namespace kv {
namespace {

// What the feature steps recognised in one load.
struct Features {
    int flanges = 0, pulleys = 0, fillets = 0, cone_tips = 0, cone_frustums = 0, slider_cranks = 0, toggles = 0;
    bool operator==(const Features&) const = default;
};

// The relations of the model by kind: each object counted once under the
// construction that defines it.
struct Relations {
    int incidence = 0;       // points held on surfaces, lines or arcs
    int tangency = 0;        // tangent distances and points where a plane touches a cylinder
    int concentric = 0;      // cylinders about another's axis
    int equal_size = 0;      // values that follow another value
    int symmetry = 0;        // halves (centre planes between two planes)
    int offset = 0;          // planes at a distance from another
    int angle = 0;           // planes turned from another
    int through_points = 0;  // planes through two points
    bool operator==(const Relations&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Features& f) {
    return out << "flanges " << f.flanges << ", pulleys " << f.pulleys << ", fillets " << f.fillets << ", cone tips "
               << f.cone_tips << ", cone frustums " << f.cone_frustums << ", slider-cranks " << f.slider_cranks
               << ", toggles " << f.toggles;
}

std::ostream& operator<<(std::ostream& out, const Relations& r) {
    return out << "incidence " << r.incidence << ", tangency " << r.tangency << ", concentric " << r.concentric
               << ", equal size " << r.equal_size << ", symmetry " << r.symmetry << ", offset " << r.offset
               << ", angle " << r.angle << ", through points " << r.through_points;
}

Features features_found() {
    const auto& steps = constraint_step_results();
    const auto ran = [](std::int32_t n) { return n < 0 ? 0 : n; };
    return {ran(steps[2]),   ran(steps[3]),   ran(steps[6]),  get_counter(33),
            get_counter(37), get_counter(43), get_counter(42)};
}

// 1 when the item sizes a cylinder: some cylinder's radius is it or follows
// it.
bool sizes_a_cylinder(ObjectRef item, const std::set<std::int32_t>& radius_roots) {
    return radius_roots.count(root_equal_value(item).serial) == 1;
}

Relations relations_held() {
    // The radius items of the cylinders, followed to the item they follow,
    // and how many cylinders each centre point carries.
    std::set<std::int32_t> radius_roots;
    std::map<std::int32_t, int> cylinders_at;
    std::int32_t cursor = 0;
    ObjectRef object;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &object) == 1) {
        const ObjectRef radius = cylinder_radius_value(object);
        if (radius.serial > 0) radius_roots.insert(root_equal_value(radius).serial);
        const ObjectRef centre = cylinder_centre_point(object);
        if (centre.serial > 0) ++cylinders_at[centre.serial];
    }
    Relations r;
    for (const auto& [centre, n] : cylinders_at) r.concentric += n - 1;
    cursor = 0;
    while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) == 1) {
        switch (object_construction(object)) {
            case POINT_SURFACES:
            case POINT_ON_ARC:
            case POINT_ON_CURVES:
            case POINT_ON_LINE: ++r.incidence; break;
            case VALUE_TANGENT:
            case POINT_TANGENT_CYLINDER: ++r.tangency; break;
            case CYLINDER_CONCENTRIC: ++r.concentric; break;
            // An equal link that sizes a cylinder's radius is counted with
            // the plane it keeps tangent, or as the radius it is.
            case VALUE_EQUAL:
                if (!sizes_a_cylinder(object, radius_roots)) ++r.equal_size;
                break;
            case VALUE_HALF: ++r.symmetry; break;
            case PLANE_OFFSET:
                if (sizes_a_cylinder(plane_dimension_value(object), radius_roots)) {
                    ++r.tangency;
                } else {
                    ++r.offset;
                }
                break;
            case PLANE_TURNED: ++r.angle; break;
            case PLANE_TWO_POINTS: ++r.through_points; break;
            default: break;
        }
    }
    return r;
}

// kvset.dat with the switchable steps that infer relations off: the
// features, the tangent planes to arcs, the drill points, the origin angles
// and what hangs on them. The steps that clean the geometry stay on.
constexpr const char* kInferenceOff =
    "KVSET 1\n"
    "CONSTRAINT 31 0\nCONSTRAINT 32 0\nCONSTRAINT 33 0\nCONSTRAINT 35 0\nCONSTRAINT 36 0\n"
    "CONSTRAINT 37 0\nCONSTRAINT 40 0\nCONSTRAINT 42 0\nCONSTRAINT 43 0\nCONSTRAINT 44 0\n";

struct CorpusCase {
    const char* file;
    Features features;
    Relations inferred;
    Relations before;
};

std::string corpus_text(const std::string& name) {
    std::ifstream in(std::string(KV_SHARED_DIR) + "/corpus/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusFeatures : public kvtest::LoadedPartTest {
protected:
    void load_counting(const std::string& dxf, Features* features, Relations* relations) {
        run_drawing(dxf, {}, [&] {
            *features = features_found();
            *relations = relations_held();
        });
    }
};

TEST_F(CorpusFeatures, RealPartsKeepWhatTheLoadInfers) {
    // Features: flanges, pulleys, fillets, cone tips, cone frustums,
    // slider-cranks, toggles. Relations: incidence, tangency, concentric,
    // equal size, symmetry, offset, angle, through points.
    const CorpusCase cases[] = {
        {"qcad_example01_turned_part.dxf",
         {0, 0, 0, 0, 0, 0, 0},
         {43, 0, 0, 4, 0, 70, 6, 0},
         {43, 0, 0, 4, 0, 70, 2, 2}},
        {"qcad_flange.dxf", {1, 1, 0, 0, 0, 0, 0}, {310, 25, 12, 10, 0, 451, 26, 0}, {310, 30, 12, 10, 0, 477, 0, 7}},
        {"skydxf_issue42_param_part_r12.dxf",
         {0, 0, 4, 0, 0, 0, 0},
         {37, 16, 0, 5, 0, 34, 0, 0},
         {37, 12, 0, 5, 0, 38, 0, 0}},
        {"openscad_example009_fan_dims.dxf",
         {1, 0, 0, 0, 0, 0, 0},
         {63, 16, 10, 2, 0, 34, 2, 0},
         {63, 20, 10, 1, 0, 30, 2, 0}},
    };
    if (!std::filesystem::exists(std::string(KV_SHARED_DIR) + "/corpus/MANIFEST.tsv")) GTEST_SKIP() << "corpus absent";
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dxf = corpus_text(c.file);
        ASSERT_FALSE(dxf.empty());
        Features features;
        Relations inferred, before;
        load_counting(dxf, &features, &inferred);
        ASSERT_TRUE(kvtest::write_host_file("C:\\KORA\\kvset.dat", kInferenceOff));
        Features none;
        load_counting(dxf, &none, &before);
        host_remove("C:\\KORA\\kvset.dat");
        EXPECT_EQ(features, c.features);
        EXPECT_EQ(inferred, c.inferred);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(none, Features{}) << "the steps switched off recognise nothing";
    }
}

}  // namespace
}  // namespace kv
