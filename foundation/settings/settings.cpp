// The settings record, the kvset.dat reader and writer, the apply step and
// the developer access words.
#include "foundation/settings/settings.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>

#include "foundation/core/console_output.h"
#include "foundation/dialogs/guide.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/setting_services.h"
#include "foundation/text/path_text.h"
#include "foundation/units/units.h"
#include "host/include/host_files.h"

#ifndef KV_ACCESS_WORD_FIRST
// Moves the settings between kvset.dat, a working copy and the active values. Reading resets the
// working copy, fills it from the file's words, corrects the lengths, and apply_settings copies
// the result to the active settings and the geometry tolerances. Writing goes the other way and
// takes the active values, not the working copy, so a change made directly to them reaches the
// file without an apply. Comments and unknown lines are carried along so that a rewrite keeps
// them. The last part checks an access answer against two words and wipes the texts it used.
#define KV_ACCESS_WORD_FIRST ""
#endif
#ifndef KV_ACCESS_WORD_SECOND
// Like the first word, this can be set by the build. A kvaccess.dat that holds two words replaces
// both.
#define KV_ACCESS_WORD_SECOND ""
#endif

namespace kv {
namespace {

constexpr const char* kSettingsFile = "kvset.dat";
constexpr const char* kAccessFile = "kvaccess.dat";
// Floor for the lower length. It is also the smallest step that the file's 8 decimals can show, so
// the floor does not turn into 0 when written.
constexpr double kSmallestLength = 1e-8;
// The smallest angle the file holds with its 8 decimals.
constexpr double kSmallestAngle = 1e-8;

SettingsState g_state;

double sine_of_degrees(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }

// The active copy as the module starts, before the first apply.
void start_active() {
    // The tolerances live outside g_state, so clearing the record does not restore them and they
    // are set here as well. 0.0175 is the rounded sine of 1 degree.
    g_state.active = ActiveSettings{};
    GeometryTolerances& tol = geometry_tolerances();
    tol.lo_length = 1e-5;
    tol.up_length = 1e-5;
    tol.angle_sine = 0.0175;
}

bool read_word(std::FILE* file, std::string& word) {
    // The width 255 leaves room for the terminator. A longer word is split, and its remainder is
    // what the next call reads.
    char buf[256];
    if (std::fscanf(file, "%255s", buf) != 1) return false;
    word = buf;
    return true;
}

// isspace is undefined for negative values, and a plain char above 127 may be negative, hence the
// cast.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A cursor over the file's bytes that reads them the way the file is
// defined: words between blanks and line ends, numbers as scanf reads them
// (blanks and line ends skipped first; nothing else consumed when no number
// follows), comments by their own rule. It counts lines for the reports.
class SettingsText {
public:
    // Only a view is kept, so the caller's bytes must outlive the cursor and every view it hands
    // out.
    explicit SettingsText(std::string_view bytes) : bytes_(bytes) {}

    std::string_view bytes() const { return bytes_; }
    // Returned by reference so that read_settings_field can move the cursor itself.
    std::size_t& pos() { return pos_; }

    void skip_blanks() {
        while (pos_ < bytes_.size() && is_blank(bytes_[pos_])) ++pos_;
    }

    // The next word; empty at the end. first_on_line: only blanks come
    // before it on its line.
    std::string_view word(bool* first_on_line = nullptr) {
        skip_blanks();
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !is_blank(bytes_[pos_])) ++pos_;
        if (first_on_line != nullptr) *first_on_line = only_blanks_before(start);
        return bytes_.substr(start, pos_ - start);
    }

    // An optionally signed decimal integer; saturates far outside 32 bits.
    std::optional<long long> integer() {
        skip_blanks();
        // Works on a local position, so a lone sign or a word leaves the cursor on its first
        // character, ready to be read as the next key.
        std::size_t p = pos_;
        const bool negative = p < bytes_.size() && bytes_[p] == '-';
        if (p < bytes_.size() && (bytes_[p] == '-' || bytes_[p] == '+')) ++p;
        long long value = 0;
        bool any = false;
        for (; p < bytes_.size() && bytes_[p] >= '0' && bytes_[p] <= '9'; ++p) {
            // Digits beyond this bound are consumed but not added. The value stays below
            // 100'000'000'000'000 and cannot overflow, yet remains far outside the int range, so
            // range tests still refuse it.
            if (value < 10'000'000'000'000LL) value = value * 10 + (bytes_[p] - '0');
            any = true;
        }
        if (!any) return std::nullopt;
        value_start_ = pos_;
        // Stops at the first character that is no digit: "12abc" gives 12 and leaves "abc" as the
        // next word.
        pos_ = p;
        return negative ? -value : value;
    }

    // A real as strtod reads it ("1e999" is infinite, "nan" is read).
    std::optional<double> real() {
        skip_blanks();
        // strtod needs a terminated text: a copy of the longest run that
        // can belong to a number.
        std::size_t end = pos_;
        while (end < bytes_.size() && !is_blank(bytes_[end]) && bytes_[end] != '\0') ++end;
        const std::string text(bytes_.substr(pos_, end - pos_));
        char* stop = nullptr;
        const double value = std::strtod(text.c_str(), &stop);
        // strtod reports "no number" by leaving stop at the beginning; only the blanks have been
        // skipped then.
        if (stop == text.c_str()) return std::nullopt;
        value_start_ = pos_;
        // Advances by what strtod used, not by the whole run: "1.5mm" gives 1.5 and leaves the
        // cursor on "mm".
        pos_ += static_cast<std::size_t>(stop - text.c_str());
        return value;
    }

    // The text of the number read last.
    std::string_view last_value() const { return bytes_.substr(value_start_, pos_ - value_start_); }

    // The line that holds `at`, without its line end; the cursor goes past it.
    std::string_view take_line(std::size_t at) {
        const std::size_t start = line_start(at);
        std::size_t end = bytes_.find('\n', at);
        if (end == std::string_view::npos) end = bytes_.size();
        // Sets the cursor from the line end, wherever it stood before. On a last line without a
        // line end it stops at the end of the bytes.
        pos_ = end < bytes_.size() ? end + 1 : end;
        std::string_view line = bytes_.substr(start, end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // The 1-based line number of `at`; counted forward from the last call.
    int line_number(std::size_t at) {
        for (; counted_ < at && counted_ < bytes_.size(); ++counted_) {
            if (bytes_[counted_] == '\n') ++line_;
        }
        return line_;
    }

private:
    std::size_t line_start(std::size_t at) const {
        // Position 0 has nothing before it; without this case at - 1 would wrap round and rfind
        // would search the whole text.
        const std::size_t newline = at == 0 ? std::string_view::npos : bytes_.rfind('\n', at - 1);
        return newline == std::string_view::npos ? 0 : newline + 1;
    }
    // Looks back over blanks only, so reading a long line stays linear.
    bool only_blanks_before(std::size_t at) const {
        for (std::size_t i = at; i > 0; --i) {
            // Tested before is_blank, because a line end counts as a blank too and the search
            // would run on into the line above.
            if (bytes_[i - 1] == '\n') return true;
            if (!is_blank(bytes_[i - 1])) return false;
        }
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t value_start_ = 0;
    std::size_t counted_ = 0;
    int line_ = 1;
};

// Prints why a value of the file was refused; the setting keeps its value.
void report_refusal(SettingsText& text, std::size_t key_at, std::string_view key, std::string_view why) {
    // Must be called straight after the refused number was read, while last_value still covers it.
    // Values over 40 characters are cut and marked with dots. A typical report reads "kvset.dat:3:
    // ASSOC_FLAG 7 refused: " followed by the reason.
    std::string value(text.last_value().substr(0, 40));
    if (text.last_value().size() > value.size()) value += "...";
    print_text(std::string(kSettingsFile) + ":" + std::to_string(text.line_number(key_at)) + ": " + std::string(key) +
               " " + value + " refused: " + std::string(why) + ".\n");
}

std::string home_file(const char* name) {
    std::string home;
    // An empty result means there is no home directory; callers test for it before they open or
    // write anything.
    if (!home_directory(home)) return {};
    return join_path(home, name);
}

}  // namespace

SettingsState& settings_state() { return g_state; }

void reset_tolerances() {
    // The lower length itself is left alone, and the upper one drops to it: with 0.001 and 0.01
    // both become 0.001. Nothing is active until apply_settings runs.
    g_state.working.up_length_tol = g_state.working.lo_length_tol;
    g_state.working.angle_tol = 1.0;
    g_state.working.draft_scale = 1.0;
}

void reset_flags() {
    // The two sizes below have no working copy. They sit directly in the record, so they change at
    // once, without an apply.
    g_state.working.switches = SettingSwitches{};
    g_state.part_origin_size = 0.1;
    g_state.text_size = 0.15;
}

void reset_settings(int what) {
    // 1 resets the tolerances, 2 the flags and 3 both; other numbers change nothing.
    if (what == 1 || what == 3) reset_tolerances();
    if (what == 2 || what == 3) reset_flags();
}

// Expects pos just behind the "//". From "// abc$ BLOCK_FLAG 1" it takes "abc" and leaves the
// cursor after the "$", so BLOCK_FLAG is read as the next key.
void read_settings_field(std::string_view bytes, std::size_t& pos, int limit, std::string& out) {
    out.clear();
    if (pos >= bytes.size()) return;
    // The separator after "//"; a line end there ends an empty comment
    // instead of taking the next line as its text.
    if (bytes[pos++] == '\n') return;
    for (; pos < bytes.size() && bytes[pos] != '\n'; ++pos) {
        if (bytes[pos] == '$') {
            ++pos;  // the rest of the line holds settings
            break;
        }
        // Tested after the "$", so a "$" right at the limit still ends the comment. Any other
        // character there drops the rest of the line, including settings that follow a later "$".
        if (static_cast<int>(out.size()) >= limit) {
            pos = bytes.find('\n', pos);
            if (pos == std::string_view::npos) pos = bytes.size();
            break;
        }
        out += bytes[pos];
    }
    // Steps over the line end so that the next read begins on the following line.
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    // A carriage return belongs to the line end.
    while (!out.empty() && out.back() == '\r') out.pop_back();
}

const char* real_setting_refusal(RealSetting setting, double value) {
    // Comes first because every comparison with a NaN is false, so a NaN would pass all the range
    // tests below. A null result means the value is accepted.
    if (!std::isfinite(value)) return "requires a finite value";
    if (value < 0.0) return "requires a value of 0 or more";
    switch (setting) {
        case RealSetting::LowerLength:
        case RealSetting::UpperLength:
            if (value > kLargestLengthTolerance) return "requires a length from 0 to 1.00000000";
            return nullptr;
        case RealSetting::Angle:
            // Unlike the lengths and sizes, an angle of 0 is refused.
            if (value < kSmallestAngle || value > kLargestAngleTolerance) {
                return "requires an angle from 0.00000001 to 45.00000000 degrees";
            }
            return nullptr;
        default:
            if (value > kLargestSettingValue) return "requires a value from 0 to 99999.99999999";
            return nullptr;
    }
}

namespace {

void read_settings_words(std::string_view bytes) {
    SettingsText text(bytes);
    const std::string_view header = text.word();
    // Without a known header and version 1 nothing is taken from the text, and the values set by
    // the caller's reset stand.
    if (header != "KVSET" && header != "DASET") return;
    const std::optional<long long> version = text.integer();
    if (!version || *version != 1) return;
    WorkingSettings& w = g_state.working;
    SettingSwitches& s = w.switches;
    // Each entry points straight at the field it fills, so a new switch needs one line here and
    // one in settings_file_text.
    struct IntKey {
        const char* key;
        std::int32_t* target;
    };
    struct RealKey {
        const char* key;
        RealSetting setting;
        double* target;
    };
    // Target for a key that is recognised but no longer used: its number is consumed, and the line
    // is neither kept as unknown nor written back.
    std::int32_t dropped = 0;
    const IntKey int_keys[] = {
        {"ASSOC_FLAG", &s.assoc_flag},           {"ASSOC_DIMS", &s.assoc_dims},
        {"BLOCK_FLAG", &s.block_flag},           {"POLYL_FLAG", &s.polyl_flag},
        {"USER_TEXT_FLAG", &s.user_text_flag},   {"USE_AUTOCAD_VARIABLES", &s.use_autocad_variables},
        {"KVORIG_FLAGS", &g_state.kvorig_flags}, {"LOOP_THRU_VIEW_PORTS", &dropped}};
    const RealKey real_keys[] = {{"LO_LENGTH_TOL", RealSetting::LowerLength, &w.lo_length_tol},
                                 {"UP_LENGTH_TOL", RealSetting::UpperLength, &w.up_length_tol},
                                 {"ANGLE_TOL", RealSetting::Angle, &w.angle_tol},
                                 {"KV_DRAFT_SCALE", RealSetting::DraftScale, &w.draft_scale},
                                 {"PART_ORIGIN_SIZE", RealSetting::PartOriginSize, &g_state.part_origin_size},
                                 {"TEXT_SIZE", RealSetting::TextSize, &g_state.text_size}};
    // Works for both tables and returns null when the word is no key. Matching is exact, including
    // case.
    const auto find_key = [](const auto& keys, std::string_view word) {
        for (const auto& k : keys)
            if (word == k.key) return &k;
        return static_cast<decltype(&keys[0])>(nullptr);
    };
    for (;;) {
        bool first_on_line = false;
        // Blanks are skipped before the position is noted, so that `at` is the start of the word
        // for the line number and for take_line.
        text.skip_blanks();
        const std::size_t at = text.pos();
        const std::string_view word = text.word(&first_on_line);
        if (word.empty()) break;
        if (const IntKey* k = find_key(int_keys, word)) {
            const std::optional<long long> value = text.integer();
            // No number follows, so the setting keeps its value and the next word is tried as a
            // key.
            if (!value) continue;
            if (k->target == &dropped) continue;
            // Every integer of the file is a switch.
            if (*value != 0 && *value != 1) {
                report_refusal(text, at, word, kSwitchRefusal);
            } else {
                *k->target = static_cast<std::int32_t>(*value);
            }
        } else if (const RealKey* r = find_key(real_keys, word)) {
            const std::optional<double> value = text.real();
            if (!value) continue;
            if (const char* why = real_setting_refusal(r->setting, *value)) {
                report_refusal(text, at, word, why);
            } else {
                *r->target = *value == 0.0 ? 0.0 : *value;  // no "-0" in the file
            }
        } else if (word == "CONSTRAINT") {
            const std::optional<long long> index = text.integer();
            if (!index) continue;
            // The index text is copied now, because reading the value moves last_value on to it. A
            // refusal can then name the key as "CONSTRAINT 12".
            const std::string key = "CONSTRAINT " + std::string(text.last_value());
            const std::optional<long long> value = text.integer();
            if (!value) continue;
            if (*value != 0 && *value != 1) {
                report_refusal(text, at, key, kSwitchRefusal);
            } else if (*index >= INT_MIN && *index <= INT_MAX) {
                // The range test before this keeps the narrowing honest: 4294967297 would
                // otherwise turn into option 1.
                set_option(static_cast<int>(*index), static_cast<int>(*value));  // other indexes do nothing
            }
        } else if (word == "CENTER_LINE") {
            const std::string name(text.word());
            if (!name.empty()) add_centerline_type(name.c_str());
        } else if (word == "//") {
            // Only a separate "//" gets here. "//abc" is a different word and, at the start of a
            // line, is kept whole as an unknown line.
            std::string comment;
            read_settings_field(text.bytes(), text.pos(), kSettingCommentChars, comment);
            g_state.comments.push_back(std::move(comment));
        } else if (first_on_line) {
            // Another version's key: its whole line is kept as it stands.
            g_state.unknown_lines.emplace_back(text.take_line(at));
        }
    }
}

}  // namespace

void read_settings_text(std::string_view bytes) {
    // Resetting first means that a switch the file does not mention gets its default instead of
    // its value from the previous read.
    reset_settings(3);
    set_option(-10, 0);
    // Both lists are emptied because the reader appends; a second read would otherwise double them
    // in the next rewrite.
    g_state.comments.clear();
    g_state.unknown_lines.clear();
    read_settings_words(bytes);
    WorkingSettings& w = g_state.working;
    // The lower length is fixed before the upper one, which is measured against it: 0 and 0 end as
    // 0.00000001 for both.
    if (w.lo_length_tol < kSmallestLength) w.lo_length_tol = kSmallestLength;
    if (w.up_length_tol < w.lo_length_tol) w.up_length_tol = w.lo_length_tol;
    apply_settings();
}

void read_settings_file() {
    units_state().decimal_precision = 8;
    const std::string path = home_file(kSettingsFile);
    std::string bytes;
    // Without a home directory the text stays empty, fails the header test and leads to the
    // defaults, which are still applied.
    if (!path.empty()) read_whole_file(path, bytes);
    read_settings_text(bytes);
    // The guide pop-ups' file is the last step of reading the settings.
    read_guide_file();
}

void apply_settings() {
    // A reference, not a copy: the upper length raised a few lines down is the value that goes
    // into the tolerances.
    const WorkingSettings& w = g_state.working;
    g_state.active.switches = w.switches;
    g_state.active.angle_tol = w.angle_tol;
    g_state.active.draft_scale = w.draft_scale;
    g_state.working.up_length_tol = std::max(w.up_length_tol, w.lo_length_tol);
    GeometryTolerances& tol = geometry_tolerances();
    tol.lo_length = w.lo_length_tol;
    tol.up_length = w.up_length_tol;
    // The active settings keep the angle in degrees while the tolerances hold its sine. Both must
    // change together, as they do here.
    tol.angle_sine = sine_of_degrees(w.angle_tol);
    tol.geometry_tolerance = w.lo_length_tol;
}

std::string settings_file_text() {
    const SettingSwitches& s = g_state.active.switches;
    const GeometryTolerances& tol = geometry_tolerances();
    std::string text = "KVSET 1\n";
    // For the integer keys; to_string would give a real only 6 decimals, so the reals are
    // formatted separately below.
    const auto line = [&text](std::string_view key, auto value) {
        text += key;
        text += ' ';
        text += std::to_string(value);
        text += '\n';
    };
    // The reader swallows one character after "//", so the blank written here does not pile up
    // with each rewrite.
    for (const auto& comment : g_state.comments) text += "// " + comment + "\n";
    line("ASSOC_FLAG", s.assoc_flag);
    line("ASSOC_DIMS", s.assoc_dims);
    line("BLOCK_FLAG", s.block_flag);
    line("POLYL_FLAG", s.polyl_flag);
    line("USER_TEXT_FLAG", s.user_text_flag);
    line("USE_AUTOCAD_VARIABLES", s.use_autocad_variables);
    // Above 90 degrees the angle goes out as its supplement: the angle
    // whose sine is the active one.
    const double angle = g_state.active.angle_tol;
    const struct {
        const char* key;
        double value;
    } reals[] = {{"LO_LENGTH_TOL", tol.lo_length},
                 {"UP_LENGTH_TOL", tol.up_length},
                 {"ANGLE_TOL", angle > 90.0 ? 180.0 - angle : angle},
                 {"PART_ORIGIN_SIZE", g_state.part_origin_size},
                 {"TEXT_SIZE", g_state.text_size},
                 {"KV_DRAFT_SCALE", g_state.active.draft_scale}};
    for (const auto& r : reals) {
        // The first call only measures. The key is padded to 17 columns and the number to 14 with
        // 8 decimals, so 0.15 is written as four blanks and 0.15000000.
        const int size = std::snprintf(nullptr, 0, "%-17s%*.*f\n", r.key, 14, 8, r.value);
        std::string formatted(static_cast<std::size_t>(size) + 1, '\0');
        std::snprintf(formatted.data(), formatted.size(), "%-17s%*.*f\n", r.key, 14, 8, r.value);
        // Removes the terminator that snprintf needed room for; left in, it would put a zero byte
        // into the file.
        formatted.pop_back();
        text += formatted;
    }
    char name[64];
    // Types are numbered from 1, and the first number without a type ends the list.
    for (std::int32_t i = 1; centerline_type_at(i, name) != 0; ++i) text += std::string("CENTER_LINE ") + name + "\n";
    line("KVORIG_FLAGS", g_state.kvorig_flags);
    // Option 0 is not listed, so starting from 0 makes 1 the first one written; 17, 18, 29 and 30
    // are passed over.
    int index = 0, value = 0;
    while (next_listed_option(index, value) != 0) {
        text += "CONSTRAINT " + std::to_string(index) + " " + std::to_string(value) + "\n";
    }
    // Each kept line starts on a line of its own, which is what the reader requires to recognise
    // it as unknown again.
    for (const auto& kept : g_state.unknown_lines) text += kept + "\n";
    return text;
}

bool write_settings_file() {
    const std::string path = home_file(kSettingsFile);
    if (path.empty()) return false;
    return write_whole_file(path, settings_file_text());
}

void reset_settings_file(int what) {
    // Rejected before anything is read, so a wrong number leaves both the file and the active
    // settings alone.
    if (what < 1 || what > 3) return;
    // Read first so that the parts that are not reset, along with comments and unknown lines, come
    // from the file and survive the rewrite.
    read_settings_file();
    reset_settings(what);
    apply_settings();
    write_settings_file();
}

int settings_differ() {
    // Compares the active values with freshly reset ones. The working copy stays reset afterwards,
    // so an apply_settings without a new read would make those values active.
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
        // Both words must be present; a file with just one leaves the built-in pair in force.
        if (read_word(file, first) && read_word(file, second)) words = {first, second};
        std::fclose(file);
    }
    return words;
}

namespace {

// Equal length and characters; every character is looked at whatever the
// outcome, so the time taken tells nothing about the word.
int same_word(const std::string& answer, const std::string& word) {
    // The length needs its own mark, because positions past the end count as 0 below and a word
    // ending in zero bytes would otherwise equal a shorter one.
    unsigned diff = answer.size() == word.size() ? 0u : 1u;
    const std::size_t n = std::max(answer.size(), word.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char a = i < answer.size() ? static_cast<unsigned char>(answer[i]) : 0;
        const unsigned char b = i < word.size() ? static_cast<unsigned char>(word[i]) : 0;
        diff |= static_cast<unsigned>(a ^ b);
    }
    // An empty word matches no answer, not even an empty one.
    return diff == 0 && !word.empty() ? 1 : 0;
}

void wipe(std::string& text) {
    // Through a volatile pointer the compiler must carry out the writes, though the text is not
    // read again. clear() alone would only set the length to 0.
    volatile char* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace

int check_access_answer(std::string& answer) {
    AccessWords words = read_access_words();
    // Both comparisons are made before their results are joined, so a match on the first word does
    // not skip the second.
    const int first = same_word(answer, words.first);
    const int second = same_word(answer, words.second);
    // Empties the caller's string too, so an answer can be checked once and must be asked for
    // again after that.
    wipe(answer);
    wipe(words.first);
    wipe(words.second);
    return (first | second) != 0 ? 1 : 0;
}

SettingServices& setting_services() {
    // Created with the default answers on first use; owners replace single entries through the
    // returned reference.
    static SettingServices services;
    return services;
}

void reset_settings_state() {
    // Wiped before the record is replaced, since an assignment need not overwrite the characters
    // of the old answer.
    wipe(g_state.access_answer);
    g_state = SettingsState{};
    // Must follow the assignment, which replaces the active copy, and it also puts back the
    // tolerances held outside the record.
    start_active();
}

}  // namespace kv
