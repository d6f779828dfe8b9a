// The database-class view over the current drawing.
#include "db_view.h"

#include "ads.h"
#include "host/db/database.h"

#include <cmath>

using namespace host;

namespace {

double real_group(const dxf::TagList& tags, int code, double fallback) {
    for (const auto& t : tags) {
        double d;
        if (t.code == code && dxf::parse_double(t.value, d)) return d;
    }
    return fallback;
}

struct Vec {
    double x, y, z;
};
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(Vec a) {
    double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0, 0, 1};
}

// The arbitrary-axis rule of DXF: the OCS x axis from the extrusion direction.
void ocs_to_world(Vec n, double x, double y, double z, ads_point out) {
    n = unit(n);
    Vec ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? cross({0, 1, 0}, n) : cross({0, 0, 1}, n);
    ax = unit(ax);
    Vec ay = cross(n, ax);
    out[0] = x * ax.x + y * ay.x + z * n.x;
    out[1] = x * ax.y + y * ay.y + z * n.y;
    out[2] = x * ax.z + y * ay.z + z * n.z;
}

const DbObject* live_entity(Database& db, const ads_name ent, ObjectId& id) {
    if (!ent) return nullptr;
    id = db.from_name(ent);
    const DbObject* o = db.object(id);
    if (!o || o->erased || o->kind != ObjectKind::Entity) return nullptr;
    return o;
}

}  // namespace

int db_entity_class(const ads_name ent, DbEntityClass* result) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !result) return RTERROR;
    const std::string& t = o->tags[0].value;
    DbEntityClass c = DbEntityClass::Other;
    if (t == "LINE") c = DbEntityClass::Line;
    else if (t == "ARC") c = DbEntityClass::Arc;
    else if (t == "CIRCLE") c = DbEntityClass::Circle;
    else if (t == "LWPOLYLINE") c = DbEntityClass::LwPolyline;
    else if (t == "INSERT") c = DbEntityClass::BlockReference;
    else if (t == "POLYLINE") {
        auto flags = static_cast<int>(real_group(o->tags, 70, 0));
        if (flags & (16 | 64)) c = DbEntityClass::Other;  // meshes
        else c = (flags & 8) ? DbEntityClass::Polyline3d : DbEntityClass::Polyline2d;
    }
    *result = c;
    return RTNORM;
}

int db_lwpolyline_vertex_count(const ads_name ent, int* count) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !count || o->tags[0].value != "LWPOLYLINE") return RTERROR;
    int n = 0;
    for (const auto& t : o->tags)
        if (t.code == 1001) break;
        else if (t.code == 10) ++n;
    *count = n;
    return RTNORM;
}

int db_lwpolyline_vertex(const ads_name ent, int index, ads_point world, ads_real* bulge) {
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
    Vec n{real_group(tags, 210, 0), real_group(tags, 220, 0), real_group(tags, 230, 1)};
    if (world) ocs_to_world(n, x, y, real_group(tags, 38, 0), world);
    if (bulge) *bulge = b;
    return RTNORM;
}

int db_set_layer(const ads_name ent, const char* layer) {
    Database& db = current_drawing();
    ObjectId id;
    const DbObject* o = live_entity(db, ent, id);
    if (!o || !layer || !db.find_record("LAYER", layer)) return RTERROR;
    if (db.on_locked_layer(id)) return RTREJ;
    return db.set_layer(id, db.record_name(db.find_record("LAYER", layer))) ? RTNORM : RTERROR;
}
