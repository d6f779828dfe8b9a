// The built-in functions of the host's LISP: arithmetic, lists and strings,
// printing, and the host functions a command line needs (command, getvar,
// the unit formats, entities, tables, files, loading).
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include "ads.h"
#include "host/api/resbuf_kinds.h"
#include "host/commands/command_line.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/modules/module_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace host {

// --- argument checks ------------------------------------------------------------

void lisp_bad_type(const char* predicate, const LispPtr& v) {
    // The value is shown in its prin1 form, so a string keeps its quotes: "7" given where a number
    // is needed reads as bad argument type: numberp: "7".
    throw LispError{std::string("bad argument type: ") + predicate + ": " + lisp_prin1_text(v)};
}

// Both bounds are inclusive. Built-ins call this before they index their arguments, so a[0] up to
// a[lo - 1] exist afterwards.
void lisp_arity(const std::vector<LispPtr>& a, std::size_t lo, std::size_t hi) {
    if (a.size() < lo) throw LispError{"too few arguments"};
    if (a.size() > hi) throw LispError{"too many arguments"};
}

double lisp_number(const LispPtr& v) {
    if (v->kind == LispKind::Int) return static_cast<double>(v->integer);
    if (v->kind == LispKind::Real) return v->real;
    // lisp_bad_type throws on every path, so control does not run off the end without a value. Nil
    // is refused here too; it does not count as 0.
    lisp_bad_type("numberp", v);
}

long lisp_fixnum(const LispPtr& v) {
    // A real is refused even when it is whole: 2 passes, 2.0 does not.
    if (v->kind != LispKind::Int) lisp_bad_type("fixnump", v);
    return v->integer;
}

const std::string& lisp_str(const LispPtr& v) {
    if (v->kind != LispKind::String) lisp_bad_type("stringp", v);
    // The reference points into the value itself, so it is good only while some LispPtr still
    // holds that value.
    return v->text;
}

void lisp_ename_arg(const LispPtr& v, ads_name out) {
    // A selection set also carries a two-part name but has its own kind, so it is refused here.
    if (v->kind != LispKind::Ename) lisp_bad_type("lentityp", v);
    out[0] = v->name[0];
    out[1] = v->name[1];
}

bool lisp_point(const LispPtr& v, ads_point out, bool* is3d) {
    // Four is one more than the longest point. A long list is therefore recognised as no point
    // without being copied whole.
    auto items = lisp_items(v, 4);
    if (v->kind != LispKind::Cons || items.size() < 2 || items.size() > 3) return false;
    // Set before the loop so that a two-number point gets a z of 0: (1 2) fills out with 1, 2, 0.
    // When the answer is false, out may already be partly written and must not be used.
    out[2] = 0.0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k]->kind != LispKind::Int && items[k]->kind != LispKind::Real) return false;
        out[k] = lisp_number(items[k]);
    }
    if (is3d != nullptr) *is3d = items.size() == 3;
    return true;
}

LispPtr lisp_point_value(const double* p, int n) {
    std::vector<LispPtr> items;
    // Each coordinate becomes a real, so a point that went in as (1 2) comes back as (1.0 2.0).
    for (int k = 0; k < n; ++k) items.push_back(lisp_real(p[k]));
    return lisp_list(items);
}

namespace {

using Args = std::vector<LispPtr>;

[[noreturn]] void bad(const char* predicate, const LispPtr& v) { lisp_bad_type(predicate, v); }
void arity(const Args& a, std::size_t lo, std::size_t hi) { lisp_arity(a, lo, hi); }
bool is_number(const LispPtr& v) { return v->kind == LispKind::Int || v->kind == LispKind::Real; }
double num(const LispPtr& v) { return lisp_number(v); }
long integer(const LispPtr& v) { return lisp_fixnum(v); }
const std::string& str(const LispPtr& v) { return lisp_str(v); }
bool as_point(const LispPtr& v, ads_point out, bool* is3d = nullptr) { return lisp_point(v, out, is3d); }
LispPtr point_value(const double* p, int n = 3) { return lisp_point_value(p, n); }

// --- arithmetic ---------------------------------------------------------------

LispPtr arith(const Args& a, char op) {
    // With no operands the product is 1 and the other three operations answer 0.
    if (a.empty()) return lisp_int(op == '*' ? 1 : 0);
    // One real among the operands makes the whole calculation real: (/ 7 2) is 3 but (/ 7 2.0) is
    // 3.5.
    bool all_int = std::all_of(a.begin(), a.end(), [](const LispPtr& v) { return v->kind == LispKind::Int; });
    for (const auto& v : a) num(v);  // type check
    if (all_int) {
        // The first operand is the starting value, so a single operand comes back unchanged for +,
        // * and /; minus negates it on the next line, and (- 5) is -5.
        long acc = a[0]->integer;
        if (a.size() == 1 && op == '-') return lisp_int(-acc);
        for (std::size_t k = 1; k < a.size(); ++k) {
            long b = a[k]->integer;
            long r = 0;
            bool overflow = false;
            switch (op) {
                // Signed overflow is undefined in C++, so these compiler functions do the sum and
                // report whether it fitted, instead of the code testing the result afterwards.
                case '+': overflow = __builtin_add_overflow(acc, b, &r); break;
                case '-': overflow = __builtin_sub_overflow(acc, b, &r); break;
                case '*': overflow = __builtin_mul_overflow(acc, b, &r); break;
                default:
                    if (b == 0) throw LispError{"divide by zero"};
                    // The smallest long divided by -1 is the one quotient that does not fit in a
                    // long, and the division itself would be undefined.
                    if (acc == std::numeric_limits<long>::min() && b == -1) {
                        overflow = true;
                    } else {
                        // Integer division drops the fraction toward zero: (/ -7 2) is -3.
                        r = acc / b;
                    }
            }
            // On overflow the whole calculation starts again from the first operand with reals;
            // the integer steps done so far are thrown away. No Int is left in the new list, so
            // the nested call takes the real path and cannot come back here.
            if (overflow) {
                Args reals;
                for (const auto& v : a) reals.push_back(lisp_real(num(v)));
                return arith(reals, op);
            }
            acc = r;
        }
        return lisp_int(acc);
    }
    double acc = num(a[0]);
    if (a.size() == 1 && op == '-') return lisp_real(-acc);
    for (std::size_t k = 1; k < a.size(); ++k) {
        double b = num(a[k]);
        switch (op) {
            case '+': acc += b; break;
            case '-': acc -= b; break;
            case '*': acc *= b; break;
            default:
                // Checked here as well as for integers, so a real division by zero is a LISP error
                // and not an infinity.
                if (b == 0.0) throw LispError{"divide by zero"};
                acc /= b;
        }
    }
    return lisp_real(acc);
}

// The codes 0 to 5 stand for =, /=, <, >, <= and >=, in the order register_all passes them. A new
// code needs a branch in both chains below, since the last branch of each takes whatever is left.
LispPtr compare(const Args& a, int which) {
    arity(a, 1, 1000);
    // Only neighbours are compared: (< 1 3 2) tests 1 < 3, then 3 < 2, and answers nil, while (/=
    // 1 2 1) is T because no two neighbours are equal. A single argument forms no pair and gives T
    // whatever its kind.
    for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        bool ok = false;
        // Two strings compare by character code, so "B" comes before "a". A string next to a
        // number falls to the other branch, where num throws.
        if (a[k]->kind == LispKind::String && a[k + 1]->kind == LispKind::String) {
            int c = a[k]->text.compare(a[k + 1]->text);
            ok = which == 0   ? c == 0
                 : which == 1 ? c != 0
                 : which == 2 ? c < 0
                 : which == 3 ? c > 0
                 : which == 4 ? c <= 0
                              : c >= 0;
        } else {
            double x = num(a[k]), y = num(a[k + 1]);
            ok = which == 0   ? x == y
                 : which == 1 ? x != y
                 : which == 2 ? x < y
                 : which == 3 ? x > y
                 : which == 4 ? x <= y
                              : x >= y;
        }
        // The first failing pair ends the test, so arguments after it are not checked for type.
        if (!ok) return lisp_nil();
    }
    return lisp_t();
}

// --- printing -----------------------------------------------------------------

LispPtr print_fn(const Args& a, bool quote, const char* before, const char* after) {
    arity(a, 0, 2);
    // A print call without arguments writes nothing and returns the silent value, which the
    // printer turns into no text at all.
    if (a.empty()) return lisp_silent();
    console_write(before);
    console_write(quote ? lisp_prin1_text(a[0]) : lisp_princ_text(a[0]));
    console_write(after);
    // The argument itself is returned, not its text, so a print call can sit inside a larger
    // expression without changing its result.
    return a[0];
}

// --- host calls -----------------------------------------------------------------

struct Rb {
    resbuf* list = nullptr;
    ~Rb() { ads_relrb(list); }
};

// Turns a status into a LISP answer: RTNORM gives the value, and cancel, error or a keyword status
// all give nil.
LispPtr get_status(int status, LispPtr value) { return status == RTNORM ? std::move(value) : lisp_nil(); }

std::vector<Token> command_tokens(const Args& a) {
    std::vector<Token> tokens;
    for (const auto& v : a) {
        ads_point p;
        bool is3d = false;
        switch (v->kind) {
            case LispKind::String: tokens.push_back(Token::str(v->text)); break;
            case LispKind::Int: tokens.push_back(Token::integ(v->integer)); break;
            case LispKind::Real: tokens.push_back(Token::num(v->real)); break;
            case LispKind::Ename: tokens.push_back(Token::ename(v->name[0], v->name[1])); break;
            case LispKind::Pickset: tokens.push_back(Token::pickset(v->name[0], v->name[1])); break;
            // Nil becomes the same token as an empty string, so (command nil) and (command "")
            // hand the runner the same input.
            case LispKind::Nil: tokens.push_back(Token::str("")); break;
            default:
                // Of the remaining kinds only a list of two or three numbers gets through; T,
                // symbols, functions and other lists throw. Tokens are built before the command
                // starts, so a bad argument means that nothing is run.
                if (!as_point(v, p, &is3d)) bad("command argument", v);
                tokens.push_back(Token::pt(p[0], p[1], p[2]));
                // The token carries three coordinates either way, so this flag is what tells (1 2)
                // from (1 2 0).
                tokens.back().point2d = !is3d;
        }
    }
    return tokens;
}

LispPtr lisp_getvar(const Args& a) {
    arity(a, 1, 1);
    resbuf rb{};
    // An unknown variable gives nil here, while lisp_setvar throws when the host refuses a value.
    if (ads_getvar(str(a[0]).c_str(), &rb) != RTNORM) return lisp_nil();
    switch (rb.restype) {
        case RTSHORT: return lisp_int(rb.resval.rint);
        case RTLONG: return lisp_int(rb.resval.rlong);
        case RTREAL: return lisp_real(rb.resval.rreal);
        // The kind of the answer decides the length of the list: two numbers for RTPOINT, three
        // for RT3DPOINT.
        case RTPOINT: return point_value(rb.resval.rpoint, 2);
        case RT3DPOINT: return point_value(rb.resval.rpoint, 3);
        case RTSTR: {
            // The text is copied before the buffer is freed. A string answer belongs to the
            // caller, so leaving out the free would leak on each read of a string variable; free
            // accepts a null pointer.
            std::string s = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
            std::free(rb.resval.rstring);
            return lisp_string(std::move(s));
        }
        default: return lisp_nil();
    }
}

LispPtr lisp_setvar(const Args& a) {
    arity(a, 2, 2);
    resbuf rb{};
    ads_point p;
    bool is3d = false;
    // Declared outside the branches because rb may point into it until ads_setvar has returned.
    std::string s;
    if (a[1]->kind == LispKind::Int) {
        // As a long, so that a value out of a variable's 16 bits is refused, not cut.
        rb.restype = RTLONG;
        // Clamping comes before the narrowing cast, so 5000000000 becomes 2147483647, which is
        // still too large for a 16-bit variable. A plain cast would keep the low bits and could
        // produce a small value that is accepted.
        rb.resval.rlong = static_cast<std::int32_t>(std::clamp<long long>(
            a[1]->integer, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    } else if (a[1]->kind == LispKind::Real) {
        rb.restype = RTREAL;
        rb.resval.rreal = a[1]->real;
    } else if (a[1]->kind == LispKind::String) {
        s = a[1]->text;
        rb.restype = RTSTR;
        rb.resval.rstring = s.data();
    } else if (as_point(a[1], p, &is3d)) {
        rb.restype = is3d ? RT3DPOINT : RTPOINT;
        std::memcpy(rb.resval.rpoint, p, sizeof p);
    } else {
        // Nil, T, symbols, names and lists that are no point end here, before the host is asked.
        bad("setvar value", a[1]);
    }
    if (ads_setvar(str(a[0]).c_str(), &rb) != RTNORM)
        throw LispError{"AutoCAD variable setting rejected: " + str(a[0])};
    // The answer is the value as given, not as the variable may have stored it.
    return a[1];
}

void copy_name(const LispPtr& v, ads_name out) { lisp_ename_arg(v, out); }

// A file the LISP is asked to load: found like ads_findfile (with ".lsp"
// added when the name has no extension).
std::optional<std::filesystem::path> lisp_file(const std::string& name) { return find_file(name, ".lsp"); }

// Nested loads (a file that loads itself, or a ring of files) stop at a
// bound instead of exhausting the stack.
int& load_depth() {
    // One counter serves both LoadGuard and lisp_load, so loads started by the host and loads
    // started by LISP add up.
    static int depth = 0;
    return depth;
}

struct LoadGuard {
    explicit LoadGuard(const std::string& name) {
        // The test comes before the count is raised. A constructor that throws gets no destructor
        // call, so raising first would leave the count one too high for good.
        if (load_depth() >= kLispMaxLoadDepth) {
            throw LispError{"LOAD failed: files nested more than " + std::to_string(kLispMaxLoadDepth) + " deep: \"" +
                            name + "\""};
        }
        ++load_depth();
    }
    ~LoadGuard() { --load_depth(); }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;
};

std::optional<std::string> read_lisp_file(const std::string& name) {
    auto file = lisp_file(name);
    if (!file) return std::nullopt;
    // Binary mode keeps the bytes as they are. The reader skips a carriage return as white space,
    // so files with either kind of line end can be read.
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file loaded from LISP: nullopt when it cannot be read; an error inside
// it goes on to the expression that called load.
std::optional<LispPtr> load_file(const std::string& name) {
    auto text = read_lisp_file(name);
    if (!text) return std::nullopt;
    // Taken only after the file was read, so a missing file gives nullopt even at the deepest
    // level. The guard lasts until the last form is evaluated and also lowers the count when a
    // form throws.
    LoadGuard guard(name);
    return lisp_eval_forms(*text);
}

void register_all() {
    // Names go through lisp_register_builtin, which upper-cases them and replaces an earlier entry
    // of the same name.
    auto reg = [](const char* name, LispBuiltin fn) { lisp_register_builtin(name, std::move(fn)); };
    reg("+", [](const Args& a) { return arith(a, '+'); });
    reg("-", [](const Args& a) { return arith(a, '-'); });
    reg("*", [](const Args& a) { return arith(a, '*'); });
    reg("/", [](const Args& a) { return arith(a, '/'); });
    reg("1+", [](const Args& a) {
        arity(a, 1, 1);
        // Going through arith keeps its rules: a real stays real, and an integer at the upper
        // limit turns into a real instead of wrapping.
        return arith({a[0], lisp_int(1)}, '+');
    });
    reg("1-", [](const Args& a) {
        arity(a, 1, 1);
        return arith({a[0], lisp_int(1)}, '-');
    });
    reg("ABS", [](const Args& a) {
        arity(a, 1, 1);
        // The smallest long has no positive counterpart in a long, so it takes the real branch. A
        // value that is no number also goes there and is refused by num.
        return a[0]->kind == LispKind::Int && a[0]->integer != std::numeric_limits<long>::min()
                   ? lisp_int(std::labs(a[0]->integer))
                   : lisp_real(std::fabs(num(a[0])));
    });
    reg("=", [](const Args& a) { return compare(a, 0); });
    reg("/=", [](const Args& a) { return compare(a, 1); });
    reg("<", [](const Args& a) { return compare(a, 2); });
    reg(">", [](const Args& a) { return compare(a, 3); });
    reg("<=", [](const Args& a) { return compare(a, 4); });
    reg(">=", [](const Args& a) { return compare(a, 5); });
    reg("NOT", [](const Args& a) {
        arity(a, 1, 1);
        return lisp_true(a[0]) ? lisp_nil() : lisp_t();
    });
    reg("NULL", [](const Args& a) {
        arity(a, 1, 1);
        return lisp_true(a[0]) ? lisp_nil() : lisp_t();
    });
    reg("EQ", [](const Args& a) {
        arity(a, 2, 2);
        // Reading the same number or symbol twice makes two separate values, so these kinds are
        // compared by content. Strings and lists are EQ only when both arguments are the very same
        // value.
        bool same = a[0].get() == a[1].get() || ((a[0]->kind == LispKind::Symbol || is_number(a[0]) ||
                                                  a[0]->kind == LispKind::Nil || a[0]->kind == LispKind::T) &&
                                                 lisp_equal(a[0], a[1]));
        return same ? lisp_t() : lisp_nil();
    });
    reg("STRCAT", [](const Args& a) {
        std::size_t size = 0;
        // The first pass checks each argument's type and adds up the lengths, so nothing is built
        // when one of them is not a string.
        for (const auto& v : a) size += str(v).size();
        // Charged before the memory is reserved, so a join that would pass the work limit stops
        // here. lisp_string charges the finished text again.
        lisp_charge(size);
        std::string out;
        out.reserve(size);
        for (const auto& v : a) out += str(v);
        return lisp_string(std::move(out));
    });
    reg("STRLEN", [](const Args& a) {
        long n = 0;
        // Lengths are in bytes, so a character that takes two bytes counts as 2. Several strings
        // are added up, and no argument gives 0.
        for (const auto& v : a) n += static_cast<long>(str(v).size());
        return lisp_int(n);
    });
    reg("SUBSTR", [](const Args& a) {
        arity(a, 2, 3);
        const std::string& s = str(a[0]);
        long start = integer(a[1]);
        // Positions start at 1, so 0 and negative starts are errors: (substr "abcd" 2 2) is "bc".
        if (start < 1) throw LispError{"bad argument type: positive fixnum " + std::to_string(start)};
        // Without a length the whole string's size is used; substr cuts it off at the end of the
        // text.
        long len = a.size() == 3 ? integer(a[2]) : static_cast<long>(s.size());
        if (len < 0) throw LispError{"bad argument type: positive fixnum " + std::to_string(len)};
        // A start past the end answers an empty string. Without this test substr would throw
        // std::out_of_range for most such starts, which the LispError handlers do not catch.
        if (static_cast<std::size_t>(start - 1) >= s.size()) return lisp_string("");
        return lisp_string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
    });
    reg("STRCASE", [](const Args& a) {
        arity(a, 1, 2);
        std::string s = str(a[0]);
        bool lower = a.size() == 2 && lisp_true(a[1]);
        // The casts to unsigned char matter: a byte above 127 can be negative as a plain char, and
        // passing that to tolower or toupper is undefined.
        for (auto& c : s)
            c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c))
                                        : std::toupper(static_cast<unsigned char>(c)));
        return lisp_string(std::move(s));
    });
    reg("ITOA", [](const Args& a) {
        arity(a, 1, 1);
        return lisp_string(std::to_string(integer(a[0])));
    });
    reg("ATOI", [](const Args& a) {
        arity(a, 1, 1);
        // Reads the leading digits and ignores the rest: "12abc" gives 12, and text without a
        // number gives 0.
        return lisp_int(std::strtol(str(a[0]).c_str(), nullptr, 10));
    });
    reg("ATOF", [](const Args& a) {
        arity(a, 1, 1);
        double v = 0;
        // The status is not looked at, so unlike DISTOF this always answers a real and not nil.
        ads_distof(str(a[0]).c_str(), 2, &v);
        return lisp_real(v);
    });
    reg("RTOS", [](const Args& a) {
        arity(a, 1, 3);
        char buf[64];
        // In this and the next conversions -1 marks a unit or precision the caller left out, which
        // leaves the choice to the host call.
        int unit = a.size() > 1 ? static_cast<int>(integer(a[1])) : -1;
        int prec = a.size() > 2 ? static_cast<int>(integer(a[2])) : -1;
        if (ads_rtos(num(a[0]), unit, prec, buf) != RTNORM) return lisp_nil();
        return lisp_string(buf);
    });
    reg("ANGTOS", [](const Args& a) {
        arity(a, 1, 3);
        char buf[64];
        int unit = a.size() > 1 ? static_cast<int>(integer(a[1])) : -1;
        int prec = a.size() > 2 ? static_cast<int>(integer(a[2])) : -1;
        if (ads_angtos(num(a[0]), unit, prec, buf) != RTNORM) return lisp_nil();
        return lisp_string(buf);
    });
    reg("DISTOF", [](const Args& a) {
        arity(a, 1, 2);
        double v = 0;
        int unit = a.size() > 1 ? static_cast<int>(integer(a[1])) : -1;
        int status = ads_distof(str(a[0]).c_str(), unit, &v);
        return get_status(status, lisp_real(v));
    });
    reg("ANGTOF", [](const Args& a) {
        arity(a, 1, 2);
        double v = 0;
        int unit = a.size() > 1 ? static_cast<int>(integer(a[1])) : -1;
        int status = ads_angtof(str(a[0]).c_str(), unit, &v);
        return get_status(status, lisp_real(v));
    });
    reg("PRINC", [](const Args& a) { return print_fn(a, false, "", ""); });
    reg("PRIN1", [](const Args& a) { return print_fn(a, true, "", ""); });
    // The line break comes before the value and a space after it, so each PRINT starts a new line
    // and leaves the cursor behind the value.
    reg("PRINT", [](const Args& a) { return print_fn(a, true, "\n", " "); });
    reg("TERPRI", [](const Args&) {
        console_write("\n");
        return lisp_nil();
    });
    reg("PROMPT", [](const Args& a) {
        arity(a, 1, 1);
        console_write(str(a[0]));
        return lisp_nil();
    });
    reg("ALERT", [](const Args& a) {
        arity(a, 1, 1);
        ads_alert(str(a[0]).c_str());
        return lisp_nil();
    });
    reg("EVAL", [](const Args& a) {
        arity(a, 1, 1);
        // The argument was already evaluated once on the way in, so this is the second round:
        // (eval '(+ 1 2)) receives the list and answers 3.
        return lisp_eval(a[0]);
    });
    reg("COMMAND", [](const Args& a) {
        if (a.empty()) return lisp_nil();
        // Remembered so that the last transcript line is shown only if this command added one.
        // Otherwise an older message could be repeated, or back() called on an empty transcript.
        const std::size_t before = transcript().size();
        if (run_command_tokens(command_tokens(a), false) != RTNORM && transcript().size() > before) {
            // The runner logged why (an unknown name, *Invalid*, *Cancel*);
            // the user sees it too before (command) answers nil.
            console_write(transcript().back() + "\n");
        }
        return lisp_nil();
    });
    reg("GETVAR", lisp_getvar);
    reg("SETVAR", lisp_setvar);
    reg("GRDRAW", [](const Args& a) {
        arity(a, 3, 4);
        ads_point p1, p2;
        if (!as_point(a[0], p1)) bad("2D/3D point", a[0]);
        if (!as_point(a[1], p2)) bad("2D/3D point", a[1]);
        ads_grdraw(p1, p2, static_cast<int>(integer(a[2])), a.size() > 3 ? static_cast<int>(integer(a[3])) : 0);
        return lisp_nil();
    });
    reg("REDRAW", [](const Args& a) {
        arity(a, 0, 2);
        ads_name n = {0, 0};
        if (!a.empty()) copy_name(a[0], n);
        // Without an argument the name pointer is null, not a zero name, and the mode is 1 unless
        // a second argument gives another.
        ads_redraw(a.empty() ? nullptr : n, a.size() > 1 ? static_cast<int>(integer(a[1])) : 1);
        return lisp_nil();
    });
    reg("ENTLAST", [](const Args&) {
        ads_name n;
        if (ads_entlast(n) != RTNORM) return lisp_nil();
        return lisp_ename(n);
    });
    reg("ENTNEXT", [](const Args& a) {
        arity(a, 0, 1);
        ads_name from = {0, 0}, n;
        if (!a.empty()) copy_name(a[0], from);
        // A null name asks for the first entity of the drawing; a given name asks for the one
        // after it. Nil therefore marks the end when a script walks through the drawing.
        if (ads_entnext(a.empty() ? nullptr : from, n) != RTNORM) return lisp_nil();
        return lisp_ename(n);
    });
    reg("ENTGET", [](const Args& a) {
        arity(a, 1, 2);
        ads_name n;
        copy_name(a[0], n);
        Rb list;
        if (a.size() == 2) {
            // The application list is needed only during the call, so its owner lives in this
            // block and is released before the entity data is converted.
            Rb apps{lisp_to_resbuf(lisp_items(a[1]))};
            list.list = ads_entgetx(n, apps.list);
        } else {
            list.list = ads_entget(n);
        }
        if (list.list == nullptr) return lisp_nil();
        // The LISP list is built before list goes out of scope and releases the chain it is built
        // from.
        return lisp_group_list(list.list);
    });
    reg("TBLSEARCH", [](const Args& a) {
        arity(a, 2, 3);
        Rb list{ads_tblsearch(str(a[0]).c_str(), str(a[1]).c_str(), a.size() > 2 && lisp_true(a[2]) ? 1 : 0)};
        if (list.list == nullptr) return lisp_nil();
        return lisp_group_list(list.list);
    });
    reg("FINDFILE", [](const Args& a) {
        arity(a, 1, 1);
        char found[512];
        if (ads_findfile(str(a[0]).c_str(), found) != RTNORM) return lisp_nil();
        return lisp_string(found);
    });
    reg("LOAD", [](const Args& a) {
        arity(a, 1, 2);
        auto result = load_file(str(a[0]));
        if (!result) {
            // The second argument is the answer only when the file cannot be read; it does not
            // catch errors raised inside the file. It was evaluated before LOAD began, like any
            // other argument.
            if (a.size() == 2) return a[1];
            throw LispError{"LOAD failed: \"" + str(a[0]) + "\""};
        }
        return *result;
    });
    reg("ARXLOAD", [](const Args& a) {
        arity(a, 1, 2);
        std::string message;
        if (load_module(str(a[0]), &message) != RTNORM) {
            // A second argument replaces the error with a quiet answer, and the message is then
            // dropped. ARXUNLOAD, XLOAD and XUNLOAD follow the same pattern.
            if (a.size() == 2) return a[1];
            throw LispError{"ARXLOAD failed: " + message};
        }
        return a[0];
    });
    reg("ARXUNLOAD", [](const Args& a) {
        arity(a, 1, 2);
        std::string message;
        if (unload_module(str(a[0]), &message) != RTNORM) {
            if (a.size() == 2) return a[1];
            throw LispError{"ARXUNLOAD failed: " + message};
        }
        return a[0];
    });
    reg("XLOAD", [](const Args& a) {
        arity(a, 1, 2);
        std::string message;
        if (start_external_program(str(a[0]), &message) != RTNORM) {
            if (a.size() == 2) return a[1];
            throw LispError{"XLOAD failed: " + message};
        }
        return a[0];
    });
    reg("XUNLOAD", [](const Args& a) {
        arity(a, 1, 2);
        std::string message;
        if (stop_external_program(str(a[0]), &message) != RTNORM) {
            if (a.size() == 2) return a[1];
            throw LispError{"XUNLOAD failed: " + message};
        }
        return a[0];
    });
    reg("INITGET", [](const Args& a) {
        int bits = 0;
        std::string kw;
        // Arguments are told apart by kind, not by position, so (initget "Yes No") and (initget 1
        // "Yes No") both work. Other kinds are ignored, and the last of each kind wins.
        for (const auto& v : a) {
            if (v->kind == LispKind::Int) bits = static_cast<int>(v->integer);
            if (v->kind == LispKind::String) kw = v->text;
        }
        ads_initget(bits, kw.empty() ? nullptr : kw.c_str());
        return lisp_nil();
    });
    reg("GETSTRING", [](const Args& a) {
        char buf[133];
        // A string in first place is the prompt and not the flag, so (getstring "Name: ") does not
        // switch blanks on.
        bool blanks = !a.empty() && a[0]->kind != LispKind::String && lisp_true(a[0]);
        std::string prompt = !a.empty() && a.back()->kind == LispKind::String ? a.back()->text : "";
        int status = ads_getstring(blanks ? 1 : 0, prompt.c_str(), buf);
        return get_status(status, lisp_string(buf));
    });
    reg("GETKWORD", [](const Args& a) {
        char buf[133];
        std::string prompt = !a.empty() ? str(a[0]) : "";
        int status = ads_getkword(prompt.c_str(), buf);
        return get_status(status, lisp_string(buf));
    });
    reg("GETINT", [](const Args& a) {
        int v = 0;
        std::string prompt = !a.empty() ? str(a[0]) : "";
        int status = ads_getint(prompt.c_str(), &v);
        return get_status(status, lisp_int(v));
    });
    reg("GETREAL", [](const Args& a) {
        double v = 0;
        std::string prompt = !a.empty() ? str(a[0]) : "";
        int status = ads_getreal(prompt.c_str(), &v);
        return get_status(status, lisp_real(v));
    });
    reg("GETPOINT", [](const Args& a) {
        ads_point base, p;
        // A prompt in first place is no point, so (getpoint "Pick: ") leaves has_base false and
        // base is not passed on. The prompt is taken from the last argument for the same reason.
        bool has_base = !a.empty() && as_point(a[0], base);
        std::string prompt = !a.empty() && a.back()->kind == LispKind::String ? a.back()->text : "";
        int status = ads_getpoint(has_base ? base : nullptr, prompt.c_str(), p);
        return get_status(status, point_value(p));
    });
    reg("GETDIST", [](const Args& a) {
        ads_point base;
        double v = 0;
        bool has_base = !a.empty() && as_point(a[0], base);
        std::string prompt = !a.empty() && a.back()->kind == LispKind::String ? a.back()->text : "";
        int status = ads_getdist(has_base ? base : nullptr, prompt.c_str(), &v);
        return get_status(status, lisp_real(v));
    });
    reg("ACAD_COLORDLG", [](const Args& a) {
        arity(a, 1, 2);
        long current = integer(a[0]);
        std::string prompt = "Colour number (1-255)";
        // The current number is shown for 0 to 256, but an empty answer keeps it only from 1 to
        // 255; with 0 or 256 an empty line brings the message and the question again.
        if (current >= 0 && current <= 256) prompt += " <" + std::to_string(current) + ">";
        prompt += ": ";
        while (true) {
            auto line = read_input_line(prompt);
            // No line to read means no choice can come any more, so the loop ends with nil instead
            // of asking forever.
            if (!line) return lisp_nil();
            std::string t = *line;
            // On a line of blanks the search returns npos, so erase clears the string. In the next
            // line npos + 1 wraps to 0, which is harmless on the empty text.
            t.erase(0, t.find_first_not_of(" \t"));
            t.erase(t.find_last_not_of(" \t") + 1);
            if (t.empty() && current >= 1 && current <= 255) return lisp_int(current);
            char* end = nullptr;
            long c = std::strtol(t.c_str(), &end, 10);
            // The end check refuses text with something after the number, such as "12x", which
            // strtol alone would read as 12.
            if (!t.empty() && end != nullptr && *end == '\0' && c >= 1 && c <= 255) return lisp_int(c);
            console_write("Requires an integer between 1 and 255.\n");
        }
    });
}

}  // namespace

void lisp_register_builtins() {
    // These go in first, so a name registered again by the list or entity functions below would
    // replace the one from here.
    register_all();
    // Gives the host a way to evaluate an expression without depending on the interpreter.
    // lisp_eval_text has already printed the error when it returns nullopt, so only the status is
    // passed on.
    set_expression_runner([](std::string_view text) { return lisp_eval_text(text) ? RTNORM : RTERROR; });
    lisp_register_list_builtins();
    lisp_register_entity_builtins();
}

std::optional<LispPtr> lisp_load(std::string_view name) {
    auto text = read_lisp_file(std::string(name));
    if (!text) return std::nullopt;
    // Counts as one level, so LOAD calls inside the file start from there. lisp_eval_text turns a
    // LispError into nullopt instead of letting it through, so the count is lowered after a failed
    // file too.
    ++load_depth();
    auto result = lisp_eval_text(*text);
    --load_depth();
    return result;
}

}  // namespace host
