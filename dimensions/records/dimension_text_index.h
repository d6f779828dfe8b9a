// The walks that find the dimension of a text frame or of a point, each
// split into the test of one record (shared by the walk over all records
// and the indexed one) and the indexed walk over the records near the frame
// or the point.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// The loop gates of the walks over dimension records: one per record, one
// per frame corner tested against a record's block lines.
inline constexpr std::int32_t kDimensionRecordSite = 3111;
inline constexpr std::int32_t kDimensionCornerSite = 3112;

enum class DimensionTextStep { next, found, stop };

// The test of record i in the walk of find_dimension_for_text, with its
// loop gates: found (and *sub_code set), next, or stop on a user break.
DimensionTextStep test_dimension_for_text(std::int32_t i, std::int32_t text_index, std::int32_t* sub_code);

// The walk of find_dimension_for_text over the filed records: false when
// nothing is filed or the filing cannot answer for this text (the caller
// walks all records then), else true with the answer in *found.
bool find_dimension_for_text_indexed(std::int32_t text_index, std::int32_t* sub_code, std::int32_t* found);

// The test of record i in the walk of find_dimension_at_point, with its
// loop gates: found (and *sub_code set), next, or stop on a user break.
DimensionTextStep test_dimension_at_point(std::int32_t i, Vec3 point, std::int32_t* sub_code);

// The walk of find_dimension_at_point over the filed records: false when
// nothing is filed or the filing cannot answer (the caller walks all
// records then), else true with the answer in *found.
bool find_dimension_at_point_indexed(Vec3 point, std::int32_t* sub_code, std::int32_t* found);

}  // namespace kv
