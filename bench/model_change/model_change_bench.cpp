// One dimension change must cost little more than rolling the model back:
// restore every saved value, set the new value and re-evaluate a generated
// part of n planes, points and value items, timed next to a plain roll-back
// of the value tables in the same run (the ratio is what to compare between
// machines and sizes). The goal is well under 10 ms at 10,000 objects.
// Usage: bench_model_change [n ...]   (default 10000 40000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/state.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace {

using Clock = std::chrono::steady_clock;
using kv::ObjectRef;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Parents as the readers keep them: model and serial, no slot hints, so
// every lookup of a parent goes by identity.
ObjectRef bare(ObjectRef r) { return ObjectRef{r.model, r.serial, 0, 0, 0}; }

// Offset planes stand in chains of this many from each reference plane, as
// the dimensions of a part run from its edges.
constexpr int kChain = 20;

struct Part {
    std::vector<ObjectRef> values;
    std::int64_t objects = 0;
};

// A grid: columns of planes offset along X, rows along Y, each by its own
// value item (half of the columns by a half value of their neighbour), and
// the points where a column, a row and the drawing plane meet.
Part make_part(int n) {
    kv::reset_foundation_state();
    kv::uninstall_model_services();
    kv::reset_model_state();
    kv::install_model_services();
    kv::create_model("bench", 150);
    const ObjectRef drawing = kv::create_plane(1, kv::make_axis(kv::vec_zero(), kv::make_vec(0, 0, 1)));
    Part part;
    const int lines = n / 8;  // planes per direction; as many items; the rest points
    std::vector<ObjectRef> columns, rows;
    for (int dir = 0; dir < 2; ++dir) {
        const kv::Vec3 normal = dir == 0 ? kv::make_vec(1, 0, 0) : kv::make_vec(0, 1, 0);
        std::vector<ObjectRef>& planes = dir == 0 ? columns : rows;
        ObjectRef base = kv::create_plane(1, kv::make_axis(kv::vec_zero(), normal));
        ObjectRef previous = base;
        for (int i = 1; i <= lines; ++i) {
            if (i % kChain == 1) previous = base;
            const double at = static_cast<double>(i);
            const ObjectRef plane = kv::create_plane(1, kv::make_axis(kv::vec_scale(normal, at), normal));
            const double offset = i % kChain == 1 ? at : 1.0;
            const ObjectRef value = kv::create_value_item(1, kv::make_value_record(offset, kv::ValueKind::LINEAR));
            if (i % 2 == 0 && i % kChain != 1) {
                const ObjectRef twice =
                    kv::create_value_item(1, kv::make_value_record(2.0 * offset, kv::ValueKind::LINEAR));
                kv::define_half_value(value, bare(twice));
                part.values.push_back(twice);
                ++part.objects;
            } else {
                part.values.push_back(value);
            }
            kv::define_offset_plane(3, plane, bare(previous), bare(value));
            planes.push_back(plane);
            previous = plane;
            part.objects += 2;
        }
    }
    const std::int64_t points = n - part.objects;
    for (std::int64_t k = 0; k < points; ++k) {
        const ObjectRef c = columns[static_cast<std::size_t>(k % lines)];
        const ObjectRef r = rows[static_cast<std::size_t>((k / lines + k) % lines)];
        const ObjectRef point = kv::create_point(1, kv::vec_zero());
        kv::define_point_3_surfaces(point, bare(c), bare(r), bare(drawing));
        ++part.objects;
    }
    kv::init_model_objects();
    kv::save_all_geometry(1);
    return part;
}

void bench(int n) {
    const auto t_load = Clock::now();
    const Part part = make_part(n);
    const double load = seconds_since(t_load);
    auto& registry = kv::object_registry();
    const double load_probes =
        registry.lookups > 0 ? static_cast<double>(registry.slots_probed) / registry.lookups : 0.0;
    registry.lookups = 0;
    registry.slots_probed = 0;
    constexpr int kRounds = 20;
    const auto t_copy = Clock::now();
    for (int round = 0; round < kRounds; ++round) kv::restore_all_geometry();
    const double copy = seconds_since(t_copy) / kRounds;

    const auto t_change = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        kv::restore_all_geometry();
        ObjectRef edited = part.values[static_cast<std::size_t>(round * 7919) % part.values.size()];
        kv::ValueRecord r = kv::default_value_record();
        kv::get_dimension_value(&edited, &r);
        r.value += 0.5;
        r.secondary_value += 0.5;
        kv::set_dimension_value(&edited, &r);
        kv::record_warning(0, ObjectRef{}, 0.0);
        kv::init_model_objects();
    }
    const double change = seconds_since(t_change) / kRounds;
    const double change_probes =
        registry.lookups > 0 ? static_cast<double>(registry.slots_probed) / registry.lookups : 0.0;
    std::printf("%lld objects: one value change %8.3f ms   roll-back %7.3f ms   ratio %7.1f   warnings %d\n",
                static_cast<long long>(part.objects), change * 1e3, copy * 1e3, change / copy,
                static_cast<int>(kv::warning_count()));
    std::printf(
        "%lld objects: building and first pass %8.1f ms   registry slots probed per lookup: "
        "building %.1f, changing %.1f\n",
        static_cast<long long>(part.objects), load * 1e3, load_probes, change_probes);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 40000};
    for (int n : sizes) bench(n);
    return 0;
}
