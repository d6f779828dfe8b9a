// The command sequences a module sends, each on a small drawing: the
// drawing after the command (group by group), the previous set, the
// transcript and the result code.
#include "drawing_fixture.h"

#include "host/dxf/tags.h"
#include "host/select/selection_sets.h"
#include "host/sysvars/sysvar_table.h"

#include <cmath>

namespace {

using namespace kvtest;

// Writes an old-style polyline: a POLYLINE header, one VERTEX per point and a closing SEQEND. Each
// point is x, y and bulge, the bulge going into group 42 and belonging to the segment that starts
// at that vertex. Handles count up from the given one, so "50" with four points takes 51 to 54 for
// the vertices and 55 for SEQEND; no other entity in the drawing should use that range.
Groups lwpoly(const char* handle, std::vector<std::array<double, 3>> pts, bool closed = false) {
    Groups g{{0, "POLYLINE"}, {5, handle}, {8, "0"},    {66, "1"},
             {10, "0.0"},     {20, "0.0"}, {30, "0.0"}, {70, closed ? "1" : "0"}};
    // Handles are hexadecimal text, so the string is read in base 16 and written back with %X;
    // decimal counting would go wrong after 59.
    int h = std::stoi(handle, nullptr, 16);
    for (const auto& p : pts) {
        char hv[16];
        std::snprintf(hv, sizeof hv, "%X", ++h);
        g.insert(g.end(), {{0, "VERTEX"},
                           {5, hv},
                           {8, "0"},
                           {10, std::to_string(p[0])},
                           {20, std::to_string(p[1])},
                           {30, "0.0"},
                           {42, std::to_string(p[2])}});
    }
    char hs[16];
    std::snprintf(hs, sizeof hs, "%X", ++h);
    g.insert(g.end(), {{0, "SEQEND"}, {5, hs}, {8, "0"}});
    return g;
}

// Block SQ has its base point at (1,1) rather than the origin, so a test that inserts or explodes
// it also shows whether the base is subtracted. It holds a line of colour 2 and a circle with no
// colour of its own.
Groups square_block() {
    return {{0, "BLOCK"}, {8, "0"},    {2, "SQ"},   {70, "0"},   {10, "1.0"},   {20, "1.0"}, {30, "0.0"},
            {3, "SQ"},    {0, "LINE"}, {5, "90"},   {8, "0"},    {62, "2"},     {10, "1.0"}, {20, "1.0"},
            {30, "0.0"},  {11, "3.0"}, {21, "1.0"}, {31, "0.0"}, {0, "CIRCLE"}, {5, "91"},   {8, "0"},
            {10, "2.0"},  {20, "2.0"}, {30, "0.0"}, {40, "0.5"}, {0, "ENDBLK"}, {5, "92"},   {8, "0"}};
}

// Every test starts from a newly loaded drawing, so changes made by one test never reach the next.
// Tests name entities by handle: 20 is a plain line, 21 a circle on WALLS, 22 a line on the locked
// layer, 23 a line with its own colour and linetype, 30 an insert of SQ, 40 a dimension and 50 a
// polyline. Changing coordinates here changes the expected numbers in many tests.
class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scale 2, a quarter turn and an offset of 10 in x are combined so that applying them in
        // the wrong order gives a visibly different result.
        Groups ins{{0, "INSERT"}, {5, "30"},   {8, "WALLS"}, {2, "SQ"},   {10, "10.0"}, {20, "0.0"},
                   {30, "0.0"},   {41, "2.0"}, {42, "2.0"},  {43, "2.0"}, {50, "90.0"}};
        // The dimension measures from (0,0) to (10,0) with its dimension line at y = 3. The tests
        // derive their heights from that 3 and the shown length from the 10.
        Groups dim{{0, "DIMENSION"}, {5, "40"},   {8, "0"},    {2, "*D1"},   {10, "0.0"}, {20, "3.0"},
                   {30, "0.0"},      {11, "5.0"}, {21, "3.2"}, {31, "0.0"},  {70, "0"},   {1, ""},
                   {13, "0.0"},      {23, "0.0"}, {33, "0.0"}, {14, "10.0"}, {24, "0.0"}, {34, "0.0"}};
        // The dimension's block starts without entities, so any text or line found in it later was
        // put there by a command redrawing the dimension.
        Groups dimblock{{0, "BLOCK"}, {8, "0"},   {2, "*D1"},    {70, "1"}, {10, "0.0"}, {20, "0.0"},
                        {30, "0.0"},  {3, "*D1"}, {0, "ENDBLK"}, {5, "93"}, {8, "0"}};
        Groups sb = square_block();
        // The polyline is open: four vertices give three segments, and only the second, from (4,0)
        // to (4,4), is curved.
        load_current(r12_drawing({line("20", "0", 0, 0, 10, 0),
                                  circle("21", "WALLS", 5, 5, 1),
                                  line("22", "LOCKED", 0, 1, 10, 1),
                                  {{0, "LINE"},
                                   {5, "23"},
                                   {8, "0"},
                                   {6, "DASHED"},
                                   {62, "4"},
                                   {10, "0.0"},
                                   {20, "2.0"},
                                   {30, "0.0"},
                                   {11, "4.0"},
                                   {21, "2.0"},
                                   {31, "0.0"}},
                                  ins,
                                  dim,
                                  lwpoly("50", {{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {0, 4, 0}})},
                                 {sb, dimblock}));
    }

    static host::EntityList previous() { return host::previous_selection(); }

    // A selection set holding the entities with the given handles.
    static host::Token set_of(std::initializer_list<const char*> handles) {
        // Handles are looked up in the current drawing, so this must run after it is loaded. The
        // set is built in argument order, which tests rely on when they check the order of copies.
        host::EntityList ids;
        for (const char* h : handles) ids.push_back(by_handle(h));
        std::int32_t n[2];
        host::new_selection_set(ids, n);
        return host::Token::pickset(n[0], n[1]);
    }
};

// One LAYER command carries several options in a row, and the empty string at the end closes it.
// Results are read from the layer record: group 62 is the colour, negative while the layer is off,
// and in group 70 bit 1 means frozen and bit 4 locked.
TEST_F(EditCommandsTest, LayerSequences) {
    // make_layer's sequence for a new colour layer.
    ASSERT_EQ(run({S("_.LAYER"), S("_NEW"), S("VUREZO_DOZAZ_6"), S("_COLOR"), host::Token::integ(6),
                   S("VUREZO_DOZAZ_6"), S("_LTYPE"), S("CONTINUOUS"), S("VUREZO_DOZAZ_6"), S("")}),
              RTNORM);
    const host::ObjectId id = db().find_record("LAYER", "VUREZO_DOZAZ_6");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(value(id, 62), "6");
    EXPECT_EQ(value(id, 6), "CONTINUOUS");
    EXPECT_EQ(value(id, 70), "0");
    // Thaw, on and unlock of a locked and an off layer.
    for (const char* name : {"LOCKED", "OFFLAYER"}) {
        // The same sequence runs on both layers although each needs only part of it, so thawing,
        // turning on or unlocking a layer already in that state must succeed as well.
        ASSERT_EQ(run({S("_.LAYER"), S("_THAW"), S(name), S("_ON"), S(name), S("_UNLOCK"), S(name), S("")}), RTNORM);
        const host::ObjectId l = db().find_record("LAYER", name);
        // The mask 5 joins the frozen bit 1 and the locked bit 4.
        EXPECT_EQ(std::stoi(value(l, 70)) & 5, 0) << name;
        // OFFLAYER starts with colour -5; turning it on has to make the number positive.
        EXPECT_GT(std::stoi(value(l, 62)), 0) << name;
    }
    // Colour of an off layer keeps it off; lock sets bit 4.
    ASSERT_EQ(
        run({S("_.LAYER"), S("_OFF"), S("WALLS"), S("_COLOR"), S("2"), S("WALLS"), S("_LOCK"), S("WALLS"), S("")}),
        RTNORM);
    // WALLS begins with colour 1. The off state is carried by the sign, so setting colour 2
    // afterwards must store -2, not 2.
    EXPECT_EQ(value(db().find_record("LAYER", "WALLS"), 62), "-2");
    EXPECT_TRUE(db().layer_locked("WALLS"));
    // Wildcards apply only when no layer has the literal name.
    ASSERT_EQ(run({S("_.LAYER"), S("_FREEZE"), S("VUREZO*"), S("")}), RTNORM);
    // The pattern matches the layer made at the start of the test, so its record id is still the
    // one to look at.
    EXPECT_EQ(std::stoi(value(id, 70)) & 1, 1);
}

// A refused LAYER command must leave no partial result. The third sequence is the telling one: it
// asks for layer OK1 before failing on a missing layer, so the new layer has to be gone
// afterwards.
TEST_F(EditCommandsTest, LayerRefusalsChangeNothing) {
    // One snapshot serves all sequences, so something left behind by one refusal also fails the
    // comparisons after it. The comparison skips the handle seed, which may have moved on.
    const std::string before = db().to_bytes();
    const std::vector<std::vector<host::Token>> refused = {
        {S("_.LAYER"), S("_LTYPE"), S("NOSUCHTYPE"), S("WALLS"), S("")},
        {S("_.LAYER"), S("_NEW"), S("BAD NAME"), S("")},
        {S("_.LAYER"), S("_NEW"), S("OK1"), S("_SET"), S("MISSING"), S("")},
        {S("_.LAYER"), S("_COLOR"), S("300"), S("WALLS"), S("")},
        {S("_.LAYER"), S("_ON"), S("NO*MATCH"), S("")},
        {S("_.LAYER"), S("_BOGUS"), S("")},
    };
    for (const auto& seq : refused) {
        // The failure message prints the second and third tokens, so each sequence in the list
        // needs at least three.
        EXPECT_EQ(run(seq), RTERROR) << seq[1].text << " " << seq[2].text;
        EXPECT_TRUE(same_drawing(db().to_bytes(), before)) << seq[1].text << " " << seq[2].text;
    }
    EXPECT_EQ(host::sysvar_string("CLAYER"), "0");
}

TEST_F(EditCommandsTest, ChangePropertiesToColourLayer) {
    ASSERT_EQ(run({S("_.CHANGE"), set_of({"23", "22"}), S(""), S("_PROPERTIES"), S("_COLOR"), S("_BYLAYER"),
                   S("_LTYPE"), S("_BYLAYER"), S("_LAYER"), S("WALLS"), S("")}),
              RTNORM);
    const host::ObjectId l = by_handle("23");
    // BYLAYER is expressed by the absence of groups 62 and 6. The line started with colour 4 and
    // DASHED, so both tags must have been removed, not rewritten.
    EXPECT_EQ(value(l, 62), "<none>");
    EXPECT_EQ(value(l, 6), "<none>");
    EXPECT_EQ(value(l, 8), "WALLS");
    // The entity on the locked layer is skipped and reported.
    EXPECT_EQ(value(by_handle("22"), 8), "LOCKED");
    // Loading the drawing clears the transcript, so index 0 is the first message of this command.
    // Running another command before it could shift the index.
    EXPECT_EQ(host::transcript()[0], "1 was on a locked layer.");
    // The previous set holds just the entity that was changed, not the whole selection that was
    // given.
    EXPECT_EQ(previous(), host::EntityList{l});
    // A missing target layer refuses the command and keeps the entity as it was.
    EXPECT_EQ(run({S("_.CHANGE"), E(l), S(""), S("_P"), S("_LA"), S("NOPE"), S("")}), RTERROR);
    // The line was already on WALLS from the first command, and the refused one must leave it
    // there.
    EXPECT_EQ(value(l, 8), "WALLS");
}

TEST_F(EditCommandsTest, EraseMoveAndCopy) {
    ASSERT_EQ(run({S("_.MOVE"), set_of({"20"}), S(""), P(0, 0, 0), P(1, 2, 0)}), RTNORM);
    const host::ObjectId l = by_handle("20");
    // The line ran from (0,0) to (10,0); moved by (1,2) it runs from (1,2) to (11,2).
    EXPECT_DOUBLE_EQ(real(l, 10), 1.0);
    EXPECT_DOUBLE_EQ(real(l, 21), 2.0);
    EXPECT_DOUBLE_EQ(real(l, 11), 11.0);

    // Copies are appended to the entity list, so the size before the command is the index of the
    // first copy. The second copy follows in selection order.
    const std::size_t count = db().entities().size();
    ASSERT_EQ(run({S("_.COPY"), set_of({"20", "21"}), S(""), P(0, 0, 0), P(0, 0, 0)}), RTNORM);
    ASSERT_EQ(db().entities().size(), count + 2);
    const host::ObjectId copy = db().entities()[count];
    EXPECT_EQ(db().type(copy), "LINE");
    EXPECT_NE(db().handle(copy), "20");
    // Both points of the COPY are the same, so the displacement is zero and the copy must lie
    // exactly on its source.
    EXPECT_EQ(real(copy, 11), real(l, 11));
    EXPECT_EQ(db().type(db().entities()[count + 1]), "CIRCLE");

    ASSERT_EQ(run({S("_.ERASE"), set_of({"20", "22"}), S("")}), RTNORM);
    EXPECT_TRUE(db().erased(l));
    EXPECT_FALSE(db().erased(by_handle("22")));  // locked layer
    EXPECT_EQ(previous(), host::EntityList{});   // the erased line is gone from it
    // A point that is not a point refuses the move.
    EXPECT_EQ(run({S("_.MOVE"), set_of({"21"}), S(""), S("here"), P(1, 1, 0)}), RTERROR);
    // The circle was centred at x = 5, and the refused move must not have shifted it.
    EXPECT_DOUBLE_EQ(real(by_handle("21"), 10), 5.0);
}

// Numbers the commands write into the drawing read as the DXF writer
// writes reals, "40.0" and not a short exponent form such as "4e+01": the
// coordinates of a moved line and a header variable set by a program.
TEST_F(EditCommandsTest, CoordinatesAreWrittenAsTheDxfWriterWritesReals) {
    ASSERT_EQ(run({S("_.MOVE"), set_of({"20"}), S(""), P(0, 0, 0), P(30, 40, 0)}), RTNORM);
    const host::ObjectId l = by_handle("20");
    // These checks compare text on purpose: a numeric comparison would also accept "3e+01".
    EXPECT_EQ(value(l, 10), "30.0");
    EXPECT_EQ(value(l, 20), "40.0");
    EXPECT_EQ(value(l, 11), "40.0");
    EXPECT_EQ(value(l, 21), "40.0");
    ASSERT_EQ(run({S("_.MOVE"), set_of({"20"}), S(""), P(0, 0, 0), P(0.1, 1200, 0)}), RTNORM);
    // The expected text is built from the same sum the move performs, so rounding in 30.0 + 0.1
    // appears on both sides.
    EXPECT_EQ(value(l, 10), host::dxf::format_double(30.0 + 0.1));
    EXPECT_EQ(value(l, 20), "1240.0");
    host::sysvar_set("DIMASZ", host::VarValue::of_real(40.0));
    // The tag passed in carries the old 0.18; the returned tag must carry the value that was just
    // set.
    EXPECT_EQ(host::sysvar_header_tags("$DIMASZ", {{40, "0.18"}}).front().value, "40.0");
}

TEST_F(EditCommandsTest, ReorderAndExplodeByCopySequences) {
    // Copy onto itself, then erase the originals: the copies are the newest objects.
    const host::Token originals = set_of({"20", "21"});
    // The same set is used for COPY and then for ERASE, so it has to stay valid across the first
    // command and must go on naming the originals, not the copies.
    ASSERT_EQ(run({S("_.COPY"), originals, S(""), P(0, 0, 0), P(0, 0, 0)}), RTNORM);
    ASSERT_EQ(run({S("_.ERASE"), originals, S("")}), RTNORM);
    const auto& all = db().entities();
    // Erasing marks the originals and adds nothing to the list, so the last two entries are still
    // the copies, in selection order.
    const host::ObjectId c1 = all[all.size() - 2], c2 = all.back();
    EXPECT_EQ(db().type(c1), "LINE");
    EXPECT_EQ(db().type(c2), "CIRCLE");
    EXPECT_FALSE(db().erased(c1));
    EXPECT_TRUE(db().erased(by_handle("20")));
    EXPECT_DOUBLE_EQ(real(c1, 11), 10.0);

    // A lone insert: copy it onto itself, explode the copy (entlast), erase the original.
    ASSERT_EQ(run({S("_.COPY"), set_of({"30"}), S(""), P(0, 0, 0), P(0, 0, 0)}), RTNORM);
    ads_name copy, ss;
    // The program does not know the copy's name; it relies on the copy being the newest entity, so
    // nothing may be added between COPY and this call.
    ASSERT_EQ(ads_entlast(copy), RTNORM);
    EXPECT_EQ(db().type(db().from_name(copy)), "INSERT");
    // With no existing set given, this call makes a new set holding just the copy.
    ASSERT_EQ(ads_ssadd(copy, nullptr, ss), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.EXPLODE", RTPICKS, ss, RTNONE), RTNORM);
    ads_ssfree(ss);
    ads_name parts;
    // EXPLODE leaves its pieces as the previous set, which is how the caller gets hold of them. SQ
    // yields two, a line and a circle.
    ASSERT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, parts), RTNORM);
    std::int32_t n = 0;
    ads_sslength(parts, &n);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(run({S("_.ERASE"), set_of({"30"}), S("")}), RTNORM);
    EXPECT_TRUE(db().erased(by_handle("30")));
}

TEST_F(EditCommandsTest, PolylineVerticesMoveWithTheirPolyline) {
    ASSERT_EQ(run({S("_.MOVE"), set_of({"50"}), S(""), P(0, 0, 0), P(10, 0, 0)}), RTNORM);
    auto subs = db().sub_entities(by_handle("50"));
    // Four vertices and the SEQEND make five sub-entities.
    ASSERT_EQ(subs.size(), 5u);
    // The second vertex moves from x = 4 to 14. Its bulge describes shape, not position, so it
    // stays 1.
    EXPECT_DOUBLE_EQ(real(subs[1], 10), 14.0);
    EXPECT_DOUBLE_EQ(real(subs[1], 42), 1.0);
}

TEST_F(EditCommandsTest, ExplodeInsertOneLevel) {
    const std::size_t count = db().entities().size();
    ASSERT_EQ(run({S("_.EXPLODE"), set_of({"30"})}), RTNORM);  // the selection closes at the end of the list
    // An exploded insert is removed from the drawing, unlike an erased entity, which can still be
    // found by its handle and is marked as erased.
    EXPECT_FALSE(db().valid(by_handle("30")));
    auto parts = previous();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(db().entities().size(), count - 1 + 2);
    // LINE (1,1)-(3,1) relative to base (1,1), scaled 2, turned 90 degrees, at (10,0).
    EXPECT_EQ(db().type(parts[0]), "LINE");
    // The start lies on the base point and so lands on the insertion point. The end (3,1) becomes
    // (2,0) less the base, (4,0) scaled, (0,4) turned and (10,4) placed.
    EXPECT_NEAR(real(parts[0], 10), 10.0, 1e-9);
    EXPECT_NEAR(real(parts[0], 20), 0.0, 1e-9);
    EXPECT_NEAR(real(parts[0], 11), 10.0, 1e-9);
    EXPECT_NEAR(real(parts[0], 21), 4.0, 1e-9);
    EXPECT_EQ(value(parts[0], 62), "2");
    EXPECT_EQ(db().type(parts[1]), "CIRCLE");
    // The centre (2,2) becomes (1,1) less the base, (2,2) scaled, (-2,2) turned and (8,2) placed.
    // The radius 0.5 doubles to 1.
    EXPECT_NEAR(real(parts[1], 10), 8.0, 1e-9);
    EXPECT_NEAR(real(parts[1], 20), 2.0, 1e-9);
    EXPECT_NEAR(real(parts[1], 40), 1.0, 1e-9);
}

TEST_F(EditCommandsTest, ExplodePolylineIntoLinesAndArcs) {
    ASSERT_EQ(run({S("_.EXPLODE"), set_of({"50"}), S("")}), RTNORM);
    auto parts = previous();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(db().type(parts[0]), "LINE");
    EXPECT_EQ(db().type(parts[1]), "ARC");  // bulge 1 from (4,0) to (4,4): a half circle
    EXPECT_NEAR(real(parts[1], 10), 4.0, 1e-9);
    EXPECT_NEAR(real(parts[1], 20), 2.0, 1e-9);
    EXPECT_NEAR(real(parts[1], 40), 2.0, 1e-9);
    // DXF arcs run counter-clockwise. Around centre (4,2) the point (4,0) lies at 270 degrees and
    // (4,4) at 90, so the arc bulges out through (6,2).
    EXPECT_NEAR(real(parts[1], 50), 270.0, 1e-9);
    EXPECT_NEAR(real(parts[1], 51), 90.0, 1e-9);
}

// BLOCK takes a name, a base point and a selection when the name is new. When the name exists, an
// answer token comes between name and base point.
TEST_F(EditCommandsTest, BlockNewAndRedefinitionThenInsert) {
    ASSERT_EQ(run({S("_.BLOCK"), S("PART"), P(0, 0, 0), set_of({"20", "21"}), S("")}), RTNORM);
    const host::DbBlock* b = db().find_block("PART");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->contents.size(), 2u);
    EXPECT_FALSE(db().valid(by_handle("20")));  // sources removed
    // Redefinition needs YES; anything else refuses.
    EXPECT_EQ(run({S("_.BLOCK"), S("PART"), S("N"), P(0, 0, 0), set_of({"23"}), S("")}), RTERROR);
    ASSERT_EQ(run({S("_.BLOCK"), S("PART"), S("YES"), P(1, 1, 0), set_of({"23"}), S("")}), RTNORM);
    // The block is looked up again so that the checks read the new definition and do not depend on
    // a pointer from before the change.
    b = db().find_block("PART");
    ASSERT_EQ(b->contents.size(), 1u);
    EXPECT_DOUBLE_EQ(real(b->begin, 10), 1.0);
    // A plain insert with the default scales and rotation.
    ASSERT_EQ(run({S("_.INSERT"), S("PART"), P(5, 6, 0), S(""), S(""), S("")}), RTNORM);
    ads_name last;
    ASSERT_EQ(ads_entlast(last), RTNORM);
    const host::ObjectId ins = db().from_name(last);
    EXPECT_EQ(db().type(ins), "INSERT");
    EXPECT_EQ(value(ins, 2), "PART");
    EXPECT_DOUBLE_EQ(real(ins, 20), 6.0);
    // Accepting the default scale leaves group 41 out of the new insert instead of writing 1.
    EXPECT_EQ(value(ins, 41), "<none>");
    EXPECT_EQ(run({S("_.INSERT"), S("NOBLOCK"), P(0, 0, 0), S(""), S(""), S("")}), RTERROR);
}

TEST_F(EditCommandsTest, ArcThroughThreePointsAndPeditSpline) {
    ASSERT_EQ(run({S("_.ARC"), P(1, 0), P(0, 1), P(-1, 0)}), RTNORM);
    auto arcs = live_of_type("ARC");
    ASSERT_EQ(arcs.size(), 1u);
    // The three points lie on the unit circle about the origin, and (0,1) in the middle selects
    // the upper half, from 0 to 180 degrees.
    EXPECT_NEAR(real(arcs[0], 10), 0.0, 1e-12);
    EXPECT_NEAR(real(arcs[0], 40), 1.0, 1e-12);
    EXPECT_NEAR(real(arcs[0], 50), 0.0, 1e-9);
    EXPECT_NEAR(real(arcs[0], 51), 180.0, 1e-9);
    // Clockwise through the same points: the same arc, start and end swapped.
    ASSERT_EQ(run({S("_.ARC"), P(-1, 0), P(0, 1), P(1, 0)}), RTNORM);
    // The clockwise arc is the second one added. An ARC entity can only run counter-clockwise, so
    // its start angle must again be 0, the angle of the last point given.
    EXPECT_NEAR(real(live_of_type("ARC")[1], 50), 0.0, 1e-9);
    EXPECT_EQ(run({S("_.ARC"), P(0, 0), P(1, 1), P(2, 2)}), RTERROR);  // in a line

    // SPLINETYPE 5 selects a quadratic B-spline; PEDIT is expected to record that number in group
    // 75 of the polyline and set bit 4 of its flags.
    host::sysvar_put("SPLINETYPE", host::VarValue::of_short(5));
    ASSERT_EQ(run({S("_.PEDIT"), E(by_handle("50")), S("_S"), S("")}), RTNORM);
    const host::ObjectId pl = by_handle("50");
    EXPECT_EQ(std::stoi(value(pl, 70)) & 4, 4);
    EXPECT_EQ(value(pl, 75), "5");
    int frame = 0, fit = 0;
    for (host::ObjectId v : db().sub_entities(pl)) {
        if (db().type(v) != "VERTEX") continue;
        // The fixture writes no group 70 on its vertices, so this read works only because fitting
        // gives one to each vertex. Bit 16 marks a frame control point and bit 8 a vertex made by
        // the fit.
        const int f = std::stoi(value(v, 70));
        frame += (f & 16) ? 1 : 0;
        fit += (f & 8) ? 1 : 0;
    }
    EXPECT_EQ(frame, 4);
    // The open frame has three sides; eight steps for each plus the starting point give 25.
    EXPECT_EQ(fit, 3 * 8 + 1);
    // Fitting again starts from the frame: the fit points are replaced, not added.
    ASSERT_EQ(run({S("_.PEDIT"), E(pl), S("_S"), S("")}), RTNORM);
    // Four frame vertices, 25 fit points and the SEQEND make 30. If the second fit had added to
    // the first, there would be 55.
    EXPECT_EQ(db().sub_entities(pl).size(), 4u + 25u + 1u);
    EXPECT_EQ(run({S("_.PEDIT"), E(by_handle("20")), S("_S"), S("")}), RTERROR);  // not a polyline
}

TEST_F(EditCommandsTest, ZoomCentreAndUcsWorldPrevious) {
    ads_point c{3.0, 4.0, 0.0};
    // The arguments are variadic pairs of type code and value ended by RTNONE. A value after
    // RTREAL has to be a double, so 20.0 must not be shortened to 20.
    ASSERT_EQ(ads_command(RTSTR, "_.ZOOM", RTSTR, "_C", RT3DPOINT, c, RTREAL, 20.0, RTNONE), RTNORM);
    EXPECT_EQ(host::sysvar_point("VIEWCTR"), (std::array<double, 3>{3, 4, 0}));
    EXPECT_DOUBLE_EQ(host::sysvar_real("VIEWSIZE"), 20.0);
    // The last argument is the view height, and a negative height is refused.
    EXPECT_EQ(ads_command(RTSTR, "_.ZOOM", RTSTR, "_C", RT3DPOINT, c, RTREAL, -1.0, RTNONE), RTERROR);

    // The variables are set up as a UCS moved to (1,1), so that going to World and back changes
    // something that can be seen.
    host::sysvar_put("UCSORG", host::VarValue::of_point(1, 1, 0));
    host::sysvar_put("WORLDUCS", host::VarValue::of_short(0));
    ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_WORLD", RTNONE), RTNORM);
    EXPECT_EQ(host::sysvar_short("WORLDUCS"), 1);
    EXPECT_EQ(host::sysvar_point("UCSORG"), (std::array<double, 3>{0, 0, 0}));
    ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_PREVIOUS", RTNONE), RTNORM);
    EXPECT_EQ(host::sysvar_point("UCSORG"), (std::array<double, 3>{1, 1, 0}));
    EXPECT_EQ(host::sysvar_short("WORLDUCS"), 0);
    // Only one UCS change was made and it has been taken back, so there is nothing left to return
    // to.
    EXPECT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_PREVIOUS", RTNONE), RTERROR);
}

TEST_F(EditCommandsTest, SelectSetsPreviousAndImpliedSets) {
    ASSERT_EQ(run({S("_.SELECT"), E(by_handle("21")), E(by_handle("20")), S("")}), RTNORM);
    // The circle is named first, against handle order, so the comparison also checks that the
    // order of selection is kept.
    const host::EntityList want{by_handle("21"), by_handle("20")};
    EXPECT_EQ(previous(), want);
    EXPECT_EQ(host::implied_selection(), want);
    ads_name ss;
    ASSERT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, ss), RTNORM);
    std::int32_t n = 0;
    ASSERT_EQ(ads_sslength(ss, &n), RTNORM);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
}

TEST_F(EditCommandsTest, DimUpdateRecordsOverridesAndStyle) {
    // Restoring the style first gives a known starting point: DIMASZ is 0.18 in STANDARD, so the
    // 0.25 set below is a true override.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTNONE), RTNORM);
    // Inside DIM, each variable name is followed by its value. After UPDATE the empty string
    // closes the selection, and EXIT leaves dimension mode.
    ASSERT_EQ(run({S("_.DIM"), S("_DIMASZ"), host::Token::num(0.25), S("_DIMDEC"), host::Token::integ(2), S("_DIMBLK1"),
                   S("."), S("_DIMSAH"), S("_ON"), S("_DIMSAH"), S("OFF"), S("_UPDATE"), E(by_handle("40")), S(""),
                   S("_EXIT")}),
              RTNORM);
    EXPECT_EQ(host::sysvar_short("DIMSAH", 7), 0) << "a switch takes ON and OFF";
    const host::ObjectId d = by_handle("40");
    EXPECT_EQ(value(d, 3), "STANDARD");
    // R12 keeps no DIMDEC in styles or overrides; DIMASZ differs from the style.
    std::vector<std::pair<int, std::string>> xdata;
    bool in_acad = false;
    for (const auto& t : db().tags(d)) {
        // Group 1001 names the application that owns the extended data after it, so the flag turns
        // collecting on at ACAD and off at another name.
        if (t.code == 1001)
            in_acad = t.value == "ACAD";
        else if (in_acad)
            xdata.emplace_back(t.code, t.value);
    }
    // Overrides are stored as pairs between braces: 1070 holds the variable's group code in the
    // style table, 41 for DIMASZ, and 1040 holds its value.
    const std::vector<std::pair<int, std::string>> want{
        {1000, "DSTYLE"}, {1002, "{"}, {1070, "41"}, {1040, "0.25"}, {1002, "}"}};
    EXPECT_EQ(xdata, want);
    // Restoring the dimension's style brings its override back after a change.
    host::sysvar_put("DIMASZ", host::VarValue::of_real(1.0));
    // An entity name of two zeros names nothing, so there is no dimension to take a style from and
    // the command is refused.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "", RTENAME,
                          std::array<std::int32_t, 2>{}.data(), RTNONE),
              RTERROR);
    ads_name dn;
    name_of(d, dn);
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "", RTENAME, dn, RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMASZ"), 0.25);
    EXPECT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "NOSTYLE", RTNONE), RTERROR);
    // Updating with the style's own values removes the override list again.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTNONE), RTNORM);
    ASSERT_EQ(run({S("_.DIM"), S("_UPDATE"), E(d), S(""), S("_EXIT")}), RTNORM);
    // With DIMASZ back at the style's 0.18 there is nothing to override, so the extended data goes
    // too, including its application name.
    EXPECT_EQ(value(d, 1001), "<none>");
}

// The text a dimension's block shows, and whether the block has a line
// along y = at (the dimension line).
std::string shown_text(const host::DbBlock& block) {
    for (host::ObjectId id : block.contents) {
        if (db().type(id) == "TEXT" || db().type(id) == "MTEXT") return value(id, 1);
    }
    return "<no text>";
}

// Both ends must be at the given height within 1e-9, so a vertical extension line that merely
// touches it does not count. A missing coordinate reads as -1e300 and cannot match.
bool has_horizontal_line_at(const host::DbBlock& block, double y) {
    for (host::ObjectId id : block.contents) {
        if (db().type(id) == "LINE" && std::abs(real(id, 20) - y) < 1e-9 && std::abs(real(id, 21) - y) < 1e-9)
            return true;
    }
    return false;
}

TEST_F(EditCommandsTest, MovedCopiedAndExplodedDimensionsAreRedrawn) {
    // MOVE redraws the dimension into the block it names.
    ASSERT_EQ(run({S("_.MOVE"), set_of({"40"}), S(""), P(0, 0, 0), P(0, 5, 0)}), RTNORM);
    const host::ObjectId d = by_handle("40");
    EXPECT_EQ(value(d, 2), "*D1");
    const host::DbBlock* moved = db().find_block("*D1");
    ASSERT_NE(moved, nullptr);
    // The measured points moved together, so the length is still 10, shown with four decimals.
    EXPECT_EQ(shown_text(*moved), "10.0000");
    // The dimension line started at y = 3 and moved up by 5.
    EXPECT_TRUE(has_horizontal_line_at(*moved, 8.0));
    // The size is kept as a number because the block is checked again after the copy has been
    // made.
    const std::size_t original_contents = moved->contents.size();

    // A copy gets a block of its own; the original's stays as it was.
    ASSERT_EQ(run({S("_.COPY"), set_of({"40"}), S(""), P(0, 0, 0), P(0, 2, 0)}), RTNORM);
    const host::ObjectId copy = db().entities().back();
    ASSERT_EQ(db().type(copy), "DIMENSION");
    const std::string copy_block = value(copy, 2);
    EXPECT_NE(copy_block, "*D1");
    const host::DbBlock* own = db().find_block(copy_block);
    ASSERT_NE(own, nullptr);
    // The copy's dimension line is 2 above the moved original, 8 + 2 = 10; the check after it
    // makes sure no line at the old height was carried over.
    EXPECT_TRUE(has_horizontal_line_at(*own, 10.0));
    EXPECT_FALSE(has_horizontal_line_at(*own, 8.0));
    EXPECT_EQ(db().find_block("*D1")->contents.size(), original_contents);
    EXPECT_TRUE(has_horizontal_line_at(*db().find_block("*D1"), 8.0));

    // A dimension inside a block comes out of EXPLODE with a block of its own.
    const host::ObjectId begin =
        db().add_block({{0, "BLOCK"}, {8, "0"}, {2, "DIMMED"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
    // The tags are taken over whole, so the dimension inside the block still names the copy's
    // block. EXPLODE must therefore give the piece a new one, or redrawing it would change the
    // copy.
    host::dxf::TagList inner = db().tags(copy);
    db().add_entity(inner, host::Container{host::ContainerKind::Block, begin});
    const host::ObjectId ins =
        db().add_entity({{0, "INSERT"}, {8, "0"}, {2, "DIMMED"}, {10, "0.0"}, {20, "-20.0"}, {30, "0.0"}});
    ASSERT_EQ(run({S("_.EXPLODE"), E(ins), S("")}), RTNORM);
    const auto parts = previous();
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(db().type(parts[0]), "DIMENSION");
    const std::string part_block = value(parts[0], 2);
    EXPECT_NE(part_block, copy_block);
    const host::DbBlock* exploded = db().find_block(part_block);
    ASSERT_NE(exploded, nullptr);
    // The insert sits 20 below the origin, so the dimension line at y = 10 comes out at -10.
    EXPECT_TRUE(has_horizontal_line_at(*exploded, -10.0));
    EXPECT_TRUE(has_horizontal_line_at(*db().find_block(copy_block), 10.0));
}

}  // namespace

// CONTINUOUS is every drawing's linetype: a file that came without an LTYPE
// table gets its record when a command first sets it; other names stay
// refused.
TEST_F(EditCommandsTest, ContinuousIsThereInADrawingWithoutLinetypes) {
    // This replaces the drawing from SetUp with one that has a single line and no tables at all.
    load_current(
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1A\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nENDSEC\n0\nEOF\n");
    // Without this check the test would prove nothing if loading already supplied the record.
    ASSERT_EQ(db().find_record("LTYPE", "CONTINUOUS"), 0u);
    EXPECT_EQ(run({S("_.LAYER"), S("_LTYPE"), S("NOSUCHTYPE"), S("0"), S("")}), RTERROR);
    // The refusal must also leave no record behind under the unknown name.
    EXPECT_EQ(db().find_record("LTYPE", "NOSUCHTYPE"), 0u);
    ASSERT_EQ(run({S("_.LAYER"), S("_NEW"), S("MARK"), S("_LTYPE"), S("CONTINUOUS"), S("MARK"), S("")}), RTNORM);
    EXPECT_NE(db().find_record("LTYPE", "CONTINUOUS"), 0u);
    EXPECT_EQ(value(db().find_record("LAYER", "MARK"), 6), "CONTINUOUS");
}
