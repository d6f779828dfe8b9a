// The records filed for the notes' lookups (dimensions, leader ends, note
// frames, saved curves): the attachment of notes to their owners answers as
// the walks over all records, loop gates and user breaks included.
#include "dimensions/records/dimension_text_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annotations/notes/leaders.h"
#include "annotations/notes/multiline_text.h"
#include "dimensions/frames/text_frames.h"
#include "dimensions/records/dimension_lookups.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "host/files/path_map.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/value_tables.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

// A sheet of look-alike dimensioned notes: dimensions with text frames and
// block lines, notes on them, on their lines, stacked on one another, at
// leader ends, against part edges and far from everything, among other
// records; the attachment by the filed records against the walk over all.
class NoteAttachment : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // A break prints its message, read from the host's files.
        host::set_root(root_.path());
        set_registry_current_model(1);
        set_release_number(14);
        settings_state().active.draft_scale = 1.0;
    }
    void TearDown() override {
        set_break_query(BreakQuery{});
        set_breaks_allowed(0);
        reset_break_gates();
        ObjectTest::TearDown();
    }

    kvtest::TempDir root_;

    static std::int32_t record(EntityKind kind) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 11}});
        set_entity_kind(index, kind);
        return index;
    }
    // A record with a box of w by h whose lower left corner is at (x, y).
    static std::int32_t framed(EntityKind kind, double x, double y, double w, double h) {
        const std::int32_t index = record(kind);
        add_text_line_box(index, Vec3{x, y, 0}, Vec3{x + w, y, 0}, Vec3{x + w, y + h, 0}, Vec3{x, y + h, 0});
        make_text_frame(index);
        return index;
    }
    static void line_record(Vec3 from, Vec3 to) {
        const std::int32_t index = record(EntityKind::LINE);
        entity_record(index)->object = create_line(1, Axis{from, vec_sub(to, from)});
    }

    // The cell at (cx, cy) of the sheet; its kind of note follows k.
    static void feature(double cx, double cy, int k) {
        const std::int32_t d = framed(EntityKind::DIMENSION, cx, cy, 4, 1);
        entity_record(d)->object = make_object(ModelType::DIMENSION);
        append_entity_vertex(d, Vec3{cx - 3, cy - 2, 0}, Vec3{cx + 7, cy - 2, 0}, EntityName{});
        append_entity_vertex(d, Vec3{cx - 3, cy - 4, 0}, Vec3{cx - 3, cy + 0.5, 0}, EntityName{});
        line_record(Vec3{cx, cy + 12, 0}, Vec3{cx + 10, cy + 12, 0});
        switch (k % 6) {
            case 0:  // on the dimension's text, with a stack of two above
                framed(EntityKind::MTEXT, cx + 1, cy + 0.5, 3, 1);
                framed(EntityKind::MTEXT, cx + 1, cy + 2.2, 3, 1);
                framed(EntityKind::TOLERANCE, cx + 1, cy + 3.9, 3, 1);
                break;
            case 1:  // a corner on the dimension line
                framed(EntityKind::MTEXT, cx + 5, cy - 2.4, 2, 0.8);
                break;
            case 2: {  // at a leader's end
                const std::int32_t leader = record(EntityKind::LEADER);
                append_entity_vertex(leader, Vec3{cx + 12, cy + 12, 0}, Vec3{cx + 13, cy + 6, 0}, EntityName{});
                framed(EntityKind::MTEXT, cx + 12.5, cy + 5.5, 2, 1);
                break;
            }
            case 3:  // against the part's edge
                framed(EntityKind::MTEXT, cx + 2, cy + 12.05, 3, 1);
                break;
            case 4:  // far from everything
                framed(EntityKind::MTEXT, cx + 15, cy + 15, 2, 1);
                break;
            default:  // stacked below a note stacked on a dimension's text
                framed(EntityKind::TOLERANCE, cx + 1, cy - 3.3, 3, 1);
                framed(EntityKind::MTEXT, cx + 1, cy + 2.2, 3, 1);
                framed(EntityKind::MTEXT, cx + 1, cy + 0.5, 3, 1);
                break;
        }
    }

    struct Owner {
        ModelType type = ModelType::NULL_ENT;
        std::int32_t dimension = 0, code = 0;
        double x = 0.0, y = 0.0;
        bool operator==(const Owner&) const = default;
    };
    struct Outcome {
        std::int32_t count = 0, gates = 0, site = 0;
        std::vector<Owner> owners;
        bool operator==(const Outcome&) const = default;
    };

    // Attaches the notes from scratch; before < 0: no break, else that many
    // gates pass first, with a break pending from then on.
    static Outcome attach(NoteWalk walk, std::int32_t before) {
        std::vector<std::int32_t> notes;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            EntityRecord& r = *entity_record(i);
            if (r.kind != EntityKind::MTEXT && r.kind != EntityKind::TOLERANCE) continue;
            set_annotation_owner(i, ObjectRef{}, 0, 0);
            notes.push_back(i);
        }
        reset_break_gates();
        set_abort_flag(0);
        set_breaks_allowed(1);
        for (std::int32_t i = 0; i < before; ++i) check_loop_break(1);
        set_break_query(BreakQuery{[before] { return before >= 0 ? 1 : 0; }, [] { return 0; }});
        Outcome o;
        o.count = constrain_mtext_by(walk);
        o.gates = loop_gate_count();
        o.site = last_loop_site();
        set_breaks_allowed(0);
        set_abort_flag(0);
        for (const std::int32_t i : notes) {
            const EntityRecord& r = *entity_record(i);
            Owner owner{object_type(r.object), r.dimension().linked_entity_1.entity,
                        r.dimension().linked_entity_1.line};
            if (owner.type == ModelType::POINT) {
                ObjectRef key = r.object;
                Vec3 at{};
                get_saved_point(&key, &at);
                owner.x = at.x;
                owner.y = at.y;
            }
            o.owners.push_back(owner);
        }
        return o;
    }
};

TEST_F(NoteAttachment, FiledRecordsGiveTheOwnersAndGatesOfTheWalkOverAllRecords) {
    for (int k = 0; k < 60; ++k) feature(30.0 * (k % 8), 30.0 * (k / 8), k);
    const Outcome every = attach(NoteWalk::every_record, -1);
    const Outcome filed = attach(NoteWalk::filed, -1);
    EXPECT_EQ(filed, every);
    // Every way of attaching shows on the sheet.
    const auto owned_by = [&](ModelType type, bool by_dimension) {
        return std::count_if(every.owners.begin(), every.owners.end(),
                             [&](const Owner& o) { return o.type == type && (o.dimension != 0) == by_dimension; });
    };
    EXPECT_GT(owned_by(ModelType::DIMENSION, true), 0);
    EXPECT_GT(owned_by(ModelType::POINT, false), 0);
    EXPECT_GT(owned_by(ModelType::NULL_ENT, false), 0);
    EXPECT_EQ(every.count, 60 / 6 * 8);
}

TEST_F(NoteAttachment, AUserBreakStopsBothWalksAtTheSameGate) {
    for (int k = 0; k < 24; ++k) feature(30.0 * (k % 6), 30.0 * (k / 6), k);
    for (std::int32_t before = 0; before <= kPollInterval; before += 4) {
        SCOPED_TRACE(before);
        const Outcome every = attach(NoteWalk::every_record, before);
        const Outcome filed = attach(NoteWalk::filed, before);
        EXPECT_EQ(filed, every);
    }
}

// Leaders among the look-alike features: arrows on a dimension's text box,
// on its line, on a part edge, on a hole, at another leader's arrow and far
// from everything; tying them by the filed records against the walk over
// all records.
class LeaderTie : public NoteAttachment {
protected:
    static void leader_at(Vec3 arrow) {
        const std::int32_t leader = record(EntityKind::LEADER);
        append_entity_vertex(leader, arrow, vec_add(arrow, Vec3{3, 4, 0}), EntityName{});
    }

    // The feature at (cx, cy) with a hole and a leader whose arrow follows k.
    static void feature_with_leader(double cx, double cy, int k) {
        feature(cx, cy, k);
        const std::int32_t hole = record(EntityKind::CIRCLE);
        entity_record(hole)->object = create_circle_item(1, arc_from_circle(Vec3{cx + 20, cy + 5, 0}, Z, 2));
        switch (k % 6) {
            case 0: leader_at(Vec3{cx + 2, cy, 0}); break;        // the text box's lower edge
            case 1: leader_at(Vec3{cx + 5, cy - 2, 0}); break;    // the dimension line
            case 2: leader_at(Vec3{cx + 6, cy + 12, 0}); break;   // the part's edge
            case 3: leader_at(Vec3{cx + 22, cy + 5, 0}); break;   // the hole
            case 4: leader_at(Vec3{cx + 25, cy + 25, 0}); break;  // far from everything
            default:                                              // two arrows at one point of the edge
                leader_at(Vec3{cx + 3, cy + 12, 0});
                leader_at(Vec3{cx + 3, cy + 12, 0});
                break;
        }
    }

    struct Tie {
        ModelType type = ModelType::NULL_ENT;
        std::int32_t dimension = 0, code = 0, construction = 0, members = 0;
        bool operator==(const Tie&) const = default;
    };
    struct Ties {
        std::int32_t count = 0, gates = 0, site = 0, objects = 0;
        std::vector<Tie> ties;
        bool operator==(const Ties&) const = default;
    };

    // Ties the leaders from scratch in a model as it stood before; before
    // as in attach.
    static Ties tie(NoteWalk walk, std::int32_t before) {
        reset_break_gates();
        set_abort_flag(0);
        set_breaks_allowed(1);
        for (std::int32_t i = 0; i < before; ++i) check_loop_break(1);
        set_break_query(BreakQuery{[before] { return before >= 0 ? 1 : 0; }, [] { return 0; }});
        Ties t;
        t.count = constrain_leaders_by(walk);
        t.gates = loop_gate_count();
        t.site = last_loop_site();
        set_breaks_allowed(0);
        set_abort_flag(0);
        t.objects = registry_used();
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            EntityRecord& r = *entity_record(i);
            if (r.kind != EntityKind::LEADER) continue;
            t.ties.push_back(Tie{object_type(r.object), r.dimension().linked_entity_1.entity,
                                 r.dimension().linked_entity_1.line, object_construction(r.object),
                                 member_count(r.object)});
            set_annotation_owner(i, ObjectRef{}, 0, 0);
        }
        return t;
    }
};

TEST_F(LeaderTie, FiledRecordsGiveTheOwnersAndGatesOfTheWalkOverAllRecords) {
    for (int k = 0; k < 48; ++k) feature_with_leader(40.0 * (k % 8), 40.0 * (k / 8), k);
    const Ties every = tie(NoteWalk::every_record, -1);
    // The points made for the arrows stay; the filed walk finds them again.
    const Ties every_again = tie(NoteWalk::every_record, -1);
    const Ties filed = tie(NoteWalk::filed, -1);
    EXPECT_EQ(filed, every_again);
    // One leader a feature, two in every sixth, one more at every sixth note.
    EXPECT_EQ(every.count, 48 + 2 * 48 / 6);
    const auto tied = [&](ModelType type, bool by_dimension) {
        return std::count_if(every.ties.begin(), every.ties.end(),
                             [&](const Tie& t) { return t.type == type && (t.dimension != 0) == by_dimension; });
    };
    EXPECT_EQ(tied(ModelType::DIMENSION, true), 2 * 48 / 6);
    EXPECT_EQ(tied(ModelType::POINT, false), every.count - 2 * 48 / 6);
    // The arrows on an edge or a hole stand on their curve; the one far out
    // is a free point.
    std::vector<std::int32_t> constructions;
    for (const Tie& t : every.ties) constructions.push_back(t.construction);
    std::sort(constructions.begin(), constructions.end());
    constructions.erase(std::unique(constructions.begin(), constructions.end()), constructions.end());
    EXPECT_GE(constructions.size(), 3u);
}

TEST_F(LeaderTie, AUserBreakStopsBothWalksAtTheSameGate) {
    for (int k = 0; k < 18; ++k) feature_with_leader(40.0 * (k % 6), 40.0 * (k / 6), k);
    tie(NoteWalk::every_record, -1);
    for (std::int32_t before = 0; before <= kPollInterval; before += 3) {
        SCOPED_TRACE(before);
        const Ties every = tie(NoteWalk::every_record, before);
        const Ties filed = tie(NoteWalk::filed, before);
        EXPECT_EQ(filed, every);
    }
}

}  // namespace
}  // namespace kv::test
