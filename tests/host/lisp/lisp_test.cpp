// The command-line LISP: evaluation rules, dynamic scope of defun locals,
// errors that are reported instead of crashing, host functions, load, and
// the conversion of values to result buffers and back.
#include "host/lisp/lisp.h"
#include "ads.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace {

using kvtest::eval;

// The empty case is tested first because back() on an empty container is undefined.
std::string last_line() { return host::transcript().empty() ? "" : host::transcript().back(); }

// Each test starts its own session, but all evaluations within one test share it, so variables and
// functions set by one are seen by the next.
class Lisp : public ::testing::Test {
protected:
    void SetUp() override { kvtest::start_lisp_session(); }
};

// Later rows use a = 5 and b = 10 from the setq row, so the order of the table matters.
TEST_F(Lisp, EvaluatesExpressions) {
    // Integers divide to an integer, (/ 7 2) being 3, until one operand is real. substr counts
    // from 1: four characters from the third of "koravista" are "ravi", and a start past the end
    // gives an empty string. In rtos and distof, mode 4 is feet and inches, so 14.75 is 1'-2 3/4".
    const std::pair<const char*, const char*> cases[] = {
        {"(+ 1 2 3)", "6"},
        {"(+ 1 2.5)", "3.5"},
        {"(/ 7 2)", "3"},
        {"(/ 7 2.0)", "3.5"},
        {"(- 5)", "-5"},
        {"(* 2 (- 10 4))", "12"},
        {"(setq a 5 b (* a 2))", "10"},
        {"(if (> b a) \"big\" \"small\")", "\"big\""},
        {"(if nil 1)", "nil"},
        {"(cond ((= a 4) 'four) ((= a 5) 'five))", "FIVE"},
        {"(and 1 nil)", "nil"},
        {"(or nil 2)", "T"},
        {"(not nil)", "T"},
        {"(strcat \"ab\" \"cd\")", "\"abcd\""},
        {"(substr \"koravista\" 3 4)", "\"ravi\""},
        {"(substr \"abc\" 9)", "\"\""},
        {"(strlen \"abc\")", "3"},
        {"(strcase \"MiXed\" T)", "\"mixed\""},
        {"(list 1 \"a\" 'b)", "(1 \"a\" B)"},
        {"(cons 1 2)", "(1 . 2)"},
        {"(cons 1 '(2 3))", "(1 2 3)"},
        {"(car (cdr '(1 2 3)))", "2"},
        {"(nth 2 '(a b c))", "C"},
        {"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"},
        {"(progn (setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s)", "10"},
        {"(rtos 14.75 4 2)", "\"1'-2 3/4\\\"\""},
        {"(distof \"1'-6\\\"\" 4)", "18.0"},
        {"(angtos (/ pi 4) 0 2)", "<error>"},  // pi is not predefined here: (/ nil 4)
        {"(angtos 0.785398163397448 0 2)", "\"45.00\""},
        {"(itoa (atoi \"42\"))", "\"42\""},
        {"(equal '(1 (2 \"x\")) '(1 (2 \"x\")))", "T"},
        {"; just a comment\n 7", "7"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(eval(text), expected) << text;
}

// Parameters and the names after the slash are bound for the call only and put back when it ends,
// whether it returns or fails.
TEST_F(Lisp, DefunLocalsShadowAndComeBack) {
    eval("(setq x 1 tmp \"outer\")");
    eval("(defun f (x / tmp) (setq tmp (* x 10)) (+ tmp x))");
    // x is 4 and tmp becomes 40 inside the call, hence 44, while the outer x and tmp keep their
    // values.
    EXPECT_EQ(eval("(f 4)"), "44");
    EXPECT_EQ(eval("x"), "1");
    EXPECT_EQ(eval("tmp"), "\"outer\"");
    eval("(defun fact (n) (if (< n 2) 1 (* n (fact (1- n)))))");
    // Each level multiplies by its own n after the inner call has returned, so a wrong restore of
    // n would spoil the product.
    EXPECT_EQ(eval("(fact 10)"), "3628800");
    // An error inside a call still restores the caller's bindings.
    eval("(defun bad (x) (/ x 0))");
    EXPECT_EQ(eval("(bad 3)"), "<error>");
    EXPECT_EQ(eval("x"), "1");
    // f has one parameter; tmp stands after the slash and is a local, so a second argument has no
    // place to go.
    EXPECT_EQ(eval("(f 1 2)"), "<error>");
    EXPECT_EQ(last_line(), "; error: too many arguments");
}

TEST_F(Lisp, BadInputIsAnErrorNotACrash) {
    // The last row holds two forms in one text, the definition and the call that recurses without
    // end.
    const std::pair<const char*, const char*> cases[] = {
        {"(+ 1", "malformed list on input"},
        {")", "extra right paren on input"},
        {"(\"abc", "malformed string on input"},
        {"(undefined-fn 1)", "no function definition: UNDEFINED-FN"},
        {"(+ 1 \"a\")", "bad argument type: numberp: \"a\""},
        {"(/ 1 0)", "divide by zero"},
        {"(substr \"abc\" 0)", "bad argument type: positive fixnum 0"},
        {"(defun loop (n) (loop n)) (loop 1)", "stack overflow: too deep recursion"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(eval(text), "<error>") << text;
        // eval answers the same "<error>" for any failure, so the reason is read from the last
        // transcript line.
        EXPECT_EQ(last_line(), std::string("; error: ") + message) << text;
    }
    std::string deep(100000, '(');
    EXPECT_EQ(eval(deep), "<error>");                             // nesting beyond the reader's limit
    // Twice the largest 64-bit integer does not fit, so the product is a real, printed with six
    // significant digits.
    EXPECT_EQ(eval("(* 9223372036854775807 2)"), "1.84467e+19");  // overflow goes to reals
}

TEST_F(Lisp, HostFunctions) {
    EXPECT_EQ(eval("(setvar \"LUNITS\" 4)"), "4");
    EXPECT_EQ(eval("(getvar \"lunits\")"), "4");
    // With LUNITS set to 4 above, rtos without a mode must give the same text as with mode 4.
    EXPECT_EQ(eval("(rtos 14.75)"), eval("(rtos 14.75 4)"));
    EXPECT_EQ(eval("(princ \"shown\")"), "\"shown\"");
    // princ leaves its line open; the newline ends it so that it can be read as the last line.
    host::console_write("\n");
    EXPECT_EQ(last_line(), "shown");
    EXPECT_EQ(eval("(princ)"), "");  // prints nothing at the prompt
    // One line for each prompt below; the T lets getstring keep the blank in "answer text".
    host::console_add_script_lines({"answer text", "17"});
    EXPECT_EQ(eval("(getstring T \"Say: \")"), "\"answer text\"");
    EXPECT_EQ(eval("(getint \"N: \")"), "17");
}

TEST_F(Lisp, LoadRunsAFileFoundOnTheSearchPath) {
    const kvtest::TempDir dir;
    std::filesystem::create_directories(dir / "C" / "SUPPORT");
    // Drive paths are looked up below this root, so C:\SUPPORT stands for the C/SUPPORT directory
    // made above.
    host::set_root(dir.path());
    host::set_support_path({"C:\\SUPPORT"});
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "C" / "SUPPORT" / "Aliases.lsp")
        << "(defun c:zz () (princ \"zz ran\") (princ))\n(setq loaded 1)\n";
    // The name is given without extension and in other letter case than the file's. The result is
    // the value of the file's last form, the setq.
    EXPECT_EQ(eval("(load \"aliases\")"), "1");
    EXPECT_TRUE(host::lisp_function("C:ZZ"));
    EXPECT_EQ(eval("(load \"missing\")"), "<error>");
    EXPECT_EQ(last_line(), "; error: LOAD failed: \"missing\"");
    // A second argument is returned in place of the error when the file is not found.
    EXPECT_EQ(eval("(load \"missing\" 'none)"), "NONE");
    // The search path outlives the session object of this test, so it is emptied for the tests
    // that follow.
    host::set_support_path({});
}

TEST_F(Lisp, ValuesTravelAsResultBuffersAndBack) {
    auto forms = host::lisp_read("(1 2.5 \"s\" (1.0 2.0 3.0) (1.0 2.0) (a (b . 7)) nil T 70000)");
    ASSERT_TRUE(forms);
    // The items go over one by one, so the outer list itself adds no RTLB and RTLE.
    const auto items = host::lisp_items((*forms)[0]);
    resbuf* rb = host::lisp_to_resbuf(items);
    std::vector<short> types;
    for (const resbuf* r = rb; r != nullptr; r = r->rbnext) types.push_back(r->restype);
    // Lists of three or two reals become points instead of bracketed lists, symbols become
    // strings, and 70000 needs RTLONG because it does not fit 16 bits.
    const std::vector<short> expected = {RTSHORT, RTREAL, RTSTR,   RT3DPOINT, RTPOINT, RTLB,  RTSTR, RTLB,
                                         RTSTR,   RTDOTE, RTSHORT, RTLE,      RTLE,    RTNIL, RTT,   RTLONG};
    EXPECT_EQ(types, expected);
    // The values are built before the chain is released, and must not depend on it afterwards.
    auto back = host::lisp_values_from_resbuf(rb);
    ads_relrb(rb);
    ASSERT_EQ(back.size(), items.size());
    // The trip does not keep symbols: a and b come back as the strings "A" and "B", while nil and
    // T return as themselves.
    EXPECT_EQ(host::lisp_prin1_text(host::lisp_list(back)),
              "(1 2.5 \"s\" (1.0 2.0 3.0) (1.0 2.0) (\"A\" (\"B\" . 7)) nil T 70000)");
}

}  // namespace
