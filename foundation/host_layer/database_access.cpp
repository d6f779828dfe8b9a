// The database-class view of the host, one lookup per operation.
#include "foundation/host_layer/database_access.h"

#include <algorithm>
#include <memory>

#include "host/include/ads_output.h"
#include "host/include/db_view.h"

namespace kv {

// Reads lightweight polylines, moves entities between layers and prints the class part of a
// listing, passing the entity name to the host on each call and keeping no state between calls.
// The single-vertex read checks class and index before it asks for coordinates, and the vertex
// table is printed through it. The bulk read goes to the host directly and sizes its buffer first.
int get_polyline_vertex(const ads_name entity, int index, ads_point out) {
    DbEntityClass kind = DbEntityClass::Other;
    if (db_entity_class(entity, &kind) != RTNORM || kind != DbEntityClass::LwPolyline) return 0;
    int count = 0;
    if (db_lwpolyline_vertex_count(entity, &count) != RTNORM || index < 0 || index >= count) return 0;
    // Read into a local first, so out keeps its old contents on every path that returns 0.
    ads_point vertex = {0.0, 0.0, 0.0};
    if (db_lwpolyline_vertex(entity, index, vertex, nullptr) != RTNORM) return 0;
    for (int i = 0; i < 3; ++i) out[i] = vertex[i];
    return 1;
}

std::vector<Vec3> get_polyline_vertices(const ads_name entity) {
    int count = 0;
    // A null buffer with capacity 0 only asks for the count; the second call then fills a buffer
    // of that size.
    if (db_lwpolyline_vertices(entity, nullptr, 0, &count) != RTNORM || count <= 0) return {};
    const auto world = std::make_unique<ads_point[]>(static_cast<std::size_t>(count));
    int filled = 0;
    if (db_lwpolyline_vertices(entity, world.get(), count, &filled) != RTNORM) return {};
    std::vector<Vec3> out;
    // The smaller of the two counts bounds the copy: with room for 5 and 3 filled, 3 vertices come
    // back.
    out.reserve(static_cast<std::size_t>(std::min(count, filled)));
    for (int i = 0; i < std::min(count, filled); ++i) out.push_back(Vec3{world[i][0], world[i][1], world[i][2]});
    return out;
}

int set_entity_layer(const ads_name entity, const char* layer) { return db_set_layer(entity, layer) == RTNORM ? 1 : 0; }

void print_polyline(const ads_name entity) {
    int count = 0;
    if (db_lwpolyline_vertex_count(entity, &count) != RTNORM) return;
    ads_printf("AcDbPolyline: n_pts: %d [0]%ld [1]%ld \n", count, static_cast<long>(entity[0]),
               static_cast<long>(entity[1]));
    for (int i = 0; i < count; ++i) {
        double bulge = 0.0;
        ads_point vertex = {0.0, 0.0, 0.0};
        // Bulge and coordinates come from separate calls. A vertex that fails either is left out,
        // and the printed numbers still follow the polyline's own indexes, so a gap shows which
        // one it was.
        if (db_lwpolyline_vertex(entity, i, nullptr, &bulge) != RTNORM) continue;
        if (get_polyline_vertex(entity, i, vertex) == 0) continue;
        ads_printf("%3d :bulge %10.5lf :x %10.5lf y %10.5lf z%10.5lf\n", i, bulge, vertex[0], vertex[1], vertex[2]);
    }
}

void print_entity_class(const ads_name entity) {
    DbEntityClass kind = DbEntityClass::Other;
    if (db_entity_class(entity, &kind) != RTNORM) {
        ads_printf("AcDbNull\n");
        return;
    }
    switch (kind) {
        case DbEntityClass::Line: ads_printf("AcDbLine\n"); break;
        case DbEntityClass::Arc: ads_printf("AcDbArc\n"); break;
        case DbEntityClass::Circle: ads_printf("AcDbCircle\n"); break;
        // The vertex table, with its own AcDbPolyline heading, takes the place of a class line
        // here.
        case DbEntityClass::LwPolyline: print_polyline(entity); break;
        case DbEntityClass::Polyline3d: ads_printf("AcDb3dPolyline\n"); break;
        case DbEntityClass::Polyline2d: ads_printf("AcDb2dPolyline\n"); break;
        case DbEntityClass::BlockReference: ads_printf("AcDbBlockReference\n"); break;
        case DbEntityClass::Other: ads_printf("AcDb unknown entity type\n"); break;
    }
}

}  // namespace kv
