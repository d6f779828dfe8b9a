// The load and write-back of one polyline of n vertices must grow no faster
// than n log n. Two polylines are timed per size: a staircase with every
// fourth step bulged, read segment by segment (one new LINE or ARC entity a
// segment, then every vertex and bulge written back), and a smooth open
// polyline without bulges, read as one fitted curve (then every vertex
// written back). The time per vertex is printed per size, next to the
// host's own reading of the drawing as a baseline, with the growth from one
// size to the next (ten times the vertices may cost at most fifteen times
// the time).
// Usage: bench_polyline [n ...]   (default 1000 10000 100000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ads.h"
#include "bench/support/feature_drawings.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/services.h"
#include "drawing/state.h"
#include "drawing/write/polyline_reader.h"
#include "drawing/write/polyline_writer.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An LWPOLYLINE of n vertices: a staircase of unit steps whose every fourth
// segment bulges, or a smooth wave without bulges.
std::string polyline_drawing(int n, bool staircase) {
    std::string ents;
    using kvbench::add;
    add(ents, 0, "LWPOLYLINE");
    add(ents, 5, "A1");
    add(ents, 100, "AcDbEntity");
    add(ents, 8, "0");
    add(ents, 100, "AcDbPolyline");
    add(ents, 90, std::to_string(n));
    add(ents, 70, "0");
    for (int i = 0; i < n; ++i) {
        const double x = staircase ? (i + 1) / 2 : 0.5 * i;
        const double y = staircase ? i / 2 : 0.5 * i + 0.2 * std::sin(0.7 * i);
        add(ents, 10, std::to_string(x));
        add(ents, 20, std::to_string(y));
        if (staircase && i % 4 == 0 && i + 1 < n) add(ents, 42, "0.3");
    }
    return kvbench::with_entities(ents);
}

int kind_of_entity(const ads_name) { return static_cast<int>(kv::EntityKind::LWPOLYLINE); }

struct Times {
    double parse = 0.0;  // the host's reading of the drawing
    double load = 0.0;
    double write = 0.0;
};

Times run(int n, bool staircase) {
    kv::reset_foundation_state();
    kv::uninstall_drawing_services();
    kv::uninstall_model_services();
    kv::uninstall_foundation_services();
    kv::reset_model_state();
    kv::reset_drawing_state();
    const std::string dxf = polyline_drawing(n, staircase);
    Times t;
    auto start = Clock::now();
    auto loaded = host::Database::load(dxf);
    t.parse = seconds_since(start);
    if (!loaded.db) {
        std::fprintf(stderr, "drawing not read: %s\n", loaded.error.c_str());
        std::exit(1);
    }
    host::install_session();
    host::use_session_drawing(std::move(loaded.db));
    host::console_reset();
    host::console_set_batch(true);
    kv::install_model_services();
    kv::create_model("part", 150);
    kv::set_registry_current_model(1);
    kv::save_restore_ucs_frame(1);
    kv::install_drawing_services();
    kv::host_layer_command_services().entity_kind_of = kind_of_entity;
    kv::set_release_number(kv::get_acad_version());

    ads_name name{0, 0};
    ads_entnext(name, name);
    resbuf* list = ads_entget(name);
    start = Clock::now();
    const std::int32_t index =
        kv::add_entity(kv::EntityName{{static_cast<std::int32_t>(name[0]), static_cast<std::int32_t>(name[1])}});
    kv::set_entity_kind(index, kv::EntityKind::LWPOLYLINE);
    kv::load_polyline(name, list->rbnext, index);
    if (staircase) kv::add_points_to_curves();
    t.load = seconds_since(start);
    ads_relrb(list);
    const kv::ObjectRef object = kv::entity_record(index)->object;
    const bool segments = kv::object_type(object) == kv::ModelType::ENTLIST;
    if (segments != staircase) {
        std::fprintf(stderr, "the polyline was not read as expected\n");
        std::exit(1);
    }
    start = Clock::now();
    const int written = segments ? kv::write_polyline_bulges(object) : kv::write_polyline(object);
    t.write = seconds_since(start);
    if (written != 1) {
        std::fprintf(stderr, "the polyline was not written\n");
        std::exit(1);
    }
    host::console_reset();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    for (const bool staircase : {true, false}) {
        std::printf("%s polyline (microseconds per vertex)\n", staircase ? "segments" : "fitted");
        std::printf("%10s %10s %10s %10s %12s %12s\n", "n", "parse", "load", "write", "load growth", "write growth");
        Times previous;
        int previous_n = 0;
        for (const int n : sizes) {
            const Times t = run(n, staircase);
            const double per = 1e6 / n;
            std::printf("%10d %10.2f %10.2f %10.2f", n, t.parse * per, t.load * per, t.write * per);
            if (previous_n > 0) {
                // Growth of the total time over the growth of n log n.
                const double nlogn = (n * std::log(n)) / (previous_n * std::log(previous_n));
                std::printf(" %12.2f %12.2f", t.load / previous.load / nlogn, t.write / previous.write / nlogn);
            }
            std::printf("\n");
            previous = t;
            previous_n = n;
        }
    }
    return 0;
}
