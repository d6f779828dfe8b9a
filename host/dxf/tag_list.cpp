// Typed first-group reads and edits of group lists.
#include "host/dxf/tag_list.h"

#include "host/dxf/group_codes.h"

#include <algorithm>

namespace host::dxf {

// The pointer leads into the list itself, so inserting or removing groups can leave it dangling;
// first_value returns a copy instead.
const Tag* first_tag(const TagList& tags, int code) {
    auto it = std::find_if(tags.begin(), tags.end(), [code](const Tag& t) { return t.code == code; });
    return it == tags.end() ? nullptr : &*it;
}

bool has_tag(const TagList& tags, int code) { return first_tag(tags, code) != nullptr; }

std::optional<std::string> first_value(const TagList& tags, int code) {
    const Tag* t = first_tag(tags, code);
    return t ? std::optional<std::string>{t->value} : std::nullopt;
}

std::optional<double> first_real(const TagList& tags, int code) {
    // A group whose text is no number is passed over: for 40 "x" followed by 40 "2.5" the result
    // is 2.5, while first_value gives "x".
    for (const Tag& t : tags) {
        double v = 0.0;
        if (t.code == code && parse_double(t.value, v)) return v;
    }
    return std::nullopt;
}

double real_or(const TagList& tags, int code, double fallback) { return first_real(tags, code).value_or(fallback); }

std::optional<std::int64_t> first_int(const TagList& tags, int code) {
    for (const Tag& t : tags) {
        std::int64_t v = 0;
        if (t.code == code && parse_int(t.value, v)) return v;
    }
    return std::nullopt;
}

std::int64_t int_or(const TagList& tags, int code, std::int64_t fallback) {
    return first_int(tags, code).value_or(fallback);
}

Vec3 point_or(const TagList& tags, int code, const Vec3& fallback) {
    // The drawing and dimension code read an entity's points many times
    // over: the three coordinates are found in one walk over the list, each
    // the first group of its code that reads as a number, as real_or reads
    // them one by one.
    double xyz[3] = {fallback.x, fallback.y, fallback.z};
    bool found[3] = {false, false, false};
    int missing = 3;
    for (const Tag& t : tags) {
        // For code 10, groups 10, 20 and 30 give axis 0, 10 and 20, and so k 0, 1 and 2.
        const int axis = t.code - code;
        if (axis != 0 && axis != 10 && axis != 20) continue;
        const int k = axis / 10;
        double v = 0.0;
        if (found[k] || !parse_double(t.value, v)) continue;
        xyz[k] = v;
        found[k] = true;
        if (--missing == 0) break;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

Vec3 extrusion(const TagList& tags) { return point_or(tags, 210, {0, 0, 1}); }

// i must be a valid index. Codes 10, 20, 30 give 3 and a code that starts no point gives 1, so a
// loop stepping by the result always advances.
std::size_t unit_length(const TagList& tags, std::size_t i, std::size_t end) {
    end = std::min(end, tags.size());
    std::size_t n = 1;
    if (is_point_code(tags[i].code)) {
        if (i + n < end && tags[i + n].code == tags[i].code + 10) ++n;
        // Tested apart from y, so 10 followed directly by 30 spans 2.
        if (i + n < end && tags[i + n].code == tags[i].code + 20) ++n;
    }
    return n;
}

void set_first_value(TagList& tags, int code, const std::string& value) {
    // Replacing in place keeps the group's position; later groups with the same code stay as they
    // are.
    for (auto& t : tags) {
        if (t.code == code) {
            t.value = value;
            return;
        }
    }
    // Code 1001 opens the extended data; without one the new group goes at the end.
    std::size_t at = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001) {
            at = i;
            break;
        }
    }
    // With no layer group (8) the position found above stands.
    if (code == 6 || code == 62) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 8) {
                at = i + 1;
                // Linetype stays ahead of colour: adding 62 to 8, 6 gives 8, 6, 62, and adding 6
                // to 8, 62 gives the same order.
                if (code == 62 && at < tags.size() && tags[at].code == 6) ++at;
                break;
            }
        }
    }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), Tag{code, value});
}

void remove_tags(TagList& tags, int code) {
    std::erase_if(tags, [code](const Tag& t) { return t.code == code; });
}

}  // namespace host::dxf
