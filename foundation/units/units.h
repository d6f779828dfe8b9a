// The model's units code and conversion factors, the decimal precision with
// which values are shown, rounded and compared, the number helpers that round
// or cut a value by printing it, and small position-finding string helpers.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int32_t kUnitsFeet = 111;
inline constexpr int32_t kUnitsInches = 112;
inline constexpr int32_t kUnitsMillimetres = 113;

struct UnitsState {
    int32_t units_code = kUnitsInches;
    double mm_per_inch = 25.4;
    double inches_per_foot = 12.0;
    double mm_per_foot = 304.8;
    double inches_per_mm = 1.0 / 25.4;
    double feet_per_mm = 1.0 / 304.8;
    double feet_per_inch = 1.0 / 12.0;
    double unit_fraction = 0.125;
    // Decimals with which values are shown and rounded (6 until units or
    // settings are first set).
    int32_t decimal_precision = 6;
    int32_t default_decimals = 8;
};

UnitsState& units_state();
// Back to the values the module starts with.
void reset_units();

// Runs at the start of every model load.
void init_units();

void get_units_code(int32_t* out);
void get_precision(int32_t* out);
void get_unit_fraction(double* out);
void get_inches_per_mm(double* out);
void get_mm_per_inch(double* out);
void get_inches_per_foot(double* out);
void get_feet_per_inch(double* out);
void get_mm_per_foot(double* out);
void get_feet_per_mm(double* out);

// The fewest decimals that show v as precisely as `max` decimals do.
int32_t significant_decimals(double v, int32_t max);
// p plus the decimals that the current dimension's scale factor needs.
int32_t decimals_for_scale(int32_t p);
// v rounded to n decimals as formatted output rounds; with use_scale 1 the
// decimals are first widened by decimals_for_scale.
double round_to_decimals(int32_t n, double v, int32_t use_scale);
// v cut after its n-th decimal, nothing rounded.
double truncate_to_decimals(int32_t n, double v);

// Positions from 0; -1 when absent or when an argument is null.
int32_t find_substring(const char* s, const char* sub);
int32_t find_last_substring(const char* s, const char* sub);
int32_t find_char(const char* s, char c);

}  // namespace kv
