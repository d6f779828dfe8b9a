// Every corpus drawing opened and saved with no command: each dimension the
// host drew a block for names that block inside its AcDbDimension subclass,
// where other programs read it, and (in drawings with no other repair)
// nothing else of the file changed but the new blocks, their records and
// the groups the drawing of a dimension sets.
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "tests/support/subclass_sections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

using kvtest::section_of;
using kvtest::text_of;

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// A file's tags cut at every group 0, each piece with its handle (5, or 105
// for a dimension style; empty for pieces without one).
struct Record {
    dxf::TagList tags;
    std::string handle;
    std::string type() const { return tags.empty() ? std::string{} : tags.front().value.str(); }
};

std::vector<Record> records_of(const std::string& bytes) {
    std::vector<Record> out;
    const auto read = dxf::read_tags(bytes);
    if (!read.file) return out;
    for (const dxf::Tag& t : read.file->tags) {
        if (t.code == 0 || out.empty()) out.push_back({});
        out.back().tags.push_back(t);
        if ((t.code == 5 || t.code == 105) && out.back().handle.empty() && out.back().type() != "SECTION")
            out.back().handle = t.value;
    }
    return out;
}

dxf::TagList without(dxf::TagList tags, const std::set<int>& codes) {
    std::erase_if(tags, [&](const dxf::Tag& t) { return codes.count(t.code) > 0; });
    return tags;
}

dxf::TagList without_handseed(dxf::TagList header) {
    for (std::size_t k = 0; k + 1 < header.size(); ++k)
        if (header[k].code == 9 && header[k].value == "$HANDSEED")
            header.erase(header.begin() + static_cast<std::ptrdiff_t>(k),
                         header.begin() + static_cast<std::ptrdiff_t>(k + 2));
    return header;
}

// What drawing a dimension's block may change in the dimension: the block's
// name, the measurement, the block's offset and the type's bit 32.
const std::set<int> kDrawnGroups{2, 42, 12, 22, 32, 70};

// Walks the original's records and the saved ones side by side: a saved
// record with a handle the original lacks is new (a block drawn, its record,
// its entities, with a section or table made for them); a record of the same handle must be the same, but for the
// header's handle seed, a table's count and a repaired dimension's drawn
// groups. Returns what else differs.
std::vector<std::string> other_changes(const std::vector<Record>& original, const std::vector<Record>& saved,
                                       const std::set<std::string>& repaired) {
    std::vector<std::string> problems;
    std::set<std::string> old_handles;
    for (const Record& r : original)
        if (!r.handle.empty()) old_handles.insert(r.handle);
    // What a save may add: records with new handles, and the frames of a
    // new section or table around them.
    auto added = [&](const Record& r) {
        if (!r.handle.empty()) return old_handles.count(r.handle) == 0;
        const std::string type = r.type();
        return type == "SECTION" || type == "ENDSEC" || type == "TABLE" || type == "ENDTAB";
    };
    auto same_record = [](const Record& s, const Record& o) {
        return o.handle.empty() ? s.tags == o.tags : s.handle == o.handle;
    };
    std::size_t j = 0;
    for (const Record& o : original) {
        std::size_t k = j;
        while (k < saved.size() && !same_record(saved[k], o) && added(saved[k])) ++k;
        if (k < saved.size() && same_record(saved[k], o)) j = k;
        if (j == saved.size()) {
            problems.push_back("missing " + o.type() + " " + o.handle);
            break;
        }
        const Record& s = saved[j++];
        if (s.tags == o.tags) continue;
        if (s.handle != o.handle) {
            problems.push_back(o.type() + " " + o.handle + " became " + s.type() + " " + s.handle);
        } else if (repaired.count(o.handle)) {
            // The type gains bit 32 (a block of its own) and nothing else.
            const std::int64_t type = dxf::int_or(o.tags, 70);
            if (dxf::has_tag(o.tags, 70) && dxf::int_or(s.tags, 70) != (type | 32))
                problems.push_back("dimension " + o.handle + ": type " + std::to_string(type));
            if (without(s.tags, kDrawnGroups) != without(o.tags, kDrawnGroups))
                problems.push_back("dimension " + o.handle + ": " + text_of(s.tags));
        } else if (o.type() == "TABLE") {
            if (without(s.tags, {70}) != without(o.tags, {70})) problems.push_back("table " + o.handle);
        } else if (o.type() == "SECTION" && dxf::first_value(o.tags, 2) == "HEADER") {
            // The handle seed moves on past the new handles (and is written
            // when the file had none).
            if (without_handseed(s.tags) != without_handseed(o.tags)) problems.push_back("header changed");
        } else {
            problems.push_back(o.type() + " " + o.handle + " changed: " + text_of(s.tags));
        }
        if (problems.size() > 10) break;
    }
    return problems;
}

TEST(DimensionRepairCorpus, DrawnBlocksAreNamedInsideAcDbDimensionAndNothingElseChanges) {
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int repaired_drawings = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = bytes_of(entry.path());
        auto loaded = Database::load(bytes);
        ASSERT_TRUE(loaded.db) << loaded.error;
        const RepairLog& log = loaded.db->repair_log();
        if (log.count(Repair::DimensionWithoutBlock) == 0 || loaded.db->r12()) continue;
        ++repaired_drawings;
        const std::string saved_bytes = loaded.db->to_bytes();
        auto saved = Database::load(saved_bytes);
        ASSERT_TRUE(saved.db) << saved.error;
        // Dimensions of the original without a block name, or naming a
        // block that is missing or empty, were drawn.
        const std::vector<Record> original = records_of(bytes);
        std::set<std::string> blocks_with_contents;
        for (std::size_t i = 0; i + 1 < original.size(); ++i)
            if (original[i].type() == "BLOCK" && original[i + 1].type() != "ENDBLK")
                blocks_with_contents.insert(dxf::first_value(original[i].tags, 2).value_or(""));
        std::set<std::string> repaired;
        for (const Record& r : original) {
            if (r.type() != "DIMENSION" || r.handle.empty()) continue;
            const auto name = dxf::first_value(r.tags, 2);
            if (!name || blocks_with_contents.count(*name) == 0) repaired.insert(r.handle);
        }
        for (const std::string& handle : repaired) {
            const ObjectId id = saved.db->find_by_handle(handle);
            ASSERT_NE(id, 0u) << handle;
            const dxf::TagList& dim = saved.db->tags(id);
            EXPECT_EQ(section_of(dim, 2), "AcDbDimension") << handle << ": " << text_of(dim);
            const DbBlock* block = saved.db->find_block(dxf::first_value(dim, 2).value_or(""));
            ASSERT_NE(block, nullptr) << handle;
            EXPECT_FALSE(block->contents.empty()) << handle;
        }
        EXPECT_EQ(saved.db->repair_log().count(Repair::DimensionWithoutBlock), 0);
        if (log.entries().size() != 1) continue;  // other repairs change more than the dimensions
        const auto problems = other_changes(original, records_of(saved_bytes), repaired);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    if (repaired_drawings == 0) GTEST_SKIP() << "no drawing of the corpus has a dimension without a block";
}

}  // namespace
}  // namespace host
