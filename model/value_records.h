// Value records of dimension value items: the number a dimension stands for,
// with its kind, tolerance mode, deviations and limits, and the one rule
// (effective_value) that turns a record into the number geometry uses.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Dimension kinds (the record's dimension_kind).
inline constexpr std::int32_t NULL_DIM = 160;
inline constexpr std::int32_t LINEAR = 161;
inline constexpr std::int32_t LINEAR_SIZE = 162;
inline constexpr std::int32_t DIAMETRAL = 163;
inline constexpr std::int32_t DIAMETRAL_SIZE = 164;
inline constexpr std::int32_t RADIAL = 165;
inline constexpr std::int32_t RADIAL_SIZE = 166;
inline constexpr std::int32_t ANGULAR = 167;
inline constexpr std::int32_t ANGULAR_SIZE = 168;
inline constexpr std::int32_t TAPER = 169;
inline constexpr std::int32_t TAPER_ANGLE = 172;
inline constexpr std::int32_t SLOPE = 174;
inline constexpr std::int32_t SLOPE_ANGLE = 175;
inline constexpr std::int32_t SLOPE_RUN = 176;
inline constexpr std::int32_t SLOPE_RISE = 177;
inline constexpr std::int32_t SLOPE_LENGTH = 178;
inline constexpr std::int32_t LINEAR_CENTER = 179;

// Tolerance modes.
inline constexpr std::int32_t TOL_DEFAULT = 180;
inline constexpr std::int32_t TOL_NONE = 181;
inline constexpr std::int32_t TOL_DEVIATIONS = 182;
inline constexpr std::int32_t TOL_SYMMETRIC = 183;
inline constexpr std::int32_t TOL_LIMITS = 184;

// Display kinds: which number of a record effective_value reads.
inline constexpr std::int32_t DISPLAY_LOAD = 141;
inline constexpr std::int32_t DISPLAY_MODEL = 149;

struct ValueRecord {
    double value = 0.0;
    double upper_deviation = 0.0;
    double lower_deviation = 0.0;
    double spare_a = 0.0;
    double coefficient = 0.0;
    double made_value = 0.0;
    double spare_b = 0.0;
    double angle_bias = 0.0;
    double secondary_value = 0.0;
    std::int32_t tag = 0;
    std::int32_t display_class = 100;
    std::int32_t unit_class = 120;
    std::int32_t limit_select = 130;
    std::int32_t dimension_kind = NULL_DIM;
    std::int32_t tolerance_mode = TOL_DEFAULT;
    std::int32_t sign = 0;
    std::int32_t decimals = 8;
};

// The module-wide display kind: 141 until a model command starts, 149 while
// one runs (geometry then reads secondary values).
struct ValueRecordState {
    std::int32_t display_kind = DISPLAY_LOAD;
    void reset() { *this = ValueRecordState{}; }
};
ValueRecordState& value_record_state();
void reset_value_records();

ValueRecord default_value_record();
ValueRecord build_value_record(std::int32_t sign_word, double v, double a, double b, std::int32_t kind,
                               std::int32_t mode);
ValueRecord make_value_record(double v, std::int32_t kind);
std::string value_kind_name(std::int32_t kind);

void set_value_by_mode(ValueRecord* r, double v, std::int32_t* changed, std::int32_t* failed);
void change_tolerance_mode(ValueRecord* r, std::int32_t new_mode, std::int32_t* changed, std::int32_t* failed);
void set_upper_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed);
void set_lower_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed);

double effective_value(const ValueRecord& r, std::int32_t display_kind);

}  // namespace kv
