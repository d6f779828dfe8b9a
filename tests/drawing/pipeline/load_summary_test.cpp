// The load's summary line in each of its forms (verbose with and without
// changed objects, quiet with and without the load time, release 14's
// progress line against the earlier releases' own lines, nothing built),
// and the count of loaded kinds with its notes on records to be erased.
#include "drawing/pipeline/load_summary.h"

#include "model/entity_table.h"
#include "tests/support/drawing/pipeline_fixture.h"

namespace kv::test {
namespace {

// Checks the two halves of the load's report separately. load_summary_text is tried as a plain
// function of a built flag, the totals and a style, so its test only compares returned strings.
// count_loaded_kinds takes no arguments and works from the entity table, so its test fills the
// table record by record, then compares both the returned count and the notes collected in
// printed_.
class LoadSummaryTest : public PipelineTest {};

TEST_F(LoadSummaryTest, TheSummaryLineTakesTheFormOfTheLoad) {
    // The time has three decimals so that the two formats can be told apart: the verbose line
    // rounds 2.345 to 2.3, the quiet timed line prints it whole.
    const LoadTotals totals{3, 120, 45, 2.345, 0};
    LoadTotals changed = totals;
    changed.changed = 7;
    struct Case {
        const char* what;
        bool built;
        LoadTotals totals;
        SummaryStyle style;
        const char* text;
    };
    // Verbose lines carry the time even when the style's second value is 0; only quiet lines
    // depend on it. A quiet line leaves out the changed count, as the release 14 row with 7
    // changed shows. With nothing built, the style no longer matters.
    const Case cases[] = {
        {"verbose", true, totals, {true, 1, 14}, "loaded 3 dims, 120 curves, 45 constraints.(2.3 secs)\n"},
        {"verbose, objects changed",
         true,
         changed,
         {true, 0, 12},
         "\nloaded 3 dims, 120 curves, 45 constraints.(2.3 secs) 7 changed.\n"},
        {"timed on release 14", true, changed, {false, 1, 14}, "loaded, 2.345 secs. "},
        {"timed on release 13", true, totals, {false, 1, 13}, "loaded, 2.345 secs.\n"},
        {"untimed on release 14", true, totals, {false, 0, 14}, "loaded. "},
        {"untimed on release 12", true, totals, {false, 0, 12}, "loaded.\n"},
        {"nothing built", false, totals, {true, 1, 14}, "No objects loaded."},
    };
    for (const Case& c : cases) EXPECT_EQ(load_summary_text(c.built, c.totals, c.style), c.text) << c.what;
}

TEST_F(LoadSummaryTest, DeletedRecordsAreCountedAsTooSmallOrRedundant) {
    struct Record {
        EntityKind kind;
        double size;
    };
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::int32_t supported;
        const char* printed;
    };
    // Size alone separates the two notes: exactly 0 is too small, while 2.5 and -1 are both
    // redundant. Records to be erased stay out of the returned count, so two of them and a line
    // give 1.
    const Case cases[] = {
        {"supported kinds; the part origin and dropped records are not",
         {{EntityKind::LINE, 0},
          {EntityKind::ARC, 0},
          {EntityKind::CENTRE_MARK, 0},
          {EntityKind::PART_ORIGIN, 0},
          {EntityKind::EMPTY, 0}},
         3,
         ""},
        {"deleted with size 0: too small",
         {{EntityKind::DELETE, 0}, {EntityKind::DELETE, 0}, {EntityKind::LINE, 0}},
         1,
         "<2> objects too small will be deleted. \n"},
        {"deleted with a size of either sign: redundant",
         {{EntityKind::DELETE, 2.5}, {EntityKind::DELETE, -1}},
         0,
         "<2> redundant objects will be deleted. \n"},
        {"both",
         {{EntityKind::DELETE, 0}, {EntityKind::DELETE, 4}},
         0,
         "<1> objects too small will be deleted. \n<1> redundant objects will be deleted. \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count covers the whole table and the notes append to printed_, so both must be
        // emptied or a case would include the records and text of the one before.
        reset_entity_table();
        printed_.clear();
        std::int32_t name = 1;
        for (const Record& r : c.records) {
            const std::int32_t index = add_entity(EntityName{{name++, 5}});
            set_entity_kind(index, r.kind);
            entity_record(index)->size = r.size;
        }
        EXPECT_EQ(count_loaded_kinds(), c.supported);
        EXPECT_EQ(printed_, c.printed);
    }
}

}  // namespace
}  // namespace kv::test
