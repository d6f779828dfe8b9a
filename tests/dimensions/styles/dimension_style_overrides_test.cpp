// A dimension's variables from the header defaults, its style and its
// overrides, each later source winning; override lists that foreign or
// damaged extended data can hold; the overrides the host writes read back;
// and the record's variables reaching the dimension's block.
#include "dimensions/styles/dimension_style_overrides.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "host/dimensions/dimension_variables.h"
#include "style_fixture.h"

namespace kv::test {
namespace {

// The tests share one drawing with a rotated dimension of length 10 in the style NARROW. Records
// are made for its handle, or for an empty handle where only the override reader matters.
class StyleOverrides : public StyleTest {
protected:
    // The handle is taken before the database is moved into the session. The capture follows the
    // start because the records begin with the header defaults, such as DIMTXT 0.18.
    void SetUp() override {
        auto db = drawing("AC1015");
        handle_ = db->handle(db->add_entity(rotated_dimension("NARROW", 10.0)));
        start(std::move(db), "14.0", 14);
        sync_dimension_variables(2);
    }
    // A text of the dimension's block: its text and its height.
    std::string handle_;
    const char* dim_handle() const { return handle_.c_str(); }
    // Group 2 of the dimension names the block that holds its picture; the first TEXT or MTEXT in
    // it gives the text (group 1) and the height (group 40). A missing block or a block without
    // text gives an empty text and height 0.
    static std::pair<std::string, double> block_text(const char* handle) {
        const host::Database& db = host::current_drawing();
        const host::ObjectId dim = db.find_by_handle(handle);
        const host::DbBlock* block = db.find_block(host::dxf::first_value(db.tags(dim), 2).value_or(""));
        if (block == nullptr) return {};
        for (host::ObjectId id : block->contents) {
            if (db.type(id) == "MTEXT" || db.type(id) == "TEXT")
                return {host::dxf::first_value(db.tags(id), 1).value_or(""), host::dxf::real_or(db.tags(id), 40)};
        }
        return {};
    }
};

TEST_F(StyleOverrides, OverrideWinsOverStyleWhichWinsOverHeaderDefaults) {
    ads_name dim{};
    ASSERT_EQ(ads_handent(dim_handle(), dim), RTNORM);
    // The host records the variables that differ from the style.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "NARROW", RTNONE), RTNORM);
    // DIMTXT 0.4 differs from the 0.25 of NARROW, so updating the dimension makes the host store
    // it as an override. DIMCEN is changed as well, to show below that the reader passes it over.
    ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMTXT", RTREAL, 0.4, RTSTR, "_DIMCEN", RTREAL, 0.5, RTSTR,
                          "_UPDATE", RTENAME, dim, RTSTR, "", RTSTR, "_EXIT", RTNONE),
              RTNORM);
    // STANDARD is made current again, so the NARROW values expected below have to come from
    // loading the style and not from the session.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTNONE), RTNORM);

    const std::int32_t index = add_record(dim_handle(), EntityKind::DIMENSION, 0, 13);
    // The reference stays bound to the record's variables, so the checks after each load see what
    // that load changed.
    const DimensionVariables& v = *dimension_variables(index);
    EXPECT_EQ(v.DIMTXT, 0.18);  // the header's
    EXPECT_EQ(load_dimension_style(index, "NARROW"), 1);
    EXPECT_EQ(v.DIMSTYLE, "NARROW");
    EXPECT_EQ(v.DIMTXT, 0.25);
    EXPECT_EQ(v.DIMBLK, "_DOT");
    const List data = with_acad_data(dim_handle());
    ASSERT_NE(extended_data(data), nullptr);
    // The overrides are read after the style; in the other order the style's 0.25 would replace
    // the 0.4. DIMTXT passes through 0.18, 0.25 and 0.4 in this test.
    EXPECT_EQ(read_dimstyle_overrides(extended_data(data), index), 0);

    EXPECT_EQ(v.DIMTXT, 0.4);   // override
    EXPECT_EQ(v.DIMGAP, 0.05);  // style
    EXPECT_EQ(v.DIMASZ, 0.3);   // header
    EXPECT_EQ(v.DIMCEN, 0.2);   // never taken from an override
}

TEST_F(StyleOverrides, StyleNotInTheTableLeavesTheRecordAsMade) {
    struct Case {
        const char* name;
        std::int32_t text_format;
        int loaded;
    };
    // The flavour decides about "*UNNAMED": 13 accepts it and 12 does not. Flavour 11 refuses even
    // NARROW, which the table does hold.
    const Case cases[] = {
        {"NARROW", 12, 1},   {"NARROW", 13, 1}, {"MISSING", 13, 0}, {"*UNNAMED", 12, 0},
        {"*UNNAMED", 13, 1}, {"NARROW", 11, 0}, {nullptr, 13, 0},
    };
    for (const Case& c : cases) {
        const std::int32_t index = add_record(dim_handle(), EntityKind::DIMENSION, 0, c.text_format);
        const char* label = c.name != nullptr ? c.name : "null";
        EXPECT_EQ(load_dimension_style(index, c.name), c.loaded) << label << " flavour " << c.text_format;
        // A result of 1 does not by itself mean that values changed: "*UNNAMED" with flavour 13
        // returns 1 and DIMTXT stays 0.18. Only a loaded NARROW brings 0.25.
        const bool applied = c.loaded == 1 && c.name != nullptr && std::string(c.name) == "NARROW";
        EXPECT_EQ(dimension_variables(index)->DIMTXT, applied ? 0.25 : 0.18) << label;
        // The name is stored even when the load returns 0, so DIMSTYLE reads MISSING for the style
        // that is not in the table.
        if (c.name != nullptr) {
            EXPECT_EQ(dimension_variables(index)->DIMSTYLE, c.name);
        }
    }
    // Index 0 has no record to load into and gives 0.
    EXPECT_EQ(load_dimension_style(0, "NARROW"), 0);
}

// Every list starts from a record made with the header defaults: DIMTXT
// 0.18, DIMGAP 0.09, DIMTOL 0, DIMPOST "".
TEST_F(StyleOverrides, CraftedOverrideListsAreReadSafely) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last four fields are the DIMTXT, DIMGAP, DIMTOL and DIMPOST expected after the list is
    // read; a value equal to the header default means that the list did not change it.
    struct Case {
        const char* label;
        std::vector<Item> items;
        double txt;
        double gap;
        int tol;
        const char* post;
    };
    // Within the braces a 1070 group holds a variable's code and the next group its value: 140 is
    // DIMTXT, 147 DIMGAP, 71 DIMTOL and 3 DIMPOST. The value must have the variable's own type: a
    // 1040 real, a 1000 text or a 1070 integer. After a mismatch reading goes on, so a text after
    // 140 leaves 0.18 while the following 147 still gives 0.05. A closing brace ends the reading,
    // even where a value is due.
    const Case cases[] = {
        {"well formed", {{1002, "{"}, {1070, 140}, {1040, 0.4}, {1070, 71}, {1070, 1}, {1002, "}"}}, 0.4, 0.09, 1, ""},
        {"a text where a real is expected",
         {{1002, "{"}, {1070, 140}, {1000, "0.4"}, {1070, 147}, {1040, 0.05}, {1002, "}"}},
         0.18,
         0.05,
         0,
         ""},
        {"a real where a text is expected", {{1002, "{"}, {1070, 3}, {1040, 1.5}, {1002, "}"}}, 0.18, 0.09, 0, ""},
        {"a real where an integer is expected", {{1002, "{"}, {1070, 71}, {1040, 1.0}}, 0.18, 0.09, 0, ""},
        {"a long where an integer is expected", {{1002, "{"}, {1070, 71}, {1071, 1}}, 0.18, 0.09, 0, ""},
        {"a point where a real is expected", {{1002, "{"}, {1070, 140}, {1010, 0.0}}, 0.18, 0.09, 0, ""},
        {"a null text", {{1002, "{"}, {1070, 3}, {1000, nullptr}, {1070, 140}, {1040, 0.4}}, 0.4, 0.09, 0, ""},
        {"a real that is not a number", {{1002, "{"}, {1070, 140}, {1040, nan}}, 0.18, 0.09, 0, ""},
        {"unknown codes are passed over",
         {{1002, "{"}, {1070, 999}, {1070, 5}, {1070, -7}, {1000, "x"}, {1070, 147}, {1040, 0.05}},
         0.18,
         0.05,
         0,
         ""},
        {"codes a style never sets",
         {{1002, "{"}, {1070, 77}, {1070, 1}, {1070, 340}, {1005, "1F"}},
         0.18,
         0.09,
         0,
         ""},
        {"stray groups between the pairs", {{1002, "{"}, {1000, "x"}, {1070, 3}, {1000, "mm"}}, 0.18, 0.09, 0, "mm"},
        {"odd count: a code before the closing brace",
         {{1002, "{"}, {1070, 140}, {1040, 0.4}, {1070, 147}, {1002, "}"}, {1040, 0.05}},
         0.4,
         0.09,
         0,
         ""},
        {"truncated after a code", {{1002, "{"}, {1070, 140}}, 0.18, 0.09, 0, ""},
        {"truncated without a closing brace", {{1002, "{"}, {1070, 140}, {1040, 0.4}}, 0.4, 0.09, 0, ""},
        {"truncated at the brace", {{1000, "DSTYLE"}, {1002, "{"}}, 0.18, 0.09, 0, ""},
        {"no brace at all", {{1000, "DSTYLE"}, {1070, 140}, {1040, 0.4}}, 0.18, 0.09, 0, ""},
        {"only the first of two blocks",
         {{1002, "{"}, {1070, 140}, {1040, 0.4}, {1002, "}"}, {1002, "{"}, {1070, 147}, {1040, 0.05}, {1002, "}"}},
         0.4,
         0.09,
         0,
         ""},
        {"the application name plays no part",
         {{1001, "OTHER"}, {1002, "{"}, {1070, 140}, {1040, 0.4}, {1002, "}"}},
         0.4,
         0.09,
         0,
         ""},
    };
    for (const Case& c : cases) {
        // A fresh record for each list keeps an override of one case from passing for the result
        // of the next.
        const std::int32_t index = add_record("");
        const List list = make_list(c.items);
        // The list is only lent to the reader and has to outlive the call. The result is 0 for
        // damaged lists as well as for good ones, so the variables are what tells them apart.
        EXPECT_EQ(read_dimstyle_overrides(list.get(), index), 0) << c.label;
        const DimensionVariables& v = *dimension_variables(index);
        EXPECT_EQ(v.DIMTXT, c.txt) << c.label;
        EXPECT_EQ(v.DIMGAP, c.gap) << c.label;
        EXPECT_EQ(v.DIMTOL, c.tol) << c.label;
        EXPECT_EQ(v.DIMPOST, c.post) << c.label;
    }
    // Nothing to read, and a record without variables, change nothing.
    EXPECT_EQ(read_dimstyle_overrides(nullptr, add_record("")), 0);
    const List list = make_list({{1002, "{"}, {1070, 140}, {1040, 0.4}});
    EXPECT_EQ(read_dimstyle_overrides(list.get(), 0), 0);
}

TEST_F(StyleOverrides, DimpostOverrideMarksMeasuredAndReferenceDimensions) {
    struct Case {
        const char* post;
        std::int32_t excluded;
        bool reference;
    };
    // A text with "<>" shows the measured value and leaves the dimension included; "mm" has no
    // place for it and excludes the dimension. The parentheses around "<>" mark a reference
    // dimension.
    const Case cases[] = {{"(<>)", 0, true}, {"<> mm", 0, false}, {"mm", 1, false}};
    for (const Case& c : cases) {
        const std::int32_t index = add_record("");
        // The record starts excluded and without flags, so an excluded of 0 must come from reading
        // the override, and so must the reference bit.
        exclude_dimension(index);
        entity_record(index)->flags = 0;
        const List list = make_list({{1002, "{"}, {1070, 3}, {1000, c.post}, {1002, "}"}});
        read_dimstyle_overrides(list.get(), index);
        EXPECT_EQ(dimension_variables(index)->excluded, c.excluded) << c.post;
        EXPECT_EQ((entity_record(index)->flags & ENTITY_REFERENCE_TEXT) != 0, c.reference) << c.post;
    }
}

TEST_F(StyleOverrides, MultilineFlavourIsUpdatedFromItselfWithTheRecordsDecimals) {
    ads_name dim{};
    ASSERT_EQ(ads_handent(dim_handle(), dim), RTNORM);
    // NARROW is current during the update, so the dimension keeps that style and carries only
    // DIMTXT 0.4 as its difference; STANDARD is then restored to let the last checks show that the
    // style came back from the dimension.
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "NARROW", RTNONE), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMTXT", RTREAL, 0.4, RTSTR, "_UPDATE", RTENAME, dim, RTSTR, "",
                          RTSTR, "_EXIT", RTNONE),
              RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "STANDARD", RTNONE), RTNORM);
    const std::int32_t index = add_record(dim_handle(), EntityKind::DIMENSION, 0, 13);
    // Code 271 is DIMDEC, as the command expected below shows. It is set in the record alone, so
    // the host learns of the one decimal only through restore_dimension_style.
    set_dimvar_int(0, index, 271, 1);
    clear_logs();
    restore_dimension_style(index);
    Lines sent = commands();
    for (std::string& line : sent) {
        // Entity names differ from run to run, so each is cut from its opening text through the
        // closing ">" and replaced by a fixed word. The search can resume at the same place
        // because "<dim>" does not match the text sought.
        for (auto at = line.find("<Entity name: "); at != std::string::npos; at = line.find("<Entity name: ", at))
            line.replace(at, line.find('>', at) + 1 - at, "<dim>");
    }
    // An empty style name followed by the entity makes the host take the style and overrides from
    // the dimension itself. That must come before the DIM command, or the restore would undo the
    // DIMDEC sent there.
    EXPECT_EQ(sent,
              (Lines{"_.DIMSTYLE \"_RESTORE\" \"\" <dim>", "_.DIM \"_DIMDEC\" 1 \"_UPDATE\" <dim> \"\" \"_EXIT\""}));
    // The style with the dimension's overrides, and its decimals.
    EXPECT_EQ(host::sysvar_string("DIMSTYLE"), "NARROW");
    // The length 10 with one decimal reads "10.0", and the height 0.4 shows that the override
    // survived the update.
    EXPECT_EQ(block_text(dim_handle()), (std::pair<std::string, double>{"10.0", 0.4}));
}

TEST_F(StyleOverrides, PlainTextFlavourSendsItsVariablesForTheHostToDraw) {
    const std::int32_t index = add_record(dim_handle(), EntityKind::DIMENSION, 0, 12);
    load_dimension_style(index, "NARROW");
    // Code 140 is DIMTXT, so the record now differs from the 0.25 that NARROW gave it.
    set_dimvar_real(0, index, 140, 0.3);
    clear_logs();
    restore_dimension_style(index);
    // Only the style goes out as a command; DIMTXT 0.3 is set as a variable after it, since
    // restoring the style would put 0.25 back. No update is sent, so the test issues its own
    // below.
    EXPECT_EQ(commands(), Lines{"_.DIMSTYLE \"_RESTORE\" \"NARROW\""});
    EXPECT_EQ(ADS_tools_getvar_real("DIMTXT"), 0.3);
    ads_name dim{};
    ads_handent(dim_handle(), dim);
    ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_UPDATE", RTENAME, dim, RTSTR, "", RTSTR, "_EXIT", RTNONE), RTNORM);
    EXPECT_EQ(block_text(dim_handle()).second, 0.3);

    // Read back, the overrides the host recorded give the same variables.
    const std::int32_t again = add_record(dim_handle(), EntityKind::DIMENSION, 0, 12);
    load_dimension_style(again, "NARROW");
    const List data = with_acad_data(dim_handle());
    read_dimstyle_overrides(extended_data(data), again);
    EXPECT_EQ(dimension_variables(again)->DIMTXT, 0.3);
    EXPECT_EQ(dimension_variables(again)->DIMGAP, 0.05);
}

// The module reads a corpus dimension's style and overrides as the host
// draws it, for every variable the module takes from them.
class CorpusStyles : public StyleTest {};

TEST_F(CorpusStyles, ModuleReadsEveryDimensionAsTheHostDrawsIt) {
    const char* drawings[] = {"qcad_flange.dxf", "qcad_example01_turned_part.dxf", "skydxf_issue42_param_part_r12.dxf"};
    for (const char* file : drawings) {
        const auto path = std::filesystem::path(KV_SHARED_DIR) / "corpus" / file;
        // The skip ends the whole test and not just the round for this drawing.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not found";
        start(host::Database::create_empty("AC1015"), "14.0", 14);
        std::string error;
        ASSERT_TRUE(host::open_session_drawing(path, error)) << error;
        const host::Database& db = host::current_drawing();
        const int release = db.r12() ? 12 : 14;
        // The module's release follows the drawing that was opened, while the session itself was
        // started as 14.
        set_release_number(release);
        // The capture comes after the drawing is opened, so the defaults under the styles are
        // those of its own header.
        sync_dimension_variables(2);
        int compared = 0;
        ads_name name{};
        // The walk begins with a null name and then passes the last name both as the place to go
        // on from and as the place for the next one.
        for (int found = ads_entnext(nullptr, name); found == RTNORM; found = ads_entnext(name, name)) {
            const host::ObjectId id = db.from_name(name);
            if (db.type(id) != "DIMENSION") continue;
            // A dimension naming no style is read as the reader does.
            const std::string style = host::dxf::first_value(db.tags(id), 3).value_or("*UNNAMED");
            // Release-12 drawings use flavour 12 and later ones 13, which also decides how
            // "*UNNAMED" is taken.
            const std::int32_t index =
                add_record(db.handle(id).c_str(), EntityKind::DIMENSION, 0, release == 12 ? 12 : 13);
            // The result is not tested: a style that does not load leaves the header defaults in
            // place, and the comparison with the host judges those too.
            load_dimension_style(index, style.c_str());
            const List list = with_acad_data(db.handle(id).c_str());
            // A dimension without extended data has no overrides and is compared with the values
            // of its style alone.
            if (const resbuf* data = extended_data(list)) read_dimstyle_overrides(data, index);

            const DimensionVariables& ours = *dimension_variables(index);
            const host::DimensionVariables host_side = host::dimension_variables(db, id);
            const std::string where = std::string(file) + " " + db.handle(id);
            // Reals are compared within 1e-9 and the integers below exactly; the position in the
            // table is printed because the pairs carry no names.
            const std::pair<double, double> reals[] = {
                {ours.DIMSCALE, host_side.scale}, {ours.DIMASZ, host_side.asz},   {ours.DIMEXO, host_side.exo},
                {ours.DIMEXE, host_side.exe},     {ours.DIMGAP, host_side.gap},   {ours.DIMTXT, host_side.txt},
                {ours.DIMTSZ, host_side.tsz},     {ours.DIMLFAC, host_side.lfac}, {ours.DIMTVP, host_side.tvp},
                {ours.DIMTFAC, host_side.tfac},   {ours.DIMTP, host_side.tp},     {ours.DIMTM, host_side.tm},
                {ours.DIMALTF, host_side.altf}};
            for (std::size_t i = 0; i < std::size(reals); ++i)
                EXPECT_NEAR(reals[i].first, reals[i].second, 1e-9) << where << " real " << i;
            const std::pair<std::int32_t, int> wholes[] = {
                {ours.DIMTIH, host_side.tih},   {ours.DIMTOH, host_side.toh},   {ours.DIMSE1, host_side.se1},
                {ours.DIMSE2, host_side.se2},   {ours.DIMTOL, host_side.tol},   {ours.DIMLIM, host_side.lim},
                {ours.DIMALT, host_side.alt},   {ours.DIMALTD, host_side.altd}, {ours.DIMSAH, host_side.sah},
                {ours.DIMSOXD, host_side.soxd}, {ours.DIMCLRD, host_side.clrd}, {ours.DIMCLRE, host_side.clre},
                {ours.DIMCLRT, host_side.clrt}};
            for (std::size_t i = 0; i < std::size(wholes); ++i)
                EXPECT_EQ(wholes[i].first, wholes[i].second) << where << " integer " << i;
            // The module's texts may be unset where the host holds an empty one, so both count as
            // "".
            EXPECT_EQ(ours.DIMPOST.value_or(""), host_side.post) << where;
            EXPECT_EQ(ours.DIMBLK.value_or(""), host_side.blk) << where;
            EXPECT_EQ(ours.DIMBLK1.value_or(""), host_side.blk1) << where;
            EXPECT_EQ(ours.DIMBLK2.value_or(""), host_side.blk2) << where;
            ++compared;
        }
        // A drawing in which the walk met no dimension would otherwise pass without a single
        // comparison.
        EXPECT_GT(compared, 0) << file;
        // The model's state is cleared so that the records of one drawing do not reach the next.
        reset_model_state();
    }
}

}  // namespace
}  // namespace kv::test
