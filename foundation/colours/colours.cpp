// The display colour table, its defaults by background and kvcolor.dat.
#include "foundation/colours/colours.h"

#include <cstdio>
#include <cstring>
#include <string>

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

// Reads the version and the slot/colour pairs after the header word. False
// when the file holds another version.
bool read_colour_body(std::FILE* file) {
    int version = 0;
    if (std::fscanf(file, "%d", &version) != 1 || version != kFileVersion) return false;
    for (int slot = 0, colour = 0; std::fscanf(file, "%d %d", &slot, &colour) == 2;) {
        if (slot >= 0 && slot < kColourSlots) g_colours.table.slot[slot] = static_cast<std::int16_t>(colour);
    }
    return true;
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
    set_default_colours(0);
    bool bad = false;
    const std::string path = colour_file_path();
    if (!path.empty()) {
        if (std::FILE* file = host_fopen(path.c_str(), "rb")) {
            char word[64] = {};
            if (std::fscanf(file, "%63s", word) == 1 && std::strncmp(word, "COLOR", 5) == 0) {
                bad = !read_colour_body(file);
            }
            std::fclose(file);
        }
    }
    // The background of image tiles and stroke-font text is always black.
    g_colours.table.slot[kBackgroundColour] = 0;
    if (bad) {
        set_default_colours(3);
        apply_colours();
        write_colour_file();
    }
    apply_colours();
}

void write_colour_file() {
    const std::string path = colour_file_path();
    if (path.empty()) return;
    std::FILE* file = host_fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "COLOR %d\n", kFileVersion);
    for (int i = 0; i < kColourSlots; ++i) std::fprintf(file, "%d %d\n", i, g_colours.active[i]);
    std::fclose(file);
}

void reset_colours() {
    load_colour_file();
    set_default_colours(2);
    apply_colours();
    write_colour_file();
}

void reset_colour_state() { g_colours = initial_state(); }

}  // namespace kv
