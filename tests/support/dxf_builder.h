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

// A saved drawing without the value of $HANDSEED: handles handed out and
// taken back by an undo are not handed out again.
std::string without_handseed(const std::string& dxf);

// A number as the helpers below write it into a group value.
std::string number(double value);

// Entities in the XY plane; an empty handle leaves group 5 out.
Groups line(const char* handle, const char* layer, double x0, double y0, double x1, double y1);
Groups circle(const char* handle, const char* layer, double x, double y, double radius);

}  // namespace kvtest
