// The command runner: resolves names, feeds answers, journals each command
// as one undo step and records it in the transcript.
#include "host/commands/command_line.h"

#include "ads_command.h"
#include "host/api/api_edge.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/console/transcript.h"
#include "host/input/answer_values.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <numbers>
#include <string>

namespace host {
namespace {

// Commands arrive as tokens: ads_cmd and ads_command convert a program's arguments,
// run_command_line splits a typed line, and all of them end in run_command_tokens. That loop takes
// the first token as a name, wraps the others in a CommandInput and lets run_one call the handler;
// answers the handler leaves over begin the next command. CommandInput serves the list first, then
// the console or, for a program, an implied Enter. Handlers, undo hooks and the stack of running
// commands sit in one shared RunnerState. The token_ functions let handlers read an answer as a
// point, number, angle or keyword.
struct Registered {
    CommandHandler handler;
    CommandOptions options;
};

struct RunnerState {
    std::map<std::string, Registered> commands;
    CommandStepHooks hooks;
    std::vector<std::string> active;  // nested commands (a handler may run another)
    bool sent_by_program = false;     // the outermost running command's origin
};

// The state is built on first use, so a registration made during static initialisation finds it
// ready.
RunnerState& runner() {
    static RunnerState s;
    return s;
}

// The static's initialiser makes the registration happen once. Nothing called from
// register_builtin_commands may come back here, because re-entering a static's initialiser while
// it runs is undefined; command_registered_raw is the lookup that avoids this.
void ensure_builtins() {
    static bool done = [] {
        register_builtin_commands();
        return true;
    }();
    (void)done;
}

// Runs one command whose name token is `name_token`; answers come from `in`.
std::function<int(std::string_view)>& expression_runner() {
    // Empty until set_expression_runner is called, so run_one tests it before the call.
    static std::function<int(std::string_view)> run;
    return run;
}

int run_one(const Token& name_token, CommandInput& in) {
    auto& r = runner();
    // An expression bypasses the command table: it opens no undo step, is not listed as active and
    // takes no answers from `in`. Without a runner it falls through to the lookup like any other
    // name.
    if (name_token.kind == TokenKind::String && !name_token.text.empty() && name_token.text[0] == '(' &&
        expression_runner()) {
        transcript_append("Command: " + name_token.text);
        return expression_runner()(name_token.text);
    }
    const std::string shown = name_token.kind == TokenKind::String ? name_token.text : token_text(name_token);
    // A token that is not text gets an empty name, which the test below reports as unknown.
    const std::string name = name_token.kind == TokenKind::String ? normalize_command_name(name_token.text) : "";
    auto it = r.commands.find(name);
    if (name.empty() || it == r.commands.end()) {
        transcript_append("Command: " + shown);
        transcript_append("Unknown command \"" + shown + "\".");
        return RTERROR;
    }
    Registered cmd = it->second;  // a handler may re-register commands
    // Only the outermost command opens an undo step, so whatever a nested command changes belongs
    // to the step of the command that ran it. The value is fixed before the push below, because
    // `active` is no longer empty afterwards.
    const bool journaled = cmd.options.journaled && r.active.empty();
    // Set only for the outermost command: a nested one inherits the origin, whatever its own input
    // is.
    if (r.active.empty()) r.sent_by_program = !in.interactive();
    r.active.push_back(name);
    if (journaled && r.hooks.begin) r.hooks.begin(name);
    // Stays RTERROR when the handler throws, so an exception counts as a failure for the undo hook
    // and the caller.
    int rc = RTERROR;
    // A failing command never takes the host down; the user learns why it
    // failed.
    std::string failure;
    try {
        rc = cmd.handler(in);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unexpected error";
    }
    const bool ok = rc == RTNORM;
    // Exceptions were caught above, so a throwing handler also gets here: its step is closed as
    // failed and its name leaves the stack.
    if (journaled && r.hooks.end) r.hooks.end(ok);
    r.active.pop_back();
    std::string line;
    // Room for the usual line at once: a program's command has a dozen
    // short answers.
    line.reserve(64 + 16 * in.consumed().size());
    // The line is written after the handler has run, because only then is it known which answers
    // it took.
    line += "Command: ";
    line += shown;
    in.each_answered([&line](const Token& t) {
        line += ' ';
        append_token_text(line, t);
    });
    transcript_append(line);
    if (!failure.empty()) console_write(name + " failed: " + failure + "\n");
    if (!ok) console_write(rc == RTCAN ? "*Cancel*\n" : "*Invalid*\n");
    return ok ? RTNORM : rc;
}

}  // namespace

std::string token_text(const Token& t) {
    std::string out;
    append_token_text(out, t);
    return out;
}

namespace {

// A number in lower-case hexadecimal, as "%x" writes it.
void append_hex(std::string& out, std::uint32_t v) {
    char digits[8];
    std::size_t n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 0xFu];
        v >>= 4;
    } while (v != 0);
    while (n > 0) out += digits[--n];
}

}  // namespace

void append_token_text(std::string& out, const Token& t) {
    switch (t.kind) {
        case TokenKind::String:
            out += '"';
            out += t.text;
            out += '"';
            return;
        case TokenKind::Real: out += format_real(t.real); return;
        case TokenKind::Int: out += std::to_string(t.integer); return;
        case TokenKind::Point:
            out += '(';
            out += format_real(t.point[0]);
            out += ',';
            out += format_real(t.point[1]);
            // A point given with two coordinates is shown with two; its stored Z is not printed.
            if (!t.point2d) {
                out += ',';
                out += format_real(t.point[2]);
            }
            out += ')';
            return;
        case TokenKind::Name:
            // Every command a program sends with an entity is written to
            // the transcript so: without a formatted print each time.
            out += "<Entity name: ";
            // The cast makes a negative half print as its 32-bit pattern, so -1 appears as
            // ffffffff.
            append_hex(out, static_cast<std::uint32_t>(t.name[0]));
            out += ' ';
            append_hex(out, static_cast<std::uint32_t>(t.name[1]));
            out += '>';
            return;
        case TokenKind::Pickset:
            out += "<Selection set: ";
            out += std::to_string(t.name[1]);
            out += '>';
            return;
    }
}

CommandInput::CommandInput(std::vector<Token> tokens, bool interactive)
    : tokens_(std::move(tokens)), interactive_(interactive) {
    // A program's command takes most of its answers from the list it came
    // with (and one more when the list runs out).
    consumed_.reserve(tokens_.size() + 1);
    sources_.reserve(tokens_.size() + 1);
}

std::optional<Token> CommandInput::next(std::string_view prompt) { return take(prompt, false); }

std::optional<Token> CommandInput::next_text(std::string_view prompt) { return take(prompt, true); }

// The order is a put-back answer, the list, then an implied Enter or the console. Each answer is
// pushed to consumed_ and its origin to sources_ together; unread() pops both and depends on their
// equal length.
std::optional<Token> CommandInput::take(std::string_view prompt, bool text) {
    if (pending_) {
        Token t = std::move(*pending_);
        pending_.reset();
        consumed_.push_back(t);
        // The original source is restored, so the same answer can be put back again.
        sources_.push_back(pending_source_);
        return t;
    }
    if (pos_ < tokens_.size()) {
        consumed_.push_back(tokens_[pos_]);
        sources_.push_back(Source::List);
        return tokens_[pos_++];
    }
    // A program's command never gets nullopt: once its list is used up, each further question is
    // answered with Enter. A handler loop that repeats a question until the answer is valid
    // therefore needs another way out, which ask_again provides.
    if (!interactive_) {
        consumed_.push_back(Token::str(""));
        sources_.push_back(Source::Implied);
        return consumed_.back();
    }
    auto line = text ? read_input_line(prompt) : read_input_word(prompt);
    // No line means a cancel or the end of input. Nothing is recorded, so an unread() now would
    // put back the answer before it.
    if (!line) return std::nullopt;
    Token t = Token::str(std::string(host::trim(*line)));
    consumed_.push_back(t);
    sources_.push_back(Source::Console);
    return t;
}

// Puts the latest answer back and removes it from the record. A list answer is still in tokens_,
// so stepping pos_ back is enough; any other goes to pending_, which holds one answer at a time.
void CommandInput::unread() {
    if (consumed_.empty()) return;
    Token t = std::move(consumed_.back());
    consumed_.pop_back();
    const Source source = sources_.back();
    sources_.pop_back();
    if (source == Source::List) {
        --pos_;
    } else {
        pending_ = std::move(t);
        pending_source_ = source;
    }
}

std::vector<Token> CommandInput::rest() const {
    std::vector<Token> out;
    // A put-back answer comes ahead of the unused list. An implied Enter was never sent by the
    // caller, so it is not passed on.
    if (pending_ && pending_source_ != Source::Implied) out.push_back(*pending_);
    for (std::size_t i = pos_; i < tokens_.size(); ++i) out.push_back(tokens_[i]);
    return out;
}

// A second registration under the same normalized name replaces the first.
void register_command(std::string_view name, CommandHandler handler, CommandOptions options) {
    runner().commands[normalize_command_name(name)] = Registered{std::move(handler), options};
}

bool command_registered(std::string_view name) {
    ensure_builtins();
    return runner().commands.count(normalize_command_name(name)) != 0;
}

// Looks only at what is registered so far and does not trigger the built-ins, so it may be used
// while they are being registered.
bool command_registered_raw(std::string_view name) {
    return runner().commands.count(normalize_command_name(name)) != 0;
}

std::string normalize_command_name(std::string_view name) {
    // "_" (international name), "." (built-in, not redefined) and "-" (the
    // form without a dialog, which is the only form here) may each come
    // once, in any order.
    bool underscore = false, dot = false, dash = false;
    // "_.-layer" loses all three marks and gives "LAYER". "__line" loses one underscore and keeps
    // the other, so it is looked up as "_LINE".
    while (!name.empty()) {
        if (name.front() == '_' && !underscore)
            underscore = true;
        else if (name.front() == '.' && !dot)
            dot = true;
        else if (name.front() == '-' && !dash)
            dash = true;
        else
            break;
        name.remove_prefix(1);
    }
    return upper(name);
}

void set_expression_runner(std::function<int(std::string_view)> run) { expression_runner() = std::move(run); }

// Runs the commands in the list one after another. With `interactive` a command short of answers
// asks the console; otherwise it gets Enter. A list that is empty or holds only Enters returns
// RTNORM.
int run_command_tokens(std::vector<Token> tokens, bool interactive) {
    ensure_builtins();
    if (tokens.empty()) return RTNORM;
    int rc = RTNORM;
    std::vector<Token> rest = std::move(tokens);
    while (!rest.empty()) {
        const Token name = std::move(rest.front());
        rest.erase(rest.begin());
        if (name.is_enter()) continue;  // Enter at "Command:" does nothing here
        // `rest` is moved from here and must be refilled from in.rest() before the loop tests it
        // again.
        CommandInput in(std::move(rest), interactive);
        rc = run_one(name, in);
        // The first failure drops the remaining tokens: they may be answers meant for the failed
        // command and would otherwise run as command names.
        if (rc != RTNORM) return rc;
        rest = in.rest();
    }
    return rc;
}

// Splits at spaces and tabs. Several blanks in a row yield no empty word, so a line cannot contain
// an Enter; answers it lacks are asked for at the console.
int run_command_line(std::string_view line) {
    std::vector<Token> tokens;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) tokens.push_back(Token::str(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) tokens.push_back(Token::str(word));
    if (tokens.empty()) return RTNORM;
    return run_command_tokens(std::move(tokens), true);
}

std::string active_command() {
    const auto& a = runner().active;
    return a.empty() ? std::string{} : a.back();
}

// CMDECHO counts only while a command sent by a program is running. With no command active, or one
// started interactively, echo stays on whatever the variable says.
bool command_echo_on() {
    const auto& r = runner();
    return r.active.empty() || !r.sent_by_program || sysvar_short("CMDECHO", 1) != 0;
}

void set_command_step_hooks(CommandStepHooks hooks) { runner().hooks = std::move(hooks); }

// A Point token is returned as it is and only text is read with the help of `last`. A plain number
// is not a point.
std::optional<std::array<double, 3>> token_point(const Token& t, const std::array<double, 3>& last) {
    if (t.kind == TokenKind::Point) return t.point;
    if (t.kind != TokenKind::String) return std::nullopt;
    return answer_point(t.text, last.data());
}

std::optional<double> token_real(const Token& t) {
    switch (t.kind) {
        case TokenKind::Real: return t.real;
        case TokenKind::Int: return static_cast<double>(t.integer);
        case TokenKind::String: return answer_distance(host::trim(t.text));
        default: return std::nullopt;
    }
}

// Text is read in radians and converted, so pi/2 gives 90. A number token is taken as degrees
// already and passes unchanged.
std::optional<double> token_angle(const Token& t) {
    if (t.kind == TokenKind::String) {
        if (auto radians = answer_angle(host::trim(t.text))) return *radians * 180.0 / std::numbers::pi;
        return std::nullopt;
    }
    return token_real(t);
}

std::optional<long> token_int(const Token& t) {
    if (t.kind == TokenKind::Int) return t.integer;
    if (t.kind == TokenKind::Real) {
        // Whole values only: 3.0 gives 3 and 3.5 is refused. The size limit keeps the cast in
        // range where long has 32 bits, and a NaN fails the first comparison.
        if (t.real == std::floor(t.real) && std::fabs(t.real) < 2147483647.0) return static_cast<long>(t.real);
        return std::nullopt;
    }
    if (t.kind == TokenKind::String) {
        std::string s{host::trim(t.text)};
        // strtol would turn empty text into 0 with nothing left over, which the check below would
        // accept.
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        // Leftover characters refuse the answer, so "12x" is not read as 12.
        if (*end != '\0') return std::nullopt;
        return v;
    }
    return std::nullopt;
}

// One leading underscore is ignored, so "_YES" matches "YES". The whole word has to match; an
// abbreviation needs its own call, as cmd_block does for "Y".
bool token_is(const Token& t, std::string_view keyword) {
    if (t.kind != TokenKind::String) return false;
    std::string_view s = t.text;
    if (!s.empty() && s.front() == '_') s.remove_prefix(1);
    return same_name(s, keyword);
}

}  // namespace host

namespace {

bool token_from_item(const resbuf* rb, std::vector<host::Token>& out) {
    using host::Token;
    switch (rb->restype) {
        // A null string becomes an empty answer, the same token that stands for an implied Enter.
        case RTSTR: out.push_back(Token::str(rb->resval.rstring ? rb->resval.rstring : "")); return true;
        case RTREAL:
        case RTANG:
        case RTORINT: out.push_back(Token::num(rb->resval.rreal)); return true;
        case RTSHORT: out.push_back(Token::integ(rb->resval.rint)); return true;
        case RTLONG: out.push_back(Token::integ(rb->resval.rlong)); return true;
        case RTPOINT: {
            // Z is set to 0 without reading the third coordinate, and point2d records that only
            // two were given.
            Token t = Token::pt(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
            t.point2d = true;
            out.push_back(t);
            return true;
        }
        case RT3DPOINT:
            out.push_back(Token::pt(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
            return true;
        case RTENAME: out.push_back(Token::ename(rb->resval.rlname[0], rb->resval.rlname[1])); return true;
        case RTPICKS: out.push_back(Token::pickset(rb->resval.rlname[0], rb->resval.rlname[1])); return true;
        default: return false;
    }
}

}  // namespace

namespace host {

// The list ends at its last link or at an RTNONE or 0 item. An item of another kind returns false
// and leaves the tokens read so far in `out`, so the caller has to discard them.
bool tokens_from_resbuf(const resbuf* args, std::vector<Token>& out) {
    for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTNONE || rb->restype == 0) break;
        if (!token_from_item(rb, out)) return false;
    }
    return true;
}

}  // namespace host

static int cmd_body(const resbuf* args) {
    std::vector<host::Token> tokens;
    if (!host::tokens_from_resbuf(args, tokens)) return RTERROR;
    // Not interactive: answers missing from the list count as Enter instead of being asked for at
    // the console.
    return host::run_command_tokens(std::move(tokens), false);
}
int ads_cmd(const resbuf* args) { return host::at_api_edge(cmd_body, args); }

// Reads the same type codes as token_from_item, but from variable arguments; a type added to one
// belongs in the other too. Tokens are only collected here, so one bad argument means that no
// command runs.
static int command_body(int rtype, va_list ap) {
    std::vector<host::Token> tokens;
    tokens.reserve(16);  // a program's command and its answers, mostly
    bool ok = true;
    // Only RTNONE or 0 ends the list. A caller that leaves it out makes va_arg read past its
    // arguments.
    for (int type = rtype; type != RTNONE && type != 0; type = va_arg(ap, int)) {
        using host::Token;
        switch (type) {
            case RTSTR: {
                const char* s = va_arg(ap, const char*);
                tokens.push_back(Token::str(s ? s : ""));
                break;
            }
            case RTREAL:
            case RTANG:
            case RTORINT: tokens.push_back(Token::num(va_arg(ap, double))); break;
            // Read as int because a short is promoted to int when passed through "...".
            case RTSHORT: tokens.push_back(Token::integ(va_arg(ap, int))); break;
            case RTLONG: tokens.push_back(Token::integ(va_arg(ap, std::int32_t))); break;
            case RTPOINT:
            case RT3DPOINT: {
                const double* p = va_arg(ap, const double*);
                if (p == nullptr) {
                    // This break leaves only the switch; the test of `ok` after it ends the loop.
                    ok = false;
                    break;
                }
                Token t = Token::pt(p[0], p[1], type == RT3DPOINT ? p[2] : 0.0);
                t.point2d = type == RTPOINT;
                tokens.push_back(t);
                break;
            }
            case RTENAME:
            case RTPICKS: {
                const std::int32_t* n = va_arg(ap, const std::int32_t*);
                if (n == nullptr) {
                    ok = false;
                    break;
                }
                tokens.push_back(type == RTENAME ? Token::ename(n[0], n[1]) : Token::pickset(n[0], n[1]));
                break;
            }
            // The size of an unknown type's value is not known, so the arguments after it cannot
            // be found and reading has to stop.
            default: ok = false; break;
        }
        if (!ok) break;
    }
    if (!ok) return RTERROR;
    return host::run_command_tokens(std::move(tokens), false);
}
int ads_command(int rtype, ...) {
    va_list ap;
    va_start(ap, rtype);
    // The first type code is a named parameter and not part of `ap`, so it is passed separately.
    // va_end follows in this function because va_start was called here.
    const int status = host::at_api_edge(command_body, rtype, ap);
    va_end(ap);
    return status;
}
