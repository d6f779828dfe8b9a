// Subclass layout of the entity kinds the host creates or copies. Groups a
// kind does not list go under its last subclass, which is where a DXF reader
// looks for the kind's own data.
#include "host/db/subclasses.h"

#include "host/db/entity_kinds.h"

#include "host/dxf/group_codes.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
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

}  // namespace

dxf::TagList with_entity_subclasses(const dxf::TagList& body, const dxf::TagList& head) {
    dxf::TagList out;
    if (body.empty()) return out;
    out.push_back(body[0]);
    out.insert(out.end(), head.begin(), head.end());
    std::size_t xd = xdata_start(body);
    if (has_marker(body)) {
        out.insert(out.end(), body.begin() + 1, body.end());
        return out;
    }
    const auto layout = subclass_layout(body);
    out.push_back({100, "AcDbEntity"});
    for (std::size_t i = 1; i < xd; ++i)
        if (is_common_group(body[i].code)) out.push_back(body[i]);
    std::vector<dxf::TagList> parts(layout.size());
    dxf::TagList rest;
    int point_x = -1;  // a point's y and z go where its x went
    std::size_t point_target = 0;
    for (std::size_t i = 1; i < xd; ++i) {
        const auto& t = body[i];
        if (is_common_group(t.code)) continue;
        std::size_t target = layout.size();
        if (point_x >= 0 && (t.code == point_x + 10 || t.code == point_x + 20)) {
            target = point_target;
            if (target == layout.size()) {
                if (layout.empty())
                    rest.push_back(t);
                else
                    parts.back().push_back(t);
            } else {
                parts[target].push_back(t);
            }
            continue;
        }
        for (std::size_t k = 0; k + 1 < layout.size(); ++k) {
            const auto& codes = layout[k].codes;
            if (std::find(codes.begin(), codes.end(), t.code) != codes.end()) {
                target = k;
                break;
            }
        }
        if (host::dxf::is_point_code(t.code)) {
            point_x = t.code;
            point_target = target;
        } else {
            point_x = -1;
        }
        if (target == layout.size()) {
            if (layout.empty())
                rest.push_back(t);
            else
                parts.back().push_back(t);
        } else {
            parts[target].push_back(t);
        }
    }
    for (std::size_t k = 0; k < layout.size(); ++k) {
        out.push_back({100, layout[k].marker});
        out.insert(out.end(), parts[k].begin(), parts[k].end());
    }
    out.insert(out.end(), rest.begin(), rest.end());
    out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(xd), body.end());
    return out;
}

dxf::TagList with_record_subclasses(std::string_view table, const dxf::TagList& body, const dxf::TagList& head) {
    dxf::TagList out;
    if (body.empty()) return out;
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
