// Leaders, multiline notes and tolerance frames on a plate loaded through
// the module: each is tied to what it annotates, written back unchanged
// when nothing moved, and moved rigidly with its owner when a dimension
// changes.
#include "annotations/notes/leaders.h"

#include <string>
#include <vector>

#include "annotations/notes/multiline_text.h"
#include "annotations/notes/tolerance_frames.h"
#include "commands/ending/write_back.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "host/include/ads_entities.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/point_objects.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

using kvtest::Groups;
using kvtest::line;
using kvtest::records_of;

constexpr double kTol = 1e-6;

Groups leader(const std::vector<std::pair<double, double>>& vertices) {
    Groups g{{0, "LEADER"}, {8, "0"}, {3, "STANDARD"}, {76, std::to_string(vertices.size())}};
    for (const auto& [x, y] : vertices) {
        const Groups p = kvtest::point_groups(10, x, y);
        g.insert(g.end(), p.begin(), p.end());
    }
    return g;
}

Groups mtext(double x, double y, int attachment, const char* text) {
    Groups g{{0, "MTEXT"}, {8, "0"}};
    const Groups p = kvtest::point_groups(10, x, y);
    g.insert(g.end(), p.begin(), p.end());
    g.insert(g.end(), {{40, "2.5"}, {41, "40.0"}, {71, std::to_string(attachment)}, {1, text}});
    return g;
}

Groups tolerance(double x, double y, const char* text) {
    Groups g{{0, "TOLERANCE"}, {8, "0"}, {3, "STANDARD"}};
    const Groups p = kvtest::point_groups(10, x, y);
    g.insert(g.end(), p.begin(), p.end());
    g.insert(g.end(), {{1, text}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}});
    return g;
}

// A 50 x 20 plate with its width dimensioned below it and a hole; a leader
// from the dimension line to a note, and a leader from the hole to a
// position frame.
std::string annotated_plate() {
    return kvtest::part_drawing({
        line("", "0", 0, 0, 50, 0),
        line("", "0", 50, 0, 50, 20),
        line("", "0", 50, 20, 0, 20),
        line("", "0", 0, 20, 0, 0),
        kvtest::circle("", "0", 20, 10, 4),
        kvtest::dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}),
        leader({{10, -10}, {5, -25}, {0, -25}}),
        mtext(0, -25, 4, "SEE\\PNOTE"),
        leader({{24, 10}, {35, 30}, {40, 30}}),
        tolerance(40, 30, "{\\Fgdt;j}%%v0.1{\\Fgdt;m}%%v"),
    });
}

// The group 10 points of an entity as the drawing holds them.
std::vector<Vec3> points_10(std::int32_t index) {
    const EntityRecord& r = *entity_record(index);
    const ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    std::vector<Vec3> out;
    resbuf* list = ads_entget(name);
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 10)
            out.push_back(make_vec(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
    ads_relrb(list);
    return out;
}

Vec3 point_11(std::int32_t index) {
    const EntityRecord& r = *entity_record(index);
    const ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    Vec3 out{};
    resbuf* list = ads_entget(name);
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 11) out = make_vec(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
    ads_relrb(list);
    return out;
}

void expect_moved(const std::vector<Vec3>& before, const std::vector<Vec3>& after, Vec3 by, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_LE(point_distance(after[k], vec_add(before[k], by)), kTol) << "point " << k;
}

class AnnotationAttachment : public kvtest::LoadedPartTest {};

TEST_F(AnnotationAttachment, EachAnnotationIsTiedToWhatItPointsAt) {
    run_drawing(annotated_plate(), {}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const auto leaders = records_of(EntityKind::LEADER);
        const auto notes = records_of(EntityKind::MTEXT);
        const auto frames = records_of(EntityKind::TOLERANCE);
        ASSERT_EQ(dims.size(), 1u);
        ASSERT_EQ(leaders.size(), 2u);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_EQ(frames.size(), 1u);
        const EntityRecord& to_dimension = *entity_record(leaders[0]);
        EXPECT_EQ(to_dimension.vertices.vertex_count, 2) << "three vertices make two segments";
        EXPECT_EQ(to_dimension.object.serial, entity_record(dims[0])->object.serial);
        EXPECT_EQ(object_type(to_dimension.object), ModelType::DIMENSION);
        EXPECT_EQ(to_dimension.dimension().linked_entity_1.entity, dims[0]);
        const ObjectRef arrow = entity_record(leaders[1])->object;
        EXPECT_EQ(object_type(arrow), ModelType::POINT) << "the hole's leader hangs on a point on the hole";
        EXPECT_EQ(object_construction(arrow), POINT_ON_ARC);
        // The note at the end of the first leader follows the dimension
        // through it; the frame at the end of the second follows the point.
        EXPECT_EQ(entity_record(notes[0])->object.serial, to_dimension.object.serial);
        EXPECT_EQ(entity_record(notes[0])->dimension().linked_entity_1.entity, dims[0]);
        EXPECT_EQ(entity_record(frames[0])->object.serial, arrow.serial);
        // Two lines at height 2.5, four letters the longest: 10 x 6.75,
        // its middle left on the insertion point.
        const TextLineBox& box = entity_record(notes[0])->text.text_boxes[0];
        EXPECT_LE(point_distance(box.corners[0], make_vec(0, -25 - 3.375, 0)), kTol);
        EXPECT_LE(point_distance(box.corners[2], make_vec(10, -25 + 3.375, 0)), kTol);
    });
}

// Written back with nothing changed, every annotation keeps its points.
TEST_F(AnnotationAttachment, WritingUnchangedAnnotationsKeepsTheDrawing) {
    run_drawing(annotated_plate(), {}, [] {
        std::vector<std::int32_t> all = records_of(EntityKind::LEADER);
        for (EntityKind kind : {EntityKind::MTEXT, EntityKind::TOLERANCE})
            for (std::int32_t i : records_of(kind)) all.push_back(i);
        ASSERT_EQ(all.size(), 4u);
        for (std::int32_t i : all) {
            const std::vector<Vec3> before = points_10(i);
            const int written = entity_record(i)->kind == EntityKind::LEADER  ? write_leader(i)
                                : entity_record(i)->kind == EntityKind::MTEXT ? write_mtext(i)
                                                                              : write_back_tolerance(i);
            EXPECT_EQ(written, 1);
            expect_moved(before, points_10(i), Vec3{}, entity_kind_name(entity_record(i)->kind).c_str());
        }
    });
}

// The plate made 60 wide: the leader from the dimension line and its note
// move with the dimension's text; the hole stays, and so do its leader and
// frame.
TEST_F(AnnotationAttachment, AChangedDimensionCarriesItsLeaderAndNote) {
    run_drawing(annotated_plate(), {"60", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const auto leaders = records_of(EntityKind::LEADER);
        const auto notes = records_of(EntityKind::MTEXT);
        const auto frames = records_of(EntityKind::TOLERANCE);
        ASSERT_EQ(leaders.size(), 2u);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_EQ(frames.size(), 1u);
        const Vec3 text_before = point_11(dims[0]);
        const auto leader_before = points_10(leaders[0]);
        const auto note_before = points_10(notes[0]);
        const auto hole_leader_before = points_10(leaders[1]);
        const auto frame_before = points_10(frames[0]);
        ASSERT_EQ(change_picked(entity_record(dims[0])->object), 1);
        // The change step's write of every record, the dimension first.
        update_drawing_entities([](std::int32_t) { return 1; });
        const Vec3 shift = vec_sub(point_11(dims[0]), text_before);
        EXPECT_GT(vec_length(shift), 1.0) << "the dimension's text moved";
        expect_moved(leader_before, points_10(leaders[0]), shift, "the leader to the dimension");
        expect_moved(note_before, points_10(notes[0]), shift, "the note at its end");
        expect_moved(hole_leader_before, points_10(leaders[1]), Vec3{}, "the leader to the hole");
        expect_moved(frame_before, points_10(frames[0]), Vec3{}, "the frame at its end");
    });
}

// The plate with its frame on a layer of its own, locked or not: the host
// refuses to modify what lies on a locked layer, so the final write leaves
// that frame as it was and does not count it as written.
std::string plate_with_frame_layer(bool locked) {
    std::vector<Groups> entities{
        line("", "0", 0, 0, 50, 0),
        line("", "0", 50, 0, 50, 20),
        line("", "0", 50, 20, 0, 20),
        line("", "0", 0, 20, 0, 0),
        kvtest::circle("", "0", 20, 10, 4),
        kvtest::dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}),
        leader({{24, 10}, {35, 30}, {40, 30}}),
    };
    Groups frame = tolerance(40, 30, "{\\Fgdt;j}%%v0.1{\\Fgdt;m}%%v");
    frame[1].second = "FRAMES";
    entities.push_back(frame);
    std::string out;
    kvtest::append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    kvtest::append_groups(out, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
    kvtest::append_groups(out, kvtest::layer_zero());
    kvtest::append_groups(out, {{0, "LAYER"}, {2, "FRAMES"}, {70, locked ? "4" : "0"}, {62, "7"}, {6, "CONTINUOUS"}});
    kvtest::append_groups(out, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(out, entities);
    return out;
}

TEST_F(AnnotationAttachment, AFrameTheHostRefusesIsNotCountedAsWritten) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked layer" : "open layer");
        run_drawing(plate_with_frame_layer(locked), {}, [locked] {
            const auto frames = records_of(EntityKind::TOLERANCE);
            ASSERT_EQ(frames.size(), 1u);
            EntityRecord& frame = *entity_record(frames[0]);
            Vec3 box[5];
            ASSERT_EQ(tolerance_frame_points(frames[0], box), 1);
            const auto before = points_10(frames[0]);
            frame.changed = 1;
            EXPECT_EQ(write_changed_tolerances(), locked ? 0 : 1);
            expect_moved(before, points_10(frames[0]), Vec3{}, "the frame where it was");
        });
    }
}

}  // namespace
}  // namespace kv
