// The anonymous block that draws a dimension: its lines, arcs, arrowheads
// and text boxes, stored on the dimension's record in world coordinates,
// with the variables that a block drawn the release-12 way shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/entity_table.h"

namespace kv {

// 1 when the record's block (by its name) was found and walked, else 0: a
// bad index, a record that is no dimension, a block missing from the BLOCK
// table or one without entities leave the record without block geometry.
// Every call appends what it reads, so a dimension's block is read once.
int read_dimension_block(std::int32_t index);

// Walks the block from its first entity to its end: block lines, arcs of a
// radius above 0, the first two SOLIDs or INSERTs as the arrowheads, a box
// per TEXT or MTEXT and the POINTs as markers. Then a release-12 block gives
// the record its arrow size, arrow blocks, DIMTFAC and colours; the
// arrowheads of an angular dimension are put in the order of its legs; the
// text lines go to the text classification; and a block found away from
// the definition points is moved onto them.
void read_dimension_block_entities(const ads_name first, std::int32_t index);

// Moves every block line, arc, text box and arrowhead point of the record by
// the reference definition point minus the first marker (group 13 for the
// linear and ordinate types, 16 for angular by two lines, 15 for radius,
// diameter and angular by three points), unless there is no marker or the
// first one lies on one of the seven definition points.
void align_block_to_definition_points(std::int32_t index, const std::vector<Vec3>& markers);

// The box of a text line drawn the release-12 way, from its insertion point
// (corner 0) to its far corner (corner 2) along x and up (unit directions):
// with an alignment point the far corner is insertion + 2 (alignment -
// insertion), without one insertion + height up + characters height x.
TextLineBox plain_text_line_box(Vec3 insertion, std::optional<Vec3> alignment, Vec3 x, Vec3 up, double height,
                                std::size_t characters);
// The box of a multiline dimension text, centred on the text point:
// (decimals + 2) height + 2 gap along x, height + 2 gap along up.
TextLineBox multiline_text_box(Vec3 centre, Vec3 x, Vec3 up, double height, std::int32_t decimals, double gap);

}  // namespace kv
