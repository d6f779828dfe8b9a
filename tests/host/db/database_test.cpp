// The drawing database: loading with repairs, lossless saving, handles, the
// observer's snapshots (undoing every kind of change exactly) and the atomic
// save.
#include "host/db/database.h"
#include "host/db/record_tags.h"
#include "host/dxf/tag_list.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <variant>

using namespace host;
namespace fs = std::filesystem;

namespace {

// A small R12 drawing in canonical form (what the writer produces).
const char* kR12 =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDSEED\n  5\n30\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n"
    "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nFIXED\n 70\n4\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nPIN\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nPIN\n"
    "  0\nCIRCLE\n  5\n20\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n21\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nPOLYLINE\n  5\n22\n  8\n0\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  0\nVERTEX\n  5\n23\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
    "  0\nVERTEX\n  5\n24\n  8\n0\n 10\n3.0\n 20\n4.0\n 30\n0.0\n 42\n0.5\n"
    "  0\nSEQEND\n  5\n25\n  8\n0\n"
    "  0\nARC\n  5\n26\n  8\nFIXED\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.0\n 50\n0.0\n 51\n90.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The function returns a value, so gtest's ASSERT cannot be used in it. A failed load is recorded
// with the reader's error and null is returned; a test that must stop there asserts on the result
// itself.
std::unique_ptr<Database> load(const std::string& text) {
    auto r = Database::load(text);
    EXPECT_TRUE(r.db) << r.error;
    return std::move(r.db);
}

ObjectId by_handle(const Database& db, const char* h) { return db.find_by_handle(h); }

// Records every "before" snapshot, as an undo journal would.
struct Recorder : DatabaseObserver {
    // One list for the three kinds keeps their order relative to each other, which undoing depends
    // on; three separate lists would lose it.
    std::vector<std::variant<ObjectSnapshot, BlockSnapshot, HeaderSnapshot>> log;
    void before_object_change(const ObjectSnapshot& s) override { log.emplace_back(s); }
    void before_block_change(const BlockSnapshot& s) override { log.emplace_back(s); }
    void before_header_change(const HeaderSnapshot& s) override { log.emplace_back(s); }
    // Each snapshot describes the state just before its own change, so they are put back newest
    // first. For an object changed twice, the snapshot of the first change is applied last and
    // wins.
    void undo_all(Database& db) {
        auto entries = std::move(log);
        // Detached before anything is restored, so that putting states back cannot be recorded as
        // new changes.
        db.set_observer(nullptr);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            std::visit([&](const auto& s) { db.restore(s); }, *it);
    }
};

// Handles are never reused, so the seed legitimately moves on.
std::string without_handseed(std::string bytes) {
    // Matches the canonical form with bare line feeds only; text without a seed in that form comes
    // back as it was.
    auto at = bytes.find("$HANDSEED\n  5\n");
    if (at != std::string::npos) {
        // 14 is the length of the searched text: 9 for the name, 1 for its line end, 3 for the
        // padded code and 1 more line end. Only the value is erased, so a seed of 30 and one of 31
        // both leave the same empty line.
        at += 14;
        bytes.erase(at, bytes.find('\n', at) - at);
    }
    return bytes;
}

}  // namespace

// The text is already in the writer's form, and its seed 30 lies above the highest handle in use,
// 26, so the load has no cause for a repair and the save none for a new seed.
TEST(Database, SavesAnUnchangedDrawingByteForByte) {
    auto db = load(kR12);
    EXPECT_EQ(db->to_bytes(), kR12);
    EXPECT_TRUE(db->repairs().empty());
    EXPECT_EQ(db->version(), "AC1009");
    EXPECT_TRUE(db->r12());
}

// The writer copies the text it read wherever it would write the same
// tags: CRLF line ends, the file's own padding and number forms, comments
// between unchanged tags. Only what changed is written afresh.
TEST(Database, SavesFromTheTextItReadWhereNothingChanged) {
    auto crlf = [](std::string text) {
        // After the insertion the line feed stands one place further on, so the step is 2. A step
        // of 1 would find the same line feed again and the loop would not end.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
        return text;
    };
    // Replaces the first occurrence only, so callers pass enough surrounding text to pin the place
    // down. A text that is not there is recorded as a failure, or a change to kR12 could leave the
    // test comparing unaltered input.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    std::string src = crlf(kR12);
    // Three forms the writer would not choose itself go in: a code without padding, a number with
    // extra zeros and a 999 comment. Formatting unchanged tags afresh would lose each of them.
    src = replaced(src, "  0\r\nLINE\r\n", "0\r\nLINE\r\n");
    src = replaced(src, " 11\r\n10.0\r\n", " 11\r\n10.000\r\n");
    src = replaced(src, "  0\r\nARC\r\n", "999\r\nmade by hand\r\n  0\r\nARC\r\n");

    auto db = load(src);
    EXPECT_EQ(db->to_bytes(), src) << "an unchanged drawing";

    // A vertex in the middle: its changed value is written in the writer's
    // form, everything around it as read.
    const ObjectId vertex = by_handle(*db, "23");
    // A copy, edited and handed back: the stored list changes only through replace_tags.
    dxf::TagList tags = db->tags(vertex);
    for (auto& t : tags)
        if (t.code == 10) t.value = "1.5";
    ASSERT_TRUE(db->replace_tags(vertex, tags));
    EXPECT_EQ(db->to_bytes(), replaced(src, "23\r\n  8\r\n0\r\n 10\r\n1.0\r\n", "23\r\n  8\r\n0\r\n 10\r\n1.5\r\n"));

    // A new entity moves the handle seed on; both are written in CRLF.
    db = load(src);
    // The POINT takes the seed 30 as its handle and the seed becomes 31. The output is then cut in
    // three: the start must be the source with just the seed changed, the tail must be the
    // source's, and what is left between them is the new entity.
    db->add_entity({{0, "POINT"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}});
    const std::string out = db->to_bytes();
    const std::string tail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const std::string before =
        replaced(src.substr(0, src.size() - tail.size()), "$HANDSEED\r\n  5\r\n30\r\n", "$HANDSEED\r\n  5\r\n31\r\n");
    // Guards the arithmetic below: the sizes are unsigned, so a shorter output would make the
    // subtraction wrap round to a huge length.
    ASSERT_GT(out.size(), before.size() + tail.size());
    EXPECT_EQ(out.substr(0, before.size()), before);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    const std::string added = out.substr(before.size(), out.size() - before.size() - tail.size());
    // With a start of 0, rfind can match only at the front, so this is a test for a prefix.
    EXPECT_EQ(added.rfind("  0\r\nPOINT\r\n  5\r\n30\r\n", 0), 0u) << added;
    EXPECT_NE(added.find(" 10\r\n1.0\r\n 20\r\n2.0\r\n"), std::string::npos) << added;
    // Copied and newly written parts meet in this output, so the line feeds are checked one by one
    // for the carriage return before them.
    for (std::size_t at = 0; (at = out.find('\n', at)) != std::string::npos; ++at)
        ASSERT_EQ(out[at - 1], '\r') << "a bare line end at " << at;
}

TEST(Database, ReadsOrderTablesBlocksAndLayers) {
    auto db = load(kR12);
    // The list is flat and in file order: LINE, POLYLINE, two VERTEX, SEQEND and ARC make six.
    // Sub-entities are members like the others, and the CIRCLE is not counted because it belongs
    // to the block PIN.
    ASSERT_EQ(db->entities().size(), 6u);
    EXPECT_EQ(db->type(db->entities()[2]), "VERTEX");
    ObjectId poly = by_handle(*db, "22");
    // The two vertices and the closing SEQEND.
    EXPECT_EQ(db->sub_entities(poly).size(), 3u);
    // 0 asks for the first entity, and 0 is also the answer after the last one of a block, so a
    // walk can start and stop on the same value.
    EXPECT_EQ(db->next_entity(0), by_handle(*db, "21"));
    EXPECT_EQ(db->last_entity(), by_handle(*db, "26"));
    ASSERT_NE(db->find_block("pin"), nullptr);
    EXPECT_EQ(db->find_block("PIN")->contents.size(), 1u);
    EXPECT_EQ(db->next_entity(db->find_block("PIN")->contents[0]), 0u);  // stops at the block's end
    EXPECT_TRUE(db->layer_locked("fixed"));
    EXPECT_TRUE(db->on_locked_layer(by_handle(*db, "26")));
    EXPECT_FALSE(db->on_locked_layer(by_handle(*db, "21")));
    EXPECT_EQ(db->header_string("$acadver"), "AC1009");
}

TEST(Database, RepairsMessyFiles) {
    // Empty and duplicate handles, a POLYLINE without SEQEND, a block without
    // a name, stray ENDSEC, comments and trash after EOF.
    std::string text =
        "999\nwritten by a CAM program\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n70\n0\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n5\n\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nLINE\n5\nA\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nLINE\n5\nA\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nPOLYLINE\n5\nB\n8\nP\n66\n1\n0\nVERTEX\n5\nC\n8\nP\n10\n1\n20\n1\n"
        "0\nCIRCLE\n5\nD\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\ntrash\n";
    auto db = load(text);
    // Three LINEs, the POLYLINE, its VERTEX, the SEQEND that was added and the CIRCLE. The SEQEND
    // therefore stands at index 5, before the CIRCLE and not at the end of the list, and it takes
    // layer P from its polyline.
    ASSERT_EQ(db->entities().size(), 7u);
    EXPECT_EQ(db->type(db->entities()[5]), "SEQEND");
    EXPECT_EQ(db->layer(db->entities()[5]), "P");
    std::set<std::string> handles;
    for (ObjectId id : db->entities()) {
        EXPECT_FALSE(db->handle(id).empty());
        // insert() reports false in second when the handle is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(handles.insert(db->handle(id)).second) << "duplicate " << db->handle(id);
    }
    EXPECT_EQ(db->handle(db->entities()[1]), "A");  // the first keeps its handle
    ASSERT_EQ(db->blocks().size(), 1u);
    EXPECT_EQ(db->block_name(db->blocks()[0]), "*U1");
    const auto& log = db->repair_log();
    EXPECT_EQ(log.count(Repair::InvalidHandle), 1);
    EXPECT_EQ(log.count(Repair::DuplicateHandle), 1);
    EXPECT_EQ(log.count(Repair::MissingSeqend), 1);
    EXPECT_EQ(log.count(Repair::UnnamedBlock), 1);
    EXPECT_EQ(log.count(Repair::EndsecWithoutSection), 1);
    // The repaired drawing reads back unchanged.
    std::string once = db->to_bytes();
    // Repairs have to settle in one pass; if a repaired drawing needed repairs again, each open
    // and save would change the file once more.
    auto again = load(once);
    EXPECT_EQ(again->to_bytes(), once);
    EXPECT_TRUE(again->repairs().empty());
}

// What one count stands for depends on the repair. Three ENTITIES sections count 2, as the first
// is no repeat, while two LAYER records without a table head count 1 together.
TEST(Database, EachRepairIsReportedOnceWithItsCount) {
    const std::string sec = "0\nSECTION\n2\n";
    // Ready to be repeated or joined to other parts: a complete section with one LINE that has a
    // handle, so it adds no repair for a missing handle.
    const std::string ents = sec + "ENTITIES\n0\nLINE\n5\n1\n8\n0\n0\nENDSEC\n";
    struct Case {
        const char* what;
        std::string text;
        Repair code;
        int count;
    } cases[] = {
        {"repeated sections", ents + ents + ents + "0\nEOF\n", Repair::RepeatedSection, 2},
        {"stray ENDSECs", "0\nENDSEC\n0\nENDSEC\n" + ents + "0\nEOF\n", Repair::EndsecWithoutSection, 2},
        {"section cut short", sec + "ENTITIES\n0\nLINE\n8\n0\n", Repair::SectionWithoutEndsec, 1},
        {"loose entities", "0\nLINE\n8\n0\n0\nEOF\n", Repair::EntitiesOutsideSection, 1},
        {"decimal commas", sec + "ENTITIES\n0\nPOINT\n8\n0\n10\n1,5\n20\n2,5\n0\nENDSEC\n0\nEOF\n",
         Repair::DecimalComma, 2},
        {"records without TABLE", sec + "TABLES\n0\nLAYER\n2\nA\n0\nLAYER\n2\nB\n0\nENDSEC\n0\nEOF\n",
         Repair::RecordsWithoutTableHead, 1},
        {"blocks without names",
         sec + "BLOCKS\n0\nBLOCK\n8\n0\n0\nENDBLK\n0\nBLOCK\n8\n0\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
         Repair::UnnamedBlock, 2},
        {"block without ENDBLK", sec + "BLOCKS\n0\nBLOCK\n2\nB\n8\n0\n0\nENDSEC\n0\nEOF\n", Repair::BlockWithoutEndblk,
         1},
        {"entity outside a block", sec + "BLOCKS\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n", Repair::EntityOutsideBlock, 1},
        {"missing SEQENDs",
         sec + "ENTITIES\n0\nPOLYLINE\n8\n0\n0\nVERTEX\n8\n0\n0\nPOLYLINE\n8\n0\n0\nVERTEX\n8\n0\n0\nENDSEC\n0\nEOF\n",
         Repair::MissingSeqend, 2},
        {"missing handles",
         sec + "HEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n" + sec +
             "ENTITIES\n0\nLINE\n8\n0\n0\nLINE\n8\n0\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n",
         Repair::MissingHandle, 3},
        {"dimensions without blocks",
         sec + "ENTITIES\n0\nDIMENSION\n8\n0\n10\n0\n20\n1\n70\n0\n13\n0\n23\n0\n14\n4\n24\n0\n" +
             "0\nDIMENSION\n8\n0\n2\n*D7\n10\n0\n20\n1\n70\n0\n13\n0\n23\n0\n14\n4\n24\n0\n0\nENDSEC\n0\nEOF\n",
         Repair::DimensionWithoutBlock, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = load(c.text);
        ASSERT_TRUE(db);
        // Only the case's own code is looked at, so its text may lead to other repairs as well
        // without failing the case.
        EXPECT_EQ(db->repair_log().count(c.code), c.count);
        int entries = 0;
        // The comparison adds 1 for a match and 0 otherwise, giving the number of log entries with
        // this code. It must be 1 even where the count inside the entry is 2 or 3.
        for (const auto& e : db->repair_log().entries()) entries += e.code == c.code;
        EXPECT_EQ(entries, 1);  // once, with its count
        // repairs() holds one message for each entry of the log, not one for each occurrence.
        EXPECT_EQ(db->repairs().size(), db->repair_log().entries().size());
    }
}

// The log lists repairs in the order a reader meets them in the file, even
// those found out only later: a section's missing ENDSEC before what its
// contents needed, decimal commas (counted over the whole file) first.
TEST(Database, RepairsAreListedInTheOrderOfTheFile) {
    // In the first case the 1,5 stands in the last section, yet its message is expected first. The
    // two objects given a handle there are the LAYER A and the POINT.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
        std::size_t entities;
    } cases[] = {
        {"a repeated header cut short",
         "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
         "0\nSECTION\n2\nHEADER\n9\n$X\n70\n1\n"
         "0\nSECTION\n2\nTABLES\n70\n5\n0\nLAYER\n2\nA\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1,5\n20\n2\n0\nENDSEC\n0\nEOF\n",
         {"1 numbers written with a decimal comma were read as decimal points", "a section without ENDSEC was closed",
          "a repeated HEADER section was merged into the first", "groups before the first table were dropped",
          "records without a TABLE head were put into the LAYER table", "2 objects without a handle were given one"},
         1},
        {"sections cut short and loose entities",
         "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n"
         "0\nSECTION\n2\nBLOCKS\n5\n1\n0\nBLOCK\n8\n0\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n5\n1\n0\nLINE\n8\n0\n0\nENDSEC\n0\nLINE\n8\n0\n0\nEOF\n",
         {"a section without ENDSEC was closed", "a block without a name was named *U1",
          "a block definition without ENDBLK was closed", "2 repeated ENTITIES sections were merged into the first",
          "groups before the first entity were dropped",
          "entities outside any section were put into the ENTITIES section"},
         3},
        {"a section head at the end",
         "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n0\nENDSEC\n0\nSECTION\n",
         {"a section without ENDSEC was closed"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = load(c.text);
        ASSERT_TRUE(db);
        // Compared as whole lists, so wording, counts and order all matter: a reworded repair
        // message has to be changed here too.
        EXPECT_EQ(db->repairs(), c.messages);
        EXPECT_EQ(db->entities().size(), c.entities);
    }
}

// A dimension without its block is drawn when the drawing is read; one whose
// block has contents keeps it as read.
TEST(Database, DimensionsWithoutBlocksAreDrawnOnLoad) {
    // Ends before its block name, so that the text below can give the first dimension group 2 with
    // *D3 and leave the second without one.
    const std::string dim =
        "0\nDIMENSION\n8\n0\n10\n0\n20\n1\n30\n0\n70\n0\n1\n\n13\n0\n23\n0\n33\n0\n"
        "14\n4\n24\n0\n34\n0\n";
    const std::string text =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n*D3\n70\n1\n10\n0\n20\n0\n30\n0\n"
        "3\n*D3\n0\nPOINT\n8\n0\n10\n9\n20\n9\n30\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
        dim + "2\n*D3\n" + dim + "0\nENDSEC\n0\nEOF\n";
    auto db = load(text);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->repairs(), std::vector<std::string>{"a dimension without a block to show it was drawn"});
    // The load added a block and its contents, but that does not mark the drawing as changed.
    EXPECT_FALSE(db->modified());
    const auto& ents = db->entities();
    ASSERT_EQ(ents.size(), 2u);
    EXPECT_EQ(dxf::first_value(db->tags(ents[0]), 2), "*D3");
    const std::string made = dxf::first_value(db->tags(ents[1]), 2).value_or("");
    // *D3 is taken, so the new block gets the next number.
    EXPECT_EQ(made, "*D4");
    const DbBlock* block = db->find_block(made);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->contents.empty());
    // Group 42 is the measurement: the points in groups 13/23 and 14/24 are (0,0) and (4,0), which
    // lie 4 apart.
    EXPECT_EQ(dxf::real_or(db->tags(ents[1]), 42), 4.0);
    // The POINT at 9,9 has nothing to do with the dimension's geometry, so finding it still there
    // proves that the block was not drawn again.
    ASSERT_EQ(db->find_block("*D3")->contents.size(), 1u);
    EXPECT_EQ(db->type(db->find_block("*D3")->contents[0]), "POINT");
    // Read again, nothing is left to repair.
    auto again = load(db->to_bytes());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->repairs().empty());
}

// A block made after reading gets a record that points to no layout, and its
// table's count grows with it; a table as read keeps the count it had.
TEST(Database, NewBlockRecordsAreCountedAndPointToNoLayout) {
    // Written and read back before the block is added, so that the table has a count that came
    // from a file.
    auto made = Database::create_empty("AC1015");
    auto db = load(made->to_bytes());
    ASSERT_TRUE(db);
    const std::string before = db->to_bytes();
    ASSERT_NE(db->add_block({{0, "BLOCK"}, {2, "BOLT"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}), 0u);
    const dxf::TagList& record = db->tags(db->find_record("BLOCK_RECORD", "BOLT"));
    // The handle 0 is the null pointer of the format.
    EXPECT_EQ(dxf::first_value(record, 340), "0");
    const std::string after = db->to_bytes();
    // The table's head comes before its records, so the first match is the head, and the first
    // group 70 after it is the count.
    const auto table = after.find("BLOCK_RECORD\n  5\n");
    ASSERT_NE(table, std::string::npos);
    const auto count = after.find(" 70\n", table);
    // Six characters take in the line end after the digit, so a count of 30 could not pass for 3.
    EXPECT_EQ(after.substr(count, 6), " 70\n3\n");
    EXPECT_NE(before.find("BLOCK_RECORD"), std::string::npos);
}

TEST(Database, RecordsWithoutTableHeadAreKept) {
    auto db = load("0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nA\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n");
    EXPECT_NE(db->find_record("LAYER", "A"), 0u);
}

TEST(Database, NewHandlesFollowHandseedAndR12HandlingOffGivesNone) {
    auto db = load(kR12);
    ObjectId id = db->add_entity({{0, "POINT"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}});
    // The seed is the next handle to give out: the POINT takes 30 and the seed is written as 31.
    EXPECT_EQ(db->handle(id), "30");
    // The handle goes in behind the type; group 0 has to stay the first tag, as it is what begins
    // an object.
    EXPECT_EQ(db->tags(id)[0].value, "POINT");
    std::string out = db->to_bytes();
    EXPECT_NE(out.find("$HANDSEED\n  5\n31\n"), std::string::npos);
    EXPECT_EQ(out.find("AcDb"), std::string::npos);  // R12: no subclass markers

    std::string off = kR12;
    const std::string seed = "  9\n$HANDSEED\n  5\n30\n";
    // Puts $HANDLING 0 in the seed's place, which turns handles off in a release-12 drawing.
    // Should kR12 lose this seed text, find() gives npos and replace() throws, so the test cannot
    // quietly run on the wrong input.
    off.replace(off.find(seed), seed.size(), "  9\n$HANDLING\n 70\n0\n");
    auto plain = load(off);
    ASSERT_TRUE(plain);
    ObjectId p = plain->add_entity({{0, "POINT"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}});
    EXPECT_EQ(plain->handle(p), "");
    // Table records follow the same rule as entities: no handle while handling is off.
    ObjectId rec = plain->add_table_record("LAYER", {{0, "LAYER"}, {2, "NEW"}, {70, "0"}});
    EXPECT_EQ(plain->handle(rec), "");
}

TEST(Database, R2000EntitiesGetOwnerAndSubclassMarkers) {
    auto db = Database::create_empty("AC1015");
    ObjectId id = db->add_entity(
        {{0, "ARC"}, {8, "0"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {40, "3.0"}, {50, "0.0"}, {51, "90.0"}});
    const auto& t = db->tags(id);
    std::vector<int> codes;
    for (const auto& tag : t) codes.push_back(tag.code);
    // The caller's flat list is sorted under subclass markers, the 100 groups: type, handle and
    // owner first, then the common part with layer 8, then the circle's centre and radius, then
    // the arc's two angles. An R2000 reader takes a group by the marker it stands under, so 50 may
    // not come before the second geometry marker.
    std::vector<int> expected{0, 5, 330, 100, 8, 100, 10, 20, 30, 40, 100, 50, 51};
    EXPECT_EQ(codes, expected);
    // An entity added without a container belongs to model space, so its owner is that block's
    // record and not the block itself.
    EXPECT_EQ(t[2].value, db->handle(db->find_record("BLOCK_RECORD", "*Model_Space")));
    EXPECT_EQ(t[5].value, "AcDbCircle");
    EXPECT_EQ(t[10].value, "AcDbArc");
}

TEST(Database, ObserverSnapshotsUndoEveryKindOfChange) {
    for (const char* version : {"R12", "AC1015"}) {
        // kR12 brings a polyline, a block and handles of its own. The empty R2000 drawing is given
        // two entities, since the steps below use the first and the second.
        auto db = std::string{version} == "R12" ? load(kR12) : Database::create_empty("AC1015");
        if (std::string{version} != "R12") {
            db->add_entity({{0, "LINE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "1.0"}, {31, "0.0"}});
            db->add_entity({{0, "CIRCLE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}});
        }
        // Taken after the setup and before the observer is attached, so it is the state the
        // recorded snapshots must lead back to.
        const std::string before = without_handseed(db->to_bytes());
        const std::vector<ObjectId> order = db->entities();
        Recorder rec;
        db->set_observer(&rec);
        ObjectId first = db->entities()[0];
        auto tags = db->tags(first);
        tags.push_back({62, "1"});
        ASSERT_TRUE(db->replace_tags(first, tags));
        ASSERT_TRUE(db->set_erased(db->entities()[1], true));
        ObjectId copy = db->copy_entity(first);
        ASSERT_NE(copy, 0u);
        // If the copy was appended at the end, the first entity is removed in its place. Undoing
        // must then put an entity back at the front, which merely appending it would not do. From
        // here on `first` may be gone, so the next step asks for the front entity again.
        ASSERT_TRUE(db->remove_object(db->entities().back() == copy ? db->entities()[0] : copy));
        ASSERT_TRUE(db->set_layer(db->entities()[0], "NEW"));
        ASSERT_NE(db->add_table_record("LAYER", {{0, "LAYER"}, {2, "NEW"}, {70, "0"}}), 0u);
        ObjectId block = db->add_block({{0, "BLOCK"}, {2, "NUT"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
        ASSERT_NE(block, 0u);
        db->add_entity({{0, "POINT"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}}, Container{ContainerKind::Block, block});
        // PIN comes with kR12; the pass on the empty drawing has no such block to remove.
        if (db->find_block("PIN")) {
            ASSERT_TRUE(db->remove_block("PIN"));
        }
        // For kR12 this covers the three things that can happen to a header variable: $DIMSCALE is
        // new and must vanish again, $ACADVER is set over an existing value and is then removed
        // and must come back.
        db->set_header_var("$DIMSCALE", {{40, "2.0"}});
        db->set_header_var("$ACADVER", {{1, db->version()}});
        ASSERT_TRUE(db->remove_header_var("$ACADVER"));
        // Shows that the changes reached the bytes; otherwise the equal texts after the undo would
        // prove nothing.
        ASSERT_NE(without_handseed(db->to_bytes()), before);

        rec.undo_all(*db);
        EXPECT_EQ(without_handseed(db->to_bytes()), before) << version;
        EXPECT_EQ(db->entities(), order) << version;  // same ids, so the same entity names
        // Equal bytes say nothing about the handle index, so it is asked separately for each
        // entity.
        for (ObjectId id : order) EXPECT_EQ(db->find_by_handle(db->handle(id)), id);
    }
}

// Replacing a block's contents removes the old entities from the last back,
// each heard of at its place with its groups, and taking the snapshots back
// gives the block the same entities (ids, handles, order) again; the
// replacing entities follow in one pass, in both file forms.
TEST(Database, ReplacedBlockContentsAreHeardOfLastFirstAndComeBack) {
    for (const char* version : {"AC1009", "AC1015"}) {
        auto db = Database::create_empty(version);
        const ObjectId begin =
            db->add_block({{0, "BLOCK"}, {2, "*D1"}, {70, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
        ASSERT_NE(begin, 0u);
        const Container in_block{ContainerKind::Block, begin};
        for (const char* x : {"1.0", "2.0", "3.0"})
            db->add_entity({{0, "POINT"}, {10, x}, {20, "0.0"}, {30, "0.0"}}, in_block);
        // A copy, not a reference, because the block's own list is emptied and filled again below.
        const std::vector<ObjectId> old = db->find_block("*D1")->contents;
        std::vector<std::string> handles;
        std::vector<dxf::TagList> groups;
        for (ObjectId id : old) {
            handles.push_back(db->handle(id));
            groups.push_back(db->tags(id));
        }
        const std::string before = without_handseed(db->to_bytes());

        Recorder rec;
        db->set_observer(&rec);
        ASSERT_TRUE(db->replace_block_contents_later(
            begin, {{{0, "LINE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}}}));
        // At least that many: snapshots for the entities that come in may follow, and only the
        // first three are checked.
        ASSERT_GE(rec.log.size(), old.size());
        for (std::size_t k = 0; k < old.size(); ++k) {
            // With three old entities the snapshots carry positions 2, 1 and 0. Removing from the
            // back shifts none of those still to go, and restoring in reverse inserts at 0, 1 and
            // 2, so each position is valid when it is used.
            const std::size_t place = old.size() - 1 - k;
            const auto* s = std::get_if<ObjectSnapshot>(&rec.log[k]);
            ASSERT_NE(s, nullptr) << version << " " << k;
            EXPECT_EQ(s->id, old[place]) << version;
            EXPECT_EQ(s->position, place) << version;
            EXPECT_TRUE(s->live) << version;
            EXPECT_EQ(s->container, in_block) << version;
            EXPECT_EQ(s->tags, groups[place]) << version;
        }
        const DbBlock* block = db->find_block("*D1");
        ASSERT_EQ(block->contents.size(), 1u) << version;
        EXPECT_EQ(db->type(block->contents[0]), "LINE") << version;
        EXPECT_EQ(db->position_of(block->contents[0]), 0u) << version;
        for (std::size_t i = 0; i < old.size(); ++i) {
            EXPECT_FALSE(db->valid(old[i])) << version;
            // The lookup may no longer lead to the old id; what it gives otherwise is left open,
            // as in release 12 the handles asked for are empty.
            EXPECT_NE(db->find_by_handle(handles[i]), old[i]) << version;
        }

        rec.undo_all(*db);
        EXPECT_EQ(without_handseed(db->to_bytes()), before) << version;
        EXPECT_EQ(db->find_block("*D1")->contents, old) << version;
        for (std::size_t i = 0; i < old.size(); ++i) {
            // A new release-12 drawing gives its entities no handles.
            if (!handles[i].empty()) {
                EXPECT_EQ(db->find_by_handle(handles[i]), old[i]) << version;
            }
            EXPECT_EQ(db->position_of(old[i]), i) << version;
        }
    }
}

TEST(Database, SaveIsAtomic) {
    const kvtest::TempDir dir;
    auto db = load(kR12);
    std::string error;
    ASSERT_TRUE(db->save(dir / "a.dxf", error)) << error;
    std::ifstream in(dir / "a.dxf", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    EXPECT_EQ(buf.str(), kR12);

    // A target that cannot be replaced: the save fails, leaves the target as
    // it was and no temporary file behind.
    fs::create_directories(dir / "taken.dxf" / "inside");
    // The target is a directory with something in it, which a file cannot be renamed over, so the
    // failure comes at the last step of the save, when a temporary file may already have been
    // written.
    EXPECT_FALSE(db->save(dir / "taken.dxf", error));
    EXPECT_NE(error.find("taken.dxf"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "taken.dxf" / "inside"));
    // Here the directory itself is absent, so the save cannot even begin; it must not create the
    // directory either, or the count below would be 3.
    EXPECT_FALSE(db->save(dir / "missing" / "b.dxf", error));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);  // a.dxf and taken.dxf only
}

TEST(Database, RefusesUnreadableInputWithItsLine) {
    auto r = Database::load("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nx1\n");
    EXPECT_FALSE(r.db);
    EXPECT_NE(r.error.find("line 8"), std::string::npos) << r.error;
    // Empty text and a path that does not exist are answered with a null drawing, like text that
    // cannot be read, and not with an exception.
    EXPECT_FALSE(Database::load("").db);
    EXPECT_FALSE(Database::open("/nonexistent/file.dxf").db);
}

TEST(Database, CurrentDrawingIsReplacedWithItsObserver) {
    Recorder rec;
    // The current drawing belongs to the whole process, not to this test, so whatever is attached
    // here stays until it is taken off.
    current_drawing().set_observer(&rec);
    // Kept as a number, because new_drawing() replaces the drawing it was read from. A differing
    // serial is how a holder of old ids can tell that they belong to another drawing.
    std::uint32_t old_serial = current_drawing().serial();
    new_drawing();
    EXPECT_NE(current_drawing().serial(), old_serial);
    EXPECT_EQ(current_drawing().observer(), &rec);
    // Has to happen before the recorder goes out of scope: the current drawing outlives the test
    // and would be left with a pointer to a destroyed observer.
    current_drawing().set_observer(nullptr);
}

// Two CLASSES sections, one of them empty, must both come back in place, unlike repeated ENTITIES
// sections, which are merged into the first.
TEST(Database, SectionsItDoesNotInterpretAreKeptAsRead) {
    const std::string text =
        "  0\nSECTION\n  2\nCLASSES\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n3\n310\nABCDEF\n  0\nENDSEC\n  0\nEOF\n";
    auto db = load(text);
    EXPECT_EQ(db->to_bytes(), text);
    EXPECT_EQ(load(db->to_bytes())->to_bytes(), text);
}

TEST(Database, CopiesGetNewHandlesAndTheirOwnSubEntities) {
    auto db = Database::create_empty("AC1015");
    ObjectId poly = db->add_entity({{0, "POLYLINE"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
    // Added right after the POLYLINE and with no container named: its place in the list, up to the
    // SEQEND, is what makes it the polyline's vertex.
    db->add_entity({{0, "VERTEX"}, {10, "1.0"}, {20, "1.0"}, {30, "0.0"}});
    db->add_entity({{0, "SEQEND"}});
    auto tags = db->tags(poly);
    // Position 3 is just behind the type, handle and owner and before the first subclass marker.
    // The group stands for an extension dictionary with the handle FF.
    tags.insert(tags.begin() + 3, {{102, "{ACAD_XDICTIONARY"}, {360, "FF"}, {102, "}"}});
    db->replace_tags(poly, tags);
    ObjectId copy = db->copy_entity(poly);
    ASSERT_NE(copy, 0u);
    auto subs = db->sub_entities(copy);
    // The copy's own VERTEX and SEQEND. The uniqueness check below runs over all entities, so a
    // sub-entity that kept its source's handle would show up.
    ASSERT_EQ(subs.size(), 2u);
    std::set<std::string> handles;
    for (ObjectId id : db->entities()) EXPECT_TRUE(handles.insert(db->handle(id)).second);
    for (ObjectId id : subs) {
        const auto& t = db->tags(id);
        // Group 330 is the owner's handle; in the copied sub-entities it must name the copy, or
        // they would still belong to the source polyline.
        auto owner = std::find_if(t.begin(), t.end(), [](const dxf::Tag& g) { return g.code == 330; });
        ASSERT_NE(owner, t.end());
        EXPECT_EQ(owner->value, db->handle(copy));
    }
    for (const auto& t : db->tags(copy)) EXPECT_NE(t.code, 360);  // the extension dictionary stays with the original
}

TEST(Database, AHeaderVariableIsWrittenUnderItsOwnCode) {
    // Inputs the fuzzer found: $HANDSEED under a number's code, and an
    // entity without a handle, so the repair moves the seed.
    const std::string cases[] = {
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n 62\n9\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n"
        "  0\nENDSEC\n  0\nEOF\n",
        "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n70\n0\n0\nENDSEC\n0\n\n5\n8\n0\n5",
    };
    // In both texts the seed stands under a wrong code, 62 or 70, and one entity lacks a handle,
    // so the repair gives out a handle and the seed has to be written afresh.
    for (const auto& text : cases) {
        auto db = load(text);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->repair_log().count(Repair::MissingHandle), 1);
        ASSERT_TRUE(db->header_var("$HANDSEED"));
        const std::string once = db->to_bytes();
        // Calls the reader directly and not the helper, so that a failure shows the written text
        // along with the error.
        auto again = Database::load(once);
        ASSERT_TRUE(again.db) << again.error << "\n" << once;
        // The seed is a handle and may hold the letters A to F, which a reader would refuse under
        // a number's code. It must come back under 5 whatever code it was read with.
        EXPECT_EQ(again.db->header_var("$HANDSEED")->front().code, 5);
        EXPECT_EQ(again.db->to_bytes(), once);
    }
}

TEST(Database, AnUnchangedDrawingIsWrittenAsItWasRead) {
    const std::string body =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n0\nENDSEC\n";
    // The seed 30 lies above the only handle, 2A, so reading gives no reason to move it.
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\n30\n0\nENDSEC\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"comments before, inside and after",
         "999\nmade by hand\n" + header + "999\nnote\n" + body + "999\nend\n0\nEOF\n"},
        {"unpadded codes", header + body + "0\nEOF\n"},
        {"over-padded codes",
         "  0\nSECTION\n  2\nENTITIES\n  0\nCIRCLE\n   5\n2B\n   8\n0\n  10\n1.0\n  20\n2.0\n  40\n3.0\n"
         "  0\nENDSEC\n  0\nEOF\n"},
        {"an end-of-file mark after EOF", header + body + "0\nEOF\n\x1a"},
        {"no $HANDSEED", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n" + body + "0\nEOF\n"},
        {"CRLF and a byte order mark",
         "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOINT\r\n  5\r\n2C\r\n"
         "  8\r\n0\r\n 10\r\n1\r\n 20\r\n2\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = load(c.text);
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->repairs().empty());
        EXPECT_EQ(db->to_bytes(), c.text);
    }
    // A change is written in the canonical form; the tags around it stay as read.
    auto db = load(header + body + "0\nEOF\n");
    ObjectId line = db->find_by_handle("2A");
    dxf::TagList tags = db->tags(line);
    for (auto& t : tags)
        if (t.code == 11) t.value = "5.0";
    db->replace_tags(line, tags);
    std::string expected = header + body + "0\nEOF\n";
    // 7 is the length of the searched text with both line ends. The changed tag gets the padded
    // code while its neighbours keep the bare codes of the source, so both styles stand side by
    // side in the expected text.
    expected.replace(expected.find("11\n1.0\n"), 7, " 11\n5.0\n");
    EXPECT_EQ(db->to_bytes(), expected);
    // A new object moves the seed, which is then written.
    db->add_entity({{0, "POINT"}, {10, "0.0"}, {20, "0.0"}});
    // The POINT takes 30, so 31 is next; the seed's tag has changed and appears in the padded
    // form.
    EXPECT_NE(db->to_bytes().find("$HANDSEED\n  5\n31\n"), std::string::npos);
}

// Values read unchanged view the text the drawing keeps, whether the text
// was handed over or read from a file: a value changed and saved is written
// as changed, a view of the value as read stays good after the change, and
// groups copied out of the drawing stay good after it is gone.
TEST(Database, ValuesReadViewTheKeptTextAndChangesReplaceThem) {
    const kvtest::TempDir dir;
    // Too long for a string's inner buffer in the common libraries, so the value lies in separate
    // memory and a view of a text that was moved or freed would show.
    const std::string layer = "A LAYER NAME LONGER THAN A SHORT STRING";
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2A\n8\n" + layer +
                             "\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n0\nENDSEC\n0\nEOF\n";
    {
        std::ofstream out(dir / "in.dxf", std::ios::binary);
        out << text;
    }
    for (const bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "read from a file" : "handed over as text");
        std::unique_ptr<Database> db;
        if (from_file) {
            db = Database::open(dir / "in.dxf").db;
        } else {
            db = load(std::string{text});  // the caller's text is gone after the load
        }
        ASSERT_TRUE(db);
        const ObjectId line = db->find_by_handle("2A");
        // Points into the stored list, which replace_tags replaces further down, so the pointer is
        // not used after that; only the view taken from it is.
        const dxf::Tag* read = dxf::first_tag(db->tags(line), 8);
        ASSERT_NE(read, nullptr);
        // The value was not copied on reading: it refers to the text the drawing keeps, in both
        // ways of loading.
        EXPECT_TRUE(read->value.is_view());
        const std::string_view as_read = read->value;

        dxf::TagList tags = db->tags(line);
        for (auto& t : tags)
            if (t.code == 8) t.value = "CHANGED";
        ASSERT_TRUE(db->replace_tags(line, tags));
        EXPECT_EQ(as_read, layer) << "the text read stays while the drawing is open";
        EXPECT_EQ(dxf::first_tag(db->tags(line), 8)->value, "CHANGED");

        std::string expected = text;
        // The length is the layer name plus 3: the code 8 and the two line ends. The new tag has
        // its code padded, as changed tags do.
        expected.replace(expected.find("8\n" + layer + "\n"), layer.size() + 3, "  8\nCHANGED\n");
        EXPECT_EQ(db->to_bytes(), expected);
        std::string error;
        ASSERT_TRUE(db->save(dir / "out.dxf", error)) << error;
        EXPECT_EQ(kvtest::read_text(dir / "out.dxf"), expected);

        // Copied while the drawing exists and read after it is destroyed. Group 10 is the telling
        // one: it was never changed, so in the drawing it still viewed the kept text, and the copy
        // must hold good without it.
        const dxf::TagList copied = db->tags(line);
        db.reset();
        EXPECT_EQ(dxf::first_tag(copied, 8)->value, "CHANGED");
        EXPECT_EQ(dxf::first_tag(copied, 10)->value, "0.0");
    }
    // A text short enough to be held in place still outlives the load's
    // moves of it.
    auto tiny = load(std::string{"0\nLINE\n8\nB\n"});
    ASSERT_TRUE(tiny);
    ASSERT_FALSE(tiny->entities().empty());
    EXPECT_EQ(tiny->tags(tiny->entities().front()).front().value, "LINE");
    EXPECT_EQ(dxf::first_tag(tiny->tags(tiny->entities().front()), 8)->value, "B");
}

// A handle is found by its text without regard to case or padding, and
// only by the same digits: "0B" and "B" are two handles.
TEST(Database, HandlesAreFoundByTheirTextWhateverItsCase) {
    const std::string text =
        "0\nSECTION\n2\nENTITIES\n0\nPOINT\n5\n2a\n8\n0\n0\nPOINT\n5\n0B\n8\n0\n0\nPOINT\n5\nB\n8\n0\n"
        "0\nPOINT\n5\n 7F \n8\n0\n0\nPOINT\n5\n2A\n8\n0\n0\nENDSEC\n0\nEOF\n";
    auto db = load(text);
    ASSERT_EQ(db->entities().size(), 5u);
    const auto& e = db->entities();
    EXPECT_EQ(db->repair_log().count(Repair::DuplicateHandle), 1);  // "2A" is "2a"
    // The last POINT's "2A" equals the first one's "2a", so the later object gets another handle
    // and the earlier one keeps its own.
    EXPECT_NE(db->handle(e[4]), "2A");
    struct Case {
        // Case and surrounding blanks are ignored, leading zeros are not: " 7F " from the file is
        // found as "7f" but not as "07F".
        const char* handle;
        ObjectId found;
    } cases[] = {{"2a", e[0]}, {"2A", e[0]}, {" 2a ", e[0]}, {"0B", e[1]}, {"0b", e[1]}, {"B", e[2]},
                 {"b", e[2]},  {"7f", e[3]}, {"07F", 0},     {"", 0},      {"XYZ", 0}};
    for (const auto& c : cases) EXPECT_EQ(db->find_by_handle(c.handle), c.found) << '"' << c.handle << '"';
    EXPECT_EQ(db->id_for_handle("0b"), e[1]);
    // A handle nothing has yet gets a name of its own, found again by any case.
    const ObjectId foreign = db->id_for_handle("00ff");
    EXPECT_NE(foreign, 0u);
    EXPECT_EQ(db->id_for_handle("00FF"), foreign);
    // A pointer's handle is read as the index reads one: padded or in
    // either case, and a blank handle names nothing.
    const struct {
        const char* handle;
        ObjectId id;
    } pointers[] = {{" 2A ", e[0]}, {"2a", e[0]}, {" 0B", e[1]}, {"b ", e[2]}, {" 00fF ", foreign}, {"  ", 0}, {"", 0}};
    for (const auto& p : pointers) EXPECT_EQ(db->id_for_handle(p.handle), p.id) << '"' << p.handle << '"';
    EXPECT_EQ(db->find_by_handle("FF"), 0u);
    // An object taken away is no longer found by its handle.
    ASSERT_TRUE(db->remove_object(e[2]));
    // Removing B must leave 0B in the index, which would fail if the two were stored under one
    // numeric key.
    EXPECT_EQ(db->find_by_handle("B"), 0u);
    EXPECT_EQ(db->find_by_handle("0B"), e[1]);
}

// A save of a drawing changed in many places writes the same bytes as the
// text made all at once.
TEST(Database, ASaveOfManyChangesWritesWhatTheWriterMakes) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    // Handles run from 1 to 3000 in hexadecimal, so all are distinct and none needs repair.
    for (int i = 1; i <= 3000; ++i)
        text += "0\nLINE\n5\n" + host::hex_handle(static_cast<std::uint64_t>(i)) +
                "\n8\n0\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n";
    text += "0\nENDSEC\n0\nEOF\n";
    auto db = load(text);
    // Every second LINE is changed, so 1500 rewritten tags alternate with copied text all through
    // the file. The last index used is 2998, hence the value 2998.5 looked for below.
    for (std::size_t k = 0; k < db->entities().size(); k += 2) {
        const ObjectId line = db->entities()[k];
        dxf::TagList tags = db->tags(line);
        for (auto& t : tags)
            if (t.code == 11) t.value = std::to_string(k) + ".5";
        ASSERT_TRUE(db->replace_tags(line, tags));
    }
    const kvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(db->save(dir / "many.dxf", error)) << error;
    std::ifstream in(dir / "many.dxf", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string expected = db->to_bytes();
    // Proves that the last change is in the text at all; the file and to_bytes() could otherwise
    // agree on output that lacks it.
    EXPECT_NE(expected.find("\n 11\n2998.5\n"), std::string::npos);
    // A plain comparison, as EXPECT_EQ would print both large texts when they differ.
    EXPECT_TRUE(buf.str() == expected);
}

// Every drawing of the shared corpus loaded and written with no change is
// byte-identical to its file, unless the load reported a repair.
TEST(Database, CorpusDrawingsSavedUnchangedAreByteIdentical) {
    const fs::path corpus = fs::path{KV_SHARED_DIR} / "corpus";
    // The corpus is shared data that may be absent from a checkout; its absence skips the test and
    // does not fail it.
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        auto r = Database::load(buf.str());
        ASSERT_TRUE(r.db) << r.error;
        // A repaired drawing is meant to differ from its file, so it only has to load.
        if (!r.db->repair_log().empty()) continue;
        EXPECT_TRUE(r.db->to_bytes() == buf.str());
        ++compared;
    }
    // Without this the test would pass with nothing compared, for instance if the directory were
    // empty or each drawing had been repaired.
    EXPECT_GT(compared, 0);
}

// Blocks and table records are found by name however they came, went or
// were renamed: made, renamed through their list, taken away, and a name
// the drawing lacks.
TEST(Database, BlocksAndRecordsAreFoundByTheirNamesAsTheyChange) {
    auto db = Database::create_empty("AC1015");
    const ObjectId a =
        db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "Apart"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    ASSERT_NE(a, 0u);
    ASSERT_NE(db->find_block("APART"), nullptr);
    EXPECT_EQ(db->find_block("apart")->begin, a);
    // Adding a block to an R2000 drawing also makes its record, found under the same name.
    EXPECT_NE(db->find_record("BLOCK_RECORD", "apart"), 0u);
    EXPECT_EQ(db->find_block("Bpart"), nullptr);

    dxf::TagList renamed = db->tags(a);
    // A block is renamed by replacing its tags, with no call of its own for it, so replace_tags
    // has to take the old name out of the index and put the new one in. The two checks after it
    // cover both halves.
    dxf::set_first_value(renamed, 2, "Bpart");
    ASSERT_TRUE(db->replace_tags(a, renamed));
    EXPECT_EQ(db->find_block("Apart"), nullptr);
    ASSERT_NE(db->find_block("BPART"), nullptr);
    EXPECT_EQ(db->find_block("BPART")->begin, a);

    const ObjectId layer = db->add_table_record("LAYER", {{0, "LAYER"}, {2, "Holes"}, {70, "0"}, {62, "7"}});
    EXPECT_EQ(db->find_record("LAYER", "HOLES"), layer);
    ASSERT_TRUE(db->remove_object(layer));
    EXPECT_EQ(db->find_record("LAYER", "HOLES"), 0u);

    EXPECT_EQ(db->unique_anonymous_name("*D"), "*D1");
    ASSERT_NE(db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "*D7"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}}), 0u);
    // The number follows the highest one in use, not the first gap: with *D7 present the answer is
    // *D8 although 1 to 6 are free. The prefix may be in either case.
    EXPECT_EQ(db->unique_anonymous_name("*d"), "*D8");
    ASSERT_TRUE(db->remove_block("*D7"));
    EXPECT_EQ(db->find_block("*D7"), nullptr);
    // With *D7 gone the numbering falls back to 1, so a name from this call is reserved only once
    // a block has been added under it.
    EXPECT_EQ(db->unique_anonymous_name("*D"), "*D1");
}

TEST(Database, RecordsAreFoundByTableAndNameInAnyCase) {
    auto db = Database::create_empty("AC1015");
    const ObjectId layer = db->add_table_record("LAYER", {{0, "LAYER"}, {2, "Walls"}, {70, "0"}, {62, "7"}});
    const ObjectId style = db->add_table_record("STYLE", {{0, "STYLE"}, {2, "Walls"}, {70, "0"}, {3, "txt"}});
    const ObjectId block =
        db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "Pin"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    ASSERT_NE(layer, 0u);
    ASSERT_NE(style, 0u);
    ASSERT_NE(block, 0u);
    struct Case {
        const char* table;
        const char* name;
        ObjectId expected;
    };
    // A table and a name are matched together, both without regard to case. Blanks count, unlike
    // in handles: "Walls " finds nothing. The table "block" is another name for BLOCK_RECORD.
    const Case cases[] = {
        {"LAYER", "WALLS", layer}, {"layer", "walls", layer}, {"Layer", "wALLS", layer},
        {"STYLE", "Walls", style},  // the same name in another table
        {"LTYPE", "Walls", 0},     {"LAYER", "Wall", 0},      {"LAYER", "Walls ", 0},
        {"LAYERS", "Walls", 0},    {"", "Walls", 0},          {"block", "PIN", db->find_record("BLOCK_RECORD", "Pin")},
    };
    // The last row's expected id comes from the same lookup, so it must be shown not to be 0;
    // otherwise that row could pass by comparing 0 with 0.
    ASSERT_NE(db->find_record("BLOCK_RECORD", "Pin"), 0u);
    for (const Case& c : cases) EXPECT_EQ(db->find_record(c.table, c.name), c.expected) << c.table << " " << c.name;
    EXPECT_EQ(db->table("Block_Record"), db->table("BLOCK"));
    EXPECT_EQ(db->table("layer")->name, "LAYER");
}

TEST(Database, HeaderVariablesAreFoundByTheirNamesAsTheyChange) {
    // Two of one name: the first is the one read, until it goes.
    auto db = load(
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DimScale\n 40\n2.0\n"
        "  9\n$DIMSCALE\n 40\n3.0\n  9\n$dimasz\n 40\n0.18\n  0\nENDSEC\n  0\nEOF\n");
    ASSERT_TRUE(db);
    // Tells apart a variable that is missing, one that has no groups and one that has a value; the
    // pointer is null only for the first.
    const auto value = [&](const char* name) -> std::string {
        const dxf::TagList* v = db->header_var(name);
        return v == nullptr ? "<none>" : v->empty() ? "<empty>" : v->front().value;
    };
    EXPECT_EQ(value("$DIMSCALE"), "2.0");
    EXPECT_EQ(value("$dimscale"), "2.0");
    EXPECT_EQ(value("$DIMASZ"), "0.18");
    EXPECT_EQ(value("$NOSUCH"), "<none>");
    EXPECT_EQ(value("DIMASZ"), "<none>");  // the name holds its '$'

    // Of the two variables with this name the first is overwritten. Removing it then uncovers the
    // second, whose 3.0 was untouched throughout.
    db->set_header_var("$dimscale", {{40, "4.0"}});
    EXPECT_EQ(value("$DIMSCALE"), "4.0");
    ASSERT_TRUE(db->remove_header_var("$DIMSCALE"));
    EXPECT_EQ(value("$DIMSCALE"), "3.0");

    // Copied before the recorded changes, so both the order and the spelling of the names can be
    // compared after the undo.
    const std::vector<std::string> names = db->header_names();
    Recorder rec;
    db->set_observer(&rec);
    db->set_header_var("$Extra", {{70, "1"}});
    EXPECT_EQ(value("$EXTRA"), "1");
    ASSERT_TRUE(db->remove_header_var("$ACADVER"));
    EXPECT_EQ(value("$ACADVER"), "<none>");
    EXPECT_EQ(value("$DIMASZ"), "0.18");
    EXPECT_EQ(value("$EXTRA"), "1");
    // The removed first $DIMSCALE left $ACADVER, $DIMSCALE and $dimasz at 0, 1 and 2. With
    // $ACADVER gone too, $dimasz moves to 1; the undo must bring it back to 2, since $ACADVER
    // returns to the front and not to the end.
    EXPECT_EQ(db->header_snapshot("$dimasz").position, 1u);

    rec.undo_all(*db);
    EXPECT_EQ(db->header_names(), names);
    EXPECT_EQ(value("$DIMSCALE"), "3.0");
    EXPECT_EQ(value("$ACADVER"), "AC1009");
    EXPECT_EQ(value("$EXTRA"), "<none>");
    EXPECT_EQ(db->header_snapshot("$DIMASZ").position, 2u);
}

TEST(Database, TheChangeLogNamesWhatChangedSinceAMark) {
    auto db = Database::create_empty("AC1015");
    const ObjectId line =
        db->add_entity({{0, "LINE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "1.0"}, {31, "0.0"}});
    const ObjectId circle = db->add_entity({{0, "CIRCLE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}});
    const ObjectId block =
        db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "NUT"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
    ASSERT_NE(block, 0u);
    // Taken after the setup, so the entities and the block made above do not count as changed.
    const std::uint64_t mark = db->change_mark();
    std::vector<ObjectId> changed;
    ASSERT_TRUE(db->changed_since(mark, changed));
    EXPECT_TRUE(changed.empty());

    dxf::TagList tags = db->tags(line);
    tags.push_back({62, "1"});
    ASSERT_TRUE(db->replace_tags(line, tags));
    const ObjectId point =
        db->add_entity({{0, "POINT"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}}, Container{ContainerKind::Block, block});
    ASSERT_TRUE(db->changed_since(mark, changed));
    // Compared as sets, which leaves order and repeats open. The block is named although only its
    // contents grew, and the untouched circle is not.
    EXPECT_EQ(std::set<ObjectId>(changed.begin(), changed.end()), (std::set<ObjectId>{line, point, block}));

    // A mark the log no longer reaches back to, or one it never gave.
    EXPECT_FALSE(db->changed_since(db->change_mark() + 1, changed));
    // The flag alternates, so each call is a real change. The last one, k = 4999, leaves the
    // circle not erased, which lets the erasing further down count as a change again.
    for (int k = 0; k < 5000; ++k) ASSERT_TRUE(db->set_erased(circle, k % 2 == 0));
    // False means that the log cannot tell what changed since the mark, which is different from
    // true with an empty list: a caller has to treat the whole drawing as changed.
    EXPECT_FALSE(db->changed_since(mark, changed));
    const std::uint64_t later = db->change_mark();
    ASSERT_TRUE(db->set_erased(circle, true));
    ASSERT_TRUE(db->changed_since(later, changed));
    EXPECT_EQ(changed, std::vector<ObjectId>{circle});
}

// A replaced group list is what the observer's snapshot holds (the list
// itself, not what replaced it), whether the new list keeps the handle or
// gives the object another; the index finds the object by the handle its
// list now holds, and taking the snapshot back gives the drawing back.
TEST(Database, ReplacedListGoesToTheSnapshotAndTheIndexFollowsTheHandle) {
    struct Case {
        const char* handle;     // the handle the new list holds
        const char* not_found;  // a handle the index no longer knows
    };
    // The list either keeps handle 21 or moves to 2F, which no object in kR12 has and which lies
    // below the seed 30.
    for (const Case& c : {Case{"21", "2F"}, Case{"2F", "21"}}) {
        auto db = load(kR12);
        Recorder rec;
        db->set_observer(&rec);
        const ObjectId line = by_handle(*db, "21");
        const dxf::TagList before = db->tags(line);
        dxf::TagList tags = before;
        dxf::set_first_value(tags, 5, c.handle);
        // Changed in both cases, so the new list differs from the old one even where the handle
        // stays the same.
        dxf::set_first_value(tags, 8, "FIXED");
        ASSERT_TRUE(db->replace_tags(line, tags)) << c.handle;
        EXPECT_EQ(db->tags(line), tags) << c.handle;
        EXPECT_EQ(by_handle(*db, c.handle), line) << c.handle;
        EXPECT_EQ(by_handle(*db, c.not_found), 0u) << c.handle;
        // Exactly one snapshot: a change of handle is part of the same replacement and is not
        // reported on its own.
        ASSERT_EQ(rec.log.size(), 1u) << c.handle;
        const auto* snapshot = std::get_if<ObjectSnapshot>(&rec.log.front());
        ASSERT_NE(snapshot, nullptr) << c.handle;
        EXPECT_EQ(snapshot->id, line) << c.handle;
        EXPECT_EQ(snapshot->tags, before) << c.handle;
        rec.undo_all(*db);
        // Compared with the seed included, unlike the other undo tests: no new handle was given
        // out here, so the seed never moved.
        EXPECT_EQ(db->to_bytes(), kR12) << c.handle;
        EXPECT_EQ(by_handle(*db, "21"), line) << c.handle;
    }
}
