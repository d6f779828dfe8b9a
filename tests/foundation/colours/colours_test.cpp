// The display colours: the reader's rules for kvcolor.dat, the writer's exact
// text, the defaults chosen by the background (acad.ini and the profile's
// registry value), slot 9 and the rewrite of a file of another version.
#include "foundation/colours/colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ads_sysvars.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "host/files/path_map.h"
#include "host/sysvars/sysvar_table.h"
#include "host_files.h"
#include "host_registry.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Runs the colour module against a host whose files, system variables and registry the fixture
// prepares, and compares two copies of its state. The loader and the defaults fill the table; a
// load or apply_colours makes the table's values active; the writer writes the active ones. So a
// change to the table shows in the file only after it is applied. The background tests supply an
// acad.ini or a registry value and check which of the two picks the dark or the light scheme.
void write_file(const char* path, const std::string& bytes) {
    // A failed ASSERT leaves only this helper, so the calling test still goes on with the file
    // missing.
    ASSERT_TRUE(kvtest::write_host_file(path, bytes)) << path;
}
std::string read_file(const char* path) { return kvtest::read_host_file(path); }

using Slots = std::array<int, kColourSlots>;

constexpr const char* kFile = "C:\\KORA\\kvcolor.dat";
constexpr const char* kIni = "C:\\ACAD\\acad.ini";
// The index is the slot number. The two schemes differ in slots 0, 2 and 4 only (4/5, 164/250,
// 3/1), so a wrong choice of background shows in those three.
constexpr Slots kDark = {4, 132, 164, 6, 3, 32, 9, 1, 6, 0, 32};
constexpr Slots kLight = {5, 132, 250, 6, 1, 32, 9, 1, 6, 0, 32};
// The text of kDark as the writer gives it: a header, then one "slot colour" line for each slot.
// It must change together with kDark.
constexpr const char* kDarkFile = "COLOR 1\n0 4\n1 132\n2 164\n3 6\n4 3\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n";
constexpr const char* kLightFile = "COLOR 1\n0 5\n1 132\n2 250\n3 6\n4 1\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n";

Slots table_slots() {
    Slots out{};
    for (int i = 0; i < kColourSlots; ++i) out[i] = colour_table().slot[i];
    return out;
}

Slots active_slots() {
    Slots out{};
    for (int i = 0; i < kColourSlots; ++i) out[i] = active_colour(i);
    return out;
}

// Works on a copy, so calls can be nested and kDark stays as it is. The slot is not checked and
// must lie within the array.
Slots with(Slots slots, int slot, int colour) {
    slots[slot] = colour;
    return slots;
}

class ColoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        // The host takes its session variables from the drawing on the first
        // query; let that happen before the test sets its own.
        resbuf first{};
        // ads_getvar gives a string result in memory the caller has to free. The type is tested
        // first because resval is a union and holds a string pointer only for RTSTR.
        if (ads_getvar("ACADVER", &first) == RTNORM && first.restype == RTSTR) std::free(first.resval.rstring);
        set_release("14.0");
        host_mkdir("C:\\ACAD");
        host::set_support_path({});
        reset_search_paths();
        reset_colour_state();
    }
    // These settings live outside the fixture object, so without this a support path or a release
    // would reach the next test.
    void TearDown() override {
        host::set_support_path({});
        reset_colour_state();
        reset_search_paths();
        reset_host_release();
        host::sysvars_reset();
    }
    static void set_release(const char* acadver) {
        host::sysvar_put("ACADVER", host::VarValue::of_string(acadver));
        host::sysvar_put("PLATFORM", host::VarValue::of_string("Microsoft Windows NT Version 4.00 (x86)"));
        // Has to follow the two puts: the release is then worked out again from the new values,
        // which lets one test go through several releases.
        reset_host_release();
    }
    static bool file_exists(const char* path) {
        // Opened through the host's path mapping because the C: path is a host path, and for
        // reading, so that the probe cannot create the file it looks for.
        std::FILE* f = host_fopen(path, "rb");
        if (f != nullptr) std::fclose(f);
        return f != nullptr;
    }
    // An acad.ini on the host's support path.
    static void write_acad_ini(const std::string& bytes) {
        write_file(kIni, bytes);
        host::set_support_path({"C:\\ACAD"});
    }
    static void set_profile_background(const char* profile, std::uint32_t value) {
        const std::string path = std::string(acrxProductKey()) + "\\Profiles\\" + profile + "\\Drawing Window";
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The value packs three colour bytes: 16777215 is 255 + 255*256 + 255*65536, which is
        // white, and 0 is black.
        RegSetValueExA(key, "Background", 0, REG_DWORD, reinterpret_cast<const unsigned char*>(&value), sizeof value);
        RegCloseKey(key);
    }

    // As a member it is made before SetUp, which needs its path, and removed after TearDown.
    kvtest::TempDir root_{"ColoursTest"};
};

// The table already holds the dark scheme here while the active colours still hold their start
// values; the two agree only after a load or an apply.
TEST_F(ColoursTest, BeforeTheFirstLoadTheActiveColoursAreDrawColourCodes) {
    EXPECT_EQ(active_slots(), (Slots{-10, -12, -11, -7, -4, 32, 251, -3, -6, -1, -7}));
    EXPECT_EQ(table_slots(), kDark);
}

TEST_F(ColoursTest, WithoutAFileTheDarkSchemeIsUsedAndNothingIsWritten) {
    set_profile_background("<<Unnamed Profile>>", 16777215);  // a light background is not asked for
    load_colour_file();
    EXPECT_EQ(active_slots(), kDark);
    EXPECT_FALSE(file_exists(kFile));
}

TEST_F(ColoursTest, ReaderRules) {
    struct Case {
        const char* file;
        Slots expected;
    };
    // Pairs are read across blanks and line ends alike: "8 2 0\n\n  1  10 40" gives 8=2, 0=1 and
    // 10=40. A pair with an unknown slot is passed over and the reading goes on, while a word that
    // is no number ends it.
    const Case cases[] = {
        {"COLOR 1\n4 7\n", with(kDark, 4, 7)},
        {"COLOR 1\n", kDark},
        {"COLOR 1\n0 2\n3", with(kDark, 0, 2)},  // a slot without a colour keeps what it had
        {"COLOR 1\n9 5\n", kDark},               // slot 9 is always black
        {"COLOR 1\n11 5\n-1 7\n8 250\n", with(kDark, 8, 250)},
        {"COLOR 1   8 2 0\n\n  1  10 40", with(with(with(kDark, 8, 2), 0, 1), 10, 40)},
        {"COLOR 1\n0 2\nx 3 4\n5 6\n", with(kDark, 0, 2)},  // the reading ends where pairs stop
        {"COLORS 1\n6 7\n", with(kDark, 6, 7)},             // the word only has to begin with COLOR
        {"KVSET 1\n4 7\n", kDark},
        {"", kDark},
    };
    for (const auto& c : cases) {
        // Puts the dark table back, so that no case depends on the colours of the case before it.
        reset_colour_state();
        write_file(kFile, c.file);
        load_colour_file();
        EXPECT_EQ(active_slots(), c.expected) << c.file;
        EXPECT_EQ(table_slots(), c.expected) << c.file;
        EXPECT_EQ(read_file(kFile), c.file) << "a readable file is left as it is";
    }
}

TEST_F(ColoursTest, WriterWritesTwelveLinesFromTheActiveColours) {
    // Needed before the write: the active colours would otherwise still be the negative start
    // codes and not the dark scheme.
    load_colour_file();
    write_colour_file();
    EXPECT_EQ(read_file(kFile), kDarkFile);
    // The table alone does not reach the file: only the active colours do.
    colour_table().slot[kGeometryColour] = 77;
    write_colour_file();
    EXPECT_EQ(read_file(kFile), kDarkFile);
    apply_colours();
    write_colour_file();
    // 13 characters are the header with its line end (8) and "0 77" with its own (5).
    EXPECT_EQ(read_file(kFile).substr(0, 13), "COLOR 1\n0 77\n");
}

// Slots the table does not have (another version's) and the text from where
// the pairs stop are written back after the module's own eleven lines.
TEST_F(ColoursTest, TheLinesItDoesNotKnowAreKeptAfterItsOwn) {
    // Slot 0 is taken, the pairs for 11, -1 and 12 are set aside, and "//" ends the pairs. The "4
    // 5" behind it is therefore plain text and slot 4 keeps 3.
    write_file(kFile, "COLOR 1\n0 2\n11 40\n-1 7 12 9\n// mine: 4 5\n4 5\nfree text");
    load_colour_file();
    EXPECT_EQ(active_slots(), with(kDark, 0, 2));
    colour_table().slot[kRubberBandColour] = 1;
    apply_colours();
    ASSERT_TRUE(write_colour_file());
    const std::string written = read_file(kFile);
    EXPECT_EQ(written,
              "COLOR 1\n0 2\n1 132\n2 164\n3 6\n4 1\n5 32\n6 9\n7 1\n8 6\n9 0\n10 32\n"
              "11 40\n-1 7\n12 9\n// mine: 4 5\n4 5\nfree text\n");
    // A second round must give the same bytes: the kept lines are not doubled, and the "4 5" in
    // the kept text does not override the 1 now in slot 4.
    load_colour_file();
    EXPECT_EQ(active_slots(), with(with(kDark, 0, 2), 4, 1));
    ASSERT_TRUE(write_colour_file());
    EXPECT_EQ(read_file(kFile), written);
}

// Unlike a missing file, another version number makes the loader ask for the background and write.
// The old file's "0 1" is not taken over.
TEST_F(ColoursTest, AFileOfAnotherVersionIsReplacedByTheDefaultsForTheBackground) {
    set_profile_background("<<Unnamed Profile>>", 16777215);
    write_file(kFile, "COLOR 2\n0 1\n");
    load_colour_file();
    EXPECT_EQ(active_slots(), kLight);
    EXPECT_EQ(read_file(kFile), kLightFile);
}

TEST_F(ColoursTest, AcadIniDecidesTheBackgroundOnEachRelease) {
    struct Case {
        const char* release;
        const char* ini;
        int dark;
    };
    // The three parts are added up and the limit lies at half of 3*255 = 765: a sum of 382 is
    // still dark, 383 is light.
    const Case cases[] = {
        {"13_c4a", "[General]\nBackground=255 255 255\n", 0},
        {"13_c4a", "Background=0 0 0\n", 1},
        {"14.0", "Background=127 128 127\n", 1},  // sum 382
        {"14.0", "Background=127 128 128\n", 0},  // sum 383
        {"14.0", "Foreground=0 0 0\nBackground=200 200 200\n", 0},
        {"14.0", "Other=1\n", 1},                         // no key: dark
        {"14.0", "GraphicsBackground=255 255 255\n", 1},  // the release 12 key elsewhere
        {"12", "GraphicsBackground=255 255 255\n", 0},
        {"12", "Background=255 255 255\n", 1},
        {"15.0", "Background=255 255 255\n", 1},  // an unknown release searches nothing
    };
    for (const auto& c : cases) {
        set_release(c.release);
        write_acad_ini(c.ini);
        // The same answer is wanted both for a given path and for the file found through the
        // support path.
        EXPECT_EQ(acad_ini_background_is_dark(kIni), c.dark) << c.release << " " << c.ini;
        EXPECT_EQ(background_is_dark(), c.dark) << c.release << " " << c.ini;
    }
    // A missing file counts as dark here, whereas profile_background answers -1 for a missing
    // value.
    EXPECT_EQ(acad_ini_background_is_dark("C:\\ACAD\\missing.ini"), 1);
}

// The two sources disagree on purpose, black in the registry and white in acad.ini, so the 0 can
// only come from acad.ini.
TEST_F(ColoursTest, AcadIniIsAskedBeforeTheProfile) {
    set_profile_background("<<Unnamed Profile>>", 0);
    write_acad_ini("Background=255 255 255\n");
    EXPECT_EQ(background_is_dark(), 0);
}

TEST_F(ColoursTest, TheProfileValueDecidesWithoutAcadIni) {
    // -1 means no value was found; background_is_dark turns that into dark.
    EXPECT_EQ(profile_background(), -1);
    EXPECT_EQ(background_is_dark(), 1);

    set_profile_background("<<Unbenanntes Profil>>", 16777215);
    EXPECT_EQ(profile_background(), 0);
    EXPECT_EQ(background_is_dark(), 0);

    set_profile_background("<<Unnamed Profile>>", 0);  // the English name is asked first
    EXPECT_EQ(profile_background(), 1);
    EXPECT_EQ(background_is_dark(), 1);
}

TEST_F(ColoursTest, AProfileValueOfAnotherTypeCountsAsMissing) {
    const std::string path = std::string(acrxProductKey()) + "\\Profiles\\<<Unnamed Profile>>\\Drawing Window";
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The size 2 covers the digit and its closing null. Read as a number this text would be black
    // and give 1, so -1 shows that the type is checked.
    RegSetValueExA(key, "Background", 0, REG_SZ, reinterpret_cast<const unsigned char*>("0"), 2);
    RegCloseKey(key);
    EXPECT_EQ(read_profile_background("<<Unnamed Profile>>"), -1);
}

TEST_F(ColoursTest, DefaultModesAskTheBackgroundOnlyFromOneToThree) {
    set_profile_background("<<Unnamed Profile>>", 16777215);
    // 0 and 4 lie just outside the range on either side. The light background set above must have
    // no effect for them.
    for (int mode : {0, 4, -1}) {
        set_default_colours(mode);
        EXPECT_EQ(table_slots(), kDark) << mode;
    }
    for (int mode : {1, 2, 3}) {
        set_default_colours(mode);
        EXPECT_EQ(table_slots(), kLight) << mode;
    }
}

// No load comes first: the reset itself fills the table, makes it active and writes the file, and
// the user's 2 and 7 are lost.
TEST_F(ColoursTest, ResetWritesTheDefaultsForTheBackground) {
    set_profile_background("<<Unnamed Profile>>", 16777215);
    write_file(kFile, "COLOR 1\n0 2\n4 7\n");
    reset_colours();
    EXPECT_EQ(active_slots(), kLight);
    EXPECT_EQ(read_file(kFile), kLightFile);
}

TEST_F(ColoursTest, DialogKeysNameTheFirstTenSlots) {
    EXPECT_EQ(colour_slot_of_key("geomcol"), 0);
    EXPECT_EQ(colour_slot_of_key("prtOcol"), 3);
    EXPECT_EQ(colour_slot_of_key("backcol"), 9);
    // Keys are compared whole and with case: a small o, a letter too many and a mere beginning all
    // give -1.
    EXPECT_EQ(colour_slot_of_key("prtocol"), -1);
    EXPECT_EQ(colour_slot_of_key("geomcolx"), -1);
    EXPECT_EQ(colour_slot_of_key("geom"), -1);
    EXPECT_EQ(colour_slot_of_key(""), -1);
    // Slot 10 exists in the table but has no dialog key, so callers must expect null.
    EXPECT_EQ(colour_slot_key(10), nullptr);
    EXPECT_STREQ(colour_slot_key(8), "hilicol");
}

}  // namespace
}  // namespace kv
