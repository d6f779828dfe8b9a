// The dialog-language reader: syntax errors name file and line, standard
// prototypes and includes expand like user prototypes, loops are refused.
#include "host/dcl/dcl_parser.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace host::dcl {
namespace {

// KV_SOURCE_DIR is a string macro set by the build, so the fixtures are found whatever folder the
// tests run in. The trailing slash is needed, because file names are appended to it directly.
const std::string kFixtures = std::string(KV_SOURCE_DIR) + "/tests/host/dcl/fixtures/";

struct BadCase {
    const char* text;
    int line;
    const char* message_part;
};

TEST(DclParser, SyntaxErrorsNameTheLine) {
    const BadCase cases[] = {
        {"d : dialog {\n  label = \"x\"\n}\n", 3, "expected ';'"},
        {"d : dialog {\n  label = \"x;\n}\n", 2, "string not closed"},
        {"d : dialog {\n  : no_such_tile { }\n}\n", 2, "unknown tile \"no_such_tile\""},
        {"d : dialog {\n  ok_cancel;\n", 3, "missing '}'"},
        {"/* open\n comment\n", 1, "comment not closed"},
        {"d : dialog {\n\n  = 3;\n}\n", 3, "expected an attribute or a tile"},
        {"loop_a : loop_b { }\nloop_b : loop_a { }\n", 1, "defined in terms of itself"},
        {"d dialog { }\n", 1, "expected ':'"},
        {"d : dialog { label = ; }\n", 1, "expected a value"},
        {"@include \"missing_file.dcl\"\n", 1, "cannot read included file"},
        {"d : dialog { # }\n", 1, "unexpected character '#'"},
    };
    for (const BadCase& c : cases) {
        ParseError error;
        // The path is only a name for messages and nothing is read from it. The failed include
        // must name it too, since the absent file has no line to point at.
        const auto doc = DclDocument::load_text(c.text, "/fixtures/case.dcl", error);
        EXPECT_FALSE(doc.has_value()) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.to_string();
        EXPECT_NE(error.message.find(c.message_part), std::string::npos) << c.text << " -> " << error.to_string();
        EXPECT_EQ(error.file, "/fixtures/case.dcl");
    }
}

TEST(DclParser, DeepNestingIsRefusedNotACrash) {
    std::string text = "d : dialog {";
    // The 5000 rows are never closed, so the depth limit has to stop the reader before it reaches
    // the end of the text. Otherwise the message would be about a missing '}'.
    for (int i = 0; i < 5000; ++i) text += ": row {";
    ParseError error;
    EXPECT_FALSE(DclDocument::load_text(text, "deep.dcl", error).has_value());
    EXPECT_NE(error.message.find("nested too deeply"), std::string::npos);
}

TEST(DclParser, StandardButtonsAndPrototypesExpand) {
    ParseError error;
    const auto doc = DclDocument::load_text(
        "wide_button : button { width = 30; label = \"Wide\"; }\n"
        "d : dialog { label = \"D\"; : wide_button { key = \"w\"; label = \"Own\"; } ok_cancel; }\n",
        "inline.dcl", error);
    ASSERT_TRUE(doc.has_value()) << error.to_string();
    const auto tile = doc->instantiate("d");
    ASSERT_TRUE(tile.has_value());
    // An instantiated tile carries the type its prototypes come down to: wide_button ends as
    // "button", and ok_cancel as "row".
    EXPECT_EQ(tile->type, "dialog");
    ASSERT_EQ(tile->children.size(), 2u);
    const Tile& wide = tile->children[0];
    EXPECT_EQ(wide.type, "button");
    EXPECT_EQ(wide.attribute("label"), "Own");  // own attribute wins
    EXPECT_EQ(wide.attribute("width"), "30");   // inherited
    const Tile& buttons = tile->children[1];
    EXPECT_EQ(buttons.type, "row");
    std::vector<std::string> keys;
    for (const Tile& c : buttons.children) {
        // Children without a key are passed over, so the row may hold other tiles, but its keyed
        // ones must be accept and then cancel.
        if (c.has_attribute("key")) keys.push_back(c.attribute("key"));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"accept", "cancel"}));
    EXPECT_EQ(buttons.children.back().attribute("is_cancel"), "true");
}

TEST(DclParser, FixtureWithIncludeLoads) {
    ParseError error;
    const auto doc = DclDocument::load_file(kFixtures + "sample.dcl", error);
    ASSERT_TRUE(doc.has_value()) << error.to_string();
    EXPECT_TRUE(doc->has_dialog("sample_settings"));
    EXPECT_TRUE(doc->has_dialog("sample_nested"));
    // In the fixture this name belongs to a button, so being defined in the file is not enough to
    // count as a dialog.
    EXPECT_FALSE(doc->has_dialog("not_a_dialog"));
    EXPECT_FALSE(doc->has_dialog("kv_image"));
    EXPECT_FALSE(doc->instantiate("missing").has_value());
}

TEST(DclParser, ErrorsInsideAnIncludedFileNameThatFile) {
    const kvtest::TempDir dir;
    std::ofstream(dir / "inner.dcl") << "good : button { }\n\nbad : button { label = \"x\" }\n";
    std::ofstream(dir / "self.dcl") << "@include \"self.dcl\"\n";
    ParseError error;
    // The file outer.dcl is never written. Its path only gives the folder in which "inner.dcl" is
    // looked up.
    EXPECT_FALSE(DclDocument::load_text("@include \"inner.dcl\"\n", (dir / "outer.dcl").string(), error));
    EXPECT_EQ(error.file, (dir / "inner.dcl").string());
    EXPECT_EQ(error.line, 3);
    EXPECT_FALSE(DclDocument::load_file((dir / "self.dcl").string(), error));
    EXPECT_NE(error.message.find("includes itself"), std::string::npos);
}

// Small files that would expand without end: prototypes that each hold two
// copies of the one before (2^31 tiles), and includes that fan out 8 ways
// per level (8^9 file reads). Each is refused at the line that overflows.
TEST(DclParser, ExplosiveFilesAreRefusedAtTheirLine) {
    struct Case {
        std::string file;
        // The file the error must name, which differs from the one loaded when the limit is
        // reached inside an include.
        std::string error_file;
        int line;
        const char* message_part;
    };
    const Case cases[] = {
        {kFixtures + "prototype_bomb.dcl", kFixtures + "prototype_bomb.dcl", 33, "\"d\" expands to more than"},
        {kFixtures + "include_fanout/fan0.dcl", kFixtures + "include_fanout/fan8.dcl", 3, "files included"},
    };
    for (const Case& c : cases) {
        ParseError error;
        EXPECT_FALSE(DclDocument::load_file(c.file, error).has_value()) << c.file;
        EXPECT_EQ(error.file, c.error_file) << error.to_string();
        EXPECT_EQ(error.line, c.line) << error.to_string();
        EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.to_string();
    }
    // A dialog that shares its parts many times but stays small still loads.
    ParseError error;
    // The limit is on the expanded size, not on reuse. Here p1 comes to 3 tiles and p2 to 7, so
    // the two p2 tiles add only 14.
    const auto doc = DclDocument::load_text(
        "p0 : button { key = \"b\"; }\n"
        "p1 : row { p0; p0; }\np2 : row { p1; p1; }\n"
        "d : dialog { p2; p2; ok_cancel; }\n",
        "/shared.dcl", error);
    ASSERT_TRUE(doc.has_value()) << error.to_string();
    // Only direct children count: two p2 rows and the ok_cancel row.
    EXPECT_EQ(doc->instantiate("d")->children.size(), 3u);
}

}  // namespace
}  // namespace host::dcl
