// Values to texts and back through the host's unit formats.
#include "dimensions/styles/value_text.h"

#include <numbers>

#include "dimensions/styles/dimension_defaults.h"
#include "host/include/ads_types.h"
#include "host/include/ads_units.h"

namespace kv {

namespace {

constexpr std::int32_t kAngleClass = 103;
// The host writes a formatted number into at most this many bytes.
constexpr std::size_t kHostNumberText = 64;

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

bool within(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

}  // namespace

// The host takes radians, so an angle of 90 goes in as about 1.5708, and scale is not applied to
// it. A distance of 10 with scale 2.5 is written as 25.
int value_to_text(std::int32_t units, const ValueRecord& record, std::string& text, double scale) {
    char buffer[kHostNumberText] = "";
    int status = 0;
    if (record.display_class == kAngleClass) {
        const int mode = within(units, 0, 4) ? units : default_angular_units();
        status = ads_angtos(record.value * kRadiansPerDegree, mode, record.decimals, buffer);
    } else {
        const int mode = within(units, 1, 7) ? units : default_linear_units();
        status = ads_rtos(scale * record.value, mode, record.decimals, buffer);
    }
    text = status == RTNORM ? std::string(buffer) : std::string();
    return status;
}

// The scale of value_to_text is not undone: 10 written with scale 2.5 reads back as 25, and the
// caller has to divide. Units 6 and 7, accepted for writing, are read in mode 2.
double text_to_value(std::int32_t units, const ValueRecord& record, const std::string& text) {
    double read = 0.0;
    if (record.display_class == kAngleClass) {
        const int mode = within(units, 0, 4) ? units : 1;
        if (ads_angtof(text.c_str(), mode, &read) == RTNORM) return read / kRadiansPerDegree;
    } else {
        const int mode = within(units, 1, 5) ? units : 2;
        if (ads_distof(text.c_str(), mode, &read) == RTNORM) return read;
    }
    // Reached when the host refuses the text, so a mistyped entry leaves the value as it was.
    return record.value;
}

}  // namespace kv
