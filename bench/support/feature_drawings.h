// Generated drawings for the benchmarks: DXF text of an R2000 drawing with
// the given entities, the entity writers, and the part of n dimensioned
// features (plates with a hole, the width and the hole dimensioned) that the
// load and the value change are both timed on.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "host/db/database.h"

namespace kvbench {

inline void add(std::string& s, int code, const std::string& value) {
    s += std::to_string(code);
    s += '\n';
    s += value;
    s += '\n';
}

// An entity of layer 0 with its numeric groups in the order given.
inline void add_entity(std::string& s, const char* type, std::initializer_list<std::pair<int, double>> groups) {
    add(s, 0, type);
    add(s, 8, "0");
    for (const auto& [code, value] : groups) add(s, code, std::to_string(value));
}

inline void add_line(std::string& s, double x0, double y0, double x1, double y1) {
    add_entity(s, "LINE", {{10, x0}, {20, y0}, {11, x1}, {21, y1}});
}

inline void add_arc(std::string& s, double x, double y, double r, double a0, double a1) {
    add_entity(s, "ARC", {{10, x}, {20, y}, {40, r}, {50, a0}, {51, a1}});
}

inline void add_circle(std::string& s, double x, double y, double r) {
    add_entity(s, "CIRCLE", {{10, x}, {20, y}, {40, r}});
}

inline void add_point_groups(std::string& s, int code, double x, double y) {
    add(s, code, std::to_string(x));
    add(s, code + 10, std::to_string(y));
    add(s, code + 20, "0.0");
}

// A linear dimension of the segment (x0, y) to (x1, y), its line below it;
// the host draws its block when the drawing is read.
inline void add_width_dimension(std::string& s, double x0, double x1, double y) {
    add(s, 0, "DIMENSION");
    add(s, 8, "0");
    add_point_groups(s, 10, x1, y - 3);
    add_point_groups(s, 11, (x0 + x1) / 2, y - 3);
    add(s, 70, "32");
    add(s, 1, "");
    add_point_groups(s, 13, x0, y);
    add_point_groups(s, 14, x1, y);
    add(s, 50, "0.0");
}

// A diameter dimension of the circle about (x, y) of radius r.
inline void add_diameter_dimension(std::string& s, double x, double y, double r) {
    add(s, 0, "DIMENSION");
    add(s, 8, "0");
    add_point_groups(s, 10, x - r, y);
    add_point_groups(s, 11, x + r + 1, y + 1);
    add(s, 70, "35");
    add(s, 1, "");
    add_point_groups(s, 15, x + r, y);
    add(s, 40, "1.0");
}

// An empty R2000 drawing with the given entities.
inline std::string with_entities(const std::string& ents) {
    std::string text = host::Database::create_empty("AC1015")->to_bytes();
    const std::string marker = "ENTITIES\n  0\nENDSEC\n";
    text.replace(text.find(marker), marker.size(), "ENTITIES\n" + ents + "  0\nENDSEC\n");
    return text;
}

// The features of features_drawing stand on a square grid of this many
// units a side per feature; each plate is 10 by 10 with its lower left
// corner on the grid point, its hole of radius 2 in its middle.
inline constexpr double kFeaturePitch = 20.0;

// The side of the square grid of n features.
inline int feature_grid_side(int n) {
    int side = 1;
    while (side * side < n) ++side;
    return side;
}

// The entities of one feature: four lines, a circle, two dimensions.
inline constexpr int kFeatureEntities = 7;

// One feature with its lower left corner at (x, y): a plate w wide and 10
// high, a hole of radius r about (x + 5, y + 5), the plate's width and the
// hole's diameter dimensioned.
inline void add_feature(std::string& s, double x, double y, double w, double r) {
    add_line(s, x, y, x + w, y);
    add_line(s, x + w, y, x + w, y + 10);
    add_line(s, x + w, y + 10, x, y + 10);
    add_line(s, x, y + 10, x, y);
    add_circle(s, x + 5, y + 5, r);
    add_width_dimension(s, x, x + w, y);
    add_diameter_dimension(s, x + 5, y + 5, r);
}

// An R2000 drawing of n dimensioned features on a square grid of 20 by 20
// cells: a plate of 10 by 10 with a hole of radius 2 in its middle, its
// width and its hole dimensioned (seven entities a feature).
inline std::string features_drawing(int n) {
    std::string ents;
    const int side = feature_grid_side(n);
    for (int f = 0; f < n; ++f) add_feature(ents, kFeaturePitch * (f % side), kFeaturePitch * (f / side), 10, 2);
    return with_entities(ents);
}

// The features of features_drawing with sizes of their own: the plate of
// feature f (0-based) is 10 + 0.0001 (f + 1) wide and its hole 4 + 0.0001
// (f + 1) across, sizes the dimensions show exactly with four decimals. Up
// to 10,000 features no two widths and no two diameters are equal (nor is a
// width double a diameter), so the load links none of them.
// A plate's right side is a plane of its own, so its width moves that plate;
// a hole's diameter moves that hole. The grid, the hole's centre and the
// dimensions' places are those of features_drawing.
inline std::string distinct_features_drawing(int n) {
    std::string ents;
    const int side = feature_grid_side(n);
    for (int f = 0; f < n; ++f) {
        const double x = kFeaturePitch * (f % side);
        const double y = kFeaturePitch * (f / side);
        add_feature(ents, x, y, 10.0 + 0.0001 * (f + 1), 0.5 * (4.0 + 0.0001 * (f + 1)));
    }
    return with_entities(ents);
}

}  // namespace kvbench
