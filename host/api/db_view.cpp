// The database-class view over the current drawing.
#include "db_view.h"

#include "ads.h"
#include "host/api/api_edge.h"
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "host/geom/frame.h"

using namespace host;

namespace {

// Answers queries about entities of the current drawing straight from their group lists, and moves
// an entity to another layer. Each body first turns the ads_name into a live entity, and a null
// name, an erased object or a non-entity ends in RTERROR with the outputs untouched. The polyline
// readers take each group 10 as the start of a vertex and stop at the first 1001, where extended
// data begins. The exported functions only pass their arguments through the API edge.
const DbObject* live_entity(Database& db, const ads_name ent, ObjectId& id) {
    if (!ent) return nullptr;
    id = db.from_name(ent);
    const DbObject* o = db.object(id);
    if (!o || o->erased || o->kind != ObjectKind::Entity) return nullptr;
    return o;
}

}  // namespace

static int entity_class_body(const ads_name ent, DbEntityClass* result) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !result) return RTERROR;
    const std::string& t = o->tags[0].value;
    DbEntityClass c = DbEntityClass::Other;
    if (t == "LINE")
        c = DbEntityClass::Line;
    else if (t == "ARC")
        c = DbEntityClass::Arc;
    else if (t == "CIRCLE")
        c = DbEntityClass::Circle;
    else if (t == "LWPOLYLINE")
        c = DbEntityClass::LwPolyline;
    else if (t == "INSERT")
        c = DbEntityClass::BlockReference;
    else if (t == "POLYLINE") {
        auto flags = static_cast<int>(dxf::real_or(o->tags, 70, 0));
        // The mesh bits are tested first, so they win over the 3D bit: 8 gives Polyline3d, 24 (8
        // and 16) gives Other, and 0 or a missing group 70 gives Polyline2d.
        if (flags & (16 | 64))
            c = DbEntityClass::Other;  // meshes
        else
            c = (flags & 8) ? DbEntityClass::Polyline3d : DbEntityClass::Polyline2d;
    }
    *result = c;
    return RTNORM;
}
int db_entity_class(const ads_name ent, DbEntityClass* result) { return at_api_edge(entity_class_body, ent, result); }

// The count comes from the group 10s themselves, not from any stored total, so it agrees with the
// indexes vertex_body accepts.
static int vertex_count_body(const ads_name ent, int* count) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !count || o->tags[0].value != "LWPOLYLINE") return RTERROR;
    int n = 0;
    for (const auto& t : o->tags)
        if (t.code == 1001)
            break;
        else if (t.code == 10)
            ++n;
    *count = n;
    return RTNORM;
}
int db_lwpolyline_vertex_count(const ads_name ent, int* count) { return at_api_edge(vertex_count_body, ent, count); }

// Finds one vertex by its zero-based index. For index 1 the first group 10 makes seen 0, the
// second makes it 1 and is read, and the third ends the walk. An index past the last vertex gives
// RTERROR; either output may be null when not wanted.
static int vertex_body(const ads_name ent, int index, ads_point world, ads_real* bulge) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || o->tags[0].value != "LWPOLYLINE" || index < 0) return RTERROR;
    const auto& tags = o->tags;
    int seen = -1;
    double x = 0, y = 0, b = 0;
    bool found = false;
    for (std::size_t i = 0; i < tags.size() && tags[i].code != 1001; ++i) {
        if (tags[i].code == 10) {
            // Without this stop the next vertex's 20 and 42 would overwrite the values just read.
            if (found) break;
            if (++seen == index) {
                found = true;
                dxf::parse_double(tags[i].value, x);
            }
        } else if (found && tags[i].code == 20) {
            dxf::parse_double(tags[i].value, y);
        } else if (found && tags[i].code == 42) {
            dxf::parse_double(tags[i].value, b);
        }
    }
    if (!found) return RTERROR;
    // The groups hold x and y in the entity's own plane; group 38 supplies z, or 0 when absent,
    // before the frame turns the point to world.
    if (world) ocs_frame(dxf::extrusion(tags)).to_world({x, y, dxf::real_or(tags, 38, 0)}).copy_to(world);
    if (bulge) *bulge = b;
    return RTNORM;
}
int db_lwpolyline_vertex(const ads_name ent, int index, ads_point world, ads_real* bulge) {
    return at_api_edge(vertex_body, ent, index, world, bulge);
}

// Fills at most capacity points but reports the full count: with 5 vertices and room for 3, three
// are written and count is 5. A capacity of 0 with a null array therefore just asks for the size
// needed.
static int vertices_body(const ads_name ent, ads_point* world, int capacity, int* count) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !count || capacity < 0 || (capacity > 0 && !world) || o->tags[0].value != "LWPOLYLINE") return RTERROR;
    const auto& tags = o->tags;
    // The frame and the elevation are the same for every vertex: looked up
    // once, so the whole walk stays linear in the number of groups.
    const Frame frame = ocs_frame(dxf::extrusion(tags));
    const double elevation = dxf::real_or(tags, 38, 0);
    int n = 0;
    double x = 0, y = 0;
    const auto put = [&] {
        if (n < capacity) frame.to_world({x, y, elevation}).copy_to(world[n]);
        ++n;
    };
    // A vertex's y follows its group 10, so a vertex is put out only when the next one starts or
    // the walk ends.
    bool open_vertex = false;
    for (std::size_t i = 0; i < tags.size() && tags[i].code != 1001; ++i) {
        if (tags[i].code == 10) {
            if (open_vertex) put();
            open_vertex = true;
            // Cleared so that a vertex without a group 20 does not inherit the previous y.
            x = y = 0;
            dxf::parse_double(tags[i].value, x);
        } else if (open_vertex && tags[i].code == 20) {
            dxf::parse_double(tags[i].value, y);
        }
    }
    if (open_vertex) put();
    *count = n;
    return RTNORM;
}
int db_lwpolyline_vertices(const ads_name ent, ads_point* world, int capacity, int* count) {
    return at_api_edge(vertices_body, ent, world, capacity, count);
}

// The layer must already be in the table; none is made here. An unknown layer is RTERROR even for
// an entity on a locked layer, as RTREJ is decided only after the arguments pass.
static int set_layer_body(const ads_name ent, const char* layer) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !layer || !db.find_record("LAYER", layer)) return RTERROR;
    if (db.on_locked_layer(id)) return RTREJ;
    return db.set_layer(id, db.record_name(db.find_record("LAYER", layer))) ? RTNORM : RTERROR;
}
int db_set_layer(const ads_name ent, const char* layer) { return at_api_edge(set_layer_body, ent, layer); }
