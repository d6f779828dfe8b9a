// DXF text from (code, value) groups for the tests' small drawings.
#include "tests/support/dxf_builder.h"

#include <charconv>
#include <iterator>

#include <sstream>

namespace kvtest {

// Each group ends in its own newline, so successive calls join without a separator: {0, "SECTION"}
// becomes "0\nSECTION\n". An empty value still writes its line, which keeps codes and values
// paired.
void append_groups(std::string& out, const Groups& groups) {
    for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
}

std::string dxf_text(const Groups& groups) {
    std::string out;
    append_groups(out, groups);
    return out;
}

std::string entities_drawing(const std::vector<Groups>& entities) {
    std::string out;
    append_entities_section(out, entities);
    return out;
}

// The seed is written as the text given, and the pointer must not be null because it becomes a
// std::string.
void append_r12_header(std::string& out, const char* handseed) {
    append_groups(out, {{0, "SECTION"},
                        {2, "HEADER"},
                        {9, "$ACADVER"},
                        {1, "AC1009"},
                        {9, "$HANDSEED"},
                        {5, handseed},
                        {0, "ENDSEC"}});
}

// Nothing is added around an element, so each must carry its own BLOCK and ENDBLK groups.
void append_blocks_section(std::string& out, const std::vector<Groups>& blocks) {
    append_groups(out, {{0, "SECTION"}, {2, "BLOCKS"}});
    for (const auto& b : blocks) append_groups(out, b);
    append_groups(out, {{0, "ENDSEC"}});
}

// Ends with EOF as well as ENDSEC, so the header, tables and blocks must be appended before this
// call and nothing after it.
void append_entities_section(std::string& out, const std::vector<Groups>& entities) {
    append_groups(out, {{0, "SECTION"}, {2, "ENTITIES"}});
    for (const auto& e : entities) append_groups(out, e);
    append_groups(out, {{0, "ENDSEC"}, {0, "EOF"}});
}

Groups continuous_linetype() {
    return {{0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid line"}, {72, "65"}, {73, "0"}, {40, "0.0"}};
}

// The groups depend on each other: 73 counts the two 49 elements, a negative 49 is a gap, and 40
// is the pattern length, 1.25 + 0.75 = 2.0. Change them together.
Groups center_linetype() {
    return {{0, "LTYPE"}, {2, "CENTER"}, {70, "0"},    {3, "Center"}, {72, "65"},
            {73, "2"},    {40, "2.0"},   {49, "1.25"}, {49, "-0.75"}};
}

// Names CONTINUOUS in group 6, so a drawing that uses this record also needs continuous_linetype()
// in its LTYPE table.
Groups layer_zero() { return {{0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}}; }

std::string drawing_with_centre_lines(const std::vector<Groups>& entities) {
    std::string out;
    append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    // Group 70 gives the number of records that follow, here the two linetypes; keep it in step
    // when adding one.
    append_groups(out, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "2"}});
    append_groups(out, continuous_linetype());
    append_groups(out, center_linetype());
    append_groups(out, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
    append_groups(out, layer_zero());
    append_groups(out, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    append_entities_section(out, entities);
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 10.0 gives "10" and 0.1 gives "0.1". It adds no terminating null, so the
// string is built from the returned end pointer.
std::string number(double value) {
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return std::string(text, end);
}

// Keeps the $HANDSEED line itself and drops the two lines after it, the group code and the value.
// Every line kept is written with a newline, even a last line that had none.
std::string without_handseed(const std::string& dxf) {
    std::istringstream in(dxf);
    std::string out, line;
    int skip = 0;
    while (std::getline(in, line)) {
        if (skip > 0) {
            --skip;
            continue;
        }
        // A drawing with CR LF line ends keeps its CR on the line.
        const bool cr = !line.empty() && line.back() == '\r';
        // The CR is left out of the comparison only: "$HANDSEED\r" has 10 characters, of which the
        // first 9 are compared.
        if (line.compare(0, line.size() - (cr ? 1 : 0), "$HANDSEED") == 0) skip = 2;
        out += line + "\n";
    }
    return out;
}

namespace {

// Starts an entity with its type, handle and layer; the callers append the geometry. The handle is
// dereferenced to test for empty, so pass "" and not null.
Groups entity_head(const char* type, const char* handle, const char* layer) {
    Groups g{{0, type}};
    if (*handle != '\0') g.emplace_back(5, handle);
    g.emplace_back(8, layer);
    return g;
}

}  // namespace

Groups line(const char* handle, const char* layer, double x0, double y0, double x1, double y1) {
    Groups g = entity_head("LINE", handle, layer);
    g.insert(g.end(),
             {{10, number(x0)}, {20, number(y0)}, {30, "0.0"}, {11, number(x1)}, {21, number(y1)}, {31, "0.0"}});
    return g;
}

Groups circle(const char* handle, const char* layer, double x, double y, double radius) {
    Groups g = entity_head("CIRCLE", handle, layer);
    g.insert(g.end(), {{10, number(x)}, {20, number(y)}, {30, "0.0"}, {40, number(radius)}});
    return g;
}

Groups arc(const char* handle, const char* layer, double x, double y, double radius, double start, double end) {
    Groups g = entity_head("ARC", handle, layer);
    g.insert(
        g.end(),
        {{10, number(x)}, {20, number(y)}, {30, "0.0"}, {40, number(radius)}, {50, number(start)}, {51, number(end)}});
    return g;
}

// Group 11 is the end of the major axis relative to the centre, and group 40 the minor to major
// ratio: major 4 with ratio 0.5 gives a half-width of 4 and a half-height of 2. The parameters
// bypass number(), so a test controls their exact digits.
Groups ellipse(const char* handle, const char* layer, double x, double y, double major, double ratio,
               const std::string& start, const std::string& end) {
    Groups g = entity_head("ELLIPSE", handle, layer);
    g.insert(g.end(), {{10, number(x)},
                       {20, number(y)},
                       {30, "0.0"},
                       {11, number(major)},
                       {21, "0.0"},
                       {31, "0.0"},
                       {40, number(ratio)},
                       {41, start},
                       {42, end}});
    return g;
}

// Groups 11 and 21 hold a direction here, not a second point as in line(), and are written without
// being normalised.
Groups infinite_line(const char* type, const char* handle, const char* layer, double x, double y, double dx,
                     double dy) {
    Groups g = entity_head(type, handle, layer);
    g.insert(g.end(), {{10, number(x)}, {20, number(y)}, {30, "0.0"}, {11, number(dx)}, {21, number(dy)}, {31, "0.0"}});
    return g;
}

// Code 13 gives the groups 13, 23 and 33.
Groups point_groups(int code, double x, double y) {
    return {{code, number(x)}, {code + 10, number(y)}, {code + 20, "0"}};
}

// Points keep the order given, and the extra groups come last, after the type and the empty text.
Groups dimension(int type, const std::vector<std::pair<int, std::pair<double, double>>>& points, const Groups& more) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] : points) {
        const Groups pg = point_groups(code, p.first, p.second);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.push_back({70, std::to_string(type)});
    g.push_back({1, ""});
    g.insert(g.end(), more.begin(), more.end());
    return g;
}

std::string part_drawing(const std::vector<Groups>& entities) {
    std::string out;
    append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    append_entities_section(out, entities);
    return out;
}

// The layer may name only CONTINUOUS if its linetype is to have a record in this drawing.
std::string drawing_with_layer(const Groups& layer, const std::vector<Groups>& entities) {
    std::string out;
    append_groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    append_groups(out, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}});
    append_groups(out, continuous_linetype());
    append_groups(out, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
    append_groups(out, layer_zero());
    // Opens the second record, since the caller's groups start at group 2. With layer 0 it makes
    // up the count of 2 above.
    append_groups(out, {{0, "LAYER"}});
    append_groups(out, layer);
    append_groups(out, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    append_entities_section(out, entities);
    return out;
}

}  // namespace kvtest
