// Loading the example module and the example external program: functions
// registered, called with arguments, results and failures, prompts answered,
// unloading, a module named without a folder found where it was installed,
// and the link pipe's request/reply.
#include "host/modules/module_loader.h"
#include "ads.h"
#include "host/app/kvhost_app.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/files/path_map.h"
#include "host/lisp/lisp.h"
#include "host/registry/registry_store.h"
#include "host/sysvars/sysvar_table.h"
#include "host_registry.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

using kvtest::eval;

bool printed(const std::string& line) {
    const auto& t = host::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
}

int printed_count(const std::string& line) {
    const auto& t = host::transcript();
    return static_cast<int>(std::count(t.begin(), t.end(), line));
}

class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        kvtest::start_lisp_session();
        host::set_root(dir_.path());
    }
    void TearDown() override { host::unload_all_applications(); }
    kvtest::TempDir dir_;
};

TEST_F(Modules, ExampleModuleLoadsAnswersAndUnloads) {
    const std::string path = KV_EXAMPLE_MODULE;
    ASSERT_EQ(eval("(arxload \"" + path + "\")"), "\"" + path + "\"");
    EXPECT_TRUE(printed("Example module loaded"));
    EXPECT_TRUE(host::file_held(path));  // a loaded module is in use
    EXPECT_EQ(host::module_log(), std::vector<std::string>{"unlock " + path});

    EXPECT_EQ(eval("(kvex-add 1 2 3)"), "6");
    EXPECT_EQ(eval("(kvex-add 1 2.5)"), "3.5");
    EXPECT_EQ(eval("(kvex-add 40000 1)"), "40001");  // a long travels as RTLONG
    EXPECT_EQ(eval("(kvex-describe \"abc\" '(1.0 2.0 3.0))"), "(\"ABC\" 3 (2.0 3.0 4.0))");
    EXPECT_EQ(eval("(kvex-add \"x\")"), "<error>");
    EXPECT_EQ(printed_count("; error: kvex-add takes numbers"), 1);  // reported once, by the module
    // A module's release of its argument list is counted and harmless.
    const int releases = host::host_owned_release_count();
    EXPECT_EQ(eval("(kvex-count \"a\" 2 3.0)"), "3");
    EXPECT_EQ(host::host_owned_release_count(), releases + 1);

    // A C: function runs at the command prompt and asks its questions.
    host::console_add_script_lines({"0", "3", "b"});
    host::run_command_prompt_line("kvexask");
    EXPECT_TRUE(printed("3 holes, Blind"));
    EXPECT_EQ(printed_count("Value must be positive."), 0);
    EXPECT_EQ(printed_count("Value must be nonzero."), 1);

    // Loading twice is refused; unloading removes the functions.
    EXPECT_EQ(eval("(arxload \"" + path + "\")"), "<error>");
    // Unloaded by its file name, in any case.
    const std::string file = std::filesystem::path(path).filename().string();
    std::string shouted = file;
    for (auto& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(eval("(arxunload \"" + shouted + "\")"), "\"" + shouted + "\"");
    EXPECT_TRUE(printed("Example module unloaded"));
    EXPECT_FALSE(host::file_held(path));
    EXPECT_FALSE(host::lisp_function("kvex-add"));
    EXPECT_EQ(eval("(kvex-add 1)"), "<error>");
    EXPECT_TRUE(host::loaded_applications().empty());
}

TEST_F(Modules, LoadFailuresAreReported) {
    EXPECT_EQ(eval("(arxload \"/no/such/module.so\")"), "<error>");
    EXPECT_EQ(host::transcript().back(),
              "; error: ARXLOAD failed: \"/no/such/module.so\" not found at /no/such/module.so");
    // A shared library without an entry point is no module.
    const std::string core = std::string(KV_BINARY_DIR) + "/lib/libkvhost_core.so";
    EXPECT_EQ(eval("(arxload \"" + core + "\" 'failed)"), "FAILED");
    EXPECT_TRUE(host::loaded_applications().empty());
    // A module may not start outside programs.
    EXPECT_EQ(ads_xload(KV_EXAMPLE_PROGRAM), RTERROR);
    EXPECT_TRUE(printed(std::string("[xload refused] ") + KV_EXAMPLE_PROGRAM));
}

// A module that throws out of its entry point while it initialises has
// refused to run, and the host is no longer inside it: ending the program
// afterwards is an ordinary end, not a module ending it.
TEST_F(Modules, AModuleThatThrowsWhileItInitialisesIsRefused) {
    const std::string path = KV_THROWING_MODULE;
    EXPECT_EQ(eval("(arxload \"" + path + "\" 'failed)"), "FAILED");
    EXPECT_TRUE(host::loaded_applications().empty());
    EXPECT_EQ(ads_arxload(path.c_str()), RTERROR);
    EXPECT_EXIT(
        {
            ads_arxload(path.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Modules, ExternalProgramRegistersOverThePipeAndAnswers) {
    std::filesystem::create_directories(dir_ / "C" / "SUPPORT");
    std::ofstream(dir_ / "C" / "SUPPORT" / "KVSET.DAT") << "x";
    host::set_support_path({"C:\\Support"});
    EXPECT_EQ(eval("(setvar \"LUNITS\" 4)"), "4");

    const std::string path = KV_EXAMPLE_PROGRAM;
    ASSERT_EQ(eval("(xload \"" + path + "\")"), "\"" + path + "\"");
    ASSERT_TRUE(host::lisp_function("kvext-twice"));
    ASSERT_TRUE(host::lisp_function("kvext-where"));
    EXPECT_EQ(eval("(kvext-twice 21)"), "42");                               // answered by a handler inside ads_link
    EXPECT_EQ(eval("(kvext-where)"), "(\"C:\\\\SUPPORT\\\\KVSET.DAT\" 4)");  // calls back into the host
    EXPECT_TRUE(printed("kvext-where asked"));
    EXPECT_EQ(eval("(kvext-twice \"x\")"), "<error>");
    EXPECT_TRUE(printed("; error: kvext-twice takes an integer"));
    EXPECT_EQ(eval("(kvext-twice 5)"), "10");  // the link survives a failed call

    EXPECT_EQ(eval("(xunload \"" + path + "\")"), "\"" + path + "\"");
    EXPECT_FALSE(host::lisp_function("kvext-twice"));
    EXPECT_TRUE(host::loaded_applications().empty());
    host::set_support_path({});
}

TEST_F(Modules, RegisteredModuleLoadsOnItsCommandAndAtStart) {
    host::reset_registry();
    host::seed_registry();
    const std::string path = KV_EXAMPLE_MODULE;
    const std::string value = path + std::string(1, '\0');
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Test\\Example\\Loader", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "MODULE", 0, REG_SZ, reinterpret_cast<const unsigned char*>(value.data()),
                   static_cast<std::uint32_t>(value.size()));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Test\\Example\\Commands", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "KORA_KVEXASK", 0, REG_SZ, reinterpret_cast<const unsigned char*>("KVEXASK"), 7);
    RegCloseKey(key);
    ASSERT_EQ(acrxRegisterApp(kLoadOnCommand, "Example", "Software\\KORA\\Test", 2), 1);

    host::load_startup_applications();  // not registered for start-up
    EXPECT_TRUE(host::loaded_applications().empty());
    host::console_add_script_lines({"2", ""});
    host::run_command_prompt_line("KVEXASK");  // unknown until the module is loaded for it
    EXPECT_TRUE(printed("2 holes, Through"));
    EXPECT_EQ(host::loaded_applications(), std::vector<std::string>{path});

    host::unload_all_applications();
    ASSERT_EQ(acrxRegisterApp(kLoadOnStartup | kLoadOnCommand, "Example", "Software\\KORA\\Test", 2), 1);
    host::load_startup_applications();
    EXPECT_EQ(host::loaded_applications(), std::vector<std::string>{path});
    host::reset_registry();
}

// A link program in a few lines of shell: it defines (kvsh-call n) when
// loaded and then misbehaves as n says: 1 calls the host for ever, 2 answers
// NaN, 3 never answers, 4 answers a number.
const char* kMisbehavingProgram = R"SH(#!/bin/sh
read -r request <&3
printf 'DEFUN\tkvsh-call\t1\n' >&4
read -r ok <&3
printf 'REPLY\t1\n' >&4
while read -r rq code fn n <&3; do
    case "$n" in
        h:1) while :; do printf 'PRINT\tx\\n\n' >&4; read -r ok <&3; done ;;
        h:2) printf 'REPLY\t1\tr:nan\n' >&4 ;;
        h:3) exec sleep 1000 ;;
        *) printf 'REPLY\t1\tr:2.5\n' >&4 ;;
    esac
done
)SH";

std::string write_program(const std::filesystem::path& file, const char* text) {
    std::ofstream(file) << text;
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file.string();
}

TEST_F(Modules, ProgramsThatStallOrNeverStopCallingAreEnded) {
    host::set_link_time_limit(std::chrono::milliseconds(500));
    // One that never answers its load request.
    const std::string mute = write_program(dir_ / "mute.sh", "#!/bin/sh\nread -r request <&3\nexec sleep 1000\n");
    EXPECT_EQ(eval("(xload \"" + mute + "\")"), "<error>");
    EXPECT_TRUE(printed(mute + " did not answer within 0.5 s and was ended."));
    EXPECT_TRUE(host::loaded_applications().empty());

    const std::string prog = write_program(dir_ / "misbehaving.sh", kMisbehavingProgram);
    struct Case {
        int behaviour;
        const char* message;
    };
    const Case cases[] = {
        {1, " did not answer within 0.5 s and was ended."},
        {2, " answered a value that is not valid"},
        {3, " did not answer within 0.5 s and was ended."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(eval("(xload \"" + prog + "\")"), "\"" + prog + "\"");
        EXPECT_EQ(eval("(kvsh-call 4)"), "2.5");
        EXPECT_EQ(eval("(kvsh-call " + std::to_string(c.behaviour) + ")"), "<error>") << c.behaviour;
        const std::string expected = (c.behaviour == 2 ? "; error: " : "") + prog + c.message;
        EXPECT_TRUE(printed(expected)) << expected;
        eval("(xunload \"" + prog + "\")");
    }
    host::set_link_time_limit(std::chrono::seconds(10));
}

TEST_F(Modules, AUserBreakEndsAWaitingCall) {
    host::set_link_time_limit(std::chrono::seconds(600));
    const std::string prog = write_program(dir_ / "misbehaving.sh", kMisbehavingProgram);
    ASSERT_EQ(eval("(xload \"" + prog + "\")"), "\"" + prog + "\"");
    host::console_add_script_lines({"ESC"});
    EXPECT_EQ(eval("(kvsh-call 3)"), "<error>");
    EXPECT_TRUE(printed(prog + " was ended by a user break."));
    EXPECT_TRUE(host::loaded_applications().empty());
    host::set_link_time_limit(std::chrono::seconds(10));
}

// A link or a copy of a loaded module is the same module: the dynamic loader
// would hand out the loaded one again (link) or a second instance (copy), and
// either way the module would be initialised twice.
TEST_F(Modules, TheSameModuleUnderAnotherPathIsAlreadyLoaded) {
    const std::string path = KV_EXAMPLE_MODULE;
    const auto link = dir_ / "link.so";
    const auto copy = dir_ / "copy.so";
    std::filesystem::create_symlink(path, link);
    std::filesystem::copy_file(path, copy);
    ASSERT_EQ(eval("(arxload \"" + path + "\")"), "\"" + path + "\"");
    for (const auto& other : {link, copy}) {
        EXPECT_EQ(eval("(arxload \"" + other.string() + "\")"), "<error>") << other;
        EXPECT_EQ(host::transcript().back(), "; error: ARXLOAD failed: " + other.string() + " is already loaded")
            << other;
    }
    EXPECT_EQ(printed_count("Example module loaded"), 1);
    EXPECT_EQ(host::loaded_applications().size(), 1u);
}

// A name that is not found says where it was looked for: a relative name
// with a folder is taken from the drawing's folder (the working folder
// without a drawing), a bare name is searched in folders.
TEST_F(Modules, ANameNotFoundSaysWhereItWasLookedFor) {
    namespace fs = std::filesystem;
    const fs::path drawings = (dir_.path() / "C" / "DRAWINGS").lexically_normal();
    fs::create_directories(drawings);
    host::serve_drawing_folder(drawings);
    const std::string from_drawing = " (a relative name is taken from the drawing's folder)";
    struct Case {
        std::string expression;
        std::string message;
    } cases[] = {
        {"(arxload \"build/lib/kv.so\")",
         "ARXLOAD failed: \"build/lib/kv.so\" not found at " + (drawings / "build/lib/kv.so").string() + from_drawing},
        {"(arxload \"../kv.so\")", "ARXLOAD failed: \"../kv.so\" not found at " +
                                       (dir_.path() / "C" / "kv.so").lexically_normal().string() + from_drawing},
        {"(xload \"bin/kvprog\")",
         "XLOAD failed: \"bin/kvprog\" not found at " + (drawings / "bin/kvprog").string() + from_drawing},
        {"(arxload \"C:\\\\KV\\\\kv.arx\")", "ARXLOAD failed: \"C:\\KV\\kv.arx\" not found at " +
                                                 (dir_.path() / "C" / "KV" / "kv.arx").lexically_normal().string()},
        {"(arxload \"kvnothing\")", "ARXLOAD failed: \"kvnothing\" not found in " + drawings.string()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.expression), "<error>") << c.expression;
        EXPECT_EQ(host::transcript().back().rfind("; error: " + c.message, 0), 0u) << host::transcript().back();
    }
    host::set_drawing_directory("");
    EXPECT_EQ(eval("(arxload \"lib/kv.so\")"), "<error>");
    EXPECT_NE(host::transcript().back().find("(a relative name is taken from the working folder)"), std::string::npos)
        << host::transcript().back();
}

TEST_F(Modules, AModuleNamedWithoutAFolderIsFoundWhereItWasInstalled) {
    namespace fs = std::filesystem;
    host::reset_registry();
    host::seed_registry();
    const auto place = [&](const fs::path& folder) {
        fs::create_directories(dir_ / folder);
        fs::copy_file(KV_EXAMPLE_MODULE, dir_ / folder / "KVEXAMPLE.ARX", fs::copy_options::overwrite_existing);
    };
    const auto loads = [&](const char* where) {
        EXPECT_EQ(eval("(arxload \"kvexample\")"), "\"kvexample\"") << where;
        EXPECT_EQ(eval("(arxunload \"KVEXAMPLE\")"), "\"KVEXAMPLE\"") << where;
    };
    EXPECT_EQ(eval("(arxload \"kvexample\")"), "<error>");

    // The module file registered for loading on demand.
    place("C/REG");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\KORA\\Test\\Example\\Loader", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string value = std::string("C:\\REG\\KVEXAMPLE.ARX") + '\0';
    RegSetValueExA(key, "MODULE", 0, REG_SZ, reinterpret_cast<const unsigned char*>(value.data()),
                   static_cast<std::uint32_t>(value.size()));
    RegCloseKey(key);
    ASSERT_EQ(acrxRegisterApp(kLoadOnCommand, "Example", "Software\\KORA\\Test", 2), 1);
    loads("registry");
    host::reset_registry();
    host::seed_registry();

    // The folder KORAPATH.DAT names beside the host's program.
    place("C/ELSE");
    fs::create_directories(dir_ / "C" / "ACAD" / "SUPPORT");
    std::ofstream(dir_ / "C" / "ACAD" / "SUPPORT" / "acad.exe") << "";
    std::ofstream(dir_ / "C" / "ACAD" / "SUPPORT" / "KORAPATH.DAT") << "  C:\\ELSE \r\n";
    loads("KORAPATH.DAT");
    fs::remove(dir_ / "C" / "ACAD" / "SUPPORT" / "KORAPATH.DAT");

    // The folder of its dialog file in a support folder.
    place("C/ACAD/FONTS");
    std::ofstream(dir_ / "C" / "ACAD" / "FONTS" / "kvexample.dcl") << "";
    loads("dialog file");
}

}  // namespace
