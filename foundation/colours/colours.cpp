// The display colour table, its defaults by background and kvcolor.dat.
#include "foundation/colours/colours.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages/module_files.h"
#include "foundation/paths/search_paths.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/path_text.h"
#include "host_files.h"
#include "host_registry.h"

namespace kv {
namespace {

constexpr const char* kColourFile = "kvcolor.dat";
constexpr int kFileVersion = 1;
constexpr int kFindResultSize = 520;

constexpr std::int16_t kDarkScheme[kColourSlots] = {4, 132, 164, 6, 3, 32, 9, 1, 6, 0, 32};
constexpr std::int16_t kLightScheme[kColourSlots] = {5, 132, 250, 6, 1, 32, 9, 1, 6, 0, 32};
// What the module draws with until the file is first loaded (DrawColour codes).
constexpr std::int32_t kInitialActive[kColourSlots] = {-10, -12, -11, -7, -4, 32, 251, -3, -6, -1, -7};

constexpr const char* kSlotKeys[kColourSlots] = {"geomcol", "dimncol", "depdcol", "prtOcol", "rbndcol", "hiddencol",
                                                 "ntrlcol", "erorcol", "hilicol", "backcol", nullptr};

struct ColourState {
    ColourTable table;
    std::int32_t active[kColourSlots];
};

ColourState initial_state() {
    ColourState s{};
    for (int i = 0; i < kColourSlots; ++i) {
        s.table.slot[i] = kDarkScheme[i];
        s.active[i] = kInitialActive[i];
    }
    return s;
}

ColourState g_colours = initial_state();

std::string colour_file_path() {
    std::string home;
    if (!home_directory(home)) return {};
    return join_path(home, kColourFile);
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An optionally signed decimal integer at pos, after blanks and line ends;
// pos moves past it. Nullopt (pos after the blanks) when none is there or it
// does not fit 32 bits.
std::optional<long long> read_integer(std::string_view bytes, std::size_t& pos) {
    while (pos < bytes.size() && is_blank(bytes[pos])) ++pos;
    std::size_t p = pos;
    const bool negative = p < bytes.size() && bytes[p] == '-';
    if (p < bytes.size() && (bytes[p] == '-' || bytes[p] == '+')) ++p;
    long long value = 0;
    bool any = false;
    for (; p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9'; ++p) {
        if (value <= INT_MAX) value = value * 10 + (bytes[p] - '0');
        any = true;
    }
    if (negative) value = -value;
    if (!any || value < INT_MIN || value > INT_MAX) return std::nullopt;
    pos = p;
    return value;
}

// What the reader found besides the eleven slots.
struct ColourFileRest {
    bool bad_version = false;
    // Pairs of slots the table does not have (another version's), and the
    // text from where the pairs stop, kept to be written back.
    std::vector<std::pair<int, int>> other_slots;
    std::string tail;
};

ColourFileRest g_rest;

// Reads the header word, the version and the slot/colour pairs into the
// table. Pairs are read up to the end or to the first one that cannot be
// read completely; the text from there on is kept. A file whose first word
// does not begin with COLOR is not a colour file: nothing of it is read.
ColourFileRest read_colour_bytes(std::string_view bytes) {
    ColourFileRest rest;
    std::size_t pos = 0;
    while (pos < bytes.size() && is_blank(bytes[pos])) ++pos;
    std::size_t end = pos;
    while (end < bytes.size() && !is_blank(bytes[end])) ++end;
    if (bytes.substr(pos, end - pos).substr(0, 5) != "COLOR") return rest;
    pos = end;
    const std::optional<long long> version = read_integer(bytes, pos);
    if (!version || *version != kFileVersion) {
        rest.bad_version = true;
        return rest;
    }
    for (;;) {
        const std::size_t pair_start = pos;
        const std::optional<long long> slot = read_integer(bytes, pos);
        const std::optional<long long> colour = slot ? read_integer(bytes, pos) : std::nullopt;
        if (!colour) {
            pos = pair_start;
            while (pos < bytes.size() && is_blank(bytes[pos])) ++pos;
            rest.tail = bytes.substr(pos);
            return rest;
        }
        if (*slot >= 0 && *slot < kColourSlots) {
            g_colours.table.slot[*slot] = static_cast<std::int16_t>(*colour);
        } else {
            rest.other_slots.emplace_back(static_cast<int>(*slot), static_cast<int>(*colour));
        }
    }
}

}  // namespace

ColourTable& colour_table() { return g_colours.table; }

std::int32_t active_colour(int slot) { return slot >= 0 && slot < kColourSlots ? g_colours.active[slot] : 0; }

const char* colour_slot_key(int slot) { return slot >= 0 && slot < kColourSlots ? kSlotKeys[slot] : nullptr; }

int colour_slot_of_key(std::string_view key) {
    for (int i = 0; i < kColourSlots; ++i) {
        if (kSlotKeys[i] != nullptr && key == kSlotKeys[i]) return i;
    }
    return -1;
}

void set_default_colours(int mode) {
    const bool light = mode >= 1 && mode <= 3 && background_is_dark() == 0;
    const std::int16_t* scheme = light ? kLightScheme : kDarkScheme;
    for (int i = 0; i < kColourSlots; ++i) g_colours.table.slot[i] = scheme[i];
}

int background_is_dark() {
    char found[kFindResultSize] = {};
    if (ads_findfile("acad.ini", found) == RTNORM) {
        found[kFindResultSize - 1] = '\0';
        return acad_ini_background_is_dark(found);
    }
    return profile_background() == 0 ? 0 : 1;
}

int acad_ini_background_is_dark(const char* path) {
    std::FILE* file = host_fopen(path, "rb");
    if (file == nullptr) return 1;
    // The key and its read format differ by release: release 12 names the
    // colour GraphicsBackground, later releases Background.
    const char* key = nullptr;
    const char* format = nullptr;
    switch (get_acad_version()) {
        case 12:
            key = "GraphicsBackground=";
            format = "%19s %d %d %d\n";
            break;
        case 13:
        case 14:
            key = "Background=";
            format = "%11s %d %d %d\n";
            break;
        default: break;
    }
    bool found = false;
    int red = 0, green = 0, blue = 0;
    if (key != nullptr) {
        char word[32] = {};
        while (!found) {
            red = green = blue = 0;
            if (std::fscanf(file, format, word, &red, &green, &blue) == EOF) break;
            found = std::strcmp(word, key) == 0;
        }
    }
    std::fclose(file);
    return !found || red + green + blue < 383 ? 1 : 0;
}

int profile_background() {
    const int answer = read_profile_background("<<Unnamed Profile>>");
    return answer != -1 ? answer : read_profile_background("<<Unbenanntes Profil>>");
}

int read_profile_background(const char* profile) {
    const std::string key_path = std::string(acrxProductKey()) + "\\Profiles\\" + profile + "\\Drawing Window";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    std::uint32_t type = 0;
    std::uint32_t value = 0;
    std::uint32_t size = sizeof value;
    const long status =
        RegQueryValueExA(key, "Background", nullptr, &type, reinterpret_cast<unsigned char*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return -1;
    return value == 0 ? 1 : 0;
}

void apply_colours() {
    for (int i = 0; i < kColourSlots; ++i) g_colours.active[i] = g_colours.table.slot[i];
}

void load_colour_file() {
    const std::string path = colour_file_path();
    std::string bytes;
    if (!path.empty()) read_whole_file(path, bytes);
    if (!read_colour_text(bytes)) {
        set_default_colours(3);
        apply_colours();
        write_colour_file();
    }
    apply_colours();
}

bool read_colour_text(std::string_view bytes) {
    set_default_colours(0);
    g_rest = read_colour_bytes(bytes);
    // The background of image tiles and stroke-font text is always black.
    g_colours.table.slot[kBackgroundColour] = 0;
    return !g_rest.bad_version;
}

std::string colour_file_text() {
    std::string text = "COLOR " + std::to_string(kFileVersion) + "\n";
    for (int i = 0; i < kColourSlots; ++i) text += std::to_string(i) + " " + std::to_string(g_colours.active[i]) + "\n";
    for (const auto& [slot, colour] : g_rest.other_slots) {
        text += std::to_string(slot) + " " + std::to_string(colour) + "\n";
    }
    text += g_rest.tail;
    if (!g_rest.tail.empty() && g_rest.tail.back() != '\n') text += '\n';
    return text;
}

bool write_colour_file() {
    const std::string path = colour_file_path();
    if (path.empty()) return false;
    return write_whole_file(path, colour_file_text());
}

void reset_colours() {
    load_colour_file();
    set_default_colours(2);
    apply_colours();
    write_colour_file();
}

void reset_colour_state() {
    g_colours = initial_state();
    g_rest = ColourFileRest{};
}

std::int32_t draw_colour_number(std::int32_t code) {
    switch (code) {
        case -1:
        case -99: return 0;
        case -2: return 7;
        case -3: return 1;
        case -4: return 3;
        case -5: return 5;
        case -6: return 6;
        case -7: return 2;
        case -8: return 42;
        case -9: return 30;
        case -10: return 80;
        case -11: return 182;
        case -12: return 4;
        case -13: return 22;
        case -14: return 211;
        case -15: return 62;
        case -16: return 9;
        default: return code < 0 ? -code : code;
    }
}

}  // namespace kv
