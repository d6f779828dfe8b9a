// Conversions between LISP values and result-buffer lists: arguments and
// results of module functions, entity group lists.
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include "ads_entities.h"
#include "host/api/resbuf_kinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Copies the text and its ending zero into malloc memory, so the buffer's string does not depend
// on the LISP value it came from. Gives null when memory runs out; the readers below take a null
// string as empty text.
char* dup(const std::string& s) {
    auto* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool is_number(const LispPtr& v) { return v->kind == LispKind::Int || v->kind == LispKind::Real; }
// The kind must have been checked with is_number first: whatever is not an Int is read through its
// real field.
double num(const LispPtr& v) { return v->kind == LispKind::Int ? static_cast<double>(v->integer) : v->real; }

LispPtr point_value(const double* p, int n) {
    std::vector<LispPtr> items;
    for (int k = 0; k < n; ++k) items.push_back(lisp_real(p[k]));
    return lisp_list(items);
}

// Adds one buffer at the end in constant time. The tail is set to rb itself, so rb must be a
// single buffer, not a chain. A null rb from a failed allocation leaves head and tail as they
// were.
void append(resbuf*& head, resbuf*& tail, resbuf* rb) {
    if (rb == nullptr) return;
    if (head == nullptr) {
        head = rb;
    } else {
        tail->rbnext = rb;
    }
    tail = rb;
}

// Two or three numbers with a real among them travel as a point.
bool point_list(const LispValue& v, double out[3], int& n) {
    n = 0;
    bool has_real = false;
    // The caller copies all three coordinates, so a two-number point needs a defined z.
    out[2] = 0.0;
    for (const LispValue* c = &v; c->kind == LispKind::Cons; c = c->cdr.get()) {
        // A fourth number or an item that is not a number makes it an ordinary list; the test on n
        // also keeps the write below inside out.
        if (n == 3 || !is_number(c->car)) return false;
        has_real = has_real || c->car->kind == LispKind::Real;
        out[n++] = num(c->car);
        // An improper list such as (1.0 . 2.0) is not a point and has to keep its dot.
        if (c->cdr->kind != LispKind::Cons && c->cdr->kind != LispKind::Nil) return false;
    }
    // (1.0 2) gives n = 2 and travels as a point, while (1 2) has no real and travels as a list,
    // so its integers come back as integers.
    return has_real && n >= 2;
}

resbuf* atom_resbuf(const LispValue& v) {
    resbuf* rb = nullptr;
    switch (v.kind) {
        case LispKind::T: return ads_newrb(RTT);
        case LispKind::Int:
            // The smallest type that holds the value is chosen: 32767 still travels as RTSHORT,
            // 32768 as RTLONG.
            if (v.integer >= -32768 && v.integer <= 32767) {
                rb = ads_newrb(RTSHORT);
                if (rb != nullptr) rb->resval.rint = static_cast<short>(v.integer);
            } else {
                rb = ads_newrb(RTLONG);
                if (rb != nullptr) rb->resval.rlong = static_cast<std::int32_t>(v.integer);
            }
            return rb;
        case LispKind::Real:
            rb = ads_newrb(RTREAL);
            if (rb != nullptr) rb->resval.rreal = v.real;
            return rb;
        case LispKind::String:
        // A symbol travels as its text, so reading the buffer back gives a string and not a
        // symbol.
        case LispKind::Symbol:
            rb = ads_newrb(RTSTR);
            if (rb != nullptr) rb->resval.rstring = dup(v.text);
            return rb;
        case LispKind::Ename:
        case LispKind::Pickset:
            rb = ads_newrb(v.kind == LispKind::Ename ? RTENAME : RTPICKS);
            if (rb != nullptr) {
                rb->resval.rlname[0] = v.name[0];
                rb->resval.rlname[1] = v.name[1];
            }
            return rb;
        default: return ads_newrb(RTNIL);
    }
}

// A list becomes RTLB, its items, RTLE (an improper list's last cdr after
// RTDOTE). Nested lists are walked with a stack of the cells still to come
// at each open level, so a deep value costs no stack frames.
void to_resbuf(const LispPtr& value, resbuf*& head, resbuf*& tail) {
    // Each entry is the part of an open list that is still to be written. The pointers own
    // nothing; the caller's value keeps the cells alive during the walk.
    std::vector<const LispValue*> rest;
    const LispValue* x = value.get();
    while (true) {
        double p[3];
        int n = 0;
        // Opens lists down to the first atom or point. For ((1 2) 3) this writes RTLB twice,
        // leaves (3) and (2) on the stack and stops at 1.
        while (x->kind == LispKind::Cons && !point_list(*x, p, n)) {
            append(head, tail, ads_newrb(RTLB));
            rest.push_back(x->cdr.get());
            x = x->car.get();
        }
        // The loop above stops on a cons only when point_list accepted it, so p and n are filled
        // in here.
        if (x->kind == LispKind::Cons) {
            resbuf* rb = ads_newrb(n == 3 ? RT3DPOINT : RTPOINT);
            if (rb != nullptr) std::copy(p, p + 3, rb->resval.rpoint);
            append(head, tail, rb);
        } else {
            append(head, tail, atom_resbuf(*x));
        }
        // Null means that no next value has been found yet; the loop below closes finished lists
        // until one turns up.
        x = nullptr;
        while (!rest.empty() && x == nullptr) {
            const LispValue* next = rest.back();
            if (next->kind == LispKind::Cons) {
                // The stack entry moves on before the item is visited, because the item may itself
                // push new levels on top of it.
                rest.back() = next->cdr.get();
                x = next->car.get();
            } else {
                // The pair (1 . 5) is written as RTLB, 1, RTDOTE, 5, RTLE; a proper list ends in
                // nil and goes straight to RTLE.
                if (next->kind != LispKind::Nil) {
                    append(head, tail, ads_newrb(RTDOTE));
                    append(head, tail, atom_resbuf(*next));
                }
                append(head, tail, ads_newrb(RTLE));
                rest.pop_back();
            }
        }
        // No open list has anything left. A bare atom gets here after one pass, as it never pushed
        // a level.
        if (x == nullptr) return;
    }
}

// Reads one buffer by itself; the list marks are handled by lisp_values_from_resbuf before it gets
// here. RTNIL and types without a case give nil.
LispPtr single_value(const resbuf* rb) {
    switch (rb->restype) {
        case RTSHORT: return lisp_int(rb->resval.rint);
        case RTLONG: return lisp_int(rb->resval.rlong);
        case RTREAL:
        case RTANG:
        case RTORINT: return lisp_real(rb->resval.rreal);
        case RTSTR: return lisp_string(rb->resval.rstring != nullptr ? rb->resval.rstring : "");
        // Only x and y are taken, so the z that to_resbuf stores with a two-number point does not
        // come back as a third item.
        case RTPOINT: return point_value(rb->resval.rpoint, 2);
        case RT3DPOINT: return point_value(rb->resval.rpoint, 3);
        case RTENAME: return lisp_ename(rb->resval.rlname);
        case RTPICKS: return lisp_ename(rb->resval.rlname, true);
        case RTT: return lisp_t();
        case RTVOID: return lisp_silent();
        default: return lisp_nil();
    }
}

// One open RTLB while reading a result list back.
struct OpenList {
    std::vector<LispPtr> items;
    // Null until the value after the dot has been read, which is how add tells the first such
    // value from later ones.
    LispPtr tail;
    bool dotted = false;

    void add(LispPtr v) {
        if (!dotted) {
            items.push_back(std::move(v));
        } else if (!tail) {
            tail = std::move(v);  // anything after the cdr of a dotted list is dropped
        }
    }
};

}  // namespace

// Writes the values one after another into a single chain with no list marks around them. The
// chain belongs to the caller, and no values give null.
resbuf* lisp_to_resbuf(const std::vector<LispPtr>& values) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const auto& v : values) to_resbuf(v, head, tail);
    return head;
}

std::vector<LispPtr> lisp_values_from_resbuf(const resbuf* list) {
    // The first entry collects the top-level values. It is never popped, so open.back() is valid
    // throughout.
    std::vector<OpenList> open(1);
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        switch (rb->restype) {
            case RTNONE: break;
            case RTLB: open.emplace_back(); break;
            case RTDOTE:
                // A dot counts only inside a list that already has an item. Elsewhere it is
                // ignored and the next value is added as an ordinary item.
                if (open.size() > 1 && !open.back().items.empty()) open.back().dotted = true;
                break;
            case RTLE:
                if (open.size() > 1) {  // an unmatched list end is skipped
                    // Moved out before the pop destroys the entry. The finished list then goes
                    // through the parent's add, so it may become an item or the cdr of a dotted
                    // parent.
                    OpenList done = std::move(open.back());
                    open.pop_back();
                    open.back().add(lisp_list(done.items, done.tail));
                }
                break;
            default: open.back().add(single_value(rb)); break;
        }
    }
    // Innermost first, so each list is complete before it is added to the one around it.
    while (open.size() > 1) {  // lists the callee left open end with the list
        OpenList done = std::move(open.back());
        open.pop_back();
        open.back().add(lisp_list(done.items, done.tail));
    }
    return std::move(open[0].items);
}

LispPtr lisp_from_resbuf(const resbuf* list) {
    auto values = lisp_values_from_resbuf(list);
    if (values.empty()) return lisp_nil();
    // A single value is returned bare, so one returned list does not end up wrapped in a second
    // one.
    if (values.size() == 1) return values[0];
    return lisp_list(values);
}

LispPtr lisp_group_list(const resbuf* list) {
    std::vector<LispPtr> items;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        // In an entity list restype holds the group code, and rb_kind tells which field of resval
        // that code uses.
        LispPtr code = lisp_int(rb->restype);
        switch (rb_kind(rb->restype)) {
            case RbKind::String:
                items.push_back(lisp_cons(code, lisp_string(rb->resval.rstring != nullptr ? rb->resval.rstring : "")));
                break;
            case RbKind::Real: items.push_back(lisp_cons(code, lisp_real(rb->resval.rreal))); break;
            case RbKind::Point:
                // A point is the flat list (10 1.0 2.0 0.0), always with a z; its cdr is the
                // coordinate list that group_item reads back.
                items.push_back(lisp_list({code, lisp_real(rb->resval.rpoint[0]), lisp_real(rb->resval.rpoint[1]),
                                           lisp_real(rb->resval.rpoint[2])}));
                break;
            case RbKind::Short: items.push_back(lisp_cons(code, lisp_int(rb->resval.rint))); break;
            case RbKind::Long: items.push_back(lisp_cons(code, lisp_int(rb->resval.rlong))); break;
            case RbKind::Name: items.push_back(lisp_cons(code, lisp_ename(rb->resval.rlname))); break;
            case RbKind::Binary: {
                std::string hex;
                char buf[3];
                for (short k = 0; k < rb->resval.rbinary.clen; ++k) {
                    // Without the cast a signed char holding F0 would print as FFFFFFF0 and be cut
                    // to FF by the three-byte buffer.
                    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(rb->resval.rbinary.buf[k]));
                    hex += buf;
                }
                items.push_back(lisp_cons(code, lisp_string(hex)));
                break;
            }
            case RbKind::None: items.push_back(lisp_list({code})); break;
        }
    }
    return lisp_list(items);
}

namespace {

// One (code . value) or (code x y [z]) item as a result buffer of the code's
// type; nullptr when the value does not fit the code.
resbuf* group_item(const LispPtr& item) {
    if (item->kind != LispKind::Cons || item->car->kind != LispKind::Int) return nullptr;
    long code = item->car->integer;
    // Checked while still a long, before the code is narrowed to int and looked up.
    if (code < -5 || code > 1071) return nullptr;
    const LispPtr& v = item->cdr;
    const int type = code == 0 ? RTDXF0 : static_cast<int>(code);
    RbKind kind = rb_kind(type);
    resbuf* rb = nullptr;
    switch (kind) {
        case RbKind::String:
            if (v->kind != LispKind::String) return nullptr;
            rb = ads_newrb(type);
            if (rb != nullptr) rb->resval.rstring = dup(v->text);
            return rb;
        case RbKind::Real:
            // An integer is accepted for a real group: (40 . 2) stores 2.0.
            if (!is_number(v)) return nullptr;
            rb = ads_newrb(type);
            if (rb != nullptr) rb->resval.rreal = num(v);
            return rb;
        case RbKind::Short:
            // A value outside the range is refused here rather than cut to fit, so 40000 under a
            // short code makes the whole item fail.
            if (v->kind != LispKind::Int || v->integer < -32768 || v->integer > 32767) return nullptr;
            rb = ads_newrb(type);
            if (rb != nullptr) rb->resval.rint = static_cast<short>(v->integer);
            return rb;
        case RbKind::Long:
            if (v->kind != LispKind::Int || v->integer < INT32_MIN || v->integer > INT32_MAX) return nullptr;
            rb = ads_newrb(type);
            if (rb != nullptr) rb->resval.rlong = static_cast<std::int32_t>(v->integer);
            return rb;
        case RbKind::Name:
            if (v->kind != LispKind::Ename) return nullptr;
            rb = ads_newrb(type);
            if (rb != nullptr) {
                rb->resval.rlname[0] = v->name[0];
                rb->resval.rlname[1] = v->name[1];
            }
            return rb;
        case RbKind::Point: {
            double p[3] = {0.0, 0.0, 0.0};
            auto coords = lisp_items(v, 4);
            // (10 1 2) gives 1.0, 2.0, 0.0; one coordinate or four are refused.
            if (coords.size() < 2 || coords.size() > 3 || !std::all_of(coords.begin(), coords.end(), is_number))
                return nullptr;
            for (std::size_t k = 0; k < coords.size(); ++k) p[k] = num(coords[k]);
            rb = ads_newrb(type);
            if (rb != nullptr) std::copy(p, p + 3, rb->resval.rpoint);
            return rb;
        }
        case RbKind::Binary: {
            // Hexadecimal text, as entget hands binary chunks out.
            if (v->kind != LispKind::String || v->text.size() % 2 != 0 || v->text.size() > 254) return nullptr;
            std::string bytes;
            for (std::size_t k = 0; k < v->text.size(); k += 2) {
                char* end = nullptr;
                std::string digits = v->text.substr(k, 2);
                long b = std::strtol(digits.c_str(), &end, 16);
                // strtol stops at the first character it cannot use: for "4G" end lies one short
                // of the pair and the item is refused.
                if (end != digits.c_str() + 2) return nullptr;
                bytes += static_cast<char>(b);
            }
            rb = ads_newrb(type);
            if (rb == nullptr) return nullptr;
            rb->resval.rbinary.clen = static_cast<short>(bytes.size());
            // The spare byte keeps the request above zero for empty text. The length is carried by
            // clen, not by an ending zero.
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(bytes.size() + 1));
            if (rb->resval.rbinary.buf != nullptr) std::memcpy(rb->resval.rbinary.buf, bytes.data(), bytes.size());
            return rb;
        }
        case RbKind::None:
            // The extended-data marker, written (-3) as entget hands it out.
            return code == -3 ? ads_newrb(type) : nullptr;
    }
    return nullptr;
}

}  // namespace

// Converts all items or none. The returned chain belongs to the caller; on failure the result is
// null and error, when given, holds the reason. An empty list is nil, not a cons, and is refused
// too.
resbuf* lisp_group_resbuf(const LispPtr& list, std::string* error) {
    if (list->kind != LispKind::Cons) {
        if (error != nullptr) *error = "bad argument type: consp: " + lisp_prin1_text(list);
        return nullptr;
    }
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const LispValue* c = list.get(); c->kind == LispKind::Cons; c = c->cdr.get()) {
        resbuf* rb = group_item(c->car);
        if (rb == nullptr) {
            // The items converted so far are still owned here and are released before giving up.
            ads_relrb(head);
            if (error != nullptr) *error = "bad DXF group: " + lisp_prin1_text(c->car);
            return nullptr;
        }
        append(head, tail, rb);
    }
    return head;
}

}  // namespace host
