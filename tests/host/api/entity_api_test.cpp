// The ADS entity functions: what entget returns, entmod's rules (lossless,
// extended data, locked layers), entmake of single, complex and block
// entities, entdel as a toggle and the walks over the drawing.
#include "api_fixture.h"

#include "host/api/entities.h"
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "tests/support/subclass_sections.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace kvtest;
using host::ObjectId;

// The fixture writes none of the groups under "filled", so finding them in the list shows that
// entget supplied them.
TEST_F(ApiTest, EntgetPutsNameAndTypeFirstAndFillsTheHostDefaults) {
    struct Case {
        std::size_t index;
        std::vector<int> filled;
    } cases[] = {
        {1, {210}},             // CIRCLE
        {2, {41, 42, 43, 50}},  // INSERT
        {3, {210}},             // ARC
        {5, {1, 12, 210}},      // DIMENSION (aligned: no 50, and no arc point 16, which only an angle has)
    };
    for (const auto& c : cases) {
        ads_name e;
        name_of(c.index, e);
        List l{ads_entget(e)};
        // A null list must stop the test here, as the next lines read its first two nodes.
        ASSERT_TRUE(l);
        EXPECT_EQ(l->restype, -1);
        EXPECT_TRUE(ads_name_equal(l->resval.rlname, e));
        EXPECT_EQ(l->rbnext->restype, 0);
        for (int code : c.filled) EXPECT_NE(assoc(l.get(), code), nullptr) << c.index << " " << code;
        if (c.index == 5) {
            EXPECT_EQ(assoc(l.get(), 16), nullptr);
        }
    }
    ads_name circle;
    name_of(1, circle);
    List l{ads_entget(circle)};
    // The file's 210, 220 and 230 arrive as one point under 210, so index 2 is the z part; 1.0
    // there means the default extrusion is world Z.
    EXPECT_EQ(assoc(l.get(), 210)->resval.rpoint[2], 1.0);
    EXPECT_EQ(assoc(l.get(), 62), nullptr);  // BYLAYER: no colour group
    // Groups 10, 20 and 30 are joined in the same way: the fixture's 5.0, 5.0, 0.0 sit in one
    // node.
    EXPECT_EQ(assoc(l.get(), 10)->resval.rpoint[0], 5.0);
    EXPECT_EQ(assoc(l.get(), 40)->resval.rreal, 2.5);
    EXPECT_EQ(assoc(l.get(), 330)->restype, 330);  // the owner, as a name
    EXPECT_FALSE(ads_name_nil(assoc(l.get(), 330)->resval.rlname));
    EXPECT_EQ(std::string(assoc(l.get(), 100)->resval.rstring), "AcDbEntity");
}

// A linear dimension gets its rotation; one written without its type is a
// linear one and says so.
TEST_F(ApiTest, LinearDimensionGetsRotationDefault) {
    for (const std::optional<int> type : {std::optional<int>{32}, std::optional<int>{}}) {
        const std::array<double, 3> origin{0, 0, 0};
        const std::array<double, 3> end{1, 0, 0};
        // A 0 ends the arguments of ads_buildlist, so the entity type goes in as RTDXF0 instead of
        // group code 0. The optional is unwrapped with * because a variadic call needs a plain
        // int.
        List groups{type ? ads_buildlist(RTDXF0, "DIMENSION", 10, origin.data(), 70, *type, 13, origin.data(), 14,
                                         end.data(), 0)
                         : ads_buildlist(RTDXF0, "DIMENSION", 10, origin.data(), 13, origin.data(), 14, end.data(), 0)};
        ASSERT_EQ(ads_entmake(groups.get()), RTNORM);
        ads_name e;
        ASSERT_EQ(ads_entlast(e), RTNORM);
        List l{ads_entget(e)};
        EXPECT_NE(assoc(l.get(), 50), nullptr);
        ASSERT_NE(assoc(l.get(), 70), nullptr);
        // With 32 given the list must return 32; with no group 70 given it must return 0, the
        // linear type.
        EXPECT_EQ(assoc(l.get(), 70)->resval.rint, type.value_or(0));
    }
}

TEST_F(ApiTest, EntmodOfAnUnchangedListChangesNothing) {
    // The lists handed back also hold groups that entget filled in, such as 210 of the CIRCLE.
    // Equal bytes at the end therefore mean that entmod tells those defaults from stored data and
    // doesn't write them out.
    const std::string before = db().to_bytes();
    for (std::size_t i = 0; i < db().entities().size(); ++i) {
        ads_name e;
        name_of(i, e);
        List l{ads_entget(e)};
        // The ARC on FIXED would be answered with RTREJ, so it is read but not written back.
        if (db().on_locked_layer(db().entities()[i])) continue;
        ASSERT_EQ(ads_entmod(l.get()), RTNORM) << i;
    }
    EXPECT_EQ(db().to_bytes(), before);
}

TEST_F(ApiTest, EntmodChangesAPointAndKeepsHandleAndExtendedData) {
    ads_name line;
    name_of(0, line);
    std::string handle = db().handle(db().entities()[0]);
    List l{ads_entget(line)};
    // assoc returns a const node, but the node belongs to the list in l, so casting the const away
    // and editing in place is how the tests change a value before entmod.
    resbuf* end = const_cast<resbuf*>(assoc(l.get(), 11));
    end->resval.rpoint[0] = 12.5;
    end->resval.rpoint[1] = -1.0;
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    // Read again from the drawing: the list in l already holds the new numbers and would prove
    // nothing.
    List after{ads_entget(line)};
    EXPECT_EQ(assoc(after.get(), 11)->resval.rpoint[0], 12.5);
    EXPECT_EQ(assoc(after.get(), 11)->resval.rpoint[1], -1.0);
    EXPECT_EQ(db().handle(db().entities()[0]), handle);
    // A one-node filter naming the applications wanted, with "*" for all of them. It lives on the
    // stack and must not go into a List, whose deleter would pass it to ads_relrb.
    resbuf all{nullptr, RTSTR, {}};
    all.resval.rstring = const_cast<char*>("*");
    List x{ads_entgetx(line, &all)};
    // The list given to entmod came from plain entget, so the extended data must have stayed in
    // the drawing by itself. Group 1070 is the value stored for KVAPP.
    EXPECT_NE(assoc(x.get(), -3), nullptr);
    EXPECT_NE(assoc(x.get(), 1070), nullptr);
}

// A coordinate the program computes as -0.0 is saved as "0.0"; a "-0.0" the
// file holds and nobody changes is saved as it was.
TEST_F(ApiTest, EntmodWritesANegativeZeroAsZero) {
    auto made = host::Database::create_empty("AC1015");
    made->add_entity(
        {{0, "LINE"}, {8, "0"}, {10, "-0.0"}, {20, "-0.0"}, {30, "0.0"}, {11, "10.0"}, {21, "5.0"}, {31, "0.0"}});
    open(made->to_bytes());
    ads_name line;
    name_of(0, line);
    List l{ads_entget(line)};
    resbuf* start = const_cast<resbuf*>(assoc(l.get(), 10));
    start->resval.rpoint[1] = 0.0;  // equal to the -0.0 read: the point keeps its text
    resbuf* end = const_cast<resbuf*>(assoc(l.get(), 11));
    // Negating the literal 0.0 gives a true -0.0. The end point was 10, 5, 0, so x and y are real
    // changes, while z compares equal to the value read.
    end->resval.rpoint[0] = -(0.0);
    end->resval.rpoint[1] = -(0.0);
    end->resval.rpoint[2] = -(0.0);
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    // The check goes through the saved text because 0.0 == -0.0 holds for doubles, so comparing
    // numbers could not tell the two apart.
    auto saved = host::Database::load(db().to_bytes());
    ASSERT_TRUE(saved.db) << saved.error;
    const host::dxf::TagList& tags = saved.db->tags(saved.db->entities().at(0));
    EXPECT_EQ(host::dxf::first_value(tags, 10), "-0.0");
    EXPECT_EQ(host::dxf::first_value(tags, 20), "-0.0");
    for (int code : {11, 21, 31}) EXPECT_EQ(host::dxf::first_value(tags, code), "0.0") << code;
}

TEST_F(ApiTest, EntmodExtendedDataReplacesOnlyTheNamedApplication) {
    ads_name line;
    name_of(0, line);
    // A short list is enough for entmod: the entity name says what to change, and groups left out
    // of the list stay as they are.
    resbuf* mod = ads_buildlist(-1, line, -3, 1001, "KVAPP", 1000, "new", 1040, 2.5, 0);
    // Owned before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the list unreleased.
    List owner{mod};
    ASSERT_EQ(ads_entmod(mod), RTNORM);
    resbuf app{nullptr, RTSTR, {}};
    // The lower-case name must find KVAPP, since application names are matched without regard to
    // case.
    app.resval.rstring = const_cast<char*>("kvapp");
    List x{ads_entgetx(line, &app)};
    ASSERT_NE(assoc(x.get(), -3), nullptr);
    EXPECT_EQ(std::string(assoc(x.get(), 1000)->resval.rstring), "new");
    EXPECT_EQ(assoc(x.get(), 1070), nullptr);  // the old data of KVAPP is gone
    app.resval.rstring = const_cast<char*>("OTHER");
    List other{ads_entgetx(line, &app)};
    EXPECT_EQ(std::string(assoc(other.get(), 1000)->resval.rstring), "keep me");

    // Without -3 the data stays; an unregistered application is refused.
    List plain{ads_buildlist(-1, line, 62, 3, 0)};
    ASSERT_EQ(ads_entmod(plain.get()), RTNORM);
    app.resval.rstring = const_cast<char*>("*");
    List still{ads_entgetx(line, &app)};
    // Group 1040 came in with the first entmod above, so finding it after the colour change shows
    // that a list without -3 leaves the extended data alone.
    EXPECT_NE(assoc(still.get(), 1040), nullptr);
    EXPECT_EQ(assoc(still.get(), 62)->resval.rint, 3);
    List bad{ads_buildlist(-1, line, -3, 1001, "NOT_REGISTERED", 1000, "x", 0)};
    EXPECT_EQ(ads_entmod(bad.get()), RTERROR);
}

TEST_F(ApiTest, LockedLayersRefuseEntmodAndEntdel) {
    ads_name arc;
    name_of(3, arc);
    List l{ads_entget(arc)};
    const std::string before = db().to_bytes();
    // Reading the arc is allowed, but even its unchanged list is refused. The answer is RTREJ,
    // which sets a locked layer apart from the RTERROR given for a faulty list.
    EXPECT_EQ(ads_entmod(l.get()), RTREJ);
    EXPECT_EQ(ads_entdel(arc), RTREJ);
    EXPECT_EQ(db().to_bytes(), before);
}

// A locked layer guards what is drawn in model and paper space; the entities
// of a block definition on such a layer can still be changed with entmod
// (and the change shows in every insert of the block).
TEST_F(ApiTest, LockedLayersGuardTheSpacesButNotBlockDefinitions) {
    // The shared fixture has nothing on FIXED inside a block or in paper space, so this test
    // builds its own drawing and hands it to the session directly, without the trip through text
    // that open() makes.
    auto d = host::Database::create_empty("AC1015");
    d->add_table_record("LAYER", {{0, "LAYER"}, {2, "FIXED"}, {70, "4"}, {62, "1"}, {6, "CONTINUOUS"}});
    const ObjectId block = d->add_block({{0, "BLOCK"}, {2, "MARK"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
    const host::dxf::TagList point{{0, "POINT"}, {8, "FIXED"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}};
    const ObjectId in_block = d->add_entity(point, host::Container{host::ContainerKind::Block, block});
    // Group 67 with value 1 puts the copy into paper space; without it add_entity places the point
    // in model space.
    host::dxf::TagList paper = point;
    paper.push_back({67, "1"});
    const ObjectId in_model = d->add_entity(point);
    const ObjectId in_paper = d->add_entity(paper);
    host::install_session();
    host::use_session_drawing(std::move(d));
    struct Case {
        ObjectId id;
        int status;
        double x_after;
    } cases[] = {{in_block, RTNORM, 5.0}, {in_model, RTREJ, 1.0}, {in_paper, RTREJ, 1.0}};
    // The same move from x = 1 to x = 5 is tried on all three points. Just the one in the block
    // may change; the other two must keep the stored text "1.0".
    for (const Case& c : cases) {
        ads_name e;
        db().to_name(c.id, e);
        const double moved[3] = {5.0, 2.0, 0.0};
        List l{ads_buildlist(-1, e, 10, moved, 0)};
        EXPECT_EQ(ads_entmod(l.get()), c.status) << c.id;
        EXPECT_EQ(host::dxf::first_value(db().tags(c.id), 10).value_or(""), c.x_after == 5.0 ? "5.0" : "1.0") << c.id;
    }
    // entdel never reaches into a block definition; in a space it is refused.
    ads_name model;
    db().to_name(in_model, model);
    EXPECT_EQ(ads_entdel(model), RTREJ);
}

TEST_F(ApiTest, EntmodRefusesATypeChangeAndBadNames) {
    ads_name line;
    name_of(0, line);
    // The name belongs to a LINE, so group 0 with CIRCLE contradicts the stored type and the whole
    // list is refused.
    List l{ads_buildlist(-1, line, RTDXF0, "CIRCLE", 0)};
    EXPECT_EQ(ads_entmod(l.get()), RTERROR);
    // An ads_name is a pair of numbers. Moving the first one by 100 gives a name that no object of
    // this small drawing has, and both entmod and entget must answer with a failure.
    ads_name stale{line[0] + 100, line[1]};
    List s{ads_buildlist(-1, stale, 62, 1, 0)};
    EXPECT_EQ(ads_entmod(s.get()), RTERROR);
    EXPECT_EQ(ads_entget(stale), nullptr);
}

TEST_F(ApiTest, LayerRecordsAndColoursAreRefusedAsTheHostCommandsRefuseThem) {
    // The temporary List lives until the end of the full statement, so the chain outlasts the call
    // and is released right after it.
    ASSERT_EQ(ads_entmake(List{ads_buildlist(RTDXF0, "LAYER", 2, "KVA", 70, 0, 62, 7, 6, "CONTINUOUS", 0)}.get()),
              RTNORM);
    ads_name zero, kva, line;
    ASSERT_EQ(ads_tblobjname("LAYER", "0", zero), RTNORM);
    ASSERT_EQ(ads_tblobjname("LAYER", "KVA", kva), RTNORM);
    name_of(0, line);
    // Taken once KVA exists, so the comparison below covers the refused calls and nothing else.
    const std::string before = db().to_bytes();
    struct Case {
        const char* what;
        List list;
    };
    // For a layer the sign of group 62 carries the on/off state, so its size must be a real colour
    // number: 0 and 300 fail, while -3 passes at the end. An object has no such state, so -5
    // fails, as does 257, one past BYLAYER (256).
    Case refused[] = {
        {"layer 0 renamed", List{ads_buildlist(-1, zero, 2, "ZERO", 0)}},
        {"another layer's name", List{ads_buildlist(-1, kva, 2, "0", 0)}},
        {"an empty name", List{ads_buildlist(-1, kva, 2, "", 0)}},
        {"a layer colour of 0", List{ads_buildlist(-1, kva, 62, 0, 0)}},
        {"a layer colour of 300", List{ads_buildlist(-1, kva, 62, 300, 0)}},
        {"an object colour of -5", List{ads_buildlist(-1, line, 62, -5, 0)}},
        {"an object colour of 257", List{ads_buildlist(-1, line, 62, 257, 0)}},
    };
    for (Case& c : refused) EXPECT_EQ(ads_entmod(c.list.get()), RTERROR) << c.what;
    // The colour rule holds on creation as well, and a refused entmake must not leave a record KVB
    // behind.
    EXPECT_EQ(ads_entmake(List{ads_buildlist(RTDXF0, "LAYER", 2, "KVB", 70, 0, 62, 30000, 6, "CONTINUOUS", 0)}.get()),
              RTERROR);
    EXPECT_EQ(db().to_bytes(), before);
    // A layer turned off has a negative colour, as the LAYER command leaves it.
    EXPECT_EQ(ads_entmod(List{ads_buildlist(-1, kva, 62, -3, 0)}.get()), RTNORM);
}

TEST_F(ApiTest, EntdelTogglesAndEntnextSkipsErased) {
    ads_name line, circle, next;
    name_of(0, line);
    name_of(1, circle);
    // No locked layer is involved here: the circle is on layer 0, so entdel goes through and its
    // second call can undo the first.
    ASSERT_EQ(ads_entdel(circle), RTNORM);
    EXPECT_EQ(ads_entget(circle), nullptr);
    // The walk must step over the erased circle to a later entity instead of stopping there or
    // returning it.
    ASSERT_EQ(ads_entnext(line, next), RTNORM);
    EXPECT_FALSE(ads_name_equal(next, circle));
    ASSERT_EQ(ads_entdel(circle), RTNORM);  // the second entdel restores it
    ASSERT_EQ(ads_entnext(line, next), RTNORM);
    EXPECT_TRUE(ads_name_equal(next, circle));
    List l{ads_entget(circle)};
    EXPECT_NE(l, nullptr);
}

TEST_F(ApiTest, EntmakeBuildsPolylinesOneListAtATime) {
    ads_point p{1, 2, 0}, q{3, 4, 0};
    // With no POLYLINE open there is nothing for a vertex to join, so it is refused. The same kind
    // of list is accepted further down, once the head has been entmade.
    List vertex_alone{ads_buildlist(RTDXF0, "VERTEX", 10, p, 0)};
    EXPECT_EQ(ads_entmake(vertex_alone.get()), RTERROR);
    // Group 66 with value 1 announces that vertices follow. The temporary array dies at the end of
    // this line; the list stays usable because a resbuf holds its point by value.
    List head{ads_buildlist(RTDXF0, "POLYLINE", 8, "0", 66, 1, 10, std::array<double, 3>{0, 0, 0}.data(), 0)};
    List v1{ads_buildlist(RTDXF0, "VERTEX", 10, p, 0)};
    List v2{ads_buildlist(RTDXF0, "VERTEX", 10, q, 42, 0.5, 0)};
    List end{ads_buildlist(RTDXF0, "SEQEND", 0)};
    std::size_t count = db().entities().size();
    ASSERT_EQ(ads_entmake(head.get()), RTNORM);
    ASSERT_EQ(ads_entmake(v1.get()), RTNORM);
    ASSERT_EQ(ads_entmake(v2.get()), RTNORM);
    EXPECT_EQ(db().entities().size(), count);  // nothing lands before SEQEND
    ASSERT_EQ(ads_entmake(end.get()), RTNORM);
    // Four more entries: the POLYLINE, two VERTEX and the SEQEND, as sub-entities count in this
    // list too.
    ASSERT_EQ(db().entities().size(), count + 4);

    ads_name last, walk;
    // entlast gives the main entity, not the SEQEND that was made after it.
    ASSERT_EQ(ads_entlast(last), RTNORM);
    EXPECT_EQ(db().type(db().from_name(last)), "POLYLINE");
    std::vector<std::string> types;
    // The walk uses one name as both input and output, so it runs on a copy; last is still needed
    // for the owner check and for entdel.
    ads_name_set(last, walk);
    while (ads_entnext(walk, walk) == RTNORM) types.push_back(db().type(db().from_name(walk)));
    EXPECT_EQ(types, (std::vector<std::string>{"VERTEX", "VERTEX", "SEQEND"}));
    // Sub-entities belong to their polyline in R2000 and the vertex bulge
    // defaults to zero.
    ads_name v;
    // This is the first vertex, made without a group 42; the 0.5 was given to the second one.
    ads_entnext(last, v);
    List vl{ads_entget(v)};
    EXPECT_TRUE(ads_name_equal(assoc(vl.get(), 330)->resval.rlname, last));
    EXPECT_EQ(assoc(vl.get(), 42)->resval.rreal, 0.0);
    EXPECT_EQ(ads_entdel(v), RTERROR);  // vertices go with their polyline
    ASSERT_EQ(ads_entdel(last), RTNORM);
    // The vertex was refused by entdel itself, yet it is gone now, because erasing the polyline
    // takes its sub-entities along.
    EXPECT_EQ(ads_entget(v), nullptr);
}

TEST_F(ApiTest, EntmakeRefusesIncompleteOrUnknownEntities) {
    // Each list breaks a different rule: a LINE without its end point 11, a type that does not
    // exist, an INSERT of an undefined block, and a list with no type at all.
    List no_end{ads_buildlist(RTDXF0, "LINE", 10, std::array<double, 3>{0, 0, 0}.data(), 0)};
    List unknown{ads_buildlist(RTDXF0, "WIDGET", 10, std::array<double, 3>{0, 0, 0}.data(), 0)};
    List missing_block{ads_buildlist(RTDXF0, "INSERT", 2, "NOPE", 10, std::array<double, 3>{0, 0, 0}.data(), 0)};
    List no_type{ads_buildlist(8, "0", 0)};
    const std::string before = db().to_bytes();
    for (const resbuf* l : {no_end.get(), unknown.get(), missing_block.get(), no_type.get()})
        EXPECT_EQ(ads_entmake(l), RTERROR);
    // A refusal must come before anything is stored, so not even a partial entity or a new record
    // may show up in the saved bytes.
    EXPECT_EQ(db().to_bytes(), before);
}

TEST_F(ApiTest, EntmakeOnANewLayerCreatesIt) {
    ads_point c{1, 1, 0};
    // The fixture has just the layers 0 and FIXED, so HOLES has to come from this call. The search
    // below uses lower case, since layer names are matched without regard to case.
    List l{ads_buildlist(RTDXF0, "CIRCLE", 8, "HOLES", 10, c, 40, 0.5, 0)};
    ASSERT_EQ(ads_entmake(l.get()), RTNORM);
    List layer{ads_tblsearch("LAYER", "holes", 0)};
    EXPECT_NE(layer, nullptr);
}

TEST_F(ApiTest, EntmakeBlockDefinitions) {
    ads_point o{0, 0, 0}, p{1, 0, 0};
    // BLOCK opens a definition, the entities made next are collected in it, and ENDBLK closes it.
    // The order matters: an ENDBLK with no block open is an error, as the last line of the test
    // shows.
    List b{ads_buildlist(RTDXF0, "BLOCK", 2, "BOLT", 70, 0, 10, o, 0)};
    List l{ads_buildlist(RTDXF0, "LINE", 10, o, 11, p, 0)};
    List e{ads_buildlist(RTDXF0, "ENDBLK", 0)};
    std::size_t count = db().entities().size();
    ASSERT_EQ(ads_entmake(b.get()), RTNORM);
    ASSERT_EQ(ads_entmake(l.get()), RTNORM);
    ASSERT_EQ(ads_entmake(e.get()), RTNORM);
    EXPECT_EQ(db().entities().size(), count);  // the line went into the block
    ASSERT_NE(db().find_block("BOLT"), nullptr);
    // One entry: the BLOCK and ENDBLK lists frame the definition and aren't counted as contents.
    EXPECT_EQ(db().find_block("BOLT")->contents.size(), 1u);
    EXPECT_NE(db().find_record("BLOCK_RECORD", "BOLT"), 0u);

    // Anonymous blocks get the next free name, read back like a keyword; the
    // fixture's dimension got "*D1" when the drawing was loaded.
    List ab{ads_buildlist(RTDXF0, "BLOCK", 2, "*D", 70, 1, 10, o, 0)};
    ASSERT_EQ(ads_entmake(ab.get()), RTNORM);
    // The same LINE and ENDBLK lists are used a second time, which works because entmake reads a
    // list without taking it over; the List objects still release them.
    ASSERT_EQ(ads_entmake(l.get()), RTNORM);
    // RTKWORD in place of RTNORM tells the caller that the name was chosen by the host and waits
    // to be fetched with ads_getinput. For the named block BOLT the answer was plain RTNORM.
    ASSERT_EQ(ads_entmake(e.get()), RTKWORD);
    EXPECT_EQ(host::last_anonymous_block_name(), "*D2");
    char answer[133] = {};
    ASSERT_EQ(ads_getinput(answer), RTNORM);
    EXPECT_STREQ(answer, "*D2");
    EXPECT_NE(db().find_block("*D2"), nullptr);
    EXPECT_EQ(ads_entmake(e.get()), RTERROR);  // no block open
}

// A dimension entmade into a block definition is drawn like one in model
// space: its own "*D" block, named by its group 2, measured in group 42.
TEST_F(ApiTest, DimensionMadeInsideABlockGetsItsPicture) {
    ads_point o{0, 0, 0}, base{0, 2, 0}, p2{6, 0, 0};
    List b{ads_buildlist(RTDXF0, "BLOCK", 2, "PLATE", 70, 0, 10, o, 0)};
    // The measured points are x = 0 and x = 6 and the rotation is 0, so the length is 6: stored as
    // 6.0 in group 42 and drawn as the text "6.0000". The empty group 1 asks for the measured
    // text.
    List d{ads_buildlist(RTDXF0, "DIMENSION", 10, base, 70, 32, 1, "", 13, o, 14, p2, 50, 0.0, 0)};
    List e{ads_buildlist(RTDXF0, "ENDBLK", 0)};
    ASSERT_EQ(ads_entmake(b.get()), RTNORM);
    ASSERT_EQ(ads_entmake(d.get()), RTNORM);
    ASSERT_EQ(ads_entmake(e.get()), RTNORM);
    const host::DbBlock* plate = db().find_block("PLATE");
    ASSERT_NE(plate, nullptr);
    // The block holds the dimension alone; its picture goes into a separate block and must not add
    // to the contents of PLATE.
    ASSERT_EQ(plate->contents.size(), 1u);
    const host::dxf::TagList& dim = db().tags(plate->contents[0]);
    const std::string name = host::dxf::first_value(dim, 2).value_or("");
    // rfind with start position 0 can match at the very beginning only, which makes it a prefix
    // test.
    EXPECT_EQ(name.rfind("*D", 0), 0u) << name;
    const host::DbBlock* picture = db().find_block(name);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(std::any_of(picture->contents.begin(), picture->contents.end(), [&](ObjectId id) {
        return db().type(id) == "MTEXT" && host::dxf::first_value(db().tags(id), 1) == "6.0000";
    }));
    EXPECT_DOUBLE_EQ(host::dxf::real_or(dim, 42), 6.0);
}

TEST_F(ApiTest, HandentAndNamesStayStable) {
    ads_name e, byh;
    name_of(1, e);
    std::string h = db().handle(db().from_name(e));
    ASSERT_EQ(ads_handent(h.c_str(), byh), RTNORM);
    EXPECT_TRUE(ads_name_equal(e, byh));
    // A nil name is a pair of zeros, so a name in use has to keep clear of zero.
    EXPECT_GE(e[0], 1);
    EXPECT_GE(e[1], 1);
    EXPECT_EQ(ads_handent("FFFFFF", byh), RTERROR);
    // After the erase the handle must still lead to the same name, or a program could not bring
    // the entity back with a second entdel.
    ads_entdel(e);
    EXPECT_EQ(ads_handent(h.c_str(), byh), RTNORM);  // erased entities keep their names
    EXPECT_TRUE(ads_name_equal(e, byh));
}

TEST_F(ApiTest, DatabaseViewOfLightweightPolylines) {
    ads_name pl, line;
    name_of(4, pl);
    name_of(0, line);
    DbEntityClass cls;
    ASSERT_EQ(db_entity_class(pl, &cls), RTNORM);
    EXPECT_EQ(cls, DbEntityClass::LwPolyline);
    ASSERT_EQ(db_entity_class(line, &cls), RTNORM);
    EXPECT_EQ(cls, DbEntityClass::Line);
    int n = 0;
    ASSERT_EQ(db_lwpolyline_vertex_count(pl, &n), RTNORM);
    EXPECT_EQ(n, 2);
    ads_point w;
    // Starts at a value that neither vertex has, so the 0.25 checked below must have been written
    // by the call.
    ads_real bulge = -1;
    // Extrusion -Z: the OCS x axis is world -X, so x flips and z is -elevation.
    ASSERT_EQ(db_lwpolyline_vertex(pl, 0, w, &bulge), RTNORM);
    // Vertex 0 is stored as (1, 2) with elevation 1.5. With the normal (0, 0, -1) the x and z axes
    // turn round and y keeps its direction, which gives (-1, 2, -1.5) in world coordinates.
    EXPECT_DOUBLE_EQ(w[0], -1.0);
    EXPECT_DOUBLE_EQ(w[1], 2.0);
    EXPECT_DOUBLE_EQ(w[2], -1.5);
    EXPECT_EQ(bulge, 0.25);
    ASSERT_EQ(db_lwpolyline_vertex(pl, 1, w, &bulge), RTNORM);
    // The 0.25 of the first vertex must not carry over to the second one, which has no group 42.
    EXPECT_EQ(bulge, 0.0);
    // With two vertices the valid indices are 0 and 1; the count itself is already out of range.
    EXPECT_EQ(db_lwpolyline_vertex(pl, 2, w, &bulge), RTERROR);
    EXPECT_EQ(db_lwpolyline_vertex_count(line, &n), RTERROR);

    // All vertices at once: the count alone with no room, then the same
    // world points as one by one; room for fewer takes the first ones.
    int count = -1;
    ASSERT_EQ(db_lwpolyline_vertices(pl, nullptr, 0, &count), RTNORM);
    EXPECT_EQ(count, 2);
    // The 9s mark untouched slots. There is room for three but just two vertices, so the third
    // slot must still hold 9 afterwards.
    ads_point all[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ASSERT_EQ(db_lwpolyline_vertices(pl, all, 3, &count), RTNORM);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        // The bulge pointer may be null when the caller wants the point alone.
        ASSERT_EQ(db_lwpolyline_vertex(pl, i, w, nullptr), RTNORM);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(all[i][c], w[c]) << i << " " << c;
    }
    EXPECT_EQ(all[2][0], 9.0);
    ads_point first[1] = {{9, 9, 9}};
    ASSERT_EQ(db_lwpolyline_vertices(pl, first, 1, &count), RTNORM);
    // The count is the polyline's total of 2 although one point was written, so a caller can tell
    // that its buffer was too small.
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(first[0][0], -1.0);
    EXPECT_EQ(db_lwpolyline_vertices(line, nullptr, 0, &count), RTERROR);
    // A null buffer is accepted with room 0, as a question for the count; with room 1 it is an
    // error.
    EXPECT_EQ(db_lwpolyline_vertices(pl, nullptr, 1, &count), RTERROR);
}

TEST_F(ApiTest, DatabaseViewSetsLayerWithSubEntities) {
    ads_point p{0, 0, 0};
    List head{ads_buildlist(RTDXF0, "POLYLINE", 66, 1, 10, p, 0)};
    List v{ads_buildlist(RTDXF0, "VERTEX", 10, p, 0)};
    List end{ads_buildlist(RTDXF0, "SEQEND", 0)};
    ads_entmake(head.get());
    ads_entmake(v.get());
    ads_entmake(end.get());
    ads_name pl, arc;
    ads_entlast(pl);
    // The layer has to exist first. Unlike entmake, which creates a missing layer, db_set_layer
    // answers an unknown name with RTERROR.
    List layer{ads_buildlist(RTDXF0, "LAYER", 2, "PARTS", 70, 0, 0)};
    ASSERT_EQ(ads_entmake(layer.get()), RTNORM);
    ASSERT_EQ(db_set_layer(pl, "PARTS"), RTNORM);
    // Vertices and SEQEND carry a layer of their own, so the change has to reach them as well as
    // the head.
    for (ObjectId id : db().sub_entities(db().from_name(pl))) EXPECT_EQ(db().layer(id), "PARTS");
    EXPECT_EQ(db_set_layer(pl, "NO_SUCH_LAYER"), RTERROR);
    name_of(3, arc);
    // PARTS exists, so the refusal comes from the arc's present layer FIXED, which is locked.
    EXPECT_EQ(db_set_layer(arc, "PARTS"), RTREJ);
}

// The edits of a session, saved and read back by an independent reader.
TEST_F(ApiTest, EditsSurviveSaveAsEzdxfReadsThem) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    ads_name line, arc;
    name_of(0, line);
    name_of(3, arc);
    // The ARC sits on a locked layer: unlock it first.
    ObjectId fixed = db().find_record("LAYER", "FIXED");
    // A copy on purpose: the tags are edited outside the database and handed back whole through
    // replace_tags. Setting group 70 from 4 to 0 clears the lock, without which the entdel calls
    // below would return RTREJ.
    auto tags = db().tags(fixed);
    for (auto& t : tags)
        if (t.code == 70) t.value = "0";
    db().replace_tags(fixed, tags);
    // Noted while the arc is still there; the script gets it as its second argument and checks
    // that the saved file has no object with this handle.
    std::string arc_handle = db().handle(db().from_name(arc));
    List l{ads_entget(line)};
    const_cast<resbuf*>(assoc(l.get(), 11))->resval.rpoint[1] = 7.25;
    // A colour appended at the end of the list, as modules do.
    resbuf* tail = l.get();
    while (tail->rbnext) tail = tail->rbnext;
    // The new node becomes part of the chain that l owns, so it gets no List of its own.
    tail->rbnext = ads_buildlist(62, 1, 0);
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    ads_point c{20, 30, 0};
    List circle{ads_buildlist(RTDXF0, "CIRCLE", 8, "0", 10, c, 40, 4.5, 0)};
    ASSERT_EQ(ads_entmake(circle.get()), RTNORM);
    // An odd number of toggles: erased, restored, erased again.
    ASSERT_EQ(ads_entdel(arc), RTNORM);
    ASSERT_EQ(ads_entdel(arc), RTNORM);
    ASSERT_EQ(ads_entdel(arc), RTNORM);  // erased for good this time

    namespace fs = std::filesystem;
    const kvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(db().save(dir / "edited.dxf", error)) << error;
    // The script expects two circles in model space, the fixture's and the one made above; the
    // circle inside PIN belongs to the block and isn't found by this query. The end of the line
    // must have y = 7.25 and colour 1.
    std::ofstream(dir / "check.py") << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
lines = msp.query("LINE"); circles = msp.query("CIRCLE"); arcs = msp.query("ARC")
assert len(lines) == 1 and abs(lines[0].dxf.end.y - 7.25) < 1e-12, lines[0].dxf.end
assert lines[0].dxf.color == 1, lines[0].dxf.color
assert len(circles) == 2 and any(abs(c.dxf.radius - 4.5) < 1e-12 and c.dxf.center.isclose((20, 30, 0)) for c in circles)
assert len(arcs) == 0
assert doc.entitydb.get(sys.argv[2]) is None
assert len(doc.audit().errors) == 0, [str(e) for e in doc.audit().errors]
print("ok")
)";
    // matplotlib, which ezdxf loads, keeps its cache in the test's folder, not in the home.
    std::string cmd = "MPLCONFIGDIR=" + (dir / "mpl").string() + " /usr/bin/python3 " + (dir / "check.py").string() +
                      " " + (dir / "edited.dxf").string() + " " + arc_handle + " > " + (dir / "out.txt").string() +
                      " 2>&1";
    int rc = std::system(cmd.c_str());
    // Output and errors of the script go to one file, so when an assert in it fails, its message
    // appears in the test report.
    std::ifstream out(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text;
}

TEST_F(ApiTest, PointersToUnknownObjectsSurviveEntgetAndEntmod) {
    // Many pointer groups to objects the drawing does not hold: each gets a
    // name while the entity's list is being built, and maps back unchanged.
    std::string text = fixture_r2000();
    std::string groups;
    // Gives 200 groups 340 with the handles F1000 to F1199.
    for (int i = 0; i < 200; ++i) groups += "340\nF" + std::to_string(1000 + i) + "\n";
    auto at = text.find("AcDbLine\n");
    ASSERT_NE(at, std::string::npos);
    // The offset 9 is the length of "AcDbLine" plus its line break, so the groups go in right
    // behind the subclass marker, at the start of a code/value pair. Any other offset would break
    // the pairing of the lines.
    text.insert(at + 9, groups);
    open(text);
    // Taken from the loaded drawing, not from the edited text, so the comparison measures the
    // effect of entget and entmod alone.
    const std::string before = db().to_bytes();
    ads_name line;
    name_of(0, line);
    List l{ads_entget(line)};
    ASSERT_TRUE(l);
    EXPECT_EQ(assoc(l.get(), 340)->restype, 340);
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    EXPECT_EQ(db().to_bytes(), before);
}

TEST_F(ApiTest, AddedPropertiesGoUnderTheEntitySubclass) {
    ads_name line;
    name_of(0, line);
    List l{ads_entget(line)};
    resbuf* tail = l.get();
    while (tail->rbnext) tail = tail->rbnext;
    // Colour and linetype are hung on after the AcDbLine groups. Stored in that order they would
    // fall under the wrong subclass, so entmod has to move them up.
    tail->rbnext = ads_buildlist(62, 1, 6, "DASHED", 0);
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    const auto& tags = db().tags(db().from_name(line));
    // The marker's position splits the entity: tags before it belong to the common part, tags
    // after it to the line itself. The two comparisons below use plain offsets from the start.
    auto line_marker = std::find_if(tags.begin(), tags.end(), [](const auto& t) { return t.value == "AcDbLine"; });
    auto colour = std::find_if(tags.begin(), tags.end(), [](const auto& t) { return t.code == 62; });
    auto ltype = std::find_if(tags.begin(), tags.end(), [](const auto& t) { return t.code == 6; });
    ASSERT_NE(colour, tags.end());
    EXPECT_LT(colour - tags.begin(), line_marker - tags.begin());
    EXPECT_LT(ltype - tags.begin(), line_marker - tags.begin());
}

// A group an entity did not have goes where its subclass holds it, whether
// the list names only that group or is the whole list with the group
// appended; entmake of a dimension without its block names the block drawn
// for it inside AcDbDimension.
TEST_F(ApiTest, GroupsAnEntityLackedGoIntoTheirSubclass) {
    struct Case {
        std::size_t entity;
        int code;
        double value;
        bool whole_list;
        const char* section;
    };
    const Case cases[] = {
        {0, 39, 2.0, true, "AcDbLine"},      {0, 39, 2.0, false, "AcDbLine"},     {1, 39, 2.0, true, "AcDbCircle"},
        {1, 39, 2.0, false, "AcDbCircle"},   {5, 53, 0.5, true, "AcDbDimension"}, {5, 53, 0.5, false, "AcDbDimension"},
        {5, 41, 1.5, true, "AcDbDimension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entity) + " " + std::to_string(c.code) + (c.whole_list ? " whole" : " alone"));
        // A fresh drawing for each case, or the group 39 added by one case would already be there
        // for the next and the entity would no longer lack it.
        open(fixture_r2000());
        ads_name e;
        name_of(c.entity, e);
        // The short form holds just the entity name. Both forms must end with the group in the
        // same section, although one gives entmod all neighbouring groups and the other none.
        List l{c.whole_list ? ads_entget(e) : ads_buildlist(-1, e, 0)};
        ASSERT_TRUE(l);
        resbuf* tail = l.get();
        while (tail->rbnext) tail = tail->rbnext;
        // c.value is a double because these codes hold reals, and a variadic call does no
        // conversion from int.
        tail->rbnext = ads_buildlist(c.code, c.value, 0);
        ASSERT_EQ(ads_entmod(l.get()), RTNORM);
        const auto& tags = db().tags(db().from_name(e));
        EXPECT_EQ(kvtest::section_of(tags, c.code), c.section);
    }
    ads_point o{0, 0, 0}, base{0, 2, 0}, p2{6, 0, 0};
    // The list has no group 2, so the block name found below must have been added by entmake,
    // along with the block itself.
    List d{ads_buildlist(RTDXF0, "DIMENSION", 10, base, 70, 32, 1, "", 13, o, 14, p2, 50, 0.0, 0)};
    ASSERT_EQ(ads_entmake(d.get()), RTNORM);
    ads_name made;
    ASSERT_EQ(ads_entlast(made), RTNORM);
    const auto& tags = db().tags(db().from_name(made));
    EXPECT_EQ(kvtest::section_of(tags, 2), "AcDbDimension");
    EXPECT_NE(db().find_block(host::dxf::first_value(tags, 2).value_or("")), nullptr);
}

// An object's extrusion is its last 210 before the extended data, read with
// the 220 and 230 that follow it (a missing one reads 0); world Z when there
// is none.
TEST_F(ApiTest, ExtrusionIsTheLast210BeforeTheExtendedData) {
    struct Case {
        const char* what;
        host::dxf::TagList tail;
        host::Vec3 expected;
    };
    // The last case guards against reading a neighbouring point: its 230 is missing, so z must be
    // 0, not the 3.0 of the group 30 before it. In the case with two extrusions, a colour
    // separates (0, 0, -1) from (1, 0, 0) and the later one wins.
    const Case cases[] = {
        {"none", {}, {0, 0, 1}},
        {"whole", {{210, "0.6"}, {220, "0.0"}, {230, "0.8"}}, {0.6, 0, 0.8}},
        {"without z", {{210, "0.0"}, {220, "-1.0"}}, {0, -1, 0}},
        {"x alone, then a colour", {{210, "-1.0"}, {62, "3"}}, {-1, 0, 0}},
        {"two, the last counts",
         {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}, {62, "1"}, {210, "1.0"}, {220, "0.0"}, {230, "0.0"}},
         {1, 0, 0}},
        {"one inside the extended data only", {{1001, "KVAPP"}, {210, "0.0"}, {220, "1.0"}, {230, "0.0"}}, {0, 0, 1}},
        {"before the extended data",
         {{210, "0.0"}, {220, "1.0"}, {230, "0.0"}, {1001, "KVAPP"}, {210, "1.0"}, {220, "0.0"}, {230, "0.0"}},
         {0, 1, 0}},
        {"a point of codes 10 just before",
         {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}, {210, "0.0"}, {220, "0.0"}},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::dxf::TagList tags{{0, "CIRCLE"}, {8, "0"}, {40, "1.0"}};
        tags.insert(tags.end(), c.tail.begin(), c.tail.end());
        // The tags go straight into the database, since a list for entmake would carry the
        // extrusion as one whole point and could not leave out single parts.
        const ObjectId id = db().add_entity(std::move(tags));
        ASSERT_NE(id, 0u);
        ads_name name;
        db().to_name(id, name);
        const std::optional<host::Vec3> got = host::entity_extrusion(name);
        ASSERT_TRUE(got.has_value());
        // Exact comparison is right here: the numbers come from reading the same decimal text,
        // with no arithmetic in between that could round.
        EXPECT_EQ(got->x, c.expected.x);
        EXPECT_EQ(got->y, c.expected.y);
        EXPECT_EQ(got->z, c.expected.z);
    }
}
