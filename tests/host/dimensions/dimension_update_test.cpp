// Regenerating a dimension's block in a drawing: made when missing, replaced
// in place when present, undone to the old bytes, and every dimension of a
// release 12 corpus drawing that has no dimension blocks drawn.
#include "host/dimensions/dimension_update.h"
#include "ads.h"
#include "host/db/record_tags.h"
#include "host/dimensions/dimension_settings.h"
#include "host/dimensions/dimension_variables.h"
#include "host/dxf/tag_list.h"
#include "host/session/session.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"
#include "host/undo/undo_journal.h"
#include "tests/support/dxf_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

dxf::TagList rotated(double x2) {
    return {{0, "DIMENSION"}, {8, "0"},   {10, "3"}, {20, "2"}, {30, "0"}, {11, "5"}, {21, "2"},
            {31, "0"},        {70, "32"}, {1, ""},   {13, "0"}, {23, "0"}, {33, "0"}, {14, dxf::format_double(x2)},
            {24, "0"},        {34, "0"},  {50, "0"}};
}

// The drawing's bytes without the handle seed, which moves with every
// handle given out and comes back only when its step is taken back.
std::string without_handseed(std::string bytes) {
    const auto at = bytes.find("$HANDSEED\n");
    if (at == std::string::npos) return bytes;
    const auto value = bytes.find('\n', bytes.find('\n', at + 10) + 1);
    return bytes.erase(at, value - at);
}

std::string block_text(const Database& db, const DbBlock& block) {
    for (ObjectId id : block.contents) {
        if (db.type(id) == "MTEXT" || db.type(id) == "TEXT") return dxf::first_value(db.tags(id), 1).value_or("");
    }
    return {};
}

// A new session whose drawing holds one rotated dimension with its block
// drawn; 0 when the drawing failed.
ObjectId session_with_drawn_dimension() {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dim = made->add_entity(rotated(10.0));
    if (!regenerate_dimension(*made, dim)) return 0;
    use_session_drawing(std::move(made));
    return dim;
}

TEST(DimensionUpdate, MakesTheBlockThenReplacesItsContentsInPlace) {
    auto db = Database::create_empty("AC1015");
    const ObjectId dim = db->add_entity(rotated(10.0));
    ASSERT_TRUE(regenerate_dimension(*db, dim));
    const std::string name = dxf::first_value(db->tags(dim), 2).value_or("");
    ASSERT_EQ(name.rfind("*D", 0), 0u) << name;
    const DbBlock* block = db->find_block(name);
    ASSERT_NE(block, nullptr);
    const ObjectId begin = block->begin;
    const ObjectId record = db->find_record("BLOCK_RECORD", name);
    const std::size_t blocks = db->blocks().size();
    EXPECT_NE(record, 0u);
    EXPECT_EQ(block_text(*db, *block), "10.0000");
    EXPECT_EQ(dxf::real_or(db->tags(dim), 42), 10.0);

    dxf::TagList moved = db->tags(dim);
    dxf::set_first_value(moved, 14, "12.5");
    db->replace_tags(dim, moved);
    ASSERT_TRUE(regenerate_dimension(*db, dim));
    EXPECT_EQ(dxf::first_value(db->tags(dim), 2), name);
    block = db->find_block(name);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->begin, begin);
    EXPECT_EQ(db->find_record("BLOCK_RECORD", name), record);
    EXPECT_EQ(block_text(*db, *block), "12.5000");
    EXPECT_EQ(dxf::real_or(db->tags(dim), 42), 12.5);
    // Group 11 follows the text to the middle of the longer line.
    EXPECT_EQ(dxf::point_or(db->tags(dim), 11), (Vec3{6.25, 2.0, 0.0}));
    EXPECT_EQ(db->blocks().size(), blocks);
}

TEST(DimensionUpdate, UndoRestoresTheOldBlockByteForByte) {
    const ObjectId dim = session_with_drawn_dimension();
    ASSERT_NE(dim, 0u);
    Database& db = current_drawing();
    const std::string before = without_handseed(db.to_bytes());

    UndoJournal& journal = undo_journal();
    journal.begin_step("TEST");
    dxf::TagList moved = db.tags(dim);
    dxf::set_first_value(moved, 14, "4");
    db.replace_tags(dim, moved);
    ASSERT_TRUE(regenerate_dimension(db, dim));
    journal.end_step(true);
    EXPECT_NE(without_handseed(db.to_bytes()), before);
    ASSERT_TRUE(journal.undo_steps(1));
    EXPECT_EQ(without_handseed(db.to_bytes()), before);
}

// A dimension updated many times before anything looks at its block is
// drawn into the block once, when the block is first looked at: the
// drawing is then what filling the block at each update makes, byte for
// byte (handles, $HANDSEED and entity names included), whoever looks
// first, and so is the drawing after UNDO or after a step taken back.
struct UpdateRun {
    std::string saved;
    std::vector<std::string> contents;  // handles of the blocks' entities, with their ids
    std::string undone;
};

UpdateRun update_twice_each(bool fill_at_once, const std::function<void(Database&)>& look, bool take_back) {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dims[] = {made->add_entity(rotated(10.0)), made->add_entity(rotated(6.0))};
    for (ObjectId dim : dims) EXPECT_TRUE(regenerate_dimension(*made, dim));
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    db.settle();
    UndoJournal& journal = undo_journal();
    journal.begin_step("TEST");
    double arrow = 0.2;
    for (ObjectId dim : dims) {
        ads_name name;
        db.to_name(dim, name);
        for (int k = 0; k < 2; ++k) {
            arrow += 0.05;
            EXPECT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, arrow, RTSTR, "_UPDATE", RTENAME, name,
                                  RTSTR, "", RTSTR, "_EXIT", RTNONE),
                      RTNORM);
            if (fill_at_once) db.settle();
        }
    }
    look(db);
    UpdateRun run;
    for (ObjectId dim : dims) {
        const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
        EXPECT_NE(block, nullptr);
        if (block == nullptr) continue;
        EXPECT_FALSE(block->contents.empty());
        for (ObjectId id : block->contents) run.contents.push_back(db.handle(id) + "@" + std::to_string(id));
    }
    journal.end_step(!take_back);
    run.saved = db.to_bytes();
    if (!take_back) {
        EXPECT_TRUE(journal.undo_steps(1));
        run.undone = db.to_bytes();
    }
    return run;
}

TEST(DimensionUpdate, BlockFilledWhenFirstLookedAtIsTheBlockFilledAtEachUpdate) {
    const struct {
        const char* what;
        std::function<void(Database&)> look;
    } looks[] = {
        {"nothing looks before the step ends", [](Database&) {}},
        {"the drawing saved", [](Database& db) { (void)db.to_bytes(); }},
        {"the blocks listed", [](Database& db) { (void)db.blocks(); }},
        {"every entity walked", [](Database& db) { (void)db.all_entities(); }},
        {"a handle looked up",
         [](Database& db) {
             ads_name name;
             ASSERT_EQ(ads_handent(hex_handle(db.handle_seed() - 1).c_str(), name), RTNORM);
         }},
        {"the block table searched",
         [](Database&) {
             resbuf* record = ads_tblnext("BLOCK", 1);
             ASSERT_NE(record, nullptr);
             ads_relrb(record);
         }},
    };
    for (bool take_back : {false, true}) {
        const UpdateRun filled = update_twice_each(
            true, [](Database&) {}, take_back);
        for (const auto& l : looks) {
            SCOPED_TRACE(std::string(l.what) + (take_back ? ", the step taken back" : ""));
            const UpdateRun run = update_twice_each(false, l.look, take_back);
            EXPECT_EQ(run.contents, filled.contents);
            EXPECT_EQ(run.saved, filled.saved);
            EXPECT_EQ(run.undone, filled.undone);
        }
    }
}

// Contents left waiting at the end of a command stay waiting across later
// commands: the drawing is still what filling the block in the command that
// updated it makes, and so is the drawing after taking back any number of
// those commands, whether the block was ever looked at or not.
struct CommandsRun {
    std::size_t steps = 0;
    std::vector<std::string> contents;  // each dimension block's entities: handle@id
    std::string saved;
    std::string updated_again;  // saved after one more update
};

struct LookAt {
    const char* what;
    int after;  // the command after which it looks; -1: never
    bool own_step;
    std::function<void(Database&)> look;
};

CommandsRun run_commands(bool fill_in_command, const LookAt& look, int undo) {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dims[] = {made->add_entity(rotated(10.0)), made->add_entity(rotated(6.0)),
                             made->add_entity(rotated(8.0))};
    for (ObjectId dim : dims) EXPECT_TRUE(regenerate_dimension(*made, dim));
    made->settle();
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    UndoJournal& journal = undo_journal();
    const auto update = [&](ObjectId dim, double arrow) {
        ads_name name;
        db.to_name(dim, name);
        EXPECT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, arrow, RTSTR, "_UPDATE", RTENAME, name, RTSTR,
                              "", RTSTR, "_EXIT", RTNONE),
                  RTNORM);
    };
    const std::vector<std::function<void()>> commands = {
        [&] { update(dims[0], 0.25); },
        [&] { update(dims[1], 0.3); },
        [&] {
            db.add_entity({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}});
        },
        [&] { update(dims[0], 0.35); },  // updated again before anything looked
        [&] {
            update(dims[2], 0.4);
            update(dims[1], 0.45);
        },
    };
    for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
        journal.begin_step("COMMAND");
        commands[static_cast<std::size_t>(i)]();
        if (fill_in_command) db.settle();
        journal.end_step(true);
        if (i == 0 && look.after < 0 && !fill_in_command) {
            // Nothing looked: the block is still waiting to be filled.
            const std::string block = dxf::first_value(db.tags(dims[0]), 2).value_or("");
            EXPECT_NE(db.waiting_snapshot(db.block_begin_named(block)).contents, nullptr);
        }
        if (look.after != i) continue;
        if (look.own_step) journal.begin_step("LOOK");
        look.look(db);
        if (look.own_step) journal.end_step(true);
    }
    for (int k = 0; k < undo; ++k) EXPECT_TRUE(journal.undo_steps(1));
    CommandsRun run;
    run.steps = journal.step_count();
    for (ObjectId dim : dims) {
        const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
        EXPECT_NE(block, nullptr);
        if (block == nullptr) continue;
        for (ObjectId id : block->contents) run.contents.push_back(db.handle(id) + "@" + std::to_string(id));
        run.contents.emplace_back("|");
    }
    run.saved = db.to_bytes();
    update(dims[1], 0.5);
    run.updated_again = db.to_bytes();
    return run;
}

TEST(DimensionUpdate, BlockLeftWaitingAcrossCommandsIsTheBlockFilledInItsCommand) {
    const LookAt looks[] = {
        {"nothing looks", -1, false, [](Database&) {}},
        {"saved after the first command", 0, false, [](Database& db) { (void)db.to_bytes(); }},
        {"blocks listed by a command of their own after the second", 1, true, [](Database& db) { (void)db.blocks(); }},
        {"every entity walked after the third", 2, false, [](Database& db) { (void)db.all_entities(); }},
        {"the newest handle looked up by a command of its own at the end", 4, true,
         [](Database& db) { EXPECT_NE(db.find_by_handle(hex_handle(db.handle_seed() - 1)), 0u); }},
    };
    for (const LookAt& look : looks) {
        for (int undo = 0; undo <= 5; ++undo) {
            SCOPED_TRACE(std::string(look.what) + ", " + std::to_string(undo) + " commands undone");
            const CommandsRun filled = run_commands(true, look, undo);
            const CommandsRun waited = run_commands(false, look, undo);
            EXPECT_EQ(waited.steps, filled.steps);
            EXPECT_EQ(waited.contents, filled.contents);
            EXPECT_EQ(waited.saved, filled.saved);
            EXPECT_EQ(waited.updated_again, filled.updated_again);
        }
    }
}

// A drawing whose dimensions were drawn as it was read: their blocks wait
// until something looks. Whichever command first looks at them (or first
// draws them over), taking that command back leaves each block as it was
// read, as when the blocks were filled before the command.
TEST(DimensionUpdate, BlocksDrawnAtLoadStayWhenTheCommandThatFilledThemIsTakenBack) {
    struct Step {
        const char* what;
        bool own_step;
        std::function<void(Database&, ObjectId)> change;
    };
    const auto block_of_dimension = [](const Database& db, ObjectId dim) {
        return db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
    };
    const auto update = [](Database& db, ObjectId dim) {
        ads_name name;
        db.to_name(dim, name);
        EXPECT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, 0.4, RTSTR, "_UPDATE", RTENAME, name, RTSTR, "",
                              RTSTR, "_EXIT", RTNONE),
                  RTNORM);
    };
    const Step steps[] = {
        {"looked at in a command", true, [&](Database& db, ObjectId dim) { (void)block_of_dimension(db, dim); }},
        {"looked at, then drawn over", true,
         [&](Database& db, ObjectId dim) {
             (void)block_of_dimension(db, dim);
             update(db, dim);
         }},
        {"drawn over without a look", true, update},
        {"looked at outside any command", false,
         [&](Database& db, ObjectId dim) { (void)block_of_dimension(db, dim); }},
    };
    std::string dxf;
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    std::vector<kvtest::Groups> dimensions;
    for (double x2 : {10.0, 4.0}) {
        kvtest::Groups& groups = dimensions.emplace_back();
        for (const dxf::Tag& t : rotated(x2)) groups.emplace_back(t.code, t.value.str());
    }
    kvtest::append_entities_section(dxf, dimensions);
    struct Run {
        std::vector<std::string> contents;  // the blocks' entities: handle@id
        std::string saved;
    };
    const auto run = [&](const Step& step, bool filled_first) {
        install_session();
        LoadResult loaded = Database::load(dxf);
        EXPECT_TRUE(loaded.db) << loaded.error;
        if (!loaded.db) return Run{};
        if (filled_first) loaded.db->settle();
        use_session_drawing(std::move(loaded.db));
        Database& db = current_drawing();
        const ObjectId dim = db.entities().front();
        const std::string block = dxf::first_value(db.tags(dim), 2).value_or("");
        EXPECT_EQ(db.waiting_snapshot(db.block_begin_named(block)).contents != nullptr, !filled_first);
        UndoJournal& journal = undo_journal();
        const std::size_t kept = journal.step_count();
        if (step.own_step) journal.begin_step("COMMAND");
        step.change(db, dim);
        if (step.own_step) journal.end_step(true);
        while (journal.step_count() > kept) EXPECT_TRUE(journal.undo_steps(1));
        Run out;
        for (ObjectId each : db.entities()) {
            const DbBlock* shown = block_of_dimension(db, each);
            EXPECT_NE(shown, nullptr);
            if (shown == nullptr) continue;
            EXPECT_FALSE(shown->contents.empty());
            for (ObjectId id : shown->contents) out.contents.push_back(db.handle(id) + "@" + std::to_string(id));
            out.contents.emplace_back("|");
        }
        out.saved = db.to_bytes();
        return out;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Run waited = run(step, false);
        const Run filled = run(step, true);
        EXPECT_EQ(waited.contents, filled.contents);
        EXPECT_EQ(waited.saved, filled.saved);
    }
}

// A block's entities put in from its picture and then drawn over by an
// update come back on UNDO as they stood: the same names, handles, groups
// and places, at once (an entity name handed out before names them again),
// whatever was done to them after they were put in; and so again after a
// second update and UNDO.
struct BlockEntity {
    ObjectId id = 0;
    std::string handle;
    dxf::TagList groups;
    bool erased = false;
    bool operator==(const BlockEntity&) const = default;
};

std::vector<BlockEntity> entities_of(const Database& db, ObjectId begin) {
    std::vector<BlockEntity> out;
    const DbBlock* block = db.block_of(begin);
    if (block == nullptr) return out;
    for (ObjectId id : block->contents) {
        out.push_back({id, db.handle(id), db.tags(id), db.erased(id)});
        EXPECT_EQ(db.find_by_handle(db.handle(id)), id);
        EXPECT_EQ(db.position_of(id), out.size() - 1);
    }
    return out;
}

TEST(DimensionUpdate, BlockEntitiesPutInAndThenDrawnOverComeBackOnUndo) {
    const struct {
        const char* what;
        std::function<void(Database&, const DbBlock&)> change;
        bool update_in_step;
    } cases[] = {
        {"untouched", [](Database&, const DbBlock&) {}, true},
        {"an entity edited",
         [](Database& db, const DbBlock& block) {
             dxf::TagList edited = db.tags(block.contents.front());
             dxf::set_first_value(edited, 8, "EDITED");
             db.replace_tags(block.contents.front(), edited);
         },
         true},
        {"an entity erased", [](Database& db, const DbBlock& block) { db.set_erased(block.contents.back(), true); },
         true},
        {"an entity added",
         [](Database& db, const DbBlock& block) {
             db.add_entity({{0, "POINT"}, {8, "0"}, {10, "7"}, {20, "7"}, {30, "0"}},
                           Container{ContainerKind::Block, block.begin});
         },
         true},
        {"an entity removed", [](Database& db, const DbBlock& block) { db.remove_object(block.contents[1]); }, true},
        {"drawn over outside any step", [](Database&, const DbBlock&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectId dim = session_with_drawn_dimension();
        ASSERT_NE(dim, 0u);
        Database& db = current_drawing();
        const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
        ASSERT_NE(block, nullptr);
        ASSERT_GT(block->contents.size(), 2u);
        const ObjectId begin = block->begin;
        UndoJournal& journal = undo_journal();
        journal.begin_step("CHANGE");
        c.change(db, *block);
        journal.end_step(true);
        const std::vector<BlockEntity> before = entities_of(db, begin);
        const std::string saved = without_handseed(db.to_bytes());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::size_t steps = journal.step_count();
            if (c.update_in_step) journal.begin_step("UPDATE");
            ASSERT_TRUE(regenerate_dimension(db, dim));
            if (c.update_in_step) journal.end_step(true);
            for (const BlockEntity& e : before) EXPECT_FALSE(db.valid(e.id));
            while (journal.step_count() > steps) ASSERT_TRUE(journal.undo_steps(1));
            for (const BlockEntity& e : before) {
                ads_name name;
                db.to_name(e.id, name);
                EXPECT_EQ(db.from_name(name), e.id);
                EXPECT_TRUE(db.valid(e.id));
            }
            EXPECT_EQ(entities_of(db, begin), before);
            EXPECT_EQ(without_handseed(db.to_bytes()), saved);
        }
    }
}

// What an update draws is what the variables are at that update: a second
// update before anything looks at the block draws over the first, and
// variables set after the last update show nowhere, whenever the block is
// first looked at.
struct DimSettings {
    double arrow;
    double ticks;
    int colour;
    const char* first_block;
};

int send_settings(const ads_name name, const DimSettings& s, bool update) {
    if (!update) {
        return ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, s.arrow, RTSTR, "_DIMTSZ", RTREAL, s.ticks, RTSTR,
                           "_DIMSAH", RTSTR, "_ON", RTSTR, "_DIMBLK1", RTSTR, s.first_block, RTSTR, "_DIMCLRD", RTSHORT,
                           s.colour, RTSTR, "_DIMCLRE", RTSHORT, s.colour, RTSTR, "_DIMCLRT", RTSHORT, s.colour, RTSTR,
                           "_EXIT", RTNONE);
    }
    return ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, s.arrow, RTSTR, "_DIMTSZ", RTREAL, s.ticks, RTSTR,
                       "_DIMSAH", RTSTR, "_ON", RTSTR, "_DIMBLK1", RTSTR, s.first_block, RTSTR, "_DIMCLRD", RTSHORT,
                       s.colour, RTSTR, "_DIMCLRE", RTSHORT, s.colour, RTSTR, "_DIMCLRT", RTSHORT, s.colour, RTSTR,
                       "_UPDATE", RTENAME, name, RTSTR, "", RTSTR, "_EXIT", RTNONE);
}

// An entity's list as entget gives it, without its name, handle and owner
// (two updates give out more handles than one).
std::vector<std::string> listed(const Database& db, ObjectId id) {
    ads_name name;
    db.to_name(id, name);
    resbuf* list = ads_entget(name);
    std::vector<std::string> out;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        const int t = rb->restype;
        if (t == -1 || t == 5 || t == 330) continue;
        std::string value;
        if ((t >= 10 && t <= 18) || t == 210 || (t >= 1010 && t <= 1013)) {
            for (double c : rb->resval.rpoint) value += dxf::format_double(c) + " ";
        } else if ((t >= 38 && t <= 59) || (t >= 140 && t <= 149) || (t >= 1040 && t <= 1042)) {
            value = dxf::format_double(rb->resval.rreal);
        } else if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 289) || t == 1070) {
            value = std::to_string(rb->resval.rint);
        } else if ((t >= 90 && t <= 99) || t == 1071) {
            value = std::to_string(rb->resval.rlong);
        } else if ((t >= 0 && t <= 9) || (t >= 100 && t <= 102) || (t >= 1000 && t <= 1009)) {
            value = rb->resval.rstring != nullptr ? rb->resval.rstring : "";
        }
        out.push_back(std::to_string(t) + "=" + value);
    }
    ads_relrb(list);
    return out;
}

struct SettingsRun {
    std::vector<std::string> dimension;              // the dimension's list
    std::vector<std::vector<std::string>> entities;  // its block's entities' lists
    std::string saved;
};

SettingsRun update_with(const std::vector<DimSettings>& updates, const DimSettings& later, bool fill_each) {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dim = made->add_entity(rotated(10.0));
    EXPECT_TRUE(regenerate_dimension(*made, dim));
    made->settle();
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    ads_name name;
    db.to_name(dim, name);
    UndoJournal& journal = undo_journal();
    journal.begin_step("TEST");
    for (const DimSettings& s : updates) {
        EXPECT_EQ(send_settings(name, s, true), RTNORM);
        if (fill_each) db.settle();
    }
    EXPECT_EQ(send_settings(name, later, false), RTNORM);
    journal.end_step(true);
    SettingsRun run;
    run.dimension = listed(db, dim);
    const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
    EXPECT_NE(block, nullptr);
    if (block != nullptr)
        for (ObjectId id : block->contents) run.entities.push_back(listed(db, id));
    run.saved = db.to_bytes();
    return run;
}

TEST(DimensionUpdate, PictureShowsTheVariablesOfItsLastUpdate) {
    const struct {
        const char* what;
        DimSettings first, second, later;
    } cases[] = {
        {"red filled arrows, then by layer with a dot",
         {0.3, 0.0, 1, "."},
         {0.25, 0.0, 256, "_DOT"},
         {0.5, 0.0, 3, "."}},
        {"ticks, then arrows", {0.2, 0.1, 5, "."}, {0.2, 0.0, 2, "."}, {0.2, 0.15, 2, "_DOT"}},
        {"arrows, then ticks", {0.2, 0.0, 4, "_DOT"}, {0.4, 0.12, 6, "_DOT"}, {0.1, 0.0, 1, "."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsRun waited = update_with({c.first, c.second}, c.later, false);
        const SettingsRun filled = update_with({c.first, c.second}, c.later, true);
        const SettingsRun single = update_with({c.second}, c.later, true);
        ASSERT_FALSE(waited.entities.empty());
        EXPECT_EQ(waited.dimension, filled.dimension);
        EXPECT_EQ(waited.entities, filled.entities);
        EXPECT_EQ(waited.saved, filled.saved);
        EXPECT_EQ(waited.entities, single.entities);
        // The variables set last differ: a picture drawn from them would not.
        const SettingsRun late = update_with({c.later}, c.later, true);
        EXPECT_NE(waited.entities, late.entities);
    }
}

// A release 12 drawing without an APPID table: DIM UPDATE with an override
// makes the table for the "ACAD" override list, and undoing it takes the
// table away again, so the drawing is saved as it was read.
TEST(DimensionUpdate, UndoneUpdateLeavesTheTablesAsRead) {
    const std::string r12 =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n5\n30\n8\n0\n10\n3\n20\n2\n30\n0\n11\n5\n21\n2\n31\n0\n"
        "70\n0\n1\n\n13\n0\n23\n0\n33\n0\n14\n10\n24\n0\n34\n0\n0\nENDSEC\n0\nEOF\n";
    LoadResult loaded = Database::load(r12);
    ASSERT_TRUE(loaded.db) << loaded.error;
    install_session();
    use_session_drawing(std::move(loaded.db));
    Database& db = current_drawing();
    ASSERT_EQ(db.find_record("APPID", "ACAD"), 0u);
    const std::string before = without_handseed(db.to_bytes());
    ads_name dim;
    db.to_name(db.find_by_handle("30"), dim);
    ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, 0.25, RTSTR, "_UPDATE", RTENAME, dim, RTSTR, "",
                          RTSTR, "_EXIT", RTNONE),
              RTNORM);
    EXPECT_NE(db.find_record("APPID", "ACAD"), 0u);
    ASSERT_TRUE(undo_journal().undo_steps(1));
    EXPECT_EQ(db.find_record("APPID", "ACAD"), 0u);
    EXPECT_EQ(without_handseed(db.to_bytes()), before);
}

TEST(DimensionUpdate, EntupdRedrawsADimensionUnlessItsLayerIsLocked) {
    install_session();
    auto made = Database::create_empty("AC1015");
    made->add_table_record("LAYER", {{0, "LAYER"}, {2, "LOCKED"}, {70, "4"}, {62, "7"}, {6, "CONTINUOUS"}});
    const ObjectId open_dim = made->add_entity(rotated(10.0));
    dxf::TagList on_locked = rotated(6.0);
    dxf::set_first_value(on_locked, 8, "LOCKED");
    const ObjectId locked_dim = made->add_entity(on_locked);
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    ads_name name;
    db.to_name(open_dim, name);
    ASSERT_EQ(ads_entupd(name), RTNORM);
    const DbBlock* block = db.find_block(dxf::first_value(db.tags(open_dim), 2).value_or(""));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block_text(db, *block), "10.0000");
    ASSERT_TRUE(db.on_locked_layer(locked_dim));
    const dxf::TagList before = db.tags(locked_dim);
    db.to_name(locked_dim, name);
    EXPECT_EQ(ads_entupd(name), RTNORM);
    EXPECT_EQ(db.tags(locked_dim), before);
}

// Dimensions that all name one block the drawing lacks are each drawn into
// a block of their own, showing their own measurements.
TEST(DimensionUpdate, DimensionsNamingOneMissingBlockGetOneBlockEach) {
    std::string dxf;
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}});
    std::vector<kvtest::Groups> dims;
    for (const char* x : {"10", "20", "30"}) {
        dims.push_back({{0, "DIMENSION"},
                        {8, "0"},
                        {2, "*D1"},
                        {10, x},
                        {20, "5"},
                        {30, "0"},
                        {11, "5"},
                        {21, "5"},
                        {31, "0"},
                        {70, "0"},
                        {1, ""},
                        {13, "0"},
                        {23, "0"},
                        {33, "0"},
                        {14, x},
                        {24, "0"},
                        {34, "0"}});
    }
    kvtest::append_entities_section(dxf, dims);
    LoadResult loaded = Database::load(dxf);
    ASSERT_TRUE(loaded.db) << loaded.error;
    Database& db = *loaded.db;
    EXPECT_EQ(db.repair_log().count(Repair::DimensionWithoutBlock), 3);
    std::set<std::string> names;
    std::set<std::string> texts;
    for (ObjectId id : db.entities()) {
        const std::string name = dxf::first_value(db.tags(id), 2).value_or("");
        names.insert(name);
        const DbBlock* block = db.find_block(name);
        ASSERT_NE(block, nullptr);
        texts.insert(block_text(db, *block));
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(texts, (std::set<std::string>{"10.0000", "20.0000", "30.0000"}));
}

// What a dimension's block shows: its text, the text's height and the
// length of its first arrowhead.
struct Shown {
    std::string text;
    double height = 0.0;
    double arrow = 0.0;
};

Shown shown(const Database& db, ObjectId dim) {
    Shown out;
    const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
    if (block == nullptr) return out;
    for (ObjectId id : block->contents) {
        const dxf::TagList& t = db.tags(id);
        if (db.type(id) == "MTEXT" || db.type(id) == "TEXT") {
            out.text = dxf::first_value(t, 1).value_or("");
            out.height = dxf::real_or(t, 40);
        } else if (db.type(id) == "SOLID" && out.arrow == 0.0) {
            // The two corners of the base, then the tip.
            const Vec3 back = (dxf::point_or(t, 10) + dxf::point_or(t, 11)) * 0.5;
            out.arrow = (dxf::point_or(t, 12) - back).length();
        }
    }
    return out;
}

int setvar_real(const char* name, double value) {
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = value;
    return ads_setvar(name, &rb);
}

int setvar_short(const char* name, short value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    return ads_setvar(name, &rb);
}

int setvar_text(const char* name, const char* value) {
    resbuf rb{};
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<char*>(value);
    return ads_setvar(name, &rb);
}

// A program writes a dimension back as a release-12 style module does: it
// makes the dimension's style current by command, sends the variables that
// differ with setvar (and DIMBLK through DIM on release 12), then entmod's
// the entity with its new points and entupd's it. The block then shows the
// variables sent and the new measurement; a dimension modified afterwards
// without variables being sent keeps its own.
// Dimensions read without blocks show their text where the drawing's group
// 11 puts it (its author's program placed it there), not where the host
// would lay it out: a radius dimension whose text stands inside the circle
// away from the host's place beside the arrow, and an aligned one whose text
// stands off its middle. The dimension itself keeps its groups as read.
TEST(DimensionUpdate, DimensionsDrawnAtLoadShowTheirTextAtGroup11) {
    struct Case {
        const char* what;
        kvtest::Groups dimension;
        double x, y;
    } cases[] = {
        {"radius",
         {{0, "DIMENSION"},
          {8, "0"},
          {10, "70"},
          {20, "10"},
          {30, "0"},
          {11, "75"},
          {21, "11.875"},
          {31, "0"},
          {70, "4"},
          {1, ""},
          {15, "80"},
          {25, "10"},
          {35, "0"}},
         75,
         11.875},
        {"aligned",
         {{0, "DIMENSION"},
          {8, "0"},
          {10, "40"},
          {20, "-10"},
          {30, "0"},
          {11, "8"},
          {21, "-8.5"},
          {31, "0"},
          {70, "1"},
          {1, ""},
          {13, "0"},
          {23, "0"},
          {33, "0"},
          {14, "40"},
          {24, "0"},
          {34, "0"}},
         8,
         -8.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dxf;
        kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}});
        kvtest::append_entities_section(dxf, {c.dimension});
        LoadResult loaded = Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        Database& db = *loaded.db;
        ASSERT_EQ(db.repair_log().count(Repair::DimensionWithoutBlock), 1);
        const ObjectId dim = db.entities().front();
        EXPECT_EQ(dxf::int_or(db.tags(dim), 70) & 128, 0);
        EXPECT_EQ(dxf::point_or(db.tags(dim), 11), (Vec3{c.x, c.y, 0.0}));
        const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
        ASSERT_NE(block, nullptr);
        int texts = 0;
        for (ObjectId id : block->contents) {
            if (db.type(id) != "TEXT" && db.type(id) != "MTEXT") continue;
            ++texts;
            // A release-12 text is placed by its alignment point (11) when
            // centred, else by its start (10); either stands at the middle.
            const dxf::TagList& t = db.tags(id);
            const Vec3 at = dxf::has_tag(t, 11) ? dxf::point_or(t, 11) : dxf::point_or(t, 10);
            EXPECT_NEAR(at.x, c.x, 1e-9);
            EXPECT_NEAR(at.y, c.y, 1e-9);
        }
        EXPECT_EQ(texts, 1);
    }
}

// A new session drawing of the given version holding two rotated
// dimensions, 10 and 6 long, each drawn once.
std::pair<ObjectId, ObjectId> session_with_two_dimensions(const char* version) {
    install_session();
    auto made = Database::create_empty(version);
    const ObjectId first = made->add_entity(rotated(10.0));
    const ObjectId second = made->add_entity(rotated(6.0));
    EXPECT_TRUE(regenerate_dimension(*made, first));
    EXPECT_TRUE(regenerate_dimension(*made, second));
    use_session_drawing(std::move(made));
    return {first, second};
}

TEST(DimensionUpdate, WriteBackTakesTheVariablesSentBeforeIt) {
    const struct {
        const char* version;
        const char* release;
        bool r12;
    } drawings[] = {{"AC1009", "12", true}, {"AC1015", "14.0", false}};
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.version);
        set_host_release(d.release);
        const auto [first, second] = session_with_two_dimensions(d.version);
        Database& db = current_drawing();
        ASSERT_EQ(shown(db, first).arrow, 0.18);

        // The dimension's style by command, then the variables.
        if (d.r12) {
            ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTSTR, "_EXIT", RTNONE),
                      RTNORM);
            ASSERT_EQ(setvar_short("LUNITS", 2), RTNORM);
            ASSERT_EQ(setvar_short("LUPREC", 4), RTNORM);
            ASSERT_EQ(setvar_text("TEXTSTYLE", "STANDARD"), RTNORM);
        } else {
            ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTNONE), RTNORM);
            ASSERT_EQ(setvar_short("DIMUNIT", 2), RTNORM);
            ASSERT_EQ(setvar_text("DIMTXSTY", "STANDARD"), RTNORM);
        }
        ASSERT_EQ(setvar_real("DIMASZ", 0.35), RTNORM);
        if (d.r12) {
            ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMBLK", RTSTR, ".", RTSTR, "_EXIT", RTNONE), RTNORM);
        } else {
            ASSERT_EQ(setvar_text("DIMBLK", "."), RTNORM);
        }
        ASSERT_EQ(setvar_text("DIMPOST", "."), RTNORM);
        ASSERT_EQ(setvar_real("DIMTXT", 0.3), RTNORM);

        // The entity with its new end point, modified and updated.
        ads_name name;
        db.to_name(first, name);
        resbuf* list = ads_entget(name);
        ASSERT_NE(list, nullptr);
        for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 14) rb->resval.rpoint[0] = 12.5;
        ASSERT_EQ(ads_entmod(list), RTNORM);
        ads_relrb(list);
        ASSERT_EQ(ads_entupd(name), RTNORM);
        const Shown now = shown(db, first);
        EXPECT_EQ(now.text, "12.5000");
        EXPECT_NEAR(now.height, 0.3, 1e-12);
        EXPECT_NEAR(now.arrow, 0.35, 1e-12);
        EXPECT_EQ(dxf::real_or(db.tags(first), 42), 12.5);
        // Kept as the dimension's overrides: drawn again, it shows the same.
        ASSERT_TRUE(regenerate_dimension(db, first));
        EXPECT_NEAR(shown(db, first).arrow, 0.35, 1e-12);

        // The other dimension, modified with nothing sent, keeps its style.
        db.to_name(second, name);
        list = ads_entget(name);
        ASSERT_NE(list, nullptr);
        for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 14) rb->resval.rpoint[0] = 7.0;
        ASSERT_EQ(ads_entmod(list), RTNORM);
        ads_relrb(list);
        ASSERT_EQ(ads_entupd(name), RTNORM);
        const Shown other = shown(db, second);
        EXPECT_EQ(other.text, "7.0000");
        EXPECT_NEAR(other.height, 0.18, 1e-12);
        EXPECT_NEAR(other.arrow, 0.18, 1e-12);
    }
    set_host_release("14.0");
}

// A text style sent that the drawing does not have cannot be named in the
// overrides: the dimension keeps its style's, and the entmod still succeeds.
TEST(DimensionUpdate, WriteBackWithAnUnknownTextStyle) {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dim = made->add_entity(rotated(10.0));
    ASSERT_TRUE(regenerate_dimension(*made, dim));
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    ASSERT_EQ(setvar_text("DIMTXSTY", "NOSUCH"), RTNORM);
    ASSERT_EQ(setvar_real("DIMASZ", 0.5), RTNORM);
    ads_name name;
    db.to_name(dim, name);
    resbuf* list = ads_entget(name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ads_entmod(list), RTNORM);
    ads_relrb(list);
    EXPECT_NEAR(shown(db, dim).arrow, 0.5, 1e-12);
    const auto overrides = dimension_style_overrides(db.tags(dim));
    EXPECT_EQ(overrides, (std::vector<std::pair<int, std::string>>{{41, "0.5"}}));

    // Once the drawing has the style, the next update names it by handle.
    const ObjectId style = db.add_table_record("STYLE", {{0, "STYLE"}, {2, "NOSUCH"}, {70, "0"}});
    ASSERT_NE(style, 0u);
    ASSERT_EQ(setvar_real("DIMASZ", 0.6), RTNORM);
    list = ads_entget(name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ads_entmod(list), RTNORM);
    ads_relrb(list);
    EXPECT_EQ(dimension_style_overrides(db.tags(dim)),
              (std::vector<std::pair<int, std::string>>{{41, "0.6"}, {340, db.handle(style)}}));
}

TEST(DimensionUpdate, ReleaseTwelveCorpusDimensionsGetBlocks) {
    const auto path = std::filesystem::path(KV_SHARED_DIR) / "corpus" / "skydxf_issue42_param_part_r12.dxf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not found";
    LoadResult loaded = Database::open(path);
    ASSERT_TRUE(loaded.db) << loaded.error;
    Database& db = *loaded.db;
    // Reading the drawing drew them already, reported once with the count.
    EXPECT_EQ(db.repair_log().count(Repair::DimensionWithoutBlock), 13);
    EXPECT_EQ(db.repairs(), std::vector<std::string>{"13 dimensions without blocks to show them were drawn"});
    int drawn = 0;
    for (ObjectId id : std::vector<ObjectId>(db.entities())) {
        if (db.type(id) != "DIMENSION") continue;
        ASSERT_TRUE(regenerate_dimension(db, id));
        const DbBlock* block = db.find_block(dxf::first_value(db.tags(id), 2).value_or(""));
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(block->contents.empty());
        ++drawn;
    }
    EXPECT_EQ(drawn, 13);
    const LoadResult again = Database::load(db.to_bytes());
    ASSERT_TRUE(again.db) << again.error;
    EXPECT_TRUE(again.db->repairs().empty());
}

// What a style stands for is kept between restores: a change of its record,
// and the undo of that change, show at the next restore and in the
// overrides an update records, as a fresh reading of the record gives them.
TEST(DimensionUpdate, StyleRestoreFollowsChangesOfTheStyleRecord) {
    install_session();
    auto made = Database::create_empty("AC1015");
    Database& db = *made;
    const ObjectId big = db.add_table_record("DIMSTYLE", {{0, "DIMSTYLE"}, {2, "BIG"}, {70, "0"}, {140, "0.5"}});
    ASSERT_NE(big, 0u);
    const ObjectId dim = db.add_entity(rotated(10.0));
    auto restored_dimtxt = [&] {
        EXPECT_TRUE(restore_dimension_style(db, "BIG"));
        return sysvar_real("DIMTXT", -1.0);
    };
    auto read_dimtxt = [&] {
        for (const auto& [v, value] : dimension_style_values(db, big))
            if (std::string(v->name) == "DIMTXT") return value.r;
        return -1.0;
    };
    auto recorded_overrides = [&] {
        EXPECT_TRUE(record_current_dimension_variables(db, dim));
        return dimension_style_overrides(db.tags(dim)).size();
    };
    EXPECT_EQ(restored_dimtxt(), 0.5);
    EXPECT_EQ(recorded_overrides(), 0u);

    const ObjectSnapshot before = db.snapshot(big);
    dxf::TagList larger = db.tags(big);
    dxf::set_first_value(larger, 140, "0.75");
    ASSERT_TRUE(db.replace_tags(big, larger));
    EXPECT_EQ(read_dimtxt(), 0.75);
    EXPECT_EQ(recorded_overrides(), 1u) << "DIMTXT 0.5 now differs from the style";
    EXPECT_EQ(restored_dimtxt(), 0.75);
    EXPECT_EQ(recorded_overrides(), 0u);

    db.restore(before);
    EXPECT_EQ(restored_dimtxt(), 0.5);
    EXPECT_EQ(recorded_overrides(), 0u);
}

// The recolouring's walk, dimension after dimension: each one's style and
// overrides made current, DIMDEC updated, the colours set, the arrows
// updated. Each update records what was current just before it, a value
// set between two commands included, and a restore that sets every
// variable to the value it holds still leaves the variables to be taken.
TEST(DimensionUpdate, EachUpdateRecordsTheVariablesSetJustBeforeIt) {
    set_host_release("14.0");
    const auto [first, second] = session_with_two_dimensions("AC1015");
    Database& db = current_drawing();

    const struct {
        ObjectId dim;
        short places;
        short colour;
        double arrow;
    } walk[] = {{first, 2, 3, 0.25}, {second, 5, 256, 0.5}, {first, 1, 7, 0.3}};
    for (const auto& step : walk) {
        SCOPED_TRACE(step.places);
        ads_name name;
        db.to_name(step.dim, name);
        ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "", RTENAME, name, RTNONE), RTNORM);
        ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMDEC", RTSHORT, step.places, RTSTR, "_UPDATE", RTENAME, name,
                              RTSTR, "", RTSTR, "_EXIT", RTNONE),
                  RTNORM);
        for (const char* var : {"DIMCLRD", "DIMCLRE", "DIMCLRT"}) ASSERT_EQ(setvar_short(var, step.colour), RTNORM);
        ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, step.arrow, RTSTR, "_UPDATE", RTENAME, name,
                              RTSTR, "", RTSTR, "_EXIT", RTNONE),
                  RTNORM);
        std::map<int, std::string> overrides;
        for (const auto& [code, text] : dimension_style_overrides(db.tags(step.dim))) overrides[code] = text;
        EXPECT_EQ(overrides[271], std::to_string(step.places));
        for (int code : {176, 177, 178}) EXPECT_EQ(overrides[code], std::to_string(step.colour)) << code;
        EXPECT_EQ(overrides[41], dxf::format_double(step.arrow));
        EXPECT_NEAR(shown(db, step.dim).arrow, step.arrow, 1e-12);
        EXPECT_EQ(shown(db, step.dim).text, step.dim == first ? (step.places == 2 ? "10.00" : "10.0") : "6.00000");
        EXPECT_FALSE(dimension_variables_pending());
    }

    // Every variable set to what it holds: the sets still count.
    ASSERT_TRUE(restore_dimension_style(db, "STANDARD"));
    dimension_variables_taken();
    EXPECT_FALSE(dimension_variables_pending());
    ASSERT_TRUE(restore_dimension_style(db, "STANDARD"));
    EXPECT_TRUE(dimension_variables_pending());
    ASSERT_EQ(setvar_real("DIMASZ", sysvar_real("DIMASZ")), RTNORM);
    dimension_variables_taken();
    ASSERT_EQ(setvar_real("DIMASZ", sysvar_real("DIMASZ")), RTNORM);
    EXPECT_TRUE(dimension_variables_pending());
}

// Taking the pending variables records them and redraws the dimension from
// them: the drawing, its modified flag and the drawing after UNDO are what
// recording the variables and then redrawing make, for dimensions without
// a style or overrides, with overrides and other programs' data, in either
// release, whether or not the variables changed anything.
struct TakenRun {
    std::string saved;
    bool modified = false;
    std::string undone;
};

TakenRun take_variables(const char* version, const dxf::TagList& dimension, double arrow, bool together) {
    install_session();
    sysvars_reset();
    auto made = Database::create_empty(version);
    if (made->find_record("APPID", "KVTEST") == 0) made->add_table_record("APPID", {{0, "APPID"}, {2, "KVTEST"}});
    const ObjectId dim = made->add_entity(dimension);
    EXPECT_TRUE(regenerate_dimension(*made, dim));
    made->settle();
    made->set_modified(false);
    use_session_drawing(std::move(made));
    Database& db = current_drawing();
    if (arrow > 0.0) {
        EXPECT_EQ(sysvar_set("DIMASZ", VarValue::of_real(arrow)), SetResult::Ok);
    }
    UndoJournal& journal = undo_journal();
    journal.begin_step("TEST");
    if (together) {
        EXPECT_TRUE(take_pending_dimension_variables(db, dim));
    } else {
        EXPECT_TRUE(record_current_dimension_variables(db, dim));
        EXPECT_TRUE(regenerate_dimension(db, dim));
        dimension_variables_taken();
    }
    journal.end_step(true);
    TakenRun run;
    run.modified = db.modified();
    run.saved = db.to_bytes();
    EXPECT_TRUE(journal.undo_steps(1));
    run.undone = db.to_bytes();
    return run;
}

TEST(DimensionUpdate, TakingVariablesIsRecordingThemThenRedrawing) {
    dxf::TagList styled = rotated(7.5);
    styled.insert(styled.begin() + 2, dxf::Tag{3, "STANDARD"});
    dxf::TagList overridden = rotated(4.0);
    for (dxf::Tag t : std::initializer_list<dxf::Tag>{{1001, "ACAD"},
                                                      {1000, "DSTYLE"},
                                                      {1002, "{"},
                                                      {1070, "41"},
                                                      {1040, "0.5"},
                                                      {1070, "271"},
                                                      {1070, "2"},
                                                      {1002, "}"},
                                                      {1001, "KVTEST"},
                                                      {1000, "kept"}})
        overridden.push_back(t);
    const struct {
        const char* what;
        const char* version;
        dxf::TagList dimension;
        double arrow;  // 0: no variable set
    } cases[] = {
        {"plain", "AC1015", rotated(10.0), 0.25},    {"plain, nothing set", "AC1015", rotated(10.0), 0.0},
        {"styled", "AC1015", styled, 0.3},           {"styled, nothing set", "AC1015", styled, 0.0},
        {"overridden", "AC1015", overridden, 0.35},  {"overridden, nothing set", "AC1015", overridden, 0.0},
        {"release 12", "AC1009", rotated(3.0), 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TakenRun apart = take_variables(c.version, c.dimension, c.arrow, false);
        const TakenRun together = take_variables(c.version, c.dimension, c.arrow, true);
        EXPECT_EQ(together.saved, apart.saved);
        EXPECT_EQ(together.modified, apart.modified);
        EXPECT_EQ(together.undone, apart.undone);
    }
}

}  // namespace
// A DIM command's word names a variable under any spelling, with or
// without the leading '_', exactly when comparing it with every name in
// turn says so.
TEST(DimensionVariableNames, FoundUnderAnySpellingAsAWalkOfTheNamesFindsThem) {
    const auto walked = [](std::string_view word) -> const DimensionVariableCode* {
        if (!word.empty() && word.front() == '_') word.remove_prefix(1);
        for (const DimensionVariableCode& v : dimension_variable_codes())
            if (same_name(v.name, word)) return &v;
        return nullptr;
    };
    std::vector<std::string> words = {
        "",        "_",        "DIM", "UPDATE", "RES", "DIMASZX", "XDIMASZ", "__DIMASZ", "DIMSCALEFACTORTOOLONG",
        "dim asz", "DIMTXSTY "};
    for (const DimensionVariableCode& v : dimension_variable_codes()) {
        std::string lower = v.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string mixed = lower;
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        words.insert(words.end(), {v.name, lower, mixed, "_" + std::string(v.name), "_" + lower});
    }
    for (const std::string& word : words) EXPECT_EQ(dimension_variable_named(word), walked(word)) << "[" << word << "]";
    EXPECT_EQ(dimension_variable_named("_dimclrd"), dimension_variable_coded(176));
}

// A group code finds the variable a walk of the codes finds first, and
// no other code (those of groups no variable is kept under, below zero or
// past the last code) finds one.
TEST(DimensionVariableNames, FoundByCodeAsAWalkOfTheCodesFindsThem) {
    const auto walked = [](int code) -> const DimensionVariableCode* {
        for (const DimensionVariableCode& v : dimension_variable_codes())
            if (v.code == code) return &v;
        return nullptr;
    };
    std::vector<int> codes = {-1000, -1, 0, 1, 2, 8, 79, 179, 277, 341, 342, 1000, 1070, 100000};
    for (int code = 0; code <= 400; ++code) codes.push_back(code);
    for (const DimensionVariableCode& v : dimension_variable_codes()) codes.push_back(v.code);
    for (int code : codes) EXPECT_EQ(dimension_variable_coded(code), walked(code)) << code;
    for (const DimensionVariableCode& v : dimension_variable_codes()) EXPECT_EQ(dimension_variable_coded(v.code), &v);
}

}  // namespace host
