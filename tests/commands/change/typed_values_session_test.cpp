// Values typed at KVDIM's value prompt, run in kvhost as a user runs them:
// what the prompt says about each, and the drawing saved afterwards. A value
// the drawing cannot hold, or one that breaks the part, leaves the saved
// drawing exactly as a plain open and save writes it; a value that is taken
// leaves every entity of the drawing in it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kvhost_runner.h"

namespace fs = std::filesystem;

namespace {

// The corpus of real drawings beside the project; its cases are skipped
// where it is missing.
fs::path corpus(const char* name) { return fs::path(KV_SHARED_DIR) / "corpus" / name; }
fs::path project(const char* path) { return fs::path(KV_SOURCE_DIR) / path; }

// The group pairs of a DXF text.
std::vector<std::pair<int, std::string>> groups_of(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        out.emplace_back(std::stoi(code), value);
    }
    return out;
}

// The entities of the ENTITIES section by handle: each one's groups.
std::map<std::string, std::multimap<int, std::string>> entities_of(const std::string& text) {
    std::map<std::string, std::multimap<int, std::string>> out;
    bool in_entities = false;
    std::multimap<int, std::string> record;
    auto flush = [&] {
        if (const auto handle = record.find(5); in_entities && handle != record.end()) out[handle->second] = record;
        record.clear();
    };
    for (const auto& [code, value] : groups_of(text)) {
        if (code == 0) {
            flush();
            if (value == "ENDSEC") in_entities = false;
        }
        if (code == 2 && value == "ENTITIES") in_entities = true;
        record.emplace(code, value);
    }
    return out;
}

// The text without the value of $HANDSEED: handles are never reused, so
// the seed moves with every entity made while the command ran, even one
// that was taken back.
std::string without_handle_seed(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    int drop = 0;
    for (std::string line; std::getline(in, line);) {
        if (drop > 0 && --drop == 0) line.clear();
        if (line.find("$HANDSEED") != std::string::npos) drop = 2;
        out += line + "\n";
    }
    return out;
}

struct Session {
    int status = -1;
    std::string output;
    std::string saved;
};

// KVDIM on the drawing: the dimension picked (a point, or "H <handle>"),
// the candidate shown taken, the value typed, then Enter to keep it and
// Enter to end.
Session change(const fs::path& drawing, const std::string& pick, const std::string& value) {
    const kvtest::KvhostRunner runner;
    const fs::path home = runner.root() / "C" / "KORAVIX";
    fs::create_directories(home);
    fs::create_directories(runner.root() / "C" / "ACAD" / "SUPPORT");
    kvtest::write_text(runner.root() / "C" / "ACAD" / "SUPPORT" / "acad.exe", "");
    kvtest::write_text(runner.root() / "C" / "ACAD" / "SUPPORT" / "KORAPATH.DAT", "C:\\KORAVIX\n");
    fs::copy_file(KV_KORAVIX, home / "KORAVIX.ARX");
    for (const auto& entry : fs::directory_iterator(project("support"))) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".icl" || ext == ".DAT" || ext == ".sld"))
            fs::copy_file(entry.path(), home / entry.path().filename());
    }
    const fs::path script = runner.write("change.scr",
                                         "(arxload \"koravix\")\nKVDIM\nkvtutor=1\n"
                                         "accept\nALL\n\n" +
                                             pick + "\n\n" + value + "\n\n\n");
    const fs::path out = runner.work() / "out.dxf";
    const kvtest::KvhostRun run =
        runner.run({"--batch", "--script", script.string(), "-o", out.string(), drawing.string()});
    return {run.status, run.output, fs::exists(out) ? kvtest::read_text(out) : std::string{}};
}

// The drawing opened and saved with nothing done.
std::string plain_save(const fs::path& drawing) {
    const kvtest::KvhostRunner runner;
    const fs::path script = runner.write("plain.scr", "(princ)\n");
    const fs::path out = runner.work() / "out.dxf";
    runner.run({"--batch", "--script", script.string(), "-o", out.string(), drawing.string()});
    return kvtest::read_text(out);
}

enum class Outcome {
    AsOpened,  // saved as a plain open and save writes it
    Changed,   // every entity still there (but the one named erased)
};

struct Case {
    const char* name;
    fs::path drawing;
    const char* pick;
    const char* value;
    const char* message;  // what the prompt says about the value
    Outcome outcome;
    const char* dimension = "";  // handle of a dimension to measure afterwards
    double measured = 0.0;       // its measurement (group 42)
    const char* erased = "";     // an entity the change shrinks to nothing
};

TEST(TypedValues, EachValueSaysWhatItDidAndTheDrawingStaysWhole) {
    const fs::path plate = project("samples/plate.dxf");
    const fs::path fillet = project("tests/e2e/kvdim/fillet_follows_its_radius/drawing.dxf");
    const fs::path square = project("tests/e2e/kvdim/equal_sizes_change_together/drawing.dxf");
    const Case cases[] = {
        {"zero", plate, "30,-12", "0", "cannot change to zero", Outcome::AsOpened},
        {"below the tolerance", plate, "30,-12", "1e-300", "cannot change to zero", Outcome::AsOpened},
        {"negative", plate, "30,-12", "-5", "The sign is dropped: 5 is taken.", Outcome::Changed, "30", 5.0},
        {"far too large", plate, "30,-12", "1e300", "Cannot change to 1e+300: the part is about 67.082 across.",
         Outcome::AsOpened},
        {"beyond what a file holds", plate, "30,-12", "1e308",
         "Cannot change to 1e+308: the part is about 67.082 across.", Outcome::AsOpened},
        {"not a number", plate, "30,-12", "nan", "*Invalid command option*", Outcome::AsOpened},
        // The right side shrinks to nothing at the limit and is erased.
        {"past the limit", fillet, "62.4,32.4", "40",
         "40 breaks the part: 30, the closest value that keeps it, is taken.", Outcome::Changed, "32", 30.0, "21"},
        {"equal values", square, "72,30", "70", "1 other dimension follows this change:\n  60 became 70\n",
         Outcome::Changed, "30", 70.0},
        {"nothing but the dimension", corpus("openscad_example009_fan_dims.dxf"), "-10,-45", "24",
         "Only the dimension changes: no geometry is tied to it.", Outcome::Changed},
        {"refused", corpus("qcad_flange.dxf"), "H 10EC", "20", "20 breaks the part: the value stays 42.",
         Outcome::AsOpened},
        {"four equal values", corpus("skydxf_issue42_param_part_r12.dxf"), "-140,-126.606", "80",
         "3 other dimensions follow this change:\n", Outcome::Changed},
        // The face's dimension gives way: its corner is held by two other
        // dimensions as well, and the one read first keeps it.
        {"a dimension that gives way", corpus("qcad_example01_turned_part.dxf"), "H 95", "72", "42.43 became 41.5389\n",
         Outcome::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.drawing)) {
            std::cout << "[ NOTE ] " << c.drawing << " not there: case \"" << c.name << "\" not run\n";
            continue;
        }
        const Session s = change(c.drawing, c.pick, c.value);
        EXPECT_EQ(s.status, 0) << s.output;
        EXPECT_NE(s.output.find(c.message), std::string::npos) << s.output;
        const std::string plain = plain_save(c.drawing);
        if (c.outcome == Outcome::AsOpened) {
            EXPECT_EQ(without_handle_seed(s.saved), without_handle_seed(plain)) << s.output;
            continue;
        }
        const auto before = entities_of(plain);
        const auto after = entities_of(s.saved);
        for (const auto& [handle, groups] : before)
            EXPECT_EQ(after.contains(handle), handle != c.erased)
                << handle << (after.contains(handle) ? " stayed" : " is gone");
        if (*c.dimension == '\0') continue;
        const auto dimension = after.find(c.dimension);
        ASSERT_NE(dimension, after.end());
        const auto measurement = dimension->second.find(42);
        ASSERT_NE(measurement, dimension->second.end());
        EXPECT_NEAR(std::stod(measurement->second), c.measured, 1e-9);
    }
}

}  // namespace
