// The file-backed registry: values survive a reload byte for byte, keys with
// subkeys stay, read-only handles refuse changes, and registrations for
// loading on demand are found again.
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host_registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include "host/console/transcript.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The cast carries no length, so each caller passes its own byte count and thereby decides whether
// the terminating NUL is stored.
const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

class Registry : public ::testing::Test {
protected:
    // The root is set before the reset, so that the store is next read from this test's own
    // folder. Seeding comes last because it writes into the store that the earlier calls have set
    // up.
    void SetUp() override {
        host::set_root(dir_.path());
        host::reset_registry();
        host::set_product_key("Software\\Autodesk\\AutoCAD\\R14.0\\ACAD-1:409");
        host::seed_registry();
    }
    void TearDown() override { host::reset_registry(); }

    // Opens the path under HKEY_LOCAL_MACHINE with full access, creating it if needed; the caller
    // must close the handle. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value, so a failure is recorded and the test runs on.
    static HKEY create(const char* path) {
        HKEY key = nullptr;
        std::uint32_t disp = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp),
                  ERROR_SUCCESS);
        return key;
    }

    // Each test gets a new fixture and so a new folder. It outlives TearDown, which resets the
    // store while the folder still exists.
    kvtest::TempDir dir_;
};

TEST_F(Registry, ValuesKeepTheirBytesAcrossAReload) {
    HKEY key = create("Software\\KORA\\Test");
    ASSERT_NE(key, nullptr);
    // The text has 14 characters, so a count of 14 leaves the NUL out. The next value has 17
    // characters and a count of 18, which stores it.
    ASSERT_EQ(RegSetValueExA(key, "NoNul", 0, REG_SZ, bytes("KORA_Koravista"), 14), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "WithNul", 0, REG_SZ, bytes("C:\\KV\\KORAVIX.ARX"), 18), ERROR_SUCCESS);
    // Zero bytes in the middle and a last byte above 0x7f would show a value cut at a NUL or
    // changed on its way through the file.
    const unsigned char dword[4] = {0x0f, 0, 0, 0x80};
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
    // A REG_DWORD is exactly four bytes; three are refused.
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, dword, 3), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);

    host::reset_registry();  // read everything back from the file
    // The path is spelled in another case than at creation, and so is "nonul" below: lookups
    // ignore case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\kora\\TEST", 0, KEY_READ, &key), ERROR_SUCCESS);
    char buf[64];
    // Filling the buffer with 'x' makes a missing terminator visible: without one, the comparison
    // would run on past the 14 copied bytes.
    std::memset(buf, 'x', sizeof buf);
    std::uint32_t type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, "nonul", nullptr, &type, reinterpret_cast<unsigned char*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The added terminator is not counted; the size is that of the stored bytes.
    EXPECT_EQ(size, 14u);
    EXPECT_STREQ(buf, "KORA_Koravista");  // terminated although stored without NUL
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, "WithNul", nullptr, &type, reinterpret_cast<unsigned char*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 18u);
    EXPECT_STREQ(buf, "C:\\KV\\KORAVIX.ARX");
    unsigned char out[4] = {};
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(std::memcmp(out, dword, 4), 0);
    // Too small a buffer tells the size needed and copies nothing.
    char small[4] = {'a', 'a', 'a', 'a'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "WithNul", nullptr, &type, reinterpret_cast<unsigned char*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, out, &size), ERROR_FILE_NOT_FOUND);
    // Opened for reading only: no changes.
    EXPECT_EQ(RegSetValueExA(key, "Other", 0, REG_SZ, bytes("x"), 2), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);  // closed twice
}

TEST_F(Registry, KeysWithSubkeysStayAndMissingKeysAreNotFound) {
    // Creating the deepest key also creates the keys above it, which the deletions below rely on.
    RegCloseKey(create("Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader"));
    RegCloseKey(create("Software\\KORA\\Other"));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Koravista"), ERROR_ACCESS_DENIED);
    // Goes from the deepest key upwards, since a key can be deleted only once its last subkey is
    // gone.
    for (const char* k :
         {"Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30\\Loader",
          "Software\\KORA\\Koravista\\R3.0\\ACAD-1:409\\Koravista30", "Software\\KORA\\Koravista\\R3.0\\ACAD-1:409",
          "Software\\KORA\\Koravista\\R3.0", "Software\\KORA\\Koravista"}) {
        EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, k), ERROR_SUCCESS) << k;
    }
    // Another product's key keeps the common parent.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\KORA"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Koravista"), ERROR_FILE_NOT_FOUND);
    // A relative open under an open handle.
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(parent, "other", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(parent);
}

TEST_F(Registry, ProductKeyIsSeededAndNamesTheCurrentProduct) {
    EXPECT_STREQ(acrxProductKey(), "Software\\Autodesk\\AutoCAD\\R14.0\\ACAD-1:409");
    HKEY key = nullptr;
    // This is the parent of the product key. Its CurVer value holds the last part of the product
    // key's path, the name of the subkey in use.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Autodesk\\Autocad\\R14.0", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char buf[256];
    std::uint32_t size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(key, "CurVer", nullptr, nullptr, reinterpret_cast<unsigned char*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "ACAD-1:409");
    RegCloseKey(key);
}

TEST_F(Registry, DemandLoadRegistrationIsFoundAgain) {
    std::string root = "Software\\KORA\\Koravista\\R3.0\\ACAD-1:409";
    HKEY loader = create((root + "\\Koravista30\\Loader").c_str());
    // Stored with its NUL (22 characters and a count of 23), while the command below is stored
    // without. Both must come back as plain text with no trailing NUL.
    RegSetValueExA(loader, "MODULE", 0, REG_SZ, bytes("C:\\KORAVIX\\KORAVIX.ARX"), 23);
    RegCloseKey(loader);
    HKEY cmds = create((root + "\\Koravista30\\Commands").c_str());
    // The list of commands is made from the value's data, KVDIM, and not from its name,
    // KORA_KVDIM.
    RegSetValueExA(cmds, "KORA_KVDIM", 0, REG_SZ, bytes("KVDIM"), 5);
    RegCloseKey(cmds);
    ASSERT_EQ(acrxRegisterApp(15, "Koravista30", root.c_str(), 2), 1);

    auto apps = host::demand_load_apps();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Koravista30");
    EXPECT_EQ(apps[0].load_reasons, 15);
    EXPECT_EQ(apps[0].module, "C:\\KORAVIX\\KORAVIX.ARX");
    EXPECT_EQ(apps[0].commands, std::vector<std::string>{"KVDIM"});

    EXPECT_EQ(acrxUnregisterApp("Koravista30"), 1);
    EXPECT_TRUE(host::demand_load_apps().empty());
    // The first call removed the registration, so a second finds nothing and returns 0.
    EXPECT_EQ(acrxUnregisterApp("Koravista30"), 0);
}

// Reads in binary mode so that comparisons are byte for byte; a file that cannot be opened gives
// an empty string.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file replaced by a new one gets another inode number, which shows a rewrite even when the text
// is the same. Returns 0 if the file cannot be examined.
ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A damaged line is reported with its number and nothing of the file is lost:
// it is kept as registry.dat.bad before the store is next written. Values
// that do not change never rewrite the file.
TEST_F(Registry, DamagedLinesAreReportedAndKeptAsideAndUnchangedValuesWriteNothing) {
    HKEY key = create("Software\\KORA\\Test");
    RegCloseKey(key);
    const fs::path file = dir_ / "registry.dat";
    // Appends a sound value and then one with the unknown escape \q. The temporary stream closes
    // at the end of the statement, so the text is on disk before it is read back.
    std::ofstream(file, std::ios::app) << "[HKEY_LOCAL_MACHINE\\\\Software\\\\KORA\\\\Test]\n1\tGood\tyes\n"
                                          "1\tDamaged\tbad\\qescape\n";
    const std::string damaged = file_text(file);
    // The damaged line is the last and ends in a newline, so the number of newlines is its line
    // number, counted from 1.
    const int damaged_line = static_cast<int>(std::count(damaged.begin(), damaged.end(), '\n'));
    const ino_t before = inode_of(file);

    host::reset_registry();
    host::seed_registry();  // the same values again
    EXPECT_EQ(inode_of(file), before);
    EXPECT_EQ(file_text(file), damaged);
    const auto& t = host::transcript();
    const std::string report = file.string() + ":" + std::to_string(damaged_line) + ": damaged registry line ignored";
    EXPECT_NE(std::find(t.begin(), t.end(), report), t.end()) << report;

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Test", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The same three bytes as the line "Good yes" read from the file, so this also shows that the
    // sound line before the damaged one was kept.
    ASSERT_EQ(RegSetValueExA(key, "Good", 0, REG_SZ, bytes("yes"), 3), ERROR_SUCCESS);
    EXPECT_EQ(inode_of(file), before);  // the same value: nothing written
    // The first real change forces a write, and the file as it was must be set aside before that.
    ASSERT_EQ(RegSetValueExA(key, "Good", 0, REG_SZ, bytes("no"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(file_text(dir_ / "registry.dat.bad"), damaged);
    const std::string rewritten = file_text(file);
    EXPECT_EQ(rewritten.find("Damaged"), std::string::npos);
    // A text value is written as its type number, name and data, separated by tabs.
    EXPECT_NE(rewritten.find("1\tGood\tno\n"), std::string::npos);
}

}  // namespace
