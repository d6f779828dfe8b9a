// Selection: wildcard patterns, filter lists, the ssget modes, the named
// set functions and interactive selection from the console.
#include "tests/host/commands/drawing_fixture.h"

#include "host/console/line_input.h"
#include "host/dimensions/dimension_update.h"
#include "host/select/selection_filter.h"
#include "host/select/selection_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>

namespace {

using namespace kvtest;

// Adding to a list keeps the list's order and each entity once, for short
// lists and long ones alike: what is new joins at the end in the order
// given, a repeat (of the list or within what is added) is left out.
TEST(AddUnique, KeepsOrderAndEachEntityOnceForShortAndLongLists) {
    const auto reference = [](host::EntityList out, const host::EntityList& more) {
        std::set<host::ObjectId> seen(out.begin(), out.end());
        for (host::ObjectId id : more)
            if (seen.insert(id).second) out.push_back(id);
        return out;
    };
    const auto run = [](std::size_t from, std::size_t count, std::size_t step) {
        host::EntityList ids;
        for (std::size_t i = 0; i < count; ++i) ids.push_back(static_cast<host::ObjectId>(from + (i * step) % 50));
        return ids;
    };
    struct Case {
        host::EntityList out, more;
    };
    const Case cases[] = {
        {{}, {}},
        {{}, {7}},
        {{7}, {7}},
        {{3, 9, 4}, {9, 5, 5, 3, 6}},
        {{}, {2, 2, 2, 1, 1}},
        {run(1, 20, 1), run(10, 13, 1)},  // together just past a short list
        {run(1, 16, 1), run(10, 16, 1)},  // together exactly a short list
        {run(1, 40, 7), run(0, 60, 3)},
        {{}, run(0, 100, 1)},
    };
    for (const Case& c : cases) {
        host::EntityList out = c.out;
        host::add_unique(out, c.more);
        EXPECT_EQ(out, reference(c.out, c.more)) << c.out.size() << " + " << c.more.size();
    }
}

TEST(Wildcard, Patterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"WALLS", "WALLS", true},   {"walls", "WALLS", true},
        {"WALLS", "W*", true},      {"WALLS", "*S", true},
        {"WALLS", "W?LLS", true},   {"WALLS", "W?LS", false},
        {"LAYER7", "LAYER#", true}, {"LAYERX", "LAYER#", false},
        {"A1", "@#", true},         {"A-1", "A.1", true},
        {"AB1", "A.1", false},      {"WALLS", "~W*", false},
        {"DOORS", "~W*", true},     {"DOORS", "W*,D*", true},
        {"B", "[ABC]", true},       {"D", "[A-C]", false},
        {"D", "[~A-C]", true},      {"A*B", "A`*B", true},
        {"AXB", "A`*B", false},     {"", "*", true},
        {"", "?", false},           {"X _ERASE _ALL", "X*", true},
        {"ABC", "A*C*", true},      {"ABD", "A*C", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::wildcard_match(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    }
}

// A filter list from (code, value) pairs; strings and shorts only.
struct Filter {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    Filter& str(int code, const char* v) {
        resbuf* rb = ads_newrb(code);
        rb->resval.rstring = static_cast<char*>(std::malloc(std::strlen(v) + 1));
        std::memcpy(rb->resval.rstring, v, std::strlen(v) + 1);
        return add(rb);
    }
    Filter& shrt(int code, short v) {
        resbuf* rb = ads_newrb(code);
        rb->resval.rint = v;
        return add(rb);
    }
    Filter& add(resbuf* rb) {
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
        return *this;
    }
    ~Filter() {
        // -4 and RTDXF0 items own their strings too.
        for (resbuf* rb = head; rb;) {
            resbuf* next = rb->rbnext;
            if (rb->restype == -4 || rb->restype == RTDXF0) {
                std::free(rb->resval.rstring);
                rb->resval.rstring = nullptr;
                rb->restype = RTNONE;
            }
            rb->rbnext = nullptr;
            ads_relrb(rb);
            rb = next;
        }
    }
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Groups red_line = line("23", "0", 20, 20, 30, 20);
        red_line.push_back({62, "1"});
        Groups paper = line("24", "0", 0, 0, 1, 1);
        paper.insert(paper.begin() + 2, {67, "1"});
        load_current(r12_drawing({line("20", "0", 0, 0, 10, 0), circle("21", "WALLS", 5, 5, 1),
                                  line("22", "LOCKED", 0, 3, 3, 3), red_line, paper}));
        host::sysvar_put("VIEWSIZE", host::VarValue::of_real(48.0));  // aperture 3 * 48 / 480 = 0.3
    }
    void TearDown() override { host::set_input_source({}); }

    // The handles of a set's members, in order.
    static std::vector<std::string> handles(const ads_name ss) {
        std::int32_t n = 0;
        EXPECT_EQ(ads_sslength(ss, &n), RTNORM);
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < n; ++i) {
            ads_name e;
            EXPECT_EQ(ads_ssname(ss, i, e), RTNORM);
            out.push_back(db().handle(db().from_name(e)));
        }
        return out;
    }

    static void answer(std::deque<std::string> lines) {
        auto shared = std::make_shared<std::deque<std::string>>(std::move(lines));
        host::set_input_source([shared](std::string_view) -> std::optional<std::string> {
            if (shared->empty()) return std::nullopt;
            std::string a = shared->front();
            shared->pop_front();
            return a;
        });
    }
};

TEST_F(SelectionTest, AllWithFilterOnTypeLayerAndColour) {
    using V = std::vector<std::string>;
    ads_name ss;
    {
        ASSERT_EQ(ads_ssget("X", nullptr, nullptr, nullptr, ss), RTNORM);
        EXPECT_EQ(handles(ss), (V{"20", "21", "22", "23", "24"}));
    }
    {
        Filter f;
        f.str(RTDXF0, "LINE").str(8, "0");
        ASSERT_EQ(ads_ssget("X", nullptr, nullptr, f.head, ss), RTNORM);
        EXPECT_EQ(handles(ss), (V{"20", "23", "24"}));
    }
    {
        Filter f;  // colour 256 is BYLAYER: entities without group 62
        f.shrt(62, 256).str(0, "LINE");
        ASSERT_EQ(ads_ssget("X", nullptr, nullptr, f.head, ss), RTNORM);
        EXPECT_EQ(handles(ss), (V{"20", "22", "24"}));
    }
    {
        Filter f;
        f.str(-4, "<OR").str(8, "WALLS").shrt(62, 1).str(-4, "OR>");
        ASSERT_EQ(ads_ssget("X", nullptr, nullptr, f.head, ss), RTNORM);
        EXPECT_EQ(handles(ss), (V{"21", "23"}));
    }
    {
        Filter f;
        f.str(0, "ARC");
        EXPECT_EQ(ads_ssget("X", nullptr, nullptr, f.head, ss), RTERROR);  // nothing matches
    }
    {
        Filter f;
        f.str(-4, "<OR").str(8, "WALLS");  // unbalanced
        EXPECT_EQ(ads_ssget("X", nullptr, nullptr, f.head, ss), RTERROR);
    }
}

TEST_F(SelectionTest, WindowCrossingPickAndLast) {
    using V = std::vector<std::string>;
    ads_name ss;
    ads_point a{-1, -1, 0}, b{11, 4, 0};
    ASSERT_EQ(ads_ssget("W", a, b, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), (V{"20", "22"}));  // the circle reaches y 6; paper space is not shown
    ads_point c1{4.5, 3.5, 0}, c2{5.5, 4.2, 0};
    ASSERT_EQ(ads_ssget("C", c1, c2, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), (V{"21"}));
    ads_point inside{4.6, 4.6, 0};  // inside the circle but far from its curve: no crossing
    EXPECT_EQ(ads_ssget("C", inside, inside, nullptr, ss), RTERROR);
    ads_point near{5.0, 0.2, 0};
    ASSERT_EQ(ads_ssget(nullptr, near, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), (V{"20"}));
    ads_point far{5.0, 0.4, 0};
    EXPECT_EQ(ads_ssget(nullptr, far, nullptr, nullptr, ss), RTERROR);
    ASSERT_EQ(ads_ssget("L", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), (V{"24"}));
    EXPECT_EQ(ads_ssget("Q", nullptr, nullptr, nullptr, ss), RTERROR);
}

TEST_F(SelectionTest, ImpliedAndPreviousComeFromTheHostsCommands) {
    ads_name ss;
    EXPECT_EQ(ads_ssget("I", nullptr, nullptr, nullptr, ss), RTERROR);
    EXPECT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, ss), RTERROR);
    ASSERT_EQ(run({S("_.SELECT"), E(by_handle("21")), S("")}), RTNORM);
    ASSERT_EQ(ads_ssget("I", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), std::vector<std::string>{"21"});
    ASSERT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), std::vector<std::string>{"21"});
    // An erased member drops out of the previous set.
    ads_name n;
    name_of(by_handle("21"), n);
    ASSERT_EQ(ads_entdel(n), RTNORM);
    EXPECT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, ss), RTERROR);
}

TEST_F(SelectionTest, NamedSetFunctions) {
    ads_name ss, e20, e21, e99{12345, 99};
    name_of(by_handle("20"), e20);
    name_of(by_handle("21"), e21);
    ASSERT_EQ(ads_ssadd(nullptr, nullptr, ss), RTNORM);  // an empty set
    std::int32_t n = -1;
    ASSERT_EQ(ads_sslength(ss, &n), RTNORM);
    EXPECT_EQ(n, 0);
    ads_name same;
    ASSERT_EQ(ads_ssadd(e20, ss, same), RTNORM);
    EXPECT_TRUE(ads_name_equal(ss, same));
    ASSERT_EQ(ads_ssadd(e20, ss, same), RTNORM);  // no duplicates
    ASSERT_EQ(ads_ssadd(e21, ss, same), RTNORM);
    EXPECT_EQ(handles(ss), (std::vector<std::string>{"20", "21"}));
    EXPECT_EQ(ads_ssadd(e99, ss, same), RTERROR);
    EXPECT_EQ(ads_ssmemb(e21, ss), RTNORM);
    EXPECT_EQ(ads_ssdel(e21, ss), RTNORM);
    EXPECT_EQ(ads_ssmemb(e21, ss), RTERROR);
    EXPECT_EQ(ads_ssdel(e21, ss), RTERROR);
    ads_name out;
    EXPECT_EQ(ads_ssname(ss, 1, out), RTERROR);
    EXPECT_EQ(ads_ssname(ss, -1, out), RTERROR);
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
    EXPECT_EQ(ads_ssfree(ss), RTERROR);  // a freed set is no set
    EXPECT_EQ(ads_sslength(ss, &n), RTERROR);
    EXPECT_EQ(ads_ssadd(e20, ss, same), RTERROR);
}

// A set answers its members as they stand at each call: erasing, bringing
// back and editing the set between two calls is seen by the next one.
TEST_F(SelectionTest, NamedSetFollowsTheDrawingBetweenCalls) {
    using V = std::vector<std::string>;
    ads_name ss, e20, e21, same;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, nullptr, ss), RTNORM);
    const V all = handles(ss);
    ASSERT_EQ(all, (V{"20", "21", "22", "23", "24"}));
    name_of(by_handle("20"), e20);
    name_of(by_handle("21"), e21);
    // Erasing a member while walking the set moves the later ones up.
    ads_name first;
    ASSERT_EQ(ads_ssname(ss, 0, first), RTNORM);
    ASSERT_EQ(ads_entdel(e21), RTNORM);
    EXPECT_EQ(handles(ss), (V{"20", "22", "23", "24"}));
    ads_name at2;
    ASSERT_EQ(ads_ssname(ss, 2, at2), RTNORM);
    EXPECT_EQ(db().handle(db().from_name(at2)), "23");
    EXPECT_EQ(ads_ssmemb(e21, ss), RTERROR);
    // Bringing it back puts it in its place again.
    ASSERT_EQ(ads_entdel(e21), RTNORM);
    EXPECT_EQ(handles(ss), all);
    EXPECT_EQ(ads_ssmemb(e21, ss), RTNORM);
    // Taking a member out and adding it again puts it last.
    ASSERT_EQ(ads_ssdel(e20, ss), RTNORM);
    EXPECT_EQ(handles(ss), (V{"21", "22", "23", "24"}));
    ASSERT_EQ(ads_ssadd(e20, ss, same), RTNORM);
    EXPECT_EQ(handles(ss), (V{"21", "22", "23", "24", "20"}));
    // An undone erase is seen too.
    ASSERT_EQ(run({S("_.ERASE"), E(by_handle("23")), S("")}), RTNORM);
    EXPECT_EQ(handles(ss), (V{"21", "22", "24", "20"}));
    ASSERT_EQ(run({S("_.UNDO"), S("1")}), RTNORM);
    EXPECT_EQ(handles(ss), (V{"21", "22", "23", "24", "20"}));
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
}

// A named set keeps its members in the order they were added, each once,
// however it is changed: a long series of ssadd, ssdel and erasures (and
// their undoing by entdel), checked against a plain list after each step,
// so the index a set keeps answers as a walk of its members would.
TEST_F(SelectionTest, NamedSetAgreesWithAPlainListThroughManyChanges) {
    const std::vector<std::string> all{"20", "21", "22", "23", "24"};  // 22 is on a locked layer
    ads_name ss, same;
    ASSERT_EQ(ads_ssadd(nullptr, nullptr, ss), RTNORM);
    std::vector<std::string> members;
    std::set<std::string> erased;
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 1024;
    };
    for (int step = 0; step < 600; ++step) {
        const std::string h = all[next() % all.size()];
        ads_name e;
        name_of(by_handle(h.c_str()), e);
        const auto at = std::find(members.begin(), members.end(), h);
        switch (next() % 3) {
            case 0:
                ASSERT_EQ(ads_ssadd(e, ss, same), RTNORM);
                if (at == members.end()) members.push_back(h);
                break;
            case 1:
                ASSERT_EQ(ads_ssdel(e, ss), at == members.end() ? RTERROR : RTNORM) << step;
                if (at != members.end()) members.erase(at);
                break;
            default:
                if (h == "22") break;
                ASSERT_EQ(ads_entdel(e), RTNORM);
                if (!erased.erase(h)) erased.insert(h);
        }
        // Read back now and then only, so that members added between two
        // reads are taken up together.
        if (next() % 2 != 0) continue;
        std::vector<std::string> live;
        for (const std::string& m : members)
            if (erased.count(m) == 0) live.push_back(m);
        ASSERT_EQ(handles(ss), live) << step;
        for (const std::string& x : all) {
            ads_name n;
            name_of(by_handle(x.c_str()), n);
            const bool in = std::find(live.begin(), live.end(), x) != live.end();
            EXPECT_EQ(ads_ssmemb(n, ss), in ? RTNORM : RTERROR) << step << " " << x;
        }
    }
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
}

TEST_F(SelectionTest, InteractiveSelectionFromTheConsole) {
    ads_name ss;
    answer({"W -1,-1 11,4", "H 21 23", "5,0.1", "nonsense", ""});
    ASSERT_EQ(ads_ssget(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(handles(ss), (std::vector<std::string>{"20", "22", "21", "23"}));
    // An empty selection is an error; the end of the input a cancel.
    answer({""});
    EXPECT_EQ(ads_ssget(nullptr, nullptr, nullptr, nullptr, ss), RTERROR);
    answer({"L"});
    EXPECT_EQ(ads_ssget(nullptr, nullptr, nullptr, nullptr, ss), RTCAN);
    // A filter applies to what is picked.
    Filter f;
    f.str(8, "WALLS");
    answer({"ALL", ""});
    ASSERT_EQ(ads_ssget(nullptr, nullptr, nullptr, f.head, ss), RTNORM);
    EXPECT_EQ(handles(ss), std::vector<std::string>{"21"});
}

// A program's "Select objects:" takes the words of the host's own commands,
// each an answer of its own: W and C with their corners asked next, H with
// its handles on the same line or the next, R and A, picks; an unknown word
// is refused in the commands' words and the prompt comes again.
TEST_F(SelectionTest, ProgramsPromptTakesTheCommandsWords) {
    using V = std::vector<std::string>;
    struct Case {
        std::deque<std::string> answers;
        int rc;
        V chosen;
    } cases[] = {
        {{"W", "-1,-1", "11,4", ""}, RTNORM, {"20", "22"}},  // not the paper-space line
        {{"C", "4,4", "4.5,5.5", ""}, RTNORM, {"21"}},
        {{"_W", "-1,-1", "11,4", "R", "H", "22", ""}, RTNORM, {"20"}},
        {{"H 23 21", ""}, RTNORM, {"23", "21"}},
        {{"ALL", "R", "W", "-1,-1", "11,4", "A", "L", ""}, RTNORM, {"21", "23", "24"}},
        {{"nonsense", "5,0.1", ""}, RTNORM, {"20"}},
        {{"W", "-1,-1", "ESC"}, RTCAN, {}},
        {{"ESC", "L", ""}, RTCAN, {}},
        {{"W", "100,100", "110,110", ""}, RTERROR, {}},  // nothing in the window
    };
    for (const Case& c : cases) {
        const std::string label = c.answers.front() + " ...";
        host::transcript_clear();
        answer(c.answers);
        ads_name ss = {0, 0};
        ASSERT_EQ(ads_ssget(nullptr, nullptr, nullptr, nullptr, ss), c.rc) << label;
        if (c.rc != RTNORM) continue;
        EXPECT_EQ(handles(ss), c.chosen) << label;
        EXPECT_EQ(ads_ssfree(ss), RTNORM);
    }
    // The refusal, then what the next answer found.
    host::transcript_clear();
    answer({"nonsense", "L", ""});
    ads_name ss = {0, 0};
    ASSERT_EQ(ads_ssget(nullptr, nullptr, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(ads_ssfree(ss), RTNORM);
    const auto& refused = host::transcript();
    for (const char* line : {"*Invalid selection*",
                             "Expects a point or Window/Crossing/Last/ALL/Previous/H handles/Add/Remove", "1 found"}) {
        EXPECT_EQ(std::count(refused.begin(), refused.end(), line), 1) << line;
    }
}

// A drawing of what the user sees: a block reference whose insertion point
// is far from its graphics, a dimension whose definition points are far from
// its block's lines, a text whose box reaches beyond its insertion point,
// and a circle on a frozen layer.
class SelectionOnGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<Groups> blocks = {
            {{0, "BLOCK"}, {8, "0"}, {2, "BIG"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "BIG"}},
            line("30", "0", -1, -1, 81, -1),
            line("31", "0", 81, -1, 81, 51),
            line("32", "0", 81, 51, -1, 51),
            line("33", "0", -1, 51, -1, -1),
            {{0, "ENDBLK"}, {8, "0"}},
            {{0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*D1"}},
            line("34", "0", 0, -12, 80, -12),
            line("35", "0", 0, -1, 0, -13),
            line("36", "0", 80, -1, 80, -13),
            {{0, "ENDBLK"}, {8, "0"}},
        };
        const Groups insert{{0, "INSERT"}, {5, "40"}, {8, "0"}, {2, "BIG"}, {10, "200"}, {20, "200"}, {30, "0"}};
        const Groups dim{{0, "DIMENSION"}, {5, "41"},    {8, "0"},      {2, "*D1"}, {10, "80"}, {20, "-12"},
                         {30, "0"},        {11, "37.5"}, {21, "-11.4"}, {31, "0"},  {70, "0"},  {13, "0"},
                         {23, "0"},        {33, "0"},    {14, "80"},    {24, "0"},  {34, "0"}};
        const Groups text{{0, "TEXT"}, {5, "42"}, {8, "0"}, {10, "0"}, {20, "100"}, {30, "0"}, {40, "2"}, {1, "ABCD"}};
        std::string dxf = r12_drawing({line("38", "0", 0, 0, 80, 0), insert, dim, text,
                                       circle("43", "WALLS", 40, 25, 5), line("44", "LOCKED", 0, 50, 80, 50)},
                                      blocks);
        // WALLS frozen (70 = 1), still coloured 1.
        const std::string thawed = "2\nWALLS\n70\n0\n";
        dxf.replace(dxf.find(thawed), thawed.size(), "2\nWALLS\n70\n1\n");
        load_current(dxf);
    }

    static std::vector<std::string> window(double x0, double y0, double x1, double y1, bool crossing) {
        std::vector<std::string> out;
        for (host::ObjectId id : host::select_window(db(), {x0, y0}, {x1, y1}, crossing))
            out.push_back(db().handle(id));
        return out;
    }
};

TEST_F(SelectionOnGraphics, WindowTakesWhatLiesWhollyInsideCrossingWhatItTouches) {
    using V = std::vector<std::string>;
    EXPECT_EQ(window(190, 190, 210, 210, false), V{});      // only the insertion point
    EXPECT_EQ(window(190, 190, 290, 260, false), V{"40"});  // the whole block
    EXPECT_EQ(window(190, 190, 210, 210, true), V{"40"});   // touches its corner
    EXPECT_EQ(window(30, -1, 40, 1, true), V{"38"});        // not the dimension's definition points
    EXPECT_EQ(window(30, -13, 40, -11, true), V{"41"});     // its dimension line
    EXPECT_EQ(window(-1, -14, 81, -0.5, false), V{"41"});   // all of the dimension's block
    EXPECT_EQ(window(-1, 99, 4, 103, false), V{});          // the text's box is 8 wide
    EXPECT_EQ(window(-1, 99, 9, 103, false), V{"42"});
    EXPECT_EQ(window(34, 19, 46, 31, false), V{});  // a frozen circle is not seen
}

TEST_F(SelectionOnGraphics, AllLeavesOutFrozenLayersAndEditsLeaveLockedOnes) {
    EXPECT_EQ(host::select_all(db(), nullptr).size(), 6u);  // ssget "X" takes every one
    ASSERT_EQ(run({S("ERASE"), S("ALL"), S("")}), RTNORM);
    const auto& said = host::transcript();
    EXPECT_NE(std::find(said.begin(), said.end(), "5 found"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "1 was on a locked layer."), said.end());
    std::vector<std::string> left;
    for (host::ObjectId id : db().entities()) {
        if (host::selectable(db(), id)) left.push_back(db().handle(id));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"43", "44"}));  // the frozen circle and the locked line
}

TEST_F(SelectionOnGraphics, EachAnswerReportsWhatItFound) {
    ASSERT_EQ(run({S("SELECT"), S("W"), P(-2, -2, 0), P(82, 1, 0), S("C"), P(30, -1, 0), P(40, 1, 0), S("")}), RTNORM);
    const auto& said = host::transcript();
    EXPECT_NE(std::find(said.begin(), said.end(), "1 found"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "1 found (1 duplicate)"), said.end());
}

// A pick finds a large circle anywhere on its outline, between the points
// of the polygon it is drawn with as well as on them, in every quadrant;
// near its centre it finds nothing unless the circle is within the
// aperture there. An arc is found along its sweep only.
TEST(PickAperture, FindsACircleAnywhereOnItsOutline) {
    load_current(r12_drawing(
        {circle("30", "0", 0, 0, 1000), circle("31", "0", 5000, 0, 0.2), arc("32", "0", -5000, 0, 1000, 0, 90)}));
    host::sysvar_put("VIEWSIZE", host::VarValue::of_real(48.0));  // aperture 0.3
    auto picked = [](double x, double y) {
        ads_point p{x, y, 0};
        ads_name ss;
        if (ads_ssget(nullptr, p, nullptr, nullptr, ss) != RTNORM) return std::string{};
        ads_name e;
        EXPECT_EQ(ads_ssname(ss, 0, e), RTNORM);
        ads_ssfree(ss);
        return db().handle(db().from_name(e));
    };
    const double pi = 3.14159265358979323846;
    // Halfway between two of the 72 polygon points, where the polygon lies
    // almost a unit inside the circle, in each quadrant.
    for (double degrees : {47.5, 137.5, 227.5, 317.5}) {
        const double a = degrees * pi / 180.0;
        for (double r : {1000.0, 999.75, 1000.25})
            EXPECT_EQ(picked(r * std::cos(a), r * std::sin(a)), "30") << degrees << " at " << r;
        EXPECT_EQ(picked(1000.4 * std::cos(a), 1000.4 * std::sin(a)), "") << degrees;
    }
    EXPECT_EQ(picked(0.1, 0.1), "");        // the centre of the large circle
    EXPECT_EQ(picked(5000.05, 0.0), "31");  // the centre of the small one
    const double mid = 42.5 * pi / 180.0;   // on the arc, between polygon points
    EXPECT_EQ(picked(-5000 + 1000 * std::cos(mid), 1000 * std::sin(mid)), "32");
    EXPECT_EQ(picked(-5000 - 1000 * std::cos(mid), -1000 * std::sin(mid)), "");  // off its sweep
}

// A pick inside a text's box is on the text: a plain text, and the text of
// a dimension whose line is broken around it (the pick then finds the
// dimension); just outside the box nothing is found.
TEST(PickAperture, FindsATextAndADimensionInsideTheTextsBox) {
    const std::vector<Groups> blocks = {
        {{0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*D1"}},
        line("34", "0", 0, -12, 36, -12),
        line("35", "0", 44, -12, 80, -12),
        {{0, "TEXT"}, {5, "36"}, {8, "0"}, {10, "37.5"}, {20, "-12.5"}, {30, "0"}, {40, "2.5"}, {1, "80"}},
        {{0, "ENDBLK"}, {8, "0"}},
    };
    const Groups dim{{0, "DIMENSION"}, {5, "41"}, {8, "0"},  {2, "*D1"}, {10, "80"}, {20, "-12"}, {30, "0"},
                     {70, "0"},        {13, "0"}, {23, "0"}, {33, "0"},  {14, "80"}, {24, "0"},   {34, "0"}};
    const Groups text{{0, "TEXT"}, {5, "42"}, {8, "0"}, {10, "0"}, {20, "100"}, {30, "0"}, {40, "2"}, {1, "ABCD"}};
    load_current(r12_drawing({dim, text}, blocks));
    host::sysvar_put("VIEWSIZE", host::VarValue::of_real(48.0));  // aperture 0.3
    const auto picked = [](double x, double y) {
        const std::vector<host::ObjectId> found = host::select_pick(db(), {x, y});
        return found.empty() ? std::string{} : db().handle(found.front());
    };
    EXPECT_EQ(picked(4, 101), "42");      // the middle of the text's box, 8 by 2
    EXPECT_EQ(picked(7.9, 100.1), "42");  // a corner
    EXPECT_EQ(picked(4, 102.5), "");      // half a unit above it
    EXPECT_EQ(picked(40, -11.5), "41");   // the dimension's text, where its line has a gap
    EXPECT_EQ(picked(40, -9.5), "");
    EXPECT_EQ(picked(20, -12), "41");  // its line
}

// A pick measures only the entities whose kept box comes within the
// aperture; what it finds must be what measuring every entity finds, on a
// grid of picks over a drawing of lines, circles, short arcs, a text, a
// dimension and a block reference, and again after each change a kept box
// could miss: an entity moved, a layer turned off, the entities of a block
// shown twice, of a block shown only inside another and of a dimension's
// block edited, an entity erased.
TEST(PickAperture, KeptBoxesFindWhatMeasuringEveryEntityFinds) {
    std::deque<std::string> handles;
    auto next = [&handles] { return handles.emplace_back(std::to_string(100 + handles.size())).c_str(); };
    std::vector<Groups> entities;
    std::srand(7);
    auto coordinate = [] { return static_cast<double>(std::rand() % 1000) / 10.0; };
    for (int i = 0; i < 12; ++i) {
        const double x = coordinate(), y = coordinate();
        entities.push_back(line(next(), i % 3 == 0 ? "WALLS" : "0", x, y, x + coordinate() / 4, y - coordinate() / 5));
        entities.push_back(
            circle(next(), i % 4 == 0 ? "WALLS" : "0", coordinate(), coordinate(), 1 + coordinate() / 10));
        entities.push_back(arc(next(), "0", coordinate(), coordinate(), 5 + coordinate(), 10.0 * i, 10.0 * i + 7));
    }
    const std::vector<Groups> blocks = {
        {{0, "BLOCK"}, {8, "0"}, {2, "BIG"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "BIG"}},
        line("30", "0", 0, 0, 20, 0),
        line("31", "0", 20, 0, 20, 10),
        {{0, "ENDBLK"}, {8, "0"}},
        {{0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*D1"}},
        line("34", "0", 10, 60, 50, 60),
        {{0, "TEXT"}, {5, "36"}, {8, "0"}, {10, "28"}, {20, "61"}, {30, "0"}, {40, "2.5"}, {1, "40"}},
        {{0, "ENDBLK"}, {8, "0"}},
        {{0, "BLOCK"}, {8, "0"}, {2, "INNER"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "INNER"}},
        line("37", "0", 0, 0, 10, 0),
        {{0, "ENDBLK"}, {8, "0"}},
        {{0, "BLOCK"}, {8, "0"}, {2, "OUTER"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "OUTER"}},
        {{0, "INSERT"}, {5, "38"}, {8, "0"}, {2, "INNER"}, {10, "0"}, {20, "0"}, {30, "0"}},
        {{0, "ENDBLK"}, {8, "0"}},
    };
    entities.push_back({{0, "INSERT"}, {5, "40"}, {8, "0"}, {2, "BIG"}, {10, "60"}, {20, "20"}, {30, "0"}});
    // BIG shown twice; INNER shown only inside OUTER.
    entities.push_back({{0, "INSERT"}, {5, "43"}, {8, "0"}, {2, "BIG"}, {10, "100"}, {20, "70"}, {30, "0"}});
    entities.push_back({{0, "INSERT"}, {5, "44"}, {8, "0"}, {2, "OUTER"}, {10, "90"}, {20, "5"}, {30, "0"}});
    entities.push_back({{0, "DIMENSION"},
                        {5, "41"},
                        {8, "0"},
                        {2, "*D1"},
                        {10, "50"},
                        {20, "60"},
                        {30, "0"},
                        {70, "0"},
                        {13, "10"},
                        {23, "0"},
                        {33, "0"},
                        {14, "50"},
                        {24, "0"},
                        {34, "0"}});
    entities.push_back({{0, "TEXT"}, {5, "42"}, {8, "0"}, {10, "5"}, {20, "90"}, {30, "0"}, {40, "3"}, {1, "NOTE"}});
    load_current(r12_drawing(entities, blocks));
    host::sysvar_put("VIEWSIZE", host::VarValue::of_real(480.0));  // aperture 3

    auto measured_one_by_one = [](double x, double y) {
        host::ObjectId best = 0;
        double best_d = host::pick_aperture();
        for (host::ObjectId id : db().entities()) {
            if (!host::selectable(db(), id) || !host::in_current_space(db(), id)) continue;
            const double d = host::entity_distance(db(), id, {x, y});
            if (d <= best_d) {
                best_d = d;
                best = id;
            }
        }
        return best;
    };
    // First a pick where a change has just put an entity (before any pick
    // near its old place could draw it again), then the grid.
    auto expect_same_picks = [&](const char* after, std::optional<host::Pt2> first = std::nullopt) {
        auto same = [&](double x, double y) {
            const std::vector<host::ObjectId> picked = host::select_pick(db(), {x, y});
            const host::ObjectId expected = measured_one_by_one(x, y);
            EXPECT_EQ(picked.empty() ? 0 : picked.front(), expected) << after << " at " << x << "," << y;
            return expected != 0;
        };
        if (first) {
            EXPECT_TRUE(same((*first)[0], (*first)[1])) << after;
        }
        int found = 0;
        for (double x = -5; x <= 130; x += 4.3) {
            for (double y = -25; y <= 110; y += 4.7) found += same(x, y);
        }
        EXPECT_GT(found, 50) << after;  // the grid meets the drawing
    };
    auto edit = [](host::ObjectId id, int code, const char* text) {
        host::dxf::TagList tags = db().tags(id);
        for (host::dxf::Tag& t : tags) {
            if (t.code == code) t.value = text;
        }
        ASSERT_TRUE(db().update_entity(id, std::move(tags)));
    };
    expect_same_picks("the drawing as read");
    expect_same_picks("the same picks again");
    edit(by_handle("100"), 10, "120");  // the first line's start moves right
    expect_same_picks("a line moved", host::Pt2{120, real(by_handle("100"), 20)});
    const host::ObjectId walls = db().find_record("LAYER", "WALLS");
    auto set_colour = [walls](const char* colour) {  // negative: off
        host::dxf::TagList layer = db().tags(walls);
        for (host::dxf::Tag& t : layer) {
            if (t.code == 62) t.value = colour;
        }
        ASSERT_TRUE(db().replace_tags(walls, std::move(layer)));
    };
    set_colour("-1");
    expect_same_picks("a layer turned off");
    set_colour("1");
    const host::ObjectId on_walls = by_handle("101");  // a circle
    expect_same_picks("the layer turned on again",
                      host::Pt2{real(on_walls, 10) + real(on_walls, 40), real(on_walls, 20)});
    edit(by_handle("31"), 21, "40");  // the block's second line reaches up
    expect_same_picks("a block's line edited", host::Pt2{80, 55});
    expect_same_picks("a block's line edited, its second reference", host::Pt2{120, 105});
    edit(by_handle("37"), 11, "25");  // the line of the block inside OUTER grows
    expect_same_picks("a block inside a block edited", host::Pt2{112, 5});
    edit(by_handle("34"), 20, "80");  // the dimension's line moves up
    edit(by_handle("34"), 21, "80");
    expect_same_picks("a dimension's block edited", host::Pt2{30, 80});
    ASSERT_TRUE(db().set_erased(by_handle("42"), true));
    expect_same_picks("a text erased");
    host::dxf::TagList new_line;
    for (const auto& [code, value] : line(next(), "0", 100, 100, 104, 96)) new_line.push_back({code, value});
    const host::ObjectId added = db().add_entity(std::move(new_line));
    ASSERT_NE(added, 0u);
    expect_same_picks("a line added", host::Pt2{102, 98});
    ASSERT_TRUE(db().remove_object(added));
    expect_same_picks("the line removed again");
    // A dimension's block made anew elsewhere, as redrawing a dimension does.
    const host::ObjectId dim = by_handle("41");
    ASSERT_TRUE(host::regenerate_dimension(db(), dim, {.new_block = true}));
    expect_same_picks("a dimension drawn again");
}

TEST(SelectionLine, Grammar) {
    using K = host::SelectionLine::Kind;
    struct Case {
        const char* line;
        K kind;
    } cases[] = {
        {"", K::End},
        {"   ", K::End},
        {"ALL", K::All},
        {"_all", K::All},
        {"P", K::Previous},
        {"L", K::Last},
        {"W 0,0 1,1", K::Window},
        {"C 0,0,0 1,1", K::Crossing},
        {"W 0,0", K::Invalid},
        {"H 1F 2A", K::Handles},
        {"H", K::Invalid},
        {"3,4", K::Point},
        {"3", K::Invalid},
        {"ALL extra", K::Invalid},
        {"X _ERASE _ALL", K::Invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(host::parse_selection_line(c.line).kind, c.kind) << c.line;
}

}  // namespace
