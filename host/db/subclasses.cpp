// Subclass layout of the entity kinds the host creates or copies. Groups a
// kind does not list go under its last subclass, which is where a DXF reader
// looks for the kind's own data.
#include "host/db/subclasses.h"

#include "host/db/entity_kinds.h"
#include "host/dxf/group_codes.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host {

namespace {

const char* record_marker(std::string_view table) {
    if (table == "LAYER") return "AcDbLayerTableRecord";
    if (table == "LTYPE") return "AcDbLinetypeTableRecord";
    if (table == "STYLE") return "AcDbTextStyleTableRecord";
    if (table == "DIMSTYLE") return "AcDbDimStyleTableRecord";
    if (table == "APPID") return "AcDbRegAppTableRecord";
    if (table == "UCS") return "AcDbUCSTableRecord";
    if (table == "VIEW") return "AcDbViewTableRecord";
    if (table == "VPORT") return "AcDbViewportTableRecord";
    if (table == "BLOCK_RECORD") return "AcDbBlockTableRecord";
    return nullptr;
}

bool has_marker(const dxf::TagList& body) {
    return std::any_of(body.begin(), body.end(), [](const dxf::Tag& t) { return t.code == 100; });
}

// Extended data (from the first 1001) stays at the very end.
std::size_t xdata_start(const dxf::TagList& body) {
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i].code == 1001) return i;
    return body.size();
}

// Groups the database places itself (type, handle, owner, markers,
// application groups, extended data): never moved between subclasses.
bool placed_by_database(int code) {
    return code <= 0 || code == 5 || code == 105 || code == 100 || code == 102 || code == 330 || code == 360 ||
           code >= 1000;
}

constexpr std::size_t kNoMarker = static_cast<std::size_t>(-1);

// The index of each subclass marker in the list: "AcDbEntity" first, then
// the layout's markers matched in order (a kind may repeat a marker, as
// TEXT does). kNoMarker for a marker the list lacks.
std::vector<std::size_t> marker_indices(const dxf::TagList& tags, std::size_t end,
                                        const std::vector<SubclassPart>& layout) {
    std::vector<std::size_t> at(layout.size() + 1, kNoMarker);
    std::size_t next = 0;
    for (std::size_t i = 1; i < end && next < at.size(); ++i) {
        if (tags[i].code != 100) continue;
        const std::string_view wanted = next == 0 ? std::string_view{"AcDbEntity"} : layout[next - 1].marker;
        if (tags[i].value == wanted) at[next++] = i;
    }
    return at;
}

// Which entry of marker_indices holds the code.
std::size_t holding_part(const std::vector<SubclassPart>& layout, int code) {
    if (is_common_group(code)) return 0;
    for (std::size_t k = 0; k + 1 < layout.size(); ++k)
        if (std::find(layout[k].codes.begin(), layout[k].codes.end(), code) != layout[k].codes.end()) return k + 1;
    return layout.size();
}

// The end of the section that starts at a marker: the next marker, or the
// extended data.
std::size_t section_end(const dxf::TagList& tags, std::size_t marker, std::size_t end) {
    std::size_t i = marker + 1;
    while (i < end && tags[i].code != 100) ++i;
    return i;
}

// Where a group of the code goes in the section of a marker: the common
// groups after the section's last group, the others before the first group
// of a higher code.
std::size_t place_in_section(const dxf::TagList& tags, std::size_t marker, std::size_t end, int code) {
    const std::size_t stop = section_end(tags, marker, end);
    if (is_common_group(code)) return stop;
    for (std::size_t i = marker + 1; i < stop; i += dxf::unit_length(tags, i, stop))
        if (tags[i].code > code && !placed_by_database(tags[i].code)) return i;
    return stop;
}

}  // namespace

dxf::TagList with_added_groups_in_their_subclass(dxf::TagList tags, const dxf::TagList& original) {
    if (tags.empty() || !has_marker(tags)) return tags;
    std::vector<SubclassPart> by_flags;
    const auto& layout = subclass_layout(tags, by_flags);
    if (layout.empty()) return tags;
    // The codes the original holds before its extended data, gathered once.
    std::set<int> original_codes;
    const std::size_t original_end = xdata_start(original);
    for (std::size_t i = 1; i < original_end; ++i) original_codes.insert(original[i].code);
    auto original_has = [&](int code) { return original_codes.count(code) != 0; };
    bool in_app_group = false;
    std::size_t section = kNoMarker;  // the marker whose section holds group i
    // Groups are only moved within the part before the extended data, so
    // where that starts stays put: found once, not once per group, which
    // kept a long entity (a polyline of many vertices) quadratic.
    const std::size_t end = xdata_start(tags);
    for (std::size_t i = 1; i < end;) {
        const int code = tags[i].code;
        const std::size_t n = dxf::unit_length(tags, i, end);
        if (code == 102) in_app_group = !tags[i].value.empty() && tags[i].value[0] == '{';
        if (code == 100) section = i;
        if (in_app_group || placed_by_database(code) || original_has(code)) {
            i += n;
            continue;
        }
        const std::size_t target = marker_indices(tags, end, layout)[holding_part(layout, code)];
        if (target == kNoMarker || target == section) {
            i += n;
            continue;
        }
        const dxf::TagList unit(tags.begin() + static_cast<std::ptrdiff_t>(i),
                                tags.begin() + static_cast<std::ptrdiff_t>(i + n));
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i), tags.begin() + static_cast<std::ptrdiff_t>(i + n));
        const std::size_t at = place_in_section(tags, target, end, code);
        tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), unit.begin(), unit.end());
        // A group moved to an earlier section pushes group i and its
        // section's marker on by its length; one moved to a later section
        // leaves the next group at i.
        if (at <= i) i += n;
        if (section != kNoMarker && at <= section) section += n;
    }
    return tags;
}

dxf::TagList with_entity_subclasses(dxf::TagList body, const dxf::TagList& head) {
    if (body.empty()) return body;
    // Every entity added to a drawing passes here: the list handed over
    // gives up its groups, and the new one, kept as long as the entity is,
    // is made in room enough for them, the head and the markers at once.
    if (has_marker(body)) {
        dxf::TagList out;
        out.reserve(body.size() + head.size());
        out.push_back(std::move(body[0]));
        out.insert(out.end(), head.begin(), head.end());
        out.insert(out.end(), std::make_move_iterator(body.begin() + 1), std::make_move_iterator(body.end()));
        return out;
    }
    std::size_t xd = xdata_start(body);
    std::vector<SubclassPart> by_flags;
    const std::vector<SubclassPart>& layout = subclass_layout(body, by_flags);
    dxf::TagList out;
    out.reserve(body.size() + head.size() + layout.size() + 1);
    out.push_back(std::move(body[0]));
    out.insert(out.end(), head.begin(), head.end());
    out.push_back({100, "AcDbEntity"});
    for (std::size_t i = 1; i < xd; ++i)
        if (is_common_group(body[i].code)) out.push_back(std::move(body[i]));
    // The subclass each group goes into (layout.size() for the groups
    // after every marker of a kind without subclasses; none for the
    // common groups, already put in): found in one walk, then the groups
    // moved out subclass by subclass, in their order.
    constexpr std::size_t kCommon = static_cast<std::size_t>(-1);
    const std::size_t last = layout.empty() ? 0 : layout.size() - 1;
    // Entities are added one after another: the room is kept.
    static std::vector<std::size_t> goes_to;
    goes_to.assign(xd, kCommon);
    int point_x = -1;  // a point's y and z go where its x went
    std::size_t point_target = 0;
    for (std::size_t i = 1; i < xd; ++i) {
        const int code = body[i].code;
        if (is_common_group(code)) continue;
        std::size_t target = layout.size();
        if (point_x >= 0 && (code == point_x + 10 || code == point_x + 20)) {
            target = point_target;
        } else {
            for (std::size_t k = 0; k + 1 < layout.size(); ++k) {
                const auto& codes = layout[k].codes;
                if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
                    target = k;
                    break;
                }
            }
            if (host::dxf::is_point_code(code)) {
                point_x = code;
                point_target = target;
            } else {
                point_x = -1;
            }
        }
        // A group no subclass names goes into the last one.
        goes_to[i] = target == layout.size() && !layout.empty() ? last : target;
    }
    for (std::size_t k = 0; k <= layout.size(); ++k) {
        if (k < layout.size()) out.push_back({100, layout[k].marker});
        for (std::size_t i = 1; i < xd; ++i)
            if (goes_to[i] == k) out.push_back(std::move(body[i]));
    }
    out.insert(out.end(), std::make_move_iterator(body.begin() + static_cast<std::ptrdiff_t>(xd)),
               std::make_move_iterator(body.end()));
    return out;
}

dxf::TagList with_record_subclasses(std::string_view table, const dxf::TagList& body, const dxf::TagList& head) {
    dxf::TagList out;
    if (body.empty()) return out;
    out.reserve(body.size() + head.size() + 2);
    out.push_back(body[0]);
    out.insert(out.end(), head.begin(), head.end());
    if (!has_marker(body)) {
        out.push_back({100, "AcDbSymbolTableRecord"});
        if (const char* m = record_marker(table)) out.push_back({100, m});
    }
    out.insert(out.end(), body.begin() + 1, body.end());
    return out;
}

dxf::TagList without_r13_groups(const dxf::TagList& tags) {
    dxf::TagList out;
    bool in_app_group = false;
    for (const auto& t : tags) {
        if (t.code == 102) {
            in_app_group = !t.value.empty() && t.value[0] == '{';
            continue;
        }
        if (in_app_group) continue;
        if (t.code == 100 || t.code == 330 || t.code == 360) continue;
        out.push_back(t);
    }
    return out;
}

bool is_common_group(int code) {
    switch (code) {
        case 6:
        case 8:
        case 48:
        case 60:
        case 62:
        case 67:
        case 284:
        case 347:
        case 370:
        case 380:
        case 390:
        case 410:
        case 420:
        case 430:
        case 440: return true;
        default: return false;
    }
}

}  // namespace host
