// The arc, circle and ellipse writer. Angles are held in degrees and written
// in radians, measured about the normal the entity carries: an arc whose
// record turns the other way is written from its reversed record. Points of
// an ARC or CIRCLE are written in the entity's own system, those of an
// ELLIPSE in world coordinates.
#include "drawing/write/arc_writer.h"

#include <cmath>

#include "drawing/colours/colour_feedback.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/write/entity_list.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"

namespace kv {
namespace {

constexpr std::int32_t kArcListSite = 42;
constexpr std::int32_t kEllipseListSite = 41;
constexpr std::int32_t kCircleMadeSite = 43;
constexpr std::int32_t kArcMadeReadSite = 45;
constexpr std::int32_t kArcModifySite = 32;
constexpr std::int32_t kEllipseModifySite = 31;
constexpr std::int32_t kEllipseEraseSite = 2;
constexpr std::int32_t kArcEraseSite = 4;
constexpr std::int32_t kClosedArcEraseSite = 5;
constexpr std::int32_t kIndexSite = 5202;
constexpr std::int32_t kMadeIndexSite = 5501;

// An angle of the arc record (degrees, the end angle past 360 when the arc
// runs through 0) as the list holds it: radians of one turn.
double list_angle(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    return d * kRadiansPerDegree;
}

// The list's own angle when the new one puts the arc's end within the length
// tolerance of where it stands (the angles the record gives back differ in
// their last digits from those read, and 2 pi is 0): an arc the model did not
// move keeps its groups as read.
double kept_list_angle(double read, double degrees, double radius) {
    const double wanted = list_angle(degrees);
    double apart = std::fabs(std::remainder(wanted - read, 2.0 * M_PI));
    if (apart * std::fabs(radius) <= geometry_tolerances().lo_length) return read;
    return wanted;
}
constexpr std::int32_t kWalkSite = 5204;

bool final_pass() { return host_layer_command_services().final_write_back_active() == 1; }

// The entity's list: with every application's extended data, except on
// release 12, which has none to keep.
int list_mode() { return release_number() == 12 ? 0 : 1; }

// The world point in the entity's own system; the point itself when the
// host cannot transform it.
Vec3 to_entity_system(const ads_name entity, Vec3 p) { return world_point_to_entity(entity, p).value_or(p); }

// The world point in the system the arbitrary-axis rule builds on the
// normal, as the host keeps the centre of a circle with that normal.
Vec3 to_normal_system(Vec3 p, Vec3 normal) {
    const Vec3 x = arbitrary_x_axis(normal);
    const Vec3 y = vec_normalize(vec_cross(normal, x));
    return Vec3{vec_dot(p, x), vec_dot(p, y), vec_dot(p, normal)};
}

// A normal within rounding of a world axis is that axis.
Vec3 clean_normal(Vec3 n) {
    n = vec_normalize(n);
    constexpr double kRounding = 1e-12;
    if (std::fabs(n.x) <= kRounding && std::fabs(n.y) <= kRounding) return Vec3{0.0, 0.0, n.z < 0.0 ? -1.0 : 1.0};
    return n;
}

EntityKind record_kind(ObjectRef object) {
    const std::int32_t index = object_entity_index(object);
    return entity_index_ok(kIndexSite, index) == 1 ? entity_kind(index) : EntityKind::EMPTY;
}

}  // namespace

int write_arc(ObjectRef object) {
    return record_kind(object) == EntityKind::ELLIPSE ? write_ellipse(object) : write_arc_or_circle(object);
}

int write_arc_or_circle(ObjectRef object) {
    EntityName name{};
    if (get_object_bit0(object) == 1 || object_entity_name(object, &name) != 1) return 0;
    const int bounds = get_object_bit10(object);
    EntityList list(kArcListSite, list_mode(), name.words);
    // An erased entity gives no list: it is neither written nor erased again.
    if (!list) return 0;
    ArcRecord record = eval_circle(object);
    const std::int32_t index = object_entity_index(object);
    if (final_pass()) {
        if (bounds == 1) collect_handle_refs(list.head());
        if (record.radius1 <= geometry_tolerances().lo_length) {
            ADS_tools_entdel(kArcEraseSite, bounds, name.words);
            return 0;
        }
        if (entity_index_ok(kIndexSite, index) == 1 && entity_record(index)->became_circle == 1 &&
            arc_is_full_circle(record) == 1) {
            ADS_tools_entdel(kClosedArcEraseSite, bounds, name.words);
            make_circle_entity(record);
            return 0;
        }
    }
    const Vec3 normal = list_normal(list.head());
    const bool open = arc_is_full_circle(record) == 0;
    if (open && vector_angle(normal, arc_axis(record).direction) > 90.0)
        record = arc_through_three_points(record.end, record.mid, record.start);
    double start = 0.0;
    double end = 0.0;
    arc_angles(record, start, end);
    bool modified = false;
    bool changed = false;
    walk_own_groups(list.head(), kWalkSite, [&](resbuf& item) {
        switch (item.restype) {
            case 8: changed = set_group_layer(1, index, item) || changed; return;
            case 10: changed = set_group_point(item, to_entity_system(name.words, record.centre)) || changed; break;
            case 40:
                if (item.resval.rreal != record.radius1)
                    changed = set_group_real(item, std::fabs(record.radius1)) || changed;
                break;
            case 50:
                changed = set_group_real(item, kept_list_angle(item.resval.rreal, start, record.radius1)) || changed;
                break;
            case 51:
                changed = set_group_real(item, kept_list_angle(item.resval.rreal, end, record.radius1)) || changed;
                break;
            case 210: break;
            default: return;
        }
        modified = true;
    });
    if (!modified) return 0;
    if (leave_as_it_stands(changed)) return 1;
    list.hand_back(kArcModifySite);
    return 1;
}

int write_ellipse(ObjectRef object) {
    EntityName name{};
    if (get_object_bit0(object) == 1 || object_entity_name(object, &name) != 1) return 0;
    const int bounds = get_object_bit10(object);
    EntityList list(kEllipseListSite, list_mode(), name.words);
    // Erasing toggles in the host: only a live entity, whose list came, is
    // erased, so that a later change step does not bring it back.
    if (!list) return 0;
    if (bounds == 1) collect_handle_refs(list.head());
    const ArcRecord record = eval_circle(object);
    const double lo = geometry_tolerances().lo_length;
    if (record.radius1 <= lo || record.radius2 <= lo) {
        ADS_tools_entdel(kEllipseEraseSite, bounds, name.words);
        return 0;
    }
    double start = 0.0;
    double end = 0.0;
    arc_angles(record, start, end);
    // The major axis is the longer one: when the radius along ref90 grew past
    // the other, that axis leads and the parameters turn by 90 degrees.
    Vec3 major = vec_sub(record.ref0, record.centre);
    double ratio = record.radius2 / record.radius1;
    if (record.radius2 > record.radius1) {
        major = vec_sub(record.ref90, record.centre);
        ratio = record.radius1 / record.radius2;
        const double span = end - start;
        start = std::fmod(start + 270.0, 360.0);
        end = start + span;
    }
    const std::int32_t index = object_entity_index(object);
    bool modified = false;
    walk_own_groups(list.head(), kWalkSite, [&](resbuf& item) {
        switch (item.restype) {
            case 8: set_color_layer_in_list(1, index, &item.resval.rstring); return;
            case 10: set_group_point(item, record.centre); break;
            case 11: set_group_point(item, major); break;
            case 40: item.resval.rreal = ratio; break;
            case 41: item.resval.rreal = start * kRadiansPerDegree; break;
            case 42: item.resval.rreal = end * kRadiansPerDegree; break;
            default: return;
        }
        modified = true;
    });
    if (!modified) return 0;
    list.hand_back(kEllipseModifySite);
    return 1;
}

void make_circle_entity(const ArcRecord& record) {
    if (!(record.radius1 > 0.0)) return;
    const Vec3 normal = clean_normal(arc_axis(record).direction);
    const Vec3 centre = to_normal_system(record.centre, normal);
    const ads_point c{centre.x, centre.y, centre.z};
    const ads_point n{normal.x, normal.y, normal.z};
    resbuf* made = ads_buildlist(RTDXF0, "CIRCLE", 8, "MYLAYER", 10, c, 40, record.radius1, 210, n, 0);
    if (made == nullptr) return;
    ADS_tools_count(kCircleMadeSite, 1);
    ads_entmake(made);
    ADS_tools_relrb(kCircleMadeSite, &made);
}

std::int32_t make_arc_entity(const ArcRecord& record) {
    if (!(record.radius1 > 0.0)) return 0;
    // The entity before the command, so that a refused ARC is not mistaken
    // for the last entity of the drawing.
    ads_name before = {0, 0};
    ads_entlast(before);
    const int osmode = ADS_tools_getvar_int("OSMODE");
    ADS_tools_setvar_int("OSMODE", 0);
    const ads_point s{record.start.x, record.start.y, record.start.z};
    const ads_point m{record.mid.x, record.mid.y, record.mid.z};
    const ads_point e{record.end.x, record.end.y, record.end.z};
    ads_command(RTSTR, "_.ARC", RT3DPOINT, s, RT3DPOINT, m, RT3DPOINT, e, RTNONE);
    ADS_tools_setvar_int("OSMODE", osmode);
    ads_name entity = {0, 0};
    if (ads_entlast(entity) != RTNORM || (entity[0] == before[0] && entity[1] == before[1])) return 0;
    const std::int32_t index = add_entity(EntityName{{entity[0], entity[1]}});
    if (entity_index_ok(kMadeIndexSite, index) == 0) return index;
    EntityList list(kArcMadeReadSite, 0, entity);
    if (list) {
        set_entity_kind(index, EntityKind::ARC);
        load_arc(entity, list.head(), index);
    }
    return index;
}

}  // namespace kv
