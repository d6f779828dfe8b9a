// The drawing layer's steps that are declared but not built yet: each does
// what the load and the write-back need of a step that is absent (nothing, or
// 0). The commit that builds a step deletes its line here; a line left behind
// defines the function twice and is caught by the layer check
// (tools/check_not_built.sh), since a static library may keep the stub
// without a word.
#include "drawing/blocks/block_relations.h"
#include "drawing/readers/polyline_reader.h"
#include "drawing/write/polyline_writer.h"

namespace kv {

// clang-format off
// drawing/blocks/block_relations.h
std::int32_t constrain_inserts() { return 0; }  // block relations between inserts
// drawing/readers/polyline_reader.h
void load_polyline(const ads_name, const resbuf*, std::int32_t) {}  // the polyline reader
void reset_off_plane_vertex_count() {}                              // the polyline reader
// drawing/write/polyline_writer.h
int write_polyline(ObjectRef) { return 0; }         // the polyline writer
int write_polyline_bulges(ObjectRef) { return 0; }  // the polyline writer
// clang-format on

}  // namespace kv
