// The part origin: its point on three axis planes and its load step.
#include "drawing/origin/part_origin.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/core/memory.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/layers.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// The model's own reference planes have the serials below this.
constexpr std::int32_t kFirstOwnSerial = 5;
// Indexed by axis, so the X, Y and Z planes each attach under a site of their own; the order must
// match the plane array in attach_in_axis_order.
constexpr std::int32_t kAttachSites[3] = {151, 152, 153};
constexpr std::int32_t kOriginRecordSite = 5602;
constexpr std::int32_t kBlockLookupSite = 113;
constexpr std::int32_t kDefinitionReadSite = 114;
constexpr std::int32_t kPointListSite = 118;
constexpr std::int32_t kDefinitionWriteSite = -111;
// The heap sites of the layer name use_unlocked_layer hands out.
constexpr SiteId kLayerNameFreeSite = 5004;
// The record's location and extrusion are its first two points.
constexpr int kLocationSlot = 0;
constexpr int kExtrusionSlot = 1;

// A found plane counts only when its serial is at least kFirstOwnSerial: serial 5 is reused, while
// serial 3, a reference plane, leads to a new plane with the same value, just as a failed search
// does.
ObjectRef axis_plane(Vec3 p, Vec3 axis) {
    const PlaneValue value = make_axis(p, axis);
    const ObjectRef found = find_plane_through_line_marking(value);
    if (found.serial >= kFirstOwnSerial) return found;
    return add_origin_plane_dimension(current_model(), value);
}

// Both halves must be zero. Callers start from {0, 0}, so a lookup that finds nothing and leaves
// the name alone reads as null.
bool null_name(const ads_name entity) { return entity[0] == 0 && entity[1] == 0; }

// The current layer, or the first unlocked one; empty when all are locked.
std::string usable_layer() {
    char* name = nullptr;
    std::string layer;
    // The text is copied into the string before the buffer is released below, so the result stays
    // valid for the caller.
    if (use_unlocked_layer(&name) != 0 && name != nullptr) layer = name;
    mem_free(kLayerNameFreeSite, name);
    return layer;
}

void define_porigin_block(Vec3 p) {
    const std::string layer = usable_layer();
    // Leaving here, before the list is built, means nothing has to be released and the drawing is
    // untouched.
    if (layer.empty()) return;
    const ads_point at{p.x, p.y, p.z};
    resbuf* list = ads_buildlist(RTDXF0, "POINT", 10, at, 8, layer.c_str(), 0);
    ADS_tools_objget(kPointListSite, list);
    const int made = list != nullptr ? ads_entmake(list) : RTERROR;
    // Released whether or not the entity was made, and ahead of the early return below.
    ADS_tools_relrb(kPointListSite, &list);
    ads_name point{0, 0};
    // ads_entlast names the newest entity, so it has to follow the making directly; anything added
    // in between would go into the block instead of the POINT.
    if (made != RTNORM || ads_entlast(point) != RTNORM) return;
    // The block command takes the POINT out of the drawing into the definition.
    ads_command(RTSTR, "_.BLOCK", RTSTR, "PORIGIN", RT3DPOINT, at, RTENAME, point, RTSTR, "", RTNONE);
}

// Edits the entity's data list in place and writes it back once. The walk ends at the first group
// 10, so the layer is replaced only if its group 8 stands before the coordinates.
void move_porigin_point(const ads_name entity, Vec3 p) {
    resbuf* data = ADS_tools_entget(kDefinitionReadSite, 0, entity);
    bool write = false;
    for (resbuf* rb = data; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 8 && layer_is_locked(rb->resval.rstring) != 0) {
            const std::string layer = usable_layer();
            // Ends the walk with write still false, so neither the layer nor the position is
            // changed.
            if (layer.empty()) break;
            // The list owns its strings: the old one is freed and a heap copy takes its place,
            // because layer goes out of scope long before the list is written and released.
            std::free(rb->resval.rstring);
            rb->resval.rstring = strdup(layer.c_str());
        } else if (rb->restype == 10) {
            rb->resval.rpoint[0] = p.x;
            rb->resval.rpoint[1] = p.y;
            rb->resval.rpoint[2] = p.z;
            write = true;
            break;
        }
    }
    if (write && ADS_tools_entmod(kDefinitionWriteSite, data) == RTNORM) ADS_tools_entupd(entity);
    ADS_tools_relrb(kDefinitionReadSite, &data);
}

}  // namespace

// One instance for the whole process, handed out by reference, so a replaced slot stays in effect
// until it is set again.
PartOriginServices& part_origin_services() {
    static PartOriginServices services;
    return services;
}

void attach_in_axis_order(ObjectRef point, ObjectRef x, ObjectRef y, ObjectRef z) {
    const ObjectRef planes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) part_origin_services().attach_point_to_surface(kAttachSites[i], 0, point, planes[i]);
}

ObjectRef make_point_on_axis_planes(Vec3 p) {
    // Braced initialisers run from left to right, so the planes are found or made in the order X,
    // Y, Z.
    const ObjectRef planes[3] = {axis_plane(p, Vec3{1, 0, 0}), axis_plane(p, Vec3{0, 1, 0}),
                                 axis_plane(p, Vec3{0, 0, 1})};
    PlaneValue values[3];
    for (int i = 0; i < 3; ++i) {
        // get_plane takes a pointer to a reference it could write to, so it gets a copy and planes
        // stays constant.
        ObjectRef plane = planes[i];
        get_plane(&plane, &values[i]);
    }
    std::int32_t found = 0;
    // The position comes from the stored values of the planes, not straight from p, so the point
    // agrees with a reused plane too. For p = (2, 3, 5) the planes x = 2, y = 3 and z = 5 meet at
    // (2, 3, 5).
    const Vec3 at = three_plane_intersection(values[0], values[1], values[2], &found);
    // Planes that do not meet in one point give a direction, not a position:
    // no point is made.
    if (found == 0) return ObjectRef{};
    const ObjectRef point = create_point(current_model(), at);
    attach_in_axis_order(point, planes[0], planes[1], planes[2]);
    return point;
}

int load_part_origin() {
    Vec3 stored{};
    ads_name entity{0, 0};
    const int found = find_porigin_point(&stored, entity);
    Vec3 picked{};
    const int held = command_services().get_picked_origin(&picked);
    // The picked point wins over the stored one, and (0, 0, 0) is the last resort. The block is
    // looked up even when a point was picked, because its entity is still needed for the record
    // below.
    const Vec3 p = held == 1 ? picked : (found != 0 ? stored : Vec3{});

    const ObjectRef origin = make_point_on_axis_planes(p);
    // Without a point no record is added and no origin is set.
    if (origin.serial < 1) return 0;
    ObjectRef s1, s2, s3;
    point_surfaces(origin, &s1, &s2, &s3);

    // Only a point found in the block has a drawing entity to record; a picked or default origin
    // without one is still set as the part origin below.
    if (found != 0) {
        const std::int32_t index = add_entity(EntityName{{entity[0], entity[1]}});
        if (entity_index_ok(kOriginRecordSite, index) != 0) {
            set_entity_kind(index, EntityKind::PART_ORIGIN);
            EntityRecord* r = entity_record(index);
            r->object = origin;
            set_object_entity_index(origin, index);
            ObjectRef key = origin;
            // Read from the new point rather than from stored, so the record holds the picked
            // position when that one won.
            get_point(&key, &r->points[kLocationSlot]);
            r->points[kExtrusionSlot] = Vec3{0, 0, 1};
        }
    }
    set_part_origins(origin, s1, s2, s3);
    return first_origin().set;
}

void make_part_origin_block(Vec3 p) {
    ads_name entity{0, 0};
    porigin_first_entity(kBlockLookupSite, entity);
    if (null_name(entity)) {
        define_porigin_block(p);
    } else {
        move_porigin_point(entity, p);
    }
}

}  // namespace kv
