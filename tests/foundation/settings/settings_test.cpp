// The settings file: the reader's rules and clamps, the writer's exact text,
// the one record of active tolerances, and the developer access words.
#include "foundation/settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/console_output.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/layers.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/options_timing.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host_files.h"
#include "host_registry.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Feeds the settings reader exact file bytes and checks what it leaves in the active settings, in
// the geometry tolerance record and on the print sink, then checks the writer by taking its file
// back as text. Most tests follow one path: write_file() puts bytes at kFile, read_settings_file()
// parses and applies them, and the expectations look at settings_state() and
// geometry_tolerances(). The round trip tests go on to write, read again and compare. Settings,
// tolerances, layers and search paths outlive a single test, so the fixture resets them on both
// sides of each one.
constexpr const char* kFile = "C:\\KORA\\kvset.dat";

// Tests name host paths under C:\KORA, while the module home is a temporary directory owned by the
// fixture.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_search_paths();
        reset_geometry_tolerances();
        reset_layers();
        reset_options_timing();
        reset_settings_state();
    }
    void TearDown() override {
        reset_settings_state();
        reset_layers();
        reset_options_timing();
        reset_geometry_tolerances();
        reset_search_paths();
    }
    // The ASSERT leaves only this helper: on a failed write the calling test is marked failed but
    // still runs on.
    static void write_file(const char* path, const std::string& bytes) {
        ASSERT_TRUE(kvtest::write_host_file(path, bytes));
    }
    static std::string read_file(const char* path) { return kvtest::read_host_file(path); }

    // As a member it exists before SetUp() asks for its path and is destroyed after TearDown() has
    // run.
    kvtest::TempDir root_{"SettingsTest"};
};

TEST_F(SettingsTest, ReaderRulesAndClamps) {
    struct Case {
        const char* file;
        std::int32_t assoc_flag;
        double lo, up, angle;
    };
    // Columns after the text are the flag, the lower and upper length tolerances and the angle in
    // degrees. A lower tolerance of 1e-12 is raised to 1e-8, and an upper one of 1e-9 below a
    // lower one of 1e-6 is raised to 1e-6. A key and its value may stand on different lines. The
    // wrong version or first word leaves the defaults in force, while DASET is accepted like
    // KVSET. A "$" ends a comment, so the words after it count.
    const Case cases[] = {
        {"KVSET 1\nUP_LENGTH_TOL 0.001\n", 1, 1e-6, 0.001, 1.0},
        {"KVSET 1\nLO_LENGTH_TOL 1e-12\n", 1, 1e-8, 1e-6, 1.0},
        {"KVSET 1\nUP_LENGTH_TOL 1e-9\nLO_LENGTH_TOL 1e-6\n", 1, 1e-6, 1e-6, 1.0},
        {"DASET 1\n  ASSOC_FLAG\n\n 0 ANGLE_TOL 2.5", 0, 1e-6, 1e-6, 2.5},
        {"KVSET 2\nASSOC_FLAG 0\n", 1, 1e-6, 1e-6, 1.0},
        {"OTHER 1\nASSOC_FLAG 0\n", 1, 1e-6, 1e-6, 1.0},
        {"", 1, 1e-6, 1e-6, 1.0},
        {"KVSET 1\n// a $ ASSOC_FLAG 0\nLOOP_THRU_VIEW_PORTS 3 UNKNOWN ASSOC_FLAG\n", 0, 1e-6, 1e-6, 1.0},
        {"KVSET 1\n// a $ASSOC_FLAG 0\n", 0, 1e-6, 1e-6, 1.0},
        // A bare comment mark ends at its line end: the next line is read.
        {"KVSET 1\n//\nASSOC_FLAG 0\n", 0, 1e-6, 1e-6, 1.0},
        {"KVSET 1\r\n//\r\nASSOC_FLAG 0\r\n", 0, 1e-6, 1e-6, 1.0},
    };
    for (const auto& c : cases) {
        // The tolerance record is not reset here, so the KVSET 2 case, which follows the one with
        // 2.5 degrees, also proves that the defaults get back into that record.
        reset_settings_state();
        write_file(kFile, c.file);
        read_settings_file();
        const auto& s = settings_state();
        EXPECT_EQ(s.active.switches.assoc_flag, c.assoc_flag) << c.file;
        EXPECT_DOUBLE_EQ(geometry_tolerances().lo_length, c.lo) << c.file;
        EXPECT_DOUBLE_EQ(geometry_tolerances().up_length, c.up) << c.file;
        EXPECT_DOUBLE_EQ(s.active.angle_tol, c.angle) << c.file;
        // The setting is kept in degrees and the record holds its sine, so 1 degree becomes about
        // 0.01745.
        EXPECT_NEAR(geometry_tolerances().angle_sine, std::sin(c.angle * M_PI / 180.0), 1e-15) << c.file;
    }
}

TEST_F(SettingsTest, CommentsCentreLinesAndConstraints) {
    // CENTER is given twice on one line and must be listed once, which puts DASHDOT in second
    // place.
    write_file(kFile,
               "KVSET 1\n// keep me\n// a $ ASSOC_FLAG 0\nCENTER_LINE CENTER CENTER_LINE CENTER\n"
               "CENTER_LINE DASHDOT\nCONSTRAINT 3 0\nCONSTRAINT 4\n");
    read_settings_file();
    const auto& s = settings_state();
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(s.comments.size(), 2u);
    EXPECT_EQ(s.comments[0], "keep me");
    // One blank after the comment mark is dropped, but the blank before the "$" belongs to the
    // text.
    EXPECT_EQ(s.comments[1], "a ");
    EXPECT_EQ(s.active.switches.assoc_flag, 0);
    char name[64];
    // Positions count from 1, and a return of 0 marks the end of the list. The ASSERT stops the
    // test before an unfilled name is compared.
    ASSERT_EQ(centerline_type_at(1, name), 1);
    EXPECT_STREQ(name, "CENTER");
    ASSERT_EQ(centerline_type_at(2, name), 1);
    EXPECT_STREQ(name, "DASHDOT");
    EXPECT_EQ(centerline_type_at(3, name), 0);
    EXPECT_EQ(option_enabled(3), 0);
}

TEST_F(SettingsTest, CommentsAreCutButNoneIsDropped) {
    // The first comment has 130 characters and must come back as its first 100. The ASSOC_DIMS on
    // the next line shows that the cut part does not disturb the reading after it.
    std::string file = "KVSET 1\n// " + std::string(130, 'x') + "\nASSOC_DIMS 0\n";
    for (int i = 0; i < 55; ++i) file += "// c" + std::to_string(i) + "\n";
    write_file(kFile, file);
    read_settings_file();
    const auto& s = settings_state();
    // The long comment plus c0 to c54 make 56, so the last one sits at index 55.
    ASSERT_EQ(s.comments.size(), 56u);
    EXPECT_EQ(s.comments[0], std::string(100, 'x'));
    EXPECT_EQ(s.comments[55], "c54");
    EXPECT_EQ(s.active.switches.assoc_dims, 0);
}

// A rewrite keeps every comment (past the 50th too, each still ended by a
// "$") and, after its own lines, each line whose first word it does not know,
// as it stands; what it writes reads back to the same file.
TEST_F(SettingsTest, RewriteKeepsEveryCommentAndTheLinesItDoesNotKnow) {
    std::string file = "KVSET 1\r\n";
    for (int i = 1; i <= 61; ++i) file += "// note " + std::to_string(i) + "\r\n";
    // This covers the ways a word can be unknown. MY_KEY and OTHER_KEY open their lines, so those
    // lines are kept, leading blanks included. TRAILING follows a known key and its value, so it
    // is dropped on the rewrite. The line ends are mixed on purpose, as the writer must give plain
    // line feeds for both kinds.
    file += "// last $ BLOCK_FLAG 0\nMY_KEY 5\n  OTHER_KEY a b ASSOC_FLAG 0\r\nASSOC_DIMS 0 TRAILING words\n";
    write_file(kFile, file);
    read_settings_file();
    EXPECT_EQ(settings_state().active.switches.block_flag, 0);
    EXPECT_EQ(settings_state().active.switches.assoc_dims, 0);
    // The rest of a kept line is not read: its ASSOC_FLAG is another
    // version's business.
    EXPECT_EQ(settings_state().active.switches.assoc_flag, 1);
    ASSERT_TRUE(write_settings_file());
    const std::string written = read_file(kFile);

    std::string comments;
    for (int i = 1; i <= 61; ++i) comments += "// note " + std::to_string(i) + "\n";
    comments += "// last \n";
    // The 8 is the length of "KVSET 1" with its line feed. The last comment keeps the blank that
    // stood before its "$", and BLOCK_FLAG is not carried along in it.
    EXPECT_EQ(written.substr(0, 8 + comments.size()), "KVSET 1\n" + comments);
    // CONSTRAINT lines are the last the writer makes itself, and no kept line holds that word, so
    // the text after the last of them is exactly the kept lines.
    const std::size_t own_end = written.rfind("CONSTRAINT");
    ASSERT_NE(own_end, std::string::npos);
    EXPECT_EQ(written.substr(written.find('\n', own_end) + 1), "MY_KEY 5\n  OTHER_KEY a b ASSOC_FLAG 0\n");
    EXPECT_EQ(written.find("TRAILING"), std::string::npos);

    // A second pass must change nothing, otherwise comments or kept lines would grow or shrink
    // with each save.
    read_settings_file();
    ASSERT_TRUE(write_settings_file());
    EXPECT_EQ(read_file(kFile), written);
}

// Values a setting cannot take are refused where they are read, with the
// key and the line, and the setting keeps its value: the file reads as if
// the line were not there.
TEST_F(SettingsTest, ValuesOutsideTheirRangeAreRefusedWithTheirKey) {
    struct Case {
        const char* line;
        const char* report;
    };
    // Each report repeats the value as it was typed. 1e999 overflows to infinity and fails as not
    // finite, while 1e308 is still finite and fails on the range. The sizes have a separate
    // message for each side: below 0 and above 99999.99999999, which is 14 characters and so just
    // fills the writer's value column.
    const Case cases[] = {
        {"LO_LENGTH_TOL nan", "LO_LENGTH_TOL nan refused: requires a finite value."},
        {"UP_LENGTH_TOL inf", "UP_LENGTH_TOL inf refused: requires a finite value."},
        {"UP_LENGTH_TOL 1e999", "UP_LENGTH_TOL 1e999 refused: requires a finite value."},
        {"ANGLE_TOL -inf", "ANGLE_TOL -inf refused: requires a finite value."},
        {"ANGLE_TOL 200", "ANGLE_TOL 200 refused: requires an angle from 0.00000001 to 45.00000000 degrees."},
        {"ANGLE_TOL 45.1", "ANGLE_TOL 45.1 refused: requires an angle from 0.00000001 to 45.00000000 degrees."},
        {"ANGLE_TOL 0", "ANGLE_TOL 0 refused: requires an angle from 0.00000001 to 45.00000000 degrees."},
        {"UP_LENGTH_TOL 1e308", "UP_LENGTH_TOL 1e308 refused: requires a length from 0 to 1.00000000."},
        {"LO_LENGTH_TOL 1e300", "LO_LENGTH_TOL 1e300 refused: requires a length from 0 to 1.00000000."},
        {"UP_LENGTH_TOL 1.0000001", "UP_LENGTH_TOL 1.0000001 refused: requires a length from 0 to 1.00000000."},
        {"KV_DRAFT_SCALE 1e300", "KV_DRAFT_SCALE 1e300 refused: requires a value from 0 to 99999.99999999."},
        {"TEXT_SIZE 100000", "TEXT_SIZE 100000 refused: requires a value from 0 to 99999.99999999."},
        {"PART_ORIGIN_SIZE -1e308", "PART_ORIGIN_SIZE -1e308 refused: requires a value of 0 or more."},
        {"KV_DRAFT_SCALE -2", "KV_DRAFT_SCALE -2 refused: requires a value of 0 or more."},
        {"ASSOC_FLAG 99999999999", "ASSOC_FLAG 99999999999 refused: requires 0 or 1."},
        {"BLOCK_FLAG 7", "BLOCK_FLAG 7 refused: requires 0 or 1."},
        {"KVORIG_FLAGS -1", "KVORIG_FLAGS -1 refused: requires 0 or 1."},
        {"CONSTRAINT -999 7", "CONSTRAINT -999 7 refused: requires 0 or 1."},
    };
    const std::string before = "KVSET 1\nLO_LENGTH_TOL 0.0001\nUP_LENGTH_TOL 0.001\n";
    const std::string after = "TEXT_SIZE 0.5\n";
    write_file(kFile, before + after);
    read_settings_file();
    // The text for the same file without the tried line is the measure for each case below.
    const std::string clean = settings_file_text();
    for (const auto& c : cases) {
        std::string printed;
        // The sink holds a reference to the local string, so it has to be taken out again before
        // that string goes out of scope.
        set_print_sink([&printed](std::string_view text) { printed += text; });
        write_file(kFile, before + c.line + "\n" + after);
        read_settings_file();
        set_print_sink({});
        EXPECT_EQ(printed, std::string("kvset.dat:4: ") + c.report + "\n") << c.line;
        EXPECT_EQ(settings_file_text(), clean) << c.line;
        EXPECT_TRUE(std::isfinite(geometry_tolerances().up_length)) << c.line;
    }
}

// The writer's text for the defaults with one comment and one centre-line
// linetype, derived by hand from the file layout: keys padded to 17 columns,
// values 14 wide with 8 decimals.
TEST_F(SettingsTest, WriterTextIsExact) {
    write_file(kFile, "KVSET 1\n// keep me\nCENTER_LINE CENTER\nANGLE_TOL 30\n");
    read_settings_file();
    set_option(-10, 0);
    write_settings_file();
    // LO_LENGTH_TOL has 13 characters, so 4 blanks pad it to 17, and 4 more bring the 10
    // characters of 0.00000100 to 14, which gives the 8 blanks seen here.
    std::string expected =
        "KVSET 1\n"
        "// keep me\n"
        "ASSOC_FLAG 1\n"
        "ASSOC_DIMS 1\n"
        "BLOCK_FLAG 1\n"
        "POLYL_FLAG 1\n"
        "USER_TEXT_FLAG 0\n"
        "USE_AUTOCAD_VARIABLES 0\n"
        "LO_LENGTH_TOL        0.00000100\n"
        "UP_LENGTH_TOL        0.00000100\n"
        "ANGLE_TOL           30.00000000\n"
        "PART_ORIGIN_SIZE     0.10000000\n"
        "TEXT_SIZE            0.15000000\n"
        "KV_DRAFT_SCALE       1.00000000\n"
        "CENTER_LINE CENTER\n"
        "KVORIG_FLAGS 1\n";
    const std::string written = read_file(kFile);
    // Without this check, a shorter text would make the later substr() at expected.size() throw.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(written.substr(0, expected.size()), expected);
    // Then one CONSTRAINT line per listed option, and nothing else.
    std::string rest = written.substr(expected.size());
    // The index is the cursor: each call moves it to the next listed option and fills in the
    // value, until the call returns 0.
    int index = 0, value = 0;
    while (next_listed_option(index, value) != 0) {
        const std::string line = "CONSTRAINT " + std::to_string(index) + " " + std::to_string(value) + "\n";
        // Stops at the first mismatch, so that erase() only removes text that has been compared.
        ASSERT_EQ(rest.substr(0, line.size()), line);
        rest.erase(0, line.size());
    }
    EXPECT_EQ(rest, "");

    // What was written reads back to the same settings.
    const double sine = geometry_tolerances().angle_sine;
    read_settings_file();
    EXPECT_NEAR(geometry_tolerances().angle_sine, sine, 1e-9);
    // Reading must leave the file as it was written.
    EXPECT_EQ(read_file(kFile), written);
}

// The general geometry tolerance follows the lower length tolerance, 0.0001 here, not the upper
// one. All three values in the file differ from the defaults, and settings_differ() has to report
// that.
TEST_F(SettingsTest, ApplyReachesTheOneToleranceRecord) {
    write_file(kFile, "KVSET 1\nLO_LENGTH_TOL 0.0001\nUP_LENGTH_TOL 0.01\nANGLE_TOL 5\n");
    read_settings_file();
    const GeometryTolerances& tol = geometry_tolerances();
    EXPECT_DOUBLE_EQ(tol.lo_length, 0.0001);
    EXPECT_DOUBLE_EQ(tol.up_length, 0.01);
    EXPECT_DOUBLE_EQ(tol.geometry_tolerance, 0.0001);
    EXPECT_NEAR(tol.angle_sine, std::sin(5 * M_PI / 180.0), 1e-15);
    EXPECT_EQ(settings_differ(), 1);
}

TEST_F(SettingsTest, AccessWordsComeFromTheirFileAndAreWiped) {
    struct Case {
        const char* answer;
        int accepted;
    };
    write_file("C:\\KORA\\kvaccess.dat", "sixlet fivel\n");
    // Only a whole word in the same case is accepted. An answer one letter short, one letter too
    // long or empty is refused.
    const Case cases[] = {{"sixlet", 1},  {"fivel", 1}, {"Sixlet", 0}, {"sixle", 0},
                          {"sixlett", 0}, {"", 0},      {"five", 0}};
    for (const auto& c : cases) {
        // The check empties the string it is given, whether or not it accepts it, so each case
        // passes a copy and keeps its own text for the message.
        std::string answer = c.answer;
        EXPECT_EQ(check_access_answer(answer), c.accepted) << c.answer;
        EXPECT_TRUE(answer.empty()) << c.answer;
    }
}

}  // namespace
}  // namespace kv
