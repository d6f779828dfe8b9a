// Small drawings for tests, written as DXF text from (code, value) groups,
// with a few entity helpers. The host reads them like any other drawing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kvtest {

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

// Appends the groups as DXF text: the code on one line, the value on the next.
void append_groups(std::string& out, const Groups& groups);
std::string dxf_text(const Groups& groups);

// A drawing of an ENTITIES section only, each entity a group list starting
// with 0 TYPE; the host fills in the tables and header a drawing needs.
std::string entities_drawing(const std::vector<Groups>& entities);

// The HEADER section of a release-12 drawing whose next handle is handseed.
void append_r12_header(std::string& out, const char* handseed);
// The BLOCKS section of the definitions, each a run of BLOCK, its entities
// and ENDBLK.
void append_blocks_section(std::string& out, const std::vector<Groups>& blocks);
// The ENTITIES section and the end of the file.
void append_entities_section(std::string& out, const std::vector<Groups>& entities);

// The table records of the linetype CONTINUOUS and of layer 0 (colour 7,
// linetype CONTINUOUS).
Groups continuous_linetype();
// CENTER: a dash of 1.25 and a gap of 0.75.
Groups center_linetype();
Groups layer_zero();
// A release-2000 drawing of the entities whose linetype table holds
// CONTINUOUS and CENTER, with layer 0.
std::string drawing_with_centre_lines(const std::vector<Groups>& entities);

// A saved drawing without the value of $HANDSEED: handles handed out and
// taken back by an undo are not handed out again.
std::string without_handseed(const std::string& dxf);

// A number as the helpers below write it into a group value.
std::string number(double value);

// Entities in the XY plane; an empty handle leaves group 5 out.
Groups line(const char* handle, const char* layer, double x0, double y0, double x1, double y1);
Groups circle(const char* handle, const char* layer, double x, double y, double radius);
// An arc from start to end degrees counterclockwise.
Groups arc(const char* handle, const char* layer, double x, double y, double radius, double start, double end);
// An ellipse whose major axis runs along X, its start and end parameters
// (radians) given as the text to write.
Groups ellipse(const char* handle, const char* layer, double x, double y, double major, double ratio,
               const std::string& start, const std::string& end);
// An XLINE or a RAY through (x, y) along (dx, dy).
Groups infinite_line(const char* type, const char* handle, const char* layer, double x, double y, double dx, double dy);

// The point (x, y, 0) as groups code, code + 10 and code + 20.
Groups point_groups(int code, double x, double y);
// A DIMENSION on layer 0 of the type (group 70) with the points given by
// their group codes, an empty text and the further groups.
Groups dimension(int type, const std::vector<std::pair<int, std::pair<double, double>>>& points,
                 const Groups& more = {});
// A drawing of an R2000 header and the entities.
std::string part_drawing(const std::vector<Groups>& entities);
// A drawing of an R2000 header, the linetype CONTINUOUS, the layers 0 and
// the one given (its LAYER groups from group 2 on) and the entities.
std::string drawing_with_layer(const Groups& layer, const std::vector<Groups>& entities);

}  // namespace kvtest
