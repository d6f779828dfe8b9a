// The dimension variables one dimension is drawn with: the header defaults,
// then the style its group 3 names, then the overrides in its "ACAD"
// DSTYLE extended data, each later source winning.
#pragma once

#include "host/db/database.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// A dimension variable with the group code DIMSTYLE records and override
// lists keep it under.
struct DimensionVariableCode {
    const char* name;  // without '$'
    int code;
};

// Every dimension variable the host keeps, ordered by group code (the order
// of override lists).
std::span<const DimensionVariableCode> dimension_variable_codes();
// By name (case-insensitive, a leading '_' ignored) and by group code;
// nullptr when there is none.
const DimensionVariableCode* dimension_variable_named(std::string_view name);
const DimensionVariableCode* dimension_variable_coded(int code);

// The (code, value text) pairs of the DSTYLE list in a dimension's "ACAD"
// extended data.
std::vector<std::pair<int, std::string>> dimension_style_overrides(const dxf::TagList& tags);
// Hands take each code of that list in its order with the group that carries
// its value (1000, 1005, 1040 or 1070), without copying them.
void each_style_override(const dxf::TagList& tags, const std::function<void(int, const dxf::Tag&)>& take);

struct DimensionVariables {
    double scale = 1.0;  // DIMSCALE; 0 (paper-space scaling) is taken as 1
    double asz = 0.18, exo = 0.0625, exe = 0.18, gap = 0.09, txt = 0.18;
    double tsz = 0.0, lfac = 1.0, rnd = 0.0, tvp = 0.0, tfac = 1.0, cen = 0.09;
    double tp = 0.0, tm = 0.0, altf = 25.4;
    int tad = 0, tih = 1, toh = 1, zin = 0, dec = 4, unit = 2, aunit = 0;
    int se1 = 0, se2 = 0, sd1 = 0, sd2 = 0, sah = 0, tix = 0, soxd = 0, tofl = 0;
    int lunit = 0;   // DIMLUNIT; when set it rules over the older DIMUNIT
    int dsep = '.';  // DIMDSEP, the decimal separator's character code
    int tol = 0, lim = 0, tdec = 4, tzin = 0, alt = 0, altd = 2, altu = 2, alttd = 2, altz = 0, just = 0, upt = 0;
    int clrd = 0, clre = 0, clrt = 0;  // 0 BYBLOCK, 256 BYLAYER
    // DIMADEC and DIMAZIN, the decimal places and zero suppression of
    // angles (DIMAZIN 1 leading, 2 trailing zeros); -1 when the drawing
    // gives none (release 12), and angles follow DIMDEC and DIMZIN.
    int adec = -1, azin = -1;
    std::string post, apost, blk, blk1, blk2;

    // The linear unit mode of the host's distance format (decimal for the
    // modes it does not know).
    int linear_mode() const {
        const int m = lunit >= 1 ? lunit : unit;
        return m >= 1 && m <= 5 ? m : 2;
    }
    // The size factor every length variable is multiplied by.
    double factor() const { return scale > 0.0 ? scale : 1.0; }
    // Sets a variable from its group code and value text; false for a code
    // this renderer does not use or text that does not read as its type.
    bool set(int code, std::string_view text);
};

// The variables of a DIMENSION entity of the drawing.
DimensionVariables dimension_variables(const Database& db, ObjectId dim);
// The same from a DIMENSION group list (its style and overrides).
DimensionVariables dimension_variables(const Database& db, const dxf::TagList& dim);

}  // namespace host
