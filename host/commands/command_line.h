// The host's command line: typed tokens, the registry of commands other
// parts of the host add to, and the runner that feeds a command its answers
// (from ads_command's arguments or the console), journals it as one undo
// step and writes it to the transcript.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct resbuf;

namespace host {

enum class TokenKind { String, Real, Int, Point, Name, Pickset };

// One answer to a command prompt. A string is one token and is never split
// again; the empty string is Enter.
struct Token {
    TokenKind kind = TokenKind::String;
    std::string text;
    double real = 0.0;
    long integer = 0;
    std::array<double, 3> point{0.0, 0.0, 0.0};
    bool point2d = false;
    std::array<std::int32_t, 2> name{0, 0};

    static Token str(std::string s) {
        Token t;
        t.text = std::move(s);
        return t;
    }
    static Token num(double v) {
        Token t;
        t.kind = TokenKind::Real;
        t.real = v;
        return t;
    }
    static Token integ(long v) {
        Token t;
        t.kind = TokenKind::Int;
        t.integer = v;
        return t;
    }
    static Token pt(double x, double y, double z = 0.0) {
        Token t;
        t.kind = TokenKind::Point;
        t.point = {x, y, z};
        return t;
    }
    static Token ename(std::int32_t a, std::int32_t b) {
        Token t;
        t.kind = TokenKind::Name;
        t.name = {a, b};
        return t;
    }
    static Token pickset(std::int32_t a, std::int32_t b) {
        Token t;
        t.kind = TokenKind::Pickset;
        t.name = {a, b};
        return t;
    }
    bool is_enter() const { return kind == TokenKind::String && text.empty(); }
};

// How a token is written to the transcript.
std::string token_text(const Token& t);
void append_token_text(std::string& out, const Token& t);

// The answers of one running command: its typed tokens first; when they run
// out, a console command reads further lines, while a command sent by a
// program sees Enter (so an unfinished command ends with its defaults or is
// refused).
class CommandInput {
public:
    CommandInput(std::vector<Token> tokens, bool interactive);
    // The next answer, or nullopt when the user cancelled (end of input).
    // At the console a space ends it as a line end does.
    std::optional<Token> next(std::string_view prompt);
    // The same for a prompt that takes text with spaces: at the console,
    // the rest of the line.
    std::optional<Token> next_text(std::string_view prompt);
    // Gives the last answer back (a selection ends on a token it does not
    // take, which the command then reads).
    void unread();
    bool interactive() const { return interactive_; }
    bool exhausted() const { return pos_ >= tokens_.size(); }
    // Everything answered so far, for the transcript.
    const std::vector<Token>& consumed() const { return consumed_; }
    // Each of them but the Enters implied after a program's last token.
    template <typename F>
    void each_answered(F f) const {
        for (std::size_t i = 0; i < consumed_.size(); ++i) {
            if (sources_[i] != Source::Implied) f(consumed_[i]);
        }
    }
    std::vector<Token> rest() const;

private:
    std::optional<Token> take(std::string_view prompt, bool text);

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    bool interactive_ = false;
    std::vector<Token> consumed_;
    enum class Source { List, Console, Implied };
    std::vector<Source> sources_;  // where each consumed answer came from
    std::optional<Token> pending_;
    Source pending_source_ = Source::List;
};

// A command answers RTNORM, RTERROR (refused: the runner takes back whatever
// it changed) or RTCAN (cancelled: likewise).
using CommandHandler = std::function<int(CommandInput& in)>;

struct CommandOptions {
    // Runs as one undo step (everything but UNDO itself).
    bool journaled = true;
};

// Adds or replaces a command; the name is matched case-insensitively and
// without its "_", "." and "-" prefixes.
void register_command(std::string_view name, CommandHandler handler, CommandOptions options = {});
bool command_registered(std::string_view name);
// The same without first registering the built-in commands.
bool command_registered_raw(std::string_view name);
// Upper case without "_"/"."/"-" prefixes.
std::string normalize_command_name(std::string_view name);

// Runs every command in the token list in turn (what ads_command does); the
// result of the last, or the first failure, which stops the rest.
int run_command_tokens(std::vector<Token> tokens, bool interactive = false);
// Runs one line typed at the console: the name and blank-separated answers;
// further answers are read from the console.
int run_command_line(std::string_view line);
// The name of the command that is running ("" when none).
std::string active_command();
// Whether a running command shows its reports (how many objects were found,
// how many were skipped on locked layers): always for a command the user
// typed; for one a program sent (ads_command, LISP's command), only while
// CMDECHO is not 0. Refusals are shown either way.
bool command_echo_on();

// Hooks the undo journal installs: a command step opens before a journaled
// command and closes after it (ok false: take it back).
struct CommandStepHooks {
    std::function<void(const std::string& name)> begin;
    std::function<void(bool ok)> end;
};
void set_command_step_hooks(CommandStepHooks hooks);

// What runs a LISP expression sent as a command ("(arxload \"x\")"), as the
// command prompt of a real host does; installed by the LISP interpreter.
// It answers RTNORM or RTERROR.
void set_expression_runner(std::function<int(std::string_view expression)> runner);

// Reads a point answer: a point token, or text "x,y[,z]", "@dx,dy[,dz]"
// (relative to `last`) or "[@]dist<angle", in the current units' forms.
std::optional<std::array<double, 3>> token_point(const Token& t, const std::array<double, 3>& last);
// A number, or text read as a distance in the current units.
std::optional<double> token_real(const Token& t);
// An angle in degrees: a number, or text in the current angular units.
std::optional<double> token_angle(const Token& t);
std::optional<long> token_int(const Token& t);
// Case-insensitive keyword test with the international "_" prefix ignored.
bool token_is(const Token& t, std::string_view keyword);

// Tokens from a resbuf list of ads_command arguments; false for a type the
// command line does not take.
bool tokens_from_resbuf(const resbuf* args, std::vector<Token>& out);

// Registers the commands of this folder (called once by the runner itself;
// others call register_command at their own start-up).
void register_builtin_commands();

}  // namespace host
