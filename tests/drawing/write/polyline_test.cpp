// The polyline reader and writer against small drawings: the shapes a
// polyline is read as, the refusal of polylines off the UCS plane, the walk
// over a POLYLINE's vertices, and the write-back of fitted curves and of
// polylines read segment by segment (vertices and bulges).
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/ends/curve_end_points.h"
#include "drawing/write/polyline_reader.h"
#include "drawing/write/polyline_writer.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/host_layer/ucs_frame.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/spline_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;
using kvtest::number;

struct Vertex {
    double x, y, bulge = 0.0;
    int flags = 0;
};

Groups lwpolyline(const char* handle, const std::vector<Vertex>& vertices, int flags, double elevation = 0.0) {
    Groups g{{0, "LWPOLYLINE"},          {5, handle},
             {100, "AcDbEntity"},        {8, "0"},
             {100, "AcDbPolyline"},      {90, std::to_string(vertices.size())},
             {70, std::to_string(flags)}};
    if (elevation != 0.0) g.push_back({38, number(elevation)});
    for (const Vertex& v : vertices) {
        g.insert(g.end(), {{10, number(v.x)}, {20, number(v.y)}});
        if (v.bulge != 0.0) g.push_back({42, number(v.bulge)});
    }
    return g;
}

// A POLYLINE with its VERTEX entities and SEQEND, handles from base on.
Groups polyline(int base, const std::vector<Vertex>& vertices, int flags, int curve_type = 0) {
    const auto handle = [&](int k) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", base + k);
        return std::string(text);
    };
    Groups g{{0, "POLYLINE"}, {5, handle(0)}, {8, "0"},    {66, "1"},
             {10, "0.0"},     {20, "0.0"},    {30, "0.0"}, {70, std::to_string(flags)}};
    if (curve_type != 0) g.push_back({75, std::to_string(curve_type)});
    int k = 1;
    for (const Vertex& v : vertices) {
        g.insert(g.end(), {{0, "VERTEX"},
                           {5, handle(k++)},
                           {8, "0"},
                           {10, number(v.x)},
                           {20, number(v.y)},
                           {30, "0.0"},
                           {42, number(v.bulge)},
                           {70, std::to_string(v.flags)}});
    }
    g.insert(g.end(), {{0, "SEQEND"}, {5, handle(k)}, {8, "0"}});
    return g;
}

int kind_of_entity(const ads_name name) {
    resbuf* list = ads_entget(name);
    const resbuf* type = find_group(list, 0);
    const std::string text = type != nullptr ? type->resval.rstring : "";
    ads_relrb(list);
    if (text == "POLYLINE") return static_cast<int>(EntityKind::POLYLINE);
    if (text == "LWPOLYLINE") return static_cast<int>(EntityKind::LWPOLYLINE);
    return 0;
}

struct VertexRead {
    Vec3 p;
    double bulge;
};

class PolylineTest : public WriteTest {
protected:
    // Opens the drawing and reads its polylines as the load does; the
    // records of the polylines, in order (0 for one refused).
    std::vector<std::int32_t> read(const std::string& dxf) {
        install_services();
        host_layer_command_services().entity_kind_of = kind_of_entity;
        open(dxf);
        set_release_number(get_acad_version());
        std::vector<std::array<std::int32_t, 2>> names;
        ads_name name{0, 0};
        while (ads_entnext(name, name) == RTNORM)
            if (kind_of_entity(name) != 0) names.push_back({name[0], name[1]});
        std::vector<std::int32_t> indices;
        for (const auto& n : names) {
            const ads_name entity{n[0], n[1]};
            resbuf* list = ads_entget(entity);
            const std::int32_t index = add_entity(EntityName{{n[0], n[1]}});
            set_entity_kind(index, EntityKind{kind_of_entity(entity)});
            load_polyline(entity, list->rbnext, index);
            ads_relrb(list);
            indices.push_back(entity_record(index)->kind == EntityKind::EMPTY ? 0 : index);
        }
        add_points_to_curves();
        host::transcript_clear();
        return indices;
    }

    // The vertices and bulges of the entity as the drawing now holds them.
    static std::vector<VertexRead> vertices_of(const char* handle) {
        std::vector<VertexRead> out;
        ads_name name;
        if (ads_handent(handle, name) != RTNORM) return out;
        resbuf* list = ads_entget(name);
        const resbuf* type = find_group(list, 0);
        const bool lightweight = std::string(type->resval.rstring) == "LWPOLYLINE";
        if (lightweight) {
            for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
                if (rb->restype == 10) out.push_back({{rb->resval.rpoint[0], rb->resval.rpoint[1], 0}, 0.0});
                if (rb->restype == 42 && !out.empty()) out.back().bulge = rb->resval.rreal;
            }
            ads_relrb(list);
            return out;
        }
        ads_relrb(list);
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* sub = ads_entget(name);
            const std::string t = find_group(sub, 0)->resval.rstring;
            if (t != "VERTEX") {
                ads_relrb(sub);
                break;
            }
            const resbuf* p = find_group(sub, 10);
            const resbuf* b = find_group(sub, 42);
            out.push_back({{p->resval.rpoint[0], p->resval.rpoint[1], 0}, b != nullptr ? b->resval.rreal : 0.0});
            ads_relrb(sub);
        }
        return out;
    }

    static void expect_vertices(const std::vector<VertexRead>& got, const std::vector<Vertex>& want,
                                const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].p.x, want[i].x, 1e-9) << what << " vertex " << i + 1;
            EXPECT_NEAR(got[i].p.y, want[i].y, 1e-9) << what << " vertex " << i + 1;
            EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-9) << what << " bulge " << i + 1;
        }
    }
};

// The shapes a polyline is read as, by its flags, curve type and bulges.
TEST_F(PolylineTest, APolylineIsReadAsSegmentsOrAsOneFittedCurve) {
    struct Case {
        const char* what;
        Groups entity;
        ModelType type;
        std::int32_t members;  // segments of an entity list
    };
    const Case cases[] = {
        {"closed rectangle", lwpolyline("A1", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1), ModelType::ENTLIST, 4},
        {"corner not square", lwpolyline("A1", {{0, 0}, {4, 1}, {6, 5}}, 0), ModelType::SPLINE, 0},
        {"two vertices, no bulge", lwpolyline("A1", {{0, 0}, {4, 1}}, 0), ModelType::ENTLIST, 1},
        {"two vertices, one bulge", lwpolyline("A1", {{0, 0, 0.5}, {4, 1}}, 0), ModelType::SPLINE, 0},
        {"bulges both ways, closed", lwpolyline("A1", {{0, 0, 0.5}, {4, 0}, {4, 3, -0.25}, {0, 3}}, 1),
         ModelType::ENTLIST, 4},
        {"curve-fit POLYLINE", polyline(0xA1, {{0, 0}, {4, 1}, {6, 5}}, 2), ModelType::SPLINE, 0},
        {"R12 arcs, open", polyline(0xA1, {{0, 0, 1.0}, {4, 0}, {8, 0, -1.0}, {12, 0}}, 0), ModelType::ENTLIST, 3},
        {"R12 arcs, every segment", polyline(0xA1, {{0, 0, 1.0}, {4, 0, -1.0}, {8, 0}}, 0), ModelType::SPLINE, 0},
    };
    for (const Case& c : cases) {
        reset();
        const auto indices = read(kvtest::part_drawing({c.entity}));
        ASSERT_EQ(indices.size(), 1u) << c.what;
        ASSERT_NE(indices[0], 0) << c.what;
        const EntityRecord& r = record(indices[0]);
        EXPECT_EQ(object_type(r.object), c.type) << c.what;
        if (c.type == ModelType::ENTLIST) {
            EXPECT_EQ(r.kind, EntityKind::POLYCURVE) << c.what;
            EXPECT_EQ(member_count(r.object), c.members) << c.what;
        }
        EXPECT_EQ(r.first_curve_vertex, 2) << c.what;
    }
}

// A closed rectangle's last segment runs from vertex 4 back to vertex 1.
TEST_F(PolylineTest, TheClosingSegmentRunsBackToTheFirstVertex) {
    const auto indices = read(kvtest::part_drawing({lwpolyline("A1", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1)}));
    const ObjectRef last = get_member(4, record(indices[0]).object);
    ASSERT_EQ(object_type(last), ModelType::LINE);
    const LineValue line = eval_line(last);
    const Vec3 a = line.point;
    const Vec3 b = vec_add(line.point, line.direction);
    const bool forward = vec_length(vec_sub(a, {0, 3, 0})) < 1e-9 && vec_length(vec_sub(b, {0, 0, 0})) < 1e-9;
    const bool backward = vec_length(vec_sub(b, {0, 3, 0})) < 1e-9 && vec_length(vec_sub(a, {0, 0, 0})) < 1e-9;
    EXPECT_TRUE(forward || backward);
}

// A spline-fit POLYLINE's curve passes through its frame control points
// only; a closed one has one POINT at both ends.
TEST_F(PolylineTest, ASplineFitPolylineIsFittedThroughItsControlPoints) {
    const std::vector<Vertex> vertices = {{0, 0, 0, 16}, {1, 1, 0, 8}, {4, 1, 0, 16}, {5, 3, 0, 8}, {6, 5, 0, 16}};
    for (const int closed : {0, 1}) {
        reset();
        const auto indices = read(drawing_with_tables({polyline(0xA1, vertices, 4 | closed, 6)}));
        ASSERT_NE(indices[0], 0);
        const EntityRecord& r = record(indices[0]);
        ASSERT_EQ(object_type(r.object), ModelType::SPLINE);
        EXPECT_EQ(r.first_curve_vertex, 3);
        EXPECT_EQ(r.polyline_vertex_count, 5);
        CurveRecord curve = eval_spline(r.object);
        ASSERT_EQ(curve.last_index + 1, closed ? 4 : 3);
        EXPECT_EQ(curve.fit_points[1].x, 4.0);
        curve_free(&curve);
        ObjectRef start{}, end{};
        ASSERT_EQ(spline_parents(r.object, &start, &end), 1);
        EXPECT_EQ(same_object(start, end.model, end.serial), closed);
        EXPECT_EQ(get_object_bit7(r.object), 1 - closed);
    }
}

// An LWPOLYLINE at an elevation lies wholly off the UCS plane: refused, its
// vertices counted, and it counts once as an object off the plane.
TEST_F(PolylineTest, APolylineOffThePlaneIsRefusedAndCountedOnce) {
    reset_off_plane_vertex_count();
    const auto indices = read(kvtest::part_drawing({lwpolyline("A1", {{0, 0}, {4, 0}, {4, 3}}, 0, 5.0)}));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(off_plane_vertex_count(), 3);
    EXPECT_EQ(ucs_frame().off_plane_count, 1);
}

// The walk over a POLYLINE's vertices ends at its own SEQEND: the next
// POLYLINE's vertices are not taken.
TEST_F(PolylineTest, TheVertexWalkEndsAtTheSeqend) {
    const auto indices = read(drawing_with_tables(
        {polyline(0xA1, {{0, 0}, {4, 0}, {4, 3}}, 0), polyline(0xB1, {{10, 0}, {14, 0}, {14, 3}, {10, 3}}, 0)}));
    ASSERT_EQ(indices.size(), 2u);
    EXPECT_EQ(record(indices[0]).polyline_vertex_count, 3);
    EXPECT_EQ(member_count(record(indices[0]).object), 2);
    EXPECT_EQ(record(indices[1]).polyline_vertex_count, 4);
    EXPECT_EQ(member_count(record(indices[1]).object), 3);
}

// Written back unchanged, a polyline read segment by segment keeps its
// vertices and bulges: arcs counter-clockwise and clockwise, the first one
// drawn either way, open and closed, LWPOLYLINE and POLYLINE.
TEST_F(PolylineTest, SegmentsWriteBackTheirVerticesAndBulges) {
    struct Case {
        const char* what;
        std::vector<Vertex> vertices;
        int flags;
    };
    const Case cases[] = {
        {"first arc clockwise, closed", {{0, 0, -0.5}, {4, 0}, {4, 3, 0.25}, {0, 3}}, 1},
        {"first arc counter-clockwise, closed", {{0, 0, 0.5}, {4, 0}, {4, 3, -0.25}, {0, 3}}, 1},
        {"first arc clockwise, open", {{0, 0, -1.0}, {4, 0}, {8, 0, 1.0}, {12, 0}}, 0},
        {"lines and a last arc, open", {{0, 0}, {4, 0}, {4, 3, 0.4}, {0, 5}}, 0},
    };
    for (const Case& c : cases) {
        for (const bool r12 : {false, true}) {
            reset();
            const std::string what = std::string(c.what) + (r12 ? " POLYLINE" : " LWPOLYLINE");
            const auto indices = read(r12 ? drawing_with_tables({polyline(0xA1, c.vertices, c.flags)})
                                          : kvtest::part_drawing({lwpolyline("A1", c.vertices, c.flags)}));
            ASSERT_NE(indices[0], 0) << what;
            ASSERT_EQ(object_type(record(indices[0]).object), ModelType::ENTLIST) << what;
            write_polyline_bulges(record(indices[0]).object);
            expect_vertices(vertices_of("A1"), c.vertices, what);
        }
    }
}

// An LWPOLYLINE whose normal is -Z keeps its vertices in its own system,
// mirrored against the world: written back unchanged, segment by segment or
// as a fitted curve, it keeps them there and does not flip to the other side
// of the Y axis.
TEST_F(PolylineTest, AMirroredLightweightPolylineKeepsItsOwnSystem) {
    struct Case {
        const char* what;
        std::vector<Vertex> vertices;
        int flags;
        ModelType type;
    };
    const Case cases[] = {
        {"segments", {{0, 0, 0.5}, {4, 0}, {4, 3, -0.25}, {0, 3}}, 1, ModelType::ENTLIST},
        {"fitted", {{1, 0}, {4, 1}, {6, 5}}, 0, ModelType::SPLINE},
    };
    for (const Case& c : cases) {
        reset();
        Groups entity = lwpolyline("A1", c.vertices, c.flags);
        entity.insert(entity.end(), {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}});
        const auto indices = read(kvtest::part_drawing({entity}));
        ASSERT_NE(indices[0], 0) << c.what;
        const ObjectRef object = record(indices[0]).object;
        ASSERT_EQ(object_type(object), c.type) << c.what;
        // The model holds the world points: x mirrored.
        CurveRecord curve = c.type == ModelType::SPLINE ? eval_spline(object) : CurveRecord{};
        if (c.type == ModelType::SPLINE) {
            EXPECT_NEAR(curve.fit_points[0].x, -1.0, 1e-9);
            curve_free(&curve);
            EXPECT_EQ(write_polyline(object), 1) << c.what;
        } else {
            write_polyline_bulges(object);
        }
        expect_vertices(vertices_of("A1"), c.vertices, c.what);
    }
}

// A bulge follows the current arc of its segment: twice the sagitta over
// the chord, with the sign it had.
TEST_F(PolylineTest, ABulgeIsRecomputedFromItsArc) {
    for (const double bulge : {-0.5, 0.25}) {
        reset();
        // Two arcs closing on each other: a polyline of two bulges is read segment by segment.
        const auto indices = read(kvtest::part_drawing({lwpolyline("A1", {{0, 0, bulge}, {4, 0, bulge}}, 1)}));
        const ObjectRef list = record(indices[0]).object;
        ASSERT_EQ(member_count(list), 2);
        ObjectRef arc = get_member(1, list);
        ASSERT_EQ(object_type(arc), ModelType::ARC);
        // The same ends, now with sagitta 1 over the chord of 4.
        const ArcRecord now = arc_through_three_points({0, 0, 0}, {2, -1, 0}, {4, 0, 0});
        ASSERT_EQ(set_arc(&arc, &now), 1);
        set_value_valid(arc, 1);
        write_polyline_bulges(list);
        const auto got = vertices_of("A1");
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NEAR(got[0].bulge, bulge < 0 ? -0.5 : 0.5, 1e-9) << bulge;
        EXPECT_NEAR(got[1].bulge, bulge, 1e-9) << bulge;
    }
}

// A bulge too small for an arc is read as a line: the segments stay in step
// with the vertices, and the write-back drops the bulge with a trace line.
TEST_F(PolylineTest, ADegenerateArcIsReadAsALine) {
    const double tiny = std::tan(0.5 * kRadiansPerDegree / 4.0);
    const std::vector<Vertex> vertices = {{0, 0}, {4, 0, tiny}, {8, 0}, {8, 3}};
    const auto indices = read(kvtest::part_drawing({lwpolyline("A1", vertices, 0)}));
    const ObjectRef list = record(indices[0]).object;
    ASSERT_EQ(member_count(list), 3);
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(object_type(get_member(k, list)), ModelType::LINE) << k;
    EXPECT_EQ(write_polyline_bulges(list), 1);
    expect_vertices(vertices_of("A1"), {{0, 0}, {4, 0}, {8, 0}, {8, 3}}, "bulge dropped");
    std::string printed;
    for (const auto& line : host::transcript()) printed += line + "\n";
    printed += host::console_current_line();
    EXPECT_NE(printed.find("1 bulge_value   0.00218  set to zero, arc removed"), std::string::npos) << printed;
}

// Each vertex follows the POINT that joins its segments, also across a
// segment that made nothing (a repeated vertex holds its place with a
// POINT) and past the last member of an open polyline, whose bulge has no
// arc to follow and is dropped with a trace line.
TEST_F(PolylineTest, SegmentVerticesFollowTheirPointsAcrossGapsAndPastTheLastMember) {
    struct Case {
        const char* what;
        std::vector<Vertex> vertices;
        int flags;
        Vec3 moved_from, moved_to;
        std::vector<Vertex> written;
        const char* traced;
    };
    const Case cases[] = {
        {"corner moved, closed",
         {{0, 0}, {4, 0, 0.5}, {4, 3}, {0, 3}},
         1,
         {4, 3, 0},
         {5, 3, 0},
         {{0, 0}, {4, 0, 0.5}, {5, 3}, {0, 3}},
         nullptr},
        {"repeated vertex",
         {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {0, 3}},
         0,
         {0, 3, 0},
         {-1, 3, 0},
         {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {-1, 3}},
         nullptr},
        {"bulge on the last vertex",
         {{0, 0, 0.5}, {4, 0}, {4, 3}, {0, 3, 0.5}},
         0,
         {4, 0, 0},
         {4, -1, 0},
         {{0, 0, 0.5}, {4, -1}, {4, 3}, {0, 3}},
         "1 bulge_value   0.50000  set to zero, arc removed"},
    };
    for (const Case& c : cases) {
        reset();
        const auto indices = read(kvtest::part_drawing({lwpolyline("A1", c.vertices, c.flags)}));
        ASSERT_NE(indices[0], 0) << c.what;
        const ObjectRef list = record(indices[0]).object;
        ASSERT_EQ(object_type(list), ModelType::ENTLIST) << c.what;
        ObjectRef point = find_point_near_marking(c.moved_from);
        ASSERT_EQ(object_type(point), ModelType::POINT) << c.what;
        ASSERT_EQ(set_point(&point, &c.moved_to), 1) << c.what;
        set_value_valid(point, 1);
        EXPECT_EQ(write_polyline_bulges(list), 1) << c.what;
        expect_vertices(vertices_of("A1"), c.written, c.what);
        std::string printed;
        for (const auto& line : host::transcript()) printed += line + "\n";
        printed += host::console_current_line();
        if (c.traced != nullptr)
            EXPECT_NE(printed.find(c.traced), std::string::npos) << c.what << "\n" << printed;
        else
            EXPECT_EQ(printed.find("bulge_value"), std::string::npos) << c.what << "\n" << printed;
    }
}

// A fitted polyline takes the curve's points; a curve with fewer points
// than vertices leaves the rest where they are.
TEST_F(PolylineTest, AFittedPolylineTakesTheCurvePointsWhileTheyLast) {
    const std::vector<Vertex> vertices = {{0, 0}, {4, 1}, {6, 5}};
    const auto indices = read(kvtest::part_drawing({lwpolyline("A1", vertices, 0)}));
    ObjectRef spline = record(indices[0]).object;
    ASSERT_EQ(object_type(spline), ModelType::SPLINE);
    CurveRecord shorter;
    curve_clear(&shorter);
    curve_append_point({1, 0, 0}, &shorter);
    curve_append_point({5, 1, 0}, &shorter);
    ASSERT_EQ(set_spline(&spline, &shorter), 1);
    set_value_valid(spline, 1);
    curve_free(&shorter);
    EXPECT_EQ(write_polyline(spline), 1);
    expect_vertices(vertices_of("A1"), {{1, 0}, {5, 1}, {6, 5}}, "two points for three vertices");
}

// In the final write an open fitted curve is erased only when it collapsed
// to one point, not when merely its ends meet.
TEST_F(PolylineTest, OnlyACollapsedFittedCurveIsErased) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        bool erased;
    };
    const Case cases[] = {
        {"ends meet", {{0, 0, 0}, {4, 1, 0}, {0, 0, 0}}, false},
        {"collapsed", {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}}, true},
    };
    for (const Case& c : cases) {
        reset();
        const auto indices = read(kvtest::part_drawing({lwpolyline("A1", {{0, 0}, {4, 1}, {6, 5}}, 0)}));
        ObjectRef spline = record(indices[0]).object;
        CurveRecord curve;
        curve_clear(&curve);
        for (const Vec3& p : c.points) curve_append_point(p, &curve);
        ASSERT_EQ(set_spline(&spline, &curve), 1);
        set_value_valid(spline, 1);
        curve_free(&curve);
        final_write_back_flag() = 1;
        write_polyline(spline);
        final_write_back_flag() = 0;
        EXPECT_EQ(erased("A1"), c.erased) << c.what;
    }
}

}  // namespace
}  // namespace kv::test
