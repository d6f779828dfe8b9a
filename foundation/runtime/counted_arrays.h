// Counted arrays: short lists whose length is learnt while collecting, held by
// the caller as a pointer and a count. Elements sit at 1..count (slot 0 is
// allocated and unused), each append grows the block by exactly one element
// through the memory manager, and a failed append changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads_types.h"
#include "foundation/geometry/vectors.h"

namespace kv {

struct SixDoubles {
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

inline constexpr std::size_t kShortNameChars = 32;
struct ShortName {
    char text[kShortNameChars + 1] = {};
};

void append_int_alt(int value, int*& array, std::int32_t& count);
void append_int(int value, int*& array, std::int32_t& count);
void append_ads_name(const ads_name name, ads_name*& array, std::int32_t& count);
void append_point(Vec3 point, Vec3*& array, std::int32_t& count);
// The text frames' list of directions; released by its owner with the
// point array's release id.
void append_point_alt(Vec3 point, Vec3*& array, std::int32_t& count);
void append_six_doubles(const SixDoubles& record, SixDoubles*& array, std::int32_t& count);
// A name of up to 32 characters in a slot of its own; a longer name is cut
// to the slot.
void append_short_name(std::string_view name, ShortName*& array, std::int32_t& count);

// Each releases a non-null block and nulls the pointer; the count is the
// caller's to reset.
void free_int_array_alt(int*& array);
void free_int_array(int*& array);
void free_ads_name_array(ads_name*& array);
void free_point_array(Vec3*& array);
void free_six_double_array(SixDoubles*& array);
void free_short_name_array(ShortName*& array);

// The first index 1..count whose element is exactly parallel (same or
// opposite) to the direction; 0 when none is.
int find_point_in_array(Vec3 direction, const Vec3* array, std::int32_t count);

}  // namespace kv
