// Formats dimension values through the same functions as ads_rtos and
// ads_angtos, so that the block's text and what a program reads back with
// those calls agree to the last digit.
#include "host/dimensions/dimension_text.h"

#include "host/dxf/tag_list.h"
#include "host/units/number_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace host {
namespace {

// DIMDSEP in place of the decimal point of decimal units.
std::string separated(std::string text, int mode, const DimensionVariables& v) {
    if (mode != 2 || v.dsep == '.' || v.dsep <= 0 || v.dsep > 126) return text;
    if (const auto at = text.find('.'); at != std::string::npos) text[at] = static_cast<char>(v.dsep);
    return text;
}

}  // namespace

std::string format_dimension_length(double measured, const DimensionVariables& v) {
    double value = measured * v.lfac;
    if (v.rnd > 0.0) value = std::round(value / v.rnd) * v.rnd;
    const int mode = v.linear_mode();
    std::string text = separated(format_distance(value, mode, v.dec, v.zin).value_or(""), mode, v);
    if (v.post.empty()) return text;
    if (const auto at = v.post.find("<>"); at != std::string::npos)
        return v.post.substr(0, at) + text + v.post.substr(at + 2);
    return text + v.post;
}

std::string format_dimension_angle(double radians, const DimensionVariables& v) {
    const int mode = v.aunit >= 0 && v.aunit <= 4 ? v.aunit : 0;
    // Degrees, grads and radians are decimals and take DIMDSEP.
    const bool decimal_angle = mode == 0 || mode == 2 || mode == 3;
    return separated(format_angle(radians, mode, v.dec, v.zin).value_or(""), decimal_angle ? 2 : 0, v);
}

namespace {

std::string decimal(double value, const DimensionVariables& v, int places, int zin) {
    const int mode = v.linear_mode();
    return separated(format_distance(value, mode, places, zin).value_or(""), mode, v);
}

// A tolerance bound with its sign; zero goes without one.
std::string signed_bound(double value, const DimensionVariables& v) {
    const std::string text = decimal(std::abs(value), v, v.tdec, v.tzin);
    if (value == 0.0) return text;
    return (value > 0.0 ? "+" : "-") + text;
}

std::string stacked(const std::string& upper, const std::string& lower, const DimensionVariables& v, bool r12) {
    if (r12) return upper + "/" + lower;
    return "{\\H" + dxf::format_double(v.tfac) + "x;\\S" + upper + "^" + lower + ";}";
}

// A value and the tolerance after it. On the one line of release 12 a bound
// without a sign (zero) stands a space apart, or "75" and "0/-0.05" would
// read "750/-0.05".
std::string with_tolerance(const std::string& value, const std::string& tolerance, bool r12) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (r12 && !value.empty() && !tolerance.empty() && digit(value.back()) && digit(tolerance.front()))
        return value + " " + tolerance;
    return value + tolerance;
}

std::string alternate(double measured, const DimensionVariables& v) {
    const int mode = v.altu >= 1 && v.altu <= 5 ? v.altu : 2;
    std::string text =
        separated(format_distance(measured * v.lfac * v.altf, mode, v.altd, v.altz).value_or(""), mode, v);
    if (const auto at = v.apost.find("[]"); at != std::string::npos)
        return v.apost.substr(0, at) + text + v.apost.substr(at + 2);
    return text + v.apost;
}

// Decimal degrees are shown with the degree sign after them.
bool decimal_degrees(const DimensionVariables& v) { return v.aunit == 0 || v.aunit > 4 || v.aunit < 0; }

std::string angle_text(double radians, const DimensionVariables& v, int places, int zin) {
    DimensionVariables shown = v;
    shown.dec = places;
    shown.zin = zin;
    const std::string text = format_dimension_angle(radians, shown);
    return decimal_degrees(v) ? text + "%%d" : text;
}

// DIMTP and DIMTM of an angle are in its DIMAUNIT unit: grads, radians, or
// degrees for the other modes.
double tolerance_radians(double value, const DimensionVariables& v) {
    if (v.aunit == 2) return value * std::numbers::pi / 200.0;
    if (v.aunit == 3) return value;
    return value * std::numbers::pi / 180.0;
}

std::string signed_angle_bound(double value, const DimensionVariables& v) {
    const std::string text = angle_text(tolerance_radians(std::abs(value), v), v, v.tdec, v.tzin);
    if (value == 0.0) return text;
    return (value > 0.0 ? "+" : "-") + text;
}

// The places of an angle: DIMADEC, or DIMDEC where the drawing gives none.
int angle_places(const DimensionVariables& v) { return v.adec >= 0 ? v.adec : v.dec; }

// The zero suppression of an angle as DIMZIN bits: DIMAZIN's bit 1 (leading
// zeros) and bit 2 (trailing zeros), or DIMZIN where the drawing gives none.
int angle_zeros(const DimensionVariables& v) {
    if (v.azin < 0) return v.zin;
    return ((v.azin & 1) != 0 ? 4 : 0) | ((v.azin & 2) != 0 ? 8 : 0);
}

// The angle with its tolerance or, in its place, its limits.
std::string angle_value(double measured, const DimensionVariables& v, bool r12) {
    const int places = angle_places(v), zeros = angle_zeros(v);
    if (v.lim != 0) {
        return stacked(angle_text(measured + tolerance_radians(v.tp, v), v, places, zeros),
                       angle_text(std::max(0.0, measured - tolerance_radians(v.tm, v)), v, places, zeros), v, r12);
    }
    std::string text = angle_text(measured, v, places, zeros);
    if (v.tol == 0) return text;
    if (v.tp == v.tm) return text + "%%p" + angle_text(tolerance_radians(std::abs(v.tp), v), v, v.tdec, v.tzin);
    return with_tolerance(text, stacked(signed_angle_bound(v.tp, v), signed_angle_bound(-v.tm, v), v, r12), r12);
}

}  // namespace

std::string dimension_value(double measured, DimensionMeasure measure, const DimensionVariables& v, bool r12) {
    if (measure == DimensionMeasure::Angle) return angle_value(measured, v, r12);
    std::string text;
    if (v.lim != 0) {
        const double value = measured * v.lfac;
        text = stacked(decimal(value + v.tp, v, v.dec, v.zin), decimal(value - v.tm, v, v.dec, v.zin), v, r12);
    } else {
        text = format_dimension_length(measured, v);
        if (v.tol != 0) {
            if (v.tp == v.tm)
                text += "%%p" + decimal(v.tp, v, v.tdec, v.tzin);
            else
                text = with_tolerance(text, stacked(signed_bound(v.tp, v), signed_bound(-v.tm, v), v, r12), r12);
        }
    }
    if (measure == DimensionMeasure::Radius && text.rfind('R', 0) != 0) text = "R" + text;
    if (measure == DimensionMeasure::Diameter && text.rfind("%%c", 0) != 0) text = "%%c" + text;
    if (v.alt != 0) text += " [" + alternate(measured, v) + "]";
    return text;
}

namespace {

// The sign a radius or diameter value starts with, as dimension_value writes it.
std::string_view value_sign(DimensionMeasure measure) {
    if (measure == DimensionMeasure::Radius) return "R";
    if (measure == DimensionMeasure::Diameter) return "%%c";
    return {};
}

// Whether `before` ends with a way of writing the sign: the radius "R", or
// the diameter's "%%c" in either case, its MTEXT code points (diameter sign,
// O with stroke) or those characters in UTF-8.
bool ends_with_sign(std::string_view before, DimensionMeasure measure) {
    auto ends_with_any = [&](std::initializer_list<std::string_view> signs) {
        for (std::string_view sign : signs) {
            if (before.size() < sign.size()) continue;
            const std::string_view tail = before.substr(before.size() - sign.size());
            if (std::equal(tail.begin(), tail.end(), sign.begin(), sign.end(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
                }))
                return true;
        }
        return false;
    };
    if (measure == DimensionMeasure::Radius) return before.ends_with('R');
    if (measure == DimensionMeasure::Diameter)
        return ends_with_any({"%%c", "\\U+2205", "\\U+00D8", "\xE2\x88\x85", "\xC3\x98"});
    return false;
}

}  // namespace

std::string dimension_text(std::string_view user_text, const std::string& value, DimensionMeasure measure) {
    if (user_text.empty()) return value;
    if (user_text == " ") return {};
    std::string out(user_text);
    const auto at = out.find("<>");
    if (at == std::string::npos) return out;
    const std::string_view sign = value_sign(measure);
    const bool signed_already = !sign.empty() && value.starts_with(sign) && ends_with_sign(out.substr(0, at), measure);
    out.replace(at, 2, signed_already ? value.substr(sign.size()) : value);
    return out;
}

}  // namespace host
