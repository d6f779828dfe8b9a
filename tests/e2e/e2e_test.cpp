// Runs every case folder under tests/e2e/<command>/<case>/ through kvhost:
//   drawing.dxf     the drawing opened (or drawing.ref: a path below the
//                   project root, such as samples/bracket.dxf; a drawing of
//                   the shared corpus beside the project is skipped when the
//                   corpus is not there)
//   script.scr      the commands, fed with --batch --script
//   expected.txt    transcript lines that must appear, in this order (other
//                   lines may come between; trailing blanks are ignored); a
//                   line "~ pattern" is a regular expression that must match
//                   within a line; a line that the host redraws with a
//                   carriage return counts as what is left on the screen
//                   (the text after the last one)
//   absent.txt      texts that must appear nowhere in the output (one a line)
//   root/           files put under the host's root before the run
//                   (root/C/KORAVIX/KVCOM.DAT is C:\KORAVIX\KVCOM.DAT)
//   koravix.path    where under the root the built koravix module is put, with
//                   the dialog files of support/ beside it
//                   (C/KORAVIX/KORAVIX.ARX), for the script to load
//   files/          files the run must leave under the root, byte for byte
//   saved.txt       records the saved drawing must hold, in order: blocks of
//                   "code value" lines separated by blank lines, each matched
//                   by one record (0 group to the next 0 group) holding all
//                   its groups, numbers within 1e-9; a block that starts with
//                   the line "none" must match no record at all
//   saved_as_read   present: the saved drawing must be byte for byte what a
//                   plain open and save of the drawing writes ($HANDSEED
//                   included: changes all taken back give their handles
//                   back)
//   no_output       present: the run is made without -o, so it must end
//                   without unsaved changes (or with the status file's number)
//   check.py        run as `python3 check.py SAVED OPENED` once kvhost has
//                   ended (with tests/e2e on its module path, for the
//                   measures of e2e_check.py): it reads the saved drawing
//                   with ezdxf and compares what it measures with values
//                   computed by hand; it must end with status 0. Skipped
//                   where python3 has no ezdxf.
// A case needs expected.txt, saved.txt, saved_as_read, check.py, files/ or some of them; kvhost must end with status 0,
// or with the number in the case's status file (a script that fails on purpose).
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> case_folders() {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(KV_E2E_DIR)) {
        if (entry.is_regular_file() && entry.path().filename() == "script.scr") {
            out.push_back(fs::relative(entry.path().parent_path(), KV_E2E_DIR).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(trimmed(line));
    return out;
}

// The transcript's lines as the screen leaves them: a line redrawn in place
// after a carriage return shows what follows the last one.
std::vector<std::string> screen_lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::string line : lines_of(text)) {
        const std::size_t cr = line.rfind('\r');
        out.push_back(cr == std::string::npos ? line : trimmed(line.substr(cr + 1)));
    }
    return out;
}

bool line_matches(const std::string& have, const std::string& want) {
    if (want.rfind("~ ", 0) == 0) return std::regex_search(have, std::regex(want.substr(2)));
    return have == want;
}

// Each expected line, in order, as a whole line of the transcript.
::testing::AssertionResult transcript_holds(const std::string& transcript, const std::string& expected) {
    const auto have = screen_lines_of(transcript);
    auto at = have.begin();
    for (const std::string& want : lines_of(expected)) {
        if (want.empty()) continue;
        at = std::find_if(at, have.end(), [&](const std::string& line) { return line_matches(line, want); });
        if (at == have.end()) {
            return ::testing::AssertionFailure() << "missing (in this order): \"" << want << "\"\ntranscript:\n"
                                                 << transcript;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

struct Group {
    int code = 0;
    std::string value;
};
using Record = std::vector<Group>;

// The saved drawing as records, each from a 0 group to the next.
std::vector<Record> records_of(const std::string& dxf) {
    std::vector<Record> out;
    const auto lines = lines_of(dxf);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::atoi(lines[i].c_str());
        if (code == 0 || out.empty()) out.emplace_back();
        out.back().push_back({code, lines[i + 1]});
    }
    return out;
}

bool same_value(const std::string& a, const std::string& b) {
    if (a == b) return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a.c_str(), &end_a);
    const double y = std::strtod(b.c_str(), &end_b);
    return !a.empty() && !b.empty() && *end_a == '\0' && *end_b == '\0' && std::fabs(x - y) <= 1e-9;
}

bool holds(const Record& record, const Record& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](const Group& w) {
        return std::any_of(record.begin(), record.end(),
                           [&](const Group& g) { return g.code == w.code && same_value(g.value, w.value); });
    });
}

std::string text_of(const Record& r) {
    std::string out;
    for (const auto& g : r) out += std::to_string(g.code) + " " + g.value + "\n";
    return out;
}

::testing::AssertionResult drawing_holds(const std::string& saved, const std::string& expected) {
    const auto records = records_of(saved);
    auto at = records.begin();
    std::istringstream in(expected + "\n\n");
    Record block;
    bool none = false;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line == "none" && block.empty()) {
            none = true;
            continue;
        }
        if (!line.empty()) {
            const auto space = line.find(' ');
            block.push_back({std::atoi(line.substr(0, space).c_str()),
                             space == std::string::npos ? std::string() : trimmed(line.substr(space + 1))});
            continue;
        }
        if (block.empty()) continue;
        const auto match = [&](const Record& r) { return holds(r, block); };
        if (none) {
            if (std::any_of(records.begin(), records.end(), match)) {
                return ::testing::AssertionFailure() << "the saved drawing still holds\n" << text_of(block);
            }
        } else {
            at = std::find_if(at, records.end(), match);
            if (at == records.end()) {
                return ::testing::AssertionFailure() << "no record (in this order) holds\n" << text_of(block);
            }
            ++at;
        }
        block.clear();
        none = false;
    }
    return ::testing::AssertionSuccess();
}

class E2e : public ::testing::TestWithParam<std::string> {};

bool python_has_ezdxf() {
    static const bool has = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
    return has;
}

// The case's check.py on the saved drawing; passes (with a note) where
// ezdxf is missing, since the other checks of the case still ran.
::testing::AssertionResult ezdxf_check_passes(const fs::path& check, const fs::path& saved, const fs::path& opened) {
    if (!python_has_ezdxf()) {
        std::cout << "[ NOTE ] no ezdxf: " << check << " not run\n";
        return ::testing::AssertionSuccess();
    }
    const fs::path log = saved.parent_path() / "check.log";
    const std::string command = "PYTHONPATH='" + std::string(KV_E2E_DIR) + "' /usr/bin/python3 '" + check.string() +
                                "' '" + saved.string() + "' '" + opened.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check << " failed:\n" << kvtest::read_text(log);
}

// The two texts line by line.
::testing::AssertionResult same_text(const std::string& plain, const std::string& saved) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const auto a = lines(plain);
    const auto b = lines(saved);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return ::testing::AssertionFailure() << "line " << i + 1 << " is \"" << a[i]
                                                 << "\" after a plain open and save and \"" << b[i] << "\" here";
        }
    }
    if (a.size() != b.size())
        return ::testing::AssertionFailure()
               << a.size() << " lines after a plain open and save, " << b.size() << " here";
    if (plain != saved) return ::testing::AssertionFailure() << "the line ends differ";
    return ::testing::AssertionSuccess();
}

TEST_P(E2e, Case) {
    const fs::path folder = fs::path(KV_E2E_DIR) / GetParam();
    const kvtest::KvhostRunner runner;
    fs::path drawing = folder / "drawing.dxf";
    if (fs::exists(folder / "drawing.ref")) {
        const std::string ref = trimmed(lines_of(kvtest::read_text(folder / "drawing.ref")).at(0));
        drawing = fs::path(KV_SOURCE_DIR) / ref;
        if (ref.rfind("../shared/", 0) == 0 && !fs::exists(drawing)) GTEST_SKIP() << "no corpus at " << drawing;
    }
    ASSERT_TRUE(fs::exists(drawing)) << drawing;
    // The drawing is copied so that a command saving over it cannot touch the case.
    const fs::path opened = runner.write("drawing.dxf", kvtest::read_text(drawing));
    const fs::path saved = runner.work() / "saved.dxf";
    const fs::path expected = folder / "expected.txt";
    const fs::path expected_drawing = folder / "saved.txt";
    const fs::path expected_files = folder / "files";
    const bool as_read = fs::exists(folder / "saved_as_read");
    const fs::path check = folder / "check.py";
    ASSERT_TRUE(fs::exists(expected) || fs::exists(expected_drawing) || fs::exists(expected_files) || as_read ||
                fs::exists(check))
        << "nothing to check in " << folder;
    if (fs::exists(folder / "root")) {
        fs::copy(folder / "root", runner.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    if (fs::exists(folder / "koravix.path")) {
        const fs::path module = runner.root() / trimmed(lines_of(kvtest::read_text(folder / "koravix.path")).at(0));
        fs::create_directories(module.parent_path());
        fs::copy_file(KV_KORAVIX, module, fs::copy_options::overwrite_existing);
        // The support files an installation puts beside the module: the
        // dialog template, its texts, the slides and the help file.
        for (const auto& entry : fs::directory_iterator(fs::path(KV_E2E_DIR) / ".." / ".." / "support")) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".icl" || ext == ".DAT" || ext == ".sld" || ext == ".hlp")) {
                fs::copy_file(entry.path(), module.parent_path() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
    }

    std::vector<std::string> args{"--batch", "--script", (folder / "script.scr").string()};
    if (fs::exists(folder / "no_output")) {
        ASSERT_FALSE(fs::exists(expected_drawing) || as_read || fs::exists(check))
            << "a run without -o saves no drawing to check";
    } else {
        args.insert(args.end(), {"-o", saved.string()});
    }
    args.push_back(opened.string());
    const auto run = runner.run(args);
    int status = 0;
    if (fs::exists(folder / "status")) status = std::stoi(kvtest::read_text(folder / "status"));
    EXPECT_EQ(run.status, status) << run.output;
    if (fs::exists(expected)) {
        EXPECT_TRUE(transcript_holds(run.output, kvtest::read_text(expected)));
    }
    if (fs::exists(folder / "absent.txt")) {
        for (const std::string& text : lines_of(kvtest::read_text(folder / "absent.txt"))) {
            if (!text.empty()) {
                EXPECT_EQ(run.output.find(text), std::string::npos) << text << " shown in\n" << run.output;
            }
        }
    }
    if (fs::exists(expected_files)) {
        for (const auto& entry : fs::recursive_directory_iterator(expected_files)) {
            if (!entry.is_regular_file()) continue;
            const fs::path written = runner.root() / fs::relative(entry.path(), expected_files);
            ASSERT_TRUE(fs::exists(written)) << written << "\n" << run.output;
            EXPECT_EQ(kvtest::read_text(written), kvtest::read_text(entry.path())) << written;
        }
    }
    if (fs::exists(expected_drawing)) {
        ASSERT_TRUE(fs::exists(saved)) << run.output;
        EXPECT_TRUE(drawing_holds(kvtest::read_text(saved), kvtest::read_text(expected_drawing)));
    }
    if (as_read) {
        ASSERT_TRUE(fs::exists(saved)) << run.output;
        const fs::path plain = runner.work() / "plain.dxf";
        const auto open_and_save = runner.run(
            {"--batch", "--script", runner.write("nothing.scr", "").string(), "-o", plain.string(), opened.string()});
        ASSERT_EQ(open_and_save.status, 0) << open_and_save.output;
        EXPECT_TRUE(same_text(kvtest::read_text(plain), kvtest::read_text(saved)));
    }
    if (fs::exists(check)) {
        ASSERT_TRUE(fs::exists(saved)) << run.output;
        EXPECT_TRUE(ezdxf_check_passes(check, saved, opened)) << run.output;
    }
}

std::string case_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Folders, E2e, ::testing::ValuesIn(case_folders()), case_name);

}  // namespace
