// The DIMENSION reader: one dimension entity into its record. It takes the
// text marks, the block name, the style and its overrides, the seven
// definition points in world coordinates, the normal, colour and layer and
// the PLANE the dimension lies in; checks that the dimension lies in the
// current UCS XY plane; reads its block; and hands the record to the reader
// of its type, which measures it. A dimension the model cannot take is
// refused (its record's kind becomes EMPTY and the dispatch drops it), and
// counted by its reason.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"

namespace kv {

// Reads the entity's group list (from its type group on, with its extended
// data) into the record at index.
void load_dimension_entity(const ads_name entity, const resbuf* list, std::int32_t index);

// The angular branch of the reader: an angular dimension whose legs are
// parallel (or whose lines do not meet) is marked deleted. The normal is
// not used.
void check_angular_dimension(std::int32_t index, Vec3 normal);

// The marks the text of group 1 gives the record: a text of its own without
// "<>" keeps the dimension out of dimensioning; "(<>)" marks a reference
// dimension, "<<>>" a proportional one.
void read_dimension_text_marks(std::int32_t index, std::string_view text);

// The positional tests of those marks: a "(" before the first "<>" and a
// ")" after it; a "<" before the first "<>" and a ">" beyond the ">" of the
// "<>" itself. A text without "<>" carries neither.
bool has_reference_mark(std::string_view text);
bool has_proportional_mark(std::string_view text);

// The dimensions read since the counts were last reset, and those refused,
// by reason.
struct DimensionReadCounts {
    std::int32_t read = 0;           // taken into their records
    std::int32_t off_plane = 0;      // a point off the current UCS XY plane
    std::int32_t unsupported = 0;    // a type the model does not take
    std::int32_t damaged = 0;        // a group of the wrong kind, or a point the type needs is absent
    std::int32_t parallel_legs = 0;  // an angular dimension whose legs do not meet
};
const DimensionReadCounts& dimension_read_counts();
void reset_dimension_read_counts();

}  // namespace kv
