// The plan-view outline of an entity for graphical selection: the vectors
// and filled areas it shows on the screen, in world XY, used by window,
// crossing and point picks. An entity the screen does not show (on a layer
// that is off or frozen) has an empty outline.
#pragma once

#include "host/db/database.h"

#include <array>
#include <vector>

namespace host {

using Pt2 = std::array<double, 2>;
using Outline = std::vector<std::vector<Pt2>>;  // each part an open polyline (a lone point allowed)

Outline entity_outline(const Database& db, ObjectId id);

struct Box {
    double x0, y0, x1, y1;  // normalised: x0 <= x1, y0 <= y1
};
Box make_box(Pt2 a, Pt2 b);

// Window: every part of the outline inside the box. Crossing: inside or
// touching it. Both false for an empty outline.
bool outline_inside(const Outline& o, const Box& b);
bool outline_crosses(const Outline& o, const Box& b);
// Least distance from p to the outline (infinity when empty).
double outline_distance(const Outline& o, Pt2 p);

// Least distance from p to the entity as the screen shows it (infinity when
// it is not shown). A circle or arc that lies in a plane parallel to the
// world XY plane is measured on the true curve, not on the polygon it is
// drawn with, so a pick finds it anywhere along its outline however large.
double entity_distance(const Database& db, ObjectId id, Pt2 p);
// entity_distance where it is at most `limit`; beyond it, some distance
// above the limit. What each entity shows is kept as its box while the
// entity, the drawing's settings and the blocks it shows stay as they
// were, so that a pick draws only the entities whose box comes within the
// limit of the point.
double entity_distance_within(const Database& db, ObjectId id, Pt2 p, double limit);
// The entities of the drawing's list that entity_distance_within may find
// within `radius` of p, in the list's order: those whose shown box comes
// that near, and those whose box is not kept (drawn at every look). The
// boxes are kept in a grid the drawing's changes keep up to date.
std::vector<ObjectId> entities_near(const Database& db, Pt2 p, double radius);

}  // namespace host
