// The host's colour numbers 1-255 and the standard palette they show in:
// the screen, slides and image tiles all turn colour numbers into RGB here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// Colour number to RGB. 1-9 are the named colours (7 shows white on the dark
// screen), 10-249 are 24 hues in ten shades each, 250-255 greys. Numbers
// outside 1-255 (BYBLOCK 0, BYLAYER 256, the inverted ink -1) show as 7.
Rgb palette_colour(int colour);

// "#rrggbb" of a colour number, for SVG.
std::string colour_hex(int colour);

// The dark background of the graphics screen.
inline constexpr Rgb kScreenBackground{0, 0, 0};

// A colour number as the graphics screen shows it: 0 is the background
// colour (a module fills a label's box with it to keep the label readable
// over the drawing), every other number as palette_colour.
Rgb screen_colour(int colour);

// "#rrggbb" of an RGB colour.
std::string rgb_hex(Rgb colour);

}  // namespace host
