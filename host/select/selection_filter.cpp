// Filter evaluation: each item of the list tests one group of the entity;
// the items are ANDed unless -4 operators group them otherwise.
#include "host/select/selection_filter.h"

#include "ads_types.h"
#include "host/api/group_lists.h"
#include "host/api/resbuf_kinds.h"
#include "host/db/entity_kinds.h"
#include "host/dxf/group_codes.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// Decides whether one entity passes a result-buffer filter, and whether such a list is well
// formed. Both questions run the same Evaluator: one cursor moves through the buffers, plain items
// go to item_matches, -4 operators open a nested level, and combine joins the results of each
// level. item_matches looks the item's code up in the entity's group list and compares by the kind
// of value that code holds; text goes through wildcard_match. A shape error clears ok, which ends
// the walk and makes the answer false.
char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Matches one alternative (no top-level commas, no leading '~').
bool match_one(std::string_view t, std::string_view p) {
    std::size_t ti = 0, pi = 0;
    // Only the latest '*' is remembered: star_p is its place in the pattern, star_t the text
    // position where its run ends. On a mismatch the run grows by one character and matching
    // resumes just after the star. "abcb" against "*b" first spends the b at 1, then moves star_t
    // to 2 and 3 and succeeds on the last b.
    std::size_t star_p = std::string_view::npos, star_t = 0;
    while (ti < t.size()) {
        bool advanced = false;
        if (pi < p.size()) {
            const char pc = p[pi];
            const char tc = t[ti];
            if (pc == '*') {
                star_p = pi++;
                star_t = ti;
                continue;
            }
            std::size_t next = pi + 1;
            bool hit = false;
            switch (pc) {
                case '?': hit = true; break;
                case '#': hit = std::isdigit(static_cast<unsigned char>(tc)) != 0; break;
                case '@': hit = std::isalpha(static_cast<unsigned char>(tc)) != 0; break;
                case '.': hit = std::isalnum(static_cast<unsigned char>(tc)) == 0; break;
                case '`':
                    if (pi + 1 < p.size()) {
                        hit = fold(p[pi + 1]) == fold(tc);
                        next = pi + 2;
                    }
                    break;
                case '[': {
                    std::size_t k = pi + 1;
                    bool negate = false;
                    if (k < p.size() && p[k] == '~') {
                        negate = true;
                        ++k;
                    }
                    bool in = false;
                    std::size_t start = k;
                    // A ']' directly after '[' or '[~' is a member, not the end: "[]a]" accepts
                    // ']' or 'a'.
                    while (k < p.size() && (p[k] != ']' || k == start)) {
                        // A range needs an end before the bracket closes, so the '-' in "[a-]" is
                        // a plain member; "[a-c]" takes B too, since both sides are folded.
                        if (k + 2 < p.size() && p[k + 1] == '-' && p[k + 2] != ']') {
                            if (fold(tc) >= fold(p[k]) && fold(tc) <= fold(p[k + 2])) in = true;
                            k += 3;
                        } else {
                            if (fold(p[k]) == fold(tc)) in = true;
                            ++k;
                        }
                    }
                    if (k >= p.size()) {  // no closing bracket: a literal '['
                        hit = tc == '[';
                    } else {
                        hit = in != negate;
                        next = k + 1;
                    }
                    break;
                }
                default: hit = fold(pc) == fold(tc); break;
            }
            if (hit) {
                pi = next;
                ++ti;
                advanced = true;
            }
        }
        if (!advanced) {
            if (star_p == std::string_view::npos) return false;
            pi = star_p + 1;
            ti = ++star_t;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Cuts at commas that are neither quoted nor inside a bracket class. The views point into p, so
// its text must outlive them.
std::vector<std::string_view> split_alternatives(std::string_view p) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool in_class = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '`') {
            ++i;
            continue;
        }
        if (p[i] == '[')
            in_class = true;
        else if (p[i] == ']')
            in_class = false;
        else if (p[i] == ',' && !in_class) {
            out.push_back(p.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(p.substr(start));
    return out;
}

// The value of an entity's group with the host's defaults for absent ones.
std::optional<std::string> group_value(const dxf::TagList& e, int code) {
    for (const auto& t : e) {
        if (t.code == code) return t.value;
    }
    // An entity may leave these groups out of its list and still be tested on them: without a
    // group 8 it counts as lying on layer 0.
    if (code == 8) return std::string("0");
    if (code == 62) return std::string("256");  // BYLAYER
    if (code == 6) return std::string("BYLAYER");
    if (code == 67) return std::string("0");
    return std::nullopt;
}

// Collects a point from separate groups: code 10 reads x from 10, y from 20 and z from 30. Only x
// makes it found; a missing y or z stays 0.
bool point_group(const dxf::TagList& e, int code, double out[3]) {
    bool found = false;
    out[0] = out[1] = out[2] = 0.0;
    for (const auto& t : e) {
        for (int k = 0; k < 3; ++k) {
            if (t.code == code + 10 * k) {
                double v = 0.0;
                if (dxf::parse_double(t.value, v)) out[k] = v;
                if (k == 0) found = true;
            }
        }
        if (found && t.code == code + 20) break;
    }
    return found;
}

bool item_matches(const resbuf* item, const dxf::TagList& e) {
    const int code = item->restype == RTDXF0 ? 0 : item->restype;
    if (code >= 10 && code <= 18) {
        if (rb_kind(item->restype) != RbKind::Point) return false;
        double p[3];
        if (!point_group(e, code, p)) return false;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(p[k] - item->resval.rpoint[k]) > 1e-10) return false;
        }
        return true;
    }
    auto v = group_value(e, code);
    if (!v) return false;
    // The item's value is read from the member its result type carries: an
    // entity list handed back as a filter holds entity names where the
    // drawing keeps handles (the owner, 330), which match no handle text.
    const RbKind stored = rb_kind(item->restype);
    switch (dxf::value_kind(code)) {
        case dxf::ValueKind::String:
        case dxf::ValueKind::Handle:
            return stored == RbKind::String && item->resval.rstring != nullptr &&
                   wildcard_match(*v, item->resval.rstring);
        case dxf::ValueKind::Double: {
            // resval is a union, so the kind is checked before a member is read; an integer item
            // against a real group fails instead of reading the wrong bytes.
            if (stored != RbKind::Real) return false;
            double d = 0.0;
            if (!dxf::parse_double(*v, d)) return false;
            // Angles the drawing keeps in degrees are radians in entity
            // lists, and so in filter lists.
            if (const auto type = group_value(e, 0); type && is_degree_group(*type, code)) d = list_radians(d);
            return std::fabs(d - item->resval.rreal) <= 1e-10;
        }
        case dxf::ValueKind::Int16:
        case dxf::ValueKind::Bool: {
            std::int64_t n = 0;
            return stored == RbKind::Short && dxf::parse_int(*v, n) && n == item->resval.rint;
        }
        case dxf::ValueKind::Int32: {
            std::int64_t n = 0;
            return stored == RbKind::Long && dxf::parse_int(*v, n) && n == item->resval.rlong;
        }
        default: return false;
    }
}

// Recursive evaluation of one level of the list; `rb` advances past it.
struct Evaluator {
    const dxf::TagList* entity;
    // Never set back to true: after a shape error each open level returns false without reading
    // further.
    bool ok = true;
    int depth = 0;
    bool too_deep = false;

    bool is_op(const resbuf* rb, const char* op) const {
        return rb->restype == -4 && rb->resval.rstring != nullptr && std::string_view(rb->resval.rstring) == op;
    }

    // Evaluates items up to a closing operator (or the end); mode "AND",
    // "OR", "XOR" or "NOT".
    bool group(const resbuf*& rb, std::string_view mode, const char* close) {
        // Each level is a stack frame: a list nested deeper than any real
        // filter is refused rather than followed.
        if (depth >= kMaxFilterNesting) {
            ok = false;
            too_deep = true;
            return false;
        }
        ++depth;
        bool r = group_items(rb, mode, close);
        --depth;
        return r;
    }

    bool group_items(const resbuf*& rb, std::string_view mode, const char* close) {
        // Terms are evaluated even after one has decided the result: term is what moves rb, and
        // later operators must still be seen for their errors.
        std::vector<bool> results;
        while (rb != nullptr) {
            if (close != nullptr && is_op(rb, close)) {
                rb = rb->rbnext;
                return combine(results, mode);
            }
            results.push_back(term(rb));
            if (!ok) return false;
        }
        // The list ended inside a group. At the top level close is null and running out is the
        // normal end.
        if (close != nullptr) ok = false;  // unbalanced
        return combine(results, mode);
    }

    // XOR takes exactly two results and NOT exactly one, a nested group counting as one; other
    // counts are shape errors. With no results AND is true and OR is false.
    bool combine(const std::vector<bool>& r, std::string_view mode) {
        if (mode == "OR") {
            for (bool b : r)
                if (b) return true;
            return false;
        }
        if (mode == "XOR") {
            if (r.size() != 2) ok = false;
            return r.size() == 2 && r[0] != r[1];
        }
        if (mode == "NOT") {
            if (r.size() != 1) ok = false;
            return r.size() == 1 && !r[0];
        }
        for (bool b : r)
            if (!b) return false;
        return true;
    }

    // Reads one item or one whole group and leaves rb behind it. rb moves past the opener before
    // group is called, so the new level starts at its first member.
    bool term(const resbuf*& rb) {
        if (rb->restype == -4) {
            const std::string op = rb->resval.rstring != nullptr ? rb->resval.rstring : "";
            rb = rb->rbnext;
            if (op == "<AND") return group(rb, "AND", "AND>");
            if (op == "<OR") return group(rb, "OR", "OR>");
            if (op == "<XOR") return group(rb, "XOR", "XOR>");
            if (op == "<NOT") return group(rb, "NOT", "NOT>");
            // A closer that does not belong to the open level lands here as well: inside <OR, an
            // AND> is taken as an unknown operator.
            ok = false;  // relational operators are not supported here
            return false;
        }
        const resbuf* item = rb;
        rb = rb->rbnext;
        // Without an entity each item counts as true, so operand counts are still checked.
        return entity == nullptr || item_matches(item, *entity);
    }
};

}  // namespace

// One accepting alternative is enough, and '~' negates only its own: "~A*,AB" rejects "AC" but
// accepts "AB" and "B".
bool wildcard_match(std::string_view text, std::string_view pattern) {
    for (std::string_view alt : split_alternatives(pattern)) {
        bool negate = false;
        if (!alt.empty() && alt.front() == '~') {
            negate = true;
            alt.remove_prefix(1);
        }
        if (match_one(text, alt) != negate) return true;
    }
    return false;
}

// A null filter gives the top-level AND no results, hence true. A malformed list rejects the
// entity even when ok is null.
bool filter_accepts(const resbuf* filter, const dxf::TagList& entity, bool* ok) {
    Evaluator ev{&entity};
    const resbuf* rb = filter;
    bool r = ev.group(rb, "AND", nullptr);
    if (ok != nullptr) *ok = ev.ok;
    return ev.ok && r;
}

bool filter_valid(const resbuf* filter, std::string* why) {
    Evaluator ev{nullptr};
    const resbuf* rb = filter;
    ev.group(rb, "AND", nullptr);
    if (!ev.ok && why != nullptr) {
        *why = ev.too_deep ? "-4 groups nested more than " + std::to_string(kMaxFilterNesting) + " deep"
                           : "unbalanced or unknown -4 groups";
    }
    return ev.ok;
}

}  // namespace host
