// Solver warnings and their texts. Texts are built into strings, so any value
// (1e300 included) prints whole.
#include "model/solver_warnings.h"

#include <cstdio>
#include <string>

#include "model/object_registry.h"

namespace kv {

// Keeps one shared warning state and turns warning codes into messages. record_warning stores the
// value, puts the code on the object and counts it; the first code counted since a reset is kept
// as first_code and also marks the current model's values valid. Code 0 starts the count again.
// warning_text reads the shared value rather than one kept per code, so a text with a number must
// be fetched before the next record_warning call replaces it.
WarningState& warning_state() {
    static WarningState state;
    return state;
}

// Clears count, first code and value only; unlike recording code 0, it does not touch the warnings
// held by the objects.
void reset_solver_warnings() { warning_state().reset(); }

namespace {

// The texts after "WARNING %2d: "; a null entry has no text of its own.
const char* warning_body(std::int32_t code, bool* shows_value) {
    *shows_value = false;
    switch (code) {
        case 0: return "No problem, reset";
        case 2: return "Size dimension is too small or large";
        case 3: return "Tangent circles would be concentric";
        case 4: return "Line would have zero length";
        case 5: return "Surfaces do not intersect";
        case 7: return "Taper dimension has coaxial circles";
        case 8:
        case 9: return "Taper radius too large";
        case 11: return "No intersection: 2 plns/1 cyl";
        case 12: return "No intersection: 1 pln/2 cyls";
        case 13: return "No intersection: 2 plns";
        case 14: return "No intersection: 3 plns";
        case 15: return "Angle cannot exceed 180 degrees";
        // Texts that set shows_value end in a space, because warning_text appends the number
        // directly to them.
        case 16: *shows_value = true; return "Taper angle error ";
        case 17: *shows_value = true; return "Proportional dimensions too small ";
        case 18: *shows_value = true; return "Toggle dimensions too small ";
        case 19: *shows_value = true; return "Toggle sum too small ";
        case 21: return "Line 2 points";
        case 22: return "Plane intersect insert line failed";
        case 23: return "Plane intersect insert line off line";
        case 24: return "Plane intersect insert arc failed";
        case 31: return "Radius/diameter dimension is too small";
        case 32: return "Circle/arc centers do no match";
        case 33: return "Cannot set polyline curve to zero";
        case 34: return "Curve would lie on another curve";
        case 41: return "Ellipse minor radius greater than major radius";
        case 51: *shows_value = true; return "Slider-Crank arm too short ";
        default: return nullptr;
    }
}

// printf-style formatting into a string sized by a first measuring pass.
template <class... Args>
std::string format_text(const char* format, Args... args) {
    // With a null buffer of size 0 snprintf only returns the length, without the terminator; zero
    // or an error yields an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

}  // namespace

int record_warning(std::int32_t code, ObjectRef ref, double value) {
    WarningState& s = warning_state();
    // Stored before the code is looked at, so even a code that is not recorded changes the number
    // warning_text shows.
    s.value = value;
    if (code == 0) {
        s.count = 0;
        s.first_code = 0;
        set_all_warnings(0);
        return 0;
    }
    if (code == 1 || code == 2 || code == 6) return 0;
    set_object_warning(ref, code);
    ++s.count;
    // Codes 5 and then 11 leave count 2 and first_code 5; the model is marked valid once, on the
    // 5.
    if (s.count == 1) {
        s.first_code = code;
        set_model_values_valid(current_model(), 1);
    }
    return 1;
}

std::int32_t warning_count() { return warning_state().count; }
std::int32_t first_warning() { return warning_state().first_code; }

std::string warning_text(std::int32_t code) {
    bool shows_value = false;
    const char* body = warning_body(code, &shows_value);
    if (body == nullptr) return format_text("WARNING %d: OCCURED", static_cast<int>(code));
    std::string text = format_text("WARNING %2d: ", static_cast<int>(code)) + body;
    // Code 16 with value 12.5 gives "WARNING 16: Taper angle error 12.5"; shorter numbers are
    // padded to four characters.
    if (shows_value) text += format_text("%4.1f", warning_state().value);
    return text;
}

}  // namespace kv
