// The drawing layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "drawing/blocks/block_relation_handlers.h"
#include "drawing/breaks/break_lines.h"
#include "drawing/drill_points/drill_points.h"
#include "drawing/ends/centre_line_ends.h"
#include "drawing/leaders/leaders.h"
#include "drawing/mtext/multiline_text.h"
#include "drawing/origin/origin_line_planes.h"
#include "drawing/readers/insert_reader.h"
#include "drawing/readers/polyline_reader.h"
#include "drawing/write/insert_writer.h"
#include "drawing/write/polyline_writer.h"

namespace kv {

// clang-format off
// drawing/blocks/block_relation_handlers.h
void run_block_relation_handlers(std::int32_t) {}  // the block relation handlers
// drawing/breaks/break_lines.h
std::int32_t constrain_arcs_to_break_lines() { return 0; }  // arcs at break lines
// drawing/drill_points/drill_points.h
std::int32_t find_drill_points() { return 0; }  // drill points
// drawing/ends/centre_line_ends.h
void constrain_dimension_centers(std::int32_t, const ObjectRef*, std::int32_t, const ObjectRef*) {}  // centre-line ends
// drawing/leaders/leaders.h
void load_leader(const ads_name, const resbuf*, std::int32_t) {}  // the leader reader
int write_leader(std::int32_t) { return 0; }                      // the leader writer
void write_leaders() {}                                           // the leader pass of the final write
std::int32_t constrain_leaders() { return 0; }                    // leaders tied to the model
// drawing/mtext/multiline_text.h
void load_mtext(const ads_name, const resbuf*, std::int32_t) {}  // the multiline text reader
int write_mtext(std::int32_t) { return 0; }                      // the multiline text writer
void write_mtexts() {}                                           // the multiline text pass of the final write
std::int32_t constrain_mtext() { return 0; }                     // annotation attachment of multiline text
// drawing/origin/origin_line_planes.h
std::int32_t constrain_origin_lines() { return 0; }  // origin-line planes and line-to-arc tangent planes
// drawing/readers/insert_reader.h
void load_insert(const ads_name, const resbuf*, std::int32_t) {}  // the block insert reader
void set_block_contents_bylayer(const resbuf*, std::int32_t) {}   // the block insert reader
// drawing/readers/polyline_reader.h
void load_polyline(const ads_name, const resbuf*, std::int32_t) {}  // the polyline reader
void reset_off_plane_vertex_count() {}                              // the polyline reader
// drawing/write/insert_writer.h
int move_insert(ObjectRef) { return 0; }  // the insert writer
// drawing/write/polyline_writer.h
int write_polyline(ObjectRef) { return 0; }         // the polyline writer
int write_polyline_bulges(ObjectRef) { return 0; }  // the polyline writer
// clang-format on

}  // namespace kv
