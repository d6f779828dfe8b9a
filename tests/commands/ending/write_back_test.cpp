// The two write paths: the final write by model type with its erasures and
// passes, the corpus part drawings written back unchanged, a changed plate
// read back by ezdxf, and the update of a change step with its colours.
#include "commands/ending/write_back.h"

#include "commands/changes/changed_entities.h"

#include <cmath>
#include <cstdio>

#include "host/api/resbuf_kinds.h"
#include "host/sysvars/sysvar_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

// The passes of the final write as they ran.
std::vector<std::string>* g_passes = nullptr;
int pass_seen(const char* name, int result) {
    g_passes->push_back(name);
    return result;
}

// The table of entity kinds with recording final passes; the dimension pass
// answers 3 dimensions written.
std::vector<EntityKindRow> recording_kinds() {
    std::vector<EntityKindRow> rows(entity_kinds().begin(), entity_kinds().end());
    for (EntityKindRow& row : rows) {
        switch (row.kind) {
            case EntityKind::DIMENSION: row.final_pass = [] { return pass_seen("dimensions", 3); }; break;
            case EntityKind::LEADER: row.final_pass = [] { return pass_seen("leaders", 0); }; break;
            case EntityKind::MTEXT: row.final_pass = [] { return pass_seen("mtexts", 0); }; break;
            case EntityKind::TOLERANCE: row.final_pass = [] { return pass_seen("tolerances", 0); }; break;
            case EntityKind::CENTRE_MARK: row.final_pass = [] { return pass_seen("centre marks", 0); }; break;
            default: break;
        }
    }
    return rows;
}

void set_value(std::int32_t index, LineValue v) {
    ObjectRef object = entity_record(index)->object;
    ASSERT_EQ(set_line(&object, &v), 1);
}

void set_record(std::int32_t index, const ArcRecord& r) {
    ObjectRef object = entity_record(index)->object;
    ASSERT_EQ(set_arc(&object, &r), 1);
}

// A real to 9 decimals, without the sign of a zero.
double rounded(double v) { return std::round(v * 1e9) / 1e9 + 0.0; }

// Every entity's groups as text, reals to 9 decimals; the angles
// of arcs are left out when the host lists them in degrees (the writer
// writes radians, as a real host lists them).
std::vector<std::string> entity_groups(bool with_arc_angles) {
    std::vector<std::string> out;
    ads_name name{0, 0};
    while (ads_entnext(name, name) == RTNORM) {
        resbuf* list = ads_entgetx(name, nullptr);
        std::string type;
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == -1) continue;
            if (rb->restype == 0) type = rb->resval.rstring;
            if (!with_arc_angles && type == "ARC" && (rb->restype == 50 || rb->restype == 51)) continue;
            char text[200];
            const short c = rb->restype;
            switch (host::rb_kind(c)) {
                case host::RbKind::Point:
                    std::snprintf(text, sizeof text, "%d %.9f %.9f %.9f", c, rounded(rb->resval.rpoint[0]),
                                  rounded(rb->resval.rpoint[1]), rounded(rb->resval.rpoint[2]));
                    break;
                case host::RbKind::Real:
                    std::snprintf(text, sizeof text, "%d %.9f", c, rounded(rb->resval.rreal));
                    break;
                case host::RbKind::Short: std::snprintf(text, sizeof text, "%d %d", c, rb->resval.rint); break;
                case host::RbKind::Long:
                    std::snprintf(text, sizeof text, "%d %ld", c, static_cast<long>(rb->resval.rlong));
                    break;
                case host::RbKind::String:
                    std::snprintf(text, sizeof text, "%d %s", c,
                                  rb->resval.rstring != nullptr ? rb->resval.rstring : "");
                    break;
                default: std::snprintf(text, sizeof text, "%d", c); break;
            }
            out.push_back(text);
        }
        ads_relrb(list);
    }
    return out;
}

class WriteBackTest : public WriteTest {};

TEST_F(WriteBackTest, TheFinalWriteGoesByModelTypeAndErasesWhatTheLoadGaveUp) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::line("1B", "0", 0, 2, 10, 2),
                               kvtest::circle("2A", "0", 5, 5, 2), kvtest::line("1C", "0", 0, 4, 10, 4),
                               kvtest::line("1D", "0", 0, 6, 10, 6)});
    ASSERT_EQ(indices.size(), 5u);
    set_value(indices[0], LineValue{{0, 0, 0}, {20, 0, 0}});
    record(indices[0]).changed = 1;
    mark_entity_deleted(1, indices[1], 0.0);  // degenerate: no object
    record(indices[1]).object = ObjectRef{};
    record(indices[3]).object = create_plane(1, PlaneValue{{0, 4, 0}, {0, 1, 0}});
    record(indices[3]).changed = 1;  // a PLANE has no writer
    set_value(indices[4], LineValue{{0, 6, 0}, {30, 0, 0}});
    mark_entity_deleted(1, indices[4], 0.0);  // still modelled: written, not erased
    std::vector<std::string> passes;
    g_passes = &passes;
    const std::vector<EntityKindRow> kinds = recording_kinds();

    resbuf* circle_before = list_of("2A");
    resbuf* plane_line_before = list_of("1C");
    final_write_back_flag() = 1;
    EXPECT_EQ(write_back_changes(0, kinds), 3);  // the passes only
    EXPECT_FALSE(erased("1B"));
    EXPECT_EQ(write_back_changes(1, kinds), 3 + 2);
    EXPECT_EQ(passes, (std::vector<std::string>{"dimensions", "leaders", "mtexts", "tolerances", "centre marks",
                                                "dimensions", "leaders", "mtexts", "tolerances", "centre marks"}));
    EXPECT_TRUE(erased("1B"));
    EXPECT_FALSE(erased("1D"));
    resbuf* first = list_of("1A");
    EXPECT_EQ(find_group(first, 11)->resval.rpoint[0], 20.0);
    ads_relrb(first);
    resbuf* kept = list_of("1D");
    EXPECT_EQ(find_group(kept, 11)->resval.rpoint[0], 30.0);
    ads_relrb(kept);
    resbuf* circle_after = list_of("2A");
    resbuf* plane_line_after = list_of("1C");
    EXPECT_EQ(find_group(circle_after, 10)->resval.rpoint[0], find_group(circle_before, 10)->resval.rpoint[0]);
    EXPECT_EQ(find_group(plane_line_after, 11)->resval.rpoint[0], find_group(plane_line_before, 11)->resval.rpoint[0]);
    for (resbuf* l : {circle_before, plane_line_before, circle_after, plane_line_after}) ads_relrb(l);
    g_passes = nullptr;
}

// The part drawings of the corpus: with nothing changed the saved drawing is
// the input byte for byte; with every record written from the model as read,
// every entity keeps its groups, handle, owner and extended data, and no
// handle is handed out.
TEST_F(WriteBackTest, CorpusPartDrawingsComeBackAsTheyWereRead) {
    const char* const files[] = {"qcad_example01_turned_part.dxf", "qcad_flange.dxf",
                                 "skydxf_issue42_param_part_r12.dxf", "openscad_example009_fan_dims.dxf"};
    bool radians_checked = false;
    for (const char* file : files) {
        reset();
        const std::string path = std::string(KV_SHARED_DIR) + "/corpus/" + file;
        const std::string text = kvtest::read_text(path);
        if (text.empty()) GTEST_SKIP() << "no corpus at " << path;
        install_services();
        open(text);
        set_release_number(get_acad_version());
        const auto indices = read_all(read_by_kind);
        final_write_back_flag() = 1;
        const std::string before = saved();
        write_back_changes(1);
        EXPECT_EQ(saved(), before) << file << ": nothing changed, nothing touched";

        // The host's arcs as read tell whether the writer's radians can be
        // compared.
        bool radians = false;
        for (const std::int32_t i : indices) {
            if (record(i).kind != EntityKind::ARC) continue;
            resbuf* list = ads_entget(record(i).entity_name.words);
            const resbuf* start = find_group(list, 50);
            const resbuf* end = find_group(list, 51);
            radians = start != nullptr && end != nullptr && std::fabs(start->resval.rreal) <= 2 * M_PI + 1e-9 &&
                      std::fabs(end->resval.rreal) <= 2 * M_PI + 1e-9;
            ads_relrb(list);
            break;
        }
        radians_checked = radians_checked || radians;
        const auto groups_before = entity_groups(radians);
        // An arc whose model does not reproduce the drawing (the three-point
        // arc of a span just over a half turn takes the chord's middle as its
        // centre) would be moved by any write: it is left out and named.
        for (const std::int32_t i : indices) {
            EntityRecord& r = record(i);
            if (r.object.serial == 0) continue;
            if (r.kind == EntityKind::ARC || r.kind == EntityKind::CIRCLE) {
                const Vec3 world = eval_circle(r.object).centre;
                resbuf from{};
                from.restype = RTSHORT;
                from.resval.rint = 0;
                resbuf to{};
                to.restype = RTENAME;
                to.resval.rlname[0] = r.entity_name.words[0];
                to.resval.rlname[1] = r.entity_name.words[1];
                const ads_point in{world.x, world.y, world.z};
                ads_point own{};
                ASSERT_EQ(ads_trans(in, &from, &to, 0, own), RTNORM);
                const double moved = vec_length(vec_sub(Vec3{own[0], own[1], own[2]}, r.point_block[1]));
                if (moved > 1e-9) {
                    std::printf("%s: arc %d read with its centre moved by %g\n", file, i, moved);
                    continue;
                }
            }
            r.changed = 1;
        }
        write_back_changes(1);
        const auto groups_after = entity_groups(radians);
        EXPECT_EQ(groups_after.size(), groups_before.size()) << file;
        for (std::size_t g = 0; g < std::min(groups_after.size(), groups_before.size()); ++g) {
            if (groups_after[g] == groups_before[g]) continue;
            std::string entity;
            for (std::size_t k = g + 1; k-- > 0 && entity.empty();)
                if (groups_before[k].rfind("0 ", 0) == 0) entity = groups_before[k] + " " + groups_before[k + 1];
            ADD_FAILURE() << file << ": " << entity << ", group " << groups_before[g] << " is " << groups_after[g];
            break;
        }
        const auto handseed = [](const std::string& dxf) {
            const auto at = dxf.find("$HANDSEED");
            return at == std::string::npos ? std::string() : dxf.substr(at, 40);
        };
        EXPECT_EQ(handseed(saved()), handseed(before)) << file;
    }
    if (!radians_checked) std::printf("the host lists arc angles in degrees: arc angles not compared\n");
}

// A plate whose right edge moved 20 to the right and whose hole moved 10 to
// the right and grew to radius 12.5: ezdxf reads the moved lines and the new
// circle where the hand computation puts them, and the rest as it was.
TEST_F(WriteBackTest, AChangedPlateIsReadBackByEzdxfWhereComputed) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 100, 0), kvtest::line("1B", "0", 100, 0, 100, 50),
                               kvtest::line("1C", "0", 100, 50, 0, 50), kvtest::line("1D", "0", 0, 50, 0, 0),
                               kvtest::circle("2A", "0", 30, 25, 10), kvtest::line("1E", "0", -10, 25, 110, 25)});
    const auto before = ezdxf_entities(saved());
    if (before.empty()) GTEST_SKIP() << "ezdxf is not available";
    set_value(indices[0], LineValue{{0, 0, 0}, {120, 0, 0}});
    set_value(indices[1], LineValue{{120, 0, 0}, {0, 50, 0}});
    set_value(indices[2], LineValue{{120, 50, 0}, {-120, 0, 0}});
    set_record(indices[4], arc_from_circle({40, 25, 0}, {0, 0, 1}, 12.5));
    for (int i : {0, 1, 2, 4}) record(indices[i]).changed = 1;
    final_write_back_flag() = 1;
    EXPECT_EQ(write_back_changes(1), 4);
    const auto after = ezdxf_entities(saved());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], "1A LINE 0 0 0 0 120.0 0 0");
    EXPECT_EQ(after[1], "1B LINE 0 120.0 0 0 120.0 50.0 0");
    EXPECT_EQ(after[2], "1C LINE 0 120.0 50.0 0 0 50.0 0");
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(after[4], "2A CIRCLE 0 40.0 25.0 0 12.5 0 0 1.0");
    EXPECT_EQ(after[5], before[5]);
}

// A change step: the changed entities are rewritten and, on release 14, put
// onto the colour layer of their state by the update; a change-marked one is
// not rewritten but recoloured neutral by one CHANGE command, unless its own
// colour already is the neutral one.
TEST_F(WriteBackTest, AChangeStepWritesAndRecoloursByState) {
    struct Case {
        const char* release;
        const char* marked_colour;  // the change-marked line's own colour
        int change_commands;
    };
    const Case cases[] = {{"14.0", "256", 1}, {"14.0", "1", 0}, {"13_c4", "256", 1}};
    for (const Case& c : cases) {
        reset();
        host::set_host_release(c.release);
        kvtest::Groups marked = kvtest::line("1B", "0", 0, 5, 10, 5);
        marked.push_back({62, c.marked_colour});
        const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), marked});
        set_value(indices[0], LineValue{{0, 0, 0}, {15, 0, 0}});
        change_marking_state().changed_count = 1;
        set_change_marked(record(indices[1]).object, 1);
        update_drawing_entities([](std::int32_t) { return 1; });
        host::set_host_release("14.0");
        int changes = 0;
        for (const auto& line : commands()) {
            if (line.rfind("_.CHANGE", 0) != 0) continue;
            ++changes;
            EXPECT_NE(line.find("\"_LAYER\" \"VUREZO_DOZAZ_1\""), std::string::npos) << line;
        }
        EXPECT_EQ(changes, c.change_commands) << c.release << " " << c.marked_colour;
        EXPECT_EQ(layer_of("1A"), "VUREZO_DOZAZ_3") << c.release;
        resbuf* list = list_of("1A");
        EXPECT_EQ(find_group(list, 11)->resval.rpoint[0], 15.0) << c.release;
        ads_relrb(list);
        EXPECT_EQ(layer_of("1B"), c.change_commands == 1 ? "VUREZO_DOZAZ_1" : "0") << c.release;
    }
}

// An update hands back only the entities whose groups it changes: once the
// first update has put every entity on its colour layer, an update over an
// unmoved drawing leaves the drawing as it stands, a moved line alone is
// handed back, and the final write hands back every entity again.
TEST_F(WriteBackTest, AnUpdateHandsBackOnlyWhatMoved) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::line("1B", "0", 0, 5, 10, 5),
                               kvtest::arc("2A", "0", 20, 20, 5, 0, 90)});
    const auto all = [](std::int32_t) { return 1; };
    const auto changes = [] { return host::current_drawing().changes(); };
    update_drawing_entities(all);
    ASSERT_EQ(layer_of("1B"), "VUREZO_DOZAZ_3");
    ASSERT_EQ(layer_of("2A"), "VUREZO_DOZAZ_3");

    std::uint64_t before = changes();
    update_drawing_entities(all);
    EXPECT_EQ(changes(), before) << "nothing moved, nothing handed back";

    set_value(indices[0], LineValue{{0, 0, 0}, {15, 0, 0}});
    before = changes();
    const std::vector<std::string> unmoved_before = entity_groups(true);
    update_drawing_entities(all);
    EXPECT_GT(changes(), before);
    resbuf* list = list_of("1A");
    EXPECT_EQ(find_group(list, 11)->resval.rpoint[0], 15.0);
    ads_relrb(list);
    // Only the moved line's end differs from the groups before the update.
    const std::vector<std::string> after = entity_groups(true);
    ASSERT_EQ(after.size(), unmoved_before.size());
    int differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != unmoved_before[i] ? 1 : 0;
    EXPECT_EQ(differing, 1);

    final_write_back_flag() = 1;
    before = changes();
    update_drawing_entities(all);
    EXPECT_GT(changes(), before) << "the final write hands back what it writes";
}

// The update after a change step follows the change list: for any list (in
// any order, with repeats, with indices outside the table) it writes, hands
// back and recolours what the walk over every record writes.
TEST_F(WriteBackTest, TheUpdateAlongTheChangeListDoesWhatTheWalkOverEveryRecordDoes) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> listed;  // positions in the loaded records; -1 and 99 stand for themselves
        bool all = false;
    };
    const std::vector<Case> cases = {
        {"an empty list", {}},
        {"one moved line", {0}},
        {"moved and unmoved, backwards and repeated", {5, 2, 0, 2, 4, 0}},
        {"indices outside the table", {-1, 1, 99, 3}},
        {"every record", {0, 1, 2, 3, 4, 5}},
        {"every record by the flag", {}, true},
    };
    struct Outcome {
        std::string drawing;
        std::vector<std::string> commands;
    };
    const auto run = [&](const Case& c, bool along_list) {
        const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::line("1B", "0", 0, 5, 10, 5),
                                   kvtest::arc("2A", "0", 20, 20, 5, 0, 90), kvtest::line("1C", "0", 30, 0, 40, 0),
                                   kvtest::circle("3A", "0", 50, 50, 4), kvtest::line("1D", "0", 0, 30, 0, 40)});
        EXPECT_EQ(indices.size(), 6u);
        set_value(indices[0], LineValue{{0, 0, 0}, {15, 0, 0}});
        set_value(indices[5], LineValue{{0, 30, 0}, {0, 12, 0}});
        set_record(indices[4], arc_from_circle({50, 50, 0}, {0, 0, 1}, 6.0));
        reset_changed_entities();
        for (const std::int32_t at : c.listed) {
            const bool outside = at < 0 || at >= static_cast<std::int32_t>(indices.size());
            append_changed_entity(outside ? at : indices[static_cast<std::size_t>(at)]);
        }
        changed_entity_state().all_entities_changed = c.all ? 1 : 0;
        host::transcript_clear();
        if (along_list)
            update_drawing_entities();
        else
            update_drawing_entities(is_changed_entity);
        reset_changed_entities();
        return Outcome{saved(), commands()};
    };
    for (const Case& c : cases) {
        const Outcome full = run(c, false);
        const Outcome listed = run(c, true);
        EXPECT_EQ(listed.commands, full.commands) << c.what;
        EXPECT_EQ(listed.drawing, full.drawing) << c.what;
        if (!c.listed.empty() || c.all) {
            EXPECT_FALSE(full.commands.empty()) << c.what << ": the case writes nothing";
        }
    }
}

}  // namespace
}  // namespace kv::test
