// The table of entity kinds. Point groups follow the drawing format: ARC,
// CIRCLE, TEXT, INSERT, SOLID and VERTEX points and the OCS points of a
// DIMENSION (11, 12, 16) are in the entity's own system, the rest in world
// coordinates.
#include "host/db/entity_kinds.h"

#include "host/dxf/tag_list.h"

#include <algorithm>

// The table below names only the fields a kind sets; the others keep the
// defaults EntityKind gives them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace host {
namespace {

constexpr PointSpace W = PointSpace::World;
constexpr PointSpace O = PointSpace::Own;

// Used in two places: plain() copies it into its rows, and point_layout() returns it for a type
// that has no row.
const PointLayout kUnsortedPoints{{{10, W}, {11, W}, {12, W}, {13, W}}, true};

// Spreads a point over three tags with the codes 10 apart: point(210, ...) gives groups 210, 220
// and 230, and point(12, ...) gives 12, 22 and 32.
dxf::TagList point(int code, const char* x, const char* y, const char* z) {
    return {{code, x}, {code + 10, y}, {code + 20, z}};
}

// The low three bits hold the dimension type and the higher bits are separate flags, so they are
// masked off first: 160 & 7 is 0 and counts as linear, 33 & 7 is 1 and does not.
bool linear_dimension(std::int64_t flags) { return (flags & 7) == 0; }
// Only an angle between two lines has an arc point (group 16).
bool two_line_angle(std::int64_t flags) { return (flags & 7) == 2; }

// The first bit that matches decides, so the order of the tests matters when several are set: 80
// (64 + 16) gives a polyface mesh. Flags with none of the three bits, 0 included, mean a 2D
// polyline.
std::vector<SubclassPart> polyline_subclasses(int f) {
    if (f & 64) return {{"AcDbPolyFaceMesh", {}}};
    if (f & 16) return {{"AcDbPolygonMesh", {}}};
    if (f & 8) return {{"AcDb3dPolyline", {}}};
    return {{"AcDb2dPolyline", {}}};
}

// Bit 128 has to be tested before 64, because a polyface vertex may carry both: 192 must give
// AcDbPolyFaceMeshVertex, not the polygon mesh marker.
std::vector<SubclassPart> vertex_subclasses(int f) {
    const char* kind = "AcDb2dVertex";
    if (f & 128)
        kind = "AcDbPolyFaceMeshVertex";
    else if (f & 64)
        kind = "AcDbPolygonMeshVertex";
    else if (f & 32)
        kind = "AcDb3dPolylineVertex";
    // The code list of AcDbVertex is not empty but names just -1, so points, bulge and the other
    // groups from 0 up fall to the second marker, whose empty list takes the rest.
    return {{"AcDbVertex", {-1}}, {kind, {}}};
}

std::vector<SubclassPart> dimension_subclasses(int f) {
    // The codes the dimension types share are named here, so what is left, such as 13, 14, 15 or
    // 50, goes under the marker chosen by type below.
    std::vector<SubclassPart> l{{"AcDbDimension", {1, 2, 3, 10, 11, 12, 41, 42, 51, 53, 70, 71, 72, 210}}};
    switch (f & 7) {
        // A linear dimension has three markers. The aligned part must name 13 and 14 itself since
        // it is not the last; the rest, such as the rotation in 50, goes to AcDbRotatedDimension.
        // In case 1 the aligned part is last and needs no list.
        case 0:
            l.push_back({"AcDbAlignedDimension", {13, 14}});
            l.push_back({"AcDbRotatedDimension", {}});
            break;
        case 1: l.push_back({"AcDbAlignedDimension", {}}); break;
        case 2: l.push_back({"AcDb2LineAngularDimension", {}}); break;
        case 3: l.push_back({"AcDbDiametricDimension", {}}); break;
        case 4: l.push_back({"AcDbRadialDimension", {}}); break;
        case 5: l.push_back({"AcDb3PointAngularDimension", {}}); break;
        // Types 6 and 7 both end here.
        default: l.push_back({"AcDbOrdinateDimension", {}}); break;
    }
    return l;
}

std::vector<EntityKind> make_table() {
    // Codes for the first AcDbText part. A text group missing from this list, such as 73 or 74,
    // falls under the second marker, which for TEXT is AcDbText once more.
    const std::vector<int> text_codes{1, 7, 10, 11, 39, 40, 41, 50, 51, 71, 72, 210};
    // Shared by CIRCLE and ARC. For an ARC the default 210 therefore goes under AcDbCircle, where
    // that row's code list has 210 too, and not under AcDbArc.
    const std::vector<DefaultGroup> circle_defaults{{210, "AcDbCircle", point(210, "0.0", "0.0", "1.0")}};
    const PointLayout text_points{{{10, O}, {11, O}}};
    auto text_kind = [&](std::string_view type, const char* marker, std::vector<int> required, bool sub) {
        return EntityKind{type, {{"AcDbText", text_codes}, {marker, {}}}, nullptr, text_points, std::move(required), {},
                          sub};
    };
    // For kinds that need no particular groups from entmake and have no defaults of their own.
    auto plain = [](std::string_view type, std::vector<SubclassPart> subclasses) {
        return EntityKind{type, std::move(subclasses), nullptr, kUnsortedPoints};
    };
    // The rows are positional, so a change to the order of EntityKind's fields shifts their
    // values. INSERT's last four read: not a sub-entity, entmake takes it, ATTRIBs follow, but
    // only with 66 set to 1. POLYLINE stops one value earlier, so its VERTEX run does not depend
    // on 66. Kinds whose markers depend on flags leave the subclass list empty and give a function
    // in the next place.
    std::vector<EntityKind> t{
        {"LINE", {{"AcDbLine", {}}}, nullptr, {{{10, W}, {11, W}}}, {10, 11}},
        {"POINT", {{"AcDbPoint", {}}}, nullptr, {{{10, W}}}, {10}},
        {"CIRCLE", {{"AcDbCircle", {}}}, nullptr, {{{10, O}}}, {10, 40}, circle_defaults},
        {"ARC",
         {{"AcDbCircle", {10, 39, 40, 210}}, {"AcDbArc", {}}},
         nullptr,
         {{{10, O}}},
         {10, 40, 50, 51},
         circle_defaults},
        text_kind("TEXT", "AcDbText", {10, 40, 1}, false),
        text_kind("ATTDEF", "AcDbAttributeDefinition", {}, false),
        text_kind("ATTRIB", "AcDbAttribute", {}, true),
        plain("SHAPE", {{"AcDbShape", {}}}),
        {"INSERT",
         {{"AcDbBlockReference", {}}},
         nullptr,
         {{{10, O}}},
         {2, 10},
         {{41, "AcDbBlockReference", {{41, "1.0"}}},
          {42, "AcDbBlockReference", {{42, "1.0"}}},
          {43, "AcDbBlockReference", {{43, "1.0"}}},
          {50, "AcDbBlockReference", {{50, "0.0"}}}},
         false,
         true,
         "ATTRIB",
         true},
        {"POLYLINE", {}, polyline_subclasses, {}, {}, {}, false, true, "VERTEX"},
        {"VERTEX", {}, vertex_subclasses, {{{10, O}}}, {10}, {{42, nullptr, {{42, "0.0"}}}}, true},
        {"SEQEND", {}, nullptr, {}, {}, {}, true},
        {"LWPOLYLINE", {{"AcDbPolyline", {}}}, nullptr, {}, {10}},
        {"SOLID", {{"AcDbTrace", {}}}, nullptr, {{{10, O}, {11, O}, {12, O}, {13, O}}}},
        {"TRACE", {{"AcDbTrace", {}}}, nullptr, {{{10, O}, {11, O}, {12, O}, {13, O}}}},
        {"3DFACE", {{"AcDbFace", {}}}, nullptr, {{{10, W}, {11, W}, {12, W}, {13, W}}}},
        {"ELLIPSE", {{"AcDbEllipse", {}}}, nullptr, {{{10, W}}}, {10, 11, 40}},
        {"MTEXT", {{"AcDbMText", {}}}, nullptr, {{{10, W}}}},
        {"SPLINE", {{"AcDbSpline", {}}}, nullptr, {{{10, W}, {11, W}}, true}},
        plain("XLINE", {{"AcDbXline", {}}}),
        plain("RAY", {{"AcDbRay", {}}}),
        {"LEADER", {{"AcDbLeader", {}}}, nullptr, {{{10, W}, {11, W}}, true}},
        plain("HATCH", {{"AcDbHatch", {}}}),
        {"DIMENSION",
         {},
         dimension_subclasses,
         {{{10, W}, {11, O}, {12, O}, {13, W}, {14, W}, {15, W}, {16, O}}},
         {10},
         {{210, "AcDbDimension", point(210, "0.0", "0.0", "1.0")},
          {1, "AcDbDimension", {{1, ""}}},
          {70, "AcDbDimension", {{70, "0"}}},
          {12, "AcDbDimension", point(12, "0.0", "0.0", "0.0")},
          {16, "AcDb2LineAngularDimension", point(16, "0.0", "0.0", "0.0"), two_line_angle},
          {50, "AcDbRotatedDimension", {{50, "0.0"}}, linear_dimension}}},
        plain("VIEWPORT", {{"AcDbViewport", {}}}),
        plain("TOLERANCE", {}),
        plain("REGION", {}),
        plain("3DSOLID", {}),
        plain("BODY", {}),
        plain("IMAGE", {}),
        plain("WIPEOUT", {}),
    };
    // Angles in degrees in the drawing; an MTEXT's rotation (50) and an
    // ELLIPSE's parameters (41, 42) are radians there already. A POINT's 50
    // is the X axis of the UCS it was drawn in, a VERTEX's 50 its curve-fit
    // tangent; a DIMENSION's are the rotation (50), horizontal direction
    // (51), extension-line oblique angle (52) and text rotation (53).
    const std::pair<std::string_view, std::vector<int>> degree_groups[] = {
        {"ARC", {50, 51}},    {"TEXT", {50, 51}},  {"ATTDEF", {50, 51}},
        {"ATTRIB", {50, 51}}, {"SHAPE", {50, 51}}, {"INSERT", {50}},
        {"POINT", {50}},      {"VERTEX", {50}},    {"DIMENSION", {50, 51, 52, 53}},
    };
    // Joined to the rows by type name after the table is built. A kind not listed above keeps an
    // empty list, so its angles are not treated as degrees.
    for (const auto& [type, codes] : degree_groups)
        for (EntityKind& k : t)
            if (k.type == type) k.degree_groups = codes;
    // Block frames carry markers but are made through the block table, not
    // as entities.
    for (auto [type, marker] : {std::pair{"BLOCK", "AcDbBlockBegin"}, std::pair{"ENDBLK", "AcDbBlockEnd"}}) {
        // These rows are added after the loop above, so an entry for them in degree_groups would
        // have no effect.
        EntityKind k = plain(type, {{marker, {}}});
        k.entmake = false;
        t.push_back(std::move(k));
    }
    return t;
}

}  // namespace

std::span<const EntityKind> entity_kinds() {
    // Built on the first call and not changed afterwards, so the spans, row pointers and layout
    // references handed out below stay valid while the program runs.
    static const std::vector<EntityKind> table = make_table();
    return table;
}

// A linear search by exact, case-sensitive name: "LINE" is found, "line" is not.
const EntityKind* find_entity_kind(std::string_view type) {
    const auto table = entity_kinds();
    auto it = std::find_if(table.begin(), table.end(), [&](const EntityKind& k) { return k.type == type; });
    return it == table.end() ? nullptr : &*it;
}

bool is_sub_entity_type(std::string_view type) {
    const EntityKind* k = find_entity_kind(type);
    return k != nullptr && k->sub_entity;
}

bool is_complex_head_type(std::string_view type) {
    const EntityKind* k = find_entity_kind(type);
    return k != nullptr && !k->followed_by.empty();
}

// The first tag of the list must be the type (group 0). The view returned refers to the table's
// text, not to `head`, so it outlives changes to the list.
std::string_view following_sub_entity(const dxf::TagList& head) {
    const EntityKind* k = head.empty() ? nullptr : find_entity_kind(head[0].value);
    if (k == nullptr || (k->follows_by_66 && dxf::first_int(head, 66) != 1)) return {};
    return k->followed_by;
}

// The result may refer to `by_flags`, so the caller must keep that vector alive and unchanged
// while using it. It is written only for kinds with a flag function: a VERTEX with 70 = 32 gets
// AcDbVertex and AcDb3dPolylineVertex built into it.
const std::vector<SubclassPart>& subclass_layout(const dxf::TagList& body, std::vector<SubclassPart>& by_flags) {
    static const std::vector<SubclassPart> kNone;
    const EntityKind* k = body.empty() ? nullptr : find_entity_kind(body[0].value);
    if (k == nullptr) return kNone;
    if (!k->subclasses_by_flags) return k->subclasses;
    by_flags = k->subclasses_by_flags(static_cast<int>(dxf::int_or(body, 70)));
    return by_flags;
}

// The fallback is for unknown types alone. A known kind with an empty layout, such as POLYLINE or
// LWPOLYLINE, returns that empty layout.
const PointLayout& point_layout(std::string_view type) {
    const EntityKind* k = find_entity_kind(type);
    return k ? k->points : kUnsortedPoints;
}

bool is_degree_group(std::string_view type, int code) {
    const EntityKind* k = find_entity_kind(type);
    return k != nullptr && std::find(k->degree_groups.begin(), k->degree_groups.end(), code) != k->degree_groups.end();
}

// The default lists in the table rows do not hold group 8, so code that fills in defaults has to
// ask for this one as well.
const DefaultGroup& layer_default() {
    static const DefaultGroup layer{8, "AcDbEntity", {{8, "0"}}};
    return layer;
}

}  // namespace host
