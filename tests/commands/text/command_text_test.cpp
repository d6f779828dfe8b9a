// Path joining, bounded line reading and alias substitution of the command
// layer's text services.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commands/text/command_aliases.h"
#include "commands/text/line_reader.h"
#include "commands/text/path_text.h"

namespace kv {
namespace {

TEST(JoinPath, OneBackslashBetweenDirectoryAndName) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\KORA", "kvtext.dat", "C:\\KORA\\kvtext.dat"},
        {"C:\\KORA\\", "kvtext.dat", "C:\\KORA\\kvtext.dat"},
        {"", "kvtext.dat", "kvtext.dat"},
        {"C:\\Program Files\\APPS", "KORAPATH.DAT", "C:\\Program Files\\APPS\\KORAPATH.DAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir;
}

// A temporary file holding the given bytes, rewound for reading.
std::FILE* file_with(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

TEST(ReadLine, LineEndsLongLinesAndTheLastLine) {
    std::FILE* f = file_with("one\r\ntwo\n\nabcdefgh\nlast");
    std::string line;
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "");
    // A longer line is cut at the limit; its rest comes with the next call.
    EXPECT_EQ(read_line(f, 5, line), 0);
    EXPECT_EQ(line, "abcde");
    EXPECT_EQ(read_line(f, 5, line), 0);
    EXPECT_EQ(line, "fgh");
    // A last line without a line feed still gives its text, with -1.
    EXPECT_EQ(read_line(f, 100, line), -1);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(read_line(f, 100, line), -1);
    EXPECT_EQ(line, "");
    std::fclose(f);
}

TEST(ReplaceWord, FirstOccurrenceOnly) {
    std::string text = "kvDim kvSet kvDim";
    EXPECT_EQ(replace_word(text, "kvDim", "DD"), 1);
    EXPECT_EQ(text, "DD kvSet kvDim");
    EXPECT_EQ(replace_word(text, "kvOrig", "O"), 0);
    EXPECT_EQ(replace_word(text, "", "O"), 0);
    EXPECT_EQ(text, "DD kvSet kvDim");
}

class AliasTest : public ::testing::Test {
protected:
    void TearDown() override { reset_command_aliases(); }
};

TEST_F(AliasTest, AppliesEachAliasOnceWithinTheLimit) {
    set_command_aliases({{"kvDim", "dd"}, {"kvSet", "settings-of-koravista"}});
    std::string text = "kvDim kvSet kvDim";
    apply_aliases(100, text);
    EXPECT_EQ(text, "dd settings-of-koravista kvDim");

    // A replacement that would pass the limit is left out.
    std::string tight = "kvDim kvSet";
    apply_aliases(20, tight);
    EXPECT_EQ(tight, "dd kvSet");
}

TEST_F(AliasTest, KeywordMatchesNameOrItsAlias) {
    set_command_aliases({{"kvDim", "dd"}});
    EXPECT_EQ(keyword_matches("kvDim", "kvDim"), 0);
    EXPECT_EQ(keyword_matches("dd", "kvDim"), 0);
    EXPECT_NE(keyword_matches("dd", "kvSet"), 0);
    EXPECT_NE(keyword_matches("KVDIM", "kvDim"), 0);
}

TEST_F(AliasTest, MenusStartBuiltInAndReset) {
    EXPECT_EQ(commands_menu_text(), "/kvDim/kvSet/kvOrig/kvColor/kvAbout/kvVar/? ");
    set_commands_menu_text("/dd/kvSet/? ");
    reset_command_aliases();
    EXPECT_EQ(variables_menu_text(), "/kvasGeo/kvasDim/kvBlock/kvPoly/kvUser/kvLen/kvAng/kvSCale/? ");
    EXPECT_EQ(commands_menu_text(), "/kvDim/kvSet/kvOrig/kvColor/kvAbout/kvVar/? ");
}

}  // namespace
}  // namespace kv
