// Undo of many entity modifications, and ssget "X" with a filter on a large
// drawing, each next to a plain copy of the drawing's entity group lists
// measured in the same run: the ratio is what to compare between machines.
#include "ads.h"
#include "host/commands/command_line.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "host/undo/undo_journal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A new drawing with `n` lines, every tenth on layer WALLS.
void make_drawing(int n) {
    auto made = host::Database::create_empty();
    host::Database& db = *made;
    db.add_table_record("LAYER", {{0, "LAYER"}, {2, "WALLS"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}});
    for (int i = 0; i < n; ++i) {
        const std::string y = std::to_string(i);
        db.add_entity({{0, i % 3 == 0 ? "CIRCLE" : "LINE"},
                       {8, i % 10 == 0 ? "WALLS" : "0"},
                       {10, "0.0"},
                       {20, y},
                       {30, "0.0"},
                       {11, "1.0"},
                       {21, y},
                       {31, "0.0"},
                       {40, "1.0"}});
    }
    host::install_session();
    host::use_session_drawing(std::move(made));
}

// The baseline: every entity's group list copied once.
double copy_entities() {
    const host::Database& db = host::current_drawing();
    const auto t0 = Clock::now();
    std::vector<host::dxf::TagList> copy;
    copy.reserve(db.entities().size());
    for (host::ObjectId id : db.entities()) copy.push_back(db.tags(id));
    const double t = seconds_since(t0);
    if (copy.size() != db.entities().size()) std::abort();
    return t;
}

void report(const char* what, double t, double base) {
    std::printf("%-44s %10.3f ms   copy of the entity list %8.3f ms   ratio %7.2f\n", what, t * 1e3, base * 1e3,
                t / base);
}

void bench_undo(int n) {
    make_drawing(n);
    host::Database& db = host::current_drawing();
    ads_command(RTSTR, "_.UNDO", RTSTR, "_MARK", RTNONE);
    const std::vector<host::ObjectId> ids = db.entities();
    for (host::ObjectId id : ids) {
        host::dxf::TagList t = db.tags(id);
        for (auto& g : t) {
            if (g.code == 10) g.value = "5.0";
        }
        db.replace_tags(id, std::move(t));  // each one a step of its own
    }
    const double base = copy_entities();
    const auto t0 = Clock::now();
    if (ads_command(RTSTR, "_.UNDO", RTSTR, "_BACK", RTNONE) != RTNORM) std::abort();
    const double t = seconds_since(t0);
    report(("undo of " + std::to_string(n) + " modifications").c_str(), t, base);
}

void bench_ssget(int n) {
    make_drawing(n);
    resbuf* filter = ads_newrb(0);
    filter->resval.rstring = static_cast<char*>(std::malloc(5));
    std::memcpy(filter->resval.rstring, "LINE", 5);
    filter->rbnext = ads_newrb(8);
    filter->rbnext->resval.rstring = static_cast<char*>(std::malloc(6));
    std::memcpy(filter->rbnext->resval.rstring, "WALLS", 6);
    const double base = copy_entities();
    ads_name ss;
    const auto t0 = Clock::now();
    if (ads_ssget("X", nullptr, nullptr, filter, ss) != RTNORM) std::abort();
    const double t = seconds_since(t0);
    std::int32_t len = 0;
    ads_sslength(ss, &len);
    ads_ssfree(ss);
    ads_relrb(filter);
    report(("ssget \"X\" (LINE on WALLS: " + std::to_string(len) + ") of " + std::to_string(n)).c_str(), t, base);
}

}  // namespace

int main() {
    bench_undo(10000);
    bench_ssget(100000);
    return 0;
}
