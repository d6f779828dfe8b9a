// The list functions: cons cells and dotted lists, the c*r forms, walks
// over lists, functions that take functions, type tests, and the error a
// wrong argument gives.
#include "tests/host/lisp/lisp_cases.h"

namespace {

using kvtest::expect_cases;
using kvtest::LispCase;

using LispLists = kvtest::LispTest;

// Symbols are read in upper case, so 'a prints as A. The parts of nil are nil, which lets code
// step past the end of a proper list, while taking a part of any other atom is an error.
TEST_F(LispLists, ConsCellsAndTheirParts) {
    // An error names the value at which the walk failed, not the argument of the call: (caddr '(1
    // . 2)) takes the first cdr, gets 2, and fails on that 2.
    const LispCase cases[] = {
        {"(cons 1 2)", "(1 . 2)"},
        {"(cons 1 '(2 3))", "(1 2 3)"},
        {"(cons '(1) nil)", "((1))"},
        {"'(1 2 . 3)", "(1 2 . 3)"},
        {"(car '((a . b) c))", "(A . B)"},
        {"(cdr '(a . b))", "B"},
        {"(cdr '(a b . c))", "(B . C)"},
        {"(car nil)", "nil"},
        {"(cdr nil)", "nil"},
        {"(cadr '(1 2 3))", "2"},
        {"(caddr '(1 2 3))", "3"},
        {"(caar '((1 2) 3))", "1"},
        {"(cdar '((1 2) 3))", "(2)"},
        {"(cddr '(1 2 3))", "(3)"},
        {"(cadddr '(1 2 3 4))", "4"},
        {"(cddddr '(1 2 3 4 5))", "(5)"},
        {"(caadr '(1 (2 3)))", "2"},
        {"(car 5)", "; error: bad argument type: consp: 5"},
        {"(cdr \"x\")", "; error: bad argument type: consp: \"x\""},
        {"(caddr '(1 . 2))", "; error: bad argument type: consp: 2"},
        {"(cons 1)", "; error: too few arguments"},
    };
    expect_cases(cases);
}

// A position outside the list is no error for nth, which answers nil for -1 as well as 5; a
// position of the wrong type is one.
TEST_F(LispLists, WalksOverLists) {
    // assoc steps over elements that are not lists, such as the 2 before (1 . x). subst goes into
    // sublists and the dotted tail too, so (a b (b c) . b) changes in three places. The third
    // argument of equal is a tolerance: 1.0 and 1.05 differ by 0.05, within 0.1, while a
    // difference of 0.01 is too much for 0.001.
    const LispCase cases[] = {
        {"(length '(1 2 3))", "3"},
        {"(length nil)", "0"},
        {"(length '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        {"(length 5)", "; error: bad argument type: listp: 5"},
        {"(nth 0 '(a b))", "A"},
        {"(nth 1 '(a b))", "B"},
        {"(nth 5 '(a b))", "nil"},
        {"(nth -1 '(a b))", "nil"},
        {"(nth \"1\" '(a))", "; error: bad argument type: fixnump: \"1\""},
        {"(nth 0 'a)", "; error: bad argument type: listp: A"},
        {"(last '(1 2 3))", "3"},
        {"(last nil)", "nil"},
        {"(append '(1 2) '(3) nil '(4 5))", "(1 2 3 4 5)"},
        {"(append)", "nil"},
        {"(append '(1) 2)", "; error: bad argument type: listp: 2"},
        {"(reverse '(1 (2 3) 4))", "(4 (2 3) 1)"},
        {"(member \"b\" '(\"a\" \"b\" \"c\"))", "(\"b\" \"c\")"},
        {"(member 9 '(1 2))", "nil"},
        {"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"},
        {"(assoc \"b\" '((\"a\" 1) (\"b\" 2)))", "(\"b\" 2)"},
        {"(assoc 1 '(2 (1 . x)))", "(1 . X)"},
        {"(assoc 3 '((1 . 2)))", "nil"},
        {"(assoc 1 5)", "; error: bad argument type: listp: 5"},
        {"(subst 'x 'b '(a b (b c) . b))", "(A X (X C) . X)"},
        {"(subst '(8 . \"NEW\") '(8 . \"0\") '((0 . \"LINE\") (8 . \"0\")))", "((0 . \"LINE\") (8 . \"NEW\"))"},
        {"(subst 1 2 '(3 4))", "(3 4)"},
        {"(equal '(1 (2 . \"x\")) '(1 (2 . \"x\")))", "T"},
        {"(equal '(1 2) '(1 2 3))", "nil"},
        {"(equal 1.0 1.05 0.1)", "T"},
        {"(equal '(1.0 2.0) '(1.01 2.0) 0.001)", "nil"},
    };
    expect_cases(cases);
}

// A function may be given as a quoted name, a quoted lambda list, a lambda value or a variable
// holding a built-in one; these rows cover each form and the error for a name or value that is no
// function.
TEST_F(LispLists, FunctionsAsValues) {
    // mapcar stops at the shortest list, so (1 2 3) with (10 20) gives 11 and 22 and the 3 is
    // dropped. The variable of foreach is local to the loop: x is OUTER again afterwards.
    const LispCase cases[] = {
        {"(mapcar '1+ '(1 2 3))", "(2 3 4)"},
        {"(mapcar '+ '(1 2 3) '(10 20))", "(11 22)"},
        {"(mapcar '(lambda (x) (* x x)) '(1 2 3))", "(1 4 9)"},
        {"(mapcar (function (lambda (x) (* x 2))) '(1 2))", "(2 4)"},
        {"(mapcar (lambda (x y) (list x y)) '(1 2) '(a b))", "((1 A) (2 B))"},
        {"(mapcar 'car nil)", "nil"},
        {"((lambda (a b) (+ a b)) 1 2)", "3"},
        {"(progn (defun twice (x) (* 2 x)) (mapcar 'twice '(1 5)))", "(2 10)"},
        {"(mapcar 'nosuch '(1))", "; error: no function definition: NOSUCH"},
        {"(mapcar 5 '(1))", "; error: bad function: 5"},
        {"(mapcar '1+ 7)", "; error: bad argument type: listp: 7"},
        {"(apply '+ '(1 2 3))", "6"},
        {"(apply 'strcat '(\"a\" \"b\"))", "\"ab\""},
        {"(apply '(lambda (x) (* x 10)) '(4))", "40"},
        {"(apply 'max2 '(1))", "; error: no function definition: MAX2"},
        {"(apply '+ 5)", "; error: bad argument type: listp: 5"},
        {"(progn (setq s 0) (foreach x '(1 2 3) (setq s (+ s x))) s)", "6"},
        {"(foreach x nil x)", "nil"},
        {"(progn (setq x 'outer) (foreach x '(1 2) x) x)", "OUTER"},
        {"(foreach x 5 x)", "; error: bad argument type: listp: 5"},
        {"(foreach 5 '(1) 1)", "; error: bad argument type: symbolp: 5"},
        {"(progn (setq f car) (f '(7 8)))", "7"},
    };
    expect_cases(cases);
}

// nil has no type name although listp accepts it, so code that tests for a list by type alone
// misses the empty one.
TEST_F(LispLists, TypesOfValues) {
    // A built-in function is a SUBR and one made by defun a USUBR; f0 is defined in the same row
    // that asks for its type.
    const LispCase cases[] = {
        {"(type 1)", "INT"},         {"(type 1.5)", "REAL"},
        {"(type \"s\")", "STR"},     {"(type 'a)", "SYM"},
        {"(type '(1 . 2))", "LIST"}, {"(type nil)", "nil"},
        {"(type car)", "SUBR"},      {"(progn (defun f0 () 1) (type f0))", "USUBR"},
        {"(listp nil)", "T"},        {"(listp \"x\")", "nil"},
        {"(atom '(1))", "nil"},      {"(atom 'a)", "T"},
        {"(numberp 2.0)", "T"},
    };
    expect_cases(cases);
}

// A list as long as a real program builds: every step is constant time, so
// building, walking and copying it finish (the timing is in the benchmark).
TEST_F(LispLists, LongListsAreWalkedLinearly) {
    // The first row leaves l bound for the rest, counting down from 99999 to 0, so its element at
    // 99999 is 0 and the element after 5 is 4. The sum is 99999 * 100000 / 2 = 4999950000, too
    // large for 32 bits but still printed as an integer. The setq in the loop assigns from left to
    // right, so n takes (car r) before r moves on. The last row drops the list and must stay last.
    const LispCase cases[] = {
        {"(progn (setq l nil i 0) (repeat 100000 (setq l (cons i l) i (1+ i))) (length l))", "100000"},
        {"(progn (setq n 0 r l) (while r (setq n (+ n (car r)) r (cdr r))) n)", "4999950000"},
        {"(nth 99999 l)", "0"},
        {"(car (reverse l))", "0"},
        {"(length (append l l))", "200000"},
        {"(length (mapcar '1+ l))", "100000"},
        {"(equal l (reverse (reverse l)))", "T"},
        {"(cadr (member 5 l))", "4"},
        {"(progn (setq l nil) 1)", "1"},
    };
    expect_cases(cases);
}

}  // namespace
