// The table of entity kinds against the drawing format's rules: which point
// groups are in the entity's own system, markers chosen by flags, and
// defaults that sit under a marker their kind writes.
#include "host/db/entity_kinds.h"
#include "host/dxf/tag_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using host::PointSpace;

std::string markers_of(const host::dxf::TagList& body) {
    std::string out;
    std::vector<host::SubclassPart> by_flags;
    for (const auto& s : host::subclass_layout(body, by_flags)) out += std::string(s.marker) + " ";
    return out;
}

TEST(EntityKinds, PointGroupsAndTheirCoordinateSystems) {
    struct Case {
        const char* type;
        int code;
        PointSpace space;
    };
    const Case cases[] = {
        {"ARC", 10, PointSpace::Own},         {"CIRCLE", 10, PointSpace::Own},
        {"TEXT", 11, PointSpace::Own},        {"INSERT", 10, PointSpace::Own},
        {"DIMENSION", 11, PointSpace::Own},   {"DIMENSION", 12, PointSpace::Own},
        {"DIMENSION", 16, PointSpace::Own},   {"DIMENSION", 10, PointSpace::World},
        {"DIMENSION", 13, PointSpace::World}, {"LINE", 11, PointSpace::World},
        {"ELLIPSE", 10, PointSpace::World},   {"MTEXT", 10, PointSpace::World},
        {"LEADER", 10, PointSpace::World},    {"SOLID", 13, PointSpace::Own},
        {"3DFACE", 13, PointSpace::World},    {"UNKNOWNKIND", 12, PointSpace::World},
    };
    for (const Case& c : cases) {
        const auto& groups = host::point_layout(c.type).groups;
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const host::PointGroup& g) { return g.code == c.code; });
        ASSERT_NE(it, groups.end()) << c.type << " " << c.code;
        EXPECT_EQ(it->space, c.space) << c.type << " " << c.code;
    }
    EXPECT_TRUE(host::point_layout("LEADER").repeats);
    EXPECT_FALSE(host::point_layout("LINE").repeats);
    // Polylines carry their vertices in their own way, not as point groups.
    EXPECT_TRUE(host::point_layout("LWPOLYLINE").groups.empty());
}

TEST(EntityKinds, SubclassMarkersFollowTheFlags) {
    EXPECT_EQ(markers_of({{0, "ARC"}}), "AcDbCircle AcDbArc ");
    EXPECT_EQ(markers_of({{0, "POLYLINE"}, {70, "8"}}), "AcDb3dPolyline ");
    EXPECT_EQ(markers_of({{0, "VERTEX"}, {70, "32"}}), "AcDbVertex AcDb3dPolylineVertex ");
    EXPECT_EQ(markers_of({{0, "DIMENSION"}, {70, "32"}}), "AcDbDimension AcDbAlignedDimension AcDbRotatedDimension ");
    EXPECT_EQ(markers_of({{0, "DIMENSION"}, {70, "4"}}), "AcDbDimension AcDbRadialDimension ");
    EXPECT_EQ(markers_of({{0, "WIPEOUT"}}), "");
    EXPECT_EQ(markers_of({{0, "NOSUCHKIND"}}), "");
}

TEST(EntityKinds, EveryDefaultSitsUnderAMarkerOfItsKind) {
    for (const char* type : {"ARC", "CIRCLE", "INSERT", "VERTEX", "DIMENSION"}) {
        const host::EntityKind* k = host::find_entity_kind(type);
        ASSERT_NE(k, nullptr) << type;
        ASSERT_FALSE(k->defaults.empty()) << type;
        for (const auto& d : k->defaults) {
            if (d.subclass == nullptr) continue;  // VERTEX bulge: placed by code order alone
            // A default that applies to some dimensions only (the rotation
            // of a linear one, the arc point of an angle between two lines)
            // sits under a marker of each dimension it applies to.
            for (const char* flags : {"0", "2"}) {
                const host::dxf::TagList tags{{0, type}, {70, flags}};
                if (d.applies && !d.applies(host::dxf::int_or(tags, 70))) continue;
                const std::string markers = markers_of(tags);
                EXPECT_NE(markers.find(d.subclass), std::string::npos) << type << " " << d.code << " " << flags;
            }
        }
    }
    EXPECT_FALSE(host::find_entity_kind("BLOCK")->entmake);
    // Sub-entities follow a POLYLINE always, an INSERT only when 66 is 1.
    EXPECT_EQ(host::following_sub_entity({{0, "POLYLINE"}}), "VERTEX");
    EXPECT_EQ(host::following_sub_entity({{0, "INSERT"}, {66, "1"}}), "ATTRIB");
    EXPECT_EQ(host::following_sub_entity({{0, "INSERT"}, {66, "0"}}), "");
    EXPECT_EQ(host::following_sub_entity({{0, "INSERT"}}), "");
    EXPECT_EQ(host::following_sub_entity({{0, "LWPOLYLINE"}}), "");
    EXPECT_TRUE(host::find_entity_kind("SEQEND")->sub_entity);
    EXPECT_FALSE(host::find_entity_kind("INSERT")->sub_entity);
}

}  // namespace
