// CHANGE's properties on drawings with and without subclass markers: each
// answer edits every object in turn, so the group lists after the command
// are those of the answers applied one after another (a colour or linetype
// an entity lacked goes into its entity section, a layer reaches the
// vertices); the step keeps what each object was before it once, in the
// order the objects were first changed, and UNDO gives the drawing back.
#include "drawing_fixture.h"

#include "host/dxf/tags.h"
#include "host/undo/undo_journal.h"

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace kvtest;

// A drawing with subclass markers: layers 0 and WALLS, linetypes CONTINUOUS
// and DASHED, a line without colour or linetype, a circle with both.
std::string marked_drawing() {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n"
           "0\nTABLE\n2\nLTYPE\n5\n5\n100\nAcDbSymbolTable\n70\n2\n"
           "0\nLTYPE\n5\n14\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\nCONTINUOUS\n70\n0\n"
           "3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
           "0\nLTYPE\n5\n15\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\nDASHED\n70\n0\n"
           "3\n__ __\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n74\n0\n49\n-0.25\n74\n0\n"
           "0\nENDTAB\n"
           "0\nTABLE\n2\nLAYER\n5\n2\n100\nAcDbSymbolTable\n70\n2\n"
           "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n"
           "6\nCONTINUOUS\n"
           "0\nLAYER\n5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nWALLS\n70\n0\n62\n1\n"
           "6\nCONTINUOUS\n"
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0.0\n20\n0.0\n30\n0.0\n11\n4.0\n21\n0.0\n31\n0."
           "0\n"
           "0\nCIRCLE\n5\n21\n100\nAcDbEntity\n8\nWALLS\n6\nDASHED\n62\n3\n100\nAcDbCircle\n10\n1.0\n20\n1.0\n30\n"
           "0.0\n40\n2.0\n"
           "0\nENDSEC\n0\nEOF\n";
}

// A drawing without markers: a polyline whose head has a colour and a
// linetype and whose first vertex has a colour of its own, and a line.
std::string plain_drawing() {
    return r12_drawing({{{0, "POLYLINE"}, {5, "40"},   {8, "0"},      {6, "DASHED"}, {62, "2"}, {66, "1"}, {10, "0.0"},
                         {20, "0.0"},     {30, "0.0"}, {70, "0"},     {0, "VERTEX"}, {5, "41"}, {8, "0"},  {62, "5"},
                         {10, "0.0"},     {20, "0.0"}, {30, "0.0"},   {0, "VERTEX"}, {5, "42"}, {8, "0"},  {10, "3.0"},
                         {20, "0.0"},     {30, "0.0"}, {0, "SEQEND"}, {5, "43"},     {8, "0"}},
                        line("50", "WALLS", 0, 1, 5, 1)});
}

// An object's groups as "code=value" pairs, one line.
std::string groups_of(const char* handle) {
    std::string out;
    for (const auto& t : db().tags(by_handle(handle))) {
        if (!out.empty()) out += ' ';
        out += std::to_string(t.code) + '=' + std::string(t.value.view());
    }
    return out;
}

// The handles the last kept step holds an object snapshot of, in order.
std::vector<std::string> snapshot_handles() {
    std::vector<std::string> out;
    const auto& steps = host::undo_journal().steps();
    if (steps.empty()) return out;
    for (const auto& r : steps.back().records) {
        host::ObjectId id = 0;
        if (const auto* o = std::get_if<host::ObjectSnapshot>(&r)) id = o->id;
        if (const auto* p = std::get_if<host::PackedObjectSnapshot>(&r)) id = p->id;
        if (id != 0 && db().valid(id)) out.push_back(db().handle(id));
    }
    return out;
}

struct ChangeCase {
    const char* name;
    std::string (*drawing)();
    std::vector<const char*> selected;  // handles, in the order selected
    std::vector<const char*> answers;   // after "_P", up to the closing Enter
    // Each object's groups after the command, by handle.
    std::vector<std::pair<const char*, const char*>> after;
    std::vector<std::string> kept;  // the step's snapshots, by handle
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangePropertiesTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangePropertiesTest, GroupsAfterTheCommandAndUndo) {
    const ChangeCase& c = GetParam();
    load_current(c.drawing());
    const std::string before = db().to_bytes();
    std::vector<host::Token> tokens{S("_.CHANGE")};
    for (const char* h : c.selected) tokens.push_back(E(by_handle(h)));
    tokens.push_back(S(""));
    tokens.push_back(S("_P"));
    for (const char* a : c.answers) tokens.push_back(S(a));
    tokens.push_back(S(""));
    ASSERT_EQ(run(tokens), RTNORM);
    for (const auto& [handle, groups] : c.after) EXPECT_EQ(groups_of(handle), groups) << handle;
    EXPECT_EQ(snapshot_handles(), c.kept);
    ASSERT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "1", RTNONE), RTNORM);
    EXPECT_TRUE(same_drawing(db().to_bytes(), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePropertiesTest,
    ::testing::Values(
        ChangeCase{"NewColourAndLinetypeGoIntoTheEntitySection",
                   marked_drawing,
                   {"20", "21"},
                   {"C", "1", "LT", "DASHED", "LA", "WALLS"},
                   {{"20",
                     "0=LINE 5=20 100=AcDbEntity 8=WALLS 6=DASHED 62=1 100=AcDbLine 10=0.0 20=0.0 30=0.0 11=4.0 "
                     "21=0.0 31=0.0"},
                    {"21",
                     "0=CIRCLE 5=21 100=AcDbEntity 8=WALLS 6=DASHED 62=1 100=AcDbCircle 10=1.0 20=1.0 30=0.0 "
                     "40=2.0"}},
                   {"20", "21"}},
        ChangeCase{"ByLayerAnswersRemoveTheGroups",
                   marked_drawing,
                   {"21", "20"},
                   {"_COLOR", "_BYLAYER", "_LTYPE", "_BYLAYER", "_LAYER", "0"},
                   {{"20", "0=LINE 5=20 100=AcDbEntity 8=0 100=AcDbLine 10=0.0 20=0.0 30=0.0 11=4.0 21=0.0 31=0.0"},
                    {"21", "0=CIRCLE 5=21 100=AcDbEntity 8=0 100=AcDbCircle 10=1.0 20=1.0 30=0.0 40=2.0"}},
                   {"21", "20"}},
        ChangeCase{"LaterAnswersOverTheEarlierOnes",
                   marked_drawing,
                   {"20"},
                   {"C", "2", "LA", "WALLS", "C", "BYBLOCK", "LT", "BYLAYER", "LT", "CONTINUOUS", "LA", "0"},
                   {{"20",
                     "0=LINE 5=20 100=AcDbEntity 8=0 6=CONTINUOUS 62=0 100=AcDbLine 10=0.0 20=0.0 30=0.0 11=4.0 "
                     "21=0.0 31=0.0"}},
                   {"20"}},
        ChangeCase{"LayerReachesTheVerticesColourOnlyTheHead",
                   plain_drawing,
                   {"50", "40"},
                   {"C", "BYLAYER", "LT", "BYLAYER", "LA", "WALLS"},
                   {{"40", "0=POLYLINE 5=40 8=WALLS 66=1 10=0.0 20=0.0 30=0.0 70=0"},
                    {"41", "0=VERTEX 5=41 8=WALLS 62=5 10=0.0 20=0.0 30=0.0"},
                    {"42", "0=VERTEX 5=42 8=WALLS 10=3.0 20=0.0 30=0.0"},
                    {"43", "0=SEQEND 5=43 8=WALLS"},
                    {"50", "0=LINE 5=50 8=WALLS 10=0 20=1 30=0.0 11=5 21=1 31=0.0"}},
                   {"50", "40", "41", "42", "43"}},
        ChangeCase{"LayerFirstThenColour",
                   plain_drawing,
                   {"40"},
                   {"LA", "WALLS", "C", "4"},
                   {{"40", "0=POLYLINE 5=40 8=WALLS 6=DASHED 62=4 66=1 10=0.0 20=0.0 30=0.0 70=0"},
                    {"41", "0=VERTEX 5=41 8=WALLS 62=5 10=0.0 20=0.0 30=0.0"},
                    {"43", "0=SEQEND 5=43 8=WALLS"}},
                   {"40", "41", "42", "43"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
