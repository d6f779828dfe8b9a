// The units format a dimension's text is written in, told by its marks:
// points, exponents, feet and inch marks and slashes for lengths, degree
// marks, minutes and unit letters for angles.
#include <string>
#include <vector>

#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/text/dimension_text.h"
#include "model/entity_table.h"

namespace kv {

namespace {

// Matches the mark anywhere in the line and by exact case, so "e+" does not count as "E+".
bool holds(const std::string& line, const char* mark) { return line.find(mark) != std::string::npos; }

}  // namespace

// Gathers marks from all lines first and ranks them only at the end, so the order of the lines
// does not matter.
std::int32_t infer_linear_units_format(const std::vector<std::string>& lines) {
    bool scientific = false;
    bool engineering = false;
    bool architectural = false;
    bool fractional = false;
    bool decimal = false;
    for (const std::string& line : lines) {
        const bool point = holds(line, ".");
        // A plain text line writes a stacked fraction with "#" in place of
        // the slash ("4'-0 1#4\"").
        const bool slash = holds(line, "/") || holds(line, "#");
        const bool foot = holds(line, "'");
        const bool inch = holds(line, "\"");
        // The exponent is tested before the point because "1.5E+01" holds both.
        if (!foot && !inch) {
            if (holds(line, "E+"))
                scientific = true;
            else if (slash)
                fractional = true;
            else if (point)
                decimal = true;
        }
        // Whole feet and inches leave the line undecided: "4'-6\"" has neither slash nor point and
        // sets no flag, while "6\"" alone counts as engineering and "1/2\"" as architectural.
        if ((foot && (slash || point)) || (inch && !foot)) {
            if (slash)
                architectural = true;
            else
                engineering = true;
        }
    }
    // When lines disagree the first test wins: "1/2" beside "0.5" gives 5, not 2.
    if (scientific) return 1;
    if (engineering) return 3;
    if (architectural) return 4;
    if (fractional) return 5;
    if (decimal) return 2;
    return default_linear_units();
}

std::int32_t infer_angular_units_format(const std::vector<std::string>& lines) {
    bool degrees = false;
    bool minutes = false;
    bool surveyors = false;
    bool radians = false;
    bool grads = false;
    for (const std::string& line : lines) {
        const bool point = holds(line, ".");
        const bool minute = holds(line, "'");
        // "%%d" is the drawing's code for the degree sign. "45.5%%d" gives 0 and "45%%d30'" gives
        // 1, but a bare "45%%d" sets nothing, and without other marks the default applies.
        if (holds(line, "%%d")) {
            if (point)
                degrees = true;
            else if (minute)
                minutes = true;
        } else if (minute) {
            surveyors = true;
        } else if (holds(line, "r")) {
            radians = true;
        } else if (holds(line, "g")) {
            grads = true;
        }
    }
    if (degrees) return 0;
    if (minutes) return 1;
    if (surveyors) return 4;
    if (radians) return 3;
    if (grads) return 2;
    return default_angular_units();
}

void select_units_inference(std::int32_t index, const std::vector<std::string>& lines) {
    if (entity_index_ok(7899, index) == 0) return;
    DimensionVariables* v = dimension_variables(index);
    if (v == nullptr) return;
    // Both kinds share this field, so a stored 2 means decimal for a linear dimension but grads
    // for an angular one.
    v->units_format = is_linear_dimension(index) ? infer_linear_units_format(lines) : infer_angular_units_format(lines);
}

}  // namespace kv
