// The standard palette: named colours, then hue wheels in shades, then greys.
#include "host/screen/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

// Turns colour numbers into RGB through a 256-entry table. The table is built once, on the first
// lookup, with the hue wheels computed from hue, saturation and value. Hex strings and screen
// colours go through the same lookup, so they agree on every number except 0, which the screen
// shows as its background.
Rgb from_hsv(double hue_degrees, double saturation, double value) {
    const double c = value * saturation;
    const double h = std::fmod(hue_degrees, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = c;
            g = x;
            break;
        case 1:
            r = x;
            g = c;
            break;
        case 2:
            g = c;
            b = x;
            break;
        case 3:
            g = x;
            b = c;
            break;
        case 4:
            r = x;
            b = c;
            break;
        default:
            r = c;
            b = x;
            break;
    }
    // Lifts all channels equally so the largest equals value; colour 11 has c = 0.5 and m = 0.5,
    // giving 255, 128, 128.
    const double m = value - c;
    auto to_byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {to_byte(r + m), to_byte(g + m), to_byte(b + m)};
}

std::array<Rgb, 256> make_palette() {
    std::array<Rgb, 256> p{};
    p[0] = {255, 255, 255};
    p[1] = {255, 0, 0};
    p[2] = {255, 255, 0};
    p[3] = {0, 255, 0};
    p[4] = {0, 255, 255};
    p[5] = {0, 0, 255};
    p[6] = {255, 0, 255};
    p[7] = {255, 255, 255};
    p[8] = {128, 128, 128};
    p[9] = {192, 192, 192};
    // Each hue has five brightness steps, each in full and half saturation.
    constexpr double kValues[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i <= 249; ++i) {
        const int hue = (i - 10) / 10;
        const int shade = (i - 10) % 10;
        // Even shades are fully saturated, odd ones half. Colour 34 gives hue 2 (30 degrees) and
        // shade 4, so full saturation at value 0.5.
        p[i] = from_hsv(hue * 15.0, shade % 2 == 0 ? 1.0 : 0.5, kValues[shade / 2]);
    }
    constexpr std::uint8_t kGreys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) p[250 + i] = {kGreys[i], kGreys[i], kGreys[i]};
    return p;
}

}  // namespace

Rgb palette_colour(int colour) {
    static const std::array<Rgb, 256> palette = make_palette();
    // Keeps the index inside the table for negative or large numbers.
    if (colour < 1 || colour > 255) colour = 7;
    return palette[static_cast<std::size_t>(colour)];
}

std::string colour_hex(int colour) { return rgb_hex(palette_colour(colour)); }

// Zero must be caught here, since palette_colour would turn it into 7, white.
Rgb screen_colour(int colour) { return colour == 0 ? kScreenBackground : palette_colour(colour); }

std::string rgb_hex(Rgb colour) {
    // Exactly fits "#", six digits and the terminating null.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return buf;
}

}  // namespace host
