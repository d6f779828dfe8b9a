// The module's display colours: an eleven-slot table of host colour numbers,
// one per object state, with dark and light defaults chosen by the host's
// drawing background, kept in kvcolor.dat in the home directory. The active
// colours that everything draws with are filled from the table by
// apply_colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr int kColourSlots = 11;

// The slots of the table; the numbers are those of the colour file.
enum ColourSlot : int {
    kGeometryColour = 0,
    kDimensionColour = 1,
    kDependentColour = 2,
    kPartOriginColour = 3,
    kRubberBandColour = 4,
    kHiddenColour = 5,
    kNeutralColour = 6,
    kErrorColour = 7,
    kHighlightColour = 8,
    kBackgroundColour = 9,
    kSpareColour = 10,
};

struct ColourTable {
    std::int16_t slot[kColourSlots] = {};
};
// The table the file, the defaults and the colour dialog fill.
ColourTable& colour_table();

// The active colour of a slot (a DrawColour code before the first load).
std::int32_t active_colour(int slot);
inline std::int32_t geometry_colour() { return active_colour(kGeometryColour); }
inline std::int32_t part_origin_colour() { return active_colour(kPartOriginColour); }
inline std::int32_t rubber_band_colour() { return active_colour(kRubberBandColour); }
inline std::int32_t neutral_colour() { return active_colour(kNeutralColour); }
inline std::int32_t highlight_colour() { return active_colour(kHighlightColour); }
inline std::int32_t background_colour() { return active_colour(kBackgroundColour); }

// The host colour number of a DrawColour code: 1..255 are colour numbers,
// -1..-16 and -99 named colours, any other code its absolute value.
std::int32_t draw_colour_number(std::int32_t code);

// The dialog tile key of a slot ("geomcol", ...); null for slot 10 and for
// numbers outside the table.
const char* colour_slot_key(int slot);
// The slot (0..9) whose key is the whole of `key`, or -1.
int colour_slot_of_key(std::string_view key);

// Modes 1 to 3 choose the scheme by background_is_dark; any other mode takes
// the dark scheme without asking.
void set_default_colours(int mode);
// 1 when the host's drawing background is dark: from acad.ini when the host
// finds one, else from the current profile's registry value.
int background_is_dark();
int acad_ini_background_is_dark(const char* path);
// 1 black, 0 another colour, -1 no value (the English profile name first,
// then the German one).
int profile_background();
int read_profile_background(const char* profile);

void apply_colours();
// Reads kvcolor.dat into the table (see the reader's rules in the source)
// and applies it; a file of another version is replaced by the defaults.
void load_colour_file();
// Replaces kvcolor.dat with colour_file_text(); false (and the failure
// reported with the file's name) when it cannot, the old file left whole.
bool write_colour_file();

// The reader and writer on the file's bytes: the reading of a load into the
// table (the dark scheme, then the file's pairs, slot 9 black), false for a
// colour file of another version; and the text the file gets: the eleven
// active colours, then what the last reading did not know (slots outside the
// table, and the text from where its pairs stopped).
bool read_colour_text(std::string_view bytes);
std::string colour_file_text();
// The defaults for the present background, applied and written.
void reset_colours();

// Back to the state at module load.
void reset_colour_state();

}  // namespace kv
