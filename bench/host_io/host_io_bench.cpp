// kvhost's own open and save next to the readers a user would pick instead,
// on the largest corpus drawings. Each program runs as its own process, the
// best of a few runs counts, and a run is measured by the processor time
// (user and system) of the process, so that other work on the machine
// weighs little:
//   list   kvhost --list FILE (open, repairs, the summary)
//   dxflib a bare parse of FILE by dxflib (ASCII files; when built)
//   save   kvhost --batch -o OUT FILE (open and save, nothing on the screen)
//   ezdxf  ezdxf.readfile(FILE).saveas(OUT) (when ezdxf is installed)
// The ratios dxflib/list and ezdxf/save say how many times faster kvhost is;
// the goals are 3 and 30. A kvhost given as the argument is measured
// instead of the one built with the benchmark (to compare two builds).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr std::size_t kFiles = 4;
constexpr double kListGoal = 3.0;
constexpr double kSaveGoal = 30.0;

struct Timing {
    double cpu = 0;   // seconds, user and system
    double wall = 0;  // seconds
};

// Runs the program with stdin and stdout on /dev/null; nothing when it
// could not start or failed.
std::optional<Timing> run_once(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return Timing{seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

std::optional<Timing> best_of(const std::vector<std::string>& argv) {
    std::optional<Timing> best;
    for (int i = 0; i < kRuns; ++i) {
        auto t = run_once(argv);
        if (!t) return std::nullopt;
        if (!best || t->cpu < best->cpu) best = t;
    }
    return best;
}

bool ascii_dxf(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char head[18] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return !(n == sizeof head && std::string(head, n) == "AutoCAD Binary DXF");
}

std::vector<fs::path> largest_drawings(const fs::path& corpus) {
    std::vector<std::pair<std::uintmax_t, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(corpus, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".dxf") continue;
        found.emplace_back(entry.file_size(ec), entry.path());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < found.size() && i < kFiles; ++i) out.push_back(found[i].second);
    return out;
}

std::string cell(const std::optional<Timing>& t) {
    char buf[32];
    if (!t) return "        -";
    std::snprintf(buf, sizeof buf, "%8.3fs", t->cpu);
    return buf;
}

std::string ratio(const std::optional<Timing>& slow, const std::optional<Timing>& fast) {
    char buf[32];
    if (!slow || !fast || fast->cpu <= 0) return "      -";
    std::snprintf(buf, sizeof buf, "%6.1fx", slow->cpu / fast->cpu);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    const auto files = largest_drawings(corpus);
    if (files.empty()) {
        std::printf("no corpus drawings in %s: nothing to measure\n", corpus.c_str());
        return 0;
    }
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec) / ("kv_host_io_" + std::to_string(::getpid()));
    fs::create_directories(tmp / "root", ec);
    const std::string out = (tmp / "out.dxf").string();
    const std::string kvhost = argc > 1 ? argv[1] : KV_KVHOST;
#ifdef KV_DXFLIB_PARSE
    const std::string dxflib = KV_DXFLIB_PARSE;
#else
    const std::string dxflib;
#endif
    const bool ezdxf = run_once({"/usr/bin/python3", "-c", "import ezdxf"}).has_value();
    const std::string ezdxf_script =
        "import sys, ezdxf\n"
        "ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])\n";
    std::printf("processor time, best of %d runs%s%s\n", kRuns, dxflib.empty() ? "; dxflib not built" : "",
                ezdxf ? "" : "; ezdxf not installed");
    std::printf("%-40s %9s %9s %7s %9s %9s %7s\n", "drawing", "list", "dxflib", "ratio", "save", "ezdxf", "ratio");
    bool list_goal = true;
    bool save_goal = true;
    for (const fs::path& file : files) {
        const std::string f = file.string();
        const auto list = best_of({kvhost, "--list", f});
        const auto save = best_of({kvhost, "--root", (tmp / "root").string(), "--batch", "-o", out, f});
        std::optional<Timing> parse;
        if (!dxflib.empty() && ascii_dxf(file)) parse = best_of({dxflib, f});
        std::optional<Timing> ez;
        if (ezdxf) ez = best_of({"/usr/bin/python3", "-c", ezdxf_script, f, (tmp / "ez.dxf").string()});
        if (list && parse && parse->cpu / list->cpu < kListGoal) list_goal = false;
        if (save && ez && ez->cpu / save->cpu < kSaveGoal) save_goal = false;
        std::printf("%-40s %s %s %s %s %s %s\n", file.filename().c_str(), cell(list).c_str(), cell(parse).c_str(),
                    ratio(parse, list).c_str(), cell(save).c_str(), cell(ez).c_str(), ratio(ez, save).c_str());
    }
    std::printf("goals: list %.0fx faster than dxflib: %s; open and save %.0fx faster than ezdxf: %s\n", kListGoal,
                list_goal ? "met" : "not met", kSaveGoal, save_goal ? "met" : "not met");
    fs::remove_all(tmp, ec);
    return 0;
}
