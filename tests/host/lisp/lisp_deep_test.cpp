// Values and inputs nested far deeper than any real program: printing,
// freeing, comparing and handing such values to a module work or fail with
// a message, never by exhausting the stack; so do a file that loads itself
// and a selection filter nested a million deep.
#include "host/lisp/lisp_internal.h"
#include "tests/host/commands/drawing_fixture.h"
#include "tests/host/lisp/lisp_cases.h"

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using kvtest::expect_cases;
using kvtest::LispCase;
using kvtest::shown;

using LispDeep = kvtest::LispTest;

host::LispPtr nested(int depth) {
    host::LispPtr x = host::lisp_nil();
    for (int k = 0; k < depth; ++k) x = host::lisp_list({x});
    return x;
}

TEST_F(LispDeep, DeepListsPrintCompareAndFree) {
    const LispCase cases[] = {
        {"(progn (setq x nil) (repeat 100000 (setq x (list x))) 1)", "1"},
        {"(progn (setq y nil) (repeat 100000 (setq y (list y))) (equal x y))", "T"},
        {"(progn (repeat 900000 (setq x (list x))) (setq x nil y nil) 2)", "2"},
    };
    expect_cases(cases);
    host::LispPtr deep = nested(100000);
    std::string printed = host::lisp_prin1_text(deep);
    EXPECT_EQ(printed.size(), 200003u);
    EXPECT_EQ(printed.substr(99998, 7), "((nil))");
}

TEST_F(LispDeep, DeepValuesTravelToAModuleAndBack) {
    host::LispPtr deep = nested(1000000);
    resbuf* rb = host::lisp_to_resbuf({deep, host::lisp_int(7)});
    std::size_t n = 0;
    const resbuf* last = nullptr;
    for (const resbuf* r = rb; r != nullptr; r = r->rbnext, ++n) last = r;
    EXPECT_EQ(n, 2000002u);  // a million RTLB and RTLE, the nil inside, 7
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->restype, RTSHORT);
    auto back = host::lisp_values_from_resbuf(rb);
    ads_relrb(rb);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(host::lisp_equal(back[0], deep));
}

TEST_F(LispDeep, ALongFlatListFrees) {
    EXPECT_EQ(shown("(progn (setq l nil) (repeat 1000000 (setq l (cons 1 l))) (setq l nil) 3)"), "3");
}

// A file that loads itself stops at the nesting bound with one error line;
// everything it did before stays done.
TEST_F(LispDeep, SelfLoadingFileStopsAtTheBound) {
    auto dir = std::filesystem::temp_directory_path() / ("kv_lisp_deep_self_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "self.lsp").string();
    std::ofstream(file) << "(setq n (1+ n))\n(load \"" << file << "\")\n";
    host::lisp_set_global("N", host::lisp_int(0));
    EXPECT_EQ(shown("(load \"" + file + "\")"),
              "; error: LOAD failed: files nested more than 64 deep: \"" + file + "\"");
    EXPECT_EQ(shown("n"), "64");
    EXPECT_EQ(host::lisp_load(file), std::nullopt);  // the start-up path reports the same way
    std::filesystem::remove_all(dir);
}

// Filter lists of -4 groups nested a million deep are refused; a few levels
// still select.
TEST_F(LispDeep, DeepFilterNestingIsRefused) {
    kvtest::load_current(kvtest::r12_drawing({kvtest::line("20", "0", 0, 0, 10, 0)}));
    auto op = [](const char* text) {
        resbuf* rb = ads_newrb(-4);
        rb->resval.rstring = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        std::memcpy(rb->resval.rstring, text, std::strlen(text) + 1);
        return rb;
    };
    auto build = [&](int depth) {
        resbuf* head = nullptr;
        resbuf** at = &head;
        auto add = [&](resbuf* rb) {
            *at = rb;
            at = &rb->rbnext;
        };
        for (int k = 0; k < depth; ++k) add(op("<NOT"));
        resbuf* type = ads_newrb(RTDXF0);
        type->resval.rstring = static_cast<char*>(std::malloc(5));
        std::memcpy(type->resval.rstring, "ARC", 4);
        add(type);
        for (int k = 0; k < depth; ++k) add(op("NOT>"));
        return head;
    };
    ads_name ss;
    resbuf* shallow = build(3);  // not not not ARC: the line
    EXPECT_EQ(ads_ssget("X", nullptr, nullptr, shallow, ss), RTNORM);
    ads_relrb(shallow);
    resbuf* deep = build(1000000);
    EXPECT_EQ(ads_ssget("X", nullptr, nullptr, deep, ss), RTERROR);
    ads_relrb(deep);
    EXPECT_EQ(
        shown("(progn (setq f '((0 . \"ARC\"))) (repeat 300 (setq f (append '((-4 . \"<NOT\")) f '((-4 . \"NOT>\"))))) "
              "(ssget \"X\" f))"),
        "; error: bad SSGET list value: -4 groups nested more than 256 deep");
}

}  // namespace
