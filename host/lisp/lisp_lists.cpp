// The list functions of the host's LISP: cons and the c*r forms, the walks
// over a list (length, nth, member, assoc, append, reverse, subst), the
// functions that call functions (mapcar, apply) and the type tests. Every
// walk follows the chain of cells once, so each is linear in the list.
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include <cmath>
#include <string>
#include <utility>

namespace host {
namespace {

using Args = std::vector<LispPtr>;

// Stops with a wrong-argument error unless the value passes lisp_is_list. Functions that also need
// the chain to end in nil check that themselves after walking it.
void require_list(const LispPtr& v) {
    if (!lisp_is_list(v)) lisp_bad_type("listp", v);
}

// The car of nil is nil rather than an error, and cdr does the same. The c*r compositions rely on
// this: (caddr '(1)) goes from (1) to nil, to nil, and answers nil.
LispPtr car(const LispPtr& v) {
    if (v->kind == LispKind::Nil) return lisp_nil();
    if (v->kind != LispKind::Cons) lisp_bad_type("consp", v);
    return v->car;
}

LispPtr cdr(const LispPtr& v) {
    if (v->kind == LispKind::Nil) return lisp_nil();
    if (v->kind != LispKind::Cons) lisp_bad_type("consp", v);
    return v->cdr;
}

// The items of a proper list; an improper one is a wrong argument.
std::vector<LispPtr> proper_items(const LispPtr& list) {
    std::vector<LispPtr> out;
    // A plain pointer is enough for the walk, because the caller's reference to the head keeps the
    // whole chain alive.
    const LispValue* c = list.get();
    for (; c->kind == LispKind::Cons; c = c->cdr.get()) out.push_back(c->car);
    // The loop stops at the first value that is not a cell. Anything but nil there means a dotted
    // tail, as in (1 2 . 3), or an argument that was no list.
    if (c->kind != LispKind::Nil) lisp_bad_type("listp", list);
    return out;
}

long length(const LispPtr& list) {
    require_list(list);
    long n = 0;
    const LispValue* c = list.get();
    for (; c->kind == LispKind::Cons; c = c->cdr.get()) ++n;
    // The count is given only for a list that ends in nil, so (1 2 . 3) raises an error instead of
    // answering 2.
    if (c->kind != LispKind::Nil) lisp_bad_type("listp", list);
    return n;
}

// Counts from 0: for (nth 2 '(a b c)) two steps reach the cell of c, whose car is the answer. A
// negative index or one past the end gives nil.
LispPtr nth(long n, const LispPtr& list) {
    require_list(list);
    if (n < 0) return lisp_nil();
    LispPtr c = list;
    for (; n > 0 && c->kind == LispKind::Cons; --n) c = c->cdr;
    return c->kind == LispKind::Cons ? c->car : lisp_nil();
}

LispPtr append(const Args& a) {
    if (a.empty()) return lisp_nil();
    // All arguments are checked before any item is collected. The last one gets only this check,
    // since its cells are not walked.
    for (const auto& v : a) require_list(v);
    // Every list but the last is copied; the last is shared.
    std::vector<LispPtr> items;
    // k + 1 is compared rather than k, to leave out the last list. (append '(1 2) '(3)) collects 1
    // and 2 and puts them in front of the existing (3).
    for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        for (auto& item : proper_items(a[k])) items.push_back(std::move(item));
    }
    return lisp_list(items, a.back());
}

// Puts each item in front of the result so far: (1 2 3) builds (1), then (2 1), then (3 2 1). The
// items are shared, the cells are new.
LispPtr reverse(const LispPtr& list) {
    require_list(list);
    LispPtr out = lisp_nil();
    for (const LispValue* c = list.get(); c->kind == LispKind::Cons; c = c->cdr.get()) out = lisp_cons(c->car, out);
    return out;
}

// Answers the list from the first match on, not the item: (member 2 '(1 2 3)) is (2 3). That is
// the original cell, so nothing is copied. The comparison has no fuzz, yet 2 still matches 2.0.
LispPtr member(const LispPtr& x, const LispPtr& list) {
    require_list(list);
    for (LispPtr c = list; c->kind == LispKind::Cons; c = c->cdr) {
        if (lisp_equal(c->car, x)) return c;
    }
    return lisp_nil();
}

LispPtr assoc(const LispPtr& key, const LispPtr& list) {
    require_list(list);
    for (const LispValue* c = list.get(); c->kind == LispKind::Cons; c = c->cdr.get()) {
        const LispPtr& item = c->car;
        // Items that are not cells are passed over instead of raising an error. The first match is
        // answered as the whole pair, so a later pair with the same key is hidden.
        if (item->kind == LispKind::Cons && lisp_equal(item->car, key)) return item;
    }
    return lisp_nil();
}

// Every item equal to `old`, at any depth, replaced by `with`. Unchanged
// tails are shared; nesting is bounded as evaluation is.
LispPtr subst(const LispPtr& with, const LispPtr& old, const LispPtr& tree, int depth) {
    // The whole value is compared before its parts, and the replacement is returned without being
    // searched, so a `with` that contains `old` does not recurse forever.
    if (lisp_equal(tree, old)) return with;
    if (tree->kind != LispKind::Cons) return tree;
    // Depth grows with nesting and not with length, because the cells of one list are walked in
    // the loop below.
    if (depth > kLispMaxDepth) throw LispError{"stack overflow: too deep recursion"};
    std::vector<LispPtr> items;
    bool changed = false;
    const LispValue* c = tree.get();
    for (; c->kind == LispKind::Cons; c = c->cdr.get()) {
        items.push_back(subst(with, old, c->car, depth + 1));
        // This compares pointers, not contents: a call that replaced nothing returns the very
        // value it was given.
        changed = changed || items.back() != c->car;
    }
    LispPtr old_tail(tree, c);  // shares ownership with the tree
    // The nil that ends a list is not an item, so replacing nil leaves it in place. A dotted tail
    // is searched like an item.
    LispPtr tail = c->kind == LispKind::Nil ? old_tail : subst(with, old, old_tail, depth + 1);
    // With nothing replaced the original list is returned; a single changed item rebuilds all the
    // cells of this list.
    if (!changed && tail == old_tail) return tree;
    return lisp_list(items, tail);
}

LispPtr mapcar(const Args& a) {
    // At least one list is required. Without one the loop below would have nothing to run out of
    // and would never end.
    lisp_arity(a, 2, SIZE_MAX);
    std::vector<const LispValue*> lists;
    for (std::size_t k = 1; k < a.size(); ++k) {
        require_list(a[k]);
        lists.push_back(a[k].get());
    }
    std::vector<LispPtr> out;
    while (true) {
        Args call;
        for (auto& l : lists) {
            // The shortest list ends the walk, and a partly filled call is dropped: (mapcar '+ '(1
            // 2 3) '(10 20)) gives (11 22).
            if (l->kind != LispKind::Cons) return lisp_list(out);
            call.push_back(l->car);
            l = l->cdr.get();
        }
        out.push_back(lisp_apply(a[0], call));
    }
}

// The name (type x) answers.
LispPtr type_of(const LispPtr& v) {
    switch (v->kind) {
        case LispKind::Nil: return lisp_nil();
        case LispKind::T:
        case LispKind::Symbol: return lisp_symbol("SYM");
        case LispKind::Int: return lisp_symbol("INT");
        case LispKind::Real: return lisp_symbol("REAL");
        case LispKind::String: return lisp_symbol("STR");
        case LispKind::Cons: return lisp_symbol("LIST");
        case LispKind::Ename: return lisp_symbol("ENAME");
        case LispKind::Pickset: return lisp_symbol("PICKSET");
        // A function with a lambda was defined in LISP; one without is a built-in.
        case LispKind::Function: return lisp_symbol(v->lambda ? "USUBR" : "SUBR");
        case LispKind::Silent: return lisp_symbol("SYM");
    }
    return lisp_nil();
}

LispPtr truth(bool b) { return b ? lisp_t() : lisp_nil(); }

// car and cdr and their compositions up to four deep: (caddr x) is
// (car (cdr (cdr x))), the letters applied from the right.
void register_cxr(const std::string& letters) {
    // The letters are captured by value because the function is called long after the caller's
    // string is gone.
    lisp_register_builtin("C" + letters + "R", [letters](const Args& a) {
        lisp_arity(a, 1, 1);
        LispPtr v = a[0];
        for (auto it = letters.rbegin(); it != letters.rend(); ++it) v = *it == 'A' ? car(v) : cdr(v);
        return v;
    });
}

// Each pass registers the names of one length and then builds the next by putting A or D in front,
// giving 2, 4, 8 and 16 names, 30 in all.
void register_all_cxr() {
    std::vector<std::string> level{"A", "D"};
    for (int n = 1; n <= 4; ++n) {
        for (const auto& l : level) register_cxr(l);
        std::vector<std::string> next;
        for (const auto& l : level) {
            next.push_back("A" + l);
            next.push_back("D" + l);
        }
        level = std::move(next);
    }
}

}  // namespace

// equal walks both values side by side with a stack of pairs still to
// compare, so deep values cost no stack frames.
bool lisp_equal(const LispPtr& a, const LispPtr& b, double fuzz) {
    std::vector<std::pair<const LispValue*, const LispValue*>> todo{{a.get(), b.get()}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // Shared structure is skipped without being walked.
        if (x == y) continue;
        const bool xn = x->kind == LispKind::Int || x->kind == LispKind::Real;
        const bool yn = y->kind == LispKind::Int || y->kind == LispKind::Real;
        // Integers and reals compare as doubles, so 1 equals 1.0, and 1 equals 1.05 with a fuzz of
        // 0.1. The fuzz applies to numbers at any depth.
        if (xn && yn) {
            double dx = x->kind == LispKind::Int ? static_cast<double>(x->integer) : x->real;
            double dy = y->kind == LispKind::Int ? static_cast<double>(y->integer) : y->real;
            // Written as a negated <= so that a NaN difference counts as unequal.
            if (!(std::fabs(dx - dy) <= fuzz)) return false;
            continue;
        }
        if (x->kind != y->kind) return false;
        switch (x->kind) {
            case LispKind::String:
            case LispKind::Symbol:
                if (x->text != y->text) return false;
                break;
            case LispKind::Cons:
                // The cdr goes on first so that the car is popped first, and lists are compared
                // from the front.
                todo.emplace_back(x->cdr.get(), y->cdr.get());
                todo.emplace_back(x->car.get(), y->car.get());
                break;
            case LispKind::Ename:
            case LispKind::Pickset:
                if (x->name != y->name) return false;
                break;
            case LispKind::Function: return false;  // the same function was caught by x == y
            // The remaining kinds carry nothing to compare, so the same kind is enough.
            default: break;
        }
    }
    return true;
}

// Each wrapper checks its argument count before indexing, since the vector's [] does not check
// bounds.
void lisp_register_list_builtins() {
    auto reg = [](const char* name, LispBuiltin fn) { lisp_register_builtin(name, std::move(fn)); };
    register_all_cxr();
    reg("CONS", [](const Args& a) {
        lisp_arity(a, 2, 2);
        return lisp_cons(a[0], a[1]);
    });
    reg("LIST", [](const Args& a) { return lisp_list(a); });
    reg("LENGTH", [](const Args& a) {
        lisp_arity(a, 1, 1);
        return lisp_int(length(a[0]));
    });
    reg("NTH", [](const Args& a) {
        lisp_arity(a, 2, 2);
        return nth(lisp_fixnum(a[0]), a[1]);
    });
    reg("LAST", [](const Args& a) {
        lisp_arity(a, 1, 1);
        require_list(a[0]);
        const LispValue* c = a[0].get();
        // Nil has no cell to read, so it must be answered before the loop looks at a cdr.
        if (c->kind == LispKind::Nil) return lisp_nil();
        while (c->cdr->kind == LispKind::Cons) c = c->cdr.get();
        return c->car;
    });
    reg("APPEND", append);
    reg("REVERSE", [](const Args& a) {
        lisp_arity(a, 1, 1);
        return reverse(a[0]);
    });
    reg("MEMBER", [](const Args& a) {
        lisp_arity(a, 2, 2);
        return member(a[0], a[1]);
    });
    reg("ASSOC", [](const Args& a) {
        lisp_arity(a, 2, 2);
        return assoc(a[0], a[1]);
    });
    reg("SUBST", [](const Args& a) {
        lisp_arity(a, 3, 3);
        // The arguments come in the order new, old, tree, and nesting is counted from 0.
        return subst(a[0], a[1], a[2], 0);
    });
    reg("EQUAL", [](const Args& a) {
        lisp_arity(a, 2, 3);
        return truth(lisp_equal(a[0], a[1], a.size() == 3 ? lisp_number(a[2]) : 0.0));
    });
    reg("MAPCAR", mapcar);
    reg("APPLY", [](const Args& a) {
        lisp_arity(a, 2, 2);
        require_list(a[1]);
        // The list's items become the separate arguments of the call, so nil calls the function
        // with none.
        return lisp_apply(a[0], proper_items(a[1]));
    });
    reg("TYPE", [](const Args& a) {
        lisp_arity(a, 1, 1);
        return type_of(a[0]);
    });
    reg("LISTP", [](const Args& a) {
        lisp_arity(a, 1, 1);
        return truth(lisp_is_list(a[0]));
    });
    reg("ATOM", [](const Args& a) {
        lisp_arity(a, 1, 1);
        // Whatever is not a cell is an atom, nil included.
        return truth(a[0]->kind != LispKind::Cons);
    });
    reg("NUMBERP", [](const Args& a) {
        lisp_arity(a, 1, 1);
        return truth(a[0]->kind == LispKind::Int || a[0]->kind == LispKind::Real);
    });
}

}  // namespace host
