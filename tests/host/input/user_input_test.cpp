// Input functions answered from script lines: keywords and arbitrary input,
// initget refusals that ask again, points, distances and angles given by
// numbers or points, strings with and without blanks, entsel's ERRNO, the
// user break, and printf's line rewriting in the transcript.
#include "ads.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/sysvars/sysvar_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        host::console_reset();
        host::console_set_batch(true);
        host::transcript_clear();
        host::sysvars_reset();
        ads_initget(0, nullptr);
    }
    void TearDown() override { host::console_reset(); }
    static void answers(std::vector<std::string> lines) { host::console_add_script_lines(std::move(lines)); }
    static int count(const std::string& text) {
        int n = 0;
        for (const auto& l : host::transcript()) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(Input, KeywordsAndArbitraryInput) {
    char buf[133];
    answers({"x", "1.5", "hello there"});
    ads_initget(0, "Undo eXit");
    double v = 0;
    ASSERT_EQ(ads_getreal("Value: ", &v), RTKWORD);
    ASSERT_EQ(ads_getinput(buf), RTNORM);
    EXPECT_STREQ(buf, "eXit");
    // initget arms one call only: the keyword list is gone now.
    ASSERT_EQ(ads_getreal("Value: ", &v), RTNORM);
    EXPECT_DOUBLE_EQ(v, 1.5);
    ads_initget(128, "Undo");
    ASSERT_EQ(ads_getreal("Value: ", &v), RTKWORD);  // a space ends arbitrary input too
    ASSERT_EQ(ads_getinput(buf), RTNORM);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(Input, InitgetBitsRefuseAndAskAgain) {
    // Empty, zero and negative answers are refused with a message and the
    // prompt comes again; the first acceptable answer is taken.
    answers({"", "0", "-2", "abc", "3"});
    ads_initget(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    int n = 0;
    ASSERT_EQ(ads_getint("Count: ", &n), RTNORM);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(count("Count: "), 5);
    EXPECT_EQ(count("Value must be nonzero."), 1);
    EXPECT_EQ(count("Value must be positive."), 1);
    EXPECT_EQ(count("Requires an integer value."), 1);
    // Without bits an empty answer is RTNONE, and the end of input a cancel.
    answers({""});
    EXPECT_EQ(ads_getint("Count: ", &n), RTNONE);
    EXPECT_EQ(ads_getint("Count: ", &n), RTCAN);
    answers({"ESC"});
    EXPECT_EQ(ads_getint("Count: ", &n), RTCAN);
    answers({"40000", "7"});  // outside a 16-bit integer
    ASSERT_EQ(ads_getint("Count: ", &n), RTNORM);
    EXPECT_EQ(n, 7);
}

TEST_F(Input, PointsDistancesAndAngles) {
    ads_point base = {1, 1, 0}, p;
    answers({"3,4", "@2,3", "2,5,7", "@5<90"});
    ASSERT_EQ(ads_getpoint(nullptr, "Point: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], 4);
    ASSERT_EQ(ads_getpoint(base, "Point: ", p), RTNORM);  // relative to the base
    EXPECT_DOUBLE_EQ(p[0], 3);
    EXPECT_DOUBLE_EQ(p[1], 4);
    ASSERT_EQ(ads_getcorner(base, "Corner: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p[2], 7);
    ASSERT_EQ(ads_getpoint(base, "Point: ", p), RTNORM);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 6, 1e-12);

    double d = 0;
    answers({"2.5", "4,5", "0,0", "3,4"});
    ASSERT_EQ(ads_getdist(nullptr, "Distance: ", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 2.5);
    ASSERT_EQ(ads_getdist(base, "Distance: ", &d), RTNORM);  // from the base
    EXPECT_DOUBLE_EQ(d, 5);
    ASSERT_EQ(ads_getdist(nullptr, "Distance: ", &d), RTNORM);  // two points
    EXPECT_DOUBLE_EQ(d, 5);

    double a = 0;
    answers({"90", "1,2", "45d30'", "0,0", "0,-1"});
    ASSERT_EQ(ads_getangle(nullptr, "Angle: ", &a), RTNORM);
    EXPECT_NEAR(a, std::numbers::pi / 2, 1e-12);
    ASSERT_EQ(ads_getangle(base, "Angle: ", &a), RTNORM);
    EXPECT_NEAR(a, std::numbers::pi / 2, 1e-12);
    ASSERT_EQ(ads_getangle(nullptr, "Angle: ", &a), RTNORM);
    EXPECT_NEAR(a, 45.5 * std::numbers::pi / 180, 1e-12);
    ASSERT_EQ(ads_getangle(nullptr, "Angle: ", &a), RTNORM);  // two points, in [0, 2pi)
    EXPECT_NEAR(a, 1.5 * std::numbers::pi, 1e-12);

    // A distance in the current units: architectural, typed with a dash
    // between inches and fraction since a space ends the answer.
    host::sysvar_put("LUNITS", host::VarValue::of_short(4));
    answers({"1'-2-3/4\""});
    ASSERT_EQ(ads_getdist(nullptr, "Distance: ", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 14.75);
    // Zero refused for a distance too.
    answers({"0", "2"});
    ads_initget(RSG_NOZERO, nullptr);
    ASSERT_EQ(ads_getdist(nullptr, "Distance: ", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 2);
}

TEST_F(Input, StringsAndKeywordPrompts) {
    char buf[133];
    answers({"two words", "two words", std::string(300, 'x'), "", "lay", "nothing", "u"});
    ASSERT_EQ(ads_getstring(1, "Text: ", buf), RTNORM);
    EXPECT_STREQ(buf, "two words");
    ASSERT_EQ(ads_getstring(0, "Name: ", buf), RTNORM);  // a blank ends the answer
    EXPECT_STREQ(buf, "two");
    ASSERT_EQ(ads_getstring(1, "Text: ", buf), RTNORM);  // and the rest answers the next prompt
    EXPECT_STREQ(buf, "words");
    ASSERT_EQ(ads_getstring(1, "Text: ", buf), RTNORM);  // cut to the buffer
    EXPECT_EQ(std::string(buf).size(), 132u);
    ads_initget(0, "Undo LAyer");
    EXPECT_EQ(ads_getkword("Option: ", buf), RTNONE);
    ads_initget(0, "Undo LAyer");
    ASSERT_EQ(ads_getkword("Option: ", buf), RTNORM);
    EXPECT_STREQ(buf, "LAyer");
    ads_initget(0, "Undo LAyer");
    ASSERT_EQ(ads_getkword("Option: ", buf), RTNORM);  // "nothing" refused, then "u"
    EXPECT_STREQ(buf, "Undo");
    EXPECT_EQ(count("Invalid option keyword."), 1);
}

TEST_F(Input, EntselSetsErrnoForAnEmptyAnswer) {
    ads_name e;
    ads_point p;
    answers({""});
    EXPECT_EQ(ads_entsel(nullptr, e, p), RTERROR);
    resbuf rb{};
    ASSERT_EQ(ads_getvar("ERRNO", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 52);
    EXPECT_EQ(ads_entsel("Pick: ", e, p), RTCAN);  // end of input
}

TEST_F(Input, EntselPicksByPointOrHandleAndSetsErrnoOnAMiss) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    resbuf* line = ads_buildlist(RTDXF0, "LINE", 8, "0", 10, a, 11, b, 0);
    ASSERT_EQ(ads_entmake(line), RTNORM);
    ads_relrb(line);
    ads_name last, e;
    ASSERT_EQ(ads_entlast(last), RTNORM);
    resbuf* list = ads_entget(last);
    std::string handle;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 5) handle = rb->resval.rstring;
    }
    ads_relrb(list);
    ads_point p;
    answers({"5,0", "50,50", "H " + handle});
    ASSERT_EQ(ads_entsel(nullptr, e, p), RTNORM);
    EXPECT_TRUE(ads_name_equal(e, last));
    EXPECT_DOUBLE_EQ(p[0], 5.0);
    EXPECT_EQ(ads_entsel(nullptr, e, p), RTERROR);
    resbuf rb{};
    ASSERT_EQ(ads_getvar("ERRNO", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 7);
    ASSERT_EQ(ads_entsel(nullptr, e, p), RTNORM);
    EXPECT_TRUE(ads_name_equal(e, last));
}

// A script has no timing: after an answer, a program's first poll (it clears
// a break left from before its work) leaves an ESC line to the next prompt;
// once it is at work, the next poll takes the ESC line as the break.
TEST_F(Input, AnEscLineAfterAnAnswerIsForTheNextPrompt) {
    answers({"5", "ESC", "ESC"});
    int n = 0;
    ASSERT_EQ(ads_getint("N: ", &n), RTNORM);
    EXPECT_EQ(ads_usrbrk(), 0);
    EXPECT_EQ(ads_getint("N: ", &n), RTCAN);
    EXPECT_EQ(ads_usrbrk(), 0);
    EXPECT_EQ(ads_usrbrk(), 1);
    EXPECT_EQ(ads_getint("N: ", &n), RTCAN);  // the end of the input
    EXPECT_EQ(count("N: ESC"), 1);            // the cancel was echoed once
}

TEST_F(Input, UserBreakComesFromAnEscLine) {
    EXPECT_EQ(ads_usrbrk(), 0);
    answers({"ESC", "5"});
    EXPECT_EQ(ads_usrbrk(), 1);
    EXPECT_EQ(ads_usrbrk(), 0);  // reported once
    int n = 0;
    ASSERT_EQ(ads_getint("N: ", &n), RTNORM);  // the next answer is untouched
    EXPECT_EQ(n, 5);
}

TEST_F(Input, PrintfRewritesTheLineAfterACarriageReturn) {
    ads_printf("working %d%%\r", 10);
    ads_printf("working %d%%\r", 55);
    ads_printf("done %s\n", "now");
    ads_prompt("next");
    ads_printf("\n");
    const auto& t = host::transcript();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[t.size() - 2], "done now");
    EXPECT_EQ(t.back(), "next");
}

TEST_F(Input, ColourDialogAsksOnTheConsole) {
    resbuf* args = ads_buildlist(RTSTR, "acad_colordlg", RTSHORT, 7, 0);
    resbuf* result = nullptr;
    answers({"300", "12"});
    ASSERT_EQ(ads_invoke(args, &result), RTNORM);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->restype, RTSHORT);
    EXPECT_EQ(result->resval.rint, 12);
    ads_relrb(result);
    answers({""});  // Enter keeps the current colour
    ASSERT_EQ(ads_invoke(args, &result), RTNORM);
    EXPECT_EQ(result->resval.rint, 7);
    ads_relrb(result);
    ads_relrb(args);
}

}  // namespace
