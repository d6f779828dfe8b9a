// The Windows-style path layer: names in any case and with either slash reach
// the same file, nothing escapes the root, and the Windows rules the
// installer depends on (in-use files, rename without overwrite) hold.
#include "host/files/path_map.h"
#include "host_files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class PathLayer : public ::testing::Test {
protected:
    void SetUp() override {
        host::set_root(dir_.path());
        host::set_current_directory("C:\\");
        host::set_drawing_directory("");
        host::set_support_path({});
    }

    static void write(const char* path, const std::string& text) {
        std::FILE* f = host_fopen(path, "w");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    static std::string read(const char* path) {
        std::FILE* f = host_fopen(path, "r");
        if (f == nullptr) return "<none>";
        std::string out;
        char buf[256];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
        return out;
    }

    kvtest::TempDir dir_;
};

// Without a root given, the first use asks the handler the embedding
// installed (never the home folder in the tests), and a root given later
// wins; forgetting it asks again.
TEST(PathRoot, WithoutARootTheInstalledHandlerAnswers) {
    const kvtest::TempDir dir;
    int asked = 0;
    host::set_root({});
    auto previous = host::set_missing_root_handler([&] {
        ++asked;
        return dir.path();
    });
    EXPECT_FALSE(host::root_given());
    EXPECT_EQ(host::map_path("C:\\KORA\\A.TXT"), dir / "C" / "KORA" / "A.TXT");
    EXPECT_TRUE(host::root_given());
    EXPECT_EQ(host::map_path("C:\\B.TXT"), dir / "C" / "B.TXT");
    EXPECT_EQ(asked, 1);  // the answer is kept
    host::set_root(dir / "other");
    EXPECT_EQ(host::root(), dir / "other");
    host::set_root({});
    EXPECT_EQ(host::root(), dir.path());
    EXPECT_EQ(asked, 2);
    host::set_root({});
    host::set_missing_root_handler(std::move(previous));
}

TEST_F(PathLayer, CaseAndSlashesNameTheSameFile) {
    ASSERT_EQ(host_mkdir("C:\\KORA"), 0);
    write("C:\\KORA\\KVSET.DAT", "one\r\ntwo\n");
    EXPECT_EQ(read("c:/kora/kvset.dat"), "one\r\ntwo\n");  // line ends kept as written
    EXPECT_EQ(read("C:\\Kora\\.\\KvSet.Dat"), "one\r\ntwo\n");
    EXPECT_EQ(host_file_size("c:\\kora\\kvset.dat"), 9);
    // Writing under another spelling replaces the same file rather than making a twin.
    write("c:\\kora\\kvset.dat", "x");
    EXPECT_EQ(read("C:\\KORA\\KVSET.DAT"), "x");
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_ / "C" / "KORA")) ++files;
    EXPECT_EQ(files, 1);
    // Relative names use the current folder.
    host::set_current_directory("C:\\kora");
    EXPECT_EQ(read("KVSET.DAT"), "x");
}

TEST_F(PathLayer, DotDotNeverLeavesTheRoot) {
    for (const char* p :
         {"C:\\..\\..\\..\\escape.txt", "c:/../../escape.txt", "\\..\\escape.txt", "..\\..\\escape.txt"}) {
        auto real = host::map_path(p);
        ASSERT_TRUE(real) << p;
        EXPECT_EQ(real->lexically_normal(), (dir_ / "C" / "escape.txt").lexically_normal()) << p;
    }
    write("C:\\a\\..\\..\\top.txt", "t");
    EXPECT_TRUE(fs::exists(dir_ / "C" / "top.txt"));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "top.txt"));
    // A drive separator anywhere but after the letter is no file name at all.
    EXPECT_FALSE(host::map_path("C:\\a\\D:\\b"));
    EXPECT_EQ(host_fopen("C:\\x:y", "w"), nullptr);
}

TEST_F(PathLayer, FileOperationsFollowWindowsRules) {
    EXPECT_EQ(host_mkdir("C:\\D1"), 0);
    EXPECT_EQ(host_mkdir("c:\\d1"), -1);        // exists already
    EXPECT_EQ(host_mkdir("C:\\NO\\SUCH"), -1);  // parent missing
    EXPECT_EQ(host_is_directory("c:\\D1"), 1);
    write("C:\\D1\\a.txt", "a");
    write("C:\\D1\\b.txt", "b");
    EXPECT_EQ(host_rmdir("C:\\D1"), -1);                           // not empty
    EXPECT_EQ(host_rename("C:\\D1\\a.txt", "C:\\D1\\B.TXT"), -1);  // never overwrites
    EXPECT_EQ(read("C:\\D1\\b.txt"), "b");
    EXPECT_EQ(host_rename("C:\\D1\\a.txt", "C:\\D1\\c.txt"), 0);
    EXPECT_EQ(host_exists("C:\\D1\\A.TXT"), 0);
    EXPECT_EQ(read("C:\\D1\\C.TXT"), "a");
    std::FILE* f = host_fopen("C:\\D1\\c.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("z", f);
    std::fclose(f);
    EXPECT_EQ(read("C:\\D1\\c.txt"), "az");
    EXPECT_EQ(host_remove("C:\\D1"), -1);  // remove takes files only
    EXPECT_EQ(host_remove("C:\\D1\\b.txt"), 0);
    EXPECT_EQ(host_remove("C:\\D1\\b.txt"), -1);
    EXPECT_EQ(host_file_size("C:\\D1\\b.txt"), -1);
    EXPECT_EQ(host_remove("C:\\D1\\c.txt"), 0);
    EXPECT_EQ(host_rmdir("C:\\D1"), 0);
    EXPECT_EQ(host_fopen("C:\\D1\\c.txt", "r"), nullptr);
    EXPECT_EQ(host_fopen("C:\\x.txt", "q"), nullptr);  // not a mode
}

TEST_F(PathLayer, FileInUseCannotBeWrittenRemovedOrRenamed) {
    write("C:\\KORAVIX.ARX", "module");
    EXPECT_EQ(host_file_in_use("C:\\koravix.arx"), 0);
    ASSERT_EQ(host_set_file_in_use("c:\\Koravix.Arx", 1), RTNORM);
    EXPECT_EQ(host_file_in_use("C:\\KORAVIX.ARX"), 1);
    EXPECT_EQ(host_fopen("C:\\koravix.arx", "w"), nullptr);
    EXPECT_EQ(host_fopen("C:\\koravix.arx", "r+"), nullptr);
    EXPECT_EQ(host_remove("C:\\koravix.arx"), -1);
    EXPECT_EQ(host_rename("C:\\koravix.arx", "C:\\other.arx"), -1);
    EXPECT_EQ(read("C:\\koravix.arx"), "module");  // reading is still allowed
    host_set_file_in_use("C:\\koravix.arx", 0);
    EXPECT_EQ(host_remove("C:\\koravix.arx"), 0);
}

TEST_F(PathLayer, FindFileSearchesDrawingFolderThenSupportPathInAnyCase) {
    host_mkdir("C:\\DWG");
    host_mkdir("C:\\SUPPORT");
    write("C:\\SUPPORT\\KvSet.dat", "s");
    write("C:\\DWG\\both.dat", "d");
    write("C:\\SUPPORT\\both.dat", "s");
    host::set_drawing_directory("C:\\dwg");
    host::set_support_path({"c:\\support\\"});
    char result[512];
    ASSERT_EQ(ads_findfile("KVSET.DAT", result), RTNORM);
    EXPECT_STREQ(result, "C:\\SUPPORT\\KvSet.dat");
    ASSERT_EQ(ads_findfile("BOTH.DAT", result), RTNORM);
    EXPECT_STREQ(result, "C:\\DWG\\both.dat");
    // A name with a folder is looked for there only.
    ASSERT_EQ(ads_findfile("c:/support/BOTH.DAT", result), RTNORM);
    EXPECT_STREQ(result, "C:\\SUPPORT\\both.dat");
    EXPECT_EQ(ads_findfile("C:\\DWG\\kvset.dat", result), RTERROR);
    EXPECT_EQ(ads_findfile("missing.dat", result), RTERROR);
    EXPECT_EQ(ads_findfile("", result), RTERROR);
}

TEST_F(PathLayer, MountedDriveAndWindowsFormRoundTrip) {
    fs::path outside = dir_ / "elsewhere";
    fs::create_directories(outside);
    host::mount_drive('z', outside);
    write("Z:\\part.dxf", "p");
    EXPECT_TRUE(fs::exists(outside / "part.dxf"));
    EXPECT_EQ(host::windows_path_of(outside / "part.dxf"), "Z:\\part.dxf");
    EXPECT_EQ(host::windows_path_of(dir_ / "C" / "a" / "b.txt"), "C:\\a\\b.txt");
    EXPECT_FALSE(host::windows_path_of(fs::path("/usr/bin")));
    host::mount_drive('Z', {});
}

// The one rule every file command follows, with the drawing in a folder
// outside the root (served as drive Z:) and a fresh root without drive C.
TEST_F(PathLayer, TypedFileNamesFollowOneRule) {
    const fs::path dwg = dir_ / "drawings";
    fs::create_directories(dwg / "Sub");
    fs::create_directories(dir_ / "root");
    host::set_root(dir_ / "root");
    host::serve_drawing_folder(dwg);
    const fs::path c = dir_ / "root" / "C";
    struct Case {
        const char* typed;
        const char* ext;
        fs::path expected;
    };
    const Case cases[] = {
        {"C:\\x.dxf", ".dxf", c / "x.dxf"},                  // drive C: exists even on a fresh root
        {"c:/Saved", ".dxf", c / "Saved.dxf"},               // any case, either slash
        {"\"with space\"", ".dxf", dwg / "with space.dxf"},  // quotes go, relative to the drawing
        {"  sa6  ", ".dxf", dwg / "sa6.dxf"},
        {"sub\\pic", ".sld", dwg / "Sub" / "pic.sld"},  // a Windows relative name, found in any case
        {"Sub/../out.svg", ".svg", dwg / "out.svg"},
        {"/srv/kv_native/x", ".svg", fs::path("/srv/kv_native/x.svg")},  // native absolute as it is
        {"C:\\dir.v\\x", ".dxf", c / "dir.v" / "x.dxf"},                 // a dot in a folder is no extension
        {"plain.txt", ".dxf", dwg / "plain.txt"},
    };
    for (const Case& k : cases) {
        const auto got = host::resolve_user_path(k.typed, k.ext);
        ASSERT_TRUE(got.has_value()) << k.typed;
        EXPECT_EQ(*got, k.expected) << k.typed;
    }
    EXPECT_TRUE(fs::is_directory(c));
    EXPECT_FALSE(host::resolve_user_path("C:\\a:b", ".dxf").has_value());
    EXPECT_FALSE(host::resolve_user_path("\"\"", ".dxf").has_value());
    host::mount_drive('Z', {});
}

// findfile, load and arxload find with the same rule; code that runs by
// itself is taken from the support folders only, never from the drawing's.
TEST_F(PathLayer, FilesAreFoundByTheSameRuleAndStartUpCodeOnlyInSupport) {
    const fs::path dwg = dir_ / "drawings";
    fs::create_directories(dwg / "lib");
    std::ofstream(dwg / "acad.lsp") << "(princ)";
    std::ofstream(dwg / "lib" / "tool.lsp") << "(princ)";
    host::serve_drawing_folder(dwg);
    EXPECT_EQ(host::find_file("acad.lsp"), dwg / "acad.lsp");  // data beside the drawing
    EXPECT_EQ(host::find_file("lib/tool", ".lsp"), dwg / "lib" / "tool.lsp");
    EXPECT_EQ(host::find_file((dwg / "lib" / "tool.lsp").string()), dwg / "lib" / "tool.lsp");
    char result[512];
    ASSERT_EQ(ads_findfile((dwg / "lib" / "tool.lsp").c_str(), result), RTNORM);
    EXPECT_STREQ(result, "Z:\\lib\\tool.lsp");
    EXPECT_FALSE(host::find_support_file("acad.lsp").has_value());
    ASSERT_EQ(host_mkdir("C:\\SUPPORT"), 0);
    write("C:\\SUPPORT\\acad.lsp", "(princ)");
    host::set_support_path({"C:\\SUPPORT"});
    EXPECT_EQ(host::find_support_file("ACAD.LSP"), dir_ / "C" / "SUPPORT" / "acad.lsp");
    host::mount_drive('Z', {});
}

}  // namespace

// The one writer of module files: the new bytes replace the old whole, a
// link planted at a module file is refused whether its file exists or not,
// and every refusal leaves what was there.
TEST_F(PathLayer, WriteFileReplacesWholeOrLeavesTheOldFile) {
    write("C:\\kvset.dat", "old");
    ASSERT_EQ(host_write_file("C:\\KVSET.DAT", "new text", 8, nullptr, 0), 0);
    EXPECT_EQ(read("C:\\kvset.dat"), "new text");
    EXPECT_EQ(host_write_file("C:\\NEW\\..\\fresh.dat", "x", 1, nullptr, 0), 0);
    EXPECT_EQ(read("C:\\fresh.dat"), "x");

    const fs::path c = dir_.path() / "C";
    fs::create_directory(c / "folder");
    const fs::path outside = dir_.path() / "outside.txt";
    fs::create_symlink(outside, c / "dangling.dat");
    fs::create_symlink(c / "folder", c / "tofolder.dat");
    std::ofstream(dir_.path() / "real.txt") << "linked";
    fs::create_symlink(dir_.path() / "real.txt", c / "link.dat");

    char reason[128] = "";
    const struct {
        const char* path;
        const char* reason;
    } refused[] = {
        {"C:\\dangling.dat", "it is a link to a missing file"},
        {"C:\\link.dat", "it is a link to another file"},
        {"C:\\tofolder.dat", "it is a link to another file"},
        {"C:\\folder", "it is a folder"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(host_write_file(r.path, "y", 1, reason, sizeof reason), -1) << r.path;
        EXPECT_STREQ(reason, r.reason) << r.path;
    }
    EXPECT_FALSE(fs::exists(outside));

    EXPECT_TRUE(fs::is_symlink(c / "link.dat"));
    std::ifstream in(dir_.path() / "real.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "linked");

    ASSERT_EQ(host_set_file_in_use("C:\\kvset.dat", 1), RTNORM);
    EXPECT_EQ(host_write_file("C:\\kvset.dat", "z", 1, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "the file is in use");
    host_set_file_in_use("C:\\kvset.dat", 0);
    fs::permissions(c / "kvset.dat", fs::perms::owner_read);
    if (::geteuid() != 0) {
        EXPECT_EQ(host_write_file("C:\\kvset.dat", "z", 1, reason, sizeof reason), -1);
        EXPECT_STREQ(reason, "the file is read-only");
    }
    EXPECT_EQ(read("C:\\kvset.dat"), "new text");
    // Nothing of the refused writes is left behind in the folder.
    for (const auto& entry : fs::directory_iterator(c)) EXPECT_NE(entry.path().filename().string()[0], '.');
}
