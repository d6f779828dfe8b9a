// Default groups of entget, by entity type.
#include "host/api/entity_defaults.h"

#include "host/db/entity_kinds.h"
#include "host/dxf/group_codes.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace {

// The layer every entity carries, then the kind's own defaults.
std::vector<std::reference_wrapper<const DefaultGroup>> defaults_of(const std::string& type) {
    std::vector<std::reference_wrapper<const DefaultGroup>> out{layer_default()};
    if (const EntityKind* k = find_entity_kind(type)) out.insert(out.end(), k->defaults.begin(), k->defaults.end());
    return out;
}

// The kind of a type name. Programs read entity after entity, mostly of
// the kind read before: the last answer is kept (the table of kinds never
// changes while the program runs).
const EntityKind* kind_of_type(std::string_view type) {
    static std::string last_type;
    static const EntityKind* last_kind = nullptr;
    static bool any = false;
    if (any && type == last_type) return last_kind;
    last_kind = find_entity_kind(type);
    last_type.assign(type);
    any = true;
    return last_kind;
}

template <typename List>
bool has_code(const List& tags, int code, std::size_t end) {
    for (std::size_t i = 1; i < end; ++i)
        if (group_at(tags, i).code == code) return true;
    return false;
}

std::size_t xdata_start(const dxf::TagList& tags) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].code == 1001) return i;
    return tags.size();
}

template <typename List>
std::size_t insert_position_in(const List& tags, int code, const char* subclass, std::size_t end) {
    std::size_t begin = 1, stop = end;
    // The range of the named subclass, else of the last one, when the list
    // has subclass markers: both found in one pass.
    std::size_t found = 0, last = 0;
    for (std::size_t i = 1; i < end; ++i)
        if (group_at(tags, i).code == 100) {
            last = i;
            if (subclass && group_at(tags, i).value == subclass) found = i;
        }
    if (last != 0) {
        begin = (found ? found : last) + 1;
        stop = begin;
        while (stop < end && group_at(tags, stop).code != 100) ++stop;
    }
    std::size_t pos = begin;
    for (std::size_t i = begin; i < stop;) {
        std::size_t n = unit_length_in(tags, i);
        int c = group_at(tags, i).code;
        if (c < code && c != 102 && c >= 0) pos = i + n;
        i += n;
    }
    return pos;
}

// The groups of a view copied into out, which keeps its room.
void copy_into(const TagView& view, dxf::TagList& out) {
    out.clear();
    out.reserve(view.size());
    for (const dxf::Tag* t : view) out.push_back(*t);
}

dxf::TagList as_list(const TagView& view) {
    dxf::TagList out;
    copy_into(view, out);
    return out;
}

// Which group codes a list holds, noted one group at a time.
class CodesPresent {
public:
    void add(int code) {
        if (code >= 0 && code < kCodes) bits_[static_cast<std::size_t>(code) / 64] |= bit(code);
    }
    bool has(int code) const {
        return code >= 0 && code < kCodes && (bits_[static_cast<std::size_t>(code) / 64] & bit(code)) != 0;
    }

private:
    static constexpr int kCodes = 1072;  // 0 to 1071, every code a file may hold
    static std::uint64_t bit(int code) { return std::uint64_t{1} << (code % 64); }
    std::array<std::uint64_t, (kCodes + 63) / 64> bits_{};
};

// The first group of the code whose text reads as a whole number, as
// dxf::first_int reads a list.
std::optional<std::int64_t> first_int_in(const TagView& tags, int code) {
    for (const dxf::Tag* t : tags) {
        std::int64_t v = 0;
        if (t->code == code && dxf::parse_int(t->value, v)) return v;
    }
    return std::nullopt;
}

}  // namespace

std::size_t insert_position(const dxf::TagList& tags, int code, const char* subclass, std::size_t end) {
    return insert_position_in(tags, code, subclass, end);
}

TagView entity_groups_with_defaults(const dxf::TagList& tags, std::size_t count) {
    TagView out;
    entity_groups_with_defaults(tags, count, out);
    return out;
}

const EntityKind* entity_groups_with_defaults(const dxf::TagList& tags, std::size_t count, TagView& out) {
    out.clear();
    count = std::min(count, tags.size());
    if (count == 0) return nullptr;
    // Every entity read through the API passes here: the kind is found once
    // and the defaults walked where the table keeps them.
    const EntityKind* kind = kind_of_type(tags[0].value);
    const bool layer_too = tags[0].value != "SEQEND";
    std::size_t room = count + layer_default().value.size();
    if (kind != nullptr)
        for (const DefaultGroup& d : kind->defaults) room += d.value.size();
    out.reserve(room);
    for (std::size_t i = 0; i < count; ++i) out.push_back(&tags[i]);
    // The codes the list holds before its extended data, found in one pass
    // that stops where the extended data starts (within the count): a
    // default of a code the list has is not wanted. A default put in lies
    // before the extended data too, so its codes are noted as well; no
    // default is extended data, so one put in before it moves it along by
    // its own length.
    CodesPresent present;
    std::size_t end = tags[0].code == 1001 ? 0 : 1;
    for (; end != 0 && end < count && tags[end].code != 1001; ++end) present.add(tags[end].code);
    // The flags a kind's test of whether a default applies reads: the
    // first group 70 of the list that reads as a number. Only a default
    // holding a 70 of its own can change which one that is.
    std::optional<std::int64_t> flags;
    const auto current_flags = [&] {
        if (!flags) flags = first_int_in(out, 70).value_or(0);
        return *flags;
    };
    const auto add = [&](const DefaultGroup& d) {
        if (present.has(d.code)) return;
        if (d.applies && !d.applies(current_flags())) return;
        const std::size_t at = insert_position_in(out, d.code, d.subclass, end);
        const auto put = out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), d.value.size(), nullptr);
        const bool before_xdata = at <= end;
        for (std::size_t k = 0; k < d.value.size(); ++k) {
            put[static_cast<std::ptrdiff_t>(k)] = &d.value[k];
            if (before_xdata) present.add(d.value[k].code);
            if (d.value[k].code == 70) flags.reset();
        }
        if (before_xdata) end += d.value.size();
    };
    if (layer_too) add(layer_default());
    if (kind != nullptr)
        for (const DefaultGroup& d : kind->defaults) add(d);
    return kind;
}

dxf::TagList with_entity_defaults(dxf::TagList tags) {
    if (tags.empty()) return tags;
    const TagView view = entity_groups_with_defaults(tags, tags.size());
    // Nothing put in: the list handed over is the answer.
    if (view.size() == tags.size()) return tags;
    return as_list(view);
}

dxf::TagList without_added_defaults(dxf::TagList changed, const dxf::TagList& original) {
    if (changed.empty()) return changed;
    dxf::TagList out = std::move(changed);
    const std::string type = out[0].value;
    for (const DefaultGroup& d : defaults_of(type)) {
        if (has_code(original, d.code, xdata_start(original))) continue;
        std::size_t end = xdata_start(out);
        for (std::size_t i = 1; i < end; ++i) {
            if (out[i].code != d.code) continue;
            std::size_t n = dxf::unit_length(out, i);
            bool same = n == d.value.size();
            for (std::size_t k = 0; same && k < n; ++k) {
                double a, b;
                const auto& v = out[i + k].value;
                const auto& w = d.value[k].value;
                if (dxf::value_kind(out[i + k].code) == dxf::ValueKind::Double)
                    same = dxf::parse_double(v, a) && dxf::parse_double(w, b) && a == b;
                else
                    same = v == w;
            }
            if (same)
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i),
                          out.begin() + static_cast<std::ptrdiff_t>(i + n));
            break;
        }
    }
    return out;
}

}  // namespace host
