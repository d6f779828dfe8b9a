// The message table and kvtext.dat: the file written when none exists, the
// completion of a partial file (and its report only after a real write),
// the one-separator and 100-character rules, value slots, the error-level
// prefix, guide pop-up offers, and alias substitution across reloads.
#include "foundation/messages/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/text/command_aliases.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/messages/default_messages.h"
#include "foundation/messages/message_services.h"
#include "foundation/paths/search_paths.h"
#include "foundation/state.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host_files.h"
#include "host_registry.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

#include "expected_comments.inc"

constexpr const char* kFile = "C:\\KORA\\kvtext.dat";

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::install_module_home(root_.path());
        reset_search_paths();
        reset_messages();
        reset_command_aliases();
        // The command layer's aliases, as its initialisation installs them.
        message_services().apply_aliases = apply_aliases;
        set_kverror_level(0);
        set_print_sink([this](std::string_view text) { printed_ += text; });
    }
    void TearDown() override {
        set_print_sink({});
        set_guide_popup({});
        set_kverror_level(0);
        reset_command_aliases();
        uninstall_foundation_services();
        reset_messages();
        reset_search_paths();
    }

    static void write_file(const std::string& bytes) {
        std::FILE* f = host_fopen(kFile, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::string read_file() {
        std::string bytes;
        std::FILE* f = host_fopen(kFile, "rb");
        if (f == nullptr) return bytes;
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
        std::fclose(f);
        return bytes;
    }
    // The numbered lines of a complete file, skipping the given numbers.
    static std::string message_lines(const std::vector<int>& skip = {}) {
        std::string lines;
        char number[8];
        for (int n = 1; n <= kMessageCount; ++n) {
            if (std::find(skip.begin(), skip.end(), n) != skip.end()) continue;
            std::snprintf(number, sizeof number, "%3d ", n);
            lines += number + default_message(n) + "\n";
        }
        return lines;
    }
    static std::string complete_file() { return std::string("KVTEXT 1\n") + kExpectedComments + message_lines(); }
    static std::string text_of(int n) {
        std::string out;
        get_message(-n, out);
        return out;
    }

    kvtest::TempDir root_;
    std::string printed_;
};

TEST_F(MessagesTest, WithoutAFileTheDefaultsAreWrittenSilently) {
    std::string text;
    EXPECT_EQ(get_message(6, text), 0);
    EXPECT_EQ(text, "Enter length <>: ");
    EXPECT_EQ(printed_, "");

    const std::string written = read_file();
    EXPECT_EQ(written, complete_file());
    // A few lines as the file must show them, independent of the table.
    for (const char* line : {"  1 Select another object to modify: \n", " 22 *Cancel*\n", "158 \n",
                             "165 [165]unknown\n", "176 Select objects to list dxf codes : \n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }

    // Reading its own file adds nothing and does not rewrite it.
    reload_messages();
    const auto before = fs::last_write_time(root_ / "C" / "KORA" / "kvtext.dat");
    get_message(6, text);
    EXPECT_EQ(message_lines_added(), 0);
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(fs::last_write_time(root_ / "C" / "KORA" / "kvtext.dat"), before);
    EXPECT_EQ(read_file(), written);
}

TEST_F(MessagesTest, APartialFileIsCompletedReportedAndRewritten) {
    const std::string partial = "KVTEXT 1\r\n" + message_lines({10, 11});
    write_file(partial);
    EXPECT_EQ(text_of(10), default_message(10));
    EXPECT_EQ(message_lines_added(), 2);
    EXPECT_EQ(printed_, "2 new text lines were added to kvtext.dat file.\n");
    // The missing lines go at the end of the file as it was.
    EXPECT_EQ(read_file(), partial + " 10 " + default_message(10) + "\n 11 " + default_message(11) + "\n");

    std::string out;
    format_message_int(153, 0, out);
    EXPECT_EQ(out, "2 new text lines were added to kvtext.dat file.");
}

TEST_F(MessagesTest, AFailedRewriteIsReportedOnceInsteadOfTheAddedLines) {
    const std::string partial = "KVTEXT 1\n" + message_lines({10, 11});
    write_file(partial);
    host_set_file_in_use(kFile, 1);
    EXPECT_EQ(text_of(11), default_message(11));
    EXPECT_EQ(message_lines_added(), 2);
    const std::string report = "Cannot write \"C:\\KORA\\kvtext.dat\": the file is in use.\n";
    EXPECT_EQ(printed_, report);
    reload_messages();
    EXPECT_EQ(text_of(11), default_message(11));
    EXPECT_EQ(printed_, report) << "once a session";
    host_set_file_in_use(kFile, 0);
    EXPECT_EQ(read_file(), partial);
}

TEST_F(MessagesTest, LinesAreReadWithOneSeparatorAndCutAtTheSlotSize) {
    struct Case {
        std::string line;
        std::string text;
    };
    const Case cases[] = {
        {"  6 Longueur <>: \n", "Longueur <>: "},
        {"6 x\n", "x"},
        {"  6   two\n", "  two"},
        {"  6 crlf\r\n", "crlf"},
        {"  6\tTab\n", "Tab"},
        {"6 last line without a line end", "last line without a line end"},
        {"  6 " + std::string(150, 'a') + "\n", std::string(100, 'a')},
        // An empty text gets the built-in one back.
        {"  6 \n", "Enter length <>: "},
    };
    for (const Case& c : cases) {
        reset_messages();
        write_file(std::string("KVTEXT 1\n// comment 7 words\n\n999 dropped\n  7 kept\n") + c.line);
        EXPECT_EQ(text_of(6), c.text) << c.line;
        EXPECT_EQ(text_of(7), "kept") << c.line;
    }
}

TEST_F(MessagesTest, TheRestOfALongLineIsDropped) {
    write_file("KVTEXT 1\n  6 " + std::string(120, 'b') + " 7 not a line\n  7 seven\n");
    EXPECT_EQ(text_of(6), std::string(100, 'b'));
    EXPECT_EQ(text_of(7), "seven");
}

// A file that does not begin with "KVTEXT 1" is not this version's message
// file: it is reported, left as it is, and the built-in texts are used.
TEST_F(MessagesTest, AFileThatIsNotAMessageFileIsLeftAsItIs) {
    for (const std::string file : {"KVTEXT 2\n  6 Longueur <>: \n", "NOTKV 1\n  6 Longueur <>: \n",
                                   "\xEF\xBB\xBF\xEF\xBB\xBFKVTEXT 1\n  6 x\n", "KVTEXT\n"}) {
        reset_messages();
        printed_.clear();
        write_file(file);
        EXPECT_EQ(text_of(6), "Enter length <>: ") << file;
        EXPECT_EQ(printed_,
                  "\"C:\\KORA\\kvtext.dat\" does not begin with \"KVTEXT 1\": the built-in texts are used "
                  "and the file is left as it is.\n")
            << file;
        EXPECT_EQ(read_file(), file);
    }
    // An empty file, as a write cut short leaves it, counts as none.
    reset_messages();
    printed_.clear();
    write_file(" \n");
    EXPECT_EQ(text_of(6), "Enter length <>: ");
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(read_file(), complete_file());
}

// A translated file saved with a byte-order mark is read as it stands; the
// user's lines (comments, unknown numbers, free text) stay, and the texts it
// lacks are added at its end. Reading it again adds nothing.
TEST_F(MessagesTest, AByteOrderMarkIsSkippedAndTheUsersLinesAreKept) {
    const std::string file =
        "\xEF\xBB\xBFKVTEXT 1\n// Meine Notizen\n 41 Neuer Wert fuer KVASGEO <>: \n999 extra\nfree text\n"
        " 70 Koravista VARIABLEN (uebersetzt):";
    write_file(file);
    EXPECT_EQ(text_of(41), "Neuer Wert fuer KVASGEO <>: ");
    EXPECT_EQ(text_of(70), "Koravista VARIABLEN (uebersetzt):");
    EXPECT_EQ(printed_, "173 new text lines were added to kvtext.dat file.\n");
    EXPECT_EQ(read_file(), file + "\n" + message_lines({41, 70, 158}));

    printed_.clear();
    reset_messages();
    const std::string completed = read_file();
    EXPECT_EQ(text_of(70), "Koravista VARIABLEN (uebersetzt):");
    EXPECT_EQ(message_lines_added(), 0);
    EXPECT_EQ(printed_, "");
    EXPECT_EQ(read_file(), completed);
}

TEST_F(MessagesTest, ValueSlotsFillInOrder) {
    write_file(complete_file());
    std::string out;
    insert_into_message(6, "25.0", out);
    EXPECT_EQ(out, "Enter length <25.0>: ");
    insert_into_message(80, "3", out);
    EXPECT_EQ(out, "3 of [] objects selected.");
    insert_into_message(0, "7", out);
    EXPECT_EQ(out, "3 of 7 objects selected.");

    // Whichever slot comes first is filled.
    out = "a [] b <> c";
    insert_into_message(0, "X", out);
    EXPECT_EQ(out, "a X b <> c");
    insert_into_message(0, "Y", out);
    EXPECT_EQ(out, "a X b <Y> c");
    insert_into_message(0, "Z", out);
    EXPECT_EQ(out, "a X b <Y> c");

    format_message_real(6, 2.5, 2, out);
    EXPECT_EQ(out, "Enter length <2.50>: ");
    print_message_with_int(151, 1, 4);
    EXPECT_EQ(printed_, "KVREF: 4 objects selected. [] dimensions changed. [] dimensions not changed.\n");
}

TEST_F(MessagesTest, NumbersOutsideTheTableAndTheErrorLevelPrefix) {
    write_file(complete_file());
    EXPECT_EQ(text_of(0), " ");
    EXPECT_EQ(text_of(177), " ");
    set_kverror_level(-1);
    EXPECT_EQ(text_of(22), "[22]*Cancel*");
    print_message(-26, 1);
    EXPECT_EQ(printed_, "[26]Load\n");
}

TEST_F(MessagesTest, OnlyPositiveNumbersAreOfferedToTheGuide) {
    write_file(complete_file());
    std::vector<int> offered;
    set_guide_popup([&offered](int n, const std::string&) {
        offered.push_back(n);
        return 1;
    });
    std::string out;
    EXPECT_EQ(get_message(6, out), 1);
    EXPECT_EQ(get_message(-7, out), 0);
    insert_into_message(8, "x", out);
    EXPECT_EQ(offered, std::vector<int>{6});
}

TEST_F(MessagesTest, AliasesAreNotAppliedTwiceAcrossReloads) {
    // A file that can be neither used nor replaced: every reload keeps the
    // texts the table already had.
    write_file("garbage\n");
    host_set_file_in_use(kFile, 1);
    set_command_aliases({{"kvDim", "kvDimX"}});
    for (int load = 0; load < 3; ++load) {
        reload_messages();
        EXPECT_EQ(text_of(164), "kvDimX kvSet kvOrig kvColor kvAbout kvVar ? ") << load;
    }
    host_set_file_in_use(kFile, 0);
    // The file holds the texts before substitution.
    write_file(complete_file());
    reload_messages();
    EXPECT_EQ(text_of(164), "kvDimX kvSet kvOrig kvColor kvAbout kvVar ? ");
    EXPECT_EQ(read_file(), complete_file());
}

}  // namespace
}  // namespace kv
