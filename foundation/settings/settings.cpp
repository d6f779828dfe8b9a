// The settings record, the kvset.dat reader and writer, the apply step and
// the developer access words.
#include "foundation/settings/settings.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/dialogs/guide.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_services.h"
#include "foundation/text/path_text.h"
#include "foundation/units/units.h"
#include "host/include/host_files.h"

#ifndef KV_ACCESS_WORD_FIRST
#define KV_ACCESS_WORD_FIRST ""
#endif
#ifndef KV_ACCESS_WORD_SECOND
#define KV_ACCESS_WORD_SECOND ""
#endif

namespace kv {
namespace {

constexpr const char* kSettingsFile = "kvset.dat";
constexpr const char* kAccessFile = "kvaccess.dat";
constexpr double kSmallestLength = 1e-8;

SettingsState g_state;

double sine_of_degrees(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }

// The active copy as the module starts, before the first apply.
void start_active() {
    g_state.active = ActiveSettings{};
    GeometryTolerances& tol = geometry_tolerances();
    tol.lo_length = 1e-5;
    tol.up_length = 1e-5;
    tol.angle_sine = 0.0175;
}

bool read_word(std::FILE* file, std::string& word) {
    char buf[256];
    if (std::fscanf(file, "%255s", buf) != 1) return false;
    word = buf;
    return true;
}

template <typename T>
void read_number(std::FILE* file, const char* format, T& target) {
    T value{};
    if (std::fscanf(file, format, &value) == 1) target = value;
}

void skip_line(std::FILE* file) {
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {}
}

std::string home_file(const char* name) {
    std::string home;
    if (!home_directory(home)) return {};
    return join_path(home, name);
}

}  // namespace

SettingsState& settings_state() { return g_state; }

void reset_tolerances() {
    g_state.working.up_length_tol = g_state.working.lo_length_tol;
    g_state.working.angle_tol = 1.0;
    g_state.working.draft_scale = 1.0;
}

void reset_flags() {
    g_state.working.switches = SettingSwitches{};
    g_state.part_origin_size = 0.1;
    g_state.text_size = 0.15;
}

void reset_settings(int what) {
    if (what == 1 || what == 3) reset_tolerances();
    if (what == 2 || what == 3) reset_flags();
}

void read_settings_field(std::FILE* file, int limit, std::string& out) {
    out.clear();
    if (std::fgetc(file) == EOF) return;  // the separator after "//"
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == '$') return;  // the rest of the line holds settings
        if (static_cast<int>(out.size()) >= limit) {
            skip_line(file);
            return;
        }
        out += static_cast<char>(c);
    }
}

void read_settings_from(std::FILE* file) {
    std::string word;
    if (!read_word(file, word) || (word != "KVSET" && word != "DASET")) return;
    int version = 0;
    if (std::fscanf(file, "%d", &version) != 1 || version != 1) return;
    WorkingSettings& w = g_state.working;
    SettingSwitches& s = w.switches;
    struct IntKey {
        const char* key;
        std::int32_t* target;
    };
    struct RealKey {
        const char* key;
        double* target;
    };
    std::int32_t dropped = 0;
    const IntKey int_keys[] = {
        {"ASSOC_FLAG", &s.assoc_flag},           {"ASSOC_DIMS", &s.assoc_dims},
        {"BLOCK_FLAG", &s.block_flag},           {"POLYL_FLAG", &s.polyl_flag},
        {"USER_TEXT_FLAG", &s.user_text_flag},   {"USE_AUTOCAD_VARIABLES", &s.use_autocad_variables},
        {"KVORIG_FLAGS", &g_state.kvorig_flags}, {"LOOP_THRU_VIEW_PORTS", &dropped}};
    const RealKey real_keys[] = {{"LO_LENGTH_TOL", &w.lo_length_tol},
                                 {"UP_LENGTH_TOL", &w.up_length_tol},
                                 {"ANGLE_TOL", &w.angle_tol},
                                 {"KV_DRAFT_SCALE", &w.draft_scale},
                                 {"PART_ORIGIN_SIZE", &g_state.part_origin_size},
                                 {"TEXT_SIZE", &g_state.text_size}};
    while (read_word(file, word)) {
        bool known = false;
        for (const auto& k : int_keys)
            if (word == k.key) {
                read_number(file, "%d", *k.target);
                known = true;
            }
        for (const auto& k : real_keys)
            if (word == k.key) {
                read_number(file, "%lf", *k.target);
                known = true;
            }
        if (known) continue;
        if (word == "CONSTRAINT") {
            int index = 0, value = 0;
            if (std::fscanf(file, "%d %d", &index, &value) == 2) set_option(index, value);
        } else if (word == "CENTER_LINE") {
            if (read_word(file, word)) add_centerline_type(word.c_str());
        } else if (word == "//") {
            std::string text;
            read_settings_field(file, kSettingCommentChars, text);
            if (g_state.comments.size() < kMaxSettingComments) g_state.comments.push_back(text);
        }
    }
}

void read_settings_file() {
    units_state().decimal_precision = 8;
    reset_settings(3);
    set_option(-10, 0);
    g_state.comments.clear();
    const std::string path = home_file(kSettingsFile);
    if (!path.empty()) {
        if (std::FILE* file = host_fopen(path.c_str(), "rb")) {
            read_settings_from(file);
            std::fclose(file);
        }
    }
    WorkingSettings& w = g_state.working;
    if (w.lo_length_tol < kSmallestLength) w.lo_length_tol = kSmallestLength;
    if (w.up_length_tol < w.lo_length_tol) w.up_length_tol = w.lo_length_tol;
    apply_settings();
    // The guide pop-ups' file is the last step of reading the settings.
    read_guide_file();
}

void apply_settings() {
    const WorkingSettings& w = g_state.working;
    g_state.active.switches = w.switches;
    g_state.active.angle_tol = w.angle_tol;
    g_state.active.draft_scale = w.draft_scale;
    g_state.working.up_length_tol = std::max(w.up_length_tol, w.lo_length_tol);
    GeometryTolerances& tol = geometry_tolerances();
    tol.lo_length = w.lo_length_tol;
    tol.up_length = w.up_length_tol;
    tol.angle_sine = sine_of_degrees(w.angle_tol);
    tol.geometry_tolerance = w.lo_length_tol;
}

void write_settings_to(std::FILE* file) {
    const SettingSwitches& s = g_state.active.switches;
    const GeometryTolerances& tol = geometry_tolerances();
    std::fprintf(file, "KVSET %d\n", 1);
    for (const auto& comment : g_state.comments) std::fprintf(file, "// %s\n", comment.c_str());
    std::fprintf(file, "ASSOC_FLAG %d\n", s.assoc_flag);
    std::fprintf(file, "ASSOC_DIMS %d\n", s.assoc_dims);
    std::fprintf(file, "BLOCK_FLAG %d\n", s.block_flag);
    std::fprintf(file, "POLYL_FLAG %d\n", s.polyl_flag);
    std::fprintf(file, "USER_TEXT_FLAG %d\n", s.user_text_flag);
    std::fprintf(file, "USE_AUTOCAD_VARIABLES %d\n", s.use_autocad_variables);
    // The angle goes out as the one its sine gives, so above 90 degrees the
    // supplement is written.
    const double angle = std::asin(tol.angle_sine) * 180.0 / std::numbers::pi;
    const struct {
        const char* key;
        double value;
    } reals[] = {{"LO_LENGTH_TOL", tol.lo_length},
                 {"UP_LENGTH_TOL", tol.up_length},
                 {"ANGLE_TOL", angle},
                 {"PART_ORIGIN_SIZE", g_state.part_origin_size},
                 {"TEXT_SIZE", g_state.text_size},
                 {"KV_DRAFT_SCALE", g_state.active.draft_scale}};
    for (const auto& r : reals) std::fprintf(file, "%-17s%*.*lf\n", r.key, 14, 8, r.value);
    char name[64];
    for (std::int32_t i = 1; centerline_type_at(i, name) != 0; ++i) std::fprintf(file, "CENTER_LINE %s\n", name);
    std::fprintf(file, "KVORIG_FLAGS %d\n", g_state.kvorig_flags);
    int index = 0, value = 0;
    while (next_listed_option(index, value) != 0) std::fprintf(file, "CONSTRAINT %d %d\n", index, value);
}

void write_settings_file() {
    const std::string path = home_file(kSettingsFile);
    if (path.empty()) return;
    std::FILE* file = host_fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    write_settings_to(file);
    std::fclose(file);
}

void reset_settings_file(int what) {
    if (what < 1 || what > 3) return;
    read_settings_file();
    reset_settings(what);
    apply_settings();
    write_settings_file();
}

int settings_differ() {
    reset_settings(3);
    const WorkingSettings& w = g_state.working;
    const SettingSwitches& a = g_state.active.switches;
    const GeometryTolerances& tol = geometry_tolerances();
    const bool differ = w.switches.assoc_flag != a.assoc_flag || w.switches.assoc_dims != a.assoc_dims ||
                        w.switches.block_flag != a.block_flag || w.switches.polyl_flag != a.polyl_flag ||
                        w.switches.user_text_flag != a.user_text_flag || w.lo_length_tol != tol.lo_length ||
                        w.draft_scale != g_state.active.draft_scale || w.up_length_tol != tol.up_length ||
                        w.angle_tol != g_state.active.angle_tol;
    if (differ) print_message(55, 0);
    return differ ? 1 : 0;
}

AccessWords read_access_words() {
    AccessWords words{KV_ACCESS_WORD_FIRST, KV_ACCESS_WORD_SECOND};
    const std::string path = home_file(kAccessFile);
    if (path.empty()) return words;
    if (std::FILE* file = host_fopen(path.c_str(), "rb")) {
        std::string first, second;
        if (read_word(file, first) && read_word(file, second)) words = {first, second};
        std::fclose(file);
    }
    return words;
}

namespace {

// Equal length and characters; every character is looked at whatever the
// outcome, so the time taken tells nothing about the word.
int same_word(const std::string& answer, const std::string& word) {
    unsigned diff = answer.size() == word.size() ? 0u : 1u;
    const std::size_t n = std::max(answer.size(), word.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = i < answer.size() ? static_cast<unsigned char>(answer[i]) : 0;
        const unsigned char b = i < word.size() ? static_cast<unsigned char>(word[i]) : 0;
        diff |= static_cast<unsigned>(a ^ b);
    }
    return diff == 0 && !word.empty() ? 1 : 0;
}

void wipe(std::string& text) {
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace

int check_access_answer(std::string& answer) {
    AccessWords words = read_access_words();
    const int first = same_word(answer, words.first);
    const int second = same_word(answer, words.second);
    wipe(answer);
    wipe(words.first);
    wipe(words.second);
    return (first | second) != 0 ? 1 : 0;
}

SettingServices& setting_services() {
    static SettingServices services;
    return services;
}

void reset_settings_state() {
    wipe(g_state.access_answer);
    g_state = SettingsState{};
    start_active();
}

}  // namespace kv
