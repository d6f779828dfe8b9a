// The block insert reader: the colour pass over the block definition, and the
// insert read into one CURVES object of its block's lines, arcs and fitted
// curves, placed where the insert (and every insert nested in its block)
// puts them.
#include "drawing/readers/insert_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "drawing/readers/entity_groups.h"
#include "foundation/core/console_output.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/database_access.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "host/include/ads_entities.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kColourTableSite = 51;
constexpr std::int32_t kColourReadSite = 52;
constexpr std::int32_t kNestedTableSite = 54;
constexpr std::int32_t kNestedReadSite = 55;
constexpr std::int32_t kInsertTableSite = 56;
constexpr std::int32_t kBlockReadSite = 57;
constexpr std::int32_t kVertexReadSite = 58;
constexpr std::int32_t kNestedVertexReadSite = 53;
constexpr std::int32_t kColourChangedSite = -41;
constexpr std::int32_t kColourAddedSite = -42;
constexpr std::int32_t kIndexSite = 5401;
constexpr std::int32_t kObjectSite = 5402;
constexpr double kRightAngleTolerance = 1.0;  // degrees

enum class PolylineShape { FITTED = 1, SEGMENTS = 2, CURVE_FIT = 3 };

// A result list released on every path.
class OwnedList {
public:
    OwnedList(std::int32_t site, resbuf* list) : site_(site), list_(list) {}
    ~OwnedList() { ADS_tools_relrb(site_, &list_); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    const resbuf* head() const { return list_; }
    resbuf* head() { return list_; }

private:
    std::int32_t site_;
    resbuf* list_;
};

const resbuf* find_item(const resbuf* list, int code) {
    for (; list != nullptr; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

std::string entity_type(const resbuf* list) {
    const resbuf* type = find_item(list, 0);
    const char* text = type != nullptr ? group_text(*type) : nullptr;
    return text != nullptr ? text : "";
}

// The frame of an entity's own coordinate system, from its normal.
struct OwnFrame {
    Vec3 x, y, z;
};

OwnFrame own_frame(Vec3 normal) {
    const Vec3 z = vec_normalize(normal);
    const Vec3 x = arbitrary_x_axis(z);
    return OwnFrame{x, vec_cross(z, x), z};
}

Vec3 own_to_world(const OwnFrame& f, Vec3 p) {
    return vec_add(vec_add(vec_scale(f.x, p.x), vec_scale(f.y, p.y)), vec_scale(f.z, p.z));
}

// An affine map: origin + columns[0] * p.x + columns[1] * p.y + columns[2] * p.z.
struct Placement {
    Vec3 columns[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 origin{};

    Vec3 direction(Vec3 v) const {
        return vec_add(vec_add(vec_scale(columns[0], v.x), vec_scale(columns[1], v.y)), vec_scale(columns[2], v.z));
    }
    Vec3 point(Vec3 p) const { return vec_add(origin, direction(p)); }
};

// The outer placement applied after the inner one.
Placement compose(const Placement& outer, const Placement& inner) {
    Placement out;
    for (int i = 0; i < 3; ++i) out.columns[i] = outer.direction(inner.columns[i]);
    out.origin = outer.point(inner.origin);
    return out;
}

Placement placement_of(const InsertTransform& t) {
    const OwnFrame f = own_frame(t.normal);
    const double c = std::cos(t.rotation * kRadiansPerDegree);
    const double s = t.rotation == 0.0 ? 0.0 : std::sin(t.rotation * kRadiansPerDegree);
    Placement p;
    // The block's axes scaled, turned about the normal and set in the frame.
    p.columns[0] = own_to_world(f, Vec3{c * t.scale_x, s * t.scale_x, 0.0});
    p.columns[1] = own_to_world(f, Vec3{-s * t.scale_y, c * t.scale_y, 0.0});
    p.columns[2] = own_to_world(f, Vec3{0.0, 0.0, t.scale_z});
    p.origin = vec_sub(own_to_world(f, t.insertion), p.direction(t.base));
    return p;
}

// What one load has already said about the inserts it could not read whole.
struct InsertReaderState {
    bool cycle_reported = false;
    bool budget_reported = false;
    std::size_t budget = kMaxInsertEntities;
};
InsertReaderState g_reader;

// Block names compare without regard to case, as the host's table does.
std::string block_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// What the walk of one insert carries down into its nested blocks.
struct Walk {
    ObjectRef chain;
    Vec3 reference_normal;  // the outermost insert's normal in the world
    bool held_polyline = false;
    // The blocks being walked, outermost first: a block met again on its own
    // path is not entered.
    std::vector<std::string> path;
    // Entities read so far for this insert; the walk stops at the budget.
    std::size_t entities_read = 0;
    bool over_budget = false;
};

void report_cycle(const std::string& block) {
    if (g_reader.cycle_reported) return;
    g_reader.cycle_reported = true;
    print_text("\nBlock \"" + block.substr(0, 64) + "\" inserts itself; that insert is not read.\n");
}

// True while the walk may read one entity more.
bool take_entity(Walk& walk) {
    if (walk.over_budget) return false;
    if (walk.entities_read < g_reader.budget) {
        ++walk.entities_read;
        return true;
    }
    walk.over_budget = true;
    if (!g_reader.budget_reported) {
        g_reader.budget_reported = true;
        print_text("\nAn insert holds more than " + std::to_string(g_reader.budget) +
                   " entities with its nested blocks; the rest is not read.\n");
    }
    return false;
}

// ---- arcs and lines -------------------------------------------------------

void add_arc(Walk& walk, const Placement& place, const resbuf* list) {
    std::optional<Vec3> centre;
    std::optional<double> radius;
    double start = 0.0;
    double end = 360.0;
    Vec3 normal{0.0, 0.0, 1.0};
    for (const resbuf* item = list; item != nullptr && item->restype != -3; item = item->rbnext) {
        switch (item->restype) {
            case 10: centre = group_point(*item); break;
            case 40: radius = group_real(*item); break;
            case 50: start = group_real(*item).value_or(0.0) * kDegreesPerRadian; break;
            case 51: end = group_real(*item).value_or(360.0 * kRadiansPerDegree) * kDegreesPerRadian; break;
            case 210:
                if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) normal = *n;
                break;
            default: break;
        }
    }
    if (!centre || !radius || !(*radius >= geometry_tolerances().lo_length)) return;
    const OwnFrame f = own_frame(normal);
    Vec3 x = place.direction(f.x);
    Vec3 y = place.direction(f.y);
    const double rx = *radius * vec_length(x);
    const double ry = *radius * vec_length(y);
    if (!(rx > 0.0) || !(ry > 0.0)) return;
    x = vec_normalize(x);
    y = vec_normalize(y);
    // A mirrored placement reverses the sweep: the same points are reached
    // about the outer normal with the Y axis turned over and the angles
    // negated and exchanged.
    if (vec_dot(vec_cross(x, y), walk.reference_normal) < 0.0) {
        y = vec_scale(y, -1.0);
        const double mirrored_start = -end;
        end = -start;
        start = mirrored_start;
    }
    const Vec3 c = place.point(own_to_world(f, *centre));
    curves_add_arc(walk.chain, arc_from_angles(c, x, y, rx, ry, start, end));
}

void add_line(Walk& walk, const Placement& place, const resbuf* list) {
    std::optional<Vec3> ends[2];
    int found = 0;
    for (const resbuf* item = list; item != nullptr && found < 2; item = item->rbnext) {
        if (item->restype == -3) break;
        if (item->restype != 10 && item->restype != 11) continue;
        ends[found] = group_point(*item);
        if (!ends[found]) return;
        ++found;
    }
    if (found < 2) return;
    const Vec3 a = place.point(*ends[0]);
    const Vec3 b = place.point(*ends[1]);
    curves_add_line(walk.chain, LineValue{a, vec_sub(b, a)});
}

// ---- polylines ------------------------------------------------------------

// One polyline of a block as read: vertices and bulges 0-based, in the
// polyline's own system or, where the database gave them, already in the
// block's coordinates.
struct BlockPolyline {
    std::int32_t flags = 0;
    std::int32_t curve_type = 0;
    Vec3 normal{0.0, 0.0, 1.0};
    std::vector<Vec3> points;
    std::vector<double> bulges;
    bool in_block_system = false;
};

PolylineShape classify_block_polyline(const BlockPolyline& p, const std::vector<Vec3>& placed) {
    if (p.flags & 2) return PolylineShape::CURVE_FIT;
    if (p.curve_type > 0 || (p.flags & 4)) return PolylineShape::FITTED;
    const std::size_t n = placed.size();
    std::size_t bulged = 0;
    for (const double b : p.bulges)
        if (b != 0.0) ++bulged;
    if (bulged + 1 == n) return PolylineShape::FITTED;
    if (bulged == 2 && n == 2) return PolylineShape::SEGMENTS;
    if (bulged == 0 && n == 2) return PolylineShape::FITTED;
    if (bulged == 0) {
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const Vec3 in = vec_sub(placed[k], placed[k - 1]);
            const Vec3 out = vec_sub(placed[k + 1], placed[k]);
            if (directions_perpendicular(in, out, kRightAngleTolerance) == 1) return PolylineShape::SEGMENTS;
        }
        return PolylineShape::FITTED;
    }
    return PolylineShape::SEGMENTS;
}

void add_polyline_curve(const Walk& walk, const std::vector<Vec3>& placed, bool closed) {
    if (placed.size() < 2) return;
    CurveRecord curve;
    curve_clear(&curve);
    for (const Vec3& p : placed) curve_append_point(p, &curve);
    if (closed) curve_append_point(placed.front(), &curve);
    curves_copy_members(walk.chain, curve);
    curve_free(&curve);
}

// Each segment as a line, or as the arc its bulge gives: the arc's middle is
// found in the block's plane and the three points are placed, so a mirror
// reverses the arc with the rest.
void add_polyline_segments(const Walk& walk, const Placement& place, const BlockPolyline& p, bool closed) {
    const std::size_t n = p.points.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t k = 0; k < segments; ++k) {
        const Vec3 a = p.points[k];
        const Vec3 b = p.points[(k + 1) % n];
        const double bulge = p.bulges[k];
        const Vec3 pa = place.point(a);
        const Vec3 pb = place.point(b);
        if (std::fabs(bulge) == 0.0) {
            curves_add_line(walk.chain, LineValue{pa, vec_sub(pb, pa)});
            continue;
        }
        const Vec3 chord = vec_sub(b, a);
        const double h = -0.5 * bulge * vec_length(chord);
        const Vec3 side = vec_normalize(vec_cross(p.normal, chord));
        const Vec3 middle = vec_add(midpoint(a, b), vec_scale(side, h));
        curves_add_arc(walk.chain, arc_through_three_points(pb, place.point(middle), pa));
    }
}

void add_block_polyline(Walk& walk, const Placement& place, BlockPolyline p) {
    if (p.points.empty()) return;
    // Vertices of a 2D polyline are kept in its own system; a 3D polyline
    // or a mesh keeps world (here: block) coordinates.
    if (!p.in_block_system && (p.flags & (8 | 16 | 64)) == 0) {
        const OwnFrame f = own_frame(p.normal);
        for (Vec3& v : p.points) v = own_to_world(f, v);
    }
    p.normal = vec_normalize(p.normal);
    std::vector<Vec3> placed;
    placed.reserve(p.points.size());
    for (const Vec3& v : p.points) placed.push_back(place.point(v));
    const bool closed = (p.flags & 1) != 0;
    if (classify_block_polyline(p, placed) == PolylineShape::SEGMENTS)
        add_polyline_segments(walk, place, p, closed);
    else
        add_polyline_curve(walk, placed, closed);
}

// A POLYLINE and its VERTEX entities up to the SEQEND; the cursor is left on
// the SEQEND (or where the walk failed). A polyline without its SEQEND is
// dropped.
void add_old_polyline(Walk& walk, const Placement& place, const resbuf* header, ads_name cursor,
                      std::int32_t read_site) {
    BlockPolyline p;
    for (const resbuf* item = header; item != nullptr && item->restype != -3; item = item->rbnext) {
        if (item->restype == 70) p.flags = group_short(*item).value_or(0);
        if (item->restype == 75) p.curve_type = group_short(*item).value_or(0);
        if (item->restype == 210)
            if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) p.normal = *n;
    }
    while (ADS_tools_entnext(cursor) == RTNORM) {
        OwnedList vertex(read_site, ADS_tools_entget(read_site, 0, cursor));
        if (vertex.head() == nullptr) return;
        const std::string type = entity_type(vertex.head());
        if (type == "SEQEND") {
            add_block_polyline(walk, place, std::move(p));
            return;
        }
        if (type != "VERTEX") return;
        std::optional<Vec3> point;
        double bulge = 0.0;
        for (const resbuf* item = vertex.head(); item != nullptr && item->restype != -3; item = item->rbnext) {
            if (item->restype == 10) point = group_point(*item);
            if (item->restype == 42) bulge = group_real(*item).value_or(0.0);
        }
        if (!point) return;
        p.points.push_back(*point);
        p.bulges.push_back(bulge);
    }
}

void add_light_polyline(Walk& walk, const Placement& place, const resbuf* list, const ads_name entity) {
    BlockPolyline p;
    double elevation = 0.0;
    for (const resbuf* item = list; item != nullptr && item->restype != -3; item = item->rbnext) {
        switch (item->restype) {
            case 10: {
                const std::optional<Vec3> point = group_point(*item);
                if (!point) return;
                p.points.push_back(*point);
                p.bulges.push_back(0.0);
                break;
            }
            case 38: elevation = group_real(*item).value_or(0.0); break;
            case 42:
                // A bulge belongs to the vertex before it; a vertex without
                // one runs straight.
                if (!p.bulges.empty()) p.bulges.back() = group_real(*item).value_or(0.0);
                break;
            case 70: p.flags = group_short(*item).value_or(0) & 1; break;
            case 75: p.curve_type = group_short(*item).value_or(0); break;
            case 210:
                if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) p.normal = *n;
                break;
            default: break;
        }
    }
    // The database's vertices, fetched in one pass (asked for one at a time,
    // each answer would cost a walk over the whole polyline), come in block
    // coordinates with the elevation applied; the groups' points are in the
    // polyline's own system and lie at its elevation.
    std::vector<Vec3> stored = get_polyline_vertices(entity);
    if (!stored.empty() && stored.size() == p.points.size()) {
        p.points = std::move(stored);
        p.in_block_system = true;
    } else {
        for (Vec3& v : p.points) v.z = elevation;
    }
    add_block_polyline(walk, place, std::move(p));
}

// ---- the walk of a block --------------------------------------------------

void walk_block(Walk& walk, const Placement& place, ads_name cursor, int depth);

// The transform of a nested INSERT, read from its list.
InsertTransform nested_transform(const resbuf* list) {
    InsertTransform t;
    for (const resbuf* item = list; item != nullptr && item->restype != -3; item = item->rbnext) {
        switch (item->restype) {
            case 10: t.insertion = group_point(*item).value_or(Vec3{}); break;
            case 41: t.scale_x = group_real(*item).value_or(1.0); break;
            case 42: t.scale_y = group_real(*item).value_or(1.0); break;
            case 43: t.scale_z = group_real(*item).value_or(1.0); break;
            case 50: t.rotation = group_real(*item).value_or(0.0) * kDegreesPerRadian; break;
            case 210:
                if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) t.normal = *n;
                break;
            default: break;
        }
    }
    return t;
}

// The block's base point and its first entity; false without either.
bool block_start(std::int32_t site, const char* name, Vec3& base, ads_name first) {
    OwnedList entry(site, ADS_tools_tblsearch(site, "BLOCK", name, 0));
    if (entry.head() == nullptr) return false;
    const resbuf* base_item = find_item(entry.head(), 10);
    base = base_item != nullptr ? group_point(*base_item).value_or(Vec3{}) : Vec3{};
    const resbuf* entity = find_item(entry.head(), -2);
    if (entity == nullptr) return false;
    first[0] = entity->resval.rlname[0];
    first[1] = entity->resval.rlname[1];
    return true;
}

void add_nested_insert(Walk& walk, const Placement& place, const resbuf* list, int depth) {
    if (depth >= kMaxBlockNesting) return;
    const resbuf* name_item = find_item(list, 2);
    const char* name = name_item != nullptr ? group_text(*name_item) : nullptr;
    if (name == nullptr) return;
    std::string key = block_key(name);
    if (std::find(walk.path.begin(), walk.path.end(), key) != walk.path.end()) {
        report_cycle(name);
        return;
    }
    InsertTransform t = nested_transform(list);
    Vec3 base;
    ads_name first{0, 0};
    if (!block_start(kNestedTableSite, name, base, first)) return;
    t.base = base;
    const bool held = walk.held_polyline;
    walk.path.push_back(std::move(key));
    walk_block(walk, compose(place, placement_of(t)), first, depth + 1);
    walk.path.pop_back();
    // Only the polylines of the inserted block itself mark it.
    walk.held_polyline = held;
}

// Walks a block's entities from the first (the cursor) to its end.
void walk_block(Walk& walk, const Placement& place, ads_name cursor, int depth) {
    const bool outer = depth == 0;
    const std::int32_t read_site = outer ? kBlockReadSite : kNestedReadSite;
    const std::int32_t vertex_site = outer ? kVertexReadSite : kNestedVertexReadSite;
    do {
        if (!take_entity(walk)) return;
        OwnedList entity(read_site, ADS_tools_entget(read_site, 0, cursor));
        if (entity.head() == nullptr) return;
        const std::string type = entity_type(entity.head());
        if (type == "ARC" || type == "CIRCLE") {
            add_arc(walk, place, entity.head());
        } else if (type == "LINE") {
            add_line(walk, place, entity.head());
        } else if (type == "POLYLINE") {
            add_old_polyline(walk, place, entity.head(), cursor, vertex_site);
            walk.held_polyline = true;
        } else if (type == "LWPOLYLINE") {
            add_light_polyline(walk, place, entity.head(), cursor);
            walk.held_polyline = true;
        } else if (type == "INSERT") {
            add_nested_insert(walk, place, entity.head(), depth);
        }
    } while (ADS_tools_entnext(cursor) == RTNORM);
}

// ---- the colour pass ------------------------------------------------------

void set_bylayer(resbuf* list) {
    resbuf* colour = nullptr;
    resbuf* layer = nullptr;
    for (resbuf* item = list; item != nullptr && item->restype != -3; item = item->rbnext) {
        if (item->restype == 62 && colour == nullptr) colour = item;
        if (item->restype == 8 && layer == nullptr) layer = item;
    }
    if (colour != nullptr) {
        if (colour->resval.rint == 256) return;
        colour->resval.rint = 256;
        ADS_tools_entmod(kColourChangedSite, list);
        return;
    }
    if (layer == nullptr) return;
    resbuf* added = ads_newrb(62);
    if (added == nullptr) return;
    added->resval.rint = 256;
    added->rbnext = layer->rbnext;
    layer->rbnext = added;
    ADS_tools_entmod(kColourAddedSite, list);
}

}  // namespace

void reset_insert_reader_state() { g_reader = InsertReaderState{}; }

void set_insert_walk_budget(std::size_t entities) { g_reader.budget = entities; }

Vec3 transform_block_point(const InsertTransform& transform, Vec3 point) {
    return placement_of(transform).point(point);
}

void set_block_contents_bylayer(const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kIndexSite, index) != 1) return;
    const resbuf* name_item = find_item(list, 2);
    const char* name = name_item != nullptr ? group_text(*name_item) : nullptr;
    // Anonymous blocks (hatches, dimensions) keep their colours.
    if (name == nullptr || name[0] == '*') return;
    Vec3 base;
    ads_name cursor{0, 0};
    if (!block_start(kColourTableSite, name, base, cursor)) return;
    do {
        OwnedList entity(kColourReadSite, ADS_tools_entget(kColourReadSite, 0, cursor));
        if (entity.head() == nullptr) return;
        const std::string type = entity_type(entity.head());
        if (type == "LINE" || type == "ARC" || type == "CIRCLE") set_bylayer(entity.head());
    } while (ADS_tools_entnext(cursor) == RTNORM);
}

void load_insert(const ads_name entity, const resbuf* list, std::int32_t index) {
    (void)entity;
    if (entity_index_ok(kIndexSite, index) != 1) return;
    InsertTransform t;
    std::string block;
    bool named = false;
    int locked = 0;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case 8:
                if (const char* layer = group_text(*item)) {
                    locked = layer_is_locked(layer) ? 1 : 0;
                    register_entity_layer(index, layer);
                }
                break;
            case 2:
                if (const char* name = group_text(*item)) {
                    block = name;
                    named = true;
                }
                break;
            case 10: t.insertion = group_point(*item).value_or(Vec3{}); break;
            case 41: t.scale_x = group_real(*item).value_or(1.0); break;
            case 42: t.scale_y = group_real(*item).value_or(1.0); break;
            case 43: t.scale_z = group_real(*item).value_or(1.0); break;
            case 50: t.rotation = group_real(*item).value_or(0.0) * kDegreesPerRadian; break;
            case 210:
                if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) t.normal = *n;
                break;
            case 1000:
                // A hatch pattern drawn as a block is no part geometry.
                if (const char* text = group_text(*item); text != nullptr && std::strcmp(text, "HATCH") == 0) {
                    set_entity_kind(index, EntityKind::EMPTY);
                    return;
                }
                break;
            default: break;
        }
    }
    EntityRecord& record = *entity_record(index);
    // An insert has no measured size: the record keeps its rotation there.
    record.size = t.rotation;
    // The insertion point in the world as the drawing holds it; the record
    // keeps it. The block is placed where its base point lands: there, or,
    // for an insert read again whose chain already hangs on a point, at that
    // point's current position.
    const Vec3 insertion = own_to_world(own_frame(t.normal), t.insertion);
    Vec3 placed_at = insertion;
    ObjectRef chain = record.object;
    if (entity_index_ok(kObjectSite, index) == 1 && chain.serial > 0) {
        ObjectRef anchor = first_parent(chain);
        Vec3 at{};
        if (get_point(&anchor, &at) == 1) placed_at = at;
    } else {
        chain = create_curves(current_model());
        set_object_bit0(chain, locked);
        attach_model_object(index, chain);
        set_entity_colour(index, 256);
    }
    set_entity_point(index, 0, insertion);
    set_entity_point(index, 1, insertion);
    if (!named) return;
    Vec3 base;
    ads_name first{0, 0};
    if (!block_start(kInsertTableSite, block.c_str(), base, first)) return;
    t.base = base;
    Walk walk;
    walk.chain = chain;
    walk.reference_normal = vec_normalize(t.normal);
    walk.path.push_back(block_key(block));
    Placement place = placement_of(t);
    place.origin = vec_add(place.origin, vec_sub(placed_at, insertion));
    walk_block(walk, place, first, 0);
    if (walk.held_polyline) set_from_block(chain, 1);
}

}  // namespace kv
