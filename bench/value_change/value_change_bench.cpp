// One value change must feel instant: KVDIM runs in the in-process host on a
// generated part of n dimensioned features (bench/support), a user picks a
// dimension, types a value and presses Enter, and the bench times what the
// command does between the prompts, next to a plain open and save of the
// same drawing by the host in the same run (the ratio is what to compare
// between machines and sizes). The goal is under 10 ms per change at 10,000
// entities.
//
// The answers come from an input source that notes the time each prompt is
// asked, so the load of the part and the user's pauses are left out:
//   start    Enter on the picked candidate -> the value prompt (the model is
//            marked from the picked value item, restored and re-evaluated)
//   apply    the typed value -> the value prompt again (restore, set,
//            re-evaluate, the change drawn)
//   write    Enter on the value -> the next pick prompt (the history row
//            kept, the changed entities and dimensions written back, the
//            drawing redrawn)
// A change is apply and write; each dimension is changed several times,
// its value going back and forth between two values, and the median is
// printed. The width of a plate in the grid's first column moves the whole
// column (the plates of a column share the planes of their sides); the
// diameter of a hole moves that hole.
//
// Each size runs in a child process that ends once the last change is
// timed, so the end of the command (the undo back to its mark and the final
// write, timed with --end) is left out of the run. New changes stop being
// started once a size has spent --budget seconds (default 2) on them, the
// first change excepted, which keeps the default run near a minute; the
// count made is printed (a large --budget changes every dimension at every
// size).
//
// The generated part gives every plate the same width and every hole the
// same diameter, so the load links them as equal sizes and a change moves
// every one of them: the worst case. --distinct also runs the part whose
// sizes differ from feature to feature (bench/support), where a width moves
// its plate and a diameter its hole, the change a user usually makes; both
// tables are printed. --distinct-only runs that part alone.
// The whole session a user waits through is printed too, beside the same
// open and save: the open for KVDIM (the drawing opened, KVDIM typed, the
// part selected and loaded, its colours shown, up to the first prompt to
// pick a dimension), and with --end the end of the command and a save of the
// drawing; with the peak memory of the process. The two are timed alike:
// where the open and save is the median of three runs (up to 1,000
// features), the open for KVDIM is too, two sessions that end at the first
// pick prompt coming before the one that makes the changes, so that neither
// side alone runs with a warm heap and caches; the first run of each is
// printed beside. --entities takes each n
// as a count of entities (n / 7 features), so that --entities 1000 10000
// 100000 times the sizes a user's drawings have.
// Usage: bench_value_change [--rounds K] [--budget S] [--end] [--show-prompts]
//        [--distinct | --distinct-only] [--entities] [n ...]
//        (default 1000 10000 features, 5 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/feature_drawings.h"
#include "commands/changes/changed_entities.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/support/commands/linked_module.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// A folder of the bench's own, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "bench_value_change_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A dimension the user changes: where it is picked and the two values its
// changes alternate between (the first differs from the drawn value).
struct Target {
    const char* name;
    double x, y;
    const char* values[2];
};

// The features' dimensions at the grid point (x, y): the width's line runs 3
// below the plate, the diameter's through the hole's centre.
std::vector<Target> targets_at(double x, double y) {
    return {{"width", x + 2, y - 3, {"12", "10"}}, {"diameter", x + 5, y + 5, {"5", "4"}}};
}

// One prompt the command asked: its text, the answer given, when it was
// asked, and the length of the change list at that moment.
struct Asked {
    std::string prompt;
    std::string answer;
    Clock::time_point at;
    std::size_t change_list = 0;
    int target = -1;  // the target the answer belongs to, -1 for none
};

// An answer and the target it belongs to; a change starts with a pick.
struct Answer {
    std::string text;
    int target = -1;
    bool starts_change = false;
};

struct SessionResult;

struct ScriptedUser {
    std::vector<Answer> answers;
    std::size_t next = 0;
    std::vector<Asked> asked;
    bool show = false;
    // Changes started after this many seconds of changes are dropped.
    double budget_s = 15.0;
    std::size_t first_changes = 0;  // changes made whatever the budget
    std::size_t changes_started = 0;
    std::optional<Clock::time_point> first_pick;
    // Whether the command ends as the user ends it; otherwise the process
    // prints its results and ends at the last pick prompt.
    bool end_command = false;
    SessionResult* result = nullptr;
};

// The answers of one KVDIM session: every target changed `rounds` times to
// each of its two values, then Enter keeps the changes.
std::vector<Answer> kvdim_answers(const std::vector<Target>& targets, int rounds) {
    std::vector<Answer> a = {{"KVDIM"}, {"ALL"}, {""}};
    char point[64];
    for (int r = 0; r < rounds; ++r) {
        for (int v = 0; v < 2; ++v) {
            for (std::size_t t = 0; t < targets.size(); ++t) {
                const int id = static_cast<int>(t);
                std::snprintf(point, sizeof point, "%g,%g", targets[t].x, targets[t].y);
                a.push_back({point, id, true});
                a.push_back({"", id});
                a.push_back({targets[t].values[v], id});
                a.push_back({"", id});
            }
        }
    }
    a.push_back({""});
    return a;
}

void finish_without_end(ScriptedUser& user);
void note_open(ScriptedUser& user, const Asked& asked);

std::optional<std::string> answer_prompt(ScriptedUser& user, std::string_view prompt) {
    Asked a;
    a.at = Clock::now();
    a.prompt = std::string(prompt);
    a.change_list = kv::changed_entity_state().entities.size();
    note_open(user, a);
    if (user.next < user.answers.size() && user.answers[user.next].starts_change) {
        if (!user.first_pick) user.first_pick = a.at;
        const double spent = std::chrono::duration<double>(a.at - *user.first_pick).count();
        if (user.changes_started >= user.first_changes && spent > user.budget_s) user.next = user.answers.size() - 1;
    }
    if (user.next < user.answers.size() && user.answers[user.next].starts_change) ++user.changes_started;
    std::optional<std::string> out;
    if (user.next < user.answers.size()) {
        a.answer = user.answers[user.next].text;
        a.target = user.answers[user.next].target;
        out = a.answer;
        ++user.next;
    }
    if (user.show) std::printf("  [%s] -> [%s]\n", a.prompt.c_str(), out ? a.answer.c_str() : "<end>");
    user.asked.push_back(std::move(a));
    if (user.next == user.answers.size() && !user.end_command) finish_without_end(user);
    return out;
}

bool is_value_prompt(const Asked& a) { return a.prompt.find("Enter ") != std::string::npos; }
bool is_pick_prompt(const Asked& a) { return a.prompt.find("object to modify") != std::string::npos; }

struct Phases {
    std::vector<double> start, apply, write, change;
    std::size_t moved = 0;
    int refused = 0;
};

// The phases of every change of the target, read off the prompts' times.
Phases phases_of(const std::vector<Asked>& asked, int target) {
    Phases p;
    for (std::size_t i = 1; i + 2 < asked.size(); ++i) {
        const Asked& typed = asked[i];
        if (typed.target != target || !is_value_prompt(typed) || typed.answer.empty()) continue;
        const Asked& shown = asked[i + 1];
        const Asked& next = asked[i + 2];
        // The value prompt again shows the typed value as the current one.
        if (!is_value_prompt(shown) || shown.prompt.find("<" + typed.answer) == std::string::npos ||
            !is_pick_prompt(next)) {
            ++p.refused;
            continue;
        }
        p.start.push_back(ms_between(asked[i - 1].at, typed.at));
        p.apply.push_back(ms_between(typed.at, shown.at));
        p.write.push_back(ms_between(shown.at, next.at));
        p.change.push_back(p.apply.back() + p.write.back());
        p.moved = std::max(p.moved, typed.change_list);
    }
    return p;
}

// How many times the open and save, and the open for KVDIM, are timed: three
// up to 1,000 features, one above.
int timed_runs(int features) { return features <= 1000 ? 3 : 1; }

// The host opens the drawing and saves it again, each run's time.
std::vector<double> load_and_save_ms(const fs::path& drawing, const fs::path& saved, int n) {
    std::vector<double> runs;
    for (int k = 0; k < timed_runs(n); ++k) {
        host::install_load_repairs();
        const Clock::time_point t0 = Clock::now();
        auto loaded = host::Database::open(drawing);
        std::string error;
        if (!loaded.db || !loaded.db->save(saved, error)) {
            std::fprintf(stderr, "open and save of %s: %s%s\n", drawing.string().c_str(), loaded.error.c_str(),
                         error.c_str());
            std::exit(1);
        }
        runs.push_back(ms_between(t0, Clock::now()));
    }
    return runs;
}

struct SessionResult {
    int features = 0;
    std::size_t entities = 0;
    double baseline_ms = 0;             // the median of the open and save runs
    double first_baseline_ms = 0;       // the first of them
    Clock::time_point opened_from;      // before the drawing was opened
    double open_ms = -1;                // -> the first prompt to pick a dimension
    std::vector<double> earlier_opens;  // of the sessions that ended there
    double save_ms = -1;                // the drawing saved after the command ended
    fs::path saved;                     // where it is saved
    std::vector<Target> targets;
    std::vector<Phases> phases;
    std::size_t changes = 0;
    double end_ms = -1;  // Enter at the last pick prompt -> the command's end
};

// The first prompt to pick a dimension ends the open for KVDIM.
void note_open(ScriptedUser& user, const Asked& asked) {
    SessionResult* run = user.result;
    if (run != nullptr && run->open_ms < 0 && asked.prompt.find("object to modify") != std::string::npos)
        run->open_ms = ms_between(run->opened_from, asked.at);
}

// The peak resident memory of this process so far, in megabytes.
double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void print_results(const SessionResult& run) {
    if (run.open_ms >= 0) {
        std::vector<double> opens = run.earlier_opens;
        opens.push_back(run.open_ms);
        const double open = median(opens);
        std::printf("%8d %8zu %8.1f ms  open for KVDIM %.1f ms (%.2f x open+save", run.features, run.entities,
                    run.baseline_ms, open, open / run.baseline_ms);
        if (opens.size() > 1)
            std::printf("; medians of %zu, the first runs %.1f ms and %.1f ms: %.2f x", opens.size(), opens.front(),
                        run.first_baseline_ms, opens.front() / run.first_baseline_ms);
        std::printf("), peak memory %.0f MB\n", peak_mb());
    }
    for (std::size_t t = 0; t < run.targets.size(); ++t) {
        const Phases& p = run.phases[t];
        if (p.change.empty() && p.refused == 0) {
            std::printf("%8d %8zu %8.1f ms  %-9s      0  (not changed within the budget)\n", run.features, run.entities,
                        run.baseline_ms, run.targets[t].name);
            continue;
        }
        std::printf("%8d %8zu %8.1f ms  %-9s %6zu %7zu %7.2f ms %7.2f ms %8.2f ms %8.2f ms %8.4f", run.features,
                    run.entities, run.baseline_ms, run.targets[t].name, p.change.size(), p.moved, median(p.start),
                    median(p.apply), median(p.write), median(p.change), median(p.change) / run.baseline_ms);
        if (p.refused > 0) std::printf("  (%d changes not made)", p.refused);
        std::printf("\n");
    }
    if (run.end_ms >= 0)
        std::printf("%8d %8zu  Enter keeps the %zu changes: the command ends in %.1f ms\n", run.features, run.entities,
                    run.changes, run.end_ms);
    if (run.save_ms >= 0)
        std::printf("%8d %8zu  the drawing saved in %.1f ms; open, changes, end and save: peak memory %.0f MB\n",
                    run.features, run.entities, run.save_ms, peak_mb());
    std::fflush(stdout);
}

void collect(ScriptedUser& user) {
    SessionResult& run = *user.result;
    run.phases.clear();
    for (std::size_t t = 0; t < run.targets.size(); ++t)
        run.phases.push_back(phases_of(user.asked, static_cast<int>(t)));
    run.changes = user.changes_started;
}

// At the last pick prompt: the results printed and the process ended, the
// command's end left out.
void finish_without_end(ScriptedUser& user) {
    collect(user);
    print_results(*user.result);
    std::_Exit(0);
}

// KVDIM on the drawing, driven by the scripted user.
void run_kvdim(const fs::path& scratch, const fs::path& drawing, ScriptedUser& user) {
    const fs::path root = scratch / "root";
    fs::create_directories(root);
    if (!kvtest::start_module_session(root)) {
        std::fprintf(stderr, "cannot write the module's access file under %s\n", root.string().c_str());
        std::exit(1);
    }
    std::string error;
    user.result->opened_from = Clock::now();
    if (!host::open_session_drawing(drawing, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    auto module = std::make_unique<kvtest::LinkedModule>();
    host::set_input_source([&user](std::string_view prompt) { return answer_prompt(user, prompt); });
    host::run_command_prompt_line("KVDIM");
    const Clock::time_point ended = Clock::now();
    host::set_input_source({});
    if (user.next < user.answers.size())
        std::fprintf(stderr, "KVDIM ended with %zu of %zu answers given (--show-prompts shows them)\n", user.next,
                     user.answers.size());
    collect(user);
    if (!user.asked.empty()) user.result->end_ms = ms_between(user.asked.back().at, ended);
    const Clock::time_point save_from = Clock::now();
    if (!host::current_drawing().save(user.result->saved, error)) {
        std::fprintf(stderr, "save: %s\n", error.c_str());
        std::exit(1);
    }
    user.result->save_ms = ms_between(save_from, Clock::now());
}

// A session that opens the drawing for KVDIM and ends the command at the
// first pick prompt, nothing changed: the time of its open.
double open_and_end(const fs::path& scratch, const fs::path& drawing) {
    SessionResult session;
    session.saved = scratch / "opened.dxf";
    ScriptedUser user;
    user.answers = {{"KVDIM"}, {"ALL"}, {""}, {""}};
    user.end_command = true;
    user.result = &session;
    run_kvdim(scratch, drawing, user);
    if (session.open_ms < 0) {
        std::fprintf(stderr, "KVDIM did not reach its first pick prompt\n");
        std::exit(1);
    }
    return session.open_ms;
}

// One size in a child process of its own (which may end before the command
// does); false when it failed.
bool run_size(int n, bool distinct, int rounds, double budget_s, bool end_command, bool show) {
    // The folder belongs to this process: the child ends without unwinding
    // (std::_Exit), so it is removed here once the child has ended.
    const ScratchDir scratch;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const fs::path drawing = scratch.path() / "part.dxf";
    std::ofstream(drawing, std::ios::binary)
        << (distinct ? kvbench::distinct_features_drawing(n) : kvbench::features_drawing(n));
    SessionResult run;
    run.features = n;
    run.entities = static_cast<std::size_t>(n) * kvbench::kFeatureEntities;
    const std::vector<double> baseline = load_and_save_ms(drawing, scratch.path() / "saved.dxf", n);
    run.baseline_ms = median(baseline);
    run.first_baseline_ms = baseline.front();
    run.targets = targets_at(0.0, 0.0);
    run.saved = scratch.path() / "session.dxf";
    for (int k = 1; k < timed_runs(n); ++k) run.earlier_opens.push_back(open_and_end(scratch.path(), drawing));

    ScriptedUser user;
    user.answers = kvdim_answers(run.targets, rounds);
    user.show = show;
    user.budget_s = budget_s;
    user.first_changes = 1;
    user.end_command = end_command;
    user.result = &run;
    run_kvdim(scratch.path(), drawing, user);
    print_results(run);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    host::console_set_batch(true);
    int rounds = 5;
    double budget_s = 2.0;
    bool end_command = false;
    bool show = false;
    bool equal_part = true;
    bool distinct_part = false;
    bool entities = false;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
            budget_s = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--end") == 0) {
            end_command = true;
        } else if (std::strcmp(argv[i], "--show-prompts") == 0) {
            show = true;
        } else if (std::strcmp(argv[i], "--distinct") == 0) {
            distinct_part = true;
        } else if (std::strcmp(argv[i], "--entities") == 0) {
            entities = true;
        } else if (std::strcmp(argv[i], "--distinct-only") == 0) {
            distinct_part = true;
            equal_part = false;
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1000, 10000};
    if (entities)
        for (int& n : sizes) n = std::max(1, n / kvbench::kFeatureEntities);

    int failed = 0;
    for (const bool distinct : {false, true}) {
        if (distinct ? !distinct_part : !equal_part) continue;
        if (distinct_part) std::printf("%s\n", distinct ? "sizes differ from feature to feature:" : "equal sizes:");
        std::printf("%8s %8s %11s  %-9s %6s %7s %10s %10s %11s %11s %8s\n", "features", "entities", "open+save",
                    "dimension", "changes", "marked", "start", "apply", "write", "change", "ratio");
        for (const int n : sizes)
            if (!run_size(n, distinct, rounds, budget_s, end_command, show)) ++failed;
    }
    std::printf(
        "(medians per dimension; change = apply + write; ratio = change / open+save; marked = the\n"
        " change list's length)\n");
    return failed == 0 ? 0 : 1;
}
