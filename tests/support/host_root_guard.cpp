// Linked into every test program: the in-process host never falls back on the
// user's home folder. A test that reaches the host's files without giving it
// a root of its own fails with a message that says so; its files then go to
// a temporary folder that is removed at the end of the program.
#include "host/files/path_map.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::filesystem::path root_of_a_test_without_one() {
    ADD_FAILURE() << "the host's files were used without a root: give the test a folder of its own "
                     "(host::set_root with a kvtest::TempDir) before it opens the host";
    static const kvtest::TempDir folder("host-without-root");
    return folder.path();
}

[[maybe_unused]] const bool installed = [] {
    host::set_missing_root_handler(root_of_a_test_without_one);
    return true;
}();

}  // namespace
