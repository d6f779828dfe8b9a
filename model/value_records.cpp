// Value records: building, editing by tolerance mode, and reading the number
// a record stands for. Records are plain values; nothing here allocates.
#include "model/value_records.h"

#include <cmath>
#include <string>

#include "foundation/runtime/code_of.h"
#include "model/foundation_links.h"

namespace kv {

// Builds value records from a number, a kind and a tolerance mode, edits them in place, and works
// out the number to show or use. build_value_record splits the input into magnitude and sign and,
// in the modes that take limits, turns those limits into deviations. The setters change the
// magnitude, mode or deviations and report through changed and failed. effective_value combines
// these fields according to a display code and applies the sign last, so the deviations act on the
// unsigned size.
ValueRecordState& value_record_state() {
    static ValueRecordState state;
    return state;
}

void reset_value_records() { value_record_state().reset(); }

ValueRecord default_value_record() {
    ValueRecord r;
    r.decimals = model_default_decimals();
    return r;
}

namespace {

// TAPER and SLOPE are left out on purpose of the test: build_value_record gives them their own
// classes and the model's unit fraction as coefficient.
bool is_angle_kind(ValueKind kind) {
    return kind == ValueKind::ANGULAR || kind == ValueKind::ANGULAR_SIZE || kind == ValueKind::TAPER_ANGLE ||
           kind == ValueKind::SLOPE_ANGLE;
}

std::int32_t unit_class_for_units() {
    switch (model_units_code()) {
        case 111: return 124;
        case 112: return 121;
        case 113: return 123;
        default: return 120;
    }
}

// A mode outside the four real ones behaves as "no tolerance".
std::int32_t effective_mode(std::int32_t mode) { return (mode >= TOL_NONE && mode <= TOL_LIMITS) ? mode : TOL_NONE; }

}  // namespace

// The meaning of a and b depends on the mode: deviations to be stored as they are for TOL_DEFAULT
// and TOL_NONE, absolute limits for the other three known modes.
ValueRecord build_value_record(std::int32_t sign_word, double v, double a, double b, ValueKind kind,
                               std::int32_t mode) {
    const double m = std::fabs(v);
    ValueRecord r = default_value_record();
    // Replaces the default decimals with a count chosen for this magnitude.
    r.decimals = model_significant_decimals(m);
    r.dimension_kind = kind;
    if (kind == ValueKind::NULL_DIM) {
        r.display_class = 100;
        r.unit_class = 120;
    } else if (is_angle_kind(kind)) {
        r.display_class = 103;
        r.unit_class = 122;
        r.coefficient = 1.0;
    } else if (kind == ValueKind::TAPER || kind == ValueKind::SLOPE) {
        r.display_class = 101;
        r.unit_class = 120;
        r.coefficient = model_unit_fraction();
    } else {
        r.display_class = 102;
        r.unit_class = unit_class_for_units();
        r.coefficient = 0.125;
    }
    // A nonzero sign_word overrides the sign of v; otherwise zero counts as positive.
    r.sign = sign_word != 0 ? sign_word : (v >= 0.0 ? 1 : -1);
    r.value = m;
    // Stored as given, even when unknown; effective_mode treats such a mode as no tolerance only
    // at reading time.
    r.tolerance_mode = mode;
    switch (mode) {
        case TOL_DEFAULT:
        case TOL_NONE:
            r.upper_deviation = a;
            r.lower_deviation = b;
            r.limit_select = 132;
            break;
        case TOL_DEVIATIONS:
            // Limits are measured from the magnitude: v = 10 with a = 10.2 and b = 9.9 stores
            // about 0.2 and -0.1.
            r.upper_deviation = a - m;
            r.lower_deviation = b - m;
            r.limit_select = 131;
            break;
        case TOL_SYMMETRIC:
        case TOL_LIMITS:
            r.upper_deviation = a - m;
            r.lower_deviation = b - m;
            r.value = (a + b) * 0.5;
            r.limit_select = 131;
            break;
        default: break;
    }
    // Has to follow the mode switch, which may replace value. A diameter of 10 gets 5 here; other
    // kinds repeat the value.
    r.secondary_value = (kind == ValueKind::DIAMETRAL || kind == ValueKind::DIAMETRAL_SIZE) ? r.value * 0.5 : r.value;
    // Remembers the value as built; set_value_by_mode later changes value and leaves this one
    // alone.
    r.made_value = r.value;
    return r;
}

// The zero sign word lets v decide the sign, so -3 becomes value 3 with sign -1.
ValueRecord make_value_record(double v, ValueKind kind) { return build_value_record(0, v, 0.0, 0.0, kind, TOL_NONE); }

std::string value_kind_name(ValueKind kind) {
    switch (kind) {
        case ValueKind::NULL_DIM: return "NULL_DIM";
        case ValueKind::LINEAR: return "LINEAR";
        case ValueKind::LINEAR_SIZE: return "LINEAR_SIZE";
        case ValueKind::DIAMETRAL: return "DIAMETRAL";
        case ValueKind::DIAMETRAL_SIZE: return "DIAMETRAL_SIZE";
        case ValueKind::RADIAL: return "RADIAL";
        case ValueKind::RADIAL_SIZE: return "RADIAL_SIZE";
        case ValueKind::ANGULAR: return "ANGULAR";
        case ValueKind::ANGULAR_SIZE: return "ANGULAR_SIZE";
        case ValueKind::TAPER: return "TAPER";
        case ValueKind::TAPER_ANGLE: return "TAPER_ANGLE";
        case ValueKind::SLOPE: return "SLOPE";
        case ValueKind::SLOPE_ANGLE: return "SLOPE_ANGLE";
        case ValueKind::SLOPE_RUN: return "SLOPE_RUN";
        case ValueKind::SLOPE_RISE: return "SLOPE_RISE";
        case ValueKind::SLOPE_LENGTH: return "SLOPE_LENGTH";
        case ValueKind::LINEAR_CENTER: return "LINEAR_CENTER";
        default: return "name_id_" + std::to_string(code_of(kind));  // unnamed kinds show their code
    }
}

void set_value_by_mode(ValueRecord* r, double v, std::int32_t* changed, std::int32_t* failed) {
    // Only the magnitude is compared and written. Giving -5 to a record holding 5 reports no
    // change, and the record's sign stays as it was.
    const double m = std::fabs(v);
    *changed = 1;
    *failed = 0;
    // Every mode is edited as the mode effective_value reads it in: a record
    // of the default mode 180 reads its bare value, so refusing to write it
    // while reporting a change would leave the caller believing a value it
    // never got.
    if (r->value == m) {
        *changed = 0;
    } else {
        r->value = m;
    }
}

// changed is raised here but never cleared, so the caller must set it to 0 beforehand.
void change_tolerance_mode(ValueRecord* r, std::int32_t new_mode, std::int32_t* changed, std::int32_t* failed) {
    *failed = 0;
    const std::int32_t old = r->tolerance_mode;
    auto zero = [&] {
        r->upper_deviation = 0.0;
        r->lower_deviation = 0.0;
        *changed = 1;
    };
    auto flag = [&] { *changed = 1; };
    const bool known_old = old >= TOL_NONE && old <= TOL_LIMITS;
    // Returns before the mode is written, so a record with a known mode keeps both its mode and
    // its deviations.
    if (known_old && new_mode == TOL_DEFAULT) return;  // keep
    if (known_old) {
        switch (old) {
            case TOL_NONE:
                // Zeroed deviations make both limits start at the value itself.
                if (new_mode == TOL_LIMITS) zero();
                break;
            case TOL_DEVIATIONS:
                if (new_mode == TOL_NONE) {
                    zero();
                } else if (new_mode == TOL_SYMMETRIC) {
                    // Keeps the width of the band but centres it on the value: +0.3 and -0.1
                    // become +0.2 and -0.2. The upper one must be computed first, while the old
                    // lower one is still there.
                    r->upper_deviation = std::fabs((r->upper_deviation - r->lower_deviation) / 2.0);
                    r->lower_deviation = -r->upper_deviation;
                    flag();
                } else if (new_mode == TOL_LIMITS) {
                    flag();
                }
                break;
            case TOL_SYMMETRIC:
                if (new_mode == TOL_NONE)
                    zero();
                else if (new_mode == TOL_LIMITS)
                    flag();
                break;
            case TOL_LIMITS:
                if (new_mode == TOL_NONE)
                    zero();
                else if (new_mode == TOL_DEVIATIONS || new_mode == TOL_SYMMETRIC)
                    flag();
                break;
            default: break;
        }
    }
    // Also reached from an old mode outside the known range, where only the mode word changes.
    r->tolerance_mode = new_mode;
}

void set_upper_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed) {
    *failed = 0;
    // The upper deviation is kept at zero or above, so -0.2 is stored as 0.2. Modes that match no
    // case below leave the record and changed untouched.
    if (d < 0.0) d = -d;
    switch (r->tolerance_mode) {
        case TOL_DEVIATIONS:
        case TOL_LIMITS:
            r->upper_deviation = d;
            *changed = 1;
            break;
        case TOL_SYMMETRIC:
            r->upper_deviation = std::fabs(d);
            r->lower_deviation = -std::fabs(d);
            *changed = 1;
            break;
        default: break;
    }
}

void set_lower_deviation(ValueRecord* r, double d, std::int32_t* changed, std::int32_t* failed) {
    *failed = 0;
    // Mirror of the upper setter: a positive input is negated, and in TOL_SYMMETRIC both sides are
    // written so that they stay equal and opposite.
    if (d > 0.0) d = -d;
    switch (r->tolerance_mode) {
        case TOL_DEVIATIONS:
        case TOL_LIMITS:
            r->lower_deviation = d;
            *changed = 1;
            break;
        case TOL_SYMMETRIC:
            r->lower_deviation = -std::fabs(d);
            r->upper_deviation = std::fabs(d);
            *changed = 1;
            break;
        default: break;
    }
}

namespace {

// Callers pass the two deviations in either order, which decides the side that 131 and 133 select.
// With value 10, +0.2 and -0.1 under 131, display code 142 gives 10.2 and 144 gives 9.9.
double by_limit(const ValueRecord& r, double first, double third) {
    switch (r.limit_select) {
        case 131: return r.value + first;
        case 132: return r.value;
        case 133: return r.value + third;
        default: return 0.0;
    }
}

}  // namespace

double effective_value(const ValueRecord& r, std::int32_t k) {
    const std::int32_t m = effective_mode(r.tolerance_mode);
    // Without a tolerance the requested display code is replaced, DISPLAY_MODEL excepted, so
    // leftover deviations are not picked by the caller's code.
    if (m == TOL_NONE && k != DISPLAY_MODEL) k = DISPLAY_LOAD;
    double x = 0.0;
    switch (k) {
        case 141:
        case 145: x = r.value; break;
        case 142:
        case 148: x = by_limit(r, r.upper_deviation, r.lower_deviation); break;
        // Middle of the band: 10 with +0.3 and -0.1 gives 10.1. Symmetric deviations cancel, so
        // the value serves directly.
        case 143: x = (m == TOL_SYMMETRIC) ? r.value : r.value + (r.upper_deviation + r.lower_deviation) / 2.0; break;
        case 144: x = by_limit(r, r.lower_deviation, r.upper_deviation); break;
        case 146: x = r.value + r.upper_deviation; break;
        case 147: x = r.value + r.lower_deviation; break;
        case 149:
            x = r.secondary_value;
            // Undoes the halving done at building: a DIAMETRAL 10 is held as 5 and read as 10.
            if (r.dimension_kind == ValueKind::DIAMETRAL) x *= 2.0;
            break;
        default: x = 0.0; break;
    }
    // Applied after the deviations, so 10 with +0.2 and a negative sign reads -10.2. The absolute
    // value keeps an already negative result from turning positive.
    if (r.sign < 0) x = -std::fabs(x);
    return x;
}

}  // namespace kv
