// The database-class view: the few places where a module opens a drawing
// object directly instead of going through group lists. Answers RTNORM, or
// RTERROR for a bad name / wrong class, RTREJ for an entity on a locked layer.
#pragma once

#include "ads_types.h"

enum class DbEntityClass {
    Other,
    Line,
    Arc,
    Circle,
    LwPolyline,     // lightweight polyline
    Polyline2d,     // POLYLINE without the 3D / mesh flags
    Polyline3d,     // POLYLINE with flag 8
    BlockReference  // INSERT
};

int db_entity_class(const ads_name ent, DbEntityClass* result);

// Lightweight polylines: number of vertices, and one vertex (0-based) in
// world coordinates with the bulge of the segment that starts at it.
int db_lwpolyline_vertex_count(const ads_name ent, int* count);
int db_lwpolyline_vertex(const ads_name ent, int index, ads_point world, ads_real* bulge);
// All vertices of a lightweight polyline in one pass, in world coordinates:
// *count receives the number of vertices, and the first min(count, capacity)
// of them go into world (which may be null when capacity is 0).
int db_lwpolyline_vertices(const ads_name ent, ads_point* world, int capacity, int* count);

// Moves an entity, with its vertices or attributes and SEQEND, to a layer
// (which must exist).
int db_set_layer(const ads_name ent, const char* layer);
