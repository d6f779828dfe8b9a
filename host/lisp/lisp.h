// The host's small LISP: what a command line needs (numbers, strings,
// symbols, lists, defun, setq, the control forms, arithmetic, string and
// host functions) and the functions modules register. Values are shared,
// immutable cells; a list is a chain of cons cells ending in nil, so cons
// and cdr take constant time however long the list.
#pragma once

#include "ads_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct LispValue;
using LispPtr = std::shared_ptr<const LispValue>;
using LispBuiltin = std::function<LispPtr(const std::vector<LispPtr>& args)>;

enum class LispKind { Nil, T, Int, Real, String, Symbol, Cons, Ename, Pickset, Function, Silent };

struct LispLambda {
    std::vector<std::string> params;
    std::vector<std::string> locals;
    std::vector<LispPtr> body;
};

struct LispValue {
    LispKind kind = LispKind::Nil;
    long integer = 0;
    double real = 0.0;
    std::string text;  // string contents or symbol name (upper case)
    // A cons cell's two halves. Mutable only so that the destructor can
    // take a chain apart without recursion; a value never changes once made.
    mutable LispPtr car;
    mutable LispPtr cdr;
    std::array<std::int32_t, 2> name{0, 0};
    LispBuiltin builtin;                 // a built-in or a module's function
    std::shared_ptr<LispLambda> lambda;  // a defun'd function
    // A selection set LISP made itself: freed when no value names it any more.
    std::shared_ptr<const void> set_owner;

    LispValue() = default;
    LispValue(LispValue&&) = default;
    LispValue& operator=(LispValue&&) = default;
    LispValue(const LispValue&) = delete;
    LispValue& operator=(const LispValue&) = delete;
    // Releases a long or deeply nested list with a loop, not one stack frame
    // per cell.
    ~LispValue();
};

LispPtr lisp_nil();
LispPtr lisp_t();
LispPtr lisp_int(long v);
LispPtr lisp_real(double v);
LispPtr lisp_string(std::string s);
LispPtr lisp_symbol(std::string_view name);
LispPtr lisp_list(const std::vector<LispPtr>& items, LispPtr tail = nullptr);  // tail nil by default
LispPtr lisp_cons(LispPtr car, LispPtr cdr);
LispPtr lisp_ename(const std::int32_t name[2], bool pickset = false);
// A selection set made by LISP (ssget): freed when the last value naming it
// is released, as a symbol set again releases its old value.
LispPtr lisp_owned_pickset(const std::int32_t name[2]);
LispPtr lisp_silent();  // what (princ) returns: prints nothing at the prompt

// Lists: nil or a cons cell. The items of a list in order (an improper
// list's last cdr is left out); `limit` stops early on a long list.
bool lisp_is_list(const LispPtr& v);
std::vector<LispPtr> lisp_items(const LispPtr& list, std::size_t limit = SIZE_MAX);

// Reads every expression of a text; nullopt (with a message) on a syntax error.
std::optional<std::vector<LispPtr>> lisp_read(std::string_view text, std::string* error = nullptr);

// Evaluates the expressions of a text in order. An error prints
// "; error: <message>" and answers nullopt.
std::optional<LispPtr> lisp_eval_text(std::string_view text);
// Loads a .lsp file (found like ads_findfile, or by its path); nullopt when
// it could not be read or an expression failed.
std::optional<LispPtr> lisp_load(std::string_view name);

// Printed forms: princ leaves strings bare, prin1 quotes them.
std::string lisp_princ_text(const LispPtr& v);
std::string lisp_prin1_text(const LispPtr& v);

// Global symbols.
void lisp_set_global(std::string_view name, LispPtr value);
LispPtr lisp_get_global(std::string_view name);
// The function a name calls (a defun, a built-in, or a module's function).
LispPtr lisp_function(std::string_view name);
// Calls a function by name with evaluated arguments.
std::optional<LispPtr> lisp_call(std::string_view name, const std::vector<LispPtr>& args);

// Functions registered by modules and external programs: they take and give
// result-buffer lists. `call` answers the ADS status and the result list
// (owned by the callee's side, copied here).
using ExternalCall = std::function<int(const resbuf* args, resbuf** result)>;
void lisp_define_external(std::string_view name, ExternalCall call);
void lisp_undefine_external(std::string_view name);

// Conversions between LISP values and result-buffer lists.
resbuf* lisp_to_resbuf(const std::vector<LispPtr>& values);  // caller releases with ads_relrb
LispPtr lisp_from_resbuf(const resbuf* list);                // one value (a list when several)
std::vector<LispPtr> lisp_values_from_resbuf(const resbuf* list);

// Forgets every symbol and function (a new session).
void lisp_reset();

// A bound on the work of each top-level evaluation, for running untrusted
// text: evaluation steps plus list cells and string characters made. Past
// it the evaluation fails with an error. 0 (the default) means no bound.
void lisp_set_work_limit(std::uint64_t units);

// How deep evaluation, values handed to modules and nested loads may go.
constexpr int kLispMaxDepth = 2000;
constexpr int kLispMaxLoadDepth = 64;

// An error inside evaluation; caught at the interpreter's entry points.
struct LispError {
    std::string message;
    bool reported = false;  // already printed (a module's ads_fail)
};

}  // namespace host
