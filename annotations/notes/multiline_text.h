// Multiline text and annotation attachment: the reader, the writer of one
// text, the pass of the final write, and the load step that ties texts and
// tolerance frames to the model (the number of constraints made). A note
// follows its owner (a dimension, the leader it sits at, the note it is
// stacked on, or an edge of the part) and moves rigidly with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "annotations/notes/note_search.h"
#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/entity_table.h"
#include "model/refs/object_ref.h"

namespace kv {

void load_mtext(const ads_name entity, const resbuf* list, std::int32_t index);
int write_mtext(std::int32_t index);
void write_mtexts();
std::int32_t constrain_mtext();
std::int32_t constrain_mtext_by(NoteWalk walk);

// The number of changed multiline texts written; 0 before release 13 or
// without multiline text records.
std::int32_t write_changed_mtexts();
// The lines of a text and the length of its longest line: every backslash
// starts a new line and hides the character after it.
void count_mtext_lines(std::string_view text, std::int32_t* longest, std::int32_t* lines);
// What multiline texts and tolerance frames share: how far an annotation has moved with its owner since it
// was read (a POINT's own move, or its dimension's anchor shift); its
// insertion point and the four corners of its first text box moved by
// that (1, or 0 without a box and nothing written); and the moved box drawn
// as temporary vectors, with the insertion point marked at KVERROR below 0.
Vec3 annotation_displacement(std::int32_t index);
int annotation_frame_points(const EntityRecord& r, Vec3 displacement, Vec3 points[5]);
void draw_annotation_frame(const Vec3 points[5]);
// The insertion point and the four corners of the text box, moved with the
// record's owner; 1 for a multiline text record with a box, else 0 and
// nothing written.
int mtext_frame_points(std::int32_t index, Vec3 points[5]);
// Draws the moved box as temporary vectors in the current colour.
void draw_mtext_frame(std::int32_t index);
// The first other multiline text or tolerance record that has an owner and
// whose frame overlaps or touches this one's; -1 when none.
std::int32_t find_overlapping_text(std::int32_t index);
// The object of the first line, arc, circle, ellipse or construction-line
// record whose saved curve passes through the point; null when none.
ObjectRef curve_under_text_corner(Vec3 point);

}  // namespace kv
