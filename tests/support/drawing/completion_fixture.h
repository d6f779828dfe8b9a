// Shared set-up of the completion tests: a drawing loaded the way the load
// pipeline does it up to the completion (part origin, the UCS planes, the
// readers, the points at curve ends, the completion, the model evaluated and
// saved), with what the readers read kept for comparison, and the checks
// that every line end stands on two planes and every arc on its cylinder.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <string_view>

#include "drawing/attach/point_attachment.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/origin/part_origin.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/services.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/services/drawing_services.h"
#include "model/services/host_layer_services.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"
#include "tests/support/drawing/reader_fixture.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/model/value_change.h"

namespace kv::test {

inline ObjectRef& loaded_xy_plane() {
    static ObjectRef plane;
    return plane;
}

inline Vec3 point_of(ObjectRef p) { return stored_point(p); }

inline double plane_distance(ObjectRef plane, Vec3 p) {
    const PlaneValue v = stored_plane(plane);
    return std::fabs(signed_plane_distance(p, v.point, v.direction));
}

class CompletionTest : public ReaderTest {
protected:
    void TearDown() override {
        host_layer_services().is_centerline_linetype = saved_linetype_test_;
        uninstall_drawing_services();
        ReaderTest::TearDown();
    }

    // CENTER is the centre-line linetype until the test ends.
    static void use_center_linetype() {
        host_layer_services().is_centerline_linetype = [](const char* name) {
            return std::string_view(name) == "CENTER" ? 2 : 1;
        };
    }

    // The entity record of a loaded object.
    std::int32_t record_of(ObjectRef object) {
        for (const std::int32_t i : indices_)
            if (record(i).object.serial == object.serial) return i;
        ADD_FAILURE() << "no record";
        return 0;
    }

    // A load of its own for each case of a table: the model and what the
    // readers read start afresh.
    void load_case(const std::string& dxf) {
        uninstall_drawing_services();
        reset();
        lines_read_.clear();
        arcs_read_.clear();
        load(dxf);
    }

    // Up to the completion; `before_completion` runs just before it.
    void load(const std::string& dxf, const std::function<void()>& before_completion = {}) {
        open(dxf);
        set_registry_current_model(1);
        GeometryTolerances& t = geometry_tolerances();
        t.lo_length = 1e-6;
        t.up_length = 1e-4;
        t.geometry_tolerance = t.up_length;
        t.angle_sine = angle_sine_;
        load_part_origin();
        loaded_xy_plane() = make_ucs_frame_objects();
        drawing_services().ucs_xy_plane = [] { return loaded_xy_plane(); };
        indices_ = read_all(read_by_kind);
        for (const std::int32_t i : indices_) {
            ObjectRef object = record(i).object;
            if (object_type(object) == ModelType::LINE) get_line(&object, &lines_read_[i]);
            if (object_type(object) == ModelType::ARC) get_arc(&object, &arcs_read_[i]);
        }
        add_points_to_curves();
        if (before_completion) before_completion();
        complete_geometry();
        evaluate_and_save();
    }

    static void evaluate_and_save() {
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        save_all_geometry(1);
    }

    // What a value change does: back to the saved model, the new value,
    // everything evaluated again; the first warning (0 for none).
    static std::int32_t change(ObjectRef item, double v) { return change_value(item, v); }

    // A line end: defined where the UCS XY plane and two other planes meet
    // (the part origin has them in its own order), lying on both; the line's
    // side plane is among its members.
    static void expect_end_on_two_planes(ObjectRef end, ObjectRef side, double tol, const std::string& what) {
        ASSERT_EQ(object_construction(end), POINT_SURFACES) << what;
        ObjectRef s[3];
        point_surfaces(end, &s[0], &s[1], &s[2]);
        std::vector<ObjectRef> others;
        for (const ObjectRef surface : s)
            if (surface.serial != loaded_xy_plane().serial) others.push_back(surface);
        ASSERT_EQ(others.size(), 2u) << what;
        for (const ObjectRef plane : others) {
            ASSERT_EQ(object_type(plane), ModelType::PLANE) << what;
            EXPECT_LE(plane_distance(plane, point_of(end)), tol) << what;
        }
        EXPECT_NE(others[0].serial, others[1].serial) << what;
        EXPECT_GT(find_member(end, side), 0) << what;
    }

    // Every line end on two planes, every arc on its cylinder, and, when
    // `compare`, the model evaluated again gives what was read (within tol;
    // a full circle by its centre and radius); the number of lines and arcs
    // checked.
    std::pair<int, int> expect_complete(double tol, const std::string& what = "", bool compare = true) {
        int lines = 0, arcs = 0;
        for (const std::int32_t i : indices_) {
            const EntityRecord& r = record(i);
            const std::string at = what + " record " + std::to_string(i);
            if (r.kind == EntityKind::LINE && object_type(r.object) == ModelType::LINE) {
                ObjectRef a, b, side, xy;
                if (line_defining_members(r.object, &a, &b) == 0) continue;
                ++lines;
                EXPECT_EQ(get_end_members(r.object, &side, &xy), 1) << at;
                EXPECT_EQ(xy.serial, loaded_xy_plane().serial) << at;
                EXPECT_EQ(r.surface_1.serial, side.serial) << at;
                expect_end_on_two_planes(a, side, tol, at);
                expect_end_on_two_planes(b, side, tol, at);
                if (!compare) continue;
                const LineValue now = stored_line(r.object);
                const LineValue read = lines_read_[i];
                EXPECT_LE(point_distance(now.point, read.point), tol) << at;
                EXPECT_LE(point_distance(vec_add(now.point, now.direction), vec_add(read.point, read.direction)), tol)
                    << at;
            }
            if ((r.kind == EntityKind::ARC || r.kind == EntityKind::CIRCLE || r.kind == EntityKind::ELLIPSE) &&
                object_type(r.object) == ModelType::ARC) {
                ++arcs;
                const ObjectRef cylinder = arc_cylinder(r.object);
                EXPECT_EQ(object_type(cylinder), ModelType::CYLINDER) << at;
                if (object_type(cylinder) != ModelType::CYLINDER) continue;
                const ArcRecord now = stored_arc(r.object);
                const ArcRecord read = arcs_read_[i];
                const CylinderRecord c = stored_cylinder(cylinder);
                if (r.kind != EntityKind::ELLIPSE) {
                    for (const Vec3 p : {now.start, now.mid, now.end})
                        EXPECT_LE(std::fabs(cylinder_surface_distance(p, c)), tol) << at;
                }
                if (!compare) continue;
                EXPECT_LE(point_distance(now.centre, read.centre), tol) << at;
                EXPECT_NEAR(now.radius1, read.radius1, tol) << at;
                if (r.kind != EntityKind::ARC) continue;
                for (const auto& [x, y] : {std::pair{now.start, read.start}, {now.mid, read.mid}, {now.end, read.end}})
                    EXPECT_LE(point_distance(x, y), tol) << at;
            }
        }
        return {lines, arcs};
    }

    // The line of the record that starts at p (within 1e-9).
    ObjectRef line_from(Vec3 p) {
        for (const auto& [i, v] : lines_read_)
            if (point_distance(v.point, p) < 1e-6) return record(i).object;
        ADD_FAILURE() << "no line from " << p.x << "," << p.y;
        return ObjectRef{};
    }
    ObjectRef arc_at(Vec3 centre, double radius) {
        for (const auto& [i, v] : arcs_read_)
            if (point_distance(v.centre, centre) < 1e-9 && std::fabs(v.radius1 - radius) < 1e-9)
                return record(i).object;
        ADD_FAILURE() << "no arc at " << centre.x << "," << centre.y;
        return ObjectRef{};
    }
    static ObjectRef side_of(ObjectRef line) {
        ObjectRef side, xy;
        get_end_members(line, &side, &xy);
        return side;
    }

    // Sine of the angle within which planes count as parallel.
    double angle_sine_ = 0.0175;
    std::vector<std::int32_t> indices_;
    int (*saved_linetype_test_)(const char*) = host_layer_services().is_centerline_linetype;
    std::map<std::int32_t, LineValue> lines_read_;
    std::map<std::int32_t, ArcRecord> arcs_read_;
};

inline kvtest::Groups arc(const char* handle, double x, double y, double r, double from, double to) {
    return kvtest::arc(handle, "0", x, y, r, from, to);
}

}  // namespace kv::test
