// Formats dimension values through the same functions as ads_rtos and
// ads_angtos, so that the block's text and what a program reads back with
// those calls agree to the last digit.
#include "host/dimensions/dimension_text.h"

#include "host/units/number_formats.h"

#include <cmath>

namespace host {

std::string format_dimension_length(double measured, const DimensionVariables& v) {
    double value = measured * v.lfac;
    if (v.rnd > 0.0) value = std::round(value / v.rnd) * v.rnd;
    const int mode = v.unit >= 1 && v.unit <= 5 ? v.unit : 2;
    std::string text = format_distance(value, mode, v.dec, v.zin).value_or("");
    if (v.post.empty()) return text;
    if (const auto at = v.post.find("<>"); at != std::string::npos)
        return v.post.substr(0, at) + text + v.post.substr(at + 2);
    return text + v.post;
}

std::string format_dimension_angle(double radians, const DimensionVariables& v) {
    const int mode = v.aunit >= 0 && v.aunit <= 4 ? v.aunit : 0;
    return format_angle(radians, mode, v.dec, v.zin).value_or("");
}

std::string dimension_text(std::string_view user_text, const std::string& value) {
    if (user_text.empty()) return value;
    if (user_text == " ") return {};
    std::string out(user_text);
    if (const auto at = out.find("<>"); at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace host
