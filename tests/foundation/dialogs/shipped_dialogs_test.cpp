// The dialog file as shipped: koravix.dcl generated from support/koravix.icl
// and support/DCLTEXT.DAT parses in the host's dialog runner, every dialog
// of the module holds the tiles its code addresses, and each one opens and
// can be accepted and cancelled from console lines. The slides parse too.
#include "host/dcl/dcl_parser.h"
#include "host/slides/slide_file.h"
#include "tests/support/foundation/dialog_fixture.h"

#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kv {
namespace {

// One entry of the table that both dialog tests walk: a dialog's name, the tile keys that must be
// in it, and the tile that accepts it. The first test parses the generated koravix.dcl and checks
// it against the table in both directions, so a dialog missing from either side fails. The second
// opens each entry and ends it from console lines. The last test leaves the table aside and checks
// the slide files and the centre-line rows.
struct ShippedDialog {
    std::string name;
    std::vector<std::string> keys;
    // Entries that leave this out get "accept". A dialog without such a tile has to name its own,
    // as drwmod does.
    const char* ok_key = "accept";  // the tile whose callback accepts it
};

// Builds one key per number, so "ltype_%d" with {1, 2} gives ltype_1 and ltype_2. The format must
// hold exactly one %d, and a key longer than 31 characters would be cut off.
std::vector<std::string> numbered(const char* format, std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    char key[32];
    for (int n : numbers) {
        std::snprintf(key, sizeof key, format, n);
        out.emplace_back(key);
    }
    return out;
}

// Each option stands for three tiles: option 7 needs con7, ncon7 and tcon7. The 17 options of
// kvcon1 thus add 51 keys.
std::vector<std::string> option_keys(std::initializer_list<int> options) {
    std::vector<std::string> out;
    for (const char* format : {"con%d", "ncon%d", "tcon%d"}) {
        auto keys = numbered(format, options);
        out.insert(out.end(), keys.begin(), keys.end());
    }
    return out;
}

// Joins key lists. The left side is taken by value and extended, so a chain of + leaves the shared
// constants below unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Key groups that several dialogs share. A tile added to a group is then required in every dialog
// that uses it.
const std::vector<std::string> kFigures = {"MemChck", "nCycles", "nLevels", "tcontot"};
const std::vector<std::string> kFeatures = {"flange", "pully", "drillpt", "fillet", "pslot", "csink", "sldrcrk"};
const std::vector<std::string> kFrame = {"accept", "help", "kvlogo"};
const std::vector<std::string> kPopup = {"kvtextStr", "kvg", "kvdisplayHelp", "kvtutor"};

std::vector<ShippedDialog> shipped_dialogs() {
    std::vector<ShippedDialog> out;
    // The same numbers as the registered guide pop-ups, without 5. Number 153 follows separately
    // because it has one more tile.
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9, 104}) out.push_back({"kvtext" + std::to_string(n), kPopup + kFrame});
    out.push_back({"kvtext153", kPopup + kFrame + std::vector<std::string>{"str1"}});
    out.push_back(
        {"kvguide", kFrame + std::vector<std::string>{"kvDimTour", "kvOrigTour", "kvAllTour", "kvDimOn", "kvDimOff",
                                                      "kvOrigOn", "kvOrigOff", "kvAllOn", "kvAllOff"}});
    out.push_back({"kvcolor", kFrame + std::vector<std::string>{"geomcol", "prtOcol", "rbndcol", "ntrlcol", "hilicol",
                                                                "kvcolrset", "error"}});
    out.push_back({"kvabout", kFrame + std::vector<std::string>{"version", "acadver", "cpright"}});
    out.push_back({"kvundo", kFrame + std::vector<std::string>{"kvUndo", "kvRedo", "kvChange", "kvCon", "kvMakeSld",
                                                               "kvpic", "str1", "str2"}});
    const std::vector<std::string> movie = {"kvpic", "kvCon", "str1", "str2", "error"};
    out.push_back({"kvmovieset", kFrame + movie + std::vector<std::string>{"kvNframes", "kvTime"}});
    out.push_back({"kvmovie", kFrame + movie + std::vector<std::string>{"kvLeft", "kvRock", "kvRight"}});
    out.push_back(
        {"kvset", kFrame + std::vector<std::string>{"alleqsiz", "alleqdim", "processblk", "processpln", "processusr",
                                                    "lengthtol", "angletol", "kvsetrset", "setcenter", "setcolors"}});
    // What the three pages have in common. kvconC and kvconD split their options without overlap,
    // twelve each, and each page carries the key that leads to the other.
    const std::vector<std::string> page =
        kFrame + kFigures + std::vector<std::string>{"cancel", "kvconrset", "kvcondeflt", "kvconset"};
    out.push_back({"kvcon1", page + kFeatures + std::vector<std::string>{"kvsetconC", "kvsetconD"} +
                                 option_keys({7, 8, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45})});
    out.push_back({"kvconC", page + std::vector<std::string>{"kvsetconD"} +
                                 option_keys({1, 2, 3, 9, 10, 11, 12, 19, 20, 21, 22, 27})});
    out.push_back({"kvconD", page + std::vector<std::string>{"kvsetconC"} +
                                 option_keys({4, 5, 6, 13, 14, 15, 16, 23, 24, 25, 26, 28})});
    out.push_back({"kvconF", kFrame + std::vector<std::string>{"str1", "kvpic", "cancel"}});
    out.push_back({"kvcon2", kFrame + kFigures + kFeatures + std::vector<std::string>{"kvconrset", "kvcondeflt"}});
    // Written out in full, since kFrame would also demand a help button and a logo.
    out.push_back({"kvdbase",
                   {"N_autocad",  "N_enitity", "N_item",   "N_dimension", "N_point", "N_line", "N_arc",     "N_plane",
                    "N_cylinder", "N_spline",  "N_curves", "Autocad",     "All",     "Entity", "Dimension", "Point",
                    "Line",       "Arc",       "Plane",    "Cylinder",    "Spline",  "Curves", "accept",    "cancel"}});
    // Eight rows, each with a toggle, a picture and a line type under the same number. The last
    // test counts these rows in the file's text.
    out.push_back(
        {"kvcen",
         kFrame + numbered("kvcltog%d", {1, 2, 3, 4, 5, 6, 7, 8}) + numbered("kvclpic%d", {1, 2, 3, 4, 5, 6, 7, 8}) +
             numbered("ltype_%d", {1, 2, 3, 4, 5, 6, 7, 8}) +
             std::vector<std::string>{"Slider", "kvselect", "kvcenreset", "kvcenclear", "setcolors", "error"}});
    out.push_back({"kvdemo", kFrame + std::vector<std::string>{"PartList", "OpenFlag", "StartupFlag", "RunDemo",
                                                               "kvpreview", "error"}});
    out.push_back({"drwmod", {"SaveChanges", "DiscardChanges", "cancel", "kvlogo"}, "SaveChanges"});
    out.push_back({"kvinsert", kFrame + std::vector<std::string>{"kvOldName", "kvAll", "kvOne", "kvName"}});
    out.push_back({"kvslide", {"kvfile", "kvslide", "help", "accept", "cancel"}});
    return out;
}

// Walks the tile tree from the top down and adds to the caller's containers without clearing them.
// A key maps to its tile's type; if two tiles share a key the later one wins, so a repeated key
// goes unnoticed here.
void collect(const host::dcl::Tile& tile, std::map<std::string, std::string>& keys, std::vector<std::string>& texts) {
    const std::string key = tile.attribute("key");
    if (!key.empty()) keys[key] = tile.type;
    for (const char* attr : {"label", "value"}) {
        // Tells an attribute that is absent from one that is present but empty; only the latter is
        // collected.
        if (tile.has_attribute(attr)) texts.push_back(tile.attribute(attr));
    }
    for (const auto& child : tile.children) collect(child, keys, texts);
}

class ShippedDialogs : public kvtest::DialogTest {};

TEST_F(ShippedDialogs, EveryDialogHoldsItsTilesWithTheirTexts) {
    install_shipped_dialogs();
    const std::string dcl = read_home("koravix.dcl");
    host::dcl::ParseError error;
    const auto doc = host::dcl::DclDocument::load_text(dcl, "koravix.dcl", error);
    // The rest of the test dereferences doc, so a parse error ends it here with the parser's
    // message.
    ASSERT_TRUE(doc) << error.to_string();
    // A name such as KORA_STR followed by a digit that is still in the text would mean the table
    // had no entry to put in its place.
    EXPECT_FALSE(std::regex_search(dcl, std::regex("KORA_(STR|GBL)[0-9]"))) << "every placeholder filled";
    std::set<std::string> listed;
    for (const ShippedDialog& d : shipped_dialogs()) {
        // Remembered for the opposite check further down, where each dialog in the file must have
        // been listed.
        listed.insert(d.name);
        const auto tile = doc->instantiate(d.name);
        ASSERT_TRUE(tile) << d.name;
        EXPECT_FALSE(tile->attribute("label").empty()) << d.name << " has a title";
        std::map<std::string, std::string> keys;
        std::vector<std::string> texts;
        collect(*tile, keys, texts);
        // Only missing keys fail. A dialog may hold more tiles than its entry names.
        for (const std::string& key : d.keys) EXPECT_EQ(keys.count(key), 1u) << d.name << " lacks " << key;
        for (const auto& [key, type] : keys) {
            if (key == "accept" || key == "cancel" || key == "help") {
                EXPECT_EQ(type, "button") << d.name << " " << key;
            }
        }
        // Tested with count first, because keys["kvlogo"] would insert an empty entry for a dialog
        // without a logo.
        if (keys.count("kvlogo") != 0) {
            EXPECT_EQ(keys["kvlogo"], "image_button") << d.name;
        }
        for (const auto& text : texts) EXPECT_LE(text.size(), 100u) << d.name;
    }
    // Every dialog of the file is one the module opens.
    for (const auto& [name, def] : doc->definitions()) {
        // The definitions also hold tiles that are not dialogs, and those need no entry in the
        // table.
        if (doc->has_dialog(name)) {
            EXPECT_EQ(listed.count(name), 1u) << name << " is not a dialog of the module";
        }
    }
    // Every section of the text table names a dialog of the template.
    std::istringstream table(read_home("DCLTEXT.DAT"));
    for (std::string line; std::getline(table, line);) {
        const auto at = line.find("KORA_DIALOG: ");
        if (at == std::string::npos) continue;
        // 13 is the length of "KORA_DIALOG: ", so "KORA_DIALOG: kvcolor" leaves "kvcolor". The
        // rest of the line is taken as it is, so anything after the name would become part of it.
        // "Global" is the one section that belongs to no dialog.
        const std::string section = line.substr(at + 13);
        if (section != "Global") {
            EXPECT_TRUE(doc->has_dialog(section)) << section;
        }
    }
}

// Ends the dialog with status 1 but, unlike close_dialog, does not unload its file; the test does
// that itself.
void accept_dialog(ads_callback_packet* packet) { ads_done_dialog(packet->dialog, 1); }

TEST_F(ShippedDialogs, EachDialogOpensAndIsAcceptedOrCancelledFromTheConsole) {
    install_shipped_dialogs();
    printed_.clear();
    for (const ShippedDialog& d : shipped_dialogs()) {
        // Each dialog is opened twice, once for each way out. No callback is set for "cancel", so
        // its status 0 is the host's own.
        for (const auto& [line, status] : {std::pair{"accept", 1}, std::pair{"cancel", 0}}) {
            DialogSession session;
            ASSERT_EQ(open_dialog(d.name, session), 1) << d.name << printed_;
            ads_action_tile(session.handle, d.ok_key, accept_dialog);
            answer({"show", line});
            // Neither 0 nor 1, so a start that never sets the status is noticed.
            int ended = -99;
            EXPECT_EQ(ads_start_dialog(session.handle, &ended), RTNORM);
            EXPECT_EQ(ended, status) << d.name << " " << line;
            // Runs on every pass, as each open_dialog here loads the file into a fresh session.
            ads_unload_dialog(session.file_id);
        }
    }
    // A line left unread would have been taken by the next dialog and shifted all the later
    // answers.
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(printed_, "") << "no dialog failed to open";
    // "show" printed every dialog's tiles with their texts.
    bool titled = false;
    // The title line of kvcolor is taken as the sample for all dialogs.
    for (const std::string& line : host::transcript())
        titled = titled || line.find("Dialog kvcolor \"Koravista Colors\":") != std::string::npos;
    EXPECT_TRUE(titled);
}

TEST_F(ShippedDialogs, SlidesParseAndTheCentreLineRowsAreCountable) {
    for (const char* name : {"kvlogo", "kvg2", "kvg3", "kvg4", "kvg6", "kvg7", "kvg8", "kvg9"}) {
        std::string error;
        const auto path = std::filesystem::path(KV_SOURCE_DIR) / "support" / (std::string(name) + ".sld");
        const auto slide = host::slides::read_slide(path.string(), error);
        ASSERT_TRUE(slide) << error;
        // A slide can parse and still be almost empty, so a handful of lines is required as well.
        EXPECT_GT(slide->vectors.size(), 5u) << name;
        for (const auto& v : slide->vectors) {
            // Both ends of a line have to lie within the slide, with the edges 0 and width or
            // height still allowed.
            EXPECT_TRUE(v.x1 >= 0 && v.x2 >= 0 && v.y1 >= 0 && v.y2 >= 0 && v.x1 <= slide->width &&
                        v.x2 <= slide->width && v.y1 <= slide->height && v.y2 <= slide->height)
                << name << " draws outside its size";
        }
    }
    // The centre-line dialog counts its rows as the lines holding a
    // numbered "kvcltog" key.
    install_shipped_dialogs();
    std::istringstream dcl(read_home("koravix.dcl"));
    int rows = 0;
    for (std::string line; std::getline(dcl, line);) {
        const auto at = line.find("kvcltog");
        // The number starts 7 characters after the match, the length of "kvcltog". For "kvcltog3"
        // atoi gives 3 and the line counts; without digits it gives 0 and the line does not. A
        // line counts once however many keys it holds, and a match at its very start is left out.
        if (at != std::string::npos && at > 0 && std::atoi(line.c_str() + at + 7) > 0) ++rows;
    }
    EXPECT_EQ(rows, 8);
}

}  // namespace
}  // namespace kv
