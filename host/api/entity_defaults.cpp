// Default groups of entget, by entity type.
#include "host/api/entity_defaults.h"

#include "host/db/entity_kinds.h"
#include "host/dxf/group_codes.h"
#include "host/dxf/tag_list.h"

#include <functional>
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

bool has_code(const dxf::TagList& tags, int code, std::size_t end) {
    for (std::size_t i = 1; i < end; ++i)
        if (tags[i].code == code) return true;
    return false;
}

std::size_t xdata_start(const dxf::TagList& tags) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].code == 1001) return i;
    return tags.size();
}

}  // namespace

std::size_t insert_position(const dxf::TagList& tags, int code, const char* subclass, std::size_t end) {
    std::size_t begin = 1, stop = end;
    bool markers = false;
    for (std::size_t i = 1; i < end; ++i)
        if (tags[i].code == 100) markers = true;
    if (markers) {
        // The range of the named subclass, else of the last one.
        std::size_t found = 0, last = 0;
        for (std::size_t i = 1; i < end; ++i)
            if (tags[i].code == 100) {
                last = i;
                if (subclass && tags[i].value == subclass) found = i;
            }
        begin = (found ? found : last) + 1;
        stop = begin;
        while (stop < end && tags[stop].code != 100) ++stop;
    }
    std::size_t pos = begin;
    for (std::size_t i = begin; i < stop;) {
        std::size_t n = dxf::unit_length(tags, i);
        int c = tags[i].code;
        if (c < code && c != 102 && c >= 0) pos = i + n;
        i += n;
    }
    return pos;
}

dxf::TagList with_entity_defaults(dxf::TagList tags) {
    if (tags.empty()) return tags;
    dxf::TagList out = std::move(tags);
    // Every entity read through the API passes here: the kind is found once
    // and the defaults walked where the table keeps them.
    const EntityKind* kind = find_entity_kind(out[0].value);
    const bool layer_too = out[0].value != "SEQEND";
    // Room for every default at once: a long list is not moved once more
    // for the first group added.
    std::size_t room = out.size() + layer_default().value.size();
    if (kind != nullptr)
        for (const DefaultGroup& d : kind->defaults) room += d.value.size();
    out.reserve(room);
    // Where the extended data starts; no default is extended data, so one
    // put in before it moves it along by its own length.
    std::size_t end = xdata_start(out);
    const auto add = [&out, &end](const DefaultGroup& d) {
        if (d.applies && !d.applies(out)) return;
        if (has_code(out, d.code, end)) return;
        const std::size_t at = insert_position(out, d.code, d.subclass, end);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), d.value.begin(), d.value.end());
        if (at <= end) end += d.value.size();
    };
    if (layer_too) add(layer_default());
    if (kind != nullptr)
        for (const DefaultGroup& d : kind->defaults) add(d);
    return out;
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
