// A record's own dimension variables: made from the captured defaults by
// release and dimension kind, the units format taken by kind, the accessors
// and their fallbacks, the sending of only what differs, and the block's
// texts released with the record.
#include "dimensions/styles/dimension_variables.h"

#include <optional>
#include <string>

#include "foundation/core/memory.h"
#include "style_fixture.h"

namespace kv::test {
namespace {

// Checks what a dimension record holds at each stage of its life. The tests set host variables,
// capture them with sync_dimension_variables, and only then call add_record, which builds the
// record's block from the captured values. From there they edit single fields by group code, read
// them through the accessors, send them to the host or release them. SetUp opens a release 14
// session with nothing captured, and a test that needs another drawing or release calls start
// again. Capture has to come before add_record, since a new record is filled from the capture.
class RecordVariables : public StyleTest {
protected:
    void SetUp() override { start(drawing("AC1015"), "14.0", 14); }
};

// In release 12 an angular record takes AUNITS and AUPREC and a linear one LUNITS and LUPREC, so
// type 2 gives 1 and 3 while type 0 gives 4 and 5. In release 14 only the units format depends on
// the kind, and both kinds take their decimals from DIMDEC, 7. Type 133 is 128 + 5, so the flag
// bit above the kind must not stop it from counting as angular.
TEST_F(RecordVariables, NewRecordTakesUnitsAndDecimalsByReleaseAndKind) {
    struct Case {
        const char* host_release;
        const char* version;
        int release;
        std::int32_t type;
        std::int32_t units_format;
        std::int32_t dimdec;
    };
    // AUNITS 1, AUPREC 3, LUNITS 4, LUPREC 5, DIMAUNIT 2, DIMUNIT 6, DIMDEC 7.
    const Case cases[] = {
        {"12", "AC1009", 12, 2, 1, 3},
        {"12", "AC1009", 12, 0, 4, 5},
        {"14.0", "AC1015", 14, 133, 2, 7},
        {"14.0", "AC1015", 14, 1, 6, 7},
    };
    for (const Case& c : cases) {
        // Each case needs its own session, because the drawing version and the host release decide
        // which variables are captured.
        start(drawing(c.version), c.host_release, c.release);
        for (auto [name, value] : {std::pair{"AUNITS", 1},
                                   {"AUPREC", 3},
                                   {"LUNITS", 4},
                                   {"LUPREC", 5},
                                   {"DIMAUNIT", 2},
                                   {"DIMUNIT", 6},
                                   {"DIMDEC", 7}})
            put_short(name, static_cast<short>(value));
        sync_dimension_variables(2);
        const std::int32_t index = add_record("", EntityKind::DIMENSION, c.type);
        EXPECT_EQ(dimension_units_format(index), c.units_format) << c.release << " type " << c.type;
        EXPECT_EQ(dimension_variables(index)->DIMDEC, c.dimdec) << c.release << " type " << c.type;
        // The module-wide defaults follow the same release rule as the records: AUNITS and LUNITS
        // in release 12, DIMAUNIT and DIMUNIT in release 14.
        EXPECT_EQ(default_angular_units(), c.release == 12 ? 1 : 2);
        EXPECT_EQ(default_linear_units(), c.release == 12 ? 4 : 6);
    }
}

TEST_F(RecordVariables, NewRecordTakesEachCapturedValueIntoItsOwnField) {
    // Every variable a new record takes gets a value of its own, so that a
    // field filled from another variable's row shows.
    struct Whole {
        const char* name;
        std::int32_t DimensionVariables::*field;
    };
    struct Real {
        const char* name;
        double DimensionVariables::*field;
    };
    struct Text {
        const char* name;
        std::optional<std::string> DimensionVariables::*field;
    };
    using V = DimensionVariables;
    // The order of the rows matters: values are handed out by position and checked by position.
    // DIMTOL gets 1 and DIMDEC, the eighteenth row, gets 18.
    const Whole wholes[] = {
        {"DIMTOL", &V::DIMTOL},   {"DIMLIM", &V::DIMLIM},   {"DIMTIH", &V::DIMTIH},   {"DIMTOH", &V::DIMTOH},
        {"DIMSE1", &V::DIMSE1},   {"DIMSE2", &V::DIMSE2},   {"DIMTAD", &V::DIMTAD},   {"DIMZIN", &V::DIMZIN},
        {"DIMALT", &V::DIMALT},   {"DIMALTD", &V::DIMALTD}, {"DIMTOFL", &V::DIMTOFL}, {"DIMSAH", &V::DIMSAH},
        {"DIMTIX", &V::DIMTIX},   {"DIMSOXD", &V::DIMSOXD}, {"DIMCLRD", &V::DIMCLRD}, {"DIMCLRE", &V::DIMCLRE},
        {"DIMCLRT", &V::DIMCLRT}, {"DIMDEC", &V::DIMDEC},
    };
    const Real reals[] = {
        {"DIMSCALE", &V::DIMSCALE}, {"DIMASZ", &V::DIMASZ},   {"DIMEXO", &V::DIMEXO}, {"DIMDLI", &V::DIMDLI},
        {"DIMEXE", &V::DIMEXE},     {"DIMRND", &V::DIMRND},   {"DIMDLE", &V::DIMDLE}, {"DIMTP", &V::DIMTP},
        {"DIMTM", &V::DIMTM},       {"DIMTXT", &V::DIMTXT},   {"DIMCEN", &V::DIMCEN}, {"DIMTSZ", &V::DIMTSZ},
        {"DIMALTF", &V::DIMALTF},   {"DIMLFAC", &V::DIMLFAC}, {"DIMTVP", &V::DIMTVP}, {"DIMTFAC", &V::DIMTFAC},
        {"DIMGAP", &V::DIMGAP},
    };
    const Text texts[] = {
        {"DIMPOST", &V::DIMPOST}, {"DIMAPOST", &V::DIMAPOST}, {"DIMBLK", &V::DIMBLK},     {"DIMBLK1", &V::DIMBLK1},
        {"DIMBLK2", &V::DIMBLK2}, {"DIMSTYLE", &V::DIMSTYLE}, {"DIMTXSTY", &V::DIMTXSTY},
    };
    short next_whole = 1;
    for (const Whole& w : wholes) put_short(w.name, next_whole++);
    double next_real = 1.25;
    // The increment comes before the value is used, so DIMSCALE gets 2.25 and DIMGAP, the
    // seventeenth row, 18.25. These quarters are exact in binary, which lets the check below
    // compare with EXPECT_EQ.
    for (const Real& r : reals) put_real(r.name, next_real += 1.0);
    for (const Text& t : texts) put_text(t.name, (std::string("v-") + t.name).c_str());
    // 40 and 41 lie outside the 1 to 18 given to the whole variables, so a units format read from
    // a wrong row would show.
    put_short("DIMUNIT", 40);
    put_short("DIMAUNIT", 41);
    sync_dimension_variables(2);

    // One linear and one angular type: everything but units_format must come out the same for
    // both.
    for (const std::int32_t type : {0, 2}) {
        const std::int32_t index = add_record("", EntityKind::DIMENSION, type);
        const DimensionVariables& v = *dimension_variables(index);
        short whole = 1;
        for (const Whole& w : wholes) EXPECT_EQ(v.*(w.field), whole++) << w.name << " type " << type;
        double real = 1.25;
        for (const Real& r : reals) EXPECT_EQ(v.*(r.field), real += 1.0) << r.name << " type " << type;
        for (const Text& t : texts) EXPECT_EQ(v.*(t.field), std::string("v-") + t.name) << t.name << " type " << type;
        EXPECT_EQ(v.units_format, type == 2 ? 41 : 40) << "type " << type;
        // Neither field has a row in the tables above; a new record starts them at zero.
        EXPECT_EQ(v.oblique, 0.0);
        EXPECT_EQ(v.excluded, 0);
    }
}

// Both format codes are set on every record, 270 to 3 and 275 to 4, so the result shows which one
// was read. Only the angular record reads 275; type 128 has no kind bits set and counts as linear,
// and the leader reads 270 as well.
TEST_F(RecordVariables, UnitsFormatCodeFollowsTheDimensionKind) {
    const std::int32_t angular = add_record("", EntityKind::DIMENSION, 5);
    const std::int32_t linear = add_record("", EntityKind::DIMENSION, 128);
    const std::int32_t leader = add_record("", EntityKind::LEADER, -1);
    for (std::int32_t index : {angular, linear, leader}) {
        set_dimvar_int(0, index, 270, 3);
        set_dimvar_int(0, index, 275, 4);
        set_dimvar_real(0, index, 144, 2.5);
    }
    EXPECT_EQ(dimension_units_format(angular), 4);
    EXPECT_EQ(dimension_units_format(linear), 3);
    EXPECT_EQ(dimension_units_format(leader), 3);
    // An angle is not scaled by a length factor, so the 2.5 stored under 144 is passed over and
    // 1.0 comes back.
    EXPECT_EQ(dimension_dimlfac(angular), 1.0);
    EXPECT_EQ(dimension_dimlfac(linear), 2.5);
}

TEST_F(RecordVariables, AccessorsFallBackOnTheCurrentDimensionThenTheCapturedDefaults) {
    // Before any capture: the values at load.
    EXPECT_EQ(current_dimgap_scaled(), 0.09);
    EXPECT_EQ(current_dimtxt_scaled(), 0.18);
    EXPECT_EQ(default_linear_units(), -1);
    EXPECT_EQ(dimension_units_format(7), -1);

    put_real("DIMSCALE", 2.0);
    put_real("DIMLFAC", 0.5);
    sync_dimension_variables(2);
    // No record has index 99 and no dimension is current, so the captured gap and scale are used.
    EXPECT_EQ(dimension_dimgap_scaled(99), 0.09 * 2.0);
    EXPECT_EQ(dimension_dimlfac(99), 0.5);
    EXPECT_EQ(unit_services().current_dimlfac(), 0.5);

    const std::int32_t index = add_record("");
    set_dimvar_real(0, index, 40, 3.0);   // DIMSCALE
    set_dimvar_real(0, index, 42, 0.1);   // DIMEXO
    set_dimvar_real(0, index, 144, 4.0);  // DIMLFAC
    set_current_dimension(index);
    // Size and scale both come from the current record, 0.1 * 3.0. That product is not exactly 0.3
    // in binary, hence the comparison as doubles.
    EXPECT_DOUBLE_EQ(current_dimexo_scaled(), 0.3);
    EXPECT_DOUBLE_EQ(dimension_dimexo_scaled(0), 0.3);  // the current dimension's
    EXPECT_EQ(unit_services().current_dimlfac(), 4.0);
    EXPECT_EQ(dimension_dimscale(index), 3.0);
    // Unlike the scaled size above, the plain scale for index 0 skips the current dimension, whose
    // DIMSCALE is 3.0, and gives the captured 2.0.
    EXPECT_EQ(dimension_dimscale(0), 2.0);
    set_current_dimension(0);
    EXPECT_DOUBLE_EQ(current_dimexo_scaled(), 0.0625 * 2.0);
}

TEST_F(RecordVariables, SendingSetsOnlyWhatDiffersAfterTheStyle) {
    // The plain drawing leaves out the header DIMASZ and DIMCEN that differ from STANDARD. With
    // them, restoring the style would change both and they would be sent as differences too.
    start(drawing("AC1015", true), "14.0", 14);
    sync_dimension_variables(2);
    const std::int32_t index = add_record("");
    set_dimvar_real(0, index, 41, host::sysvar_real("DIMASZ") + 1e-7);  // within the tolerance
    set_dimvar_real(0, index, 140, 0.5);
    set_dimvar_int(0, index, 77, 1);
    set_dimvar_string(0, index, 3, "<> mm");
    // Empties the logs of what the setup wrote, so that they hold only what the sending does.
    clear_logs();
    dimvars_action(3, index);
    EXPECT_EQ(commands(), Lines{"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""});
    EXPECT_EQ(sets(), (Lines{"DIMTAD", "DIMPOST", "DIMTXT"}));
    EXPECT_EQ(ADS_tools_getvar_string("DIMPOST"), "<> mm");

    // A record whose style text was lost takes the style of the command's start.
    set_dimvar_string(0, index, 2, nullptr);
    EXPECT_FALSE(dimension_variables(index)->DIMSTYLE.has_value());
    clear_logs();
    dimvars_action(3, index);
    EXPECT_EQ(commands(), Lines{"_.DIMSTYLE \"_RESTORE\" \"STANDARD\""});
    EXPECT_EQ(sets(), (Lines{"DIMTAD", "DIMPOST", "DIMTXT"}));  // the style restore reset them
}

TEST_F(RecordVariables, BlockIsReleasedWithItsRecordAndAFailedOneLeavesTheFallbacks) {
    sync_dimension_variables(2);
    // Counted after the capture, so that blocks the capture itself may hold belong to the
    // baseline.
    const std::int64_t live = mem_live_blocks();
    const std::int32_t index = add_record("");
    set_dimvar_string(0, index, 5, "a block name long enough to live on the heap");
    exclude_dimension(index);
    EXPECT_EQ(dimension_variables(index)->excluded, 1);
    EXPECT_EQ(dimvars_action(1, index), 1);  // made again: kept, reset from the defaults
    EXPECT_EQ(dimension_variables(index)->excluded, 0);
    reset_model_state();
    EXPECT_EQ(mem_live_blocks(), live);

    // Refuses this one allocation site and lets the others through, so the entity record is made
    // while its variables block is not.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 1020; });
    // Added directly because add_record expects the block to be made and would fail the test here.
    const std::int32_t refused = add_entity(EntityName{});
    EXPECT_EQ(dimvars_action(1, refused), 0);
    EXPECT_EQ(dimension_variables(refused), nullptr);
    // Without a block the units format is -1, while the arrow size still falls back on the
    // default.
    EXPECT_EQ(dimension_units_format(refused), -1);
    EXPECT_EQ(dimension_dimasz(refused), default_dimasz());
    mem_set_refusal({});
    reset_memory();
}

}  // namespace
}  // namespace kv::test
