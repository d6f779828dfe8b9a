// Home-directory discovery against the host's files and registry: the
// registered module path, KORAPATH.DAT, the support-path fallback (never the
// drawing's folder), caching only on success, and the support-file search.
#include "foundation/paths/search_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ads_sysvars.h"
#include "foundation/core/console_output.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host/sysvars/sysvar_table.h"
#include "host_files.h"
#include "host_registry.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The ACAD-1:409 part must equal the CurVer value that register_module writes, since
// loader_key_path is expected to return exactly this path.
constexpr const char* kLoaderKey = "Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader";

// Each test starts with a temporary host root, an empty registry and no acad.exe, so
// home_directory finds nothing until the test plants a source for it.
class SearchPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::set_root(root_.path());
        host::reset_registry();
        host::set_support_path({});
        host::set_drawing_directory("D:\\DRAWINGS\\");
        // The host takes its session variables from the drawing on the first
        // query; let that happen before the test sets its own.
        resbuf first{};
        // The query is made for its side effect only. A string result is allocated for the caller,
        // who has to free it.
        if (ads_getvar("ACADVER", &first) == RTNORM && first.restype == RTSTR) std::free(first.resval.rstring);
        host::sysvar_put("DWGPREFIX", host::VarValue::of_string("D:\\DRAWINGS\\"));
        // Two support folders separated by a semicolon. The drawing's folder is deliberately not
        // among them, so a result from there can be told apart.
        host::sysvar_put("ACADPREFIX", host::VarValue::of_string("C:\\ACADR14\\SUPPORT\\;D:\\APPS\\"));
        make_dir("C:\\ACADR14");
        make_dir("C:\\ACADR14\\SUPPORT");
        make_dir("D:\\DRAWINGS");
        make_dir("D:\\APPS");
        // A home directory once found is kept across calls, so without this a folder from an
        // earlier test would be returned here.
        reset_search_paths();
    }
    void TearDown() override { reset_search_paths(); }

    static void make_dir(const char* path) { host_mkdir(path); }
    // Binary mode keeps the line ends as the test gives them, "\r\n" included. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void write_file(const char* path, const char* text) {
        std::FILE* f = host_fopen(path, "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text, 1, std::strlen(text), f);
        std::fclose(f);
    }
    static void set_string(const char* key_path, const char* name, const char* value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value counts the terminating null, hence the + 1.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const unsigned char*>(value),
                       static_cast<std::uint32_t>(std::strlen(value) + 1));
        RegCloseKey(key);
    }
    // Lookup takes two steps: CurVer names the product part of the loader key, and MODULE under
    // that key holds the module's path.
    static void register_module(const char* module_path) {
        set_string("Software\\Autodesk\\Autocad\\R14.0", "CurVer", "ACAD-1:409");
        set_string(kLoaderKey, "MODULE", module_path);
    }

    kvtest::TempDir root_;
};

TEST_F(SearchPathsTest, RegisteredModuleGivesItsFolderWhateverTheCase) {
    struct Case {
        const char* module;
        const char* home;
    };
    // Only the file name koravix.arx is cut off, in any mix of case; a path ending in another name
    // comes back whole, as the last row shows.
    const Case cases[] = {
        {"C:\\APPS\\koravix.arx", "C:\\APPS"},
        {"C:\\APPS\\KORAVIX.ARX", "C:\\APPS"},
        {"C:\\APPS\\Koravix.arx", "C:\\APPS"},
        {"C:\\APPS\\other.arx", "C:\\APPS\\other.arx"},
    };
    for (const Case& c : cases) {
        // Without the reset the second and later rows would get the first row's cached folder.
        reset_search_paths();
        register_module(c.module);
        std::string key;
        EXPECT_EQ(loader_key_path(key), 1);
        EXPECT_EQ(key, kLoaderKey);
        std::string home = "untouched";
        EXPECT_EQ(home_directory(home), 1) << c.module;
        EXPECT_EQ(home, c.home) << c.module;
    }
}

TEST_F(SearchPathsTest, KorapathKeepsBlanksInsideTheFolderName) {
    write_file("C:\\ACADR14\\SUPPORT\\acad.exe", "");
    make_dir("C:\\Program Files");
    make_dir("C:\\Program Files\\APPS");
    // The blanks around the path and the carriage return are dropped, the blank in "Program Files"
    // stays, and the second line is ignored.
    write_file("C:\\ACADR14\\SUPPORT\\KORAPATH.DAT", "  C:\\Program Files\\APPS  \r\nsecond line\r\n");
    std::string acad;
    EXPECT_EQ(acad_directory(acad), 1);
    EXPECT_EQ(acad, "C:\\ACADR14\\SUPPORT");
    std::string home;
    EXPECT_EQ(home_directory(home), 1);
    EXPECT_EQ(home, "C:\\Program Files\\APPS");
}

TEST_F(SearchPathsTest, AnOverlongKorapathLineIsBounded) {
    write_file("C:\\ACADR14\\SUPPORT\\acad.exe", "");
    // The line holds 3 + 2000 = 2003 characters before its end. The file is read directly because
    // home_directory also requires the folder to exist, and this one does not.
    const std::string line = "C:\\" + std::string(2000, 'x') + "\r\n";
    write_file("C:\\ACADR14\\SUPPORT\\KORAPATH.DAT", line.c_str());
    std::string home;
    EXPECT_EQ(read_korapath_file(home), 1);
    EXPECT_EQ(home.size(), kMaxPathLength);
}

// A KORAPATH.DAT that names no folder, a missing one, or a drive's top
// folder is no home directory (an empty one once made the drive's top
// folder the place of every file the module writes): it is reported once,
// and the search goes on along the support path.
TEST_F(SearchPathsTest, AKorapathThatNamesNoUsableFolderIsReportedOnceAndPassedOver) {
    struct Case {
        const char* line;
        const char* report;
    };
    const Case cases[] = {
        {"\n", "KORAPATH.DAT names no folder"},
        {"   \r\n", "KORAPATH.DAT names no folder"},
        {"C:\\NOSUCH\n", "KORAPATH.DAT names the folder C:\\NOSUCH, which is not there"},
        {"C:\\ACADR14\\..\\..\\..\n", "KORAPATH.DAT names C:\\ACADR14\\..\\..\\.., the top folder of a drive"},
        {"D:\\\n", "KORAPATH.DAT names D:\\, the top folder of a drive"},
    };
    std::string printed;
    // The sink refers to the local string, so it has to be removed before the test returns.
    set_print_sink([&](std::string_view text) { printed += text; });
    write_file("C:\\ACADR14\\SUPPORT\\acad.exe", "");
    for (const Case& c : cases) {
        reset_search_paths();
        // The previous pass left this file on the support path, where the fallback would find it
        // and make the first call succeed.
        host_remove("D:\\APPS\\kvset.dat");
        printed.clear();
        write_file("C:\\ACADR14\\SUPPORT\\KORAPATH.DAT", c.line);
        std::string home = "untouched";
        EXPECT_EQ(home_directory(home), 0) << c.line;
        // A failure is not cached, so this call searches again; the report must still appear only
        // once.
        EXPECT_EQ(home_directory(home), 0) << c.line;
        EXPECT_EQ(home, "untouched") << c.line;
        EXPECT_EQ(printed, "\n" + std::string(c.report) + "; the module's files are not read or written there.\n")
            << "reported once: " << c.line;
        // An empty kvset.dat is enough for the fallback to accept the folder. No reset comes
        // before the next call, so the search must go past the rejected KORAPATH.DAT by itself.
        write_file("D:\\APPS\\kvset.dat", "");
        EXPECT_EQ(home_directory(home), 1) << c.line;
        EXPECT_EQ(home, "D:\\APPS\\") << c.line;
    }
    set_print_sink({});
}

TEST_F(SearchPathsTest, FallbackNeverPicksTheDrawingFolder) {
    // The file lies only in the drawing's folder, so a search that looked there would return 1 and
    // overwrite home.
    write_file("D:\\DRAWINGS\\koravix.dcl", "");
    std::string home = "untouched";
    EXPECT_EQ(home_directory(home), 0);
    EXPECT_EQ(home, "untouched");

    // Found on the support path, with its trailing backslash; the support
    // folder wins over the drawing folder's copy of the same file.
    write_file("D:\\APPS\\koravix.dcl", "");
    EXPECT_EQ(home_directory(home), 1);
    EXPECT_EQ(home, "D:\\APPS\\");
}

TEST_F(SearchPathsTest, CachedOnlyOnSuccess) {
    std::string home;
    std::string acad;
    EXPECT_EQ(home_directory(home), 0);
    EXPECT_EQ(acad_directory(acad), 0);
    // On failure acad_directory writes "none", whereas home_directory leaves its argument as it
    // was.
    EXPECT_EQ(acad, "none");

    // After an install a later call finds it, and keeps it.
    write_file("C:\\ACADR14\\SUPPORT\\acad.exe", "");
    write_file("C:\\ACADR14\\SUPPORT\\KORAPATH.DAT", "E:\\KORA\n");
    make_dir("E:\\KORA");
    EXPECT_EQ(home_directory(home), 1);
    EXPECT_EQ(home, "E:\\KORA");
    // With both sources gone, a new search would fail; only the kept result can still give
    // E:\KORA.
    host_remove("C:\\ACADR14\\SUPPORT\\KORAPATH.DAT");
    host_remove("C:\\ACADR14\\SUPPORT\\acad.exe");
    EXPECT_EQ(home_directory(home), 1);
    EXPECT_EQ(home, "E:\\KORA");
}

TEST_F(SearchPathsTest, SupportFileSearchAsksTheHostFirstThenHome) {
    register_module("E:\\KORA\\koravix.arx");
    make_dir("E:\\KORA");
    write_file("E:\\KORA\\kvset.dat", "");
    write_file("E:\\KORA\\koravix.dcl", "");
    // koravix.dcl now exists in both places, so the result shows which is asked first; kvset.dat
    // exists only in the home directory.
    write_file("D:\\APPS\\koravix.dcl", "");

    std::string found;
    EXPECT_EQ(find_support_file(102, "koravix.dcl", found), 1);
    EXPECT_EQ(found, "D:\\APPS\\koravix.dcl");
    // Asked for in capitals, the file is still found, and the path comes back with the name in
    // lower case.
    EXPECT_EQ(find_support_file(103, "KVSET.DAT", found), 1);
    EXPECT_EQ(found, "E:\\KORA\\kvset.dat");
    EXPECT_EQ(find_support_file(104, "missing.dat", found), 0);
    // A failed search empties the result, so the path from the call before does not linger.
    EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace kv
