// The workers of KVREF, KVUNREF, KVPROP and KVUNPROP on a drawing: the
// override texts they leave, the report line, and what counts as changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/readers/reference_marks.h"
#include "selection_fixture.h"

namespace kv {
namespace {

// Hands entities to a worker by handle and reads their override texts back from the drawing, so a
// test checks the return value, the report line and the stored text separately.
class ReferenceCommandsTest : public test::SelectionSessionTest {
protected:
    static std::vector<EntityName> names_of(const std::vector<const char*>& handles) {
        std::vector<EntityName> names;
        for (const char* h : handles) {
            ads_name name;
            name_of(h, name);
            names.push_back(EntityName{{name[0], name[1]}});
        }
        return names;
    }
    // The starting value tells a list without group 1 from one whose group 1 is empty. If several
    // groups 1 were present, the last would win.
    static std::string text_of(const char* handle) {
        ads_name name;
        name_of(handle, name);
        resbuf* list = ads_entget(name);
        std::string text = "(no group 1)";
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 1) text = rb->resval.rstring;
        }
        ads_relrb(list);
        return text;
    }
    using Worker = int (*)(std::int32_t, const EntityName*);
    // The four workers share one signature, so one helper runs any of them. The vector of names
    // lives until the worker returns, which keeps the pointer valid throughout the call.
    static int run(Worker worker, const std::vector<const char*>& handles) {
        const std::vector<EntityName> names = names_of(handles);
        return worker(static_cast<std::int32_t>(names.size()), names.data());
    }
};

// The three lines raise only the selected count: 4 selected, 1 changed, 0 not changed, so the last
// two figures add up to the dimensions alone.
TEST_F(ReferenceCommandsTest, LinesAreSelectedButNotCounted) {
    open({kvtest::line("A1", "0", 0, 0, 10, 0), kvtest::line("A2", "0", 0, 1, 10, 1), dimension("D1", ""),
          kvtest::line("A3", "0", 0, 2, 10, 2)});
    EXPECT_EQ(run(make_reference_dimensions, {"A1", "A2", "D1", "A3"}), 1);
    // D1 started with an empty override, and the worker writes the measured value's placeholder <>
    // inside the parentheses.
    EXPECT_EQ(text_of("D1"), "(<>)");
    EXPECT_NE(transcript_text().find("KVREF: 4 objects selected. 1 dimensions changed. 0 dimensions not changed."),
              std::string::npos)
        << transcript_text();
    // Again: the mark is there, the dimension counts as not changed.
    host::transcript_clear();
    EXPECT_EQ(run(make_reference_dimensions, {"D1"}), 0);
    EXPECT_EQ(text_of("D1"), "(<>)");
    EXPECT_NE(transcript_text().find("KVREF: 1 objects selected. 0 dimensions changed. 1 dimensions not changed."),
              std::string::npos)
        << transcript_text();
}

// The steps share one drawing, each starting from the texts the one before left, so their order
// matters to the expected counts.
TEST_F(ReferenceCommandsTest, EachWorkerChangesOnlyTheTextsItsRuleTakes) {
    // In the first step D1 and D2 both become <<>>, the parentheses of D2 being replaced. D3 is
    // already marked and D4 has no <> to mark, which gives 3 changed and 2 not. In D5 the mark
    // goes inside the braces, around the format code too.
    open({dimension("D1", "<>"), dimension("D2", "(<>)"), dimension("D3", "<<>>"), dimension("D4", "25"),
          dimension("D5", "{\\H2;<>}")});
    const std::vector<const char*> all = {"D1", "D2", "D3", "D4", "D5"};
    const struct {
        Worker worker;
        const char* report;
        int changed;
        std::vector<std::string> texts;
    } steps[] = {
        {make_proportional_dimensions,
         "KVPROP: 5 objects selected. 3 dimensions changed. 2 dimensions not changed.",
         3,
         {"<<>>", "<<>>", "<<>>", "25", "{<\\H2;<>>}"}},
        {remove_proportional_dimensions,
         "KVUNPROP: 5 objects selected. 4 dimensions changed. 1 dimensions not changed.",
         4,
         {"<>", "<>", "<>", "25", "{\\H2;<>}"}},
        {make_reference_dimensions,
         "KVREF: 5 objects selected. 5 dimensions changed. 0 dimensions not changed.",
         5,
         {"(<>)", "(<>)", "(<>)", "(25)", "{(\\H2;<>)}"}},
        {remove_reference_dimensions,
         "KVUNREF: 5 objects selected. 5 dimensions changed. 0 dimensions not changed.",
         5,
         {"<>", "<>", "<>", "25", "{\\H2;<>}"}},
    };
    // KVUNPROP then changes all but D4. KVREF also takes the plain text 25, making it (25), so all
    // 5 change, and KVUNREF takes all 5 back.
    for (const auto& step : steps) {
        // Clearing first leaves only this step's lines to search and to print on failure.
        host::transcript_clear();
        EXPECT_EQ(run(step.worker, all), step.changed) << step.report;
        EXPECT_NE(transcript_text().find(step.report), std::string::npos) << transcript_text();
        std::vector<std::string> texts;
        for (const char* h : all) texts.push_back(text_of(h));
        EXPECT_EQ(texts, step.texts) << step.report;
    }
}

// A dimension on a locked layer refuses the change: it is not counted as
// changed, and its text stays.
TEST_F(ReferenceCommandsTest, RefusedChangeCountsAsNotChanged) {
    // The drawing is put together by hand because it needs a layer table of its own: bit 4 in
    // group 70 of a layer record marks FIXED as locked.
    std::string dxf;
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
    kvtest::append_groups(dxf, kvtest::layer_zero());
    kvtest::append_groups(dxf, {{0, "LAYER"}, {2, "FIXED"}, {70, "4"}, {62, "7"}, {6, "CONTINUOUS"}});
    kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    kvtest::Groups locked = dimension("D2", "<>");
    // dimension() puts its entity on layer 0, so group 8 is rewritten to move D2 alone to the
    // locked layer.
    for (auto& g : locked)
        if (g.first == 8) g.second = "FIXED";
    kvtest::append_entities_section(dxf, {dimension("D1", "<>"), locked});
    open_text(dxf);
    // Both dimensions hold <> and qualify for the mark, so the lock alone makes the difference: D1
    // counts as changed, and D2 moves to the other figure of the report.
    EXPECT_EQ(run(make_reference_dimensions, {"D1", "D2"}), 1);
    EXPECT_EQ(text_of("D1"), "(<>)");
    EXPECT_EQ(text_of("D2"), "<>");
    EXPECT_NE(transcript_text().find("KVREF: 2 objects selected. 1 dimensions changed. 1 dimensions not changed."),
              std::string::npos)
        << transcript_text();
}

}  // namespace
}  // namespace kv
