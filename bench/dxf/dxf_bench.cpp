// Times reading and writing the largest corpus drawings with the host's DXF
// layer and with ezdxf (through /usr/bin/python3) in the same run, and
// prints the ratio. One run per machine state; no thresholds.
#include "host/db/database.h"
#include "host/session/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct Times {
    // Both start far above a real duration, so the first run's std::min replaces them.
    double read = 1e300, write = 1e300;
};

// Each run opens the drawing afresh and saves that same database. The fastest read and the fastest
// write are kept separately, so they may come from different runs. A failed open drops the times
// of earlier runs too.
Times time_ours(const fs::path& path, const fs::path& out) {
    Times best;
    for (int i = 0; i < kRuns; ++i) {
        auto t = std::chrono::steady_clock::now();
        auto loaded = host::Database::open(path);
        best.read = std::min(best.read, seconds_since(t));
        if (!loaded.db) {
            std::fprintf(stderr, "%s\n", loaded.error.c_str());
            return {};
        }
        // The clock restarts here, so the check of the load is in neither time.
        t = std::chrono::steady_clock::now();
        std::string error;
        loaded.db->save(out, error);
        best.write = std::min(best.write, seconds_since(t));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawings are read as kvhost reads them, repairs included.
    host::install_load_repairs();
    fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    std::vector<fs::path> files;
    if (argc > 1) {
        // Files named as arguments are all measured, in the order given; sorting and the limit of
        // five apply to the corpus only.
        files.assign(argv + 1, argv + argc);
    } else {
        for (const auto& e : fs::directory_iterator(corpus))
            if (e.path().extension() == ".dxf") files.push_back(e.path());
        // Largest first, so that the cut to five below drops the smallest.
        std::sort(files.begin(), files.end(),
                  [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
        if (files.size() > 5) files.resize(5);
    }
    fs::path out = fs::temp_directory_path() / "kv_dxf_bench.dxf";
    // Keyed by the bare file name, which is also how the script's results are looked up; files of
    // the same name in different directories share one entry.
    std::map<std::string, Times> ours;
    for (const auto& f : files) ours[f.filename().string()] = time_ours(f, out);
    fs::remove(out);

    std::string cmd =
        "/usr/bin/python3 " + std::string(KV_SOURCE_DIR) + "/bench/dxf/ezdxf_timing.py " + std::to_string(kRuns);
    // The quotes keep a path with spaces as one shell argument.
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    std::map<std::string, Times> theirs;
    // If the pipe can't be opened, or the output stops matching name and two numbers, the files
    // without an entry get dashes in the table.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        // One byte more than the 511 characters fscanf may store, for the terminating null.
        char name[512];
        double r, w;
        while (std::fscanf(p, "%511s %lf %lf", name, &r, &w) == 3) theirs[name] = {r, w};
        ::pclose(p);
    }
    std::printf("%-40s %9s %9s %9s %9s %7s %7s\n", "file (best of 3, seconds)", "read", "ezdxf", "write", "ezdxf",
                "read x", "write x");
    for (const auto& f : files) {
        std::string n = f.filename().string();
        const Times& a = ours[n];
        auto it = theirs.find(n);
        if (it == theirs.end()) {
            std::printf("%-40s %9.4f %9s %9.4f %9s\n", n.c_str(), a.read, "-", a.write, "-");
            continue;
        }
        const Times& b = it->second;
        // The ratios divide ezdxf's time by the host's: 2.0 s against 0.5 s prints 4.0, and a
        // value below 1 means ezdxf was faster.
        std::printf("%-40s %9.4f %9.4f %9.4f %9.4f %7.1f %7.1f\n", n.c_str(), a.read, b.read, a.write, b.write,
                    b.read / a.read, b.write / a.write);
    }
    std::printf("x: how many times faster than ezdxf in this run (-: ezdxf has no time for the file)\n");
    return 0;
}
