// Alias substitution, keyword matching and the keyword menus of the command
// layer.
#include <gtest/gtest.h>

#include <string>

#include "commands/text/command_aliases.h"

namespace kv {
namespace {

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
    set_keyword_aliases({{"kvDim", "dd"}});
    // A command alias is not a keyword alias.
    set_command_aliases({{"kvSet", "ss"}});
    EXPECT_NE(keyword_matches("ss", "kvSet"), 0);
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
