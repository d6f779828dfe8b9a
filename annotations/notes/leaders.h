// Leaders: the reader, the writer of one leader, the pass of the final
// write, and the load step that ties leaders to the model (the number of
// constraints made). A leader gets no geometry of its own: it follows the
// dimension or the point its arrow lands on and moves rigidly with it.
#pragma once

#include <cstdint>

#include "annotations/notes/note_search.h"
#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/refs/object_ref.h"

namespace kv {

void load_leader(const ads_name entity, const resbuf* list, std::int32_t index);
int write_leader(std::int32_t index);
void write_leaders();
std::int32_t constrain_leaders();
std::int32_t constrain_leaders_by(NoteWalk walk);

// The number of changed leaders written; 0 before release 13 or without
// leader records.
std::int32_t write_changed_leaders();
// Segment k of a leader moved by the leader's displacement; 1 when
// 0 <= k < segment count, else 0 with p and q untouched.
int leader_segment(std::int32_t index, std::int32_t k, Vec3* p, Vec3* q);
// Draws the leader's segments as temporary vectors in the current colour.
void draw_leader(std::int32_t index);
// The first leader whose (moved) last vertex lies within its capture
// distance of the point; -1 when none.
std::int32_t leader_near_point(Vec3 point);
// The first leader whose (moved) last vertex lies in the text's frame; -1
// when none.
std::int32_t leader_at_text(std::int32_t text_index);
// The object of the first line, arc, circle, ellipse or construction-line
// record on whose saved curve the POINT's saved position lies; null when
// none.
ObjectRef curve_under_leader_point(ObjectRef point);

// The owner an annotation record is attached to: the dimension's record
// index and the sub-code of the hit.
std::int32_t annotation_owner(std::int32_t index);
void set_annotation_owner(std::int32_t index, ObjectRef object, std::int32_t dimension, std::int32_t code);

}  // namespace kv
