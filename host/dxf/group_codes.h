// What kind of value each DXF group code carries. The tag reader, the binary
// writer and the result-buffer conversion all decide types here, so a code
// is never read as one type and written as another.
#pragma once

namespace host::dxf {

enum class ValueKind { String, Double, Int16, Int32, Int64, Bool, Binary, Handle };

ValueKind value_kind(int code);

// First code of a point (x); its y and z follow at +10 and +20.
bool is_point_code(int code);

// Codes whose value is a hexadecimal handle pointing at another object.
bool is_pointer_code(int code);

// Codes that can appear in a DXF file at all.
inline bool is_valid_code(int code) { return code >= 0 && code <= 1071; }

}  // namespace host::dxf
