// Value records of dimension value items: the number a dimension stands for,
// with its kind, tolerance mode, deviations and limits, and the one rule
// (effective_value) that turns a record into the number geometry uses.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/runtime/code_of.h"

namespace kv {

// Dimension kinds (the record's dimension_kind). Codes 170, 171 and 173 have
// no name; a record may still carry them.
enum class ValueKind : std::int32_t {
    NULL_DIM = 160,
    LINEAR = 161,
    LINEAR_SIZE = 162,
    DIAMETRAL = 163,
    DIAMETRAL_SIZE = 164,
    RADIAL = 165,
    RADIAL_SIZE = 166,
    ANGULAR = 167,
    ANGULAR_SIZE = 168,
    TAPER = 169,
    TAPER_ANGLE = 172,
    SLOPE = 174,
    SLOPE_ANGLE = 175,
    SLOPE_RUN = 176,
    SLOPE_RISE = 177,
    SLOPE_LENGTH = 178,
    LINEAR_CENTER = 179,
};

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
    ValueKind dimension_kind = ValueKind::NULL_DIM;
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
ValueRecord build_value_record(std::int32_t sign_word, double v, double a, double b, ValueKind kind, std::int32_t mode);
ValueRecord make_value_record(double v, ValueKind kind);
std::string value_kind_name(ValueKind kind);

void set_value_by_mode(ValueRecord* r, double v, std::int32_t* changed, std::int32_t* failed);
void change_tolerance_mode(ValueRecord* r, std::int32_t new_mode, std::int32_t* changed, std::int32_t* failed);
void set_upper_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed);
void set_lower_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed);

double effective_value(const ValueRecord& r, std::int32_t display_kind);

}  // namespace kv
