// Dialogs without a window: each open dialog keeps its tiles (values, modes,
// actions, list items, image drawings) and, while it runs, reads console
// lines that stand for what a person does in it. Callbacks run on the same
// thread inside ads_start_dialog and may open nested dialogs, which read the
// following lines; a dialog object lives until its ads_start_dialog returns.
#include "host/dcl/dialog_runner.h"

#include "ads_dialogs.h"
#include "ads_output.h"
#include "host/api/api_edge.h"
#include "host/console/line_input.h"
#include "host/dcl/dcl_parser.h"
#include "host/files/atomic_write.h"
#include "host/files/path_map.h"
#include "host/screen/colours.h"
#include "host/screen/svg_document.h"
#include "host/slides/slide_file.h"
#include "host/text/names.h"
#include "host_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace host::dcl {
namespace {

// An image tile keeps at most this many drawing calls since its last full
// fill; a loop that redraws a tile forever cannot grow the host without bound.
constexpr std::size_t kMaxImageOps = 100000;
// Checked in add_list_body before an item is added at the end, so a tile holding 100000 entries
// refuses the next one with RTERROR. The Change operation replaces entries in place and does not
// need the limit.
constexpr std::size_t kMaxListItems = 100000;

// The values are the operation codes callers pass to ads_start_list. start_list_body checks for 1
// to 3 before casting, so a new value here needs that check widened too.
enum class ListOp : short { Change = 1, Append = 2, New = 3 };

// One tile of an open dialog. The tiles lie in one flat vector and refer to each other by index.
// That vector is filled once by flatten and not resized afterwards, which is why other functions
// may hold a reference or pointer to a tile while the dialog lives.
struct RuntimeTile {
    std::string type;
    std::string key;
    std::map<std::string, std::string> attributes;
    // Kept as text whatever the tile type. A radio button holds "1" or "0", and the tile around a
    // radio button takes the key of the chosen one (see set_value).
    std::string value;
    int depth = 0;
    // Index of the enclosing tile in Dialog::tiles, or -1 for the dialog tile itself.
    int parent = -1;
    bool enabled = true;
    CLIENTFUNC action = nullptr;
    void* client_data = nullptr;
    std::vector<std::string> list;
    RecordedImage image;
    // Set by the first accepted drawing call. It keeps snapshot_image from recording image tiles
    // nobody drew on, so recorded_image answers nullopt for them rather than an empty picture.
    bool image_drawn = false;

    // A missing attribute and an empty one look the same here. Callers that must tell them apart
    // search the map themselves, as tile_pixels and get_attr_string_body do.
    std::string attribute(const std::string& name) const {
        auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
    }
    bool is_image() const { return type == "image" || type == "image_button"; }
    bool is_list() const { return type == "list_box" || type == "popup_list"; }
};

// The address of this object is the ads_hdlg handle given to callers. State therefore holds
// dialogs through unique_ptr: the vector may grow while dialogs nest, but the objects stay where
// they are.
struct Dialog {
    std::string name;
    std::string label;
    int dcl_id = 0;
    CLIENTFUNC def_callback = nullptr;
    int x = kDefaultDialogX;
    int y = kDefaultDialogY;
    std::vector<RuntimeTile> tiles;
    // Set once by start_dialog_body and not cleared, so the same dialog cannot be started again
    // from one of its own callbacks.
    bool running = false;
    // Ends the input loop. It may be set before the dialog is started, and then the start returns
    // the status without showing the tiles or reading a line.
    bool done = false;
    int status = DLGCANCEL;
};

struct LoadedFile {
    std::string path;
    DclDocument doc;
};

// What the API calls share between them. The image and list calls carry no handle, so the dialog
// and tile they work on are remembered here between the start and end calls, with one image target
// and one list target for the whole host.
struct State {
    std::map<int, LoadedFile> files;
    // Counts up on each successful load. The id of an unloaded file is not handed out again until
    // reset_dialogs starts over at 1.
    int next_file_id = 1;
    std::vector<std::unique_ptr<Dialog>> dialogs;
    // A plain pointer that does not own the dialog. close_dialog_object must clear it before the
    // dialog is destroyed, and the same goes for list_dialog.
    Dialog* image_dialog = nullptr;
    int image_tile = -1;
    Dialog* list_dialog = nullptr;
    int list_tile = -1;
    ListOp list_op = ListOp::New;
    int list_index = 0;
    // Copies that outlive their dialogs, under "dialog/key". A later dialog of the same name
    // overwrites the entry of an earlier one.
    std::map<std::string, RecordedImage> images;
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<std::string> log;
    PathResolver resolver;
    std::string load_error;
};

// Found as ads_findfile finds it (the host's one path rule). Relative names
// never depend on the host process's working folder.
std::optional<std::string> find_host_file(const std::string& name) {
    const auto real = find_file(name);
    return real ? std::optional<std::string>(real->string()) : std::nullopt;
}

// Built on the first call, so it does not depend on the order in which static objects of other
// source files are constructed.
State& state() {
    static State s;
    return s;
}

// A resolver that was set replaces the host's rule completely: when it finds nothing, the search
// is not repeated with find_host_file.
std::optional<std::string> resolve(const std::string& name) {
    const auto& resolver = state().resolver;
    return resolver ? resolver(name) : find_host_file(name);
}

void say(const std::string& line) { ads_printf("%s\n", line.c_str()); }

// Dialog "pick" and key "pic" give "pick/pic". recorded_image and recorded_list build the same
// form by hand, so the three must change together.
std::string record_key(const Dialog& d, const std::string& key) { return d.name + "/" + key; }

// Compares the handle with the addresses of the open dialogs without reading through it, so null
// or a foreign pointer simply yields nullptr.
Dialog* find_dialog(ads_hdlg handle) {
    for (auto& d : state().dialogs) {
        if (d.get() == handle) return d.get();
    }
    return nullptr;
}

int find_tile(const Dialog& d, std::string_view key) {
    // Tiles written without a key have an empty one. Without this test an empty search would hit
    // the first of them.
    if (key.empty()) return -1;
    for (std::size_t i = 0; i < d.tiles.size(); ++i) {
        // The first match in file order wins, so a second tile with the same key cannot be reached
        // by key.
        if (d.tiles[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

double attribute_number(const RuntimeTile& t, const std::string& name, double fallback) {
    const std::string v = t.attribute(name);
    if (v.empty()) return fallback;
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    // strtod takes the leading number, so "12.5abc" counts as 12.5. Text without a leading number,
    // a negative value, infinity, or 10000 and above gives the fallback instead.
    return (end != v.c_str() && std::isfinite(d) && d >= 0.0 && d < 10000.0) ? d : fallback;
}

// Turns the size attributes, given in character units, into pixels. A height attribute wins over
// aspect_ratio, and with neither the height is 4 characters.
void tile_pixels(const RuntimeTile& t, int& cx, int& cy) {
    const double width = attribute_number(t, "width", 10.0);
    cx = static_cast<int>(std::lround(width * kCharWidthPixels));
    const double aspect = attribute_number(t, "aspect_ratio", 0.0);
    if (t.attributes.count("height") != 0 || aspect <= 0.0) {
        cy = static_cast<int>(std::lround(attribute_number(t, "height", 4.0) * kCharHeightPixels));
    } else {
        // aspect_ratio is width divided by height: a tile 80 pixels wide with a ratio of 2 becomes
        // 40 high.
        cy = static_cast<int>(std::lround(cx / aspect));
    }
    // A width of 0 passes attribute_number, so both sides are raised to at least one pixel here.
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The comparison is <= so that a line break at the end yields a last empty entry: "a\n" gives
    // "a" and "". An empty text gives no entries at all.
    while (start <= text.size() && !text.empty()) {
        const std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Writes the tree in preorder, so a parent comes before its children. A dialog holding a row with
// one button becomes indexes 0, 1 and 2 with parents -1, 0 and 1.
void flatten(const Tile& tile, int depth, int parent, std::vector<RuntimeTile>& out) {
    RuntimeTile rt;
    rt.type = tile.type;
    rt.attributes = tile.attributes;
    rt.key = tile.attribute("key");
    rt.value = tile.attribute("value");
    // Text tiles show their label as content, so the label becomes the starting value that
    // ads_get_tile reads and ads_set_tile replaces.
    if (rt.value.empty() && (rt.type == "text" || rt.type == "text_part")) rt.value = tile.attribute("label");
    // Only the exact word "false" disables a tile; a missing attribute leaves it enabled.
    rt.enabled = tile.attribute("is_enabled") != "false";
    rt.depth = depth;
    rt.parent = parent;
    if (rt.is_list()) rt.list = split_lines(tile.attribute("list"));
    if (rt.is_image()) tile_pixels(rt, rt.image.width, rt.image.height);
    // Children get the index and not a pointer, because the push_back calls further down may move
    // the tiles already stored.
    const int self = static_cast<int>(out.size());
    out.push_back(std::move(rt));
    for (const Tile& child : tile.children) flatten(child, depth + 1, self, out);
}

// Called at ads_end_image and again when the dialog closes, so drawing that was not ended is still
// recorded at the close.
void snapshot_image(const Dialog& d, const RuntimeTile& t) {
    if (t.image_drawn) state().images[record_key(d, t.key)] = t.image;
}

// A list tile without a key is left out, since its record would have no name to be found by.
void snapshot_list(const Dialog& d, const RuntimeTile& t) {
    if (t.is_list() && !t.key.empty()) state().lists[record_key(d, t.key)] = t.list;
}

// show_dialog leaves these out when they have no label. Their children are still printed, at their
// own depth, because the loop runs over the flat vector.
bool is_container(const std::string& type) {
    return type == "row" || type == "column" || type == "boxed_row" || type == "boxed_column" || type == "radio_row" ||
           type == "radio_column" || type == "boxed_radio_row" || type == "boxed_radio_column" ||
           type == "concatenation" || type == "paragraph";
}

bool shows_value(const std::string& type) {
    return type == "edit_box" || type == "toggle" || type == "radio_button" || type == "list_box" ||
           type == "popup_list" || type == "slider" || type == "text" || type == "text_part";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void show_dialog(const Dialog& d) {
    say("Dialog " + d.name + (d.label.empty() ? "" : " " + quoted(d.label)) + ":");
    for (const RuntimeTile& t : d.tiles) {
        if (t.type == "dialog" || t.type == "spacer") continue;
        const std::string label = t.attribute("label");
        if (is_container(t.type) && label.empty()) continue;
        // Two blanks for each level, so a tile directly inside the dialog is indented by two.
        std::string line(static_cast<std::size_t>(2 * t.depth), ' ');
        line += t.type;
        if (!t.key.empty()) line += " " + t.key;
        if (!label.empty() && t.type != "text" && t.type != "text_part") line += " " + quoted(label);
        if (shows_value(t.type)) line += " = " + quoted(t.value);
        if (t.is_list()) {
            line += " [";
            for (std::size_t i = 0; i < t.list.size(); ++i) {
                line += (i ? ", " : "") + std::to_string(i) + ":" + quoted(t.list[i]);
            }
            line += "]";
        }
        if (t.is_image()) {
            int fills = 0, vectors = 0, slides = 0;
            for (const ImageOp& op : t.image.ops) {
                (op.kind == ImageOp::Kind::Fill ? fills : op.kind == ImageOp::Kind::Vector ? vectors : slides)++;
            }
            line += " " + std::to_string(t.image.width) + "x" + std::to_string(t.image.height) + ": " +
                    std::to_string(fills) + " fills, " + std::to_string(vectors) + " vectors, " +
                    std::to_string(slides) + " slides";
        }
        if (!t.enabled) line += " (disabled)";
        say(line);
    }
}

// Only marks the dialog. The object lives on until start_dialog_body sees the mark, so a callback
// can go on reading tiles after closing. A second call overwrites the first status.
void finish(Dialog& d, int status) {
    d.done = true;
    d.status = status;
}

// The action of a tile: its own callback, else the dialog's default one,
// else what the standard buttons do by themselves.
void fire(Dialog& d, int index, int reason, long x, long y) {
    // The reference holds during the callback: the tile vector does not grow, and the dialog is
    // destroyed only after the input loop has ended.
    const RuntimeTile& t = d.tiles[static_cast<std::size_t>(index)];
    const CLIENTFUNC fn = t.action != nullptr ? t.action : d.def_callback;
    // Without a callback, a tile with the key "accept" closes with DLGOK and an is_cancel tile
    // with DLGCANCEL. Other tiles do nothing.
    if (fn == nullptr) {
        if (t.key == "accept") {
            finish(d, DLGOK);
        } else if (t.attribute("is_cancel") == "true") {
            finish(d, DLGCANCEL);
        }
        return;
    }
    // The callback gets its own copies: it may change tiles, open nested
    // dialogs or close this one while it runs.
    std::vector<char> key(t.key.begin(), t.key.end());
    key.push_back('\0');
    std::vector<char> value(t.value.begin(), t.value.end());
    value.push_back('\0');
    // key and value point into the local copies above, so a callback that wants them after it
    // returns must copy them.
    ads_callback_packet packet{&d, key.data(), value.data(), t.client_data, reason, x, y};
    fn(&packet);
}

// A tile marked is_cancel goes before one that merely has the key "cancel". The result is -1 when
// there is neither.
int cancel_tile(const Dialog& d) {
    for (std::size_t i = 0; i < d.tiles.size(); ++i) {
        if (d.tiles[i].attribute("is_cancel") == "true") return static_cast<int>(i);
    }
    return find_tile(d, "cancel");
}

// The same order as in cancel_tile: the is_default mark first, then the key "accept". Whether the
// tile is enabled is left to the caller.
int default_tile(const Dialog& d) {
    for (std::size_t i = 0; i < d.tiles.size(); ++i) {
        if (d.tiles[i].attribute("is_default") == "true") return static_cast<int>(i);
    }
    return find_tile(d, "accept");
}

// Shared by ads_set_tile and the console's key=value. It fires no action, so a callback may set
// tiles without being called again for them.
void set_value(Dialog& d, int index, const std::string& value) {
    RuntimeTile& t = d.tiles[static_cast<std::size_t>(index)];
    t.value = value;
    // A radio button switched on switches its cluster's others off.
    if (t.type == "radio_button" && value == "1" && t.parent >= 0) {
        for (RuntimeTile& other : d.tiles) {
            if (&other != &t && other.parent == t.parent && other.type == "radio_button") other.value = "0";
        }
        // The cluster takes the key of the chosen button, so reading the cluster's value tells
        // which one is on.
        d.tiles[static_cast<std::size_t>(t.parent)].value = t.key;
    }
}

// Draws the live tile and not the recorded copy, so calls made since the last ads_end_image are in
// the picture as well.
bool write_image_svg(const Dialog& d, const std::string& key, const std::string& path) {
    const int index = find_tile(d, key);
    if (index < 0 || !d.tiles[static_cast<std::size_t>(index)].is_image()) {
        say("No image tile \"" + key + "\".");
        return false;
    }
    std::string error;
    if (!write_file_atomically(path, image_to_svg(d.tiles[static_cast<std::size_t>(index)].image), error)) {
        say(error);
        return false;
    }
    return true;
}

// One console line while a dialog runs. An empty line is Enter, which
// presses the default button as "accept" does.
void handle_line(Dialog& d, const std::string& raw) {
    const std::string line{host::trim(raw)};
    // The order of the tests matters: whole words first, then the "press " and "svg " prefixes,
    // and the search for '=' last. A line such as "press a=b" is therefore a press and not an
    // assignment.
    if (line == "show") {
        show_dialog(d);
    } else if (line.empty() || line == "accept") {
        const int index = default_tile(d);
        // A dialog with no default tile can still be accepted, and closes with DLGOK.
        if (index < 0) {
            finish(d, DLGOK);
        } else if (!d.tiles[static_cast<std::size_t>(index)].enabled) {
            say("Tile \"" + d.tiles[static_cast<std::size_t>(index)].key + "\" is disabled.");
        } else {
            fire(d, index, 1, 0, 0);
        }
    } else if (line == "cancel") {
        // The tile's action runs first so that it can close the dialog with a status of its own,
        // which the test on done below then keeps.
        const int index = cancel_tile(d);
        if (index >= 0) fire(d, index, 1, 0, 0);
        // Cancel always leaves the dialog, whatever the cancel action did.
        if (!d.done) finish(d, DLGCANCEL);
    } else if (line.rfind("press ", 0) == 0) {
        std::string rest{host::trim(line.substr(6))};
        long x = 0, y = 0;
        const std::size_t blank = rest.find(' ');
        if (blank != std::string::npos) {
            // "press pic 12 40" gives key "pic", x 12 and y 40. Coordinates that are missing or
            // unreadable stay 0.
            std::sscanf(rest.c_str() + blank, "%ld %ld", &x, &y);
            rest = rest.substr(0, blank);
        }
        const int index = find_tile(d, rest);
        if (index < 0) {
            say("No tile \"" + rest + "\".");
        } else if (!d.tiles[static_cast<std::size_t>(index)].enabled) {
            say("Tile \"" + rest + "\" is disabled.");
        } else if (index == cancel_tile(d)) {
            // Pressing the cancel tile takes the same path as typing cancel, so the dialog closes
            // even when the tile's callback does not end it.
            handle_line(d, "cancel");
        } else {
            fire(d, index, 1, x, y);
        }
    } else if (line.rfind("svg ", 0) == 0) {
        const std::string rest{host::trim(line.substr(4))};
        const std::size_t blank = rest.find(' ');
        if (blank == std::string::npos) {
            say("Use: svg <image key> <file>");
        } else {
            const auto file = resolve_user_path(std::string(host::trim(rest.substr(blank))), ".svg");
            write_image_svg(d, rest.substr(0, blank), file.value_or("").string());
        }
    } else if (const std::size_t eq = line.find('='); eq != std::string::npos) {
        const std::string key{host::trim(line.substr(0, eq))};
        // Taken from the first '=' on without trimming: "name= a=b" sets " a=b", with its leading
        // blank and the second '='.
        const std::string value = line.substr(eq + 1);
        const int index = find_tile(d, key);
        if (index < 0) {
            say("No tile \"" + key + "\".");
        } else if (!d.tiles[static_cast<std::size_t>(index)].enabled) {
            say("Tile \"" + key + "\" is disabled.");
        } else {
            // The value is stored before the action fires, so the callback finds the new value
            // both in its packet and through ads_get_tile.
            set_value(d, index, value);
            fire(d, index, 1, 0, 0);
        }
    } else {
        say("Dialog answers: show, key=value, press key, accept (or Enter), cancel, svg key file.");
    }
}

// The one place where a single dialog is taken out and destroyed. The recordings and the log entry
// read from it, so they must come before the erase, and d must not be used afterwards.
void close_dialog_object(Dialog* d) {
    auto& s = state();
    for (const RuntimeTile& t : d->tiles) {
        snapshot_image(*d, t);
        snapshot_list(*d, t);
    }
    // A later dialog may be allocated at the same address. If this pointer stayed, find_dialog
    // would match it and drawing calls would go to the wrong dialog.
    if (s.image_dialog == d) s.image_dialog = nullptr;
    if (s.list_dialog == d) s.list_dialog = nullptr;
    s.log.push_back("close " + d->name + " status " + std::to_string(d->status) + " at " + std::to_string(d->x) + "," +
                    std::to_string(d->y));
    auto& v = s.dialogs;
    v.erase(std::remove_if(v.begin(), v.end(), [d](const auto& p) { return p.get() == d; }), v.end());
}

// The tile between ads_start_image and ads_end_image, or nullptr when none is open. Drawing calls
// report that as RTERROR.
RuntimeTile* open_image_tile() {
    auto& s = state();
    if (s.image_dialog == nullptr || find_dialog(s.image_dialog) == nullptr || s.image_tile < 0) return nullptr;
    return &s.image_dialog->tiles[static_cast<std::size_t>(s.image_tile)];
}

int add_image_op(ImageOp op) {
    RuntimeTile* t = open_image_tile();
    if (t == nullptr) return RTERROR;
    auto& img = t->image;
    // In a fill, x2 and y2 are the width and height. On a 40 by 20 tile, a fill with 0, 0, 40, 20
    // covers everything, as 0+40 >= 40 and 0+20 >= 20.
    const bool covers = op.kind == ImageOp::Kind::Fill && op.x1 <= 0 && op.y1 <= 0 && op.x1 + op.x2 >= img.width &&
                        op.y1 + op.y2 >= img.height;
    // Whatever was drawn before is hidden by a full fill and can go. Clearing comes before the
    // limit test, so a tile at its limit still accepts a full fill and starts afresh.
    if (covers) img.ops.clear();
    if (img.ops.size() >= kMaxImageOps) return RTERROR;
    img.ops.push_back(std::move(op));
    t->image_drawn = true;
    return RTNORM;
}

std::string special_colour_hex(int colour) {
    switch (colour) {
        case -2: return "#000000";   // graphics screen background
        case -15: return "#c0c0c0";  // dialog background
        case -16: return "#000000";  // dialog foreground
        case -18: return "#000000";  // dialog lines
        default: return colour_hex(colour);
    }
}

// Copies as much as fits and ends it with a zero byte. "hello" into a buffer of 4 becomes "hel",
// and the result is still RTNORM, so the caller is not told of the cut.
int copy_out(const std::string& text, char* out, int len) {
    if (out == nullptr || len <= 0) return RTERROR;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(len - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return RTNORM;
}

}  // namespace

// Returns a copy of the last snapshot, which also works after the dialog has closed. Calls made
// since that snapshot are not in it.
std::optional<RecordedImage> recorded_image(const std::string& dialog, const std::string& key) {
    auto& images = state().images;
    if (auto it = images.find(dialog + "/" + key); it != images.end()) return it->second;
    return std::nullopt;
}

std::optional<std::vector<std::string>> recorded_list(const std::string& dialog, const std::string& key) {
    auto& lists = state().lists;
    if (auto it = lists.find(dialog + "/" + key); it != lists.end()) return it->second;
    return std::nullopt;
}

// Replays the recorded calls in order, so later ones lie over earlier ones. Slides are stored by
// name and read again here, so the result depends on the slide files as they are at this moment.
std::string image_to_svg(const RecordedImage& image) {
    SvgDocument svg(image.width, image.height, "#c0c0c0");
    svg.begin_group("image");
    for (const ImageOp& op : image.ops) {
        switch (op.kind) {
            case ImageOp::Kind::Fill: svg.rect(op.x1, op.y1, op.x2, op.y2, special_colour_hex(op.colour)); break;
            // Here x2 and y2 are the end point of the line, whereas fills and slides use them as
            // width and height.
            case ImageOp::Kind::Vector: svg.line(op.x1, op.y1, op.x2, op.y2, op.colour); break;
            case ImageOp::Kind::Slide: {
                std::string error;
                const auto path = resolve(op.slide);
                const auto slide = path ? slides::read_slide(*path, error) : std::nullopt;
                if (!slide) {
                    // A slide that cannot be found or read any more leaves a grey outline in its
                    // place, and the remaining calls are still drawn.
                    svg.rect(op.x1, op.y1, op.x2, op.y2, "none", "#808080");
                    break;
                }
                // Scaled to fit the rectangle, centred, keeping its proportions.
                const double scale =
                    std::min(static_cast<double>(op.x2) / slide->width, static_cast<double>(op.y2) / slide->height);
                // Half the spare room goes on either side. A 200 by 200 slide in a 100 by 50
                // rectangle gets scale 0.25 and is 50 by 50, so it starts 25 to the right of x1
                // and exactly at y1.
                const double ox = op.x1 + (op.x2 - slide->width * scale) / 2.0;
                const double oy = op.y1 + (op.y2 - slide->height * scale) / 2.0;
                const auto px = [&](int x) { return ox + x * scale; };
                // Slide coordinates grow upwards and SVG ones downwards, so y is flipped: y 0
                // lands on the bottom edge of the scaled slide.
                const auto py = [&](int y) { return oy + (slide->height - y) * scale; };
                // Fills are drawn before the vectors so that they do not cover the lines.
                for (const auto& f : slide->fills) {
                    std::vector<std::pair<double, double>> pts;
                    for (const auto& [x, y] : f.points) pts.emplace_back(px(x), py(y));
                    svg.polygon(pts, f.colour);
                }
                for (const auto& v : slide->vectors) svg.line(px(v.x1), py(v.y1), px(v.x2), py(v.y2), v.colour);
                break;
            }
        }
    }
    svg.end_group();
    return svg.finish();
}

const std::vector<std::string>& dialog_log() { return state().log; }

// An empty resolver brings back the host's own search rule.
void set_dialog_path_resolver(PathResolver resolver) { state().resolver = std::move(resolver); }

// The text of the last failed load. A later successful load leaves it in place, so go by the
// return value of ads_load_dialog first.
const std::string& last_load_error() { return state().load_error; }

// Destroys the open dialogs along with files, recordings and log, so earlier handles and file ids
// no longer count. It must not run inside a callback, because start_dialog_body is still using its
// dialog then.
void reset_dialogs() {
    auto& s = state();
    // The resolver is part of State and would be lost in the assignment below, so it is moved out
    // and put back.
    PathResolver keep = std::move(s.resolver);
    s = State{};
    s.resolver = std::move(keep);
}

}  // namespace host::dcl

using host::dcl::Dialog;
using host::dcl::RuntimeTile;
using host::dcl::state;

static int load_dialog_body(const char* dclfile, int* dcl_id) {
    using namespace host::dcl;
    // Set before the checks, so a failed load leaves -1, an id that is never given out.
    if (dcl_id != nullptr) *dcl_id = -1;
    auto& s = state();
    if (dclfile == nullptr || dcl_id == nullptr) return RTERROR;
    const std::string name(dclfile);
    const auto path = resolve(name);
    std::error_code ec;
    // The overload with an error code does not throw. A path that cannot be examined is reported
    // as a missing file.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        s.load_error = "Cannot find dialog file \"" + name + "\".";
        say(s.load_error);
        return RTERROR;
    }
    ParseError error;
    auto doc = DclDocument::load_file(*path, error);
    if (!doc) {
        s.load_error = "Error in dialog file " + error.to_string();
        say(s.load_error);
        return RTERROR;
    }
    // Taken only after the file was parsed, so failed loads use up no ids.
    const int id = s.next_file_id++;
    s.files.emplace(id, LoadedFile{*path, std::move(*doc)});
    *dcl_id = id;
    return RTNORM;
}
int ads_load_dialog(const char* dclfile, int* dcl_id) { return host::at_api_edge(load_dialog_body, dclfile, dcl_id); }

static int unload_dialog_body(int dcl_id) {
    // Open dialogs hold their own copy of their tiles, so a file may be
    // unloaded from inside one of its dialogs' callbacks.
    return state().files.erase(dcl_id) != 0 ? RTNORM : RTERROR;
}
int ads_unload_dialog(int dcl_id) { return host::at_api_edge(unload_dialog_body, dcl_id); }

// Creates the dialog without showing it. The caller fills its tiles and sets its actions through
// the handle and then calls ads_start_dialog. On failure the handle is null.
static int new_positioned_dialog_body(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, int x, int y,
                                      ads_hdlg* hdlg) {
    using namespace host::dcl;
    if (hdlg != nullptr) *hdlg = nullptr;
    auto& s = state();
    if (dlgname == nullptr || hdlg == nullptr) return RTERROR;
    auto file = s.files.find(dcl_id);
    if (file == s.files.end()) return RTERROR;
    auto tile = file->second.doc.instantiate(dlgname);
    if (!tile) {
        say("Dialog \"" + std::string(dlgname) + "\" is not in " + file->second.path + ".");
        return RTERROR;
    }
    auto d = std::make_unique<Dialog>();
    d->name = dlgname;
    d->label = tile->attribute("label");
    d->dcl_id = dcl_id;
    d->def_callback = def_callback;
    // Only -1 for both coordinates means the default position. With x -1 and y 100, both numbers
    // are taken as given.
    if (x != -1 || y != -1) {
        d->x = x;
        d->y = y;
    }
    flatten(*tile, 0, -1, d->tiles);
    s.log.push_back("open " + d->name + " at " + std::to_string(d->x) + "," + std::to_string(d->y));
    *hdlg = d.get();
    // Moving the unique_ptr leaves the object where it is, so the handle handed out above stays
    // valid.
    s.dialogs.push_back(std::move(d));
    return RTNORM;
}
int ads_new_positioned_dialog(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, int x, int y, ads_hdlg* hdlg) {
    return host::at_api_edge(new_positioned_dialog_body, dlgname, dcl_id, def_callback, x, y, hdlg);
}

static int new_dialog_body(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, ads_hdlg* hdlg) {
    return ads_new_positioned_dialog(dlgname, dcl_id, def_callback, -1, -1, hdlg);
}
int ads_new_dialog(const char* dlgname, int dcl_id, CLIENTFUNC def_callback, ads_hdlg* hdlg) {
    return host::at_api_edge(new_dialog_body, dlgname, dcl_id, def_callback, hdlg);
}

static int start_dialog_body(ads_hdlg hdlg, int* status) {
    using namespace host::dcl;
    Dialog* d = find_dialog(hdlg);
    // A nested start of the same dialog would destroy it at its end while the outer loop still
    // uses it, so a running dialog is refused.
    if (d == nullptr || d->running) return RTERROR;
    d->running = true;
    if (!d->done) show_dialog(*d);
    while (!d->done) {
        const auto line = host::read_input_line("Dialog " + d->name + ": ");
        if (!line) {
            // The end of the input answers the dialog as Esc would.
            finish(*d, DLGCANCEL);
            break;
        }
        // Nested dialogs run to their end inside this call. The done flag is looked at again only
        // once the callback has returned.
        handle_line(*d, *line);
    }
    // Must be read before the next line, which destroys the dialog.
    const int result = d->status;
    close_dialog_object(d);
    if (status != nullptr) *status = result;
    return RTNORM;
}
int ads_start_dialog(ads_hdlg hdlg, int* status) { return host::at_api_edge(start_dialog_body, hdlg, status); }

static int done_dialog_body(ads_hdlg hdlg, int status) {
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr) return RTERROR;
    host::dcl::finish(*d, status);
    return RTNORM;
}
int ads_done_dialog(ads_hdlg hdlg, int status) { return host::at_api_edge(done_dialog_body, hdlg, status); }

// The position handed back is the one chosen when the dialog was created.
static int done_positioned_dialog_body(ads_hdlg hdlg, int status, int* x, int* y) {
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr) return RTERROR;
    host::dcl::finish(*d, status);
    if (x != nullptr) *x = d->x;
    if (y != nullptr) *y = d->y;
    return RTNORM;
}
int ads_done_positioned_dialog(ads_hdlg hdlg, int status, int* x, int* y) {
    return host::at_api_edge(done_positioned_dialog_body, hdlg, status, x, y);
}

// Marks nested, outer and not yet started dialogs alike. Nothing is destroyed here: each running
// loop ends when control returns to it, from the innermost outwards.
static int term_dialog_body() {
    for (auto& d : state().dialogs) host::dcl::finish(*d, DLGALLDONE);
    return RTNORM;
}
int ads_term_dialog() { return host::at_api_edge(term_dialog_body); }

namespace {

// Common lookup for the calls that take a handle and a key. An unknown dialog, a null or empty key
// and a key without a tile all give nullptr, which the callers turn into RTERROR.
RuntimeTile* tile_of(ads_hdlg hdlg, const char* key) {
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr || key == nullptr) return nullptr;
    const int index = host::dcl::find_tile(*d, key);
    return index < 0 ? nullptr : &d->tiles[static_cast<std::size_t>(index)];
}

}  // namespace

static int action_tile_body(ads_hdlg hdlg, const char* key, CLIENTFUNC tilefunc) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr) return RTERROR;
    // A null function removes the tile's own action, and fire falls back to the dialog's default
    // callback.
    t->action = tilefunc;
    return RTNORM;
}
int ads_action_tile(ads_hdlg hdlg, const char* key, CLIENTFUNC tilefunc) {
    return host::at_api_edge(action_tile_body, hdlg, key, tilefunc);
}

static int set_tile_body(ads_hdlg hdlg, const char* key, const char* value) {
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr || key == nullptr || value == nullptr) return RTERROR;
    const int index = host::dcl::find_tile(*d, key);
    if (index < 0) return RTERROR;
    host::dcl::set_value(*d, index, value);
    return RTNORM;
}
int ads_set_tile(ads_hdlg hdlg, const char* key, const char* value) {
    return host::at_api_edge(set_tile_body, hdlg, key, value);
}

static int get_tile_body(ads_hdlg hdlg, const char* key, char* value, int maxlen) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr) return RTERROR;
    return host::dcl::copy_out(t->value, value, maxlen);
}
int ads_get_tile(ads_hdlg hdlg, const char* key, char* value, int maxlen) {
    return host::at_api_edge(get_tile_body, hdlg, key, value, maxlen);
}

static int mode_tile_body(ads_hdlg hdlg, const char* key, short mode) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr) return RTERROR;
    switch (mode) {
        case 0: t->enabled = true; return RTNORM;
        // Disabling works on the console side: press, accept and key=value refuse the tile, while
        // ads_set_tile can still change it.
        case 1: t->enabled = false; return RTNORM;
        case 2:  // focus, select text, flip highlight: nothing to show headless
        case 3:
        case 4: return RTNORM;
        default: return RTERROR;
    }
}
int ads_mode_tile(ads_hdlg hdlg, const char* key, short mode) {
    return host::at_api_edge(mode_tile_body, hdlg, key, mode);
}

// Reads the attributes as written in the dialog file. Asking for "value" therefore gives the
// starting value, while ads_get_tile gives the current one.
static int get_attr_string_body(ads_hdlg hdlg, const char* key, const char* attr, char* value, int len) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr || attr == nullptr) {
        // Leaves the caller an empty string beside the error. copy_out itself turns away a null
        // buffer or a length of 0.
        host::dcl::copy_out("", value, len);
        return RTERROR;
    }
    const std::string name(attr);
    if (name == "key") return host::dcl::copy_out(t->key, value, len);
    auto it = t->attributes.find(name);
    if (it == t->attributes.end()) {
        host::dcl::copy_out("", value, len);
        return RTERROR;
    }
    return host::dcl::copy_out(it->second, value, len);
}
int ads_get_attr_string(ads_hdlg hdlg, const char* key, const char* attr, char* value, int len) {
    return host::at_api_edge(get_attr_string_body, hdlg, key, attr, value, len);
}

static int client_data_tile_body(ads_hdlg hdlg, const char* key, void* clientdata) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr) return RTERROR;
    // Only stored and passed on in the callback packet. The caller keeps ownership and must keep
    // the data alive as long as callbacks may use it.
    t->client_data = clientdata;
    return RTNORM;
}
int ads_client_data_tile(ads_hdlg hdlg, const char* key, void* clientdata) {
    return host::at_api_edge(client_data_tile_body, hdlg, key, clientdata);
}

static int dimensions_tile_body(ads_hdlg hdlg, const char* key, short* cx, short* cy) {
    RuntimeTile* t = tile_of(hdlg, key);
    if (t == nullptr) return RTERROR;
    int w = t->image.width;
    int h = t->image.height;
    // Image tiles had their size worked out in flatten; for other types it is computed on request.
    if (!t->is_image()) host::dcl::tile_pixels(*t, w, h);
    // The results are shorts, so larger sizes are cut to 32767 instead of wrapping round.
    if (cx != nullptr) *cx = static_cast<short>(std::min(w, 32767));
    if (cy != nullptr) *cy = static_cast<short>(std::min(h, 32767));
    return RTNORM;
}
int ads_dimensions_tile(ads_hdlg hdlg, const char* key, short* cx, short* cy) {
    return host::at_api_edge(dimensions_tile_body, hdlg, key, cx, cy);
}

// Earlier drawing on the tile is kept, and new calls add to it. Starting a second image without
// ending the first just moves the target.
static int start_image_body(ads_hdlg hdlg, const char* key) {
    auto& s = state();
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr || key == nullptr) return RTERROR;
    const int index = host::dcl::find_tile(*d, key);
    if (index < 0 || !d->tiles[static_cast<std::size_t>(index)].is_image()) return RTERROR;
    s.image_dialog = d;
    s.image_tile = index;
    return RTNORM;
}
int ads_start_image(ads_hdlg hdlg, const char* key) { return host::at_api_edge(start_image_body, hdlg, key); }

static int fill_image_body(int x1, int y1, int x2, int y2, int color) {
    return host::dcl::add_image_op({host::dcl::ImageOp::Kind::Fill, x1, y1, x2, y2, color, {}});
}
int ads_fill_image(int x1, int y1, int x2, int y2, int color) {
    return host::at_api_edge(fill_image_body, x1, y1, x2, y2, color);
}

static int vector_image_body(int x1, int y1, int x2, int y2, int color) {
    return host::dcl::add_image_op({host::dcl::ImageOp::Kind::Vector, x1, y1, x2, y2, color, {}});
}
int ads_vector_image(int x1, int y1, int x2, int y2, int color) {
    return host::at_api_edge(vector_image_body, x1, y1, x2, y2, color);
}

static int slide_image_body(int x1, int y1, int x2, int y2, const char* slnam) {
    // Tested before the slide is looked up, so no file is read when there is no tile to draw on.
    if (slnam == nullptr || host::dcl::open_image_tile() == nullptr) return RTERROR;
    // A slide that cannot be shown is refused now, with its reason, rather
    // than recorded and found wanting when the tile is looked at.
    const auto path = host::dcl::resolve(slnam);
    // Stands as the message when the name cannot be resolved, since read_slide is not called then.
    std::string error = "Cannot open slide file \"" + std::string(slnam) + "\".";
    if (!path || !host::slides::read_slide(*path, error)) {
        host::dcl::say(error);
        return RTERROR;
    }
    // Records the name as given and not the path found, and image_to_svg resolves it again.
    return host::dcl::add_image_op({host::dcl::ImageOp::Kind::Slide, x1, y1, x2, y2, 0, slnam});
}
int ads_slide_image(int x1, int y1, int x2, int y2, const char* slnam) {
    return host::at_api_edge(slide_image_body, x1, y1, x2, y2, slnam);
}

static int end_image_body() {
    auto& s = state();
    RuntimeTile* t = host::dcl::open_image_tile();
    if (t == nullptr) return RTERROR;
    host::dcl::snapshot_image(*s.image_dialog, *t);
    // Releases the target, so further drawing calls return RTERROR until the next ads_start_image.
    s.image_dialog = nullptr;
    s.image_tile = -1;
    return RTNORM;
}
int ads_end_image() { return host::at_api_edge(end_image_body); }

static int start_list_body(ads_hdlg hdlg, const char* key, short operation, short index) {
    auto& s = state();
    Dialog* d = host::dcl::find_dialog(hdlg);
    if (d == nullptr || key == nullptr) return RTERROR;
    const int tile = host::dcl::find_tile(*d, key);
    if (tile < 0 || !d->tiles[static_cast<std::size_t>(tile)].is_list()) return RTERROR;
    if (operation < 1 || operation > 3) return RTERROR;
    RuntimeTile& t = d->tiles[static_cast<std::size_t>(tile)];
    const auto op = static_cast<host::dcl::ListOp>(operation);
    // Change needs an existing entry to start from. The index is not checked for Append and New,
    // which do not use it.
    if (op == host::dcl::ListOp::Change && (index < 0 || index >= static_cast<int>(t.list.size()))) return RTERROR;
    // The old entries go at once, so starting a New list and adding nothing leaves it empty.
    if (op == host::dcl::ListOp::New) t.list.clear();
    s.list_dialog = d;
    s.list_tile = tile;
    s.list_op = op;
    s.list_index = index;
    return RTNORM;
}
int ads_start_list(ads_hdlg hdlg, const char* key, short operation, short index) {
    return host::at_api_edge(start_list_body, hdlg, key, operation, index);
}

static int add_list_body(const char* item) {
    auto& s = state();
    if (item == nullptr || s.list_dialog == nullptr || host::dcl::find_dialog(s.list_dialog) == nullptr) {
        return RTERROR;
    }
    RuntimeTile& t = s.list_dialog->tiles[static_cast<std::size_t>(s.list_tile)];
    if (s.list_op == host::dcl::ListOp::Change) {
        // Successive items replace successive entries from the start index.
        if (s.list_index < 0 || s.list_index >= static_cast<int>(t.list.size())) return RTERROR;
        // With entries a, b, c and a start index of 1, the items X and Y give a, X, Y. A third
        // item finds index 3 past the end and is refused.
        t.list[static_cast<std::size_t>(s.list_index++)] = item;
        return RTNORM;
    }
    if (t.list.size() >= host::dcl::kMaxListItems) return RTERROR;
    t.list.emplace_back(item);
    return RTNORM;
}
int ads_add_list(const char* item) { return host::at_api_edge(add_list_body, item); }

static int end_list_body() {
    auto& s = state();
    if (s.list_dialog == nullptr || host::dcl::find_dialog(s.list_dialog) == nullptr) return RTERROR;
    // Records the list as it stands now. Closing the dialog records it again, with whatever was
    // changed in between.
    host::dcl::snapshot_list(*s.list_dialog, s.list_dialog->tiles[static_cast<std::size_t>(s.list_tile)]);
    s.list_dialog = nullptr;
    s.list_tile = -1;
    return RTNORM;
}
int ads_end_list() { return host::at_api_edge(end_list_body); }
