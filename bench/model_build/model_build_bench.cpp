// The cost of one new object as a model grows: n points, n lines (each with
// its two end points, as a drawing's line is read) and n drawing-entity
// records are made into an empty model, and the time per object is printed
// for each n next to the time per object of the first n. A flat time per
// object means building is linear; a time that grows with n means some step
// scans what was made before.
// Usage: bench_model_build [n ...]   (default 1000 10000 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/state.h"
#include "model/entity_table.h"
#include "model/object_types.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/setup/install.h"
#include "model/setup/state.h"

namespace {

using Clock = std::chrono::steady_clock;
using kv::ObjectRef;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void empty_model() {
    kv::reset_foundation_state();
    kv::uninstall_model_services();
    kv::reset_model_state();
    kv::install_model_services();
    kv::create_model("bench", 150);
}

kv::Vec3 spot(int i) { return kv::make_vec(static_cast<double>(i % 1000), static_cast<double>(i / 1000), 0.0); }

// Seconds to make n objects of one kind into an empty model.
double points(int n) {
    empty_model();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) kv::create_point(1, spot(i));
    return seconds_since(t0);
}

double lines(int n) {
    empty_model();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        const kv::Vec3 a = spot(i);
        const kv::Vec3 b = kv::vec_add(a, kv::make_vec(0.5, 0.25, 0.0));
        const ObjectRef p1 = kv::create_point(1, a);
        const ObjectRef p2 = kv::create_point(1, b);
        const ObjectRef line = kv::create_line(1, kv::segment_from_two_points(a, b));
        kv::define_two_point_line(line, p1, p2);
    }
    return seconds_since(t0);
}

double entity_records(int n) {
    empty_model();
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) kv::add_entity(kv::EntityName{{i + 1, 7}});
    return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    struct Kind {
        const char* what;
        double (*make)(int);
    };
    const Kind kinds[] = {{"points", points}, {"lines with end points", lines}, {"entity records", entity_records}};
    // The first size is the baseline: the ratio of the time per object to
    // it stays near 1 when building is linear.
    for (const Kind& k : kinds) {
        double base = 0.0;
        for (int n : sizes) {
            const double per_object = k.make(n) / n;
            if (base == 0.0) base = per_object;
            std::printf("%7d %-22s %8.3f us per object   %6.1f x the first size\n", n, k.what, per_object * 1e6,
                        per_object / base);
        }
    }
    return 0;
}
