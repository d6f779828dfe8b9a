// Conversions between LISP values and result-buffer lists: arguments and
// results of module functions, entity group lists.
#include "host/lisp/lisp.h"
#include "host/lisp/lisp_internal.h"

#include "ads_entities.h"
#include "host/api/resbuf_kinds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

char* dup(const std::string& s) {
    auto* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool is_number(const LispPtr& v) { return v->kind == LispKind::Int || v->kind == LispKind::Real; }
double num(const LispPtr& v) { return v->kind == LispKind::Int ? static_cast<double>(v->integer) : v->real; }

LispPtr point_value(const double* p, int n) {
    std::vector<LispPtr> items;
    for (int k = 0; k < n; ++k) items.push_back(lisp_real(p[k]));
    return lisp_list(std::move(items));
}

void append(resbuf*& head, resbuf*& tail, resbuf* rb) {
    if (rb == nullptr) return;
    if (head == nullptr) {
        head = rb;
    } else {
        tail->rbnext = rb;
    }
    tail = rb;
}

void to_resbuf(const LispPtr& v, resbuf*& head, resbuf*& tail) {
    resbuf* rb = nullptr;
    switch (v->kind) {
        case LispKind::T: rb = ads_newrb(RTT); break;
        case LispKind::Int:
            if (v->integer >= -32768 && v->integer <= 32767) {
                rb = ads_newrb(RTSHORT);
                if (rb != nullptr) rb->resval.rint = static_cast<short>(v->integer);
            } else {
                rb = ads_newrb(RTLONG);
                if (rb != nullptr) rb->resval.rlong = static_cast<std::int32_t>(v->integer);
            }
            break;
        case LispKind::Real:
            rb = ads_newrb(RTREAL);
            if (rb != nullptr) rb->resval.rreal = v->real;
            break;
        case LispKind::String:
        case LispKind::Symbol:
            rb = ads_newrb(RTSTR);
            if (rb != nullptr) rb->resval.rstring = dup(v->text);
            break;
        case LispKind::Ename:
        case LispKind::Pickset:
            rb = ads_newrb(v->kind == LispKind::Ename ? RTENAME : RTPICKS);
            if (rb != nullptr) {
                rb->resval.rlname[0] = v->name[0];
                rb->resval.rlname[1] = v->name[1];
            }
            break;
        case LispKind::List: {
            // Two or three numbers with a real among them travel as a point.
            bool numbers = std::all_of(v->items.begin(), v->items.end(), is_number);
            bool has_real = std::any_of(v->items.begin(), v->items.end(),
                                        [](const LispPtr& i) { return i->kind == LispKind::Real; });
            if (numbers && has_real && (v->items.size() == 2 || v->items.size() == 3)) {
                rb = ads_newrb(v->items.size() == 3 ? RT3DPOINT : RTPOINT);
                if (rb != nullptr) {
                    for (std::size_t k = 0; k < v->items.size(); ++k) rb->resval.rpoint[k] = num(v->items[k]);
                }
                break;
            }
            append(head, tail, ads_newrb(RTLB));
            for (const auto& item : v->items) to_resbuf(item, head, tail);
            rb = ads_newrb(RTLE);
            break;
        }
        case LispKind::Pair:
            append(head, tail, ads_newrb(RTLB));
            to_resbuf(v->items[0], head, tail);
            append(head, tail, ads_newrb(RTDOTE));
            to_resbuf(v->items[1], head, tail);
            rb = ads_newrb(RTLE);
            break;
        default: rb = ads_newrb(RTNIL); break;
    }
    append(head, tail, rb);
}

LispPtr single_value(const resbuf* rb) {
    switch (rb->restype) {
        case RTSHORT: return lisp_int(rb->resval.rint);
        case RTLONG: return lisp_int(rb->resval.rlong);
        case RTREAL:
        case RTANG:
        case RTORINT: return lisp_real(rb->resval.rreal);
        case RTSTR: return lisp_string(rb->resval.rstring != nullptr ? rb->resval.rstring : "");
        case RTPOINT: return point_value(rb->resval.rpoint, 2);
        case RT3DPOINT: return point_value(rb->resval.rpoint, 3);
        case RTENAME: return lisp_ename(rb->resval.rlname);
        case RTPICKS: return lisp_ename(rb->resval.rlname, true);
        case RTT: return lisp_t();
        case RTVOID: return lisp_silent();
        default: return lisp_nil();
    }
}

std::optional<LispPtr> read_one(const resbuf*& rb, int depth);

// The items after an RTLB up to and including its RTLE.
LispPtr read_list_body(const resbuf*& rb, int depth) {
    std::vector<LispPtr> items;
    while (rb != nullptr && rb->restype != RTLE) {
        if (rb->restype == RTDOTE) {
            rb = rb->rbnext;
            auto cdr = read_one(rb, depth + 1);
            while (rb != nullptr && rb->restype != RTLE) rb = rb->rbnext;
            if (rb != nullptr) rb = rb->rbnext;
            if (items.size() == 1 && cdr) return lisp_pair(items[0], *cdr);
            return lisp_list(std::move(items));
        }
        auto v = read_one(rb, depth + 1);
        if (!v) break;
        items.push_back(*v);
    }
    if (rb != nullptr) rb = rb->rbnext;
    return lisp_list(std::move(items));
}

std::optional<LispPtr> read_one(const resbuf*& rb, int depth) {
    while (rb != nullptr && rb->restype == RTNONE) rb = rb->rbnext;
    if (rb == nullptr || rb->restype == RTLE || depth > 1000) return std::nullopt;
    if (rb->restype == RTLB) {
        rb = rb->rbnext;
        return read_list_body(rb, depth);
    }
    LispPtr v = single_value(rb);
    rb = rb->rbnext;
    return v;
}

}  // namespace

resbuf* lisp_to_resbuf(const std::vector<LispPtr>& values) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const auto& v : values) to_resbuf(v, head, tail);
    return head;
}

std::vector<LispPtr> lisp_values_from_resbuf(const resbuf* list) {
    std::vector<LispPtr> out;
    const resbuf* rb = list;
    while (rb != nullptr) {
        if (auto v = read_one(rb, 0)) {
            out.push_back(*v);
        } else if (rb != nullptr) {
            rb = rb->rbnext;   // an unmatched list end
        }
    }
    return out;
}

LispPtr lisp_from_resbuf(const resbuf* list) {
    auto values = lisp_values_from_resbuf(list);
    if (values.empty()) return lisp_nil();
    if (values.size() == 1) return values[0];
    return lisp_list(std::move(values));
}

LispPtr lisp_group_list(const resbuf* list) {
    std::vector<LispPtr> items;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        LispPtr code = lisp_int(rb->restype);
        switch (rb_kind(rb->restype)) {
            case RbKind::String: items.push_back(lisp_pair(code, lisp_string(rb->resval.rstring != nullptr ? rb->resval.rstring : ""))); break;
            case RbKind::Real: items.push_back(lisp_pair(code, lisp_real(rb->resval.rreal))); break;
            case RbKind::Point:
                items.push_back(lisp_list({code, lisp_real(rb->resval.rpoint[0]), lisp_real(rb->resval.rpoint[1]),
                                           lisp_real(rb->resval.rpoint[2])}));
                break;
            case RbKind::Short: items.push_back(lisp_pair(code, lisp_int(rb->resval.rint))); break;
            case RbKind::Long: items.push_back(lisp_pair(code, lisp_int(rb->resval.rlong))); break;
            case RbKind::Name: items.push_back(lisp_pair(code, lisp_ename(rb->resval.rlname))); break;
            case RbKind::Binary: {
                std::string hex;
                char buf[3];
                for (short k = 0; k < rb->resval.rbinary.clen; ++k) {
                    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(rb->resval.rbinary.buf[k]));
                    hex += buf;
                }
                items.push_back(lisp_pair(code, lisp_string(hex)));
                break;
            }
            case RbKind::None: items.push_back(lisp_list({code})); break;
        }
    }
    return lisp_list(std::move(items));
}

}  // namespace host
