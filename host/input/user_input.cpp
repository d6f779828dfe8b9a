// The input functions of the host API on top of the console's answer lines.
// ads_initget arms the next call only; an answer that fails its checks is
// refused with a message and asked again, as a person at a real prompt
// would see it.
#include "ads_entities.h"
#include "ads_input.h"
#include "ads_select.h"
#include "ads_sysvars.h"
#include "ads_units.h"

#include "host/api/api_edge.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/input/answer_values.h"
#include "host/input/input_result.h"
#include "host/input/keywords.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

namespace {

using Point = std::array<double, 3>;

// Room for 132 characters and the terminating NUL; copy_answer relies on each result buffer being
// at least this large.
constexpr std::size_t kAnswerBuffer = 133;  // callers' result buffers

struct Armed {
    int bits = 0;
    std::vector<host::Keyword> keywords;
};

// `next` is used up by the prompt that takes it, while last_input stays until another keyword,
// arbitrary answer or host call replaces it.
struct InputState {
    Armed next;
    std::optional<std::string> last_input;
};

InputState& state() {
    static InputState s;
    return s;
}

// Hands the armed settings to one prompt and disarms the state, whatever the outcome of that
// prompt. The explicit reset is needed because moving an Armed only copies its bits. The prompts
// check their result pointer first, so a call refused for a null pointer leaves the settings
// armed.
Armed take_initget() {
    Armed a = std::move(state().next);
    state().next = Armed{};
    return a;
}

void copy_answer(const std::string& text, char* out) {
    // A longer answer is cut to 132 bytes without any sign to the caller, so that the NUL still
    // fits.
    std::size_t n = std::min(text.size(), kAnswerBuffer - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void say(const char* text) { host::console_write(text); }

// Through ads_setvar, so that the variable belongs to the current drawing's
// session like every other the module reads.
void set_errno(short code) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = code;
    // When ads_setvar refuses, the code is written straight to the host's variable table instead,
    // so the caller can still read a reason.
    if (ads_setvar("ERRNO", &rb) != RTNORM) host::sysvar_put("ERRNO", host::VarValue::of_short(code));
}

std::optional<double> read_distance(const std::string& text) { return host::answer_distance(text); }
std::optional<double> read_angle(const std::string& text) { return host::answer_angle(text); }
std::optional<Point> read_point(const std::string& text, const double* base) { return host::answer_point(text, base); }

// LASTPOINT is where answer_point starts a relative answer when it gets no base, so storing a
// point here changes what the next "@dx,dy" means.
void remember_point(const Point& p) {
    if (host::sysvar_exists("LASTPOINT")) host::sysvar_put("LASTPOINT", host::VarValue::of_point(p[0], p[1], p[2]));
}

// One answer line, trimmed. A blank answer is refused with `refusal` and
// asked again while null answers are off (RTNONE otherwise); an armed
// keyword becomes the last input and comes back as RTKWORD with its global
// name; anything else is RTNORM with the text, for the caller to judge.
struct Answer {
    int status = RTCAN;
    std::string text;
};

Answer next_answer(const char* prompt, const Armed& armed, const char* refusal) {
    while (true) {
        auto line = host::read_input_word(prompt != nullptr ? prompt : "");
        if (!line) return {RTCAN, {}};
        std::string text{host::trim(*line)};
        if (text.empty()) {
            if ((armed.bits & RSG_NONULL) != 0) {
                say(refusal);
                continue;
            }
            return {RTNONE, {}};
        }
        // Keywords are matched before the text is parsed, so a keyword wins even where the same
        // text would also read as a number or a point.
        if (auto kw = host::match_keyword(armed.keywords, text)) {
            state().last_input = kw->global;
            return {RTKWORD, kw->global};
        }
        return {RTNORM, std::move(text)};
    }
}

// The answer loop shared by the prompts. `parse` turns a non-empty,
// non-keyword answer into a status: RTNORM with `value` set, RTERROR to
// refuse it with `invalid` (or hand it on as arbitrary input), or another
// status that ends the prompt.
template <class Parse>
int ask(const char* prompt, const Armed& armed, bool numeric_checks, const char* invalid, double& value, Parse parse) {
    while (true) {
        Answer answer = next_answer(prompt, armed, "Requires a value.\n");
        if (answer.status != RTNORM) return answer.status;
        const std::string& text = answer.text;
        int status = parse(text, value);
        // The checks see the parsed value, so a distance measured between two points is held to
        // them as a typed number is. A refused value starts the whole prompt again and is not
        // offered as arbitrary input.
        if (status == RTNORM && numeric_checks) {
            if ((armed.bits & RSG_NOZERO) != 0 && value == 0.0) {
                say("Value must be nonzero.\n");
                continue;
            }
            if ((armed.bits & RSG_NONEG) != 0 && value < 0.0) {
                say("Value must be positive.\n");
                continue;
            }
        }
        // Statuses other than RTERROR end the prompt here, among them the RTCAN of a cancelled
        // second point.
        if (status != RTERROR) return status;
        if ((armed.bits & RSG_OTHER) != 0) {
            state().last_input = text;
            return RTKWORD;
        }
        say(invalid);
    }
}

double distance(const Point& a, const Point& b) {
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}

double angle_of(const Point& a, const Point& b) {
    // atan2 answers from -pi to pi; negative results are turned by a full circle, so the direction
    // from (0,0) to (0,-1) becomes 3*pi/2 instead of -pi/2. Z plays no part.
    double r = std::atan2(b[1] - a[1], b[0] - a[0]);
    return r < 0 ? r + 2.0 * std::numbers::pi : r;
}

// Distances and angles: a number in the current units, or a point measured
// from the base (without a base, from that point to a second one asked for).
int ask_measure(const ads_point base, const char* prompt, ads_real* result, bool is_angle) {
    if (result == nullptr) return RTERROR;
    Armed armed = take_initget();
    double value = 0;
    int status = ask(
        prompt, armed, true,
        is_angle ? "Requires valid numeric angle or second point.\n" : "Requires numeric distance or second point.\n",
        value, [&](const std::string& text, double& v) {
            // A plain number is tried first and only a text that fails as one is read as a point.
            // With base (0,0,0), the point "3,4" measures as the distance 5.
            if (auto n = is_angle ? read_angle(text) : read_distance(text)) {
                v = *n;
                return RTNORM;
            }
            auto p = read_point(text, base);
            if (!p) return RTERROR;
            Point from = *p;
            if (base != nullptr) {
                from = {base[0], base[1], base[2]};
            } else {
                // This inner prompt knows nothing of the armed keywords or bits, and a blank line
                // is an invalid point here. The first point serves as base, so "@3,4" as the
                // second answer gives the distance 5.
                while (true) {
                    auto line = host::read_input_word("Second point: ");
                    if (!line) return RTCAN;
                    if (auto q = read_point(std::string(host::trim(*line)), from.data())) {
                        p = q;
                        break;
                    }
                    say("Invalid point.\n");
                }
            }
            v = is_angle ? angle_of(from, *p) : distance(from, *p);
            return RTNORM;
        });
    if (status == RTNORM) *result = value;
    return status;
}

std::optional<double> read_real(const std::string& text) {
    // Plain decimal numbers only (no feet and inches, no hex or inf).
    if (text.find_first_of("'\"/ <@,") != std::string::npos) return std::nullopt;
    double v = 0;
    if (ads_distof(text.c_str(), 2, &v) != RTNORM) return std::nullopt;
    return v;
}

}  // namespace

static int initget_body(int val, const char* kwl) {
    // Each call replaces bits and keywords together, so settings from an earlier ads_initget never
    // mix with the new ones; a null list clears the keywords.
    state().next.bits = val;
    state().next.keywords = kwl != nullptr ? host::parse_keyword_list(kwl) : std::vector<host::Keyword>{};
    return RTNORM;
}
int ads_initget(int val, const char* kwl) { return host::at_api_edge(initget_body, val, kwl); }

static int getpoint_body(const ads_point pt, const char* prompt, ads_point result) {
    if (result == nullptr) return RTERROR;
    Armed armed = take_initget();
    Point got{0, 0, 0};
    double unused = 0;
    // A point has no single number to check, so the numeric checks are off and the value slot
    // stays unused; the lambda delivers the point through `got`.
    int status = ask(prompt, armed, false, "Invalid point.\n", unused, [&](const std::string& text, double&) {
        auto p = read_point(text, pt);
        if (!p) return RTERROR;
        got = *p;
        return RTNORM;
    });
    // Only a real point reaches the caller's buffer and LASTPOINT; after a keyword, a blank answer
    // or a cancel both keep their old contents.
    if (status == RTNORM) {
        for (int i = 0; i < 3; ++i) result[i] = got[i];
        remember_point(got);
    }
    return status;
}
int ads_getpoint(const ads_point pt, const char* prompt, ads_point result) {
    return host::at_api_edge(getpoint_body, pt, prompt, result);
}

static int getcorner_body(const ads_point pt, const char* prompt, ads_point result) {
    // A corner needs the opposite point as base. The test comes before ads_getpoint takes the
    // ads_initget settings, so a refused call leaves them armed.
    if (pt == nullptr) return RTERROR;
    return ads_getpoint(pt, prompt, result);
}
int ads_getcorner(const ads_point pt, const char* prompt, ads_point result) {
    return host::at_api_edge(getcorner_body, pt, prompt, result);
}

static int getdist_body(const ads_point pt, const char* prompt, ads_real* result) {
    return ask_measure(pt, prompt, result, false);
}
int ads_getdist(const ads_point pt, const char* prompt, ads_real* result) {
    return host::at_api_edge(getdist_body, pt, prompt, result);
}

static int getangle_body(const ads_point pt, const char* prompt, ads_real* result) {
    return ask_measure(pt, prompt, result, true);
}
int ads_getangle(const ads_point pt, const char* prompt, ads_real* result) {
    return host::at_api_edge(getangle_body, pt, prompt, result);
}

static int getorient_body(const ads_point pt, const char* prompt, ads_real* result) {
    return ask_measure(pt, prompt, result, true);
}
int ads_getorient(const ads_point pt, const char* prompt, ads_real* result) {
    return host::at_api_edge(getorient_body, pt, prompt, result);
}

static int getreal_body(const char* prompt, ads_real* result) {
    if (result == nullptr) return RTERROR;
    Armed armed = take_initget();
    double value = 0;
    // The lambda only decides whether the text is a number; zero and negative values are judged
    // afterwards in `ask`, which can then ask again with the fitting message.
    int status = ask(prompt, armed, true, "Requires numeric value.\n", value, [](const std::string& text, double& v) {
        auto r = read_real(text);
        if (!r) return RTERROR;
        v = *r;
        return RTNORM;
    });
    if (status == RTNORM) *result = value;
    return status;
}
int ads_getreal(const char* prompt, ads_real* result) { return host::at_api_edge(getreal_body, prompt, result); }

static int getint_body(const char* prompt, int* result) {
    if (result == nullptr) return RTERROR;
    Armed armed = take_initget();
    double value = 0;
    int status =
        ask(prompt, armed, true, "Requires an integer value.\n", value, [](const std::string& text, double& v) {
            // text[0] is there to read because next_answer has already dealt with blank answers. A
            // sign is skipped so that the rest must be digits, and a sign alone is refused by the
            // length test.
            std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
            if (i == text.size() || text.size() > 7 || text.find_first_not_of("0123456789", i) != std::string::npos) {
                return RTERROR;
            }
            // At most seven characters get this far, so std::stol cannot overflow. "+32768" passes
            // the digit test and is refused by the 16-bit range, while "0032767" is accepted as
            // 32767.
            long n = std::stol(text);
            if (n < -32768 || n > 32767) return RTERROR;
            v = static_cast<double>(n);
            return RTNORM;
        });
    if (status == RTNORM) *result = static_cast<int>(value);
    // The value travelled through `ask` as a double, which holds every 16-bit integer exactly, so
    // the cast loses nothing.
    return status;
}
int ads_getint(const char* prompt, int* result) { return host::at_api_edge(getint_body, prompt, result); }

static int getstring_body(int cronly, const char* prompt, char* result) {
    if (result == nullptr) return RTERROR;
    // Without blanks allowed, a blank ends the answer.
    const char* shown = prompt != nullptr ? prompt : "";
    auto line = cronly != 0 ? host::read_input_line(shown) : host::read_input_word(shown);
    if (!line) return RTCAN;
    // The line is copied as the console gave it, without the trimming the other prompts do, and an
    // empty answer is a valid empty string with RTNORM.
    copy_answer(*line, result);
    return RTNORM;
}
static int getsecret_body(const char* prompt, char* result) {
    if (result == nullptr) return RTERROR;
    auto line = host::read_input_secret(prompt != nullptr ? prompt : "");
    if (!line) return RTCAN;
    // A secret is not stored in last_input, so ads_getinput cannot hand it back; the copy in
    // `result` belongs to the caller, who has to clear it.
    copy_answer(*line, result);
    std::fill(line->begin(), line->end(), '\0');
    return RTNORM;
}
int host_getsecret(const char* prompt, char* result) { return host::at_api_edge(getsecret_body, prompt, result); }

int ads_getstring(int cronly, const char* prompt, char* result) {
    return host::at_api_edge(getstring_body, cronly, prompt, result);
}

static int getkword_body(const char* prompt, char* result) {
    if (result == nullptr) return RTERROR;
    Armed armed = take_initget();
    while (true) {
        Answer answer = next_answer(prompt, armed, "Requires a keyword.\n");
        if (answer.status == RTCAN) return RTCAN;
        if (answer.status == RTNONE) {
            // The buffer is emptied so that a caller who overlooks RTNONE finds no old keyword in
            // it. A cancel, by contrast, leaves the buffer untouched.
            result[0] = '\0';
            return RTNONE;
        }
        // The keyword is itself the result of this function, so RTKWORD becomes RTNORM and the
        // global name goes to the caller; next_answer has also stored it for ads_getinput.
        if (answer.status == RTKWORD) {
            copy_answer(answer.text, result);
            return RTNORM;
        }
        const std::string& text = answer.text;
        // With RSG_OTHER any non-blank text is accepted as typed. The caller gets the same RTNORM
        // as for a keyword and must compare the text to tell them apart.
        if ((armed.bits & RSG_OTHER) != 0) {
            state().last_input = text;
            copy_answer(text, result);
            return RTNORM;
        }
        say("Invalid option keyword.\n");
    }
}
int ads_getkword(const char* prompt, char* result) { return host::at_api_edge(getkword_body, prompt, result); }

// Defined here because the state is private to this file; other host code uses it to leave a text
// for ads_getinput without running a prompt.
void host::set_input_result(std::string text) { state().last_input = std::move(text); }

static int getinput_body(char* str) {
    // Nothing has been stored before the first keyword or arbitrary answer, which is an error
    // rather than an empty text. Reading does not clear the stored text, so a second call answers
    // the same.
    if (str == nullptr || !state().last_input) return RTERROR;
    copy_answer(*state().last_input, str);
    return RTNORM;
}
int ads_getinput(char* str) { return host::at_api_edge(getinput_body, str); }

static int entsel_body(const char* str, ads_name entres, ads_point ptres) {
    if (entres == nullptr || ptres == nullptr) return RTERROR;
    Armed armed = take_initget();
    const char* prompt = str != nullptr ? str : "\nSelect object: ";
    while (true) {
        // A whole line is read, not a word, because the "H handle" form has a blank inside it.
        auto line = host::read_input_line(prompt);
        if (!line) return RTCAN;
        std::string text{host::trim(*line)};
        if (text.empty()) {
            // A blank answer and a missed pick both return RTERROR; ERRNO tells them apart, 52
            // here and 7 for an entity that was not found.
            set_errno(52);
            return RTERROR;
        }
        if (auto kw = host::match_keyword(armed.keywords, text)) {
            state().last_input = kw->global;
            return RTKWORD;
        }
        // "H handle" picks by handle (handy in scripts); a point picks there.
        if ((text[0] == 'H' || text[0] == 'h') && text.size() > 2 && text[1] == ' ') {
            if (ads_handent(std::string(host::trim(text.substr(2))).c_str(), entres) != RTNORM) {
                set_errno(7);
                return RTERROR;
            }
            // An entity picked by handle has no pick point, so the first group 10 of its data
            // stands in, or the origin when it has none. Stopping at the first keeps later group
            // 10 entries from overwriting it.
            ptres[0] = ptres[1] = ptres[2] = 0.0;
            resbuf* list = ads_entget(entres);
            for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
                if (rb->restype == 10) {
                    for (int i = 0; i < 3; ++i) ptres[i] = rb->resval.rpoint[i];
                    break;
                }
            }
            // The list from ads_entget is released here, after the point has been copied out of
            // it.
            ads_relrb(list);
            return RTNORM;
        }
        // There is no base to pass, so a relative answer starts from LASTPOINT; the picked point
        // is not stored there in turn.
        auto p = read_point(text, nullptr);
        if (!p) {
            if ((armed.bits & RSG_OTHER) != 0) {
                state().last_input = text;
                return RTKWORD;
            }
            say("Invalid point.\n");
            continue;
        }
        for (int i = 0; i < 3; ++i) ptres[i] = (*p)[i];
        ads_name ss = {0, 0};
        std::int32_t len = 0;
        // The order matters: the set's length and first entity may only be asked for once
        // ads_ssget has filled ss. When several entities lie at the point, the one at index 0 is
        // taken.
        bool hit = ads_ssget(nullptr, ptres, nullptr, nullptr, ss) == RTNORM && ads_sslength(ss, &len) == RTNORM &&
                   len > 0 && ads_ssname(ss, 0, entres) == RTNORM;
        // A set may exist even when a later step failed, so the name decides whether to free it,
        // not `hit`. Names start as zeros for this test.
        if (ss[0] != 0 || ss[1] != 0) ads_ssfree(ss);
        // On a miss ptres already holds the picked point although the status is RTERROR, and the
        // user is not asked again.
        if (!hit) {
            set_errno(7);
            return RTERROR;
        }
        return RTNORM;
    }
}
int ads_entsel(const char* str, ads_name entres, ads_point ptres) {
    return host::at_api_edge(entsel_body, str, entres, ptres);
}

static int usrbrk_body() { return host::console_take_user_break() ? 1 : 0; }
int ads_usrbrk() { return host::at_api_edge(usrbrk_body); }
