// The text a regenerated dimension block shows: the user's text of group 1
// with the measurement put in for "<>", the radius and diameter signs, the
// tolerances of DIMTOL and stacked tolerances written into the text, in
// small drawings made here and in the corpus drawings, whose own blocks
// show what the program that wrote them drew.
#include "host/db/database.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/screen/text_layout.h"
#include "tests/support/dxf_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// The first TEXT or MTEXT of a block, MTEXT continuation groups (3) first.
std::string block_text(const Database& db, const std::string& name) {
    const DbBlock* block = db.find_block(name);
    if (block == nullptr) return {};
    for (ObjectId id : block->contents) {
        const std::string type = db.type(id);
        if (type != "TEXT" && type != "MTEXT") continue;
        std::string text;
        for (const auto& tag : db.tags(id)) {
            if (tag.code == 3) text += tag.value;
        }
        return text + dxf::first_value(db.tags(id), 1).value_or("");
    }
    return {};
}

// The dimension regenerated as it stands, and its block's text.
std::string regenerated_text(Database& db, ObjectId dim) {
    if (!regenerate_dimension(db, dim)) return "(not regenerated)";
    return block_text(db, dxf::first_value(db.tags(dim), 2).value_or(""));
}

// An "ACAD" override list of (code, group, value) for a DIMENSION.
kvtest::Groups overrides(const std::vector<std::pair<int, kvtest::Group>>& vars) {
    kvtest::Groups g{{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}};
    for (const auto& [code, value] : vars) {
        g.push_back({1070, std::to_string(code)});
        g.push_back(value);
    }
    g.push_back({1002, "}"});
    return g;
}

// Shown characters: MTEXT codes that only format (alignment, height,
// font, grouping) go, a stack is written "a/b", and the different spellings
// of the diameter and degree signs become one character each.
std::string shown(std::string_view raw, bool mtext) {
    std::string s = shown_text(raw, mtext, Stacks::Slashed);
    const std::pair<std::string_view, std::string_view> same[] = {
        {"\xE2\x88\x85", "\xC3\xB8"},  // diameter sign U+2205 as %%c shows it
        {"\xC3\x98", "\xC3\xB8"},      // O with stroke
        {"\xE2\x8C\x80", "\xC3\xB8"},  // diameter sign U+2300
    };
    for (const auto& [from, to] : same) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

struct HandMade {
    const char* what;
    int type;  // group 70: 0 rotated, 3 diameter, 4 radius, 5 angle of three points
    const char* user_text;
    std::vector<std::pair<int, kvtest::Group>> vars;
    bool r12;
    const char* block;  // the text the block must hold
};

kvtest::Groups hand_made_dimension(const HandMade& c) {
    // A rotated dimension 10 long, a diameter 10 across, a radius 5, an angle
    // of 90 degrees.
    kvtest::Groups g;
    if (c.type == 0)
        g = kvtest::dimension(0, {{10, {10, 3}}, {11, {5, 3}}, {13, {0, 0}}, {14, {10, 0}}}, {{50, "0"}});
    else if (c.type == 3)
        g = kvtest::dimension(3, {{10, {-5, 0}}, {11, {9, 0}}, {15, {5, 0}}});
    else if (c.type == 4)
        g = kvtest::dimension(4, {{10, {0, 0}}, {11, {9, 0}}, {15, {5, 0}}});
    else  // a right angle
        g = kvtest::dimension(5, {{10, {7, 7}}, {11, {8, 8}}, {13, {10, 0}}, {14, {0, 10}}, {15, {0, 0}}});
    for (auto& group : g) {
        if (group.first == 1) group.second = c.user_text;
    }
    g.insert(g.begin() + 2, {5, "30"});
    if (!c.vars.empty()) {
        const kvtest::Groups xdata = overrides(c.vars);
        g.insert(g.end(), xdata.begin(), xdata.end());
    }
    return g;
}

std::string hand_made_drawing(const HandMade& c) {
    if (!c.r12) return kvtest::part_drawing({hand_made_dimension(c)});
    std::string out;
    kvtest::append_r12_header(out, "100");
    kvtest::append_entities_section(out, {hand_made_dimension(c)});
    return out;
}

TEST(DimensionText, BlocksShowTheUserTextWithTheMeasurementAndItsTolerance) {
    const kvtest::Group one{1070, "1"};
    const HandMade cases[] = {
        {"radius alone", 4, "", {}, false, "R5.0000"},
        {"radius text that writes the R itself", 4, "R<>", {}, false, "R5.0000"},
        {"radius text in front of the value", 4, "<> TYP", {}, false, "R5.0000 TYP"},
        {"radius with an R of DIMPOST and of the text", 4, "R<>", {{3, {1000, "R<>"}}}, false, "R5.0000"},
        {"radius R that is not before the value", 4, "R <>", {}, false, "R R5.0000"},
        {"diameter text that writes the sign", 3, "%%C<>", {}, false, "%%C10.0000"},
        {"diameter sign as a code point", 3, "\\U+2205<>", {}, false, "\\U+220510.0000"},
        {"diameter count in front", 3, "2X <>", {}, false, "2X %%c10.0000"},
        {"diameter sign on a length keeps both", 0, "%%c<>", {}, false, "%%c10.0000"},
        {"R on a length is the user's", 0, "R<>", {}, false, "R10.0000"},
        {"stacked tolerance of the text", 0, "\\A1;<>\\S0^ -0.05;", {{271, {1070, "0"}}}, false, "\\A1;10\\S0^ -0.05;"},
        {"DIMTOL with a zero upper bound",
         0,
         "",
         {{71, one}, {47, {1040, "0"}}, {48, {1040, "0.05"}}, {271, {1070, "0"}}, {272, {1070, "2"}}},
         false,
         "10{\\H1.0x;\\S0.00^-0.05;}"},
        {"DIMTOL in release 12 stands apart from the value",
         0,
         "",
         {{71, one}, {47, {1040, "0"}}, {48, {1040, "0.05"}}, {271, {1070, "0"}}, {272, {1070, "2"}}},
         true,
         "10 0.00/-0.05"},
        {"DIMTOL with signs in release 12",
         0,
         "",
         {{71, one}, {47, {1040, "0.2"}}, {48, {1040, "0.1"}}, {271, {1070, "0"}}, {272, {1070, "1"}}},
         true,
         "10+0.2/-0.1"},
        {"DIMTOL on a radius with its R in the text",
         4,
         "R<>",
         {{71, one}, {47, {1040, "0"}}, {48, {1040, "0.05"}}, {271, {1070, "0"}}, {272, {1070, "2"}}},
         true,
         "R5 0.00/-0.05"},
        {"angle with DIMADEC", 5, "", {{179, {1070, "0"}}, {271, {1070, "4"}}}, false, "90%%d"},
        {"angle with DIMADEC and trailing zeros kept",
         5,
         "",
         {{179, {1070, "2"}}, {79, {1070, "0"}}, {271, {1070, "4"}}},
         false,
         "90.00%%d"},
        {"angle with its trailing zeros suppressed",
         5,
         "",
         {{179, {1070, "2"}}, {79, {1070, "2"}}, {271, {1070, "4"}}},
         false,
         "90%%d"},
        {"angle without DIMADEC takes DIMDEC", 5, "", {{271, {1070, "1"}}}, true, "90.0%%d"},
    };
    for (const HandMade& c : cases) {
        LoadResult loaded = Database::load(hand_made_drawing(c));
        ASSERT_TRUE(loaded.db) << c.what << ": " << loaded.error;
        Database& db = *loaded.db;
        const ObjectId dim = db.find_by_handle("30");
        ASSERT_NE(dim, 0u) << c.what;
        EXPECT_EQ(regenerated_text(db, dim), c.block) << c.what;
    }
}

// How a picture writes a stack on its one line: a stack of a tolerance or a
// fraction after a number stands apart from it.
TEST(DimensionText, PicturesKeepAStackApartFromTheNumberBeforeIt) {
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"\\A1;75\\S0^ -0.05;", "75 0/-0.05"},
        {"75{\\H1.0x;\\S0.00^-0.05;}", "75 0.00/-0.05"},
        {"38.3\\S+0.2^ 0;", "38.3+0.2/0"},
        {"2{\\H1.000000x;\\S1#2;}\"", "2 1/2\""},
        {"4'-0\\S1/4;\"", "4'-0 1/4\""},
        {"{\\H1.000000x;\\S1#2;}\"", "1/2\""},
        {"x \\S1/2;", "x 1/2"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_text(c.raw, true, Stacks::Slashed), c.shown) << c.raw;
}

std::vector<fs::path> corpus_drawings() {
    std::vector<fs::path> files;
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::is_directory(corpus)) return files;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() == ".dxf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every corpus dimension that comes with a block holding a text, drawn again
// unchanged: the characters its block shows against those the regenerated
// block shows. Each difference is listed with drawing, handle, the
// drawing's text and ours. On the four part drawings every text must be
// the drawing's own, stacked tolerances included.
TEST(DimensionTextCorpus, RegeneratedTextShowsWhatTheDrawingsOwnBlockShows) {
    const std::vector<fs::path> files = corpus_drawings();
    if (files.empty()) GTEST_SKIP() << "no corpus beside the project";
    const std::vector<std::string> parts = {"qcad_example01_turned_part.dxf", "qcad_flange.dxf",
                                            "skydxf_issue42_param_part_r12.dxf", "openscad_example009_fan_dims.dxf"};
    int compared_on_parts = 0;
    for (const fs::path& file : files) {
        LoadResult loaded = Database::open(file);
        if (!loaded.db) continue;
        Database& db = *loaded.db;
        const bool part = std::find(parts.begin(), parts.end(), file.filename().string()) != parts.end();
        for (ObjectId id : std::vector<ObjectId>(db.entities())) {
            if (db.type(id) != "DIMENSION" || db.erased(id)) continue;
            const std::string name = dxf::first_value(db.tags(id), 2).value_or("");
            const DbBlock* block = db.find_block(name);
            if (block == nullptr) continue;
            const auto text_entity = std::find_if(block->contents.begin(), block->contents.end(), [&](ObjectId e) {
                return db.type(e) == "TEXT" || db.type(e) == "MTEXT";
            });
            if (text_entity == block->contents.end()) continue;
            const bool mtext = db.type(*text_entity) == "MTEXT";
            const std::string theirs = block_text(db, name);
            const std::string ours = regenerated_text(db, id);
            const bool same = shown(theirs, mtext) == shown(ours, mtext);
            if (!same) {
                std::cout << file.filename().string() << " " << db.handle(id) << " [" << theirs << "] ours [" << ours
                          << "]\n";
            }
            if (part) {
                ++compared_on_parts;
                EXPECT_TRUE(same) << file.filename() << " " << db.handle(id) << ": [" << theirs << "] ours [" << ours
                                  << "]";
            }
        }
    }
    EXPECT_GT(compared_on_parts, 0);
}

// The two texts mended on the part drawings, as their pictures show them:
// the flange's lug radius "R<>" (which comes without a block: the host
// makes one) shows "R5", as the drawing's author wrote it, and the turned
// part's stacked tolerances stand apart from their values.
TEST(DimensionTextCorpus, PartDrawingsShowTheirRadiusAndTolerancesAsWritten) {
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::exists(corpus / "qcad_flange.dxf") || !fs::exists(corpus / "qcad_example01_turned_part.dxf"))
        GTEST_SKIP() << "corpus not found";
    const struct {
        const char* file;
        const char* handle;
        const char* user_text;
        const char* shown;
    } cases[] = {
        {"qcad_flange.dxf", "10F0", "R<>", "R5"},
        {"qcad_example01_turned_part.dxf", "B3", "\\A1;<>\\S0^ -0.05;", "75 0/-0.05"},
        {"qcad_example01_turned_part.dxf", "AF", "\\A1;<>\\S+0.2^ 0;", "38.3+0.2/0"},
    };
    for (const auto& c : cases) {
        LoadResult loaded = Database::open(corpus / c.file);
        ASSERT_TRUE(loaded.db) << c.file << ": " << loaded.error;
        Database& db = *loaded.db;
        const ObjectId dim = db.find_by_handle(c.handle);
        ASSERT_NE(dim, 0u) << c.handle;
        ASSERT_EQ(dxf::first_value(db.tags(dim), 1), c.user_text) << c.handle;
        EXPECT_EQ(shown(regenerated_text(db, dim), true), c.shown) << c.file << " " << c.handle;
    }
}

}  // namespace
}  // namespace host
