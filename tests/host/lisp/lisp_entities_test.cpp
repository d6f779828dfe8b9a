// Entities and selection sets from LISP: entmod, entmake, entdel, entupd,
// handent and the ss* functions on a small drawing, with the errors a wrong
// argument gives; and (command) reporting a command it could not run.
#include "tests/host/commands/drawing_fixture.h"
#include "tests/host/lisp/lisp_cases.h"

#include "host/console/console.h"
#include "host/db/database.h"
#include "host/select/selection_sets.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::expect_cases;
using kvtest::LispCase;
using kvtest::shown;

// Holds a drawing with two entities that the tests tell apart by handle, layer and type: a line
// "20" on layer 0 from (0,0) to (10,0), and a circle "21" on WALLS centred at (5,5) with radius 1.
// The expected counts and window picks below are worked out from these numbers.
class LispEntities : public kvtest::LispTest {
protected:
    void SetUp() override {
        // Overriding SetUp hides the base one, so without this call no LISP session would be
        // started for the test.
        LispTest::SetUp();
        kvtest::load_current(
            kvtest::r12_drawing({kvtest::line("20", "0", 0, 0, 10, 0), kvtest::circle("21", "WALLS", 5, 5, 1)}));
    }
};

// The rows run in order in one session and build on each other: ed is set by the entmod row and
// used by the later ones, and the layer row reads back what that entmod wrote. Moving or dropping
// a row changes what follows it.
TEST_F(LispEntities, ReadAndChangeEntities) {
    // The entmod with only groups -1 and 10 shows that a partial list is enough, and that the
    // integers 2 and 3 come back as reals. Wrong values are refused by group: text for 40, four
    // coordinates for 10, a number for the entity name.
    const LispCase cases[] = {
        {"(type (handent \"20\"))", "ENAME"},
        {"(handent \"FFFF\")", "nil"},
        {"(handent 20)", "; error: bad argument type: stringp: 20"},
        {"(cdr (assoc 0 (entget (handent \"21\"))))", "\"CIRCLE\""},
        {"(progn (setq ed (entget (handent \"20\"))) (setq ed (subst '(8 . \"WALLS\") (assoc 8 ed) ed)) "
         "(equal (entmod ed) ed))",
         "T"},
        {"(cdr (assoc 8 (entget (handent \"20\"))))", "\"WALLS\""},
        {"(progn (entmod (list (assoc -1 ed) '(10 2 3 0))) (cdr (assoc 10 (entget (handent \"20\")))))",
         "(2.0 3.0 0.0)"},
        {"(entmod (list (assoc -1 ed) '(40 . \"x\")))", "; error: bad DXF group: (40 . \"x\")"},
        {"(entmod (list (assoc -1 ed) '(10 1 2 3 4)))", "; error: bad DXF group: (10 1 2 3 4)"},
        {"(entmod '((-1 . 5)))", "; error: bad DXF group: (-1 . 5)"},
        {"(entmod 5)", "; error: bad argument type: consp: 5"},
        {"(type (entupd (handent \"20\")))", "ENAME"},
        {"(entupd \"20\")", "; error: bad argument type: lentityp: \"20\""},
    };
    expect_cases(cases);
}

// The failed CIRCLE adds nothing, so once entdel removes "21" the drawing has no circle left. The
// ssget after it therefore gives nil, and sslength complains about that nil rather than answering
// 0. The variable c still holds the name of the deleted entity, for which entget answers nil.
TEST_F(LispEntities, MakeAndDeleteEntities) {
    const LispCase cases[] = {
        {"(progn (entmake '((0 . \"LINE\") (8 . \"NEWL\") (10 1.0 2.0 0.0) (11 3 4 0))) "
         "(cdr (assoc 11 (entget (entlast)))))",
         "(3.0 4.0 0.0)"},
        {"(cdr (assoc 2 (tblsearch \"LAYER\" \"NEWL\")))", "\"NEWL\""},
        {"(entmake '((0 . \"NOSUCH\")))", "nil"},
        {"(entmake '((0 . \"CIRCLE\") (40 . \"big\")))", "; error: bad DXF group: (40 . \"big\")"},
        {"(progn (setq c (handent \"21\")) (equal (entdel c) c))", "T"},
        {"(entget c)", "nil"},
        {"(sslength (ssget \"X\" '((0 . \"CIRCLE\"))))", "; error: bad argument type: lselsetp: nil"},
        {"(entdel 21)", "; error: bad argument type: lentityp: 21"},
    };
    expect_cases(cases);
}

// A selection that finds nothing is nil, never an empty set; only (ssadd) without arguments makes
// a set of length 0.
TEST_F(LispEntities, SelectionSets) {
    // The window (-1,-1) to (11,1) encloses the line, while the circle spans y from 4 to 6 and
    // stays outside. The crossing box (4,4) to (6,6) meets the circle but not the line at y 0. The
    // box up to (20,20) reaches both, and the filter leaves the line. ssdel changes the set held
    // by ss itself, which the two ssmemb rows after it rely on.
    const LispCase cases[] = {
        {"(sslength (ssget \"X\"))", "2"},
        {"(sslength (ssget \"x\" '((0 . \"CIRCLE\"))))", "1"},
        {"(ssget \"X\" '((0 . \"ARC\")))", "nil"},
        {"(equal (ssname (ssget \"X\" '((8 . \"WALLS\"))) 0) (handent \"21\"))", "T"},
        {"(sslength (ssget \"X\" '((-4 . \"<NOT\") (0 . \"LINE\") (-4 . \"NOT>\"))))", "1"},
        {"(sslength (ssget \"W\" '(-1 -1) '(11 1)))", "1"},
        {"(sslength (ssget \"C\" '(4 4) '(6 6)))", "1"},
        {"(sslength (ssget \"C\" '(-1 -1) '(20 20) '((0 . \"LINE\"))))", "1"},
        {"(ssname (ssget \"X\") 5)", "nil"},
        {"(ssname 5 0)", "; error: bad argument type: lselsetp: 5"},
        {"(ssname (ssget \"X\") \"0\")", "; error: bad argument type: fixnump: \"0\""},
        {"(sslength (ssadd))", "0"},
        {"(sslength (ssadd (handent \"20\") (ssadd (handent \"21\"))))", "2"},
        {"(progn (setq ss (ssget \"X\")) (sslength (ssdel (handent \"20\") ss)))", "1"},
        {"(ssmemb (handent \"20\") ss)", "nil"},
        {"(type (ssmemb (handent \"21\") ss))", "ENAME"},
        {"(ssget \"X\" '((-4 . \"<NOT\") (0 . \"LINE\")))",
         "; error: bad SSGET list value: unbalanced or unknown -4 groups"},
        {"(ssget \"X\" '((0 . 5)))", "; error: bad DXF group: (0 . 5)"},
        {"(ssget \"W\" '(1 1) \"x\")", "; error: bad argument type: point: \"x\""},
    };
    expect_cases(cases);
}

// An entity list handed back as a filter: the owner (330) is an entity name
// in the list where the drawing keeps a handle, so it matches no entity
// (it is never read as text).
TEST_F(LispEntities, AnEntityListHandedBackAsAFilterMatchesNothing) {
    // Replaces the fixture's drawing, because this test needs a line with a 330 group. Its value
    // is the handle of the circle, an entity that exists, so entget can turn it into an entity
    // name.
    kvtest::load_current(kvtest::r12_drawing({{{0, "LINE"},
                                               {5, "30"},
                                               {330, "21"},
                                               {8, "0"},
                                               {10, "0.0"},
                                               {20, "0.0"},
                                               {30, "0.0"},
                                               {11, "1.0"},
                                               {21, "1.0"},
                                               {31, "0.0"}},
                                              kvtest::circle("21", "WALLS", 5, 5, 1)}));
    // The last row selects the same line by its layer. It shows that the line is there to be
    // found, so the nil of the two rows before it comes from the filter and not from a drawing
    // that failed to load.
    const LispCase cases[] = {
        {"(type (cdr (assoc 330 (entget (handent \"30\")))))", "ENAME"},
        {"(ssget \"X\" (list (cons 330 (handent \"21\"))))", "nil"},
        {"(ssget \"X\" (entget (handent \"30\")))", "nil"},
        {"(sslength (ssget \"X\" '((8 . \"0\"))))", "1"},
    };
    expect_cases(cases);
}

// The drawing keeps an arc's angles in degrees; (entget) gives radians and
// (entmod) and (entmake) take radians, and the saved file has degrees again.
TEST_F(LispEntities, ArcAnglesAreRadiansInListsAndDegreesInTheFile) {
    // One angle is a whole number of degrees and the other is not; the test changes only the
    // second, so the first can show that an untouched value survives saving.
    kvtest::load_current(kvtest::r12_drawing({{{0, "ARC"},
                                               {5, "30"},
                                               {8, "0"},
                                               {10, "0.0"},
                                               {20, "0.0"},
                                               {30, "0.0"},
                                               {40, "2.0"},
                                               {50, "30.0"},
                                               {51, "120.5"}}}));
    // 30 degrees is pi/6, or 0.52359878, in the list. angtof turns "135" into radians before
    // entmod gets it, and angtos with mode 0 shows degrees again. The new arc is given pi/2, which
    // must come out as 90 degrees in the saved file.
    const LispCase cases[] = {
        {"(rtos (cdr (assoc 50 (entget (handent \"30\")))) 2 8)", "\"0.52359878\""},
        {"(angtos (cdr (assoc 51 (entget (handent \"30\")))) 0 2)", "\"120.50\""},
        {"(progn (setq e (entget (handent \"30\"))) "
         "(setq e (subst (cons 51 (angtof \"135\" 0)) (assoc 51 e) e)) (equal (entmod e) e))",
         "T"},
        {"(angtos (cdr (assoc 51 (entget (handent \"30\")))) 0 2)", "\"135.00\""},
        {"(progn (entmake '((0 . \"ARC\") (5 . \"31\") (10 1.0 1.0 0.0) (40 . 1.0) (50 . 0.0) "
         "(51 . 1.5707963267948966))) (rtos (cdr (assoc 51 (entget (entlast)))) 2 8))",
         "\"1.57079633\""},
    };
    // Must run before the save below, since these rows make the changes that the file is checked
    // for.
    expect_cases(cases);
    kvtest::TempDir dir;
    std::string error;
    // Saving and opening again checks the text in the file itself; reading through entget would
    // only show the radians once more.
    ASSERT_TRUE(kvtest::db().save(dir / "arcs.dxf", error)) << error;
    auto saved = host::Database::open(dir / "arcs.dxf");
    ASSERT_TRUE(saved.db) << saved.error;
    // The angle left alone keeps its text; the changed and the new ones are
    // written as degrees.
    std::vector<std::string> angles;
    // Groups 50 and 51 can be collected without looking at the entity type because the drawing
    // holds nothing but arcs.
    for (host::ObjectId id : saved.db->entities())
        for (const auto& t : saved.db->tags(id))
            if (t.code == 50 || t.code == 51) angles.push_back(t.value);
    // The order is that of the entities in the file, start angle before end angle: the loaded arc
    // gives 30.0 and 135.0, the arc made by entmake 0.0 and 90.0.
    EXPECT_EQ(angles, (std::vector<std::string>{"30.0", "135.0", "0.0", "90.0"}));
}

// A command that cannot run is shown to the user before (command) answers
// nil, so a script reads why nothing happened.
TEST_F(LispEntities, CommandReportsWhatItCouldNotRun) {
    ::testing::internal::CaptureStdout();
    // The nil alone would not tell the user anything, so the message is looked for in the captured
    // standard output.
    EXPECT_EQ(shown("(command \"NOSUCHCMD\" \"1\")"), "nil");
    // Fetching the text also ends the capture, which is why it is started again for the next
    // command.
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unknown command \"NOSUCHCMD\"."), std::string::npos) << out;
    ::testing::internal::CaptureStdout();
    // Here the command exists but one of its answers is refused, a different failure from an
    // unknown name; the result is nil all the same.
    EXPECT_EQ(shown("(command \"_.LAYER\" \"_SET\" \"NOSUCHLAYER\" \"\")"), "nil");
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("*Invalid*"), std::string::npos) << out;
    EXPECT_EQ(shown("(command)"), "nil");
}

}  // namespace

namespace {

// Counts the open sets while values that name them come and go: a set must stay open as long as
// one value names it, and close when the last one is gone.
TEST_F(LispEntities, ASelectionSetGoesWithTheLastValueNamingIt) {
    using kvtest::eval;
    // Starts the count from zero, so the exact numbers below do not depend on sets opened earlier.
    host::reset_selections();
    eval("(repeat 200 (setq ss (ssget \"X\")))");
    EXPECT_EQ(host::open_selection_sets(), 1u);    // each (setq) released the set before
    eval("(setq kept (ssadd (ssname ss 0) ss))");  // another value naming the same set
    eval("(setq ss nil)");
    // Clearing ss must not close the set, since kept still names it.
    EXPECT_EQ(host::open_selection_sets(), 1u);
    // Both entities are still in it; the ssadd above named one that was already a member, so the
    // length did not grow to 3.
    EXPECT_EQ(eval("(sslength kept)"), "2");
    eval("(setq kept nil)");
    EXPECT_EQ(host::open_selection_sets(), 0u);
}

}  // namespace
