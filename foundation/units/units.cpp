// Units, precision and number helpers. Values are rounded by printing them in
// fixed notation and reading the text back, which is what the module's
// displayed numbers must agree with; the printing goes into growable strings
// in the "C" notation, so no value (1e300 included) can overrun a buffer and
// no locale can change the decimal point.
#include "foundation/units/units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/geometry/matrices.h"
#include "foundation/units/unit_services.h"

namespace kv {

namespace {

// Every double has an exact decimal expansion within this many decimals, so
// asking for more cannot change what reads back.
constexpr int32_t kMaxDecimals = 1100;
// printf takes a negative precision as if none were given: six decimals.
constexpr int32_t kDefaultPrintDecimals = 6;

// Integer digits of the largest double, sign, point and the decimals.
constexpr std::size_t kIntegerRoom = 330;

// Room for any value printed by fixed_into.
using FixedBuffer = std::array<char, kMaxDecimals + kIntegerRoom>;

std::string_view fixed_into(FixedBuffer& buffer, double v, int32_t decimals) {
    if (decimals < 0) decimals = kDefaultPrintDecimals;
    decimals = std::min(decimals, kMaxDecimals);
    const auto result = std::to_chars(buffer.data(), buffer.data() + static_cast<std::size_t>(decimals) + kIntegerRoom,
                                      v, std::chars_format::fixed, decimals);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

std::string fixed(double v, int32_t decimals) {
    FixedBuffer buffer;
    return std::string(fixed_into(buffer, v, decimals));
}

double read_back(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The value printed with the decimals and read back, without a string.
double rounded(double v, int32_t decimals) {
    FixedBuffer buffer;
    return read_back(fixed_into(buffer, v, decimals));
}

}  // namespace

UnitsState& units_state() {
    static UnitsState state;
    return state;
}

void reset_units() { units_state() = UnitsState{}; }

void set_decimal_precision(int32_t precision) { units_state().decimal_precision = precision; }

UnitServices& unit_services() {
    static UnitServices services;
    return services;
}

void init_units() {
    UnitsState& u = units_state();
    int32_t precision = 0;
    unit_services().display_precision(&precision);
    u.decimal_precision = precision;
    u.default_decimals = precision;
    int32_t system = 0;
    unit_services().unit_system(&system, &u.mm_per_inch);
    u.mm_per_foot = u.mm_per_inch * u.inches_per_foot;
    u.inches_per_mm = 1.0 / u.mm_per_inch;
    u.feet_per_mm = 1.0 / u.mm_per_foot;
    if (system == 1) {
        u.units_code = kUnitsMillimetres;
    } else if (system == 2 || system == 3) {
        u.units_code = kUnitsInches;
    }
    default_marker_sizes(u.units_code);
}

void get_units_code(int32_t* out) { *out = units_state().units_code; }
void get_precision(int32_t* out) { *out = units_state().default_decimals; }
void get_unit_fraction(double* out) { *out = units_state().unit_fraction; }
void get_inches_per_mm(double* out) { *out = units_state().inches_per_mm; }
void get_mm_per_inch(double* out) { *out = units_state().mm_per_inch; }
void get_inches_per_foot(double* out) { *out = units_state().inches_per_foot; }
void get_feet_per_inch(double* out) { *out = units_state().feet_per_inch; }
void get_mm_per_foot(double* out) { *out = units_state().mm_per_foot; }
void get_feet_per_mm(double* out) { *out = units_state().feet_per_mm; }

int32_t significant_decimals(double v, int32_t max) {
    const double u = rounded(v, max);
    const int32_t limit = std::min(max, kMaxDecimals);
    for (int32_t d = 0;; ++d) {
        if (d > limit) return d;
        if (rounded(u, d) == u) return d;
    }
}

int32_t decimals_for_scale(int32_t p) {
    const double s = unit_services().current_dimlfac();
    if (s <= 1.0) return p;
    return p + significant_decimals(1.0 / s, units_state().decimal_precision);
}

double round_to_decimals(int32_t n, double v, int32_t use_scale) {
    if (use_scale == 1) n = decimals_for_scale(n);
    return rounded(v, n);
}

double truncate_to_decimals(int32_t n, double v) {
    n = std::clamp(n, 0, kMaxDecimals);
    const std::string text = fixed(v, n + 5);
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return read_back(text);  // inf or nan
    return read_back(std::string_view(text).substr(0, point + 1 + static_cast<std::size_t>(n)));
}

int32_t find_substring(const char* s, const char* sub) {
    if (!s || !sub) return -1;
    const std::string_view text(s);
    const std::string_view part(sub);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text.substr(i, part.size()) == part) return static_cast<int32_t>(i);
    return -1;
}

int32_t find_last_substring(const char* s, const char* sub) {
    if (!s || !sub) return -1;
    const std::string_view text(s);
    const std::string_view part(sub);
    if (part.size() > text.size()) return -1;
    for (std::size_t i = text.size() - part.size() + 1; i-- > 0;)
        if (text.substr(i, part.size()) == part) return static_cast<int32_t>(i);
    return -1;
}

int32_t find_char(const char* s, char c) {
    if (!s) return -1;
    const std::string_view text(s);
    const std::size_t at = text.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

}  // namespace kv
