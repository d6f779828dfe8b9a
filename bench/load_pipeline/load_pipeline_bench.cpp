// The load of a part must grow no faster than n log n: a drawing of n
// entities is loaded through the load pipeline, and the time per entity, the
// time of every step of the timing trace and the peak memory per entity are
// printed per size, with the growth of each step from one size to the next
// (ten times the entities may cost at most fifteen times the time).
//
// The layout of the drawing (--layout NAME):
//   tiles       separate lines and arcs: tiles of two axis lines, one slanted
//               line and a quarter arc that meet end to end (the default)
//   plates      n dimensioned features: rows of plates with a hole, each
//               plate's width dimensioned by a linear dimension and its hole
//               by a diameter dimension (seven entities a feature); a second
//               table gives each step's cost per feature (--dimensioned is
//               the same)
//   distinct    the features of plates, each plate's width and each hole's
//               diameter its own (no two holes share a size)
//   callouts    the features of plates, each hole with a leader from its
//               edge to a note beside the plate (nine entities a feature)
//   collinear   lines on one axis, each overlapping the next
//   identical   one line drawn n times
//   star        lines through one point, each at its own angle
//   concentric  quarter arcs about one centre, each of its own radius
//
// The load runs as a model command runs it: every entity of the drawing is
// the implied selection, taken, sorted and read kind by kind by the module's
// own steps. With --direct the selection and the reading are the bench's own
// instead (the read rows of the load read every entity straight through the
// readers),
// which leaves the host's selection sets and the kind sort out of the time;
// that reading keeps the record of an entity a pass refuses, so each line
// leaves three records.
// Every size is loaded the same number of times (--repeat K, two by
// default) and each step keeps its fastest time. The first load of a
// process also pays for the first touch of its memory, which a later load
// reuses: timing the small sizes warm and the large ones cold would make
// the growth look steeper than it is. --repeat 1 times each size cold.
// Usage: bench_load_pipeline [--direct] [--dimensioned] [--layout NAME]
//                            [--repeat K] [n ...]   (default 1000 10000 100000)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "ads.h"
#include "bench/support/feature_drawings.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/load_pipeline.h"
#include "commands/module_setup.h"
#include "dimensions/readers/dimension_reader.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/services.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/host_layer/pending_selection.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/select/selection_sets.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/services/services.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvbench::add_arc;
using kvbench::add_line;
using kvbench::features_drawing;
using kvbench::with_entities;

// An R2000 drawing of n entities: tiles of 20 by 20 on a square grid, each
// an outline of a bottom line, a right line, a quarter arc at the top right
// and a slanted line back to the start.
std::string tiles_drawing(int n) {
    std::string ents;
    const int tiles = (n + 3) / 4;
    int side = 1;
    while (side * side < tiles) ++side;
    int made = 0;
    for (int t = 0; t < tiles && made < n; ++t) {
        const double x = 20.0 * (t % side);
        const double y = 20.0 * (t / side);
        add_line(ents, x, y, x + 10, y);
        if (++made == n) break;
        add_line(ents, x + 10, y, x + 10, y + 5);
        if (++made == n) break;
        add_arc(ents, x + 5, y + 5, 5, 0, 90);
        if (++made == n) break;
        add_line(ents, x + 5, y + 10, x, y);
        ++made;
    }
    return with_entities(ents);
}

// The degenerate layouts: many objects that coincide, overlap or share a
// point, which a search by position alone cannot tell apart.
// Lines of length 10 along the x axis, each starting half a unit after the
// one before, so that every line overlaps the next twenty.
std::string collinear_drawing(int n) {
    std::string ents;
    for (int i = 0; i < n; ++i) add_line(ents, 0.5 * i, 0, 0.5 * i + 10, 0);
    return with_entities(ents);
}

std::string identical_drawing(int n) {
    std::string ents;
    for (int i = 0; i < n; ++i) add_line(ents, 0, 0, 10, 0);
    return with_entities(ents);
}

// Lines of length 20 through the origin, their angles spread evenly over a
// half turn.
std::string star_drawing(int n) {
    std::string ents;
    const double step = 3.14159265358979323846 / n;
    for (int i = 0; i < n; ++i) {
        const double c = 10 * std::cos(step * i);
        const double s = 10 * std::sin(step * i);
        add_line(ents, -c, -s, c, s);
    }
    return with_entities(ents);
}

// Quarter arcs about the origin, radii 1, 1.1, 1.2, ...
std::string concentric_drawing(int n) {
    std::string ents;
    for (int i = 0; i < n; ++i) add_arc(ents, 0, 0, 1 + 0.1 * i, 0, 90);
    return with_entities(ents);
}

// The plates of features_drawing with a callout at each hole: a leader
// from the hole's edge up to the right, past the plate, and a note at its
// end; the notes of neighbouring features stay apart.
std::string callouts_drawing(int n) {
    using kvbench::add;
    using kvbench::add_point_groups;
    std::string ents;
    const int side = kvbench::feature_grid_side(n);
    for (int f = 0; f < n; ++f) {
        const double x = kvbench::kFeaturePitch * (f % side);
        const double y = kvbench::kFeaturePitch * (f / side);
        kvbench::add_feature(ents, x, y, 10, 2);
        add(ents, 0, "LEADER");
        add(ents, 8, "0");
        add(ents, 3, "STANDARD");
        add(ents, 76, "3");
        add_point_groups(ents, 10, x + 6.2, y + 6.6);
        add_point_groups(ents, 10, x + 12, y + 14);
        add_point_groups(ents, 10, x + 14, y + 14);
        add(ents, 0, "MTEXT");
        add(ents, 8, "0");
        add_point_groups(ents, 10, x + 14.5, y + 14);
        add(ents, 40, "1.0");
        add(ents, 41, "4.0");
        add(ents, 71, "4");
        add(ents, 1, "THRU");
    }
    return with_entities(ents);
}

struct Layout {
    const char* name;
    std::string (*drawing)(int n);
    bool per_feature;
};

constexpr Layout kLayouts[] = {
    {"tiles", tiles_drawing, false},           {"plates", features_drawing, true},
    {"callouts", callouts_drawing, true},      {"collinear", collinear_drawing, false},
    {"identical", identical_drawing, false},   {"star", star_drawing, false},
    {"concentric", concentric_drawing, false}, {"distinct", kvbench::distinct_features_drawing, true},
};

// The bench's selection: the drawing's entity names by kind, gathered once.
std::map<kv::EntityKind, std::vector<kv::EntityName>>& selection() {
    static std::map<kv::EntityKind, std::vector<kv::EntityName>> names;
    return names;
}

kv::EntityKind kind_of(const char* type) {
    if (std::strcmp(type, "LINE") == 0) return kv::EntityKind::LINE;
    if (std::strcmp(type, "ARC") == 0) return kv::EntityKind::ARC;
    if (std::strcmp(type, "CIRCLE") == 0) return kv::EntityKind::CIRCLE;
    if (std::strcmp(type, "ELLIPSE") == 0) return kv::EntityKind::ELLIPSE;
    if (std::strcmp(type, "DIMENSION") == 0) return kv::EntityKind::DIMENSION;
    return kv::EntityKind::EMPTY;
}

int take_every_entity(std::int32_t) {
    selection().clear();
    ads_name name{0, 0};
    while (ads_entnext(name, name) == RTNORM) {
        resbuf* list = ads_entget(name);
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 0)
                selection()[kind_of(rb->resval.rstring)].push_back(
                    kv::EntityName{{static_cast<std::int32_t>(name[0]), static_cast<std::int32_t>(name[1])}});
        ads_relrb(list);
    }
    return 1;
}

std::int32_t read_kind(kv::EntityKind kind) {
    std::int32_t accepted = 0;
    for (const kv::EntityName& entity : selection()[kind]) {
        ads_name name{entity.words[0], entity.words[1]};
        resbuf* list = ads_entget(name);
        const std::int32_t index = kv::add_entity(entity);
        kv::set_entity_kind(index, kind);
        if (kind == kv::EntityKind::LINE) {
            kv::load_line(list, index);
        } else if (kind == kv::EntityKind::DIMENSION) {
            kv::load_dimension_entity(name, list, index);
        } else {
            kv::load_arc(name, list, index);
        }
        if (kv::entity_record(index)->kind != kv::EntityKind::EMPTY) ++accepted;
        ads_relrb(list);
    }
    return accepted;
}

// The module's read rows with the bench's reading of a kind.
std::vector<kv::LoadStep> direct_read_steps() {
    std::vector<kv::LoadStep> rows(kv::load_read_steps().begin(), kv::load_read_steps().end());
    for (kv::LoadStep& row : rows) {
        const std::string name = row.name;
        if (name == "read_origin_lines") row.run = kv::read_origin_lines<read_kind>;
        if (name == "read_dimensions") row.run = kv::read_dimensions<read_kind>;
        if (name == "read_geometry") row.run = kv::read_geometry<read_kind>;
    }
    return rows;
}

// The load over the bench's selection: gathered first, and kept by the
// command layer (which then takes no selection of its own).
int direct_load(std::int32_t mode) {
    static const std::vector<kv::LoadStep> read = direct_read_steps();
    take_every_entity(mode);
    kv::command_layer_state().keep_selection = 1;
    return kv::load_drawing(mode, kv::LoadTables{read, kv::load_model_steps()});
}

// The timing trace's rows: the label and the milliseconds since the
// previous row (the clock runs in milliseconds, so the trace's two decimals
// are hundredths of a millisecond).
std::string g_trace;
std::vector<std::pair<std::string, double>> trace_rows() {
    std::vector<std::pair<std::string, double>> rows;
    std::size_t at = 0;
    while ((at = g_trace.find("\n|", at)) != std::string::npos) {
        const std::size_t end = g_trace.find('\n', at + 1);
        const std::string row = g_trace.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at += 2;
        int number = 0;
        double running = 0, delta = 0;
        char label[64] = {};
        if (std::sscanf(row.c_str(), "%d %lf %lf %42c", &number, &running, &delta, label) != 4) continue;
        std::string text(label);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.emplace_back(text, delta);
    }
    return rows;
}

// Resident memory in KB from /proc/self/status ("VmRSS:", "VmHWM:"), or -1.
long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return -1;
}

// The peak of resident memory is set back to the memory in use, where the
// system allows it; else the process's peak so far stays the baseline.
bool reset_peak_memory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

long peak_memory_kb() {
    const long hwm = status_kb("VmHWM:");
    if (hwm >= 0) return hwm;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Run {
    int n = 0;
    double ms = 0;
    int built = 0;
    long peak_kb = 0;  // growth of the peak resident memory over the run
    std::vector<std::pair<std::string, double>> steps;
};

Run load_once(int n, bool direct, const Layout& layout) {
    const long base_kb = reset_peak_memory() ? status_kb("VmRSS:") : peak_memory_kb();
    // The host opens the drawing as kvhost does, regenerating the blocks of
    // dimensions that have none (the generated drawing's dimensions have
    // none), so that every run, the first included, reads them.
    host::install_load_repairs();
    auto loaded = host::Database::load(layout.drawing(n));
    if (!loaded.db) {
        std::fprintf(stderr, "drawing of %d: %s\n", n, loaded.error.c_str());
        std::exit(1);
    }
    kv::reset_module_state();
    // The settings a user without a settings file has: the default
    // tolerances and constraint options (the merge of redundant geometry
    // among them), as the module reads them when it starts.
    kv::read_settings_text("");
    host::install_session();
    host::use_session_drawing(std::move(loaded.db));
    kv::initialise_module_services();
    int (*load)(std::int32_t mode) = kv::load_drawing;
    if (direct) {
        load = direct_load;
    } else {
        host::set_implied_selection(host::current_drawing().all_entities());
        kv::select_implied();
    }
    kv::set_release_number(14);
    kv::save_restore_ucs_frame(1);
    kv::set_kverror_level(3);
    g_trace.clear();
    kv::set_print_sink([](std::string_view text) { g_trace += text; });
    const Clock::time_point origin = Clock::now();
    kv::set_seconds_clock(
        [origin] { return std::chrono::duration<double, std::milli>(Clock::now() - origin).count(); });

    Run run;
    run.n = n;
    const Clock::time_point t0 = Clock::now();
    run.built = kv::run_with_breaks(kv::kLoadForDimensions, load);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    kv::set_print_sink({});
    kv::set_seconds_clock({});
    kv::set_kverror_level(0);
    run.steps = trace_rows();
    run.peak_kb = std::max(0L, peak_memory_kb() - base_kb);
    kv::reset_ucs_frame();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    host::console_set_batch(true);
    bool direct = false;
    const Layout* layout = &kLayouts[0];
    std::vector<int> sizes;
    int repeat = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--direct") == 0) {
            direct = true;
        } else if (std::strcmp(argv[i], "--dimensioned") == 0) {
            layout = &kLayouts[1];
        } else if (std::strcmp(argv[i], "--layout") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            layout = nullptr;
            for (const Layout& l : kLayouts)
                if (std::strcmp(l.name, name) == 0) layout = &l;
            if (layout == nullptr) {
                std::fprintf(stderr, "unknown layout %s; the layouts:", name);
                for (const Layout& l : kLayouts) std::fprintf(stderr, " %s", l.name);
                std::fprintf(stderr, "\n");
                return 2;
            }
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    const bool dimensioned = layout->per_feature;
    std::printf("layout %s\n", layout->name);

    // Each size is loaded `repeat` times and each step keeps its fastest time.
    std::vector<Run> runs;
    for (const int n : sizes) {
        Run best = load_once(n, direct, *layout);
        for (int k = 1; k < repeat; ++k) {
            const Run again = load_once(n, direct, *layout);
            best.ms = std::min(best.ms, again.ms);
            for (std::size_t s = 0; s < best.steps.size() && s < again.steps.size(); ++s)
                best.steps[s].second = std::min(best.steps[s].second, again.steps[s].second);
        }
        runs.push_back(best);
        const Run& r = runs.back();
        const char* unit = dimensioned ? "feature" : "entity";
        std::printf("%7d %s: %9.1f ms, %7.2f us per %s, peak memory %8.1f MB, %6.2f KB per %s%s\n", n,
                    dimensioned ? "features" : "entities", r.ms, 1000.0 * r.ms / n, unit, r.peak_kb / 1024.0,
                    static_cast<double>(r.peak_kb) / n, unit, r.built == 1 ? "" : "  (nothing built)");
        std::fflush(stdout);
    }

    // Per step: milliseconds at each size, and the growth from the previous
    // size scaled to ten times the entities.
    std::printf("\n%-42s", "step (ms; growth per 10x entities)");
    for (const Run& r : runs) std::printf(" %12d", r.n);
    std::printf("\n");
    const Run& first = runs.front();
    std::vector<std::string> slow;
    for (std::size_t s = 0; s < first.steps.size(); ++s) {
        const std::string& label = first.steps[s].first;
        std::printf("%-42s", label.c_str());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const double ms = s < runs[k].steps.size() ? runs[k].steps[s].second : 0.0;
            std::printf(" %12.2f", ms);
        }
        for (std::size_t k = 1; k < runs.size(); ++k) {
            const double before = s < runs[k - 1].steps.size() ? runs[k - 1].steps[s].second : 0.0;
            const double after = s < runs[k].steps.size() ? runs[k].steps[s].second : 0.0;
            // Steps of a millisecond or two are noise at these sizes.
            if (after < 2.0 || before <= 0.0) continue;
            const double per_ten = after / before * 10.0 * runs[k - 1].n / runs[k].n;
            std::printf("  x%.1f", per_ten);
            if (per_ten > 15.0)
                slow.push_back(label + " (" + std::to_string(runs[k - 1].n) + " -> " + std::to_string(runs[k].n) + ")");
        }
        std::printf("\n");
    }
    std::printf("\n%-42s", dimensioned ? "step (us per feature)" : "step (us per entity)");
    for (const Run& r : runs) std::printf(" %12d", r.n);
    std::printf("\n");
    for (std::size_t s = 0; s < first.steps.size(); ++s) {
        std::printf("%-42s", first.steps[s].first.c_str());
        for (const Run& r : runs) std::printf(" %12.3f", s < r.steps.size() ? 1000.0 * r.steps[s].second / r.n : 0.0);
        std::printf("\n");
    }
    std::printf("\nsteps growing faster than n log n:%s\n", slow.empty() ? " none" : "");
    for (const std::string& s : slow) std::printf("  %s\n", s.c_str());
    return 0;
}
