// Saving safely: the atomic writer (links, modes, special and read-only
// targets, temporaries of a killed save) and the database writer's last
// check (no line break in a text value, no number that will not read back).
#include "host/db/database.h"
#include "host/files/atomic_write.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

using namespace host;
namespace fs = std::filesystem;

namespace {

using kvtest::read_text;
using kvtest::TempDir;
using kvtest::write_text;

const char* kDrawing =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DIMPOST\n  1\n\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\n20\n  8\n0\n 10\n0.0\n 20\n0.0\n 40\n1.0\n  1\nhi\n"
    "  0\nENDSEC\n  0\nEOF\n";

// The files of a folder whose names start with a dot, as a write's
// temporaries do.
int temporaries_in(const fs::path& dir) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir)) count += e.path().filename().string()[0] == '.';
    return count;
}

}  // namespace

TEST(AtomicWrite, KeepsModeAndWritesThroughLinks) {
    TempDir dir;
    const fs::path real = dir / "real.dxf";
    write_text(real, "old");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real.dxf", dir / "link.dxf");
    std::string reason;
    ASSERT_TRUE(replace_file_atomically(dir / "link.dxf", "new", reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(dir / "link.dxf"));
    EXPECT_EQ(read_text(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A new file gets the ordinary mode of a new file, not mkstemp's 0600.
    ASSERT_TRUE(replace_file_atomically(dir / "fresh.dxf", "x", reason)) << reason;
    ASSERT_EQ(::stat((dir / "fresh.dxf").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicWrite, RefusesWhatIsNotARegularWritableFile) {
    TempDir dir;
    std::string reason;
    const fs::path fifo = dir / "fifo.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(replace_file_atomically(fifo, "x", reason));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;

    fs::create_directory(dir / "folder.dxf");
    EXPECT_FALSE(replace_file_atomically(dir / "folder.dxf", "x", reason));
    EXPECT_TRUE(fs::is_directory(dir / "folder.dxf"));

    const fs::path ro = dir / "ro.dxf";
    write_text(ro, "keep");
    ::chmod(ro.c_str(), 0444);
    EXPECT_FALSE(replace_file_atomically(ro, "x", reason));
    EXPECT_EQ(read_text(ro), "keep");
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    AtomicWriteOptions force;
    force.replace_read_only = true;
    ASSERT_TRUE(replace_file_atomically(ro, "x", reason, force)) << reason;
    EXPECT_EQ(read_text(ro), "x");
    struct stat st {};
    ASSERT_EQ(::stat(ro.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // Nothing but the files made here is left in the folder.
    EXPECT_EQ(temporaries_in(dir.path()), 0);
}

// A write that need not wait for the disk replaces the file as a durable
// one does: whole (no tail of a longer old file), by a rename (a reader
// still holding the old file keeps its bytes), with the old file's mode,
// no temporary left, a read-only file refused.
TEST(AtomicWrite, AWriteThatNeedNotReachTheDiskStillReplacesTheFileWhole) {
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not durable");
        TempDir dir;
        const fs::path target = dir / "undo1.sld";
        write_text(target, "an older and much longer slide than the new one\n");
        ::chmod(target.c_str(), 0640);
        fs::create_hard_link(target, dir / "held.sld");  // a reader's view of the old file
        AtomicWriteOptions options;
        options.durable = durable;
        std::string error;
        ASSERT_TRUE(write_file_atomically(target, "slide\n", error, options)) << error;
        EXPECT_EQ(read_text(target), "slide\n");
        EXPECT_EQ(read_text(dir / "held.sld"), "an older and much longer slide than the new one\n");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(temporaries_in(dir.path()), 0);

        const fs::path ro = dir / "ro.sld";
        write_text(ro, "keep");
        ::chmod(ro.c_str(), 0444);
        EXPECT_FALSE(write_file_atomically(ro, "x", error, options));
        EXPECT_EQ(read_text(ro), "keep");
        EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    }
}

TEST(AtomicWrite, APlantedLinkAtATemporaryNameIsNeverFollowed) {
    TempDir dir;
    const fs::path victim = dir / "victim.txt";
    write_text(victim, "VICTIM");
    // Fixed names a writer could have used, linked to the victim.
    fs::create_symlink(victim, dir / "out.svg.tmp");
    fs::create_symlink(victim, dir / ".out.svg.AAAAAA");
    std::string error;
    ASSERT_TRUE(write_file_atomically(dir / "out.svg", "<svg/>", error)) << error;
    EXPECT_EQ(read_text(victim), "VICTIM");
    EXPECT_TRUE(fs::is_symlink(dir / ".out.svg.AAAAAA"));  // not ours to remove
    EXPECT_EQ(read_text(dir / "out.svg"), "<svg/>");
}

TEST(AtomicWrite, TemporariesOfAKilledSaveGoAtTheNextSave) {
    TempDir dir;
    // What a save killed before its rename leaves, and files that only look alike.
    write_text(dir / ".d.dxf.Ab12Cd", "half");
    write_text(dir / ".d.dxf.short", "other");
    write_text(dir / ".e.dxf.Ab12Cd", "another target");
    std::string reason;
    ASSERT_TRUE(replace_file_atomically(dir / "d.dxf", "whole", reason)) << reason;
    EXPECT_FALSE(fs::exists(dir / ".d.dxf.Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir / ".d.dxf.short"));
    EXPECT_TRUE(fs::exists(dir / ".e.dxf.Ab12Cd"));
    EXPECT_EQ(read_text(dir / "d.dxf"), "whole");
}

TEST(DatabaseSave, RefusesValuesThatWouldNotReadBack) {
    struct Case {
        const char* what;
        int code;
        const char* value;
        bool header;
        const char* expected;  // part of the message
    } cases[] = {
        {"LF in a text", 1, "hi\n  0\nEOF", false, "line break"},
        {"CR in a text", 1, "a\rb", false, "line break"},
        {"LF in a header string", 1, "x\n  0\nEOF", true, "$DIMPOST"},
        {"infinite coordinate", 10, "inf", false, "not a number"},
        {"NaN coordinate", 10, "-nan", false, "not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path target = dir / "d.dxf";
        write_text(target, kDrawing);
        auto db = std::move(Database::open(target).db);
        ASSERT_TRUE(db);
        if (c.header) {
            db->set_header_var("$DIMPOST", {{c.code, c.value}});
        } else {
            ObjectId text = db->find_by_handle("20");
            dxf::TagList tags = db->tags(text);
            for (auto& t : tags)
                if (t.code == c.code) t.value = c.value;
            ASSERT_TRUE(db->replace_tags(text, tags));
        }
        std::string error;
        EXPECT_FALSE(db->save(target, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(read_text(target), kDrawing);
    }
}
