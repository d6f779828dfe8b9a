// Group-code value types, following the ranges of the DXF reference.
#include "host/dxf/group_codes.h"

namespace host::dxf {

namespace {
bool in(int c, int lo, int hi) { return c >= lo && c <= hi; }
}  // namespace

namespace {

// The handle test comes first because 5 also lies within 0 to 9. A code no test names, such as
// 1000, falls through to String.
ValueKind kind_of_code(int c) {
    if (c == 5 || c == 105) return ValueKind::Handle;
    if (in(c, 0, 9) || c == 100 || c == 101 || c == 102 || c == 999) return ValueKind::String;
    if (in(c, 10, 59) || in(c, 110, 149) || in(c, 210, 239) || in(c, 460, 469) || in(c, 1010, 1059))
        return ValueKind::Double;
    if (in(c, 60, 79) || in(c, 170, 179) || in(c, 270, 289) || in(c, 370, 389) || in(c, 400, 409) || in(c, 1060, 1070))
        return ValueKind::Int16;
    if (in(c, 90, 99) || in(c, 420, 429) || in(c, 440, 459) || c == 1071) return ValueKind::Int32;
    if (in(c, 160, 169)) return ValueKind::Int64;
    if (in(c, 290, 299)) return ValueKind::Bool;
    if (in(c, 310, 319) || c == 1004) return ValueKind::Binary;
    if (in(c, 320, 369) || in(c, 390, 399) || c == 480 || c == 481 || c == 1005) return ValueKind::Handle;
    return ValueKind::String;
}

// The kinds of every valid code, looked up once per group read or written.
struct KindTable {
    // Indexed by the code itself: 1071 is the highest valid one.
    ValueKind kinds[1072];
    KindTable() {
        for (int c = 0; c < 1072; ++c) kinds[c] = kind_of_code(c);
    }
};

}  // namespace

ValueKind value_kind(int c) {
    // Filled on the first call. A negative or larger code is worked out directly instead of
    // indexing past the table.
    static const KindTable table;
    return c >= 0 && c < 1072 ? table.kinds[c] : kind_of_code(c);
}

bool is_point_code(int c) { return in(c, 10, 18) || in(c, 110, 112) || in(c, 210, 213) || in(c, 1010, 1013); }

// 5 and 105 are handles to value_kind too, but give an object's own handle, so they are left out
// here.
bool is_pointer_code(int c) { return in(c, 320, 369) || in(c, 390, 399) || c == 480 || c == 481 || c == 1005; }

}  // namespace host::dxf
