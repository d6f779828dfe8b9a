// Work on big entities must grow with their size, not its square: COPY,
// EXPLODE, ERASE then UNDO of a POLYLINE with n vertices, and entmod of an
// entity with n groups, each timed next to loading the same drawing in the
// same run (the ratio is what to compare between machines and sizes).
// Usage: bench_db_scale [n ...]   (default 10000 100000)
#include "ads.h"
#include "host/db/database.h"
#include "host/session/session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void add(std::string& s, int code, const std::string& value) {
    s += std::to_string(code);
    s += '\n';
    s += value;
    s += '\n';
}

// An R2000 drawing (the new-drawing template's tables) whose ENTITIES hold
// one 2D POLYLINE with n vertices.
std::string polyline_drawing(int n) {
    std::string text = host::Database::create_empty("AC1015")->to_bytes();
    std::string ents;
    add(ents, 0, "POLYLINE");
    add(ents, 8, "0");
    add(ents, 66, "1");
    add(ents, 70, "0");
    for (int i = 0; i < n; ++i) {
        add(ents, 0, "VERTEX");
        add(ents, 8, "0");
        add(ents, 10, std::to_string(i % 1000));
        add(ents, 20, std::to_string(i / 1000));
    }
    add(ents, 0, "SEQEND");
    add(ents, 8, "0");
    const std::string marker = "ENTITIES\n  0\nENDSEC\n";
    text.replace(text.find(marker), marker.size(), "ENTITIES\n" + ents + "  0\nENDSEC\n");
    return text;
}

// An R2000 drawing with one entity carrying n groups of one code: a LINE
// with n extended-data integers, or an LWPOLYLINE with n vertices.
std::string many_groups_drawing(int n, bool xdata) {
    std::string text = host::Database::create_empty("AC1015")->to_bytes();
    std::string ents;
    if (xdata) {
        add(ents, 0, "LINE");
        add(ents, 8, "0");
        add(ents, 10, "0");
        add(ents, 20, "0");
        add(ents, 11, "1");
        add(ents, 21, "1");
        add(ents, 1001, "ACAD");
        for (int i = 0; i < n; ++i) add(ents, 1070, std::to_string(i % 30000));
    } else {
        add(ents, 0, "LWPOLYLINE");
        add(ents, 8, "0");
        add(ents, 90, std::to_string(n));
        add(ents, 70, "0");
        for (int i = 0; i < n; ++i) {
            add(ents, 10, std::to_string(i % 1000));
            add(ents, 20, std::to_string(i / 1000));
        }
    }
    const std::string marker = "ENTITIES\n  0\nENDSEC\n";
    text.replace(text.find(marker), marker.size(), "ENTITIES\n" + ents + "  0\nENDSEC\n");
    return text;
}

// Loads the text as the current drawing; answers how long the load took.
double open_current(const std::string& text) {
    const auto t0 = Clock::now();
    auto r = host::Database::load(text);
    const double t = seconds_since(t0);
    if (!r.db) std::abort();
    host::use_session_drawing(std::move(r.db));
    return t;
}

void report(const std::string& what, double t, double load) {
    std::printf("%-40s %10.1f ms   load %8.1f ms   ratio %7.2f\n", what.c_str(), t * 1e3, load * 1e3, t / load);
}

int command(std::vector<std::string> words) {
    // ads_command takes a list of typed arguments; every word is a string.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (auto& w : words) {
        *tail = ads_newrb(RTSTR);
        (*tail)->resval.rstring = static_cast<char*>(std::malloc(w.size() + 1));
        std::copy(w.c_str(), w.c_str() + w.size() + 1, (*tail)->resval.rstring);
        tail = &(*tail)->rbnext;
    }
    const int rc = ads_cmd(head);
    ads_relrb(head);
    return rc;
}

void timed(const std::string& what, const std::string& text, std::vector<std::vector<std::string>> steps) {
    const double load = open_current(text);
    const auto t0 = Clock::now();
    for (auto& s : steps)
        if (command(s) != RTNORM) std::fprintf(stderr, "%s: %s failed\n", what.c_str(), s[0].c_str());
    report(what, seconds_since(t0), load);
}

void bench_polyline(int n) {
    const std::string text = polyline_drawing(n);
    const std::string size = " (" + std::to_string(n) + " vertices)";
    if (const char* only = std::getenv("KV_BENCH_ONLY")) {
        if (std::string{only} == "EXPLODE") timed("EXPLODE" + size, text, {{"_.EXPLODE", "ALL", ""}});
        if (std::string{only} == "ERASE") timed("ERASE, UNDO" + size, text, {{"_.ERASE", "ALL", ""}, {"_.UNDO", "1"}});
        return;
    }
    timed("COPY" + size, text, {{"_.COPY", "ALL", "", "0,0", "1,1"}});
    timed("EXPLODE" + size, text, {{"_.EXPLODE", "ALL", ""}});
    timed("ERASE, UNDO" + size, text, {{"_.ERASE", "ALL", ""}, {"_.UNDO", "1"}});
}

void bench_entmod(int n, bool xdata) {
    const std::string text = many_groups_drawing(n, xdata);
    const double load = open_current(text);
    ads_name e;
    if (ads_entlast(e) != RTNORM) std::abort();
    resbuf apps{nullptr, RTSTR, {}};
    apps.resval.rstring = const_cast<char*>("ACAD");
    resbuf* list = ads_entgetx(e, &apps);
    if (!list) std::abort();
    const auto t0 = Clock::now();
    const int rc = ads_entmod(list);
    const double t = seconds_since(t0);
    ads_relrb(list);
    if (rc != RTNORM) std::fprintf(stderr, "entmod failed\n");
    report(std::string{"entmod ("} + std::to_string(n) + (xdata ? " xdata groups)" : " LWPOLYLINE vertices)"), t, load);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    host::install_session();
    for (int n : sizes) {
        bench_polyline(n);
        bench_entmod(n, true);
        bench_entmod(n, false);
    }
    return 0;
}
