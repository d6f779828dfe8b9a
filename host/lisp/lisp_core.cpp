// The interpreter: reader, printer, evaluation with dynamic scope (a
// function's parameters and locals shadow globals for the duration of the
// call, as the command-line LISP of CAD hosts does) and the special forms.
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include "ads_entities.h"
#include "ads_select.h"
#include "host/console/console.h"
#include "host/text/names.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace host {
namespace {

// Bounds two things: how deep the reader lets lists and quotes nest, and how many list evaluations
// may be open at once.
constexpr int kMaxDepth = kLispMaxDepth;  // deeper recursion is an error, not a crash

struct Interpreter {
    // Variables and functions made by DEFUN share this map, so giving a name a new value also
    // replaces its function. Keys in all three maps are upper case.
    std::map<std::string, LispPtr> globals;
    std::map<std::string, LispPtr> builtins;
    // Functions supplied from outside through lisp_define_external. They are found after a global
    // function and before a built-in.
    std::map<std::string, LispPtr> externals;
    // Open list evaluations, kept by DepthGuard and checked against kMaxDepth.
    int depth = 0;
    int entries = 0;  // nested entry points (a module calling back)
    // Zero means no limit.
    std::uint64_t work_limit = 0;
    std::uint64_t work_used = 0;
};

Interpreter& interp() {
    // One interpreter for the whole process, made on first use. Nothing here locks it, so calls
    // must not overlap between threads.
    static Interpreter i;
    return i;
}

// Counts work against the bound of the current top-level evaluation.
void charge(std::uint64_t units) {
    auto& i = interp();
    // Work outside an entry point is not counted, for example while the built-ins are called
    // directly by host code.
    if (i.work_limit == 0 || i.entries == 0) return;
    i.work_used += units;
    // The count stays above the limit after the throw, so further work fails as well until the
    // next outermost entry resets it.
    if (i.work_used > i.work_limit) throw LispError{"evaluation stopped: work limit reached"};
}

// Values are handed out as pointers to const, which is why lists and strings can be shared freely
// between variables.
LispPtr make(LispValue v) { return std::make_shared<const LispValue>(std::move(v)); }

// --- reader -----------------------------------------------------------------

struct Reader {
    // A view, not a copy: the text must outlive the reader.
    std::string_view s;
    std::size_t i = 0;

    [[noreturn]] void fail(const std::string& what) { throw LispError{what}; }

    void skip() {
        while (i < s.size()) {
            if (std::isspace(static_cast<unsigned char>(s[i]))) {
                ++i;
            } else if (s[i] == ';') {
                while (i < s.size() && s[i] != '\n') ++i;
            } else {
                break;
            }
        }
    }
    bool at_end() {
        // Skipping first matters at the end of a text: a trailing blank line or comment must not
        // count as the start of another form.
        skip();
        return i >= s.size();
    }
    static bool delimiter(char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';';
    }

    LispPtr read(int depth = 0) {
        // Each open list, quote or dotted tail adds one to depth, so hostile nesting ends in an
        // error before the C++ stack runs out.
        if (depth > kMaxDepth) fail("malformed list: nested too deeply");
        skip();
        if (i >= s.size()) fail("malformed list on input");
        char c = s[i];
        if (c == '(') {
            ++i;
            std::vector<LispPtr> items;
            while (true) {
                skip();
                // Reaching the end inside a list means that a closing parenthesis is missing, so
                // the text is refused as a whole.
                if (i >= s.size()) fail("malformed list on input");
                if (s[i] == ')') {
                    ++i;
                    return lisp_list(items);
                }
                // A dot marks a pair only after at least one item and before a delimiter: (1 . 2)
                // is a pair, while in (1 .5) the dot belongs to the number.
                if (s[i] == '.' && i + 1 < s.size() && delimiter(s[i + 1]) && !items.empty()) {
                    ++i;
                    LispPtr tail = read(depth + 1);
                    skip();
                    // Exactly one value may follow the dot, so (1 . 2 3) is refused.
                    if (i >= s.size() || s[i] != ')') fail("malformed dotted pair");
                    ++i;
                    // A tail that is itself a list simply continues this one: (1 . (2 3)) reads as
                    // (1 2 3).
                    return lisp_list(items, tail);
                }
                items.push_back(read(depth + 1));
            }
        }
        if (c == ')') {
            ++i;
            fail("extra right paren on input");
        }
        if (c == '\'') {
            ++i;
            // The short form 'x becomes the list (QUOTE x), so evaluation needs no case of its own
            // for it.
            return lisp_list({lisp_symbol("QUOTE"), read(depth + 1)});
        }
        if (c == '"') return read_string();
        // Spaces, comments, parentheses and quotes were dealt with above, so the token has at
        // least one character. atom relies on that when it looks at the first one.
        std::size_t start = i;
        while (i < s.size() && !delimiter(s[i])) ++i;
        return atom(s.substr(start, i - start));
    }

    LispPtr read_string() {
        ++i;
        std::string out;
        while (true) {
            if (i >= s.size()) fail("malformed string on input");
            char c = s[i++];
            if (c == '"') break;
            // A backslash before any other character, such as a quote or a second backslash,
            // stands for that character itself. One at the very end of the text is kept, and the
            // next pass then reports the unfinished string.
            if (c == '\\' && i < s.size()) {
                char e = s[i++];
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'e': out += '\x1b'; break;
                    default: out += e; break;
                }
            } else {
                out += c;
            }
        }
        return lisp_string(std::move(out));
    }

    static LispPtr atom(std::string_view tok) {
        std::string t(tok);
        // Steps over a sign. A lone "-" or "+" has nothing after it, so it fails both number tests
        // and becomes a symbol.
        std::size_t k = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        bool digits = k < t.size() && t.find_first_not_of("0123456789", k) == std::string::npos;
        if (digits) {
            // strtol sets errno on overflow but does not clear it on success, so an old value
            // would make a good number look too large.
            errno = 0;
            char* end = nullptr;
            long v = std::strtol(t.c_str(), &end, 10);
            if (errno == 0) return lisp_int(v);
            // Digits that do not fit in a long are kept as a real and not cut off.
            return lisp_real(std::strtod(t.c_str(), nullptr));
        }
        // Reals: digits with a point and/or an exponent; nothing else (no
        // hex, inf or nan).
        bool real_chars = k < t.size() && t.find_first_not_of("0123456789.eE+-", k) == std::string::npos &&
                          t.find_first_of("0123456789") != std::string::npos;
        if (real_chars) {
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            // The whole token must be a number. "1+" passes the character test, but strtod stops
            // at the sign, so it stays the symbol of the built-in. A value too large for a double,
            // such as 1e999, also ends up as a symbol.
            if (end != nullptr && *end == '\0' && std::isfinite(v)) return lisp_real(v);
        }
        // Upper-casing here makes names independent of case: car, Car and CAR are one symbol.
        std::string u = upper(t);
        if (u == "NIL") return lisp_nil();
        if (u == "T") return lisp_t();
        return lisp_symbol(u);
    }
};

// --- printer ----------------------------------------------------------------

std::string real_text(double v) {
    char buf[64];
    // Six significant digits are shown, so 3.14159265 prints as 3.14159; the stored value keeps
    // its full precision.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string t = buf;
    // Adds ".0" so that a whole real does not look like an integer: 3.0 formats as 3 and prints as
    // 3.0. Text with an exponent, inf or nan contains e or n and is left alone.
    if (t.find_first_of(".en") == std::string::npos) t += ".0";
    return t;
}

void print_atom(const LispValue& v, bool quote, std::string& out) {
    switch (v.kind) {
        case LispKind::Nil: out += "nil"; return;
        case LispKind::T: out += "T"; return;
        case LispKind::Int: out += std::to_string(v.integer); return;
        case LispKind::Real: out += real_text(v.real); return;
        case LispKind::String: {
            // princ writes the bare text. prin1 adds quotes and writes quotes, backslashes and
            // line breaks as escapes that read_string turns back.
            if (!quote) {
                out += v.text;
                return;
            }
            out += '"';
            for (char c : v.text) {
                if (c == '"' || c == '\\') {
                    out += '\\';
                    out += c;
                } else if (c == '\n') {
                    out += "\\n";
                } else {
                    out += c;
                }
            }
            out += '"';
            return;
        }
        case LispKind::Symbol: out += v.text; return;
        case LispKind::Ename: {
            char buf[48];
            // Only the second part of the name is shown, in hexadecimal.
            std::snprintf(buf, sizeof buf, "<Entity name: %x>", static_cast<unsigned>(v.name[1]));
            out += buf;
            return;
        }
        case LispKind::Pickset: out += "<Selection set: " + std::to_string(v.name[1]) + ">"; return;
        case LispKind::Function: out += "<Subr: " + v.text + ">"; return;
        case LispKind::Cons:
        // print takes lists apart itself and hands over only the atoms, so a Cons does not arrive
        // here. The silent value has no text on purpose.
        case LispKind::Silent: return;
    }
}

// Lists are printed with a stack of the cells still to come at each open
// level, so nesting costs no stack frames.
std::string print(const LispPtr& v, bool quote) {
    std::string out;
    // For (1 (2)) the stack holds ((2)) while 1 is printed, then nil and nil while 2 is printed;
    // each nil closes one parenthesis. The raw pointers stay good because v keeps the whole
    // structure alive.
    std::vector<const LispValue*> rest;  // per open list: the cell after the item being printed
    const LispValue* x = v.get();
    while (true) {
        while (x->kind == LispKind::Cons) {
            out += '(';
            rest.push_back(x->cdr.get());
            x = x->car.get();
        }
        print_atom(*x, quote, out);
        x = nullptr;
        while (!rest.empty() && x == nullptr) {
            const LispValue* next = rest.back();
            if (next->kind == LispKind::Cons) {
                out += ' ';
                rest.back() = next->cdr.get();
                x = next->car.get();
            } else {
                // A list that ends in something other than nil is a dotted pair, so its tail is
                // written after a dot.
                if (next->kind != LispKind::Nil) {
                    out += " . ";
                    print_atom(*next, quote, out);
                }
                out += ')';
                rest.pop_back();
            }
        }
        if (x == nullptr) return out;
    }
}

// --- evaluation ---------------------------------------------------------------

bool truthy(const LispPtr& v) { return v->kind != LispKind::Nil; }

LispPtr eval(const LispPtr& x);

LispPtr eval_body(const std::vector<LispPtr>& forms, std::size_t from) {
    // An empty body answers nil.
    LispPtr result = lisp_nil();
    for (std::size_t k = from; k < forms.size(); ++k) result = eval(forms[k]);
    return result;
}

const std::string& symbol_name(const LispPtr& v, const char* what) {
    if (v->kind != LispKind::Symbol) throw LispError{std::string("bad argument type: ") + what + ": " + print(v, true)};
    return v->text;
}

// One step of a loop or an evaluation, counted against the work bound.
void step() { charge(1); }

// A lambda call: parameters and locals shadow globals until it returns.
LispPtr apply_lambda(const LispLambda& fn, const std::vector<LispPtr>& args) {
    // Checked before anything is bound, so a call with the wrong number of arguments leaves the
    // variables untouched.
    if (args.size() != fn.params.size())
        throw LispError{args.size() < fn.params.size() ? "too few arguments" : "too many arguments"};
    auto& g = interp().globals;
    // Nullopt records that the name had no value before. Such a name is erased afterwards, since
    // setting it to nil would leave a binding that was not there.
    std::vector<std::pair<std::string, std::optional<LispPtr>>> saved;
    auto bind = [&](const std::string& name, LispPtr value) {
        auto it = g.find(name);
        saved.emplace_back(name, it == g.end() ? std::nullopt : std::optional<LispPtr>(it->second));
        g[name] = std::move(value);
    };
    for (std::size_t k = 0; k < fn.params.size(); ++k) bind(fn.params[k], args[k]);
    // Locals start as nil and are bound after the parameters, so a name listed in both places
    // hides its argument.
    for (const auto& l : fn.locals) bind(l, lisp_nil());
    auto restore = [&] {
        // Undone from last to first. A name bound twice is saved twice, and its second entry holds
        // this call's own value; going backwards leaves the outer value in place at the end.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) {
                g[it->first] = *it->second;
            } else {
                g.erase(it->first);
            }
        }
    };
    try {
        // The result is worked out while the bindings still stand. Functions called from the body
        // see them too, since there is one table for all scopes.
        LispPtr r = eval_body(fn.body, 0);
        restore();
        return r;
    } catch (...) {
        // Without this an error would leave the parameters and locals of the broken call behind as
        // global values.
        restore();
        throw;
    }
}

LispPtr make_lambda(const std::vector<LispPtr>& form, std::size_t params_at, const std::string& name) {
    // params_at is the place of the parameter list in the form: 1 for LAMBDA, 2 for DEFUN, where
    // the name comes first.
    if (form.size() <= params_at) throw LispError{"bad defun"};
    const LispPtr& plist = form[params_at];
    if (!lisp_is_list(plist)) throw LispError{"bad defun: no argument list"};
    auto fn = std::make_shared<LispLambda>();
    bool locals = false;
    for (const auto& p : lisp_items(plist)) {
        const std::string& n = symbol_name(p, "symbolp");
        // The slash divides parameters from locals: (a b / c) gives the parameters a and b and the
        // local c. It must stand alone, because a/b is read as one symbol.
        if (n == "/") {
            locals = true;
        } else if (locals) {
            fn->locals.push_back(n);
        } else {
            fn->params.push_back(n);
        }
    }
    // The body is the rest of the form and may be empty; calling such a function answers nil.
    fn->body.assign(form.begin() + static_cast<long>(params_at) + 1, form.end());
    LispValue v;
    v.kind = LispKind::Function;
    v.text = name;
    v.lambda = fn;
    return make(std::move(v));
}

// What a value names as a function: a function value, a symbol with a
// function definition, or a quoted (lambda ...) list.
LispPtr as_function(const LispPtr& fn) {
    if (fn->kind == LispKind::Function) return fn;
    if (fn->kind == LispKind::Symbol) {
        // Looked up at the time of the call, so a function passed by name follows a later
        // redefinition.
        if (LispPtr f = lisp_function(fn->text)) return f;
        throw LispError{"no function definition: " + fn->text};
    }
    if (fn->kind == LispKind::Cons && fn->car->kind == LispKind::Symbol && fn->car->text == "LAMBDA") {
        // A quoted lambda list is turned into a new function value each time it is called.
        return make_lambda(lisp_items(fn), 1, "LAMBDA");
    }
    throw LispError{"bad function: " + print(fn, true)};
}

LispPtr call_function(const LispPtr& value, const std::vector<LispPtr>& args) {
    LispPtr fn = as_function(value);
    // A function value holds either a lambda or a C++ function; one with neither is refused below.
    if (fn->lambda) return apply_lambda(*fn->lambda, args);
    if (fn->builtin) return fn->builtin(args);
    throw LispError{"bad function: " + print(fn, true)};
}

LispPtr eval_special(const std::string& op, const std::vector<LispPtr>& f, bool& handled) {
    // Set first so that each branch can simply return. The false at the end tells eval that the
    // operator is an ordinary function. Because this test comes before any lookup, a user function
    // named IF or SETQ is not reached by a call in the usual form.
    handled = true;
    if (op == "QUOTE" || op == "FUNCTION") {
        if (f.size() != 2) throw LispError{op == "QUOTE" ? "bad quote" : "bad function"};
        // The argument is returned unevaluated, which is why this cannot be a built-in: their
        // arguments are evaluated first.
        return f[1];
    }
    if (op == "SETQ") {
        // With the operator counted, complete pairs give an odd length, so an even one means a
        // name without a value.
        if (f.size() < 3 || f.size() % 2 == 0) throw LispError{"too few arguments to setq"};
        LispPtr v = lisp_nil();
        for (std::size_t k = 1; k + 1 < f.size(); k += 2) {
            const std::string& name = symbol_name(f[k], "symbolp");
            v = eval(f[k + 1]);
            // Stored before the next pair is evaluated, so (setq a 1 b (+ a 1)) gives b the value
            // 2. Inside a function this changes the local binding when the name has one, because
            // that binding occupies the same table entry.
            interp().globals[name] = v;
        }
        return v;
    }
    if (op == "IF") {
        if (f.size() < 3 || f.size() > 4) throw LispError{"bad if"};
        // Only nil counts as false; 0 and the empty string are true. Just one of the two branches
        // is evaluated.
        if (truthy(eval(f[1]))) return eval(f[2]);
        return f.size() == 4 ? eval(f[3]) : lisp_nil();
    }
    if (op == "PROGN") return eval_body(f, 1);
    if (op == "WHILE") {
        if (f.size() < 2) throw LispError{"too few arguments"};
        LispPtr r = lisp_nil();
        while (truthy(eval(f[1]))) {
            r = eval_body(f, 2);
            // Charged on each pass because evaluating an atom costs nothing: (while T) would
            // otherwise never reach the work limit.
            step();
            // A user break ends the loop as an error, so the calls around it restore their
            // variables on the way out.
            if (console_take_user_break()) throw LispError{"Function cancelled"};
        }
        return r;
    }
    if (op == "REPEAT") {
        if (f.size() < 2) throw LispError{"too few arguments"};
        LispPtr n = eval(f[1]);
        if (n->kind != LispKind::Int) throw LispError{"bad argument type: fixnump: " + print(n, true)};
        LispPtr r = lisp_nil();
        // A count of zero or less runs nothing and answers nil. The count is evaluated once, so
        // the body cannot change the number of passes.
        for (long k = 0; k < n->integer; ++k) {
            r = eval_body(f, 2);
            step();
            if (console_take_user_break()) throw LispError{"Function cancelled"};
        }
        return r;
    }
    if (op == "FOREACH") {
        if (f.size() < 3) throw LispError{"too few arguments"};
        const std::string& var = symbol_name(f[1], "symbolp");
        LispPtr list = eval(f[2]);
        if (!lisp_is_list(list)) throw LispError{"bad argument type: listp: " + print(list, true)};
        // The loop variable is bound for the loop only, as a parameter is.
        auto& g = interp().globals;
        auto it = g.find(var);
        // As in apply_lambda, nullopt means that the name was unbound and must be erased after the
        // loop.
        std::optional<LispPtr> saved = it == g.end() ? std::nullopt : std::optional<LispPtr>(it->second);
        auto restore = [&] {
            if (saved) {
                g[var] = *saved;
            } else {
                g.erase(var);
            }
        };
        LispPtr r = lisp_nil();
        try {
            // list keeps the cells alive for the whole loop, so the body may give the variable
            // that held the list a new value. A dotted tail is not visited.
            for (const LispValue* c = list.get(); c->kind == LispKind::Cons; c = c->cdr.get()) {
                g[var] = c->car;
                r = eval_body(f, 3);
                step();
            }
        } catch (...) {
            // An error in the body must not leave the loop variable changed.
            restore();
            throw;
        }
        restore();
        return r;
    }
    if (op == "COND") {
        for (std::size_t k = 1; k < f.size(); ++k) {
            // An empty clause reads as nil, so it is refused here; this also guarantees that
            // clause[0] exists below.
            if (f[k]->kind != LispKind::Cons) throw LispError{"bad cond clause"};
            auto clause = lisp_items(f[k]);
            LispPtr test = eval(clause[0]);
            // A clause with only a test answers the value of the test: (cond ((+ 1 2))) gives 3.
            // Later clauses are not evaluated.
            if (truthy(test)) return clause.size() == 1 ? test : eval_body(clause, 1);
        }
        return lisp_nil();
    }
    if (op == "AND") {
        for (std::size_t k = 1; k < f.size(); ++k) {
            // Stops at the first nil, so the arguments after it have no effect.
            if (!truthy(eval(f[k]))) return lisp_nil();
        }
        // The answer is T, not the last value, and also T without any arguments; OR likewise
        // answers T or nil.
        return lisp_t();
    }
    if (op == "OR") {
        for (std::size_t k = 1; k < f.size(); ++k) {
            if (truthy(eval(f[k]))) return lisp_t();
        }
        return lisp_nil();
    }
    if (op == "DEFUN") {
        if (f.size() < 3) throw LispError{"too few arguments to defun"};
        const std::string& name = symbol_name(f[1], "symbolp");
        // The function goes into the same table as the variables. If the name is a local of the
        // running function, the definition therefore disappears when that function returns.
        interp().globals[name] = make_lambda(f, 2, name);
        return lisp_symbol(name);
    }
    // The new function does not capture variables; names in its body are looked up when it is
    // called.
    if (op == "LAMBDA") return make_lambda(f, 1, "LAMBDA");
    handled = false;
    return nullptr;
}

struct DepthGuard {
    DepthGuard() {
        if (++interp().depth > kMaxDepth) {
            // Taken back by hand because the destructor does not run for an object whose
            // constructor throws.
            --interp().depth;
            throw LispError{"stack overflow: too deep recursion"};
        }
    }
    ~DepthGuard() { --interp().depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

LispPtr eval(const LispPtr& x) {
    switch (x->kind) {
        case LispKind::Symbol: {
            auto it = interp().globals.find(x->text);
            // A variable comes before a function of the same name. A name with neither gives nil
            // and not an error.
            if (it != interp().globals.end()) return it->second;
            // An unbound name of a built-in or a module's function is that
            // function, so (setq f car) and (type car) work.
            LispPtr fn = lisp_function(x->text);
            return fn ? fn : lisp_nil();
        }
        case LispKind::Cons: break;
        // Numbers, strings, names, functions, nil and T stand for themselves and cost neither
        // depth nor work.
        default: return x;
    }
    DepthGuard guard;
    step();
    // This copy of the item pointers keeps the form's parts alive while it runs, even if the code
    // redefines the function it belongs to. A cons has at least one item, so f[0] exists.
    const std::vector<LispPtr> f = lisp_items(x);
    LispPtr fn;
    if (f[0]->kind == LispKind::Symbol) {
        bool handled = false;
        LispPtr r = eval_special(f[0]->text, f, handled);
        if (handled) return r;
        // The function is found before its arguments are evaluated, so an unknown name is reported
        // without any side effects from them.
        fn = lisp_function(f[0]->text);
        if (!fn) throw LispError{"no function definition: " + f[0]->text};
    } else {
        // The operator may be an expression that gives a function: ((lambda (x) (* x 2)) 4)
        // answers 8.
        fn = eval(f[0]);
        if (fn->kind != LispKind::Function) throw LispError{"bad function: " + print(fn, true)};
    }
    std::vector<LispPtr> args;
    args.reserve(f.size() - 1);
    // Arguments are evaluated from left to right, each exactly once, before the call.
    for (std::size_t k = 1; k < f.size(); ++k) args.push_back(eval(f[k]));
    return call_function(fn, args);
}

void report(const LispError& e) {
    // An error marked as reported has already had its message shown, so it is not printed a second
    // time.
    if (!e.reported) console_write("; error: " + e.message + "\n");
}

// Marks a top-level entry: the work bound counts from here.
struct Entry {
    Entry() {
        // Only the outermost entry resets the count. A module that calls back into LISP goes on
        // using the budget of the evaluation that called it.
        if (interp().entries++ == 0) interp().work_used = 0;
    }
    ~Entry() { --interp().entries; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
};

}  // namespace

// --- values -------------------------------------------------------------------

LispValue::~LispValue() {
    // Values without children, such as numbers and strings, need none of the work below.
    if (!car && !cdr) return;
    // Cells this one alone holds are taken apart here, one at a time.
    std::vector<LispPtr> pending;
    auto take = [&pending](LispPtr& p) {
        // A cell held only from here is moved to the pending list, so its own destructor later
        // finds no children. Left to themselves, the cells of a long list would destroy each other
        // recursively and could use up the stack. A shared cell just loses one reference.
        if (p && p.use_count() == 1 && (p->car || p->cdr)) pending.push_back(std::move(p));
        p.reset();
    };
    take(car);
    take(cdr);
    while (!pending.empty()) {
        // Taken out before its children are added, because push_back may move the vector's
        // contents. The cell is destroyed, already empty, at the end of each pass.
        LispPtr cell = std::move(pending.back());
        pending.pop_back();
        take(cell->car);
        take(cell->cdr);
    }
}

LispPtr lisp_nil() {
    // All nils are this one value, so making one costs no allocation.
    static const LispPtr nil = make(LispValue{});
    return nil;
}
LispPtr lisp_t() {
    static const LispPtr t = [] {
        LispValue v;
        v.kind = LispKind::T;
        return make(std::move(v));
    }();
    return t;
}
LispPtr lisp_int(long n) {
    LispValue v;
    v.kind = LispKind::Int;
    v.integer = n;
    return make(std::move(v));
}
LispPtr lisp_real(double r) {
    LispValue v;
    v.kind = LispKind::Real;
    v.real = r;
    return make(std::move(v));
}
LispPtr lisp_string(std::string s) {
    // Charged by length, so building large strings counts toward the work limit even with few
    // evaluation steps.
    charge(s.size());
    LispValue v;
    v.kind = LispKind::String;
    v.text = std::move(s);
    return make(std::move(v));
}
LispPtr lisp_symbol(std::string_view name) {
    LispValue v;
    v.kind = LispKind::Symbol;
    // Upper-cased to match the keys of the interpreter's tables, whether the name comes from the
    // reader or from host code.
    v.text = upper(name);
    return make(std::move(v));
}
LispPtr lisp_cons(LispPtr car, LispPtr cdr) {
    // One unit for each cell, so a list of 1000 items costs 1000 units however it is built.
    charge(1);
    LispValue v;
    v.kind = LispKind::Cons;
    v.car = std::move(car);
    v.cdr = std::move(cdr);
    return make(std::move(v));
}
LispPtr lisp_list(const std::vector<LispPtr>& items, LispPtr tail) {
    // A null tail means a proper list that ends in nil.
    LispPtr r = tail ? std::move(tail) : lisp_nil();
    // Built from the last item to the first, because each new cell needs the finished rest of the
    // list: for 1 and 2 it makes (2), then (1 2).
    for (auto it = items.rbegin(); it != items.rend(); ++it) r = lisp_cons(*it, std::move(r));
    return r;
}
namespace {

// Selection sets LISP made, by name: every value naming one shares its owner.
struct OwnedSets {
    // Weak pointers, so that this table alone does not keep a set alive.
    std::map<std::int32_t, std::weak_ptr<const void>> by_name;
    bool exiting = false;  // the selection state may be gone: nothing to free
};

OwnedSets& owned_sets() {
    static auto* sets = new OwnedSets;  // outlives the values that name sets
    return *sets;
}

}  // namespace

LispPtr lisp_ename(const std::int32_t name[2], bool pickset) {
    LispValue v;
    v.kind = pickset ? LispKind::Pickset : LispKind::Ename;
    v.name = {name[0], name[1]};
    if (pickset) {
        auto& sets = owned_sets().by_name;
        // Finds the owner that other values naming this set already share. For a set not made
        // through lisp_owned_pickset there is none, so the value refers to the set without freeing
        // it.
        if (auto it = sets.find(name[1]); it != sets.end()) v.set_owner = it->second.lock();
    }
    return make(std::move(v));
}

LispPtr lisp_owned_pickset(const std::int32_t name[2]) {
    // Registered after the selection state was made, so it runs before that
    // state goes at exit, and values released later free nothing.
    static const bool exit_noted = (std::atexit([] { owned_sets().exiting = true; }), true);
    (void)exit_noted;
    const std::array<std::int32_t, 2> set{name[0], name[1]};
    // The pointer is null because only the deleter matters: shared_ptr runs it when the last value
    // naming the set is gone, even for a null pointer.
    std::shared_ptr<const void> owner(nullptr, [set](const void*) {
        if (owned_sets().exiting) return;
        // The table entry goes before the set is freed, so the name no longer leads to an owner if
        // it is given out again.
        owned_sets().by_name.erase(set[1]);
        ads_ssfree(set.data());
    });
    // Registered so that lisp_ename can join this owner when the same name comes back from the
    // host as a plain pair of numbers.
    owned_sets().by_name[set[1]] = owner;
    LispValue v;
    v.kind = LispKind::Pickset;
    v.name = set;
    v.set_owner = std::move(owner);
    return make(std::move(v));
}
LispPtr lisp_silent() {
    static const LispPtr s = [] {
        LispValue v;
        v.kind = LispKind::Silent;
        return make(std::move(v));
    }();
    return s;
}

bool lisp_is_list(const LispPtr& v) { return v->kind == LispKind::Nil || v->kind == LispKind::Cons; }

// Stops at limit items or at the first tail that is no cell: (1 2 . 3) gives 1 and 2, while nil or
// an atom gives an empty vector.
std::vector<LispPtr> lisp_items(const LispPtr& list, std::size_t limit) {
    std::vector<LispPtr> out;
    for (const LispValue* c = list.get(); c->kind == LispKind::Cons && out.size() < limit; c = c->cdr.get()) {
        out.push_back(c->car);
    }
    return out;
}

LispPtr lisp_builtin(std::string_view name, LispBuiltin fn) {
    LispValue v;
    v.kind = LispKind::Function;
    v.text = upper(name);
    v.builtin = std::move(fn);
    return make(std::move(v));
}

void lisp_register_builtin(std::string_view name, LispBuiltin fn) {
    interp().builtins[upper(name)] = lisp_builtin(name, std::move(fn));
}

// Neither this nor lisp_apply opens an entry or catches errors, so a LispError goes on to the
// caller and the work counts toward the evaluation under way.
LispPtr lisp_eval(const LispPtr& x) { return eval(x); }
LispPtr lisp_apply(const LispPtr& fn, const std::vector<LispPtr>& args) { return call_function(fn, args); }
bool lisp_true(const LispPtr& v) { return truthy(v); }
void lisp_charge(std::uint64_t units) { charge(units); }

// --- entry points -----------------------------------------------------------------

std::optional<std::vector<LispPtr>> lisp_read(std::string_view text, std::string* error) {
    Reader r{text};
    std::vector<LispPtr> out;
    try {
        while (!r.at_end()) out.push_back(r.read());
    } catch (const LispError& e) {
        // All or nothing: forms read before the mistake are dropped along with the rest.
        if (error != nullptr) *error = e.message;
        return std::nullopt;
    }
    return out;
}

LispPtr lisp_eval_forms(std::string_view text) {
    std::string error;
    // The whole text is read before the first form is evaluated. A missing parenthesis on the last
    // line therefore means that none of the forms run.
    auto forms = lisp_read(text, &error);
    if (!forms) throw LispError{error};
    LispPtr result = lisp_nil();
    for (const auto& f : *forms) result = eval(f);
    return result;
}

std::optional<LispPtr> lisp_eval_text(std::string_view text) {
    // Opened before the reading, so the strings and cells the reader makes are counted too.
    Entry entry;
    try {
        return lisp_eval_forms(text);
    } catch (const LispError& e) {
        report(e);
        // Definitions and values set by forms before the failing one stay in place.
        return std::nullopt;
    }
}

std::string lisp_princ_text(const LispPtr& v) { return print(v, false); }
std::string lisp_prin1_text(const LispPtr& v) { return print(v, true); }

void lisp_set_global(std::string_view name, LispPtr value) { interp().globals[upper(name)] = std::move(value); }

LispPtr lisp_get_global(std::string_view name) {
    auto it = interp().globals.find(upper(name));
    // An unset name and a name set to nil look the same to the caller.
    return it == interp().globals.end() ? lisp_nil() : it->second;
}

LispPtr lisp_function(std::string_view name) {
    // The built-ins are registered at the first lookup, once for the process. Registration must
    // not look up a function itself: entering this initialisation again while it is running is
    // undefined.
    static const bool registered = (lisp_register_builtins(), true);
    (void)registered;
    std::string n = upper(name);
    auto& i = interp();
    // A global counts only if it holds a function, so (setq car 5) does not break (car x). A
    // user's function comes before a module's, and a module's before a built-in.
    if (auto it = i.globals.find(n); it != i.globals.end() && it->second->kind == LispKind::Function) return it->second;
    if (auto it = i.externals.find(n); it != i.externals.end()) return it->second;
    if (auto it = i.builtins.find(n); it != i.builtins.end()) return it->second;
    return nullptr;
}

std::optional<LispPtr> lisp_call(std::string_view name, const std::vector<LispPtr>& args) {
    LispPtr fn = lisp_function(name);
    if (!fn) {
        // An unknown name is reported here and gives nullopt, the same result as an error inside
        // the function.
        report(LispError{"no function definition: " + upper(name)});
        return std::nullopt;
    }
    Entry entry;
    try {
        return call_function(fn, args);
    } catch (const LispError& e) {
        report(e);
        return std::nullopt;
    }
}

void lisp_define_external(std::string_view name, ExternalCall call) {
    std::string n = upper(name);
    // The wrapper keeps its own copy of the callback, so the caller's object need not live on.
    // Defining the same name again replaces the earlier function.
    interp().externals[n] = lisp_builtin(n, [n, call = std::move(call)](const std::vector<LispPtr>& args) {
        resbuf* in = lisp_to_resbuf(args);
        resbuf* out = nullptr;
        int status = call(in, &out);
        // The argument chain belongs to this wrapper and is released once the call is over,
        // whatever its status.
        ads_relrb(in);
        if (status != RTNORM) {
            // A failed call may still have set a result, so that chain is released before the
            // throw.
            ads_relrb(out);
            // RTREJ: the function failed with a message of its own.
            throw LispError{"function cancelled", status == RTREJ};
        }
        // A function that sets no result gives the silent value, which prints as nothing, unlike
        // nil.
        LispPtr r = out == nullptr ? lisp_silent() : lisp_from_resbuf(out);
        ads_relrb(out);
        return r;
    });
}

// Function values already stored in variables keep their own reference and stay callable; only the
// lookup by name ends.
void lisp_undefine_external(std::string_view name) { interp().externals.erase(upper(name)); }

void lisp_reset() {
    // The built-ins stay on purpose: lisp_function registers them just once, so clearing them here
    // would leave the interpreter without any. The work limit is kept as well.
    interp().globals.clear();
    interp().externals.clear();
    interp().depth = 0;
}

// charge reads the limit each time, so a new one also applies to an evaluation already running;
// zero removes it.
void lisp_set_work_limit(std::uint64_t units) { interp().work_limit = units; }

}  // namespace host
