// The DIMENSION reader.
#include "dimensions/readers/dimension_reader.h"

#include <array>
#include <optional>
#include <span>

#include "dimensions/angular/angular_legs.h"
#include "dimensions/linear/linear_dimension_geometry.h"
#include "dimensions/ordinate/ordinate_dimension_geometry.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/radial/radial_dimensions.h"
#include "dimensions/readers/dimension_block_reader.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/readers/entity_groups.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kIndexSite = 3105;
constexpr std::int32_t kBreakSite = 3151;
constexpr std::int32_t kAngularIndexSite = -102;
constexpr std::int32_t kVariablesSite = 3105;
constexpr std::int32_t kDeletedByAngularCheck = 3;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr const char* kUnnamedStyle = "*UNNAMED";

// DIMSTYLE group codes of the variables the reader sets.
constexpr int kStyleNameCode = 2;
constexpr int kTextStyleCode = 340;

DimensionReadCounts g_counts;

// The dimension types the reader takes, by the family that decides which
// points must lie in the UCS plane and which reader measures them.
enum class TypeFamily { Linear, AngularLines, Diameter, Radius, AngularPoints, Ordinate, Other };

TypeFamily family_of(std::int32_t type) {
    switch (type) {
        case 0:
        case 1:
        case 128:
        case 129: return TypeFamily::Linear;
        case 2:
        case 130: return TypeFamily::AngularLines;
        case 3:
        case 131: return TypeFamily::Diameter;
        case 4:
        case 132: return TypeFamily::Radius;
        case 5:
        case 133: return TypeFamily::AngularPoints;
        case 6:
        case 70:
        case 134:
        case 198: return TypeFamily::Ordinate;
        default: return TypeFamily::Other;
    }
}

// The groups (10 + slot) whose points must lie in the UCS XY plane.
std::span<const int> tested_slots(TypeFamily family) {
    static constexpr int kLinear[] = {3, 4};
    static constexpr int kAngularLines[] = {0, 3, 4, 5};
    static constexpr int kRadial[] = {0, 5};
    static constexpr int kAngularPoints[] = {3, 4, 5};
    switch (family) {
        case TypeFamily::Linear:
        case TypeFamily::Ordinate: return kLinear;
        case TypeFamily::AngularLines: return kAngularLines;
        case TypeFamily::Diameter:
        case TypeFamily::Radius: return kRadial;
        case TypeFamily::AngularPoints: return kAngularPoints;
        case TypeFamily::Other: return {};
    }
    return {};
}

// Group 70 as the reader keeps it: a type of the table stands; any other
// value carries the bit 32 of a dimension drawn by its own block, which is
// taken off (and the block is then the running release's).
void take_type(EntityRecord& r, std::int32_t value) {
    const bool listed = (value >= 0 && value <= 6) || value == 70 || (value >= 128 && value <= 134) || value == 198;
    if (listed) {
        r.dimension().dimension_type = value;
    } else {
        r.dimension().dimension_type = value - 32;
        r.dimension().block_release = release_number();
    }
}

// The type is set before the variables are made, so that they are made for
// a dimension of the right family (linear or angular).
void take_type_first(EntityRecord& r, const resbuf* list) {
    for (const resbuf* item = list; item != nullptr && item->restype != -3; item = item->rbnext) {
        if (item->restype != 70) continue;
        if (const auto value = group_short(*item)) take_type(r, *value);
        return;
    }
}

// What the group walk collects besides the record's own fields.
struct DimensionGroups {
    std::array<Vec3, 7> points{};
    std::array<bool, 7> present{};
    double leader_length = 0.0;
    bool style_seen = false;
};

bool take_point(const ads_name entity, const resbuf& item, bool translated, DimensionGroups& g) {
    const auto p = group_point(item);
    if (!p) return false;
    const auto slot = static_cast<std::size_t>(item.restype - 10);
    if (translated) {
        const auto world = entity_point_to_world(entity, *p);
        if (!world) return false;
        g.points[slot] = *world;
    } else {
        g.points[slot] = *p;
    }
    g.present[slot] = true;
    return true;
}

bool take_angle(const resbuf& item, double& degrees) {
    const auto value = group_real(item);
    if (value) degrees = *value * kDegreesPerRadian;
    return value.has_value();
}

// One group of the dimension's own; false for a value of the wrong kind.
bool take_group(const ads_name entity, std::int32_t index, const resbuf& item, DimensionGroups& g) {
    EntityRecord& r = *entity_record(index);
    switch (item.restype) {
        case 1:
            // A text group without its text is passed over.
            if (const char* text = group_text(item)) read_dimension_text_marks(index, text);
            return true;
        case 2: {
            const char* name = group_text(item);
            if (name == nullptr) return false;
            set_entity_name(index, name);
            return true;
        }
        case 3: {
            const char* style = group_text(item);
            if (style == nullptr) return false;
            set_dimvar_string(kVariablesSite, index, kStyleNameCode, style);
            load_dimension_style(index, style);
            g.style_seen = true;
            return true;
        }
        case 7: {
            const char* style = group_text(item);
            if (style == nullptr) return false;
            set_dimvar_string(kVariablesSite, index, kTextStyleCode, style);
            return true;
        }
        case 10:
        case 13:
        case 14:
        case 15: return take_point(entity, item, false, g);
        case 11:
        case 12:
        case 16: return take_point(entity, item, true, g);
        case 40: {
            const auto value = group_real(item);
            if (value) g.leader_length = *value;
            return value.has_value();
        }
        case 50: return take_angle(item, r.dimension().line_rotation);
        case 51: return take_angle(item, r.dimension().text_direction);
        case 52: {
            double oblique = 0.0;
            if (!take_angle(item, oblique)) return false;
            if (DimensionVariables* v = dimension_variables(index)) v->oblique = oblique;
            return true;
        }
        case 70: return group_short(item).has_value();
        case 210: {
            const auto normal = group_point(item);
            if (normal) r.dimension().normal = *normal;
            return normal.has_value();
        }
        case -3: read_dimstyle_overrides(&item, index); return true;
        default: return true;
    }
}

// The PLANE through the text point with the dimension's normal (the normal
// of an existing parallel plane where there is one): an existing one that
// coincides, else a new one. A dimension without a normal lies in the
// world XY plane, as the drawing's default extrusion says.
ObjectRef dimension_plane_of(const EntityRecord& r) {
    Vec3 normal = vec_length(r.dimension().normal) > 0.0 ? r.dimension().normal : Vec3{0.0, 0.0, 1.0};
    Vec3 parallel{};
    if (find_plane_parallel(normal, &parallel) == 1) normal = parallel;
    const PlaneValue plane = make_axis(r.dimension().text_point, vec_normalize(normal));
    const ObjectRef found = find_plane_through_line_marking(plane);
    return found.serial > 0 ? found : add_origin_plane_dimension(current_model(), plane);
}

enum class Refusal { None, OffPlane, Unsupported, Damaged };

// Every point the type tests must be there and lie in the UCS XY plane.
Refusal plane_test(TypeFamily family, const DimensionGroups& g) {
    if (family == TypeFamily::Other) return Refusal::Unsupported;
    for (const int slot : tested_slots(family)) {
        if (!g.present[static_cast<std::size_t>(slot)]) return Refusal::Damaged;
        if (point_in_ucs_plane(g.points[static_cast<std::size_t>(slot)]) == 0) return Refusal::OffPlane;
    }
    return Refusal::None;
}

void refuse(std::int32_t index, Refusal why) {
    set_entity_kind(index, EntityKind::EMPTY);
    switch (why) {
        case Refusal::OffPlane: ++g_counts.off_plane; break;
        case Refusal::Unsupported: ++g_counts.unsupported; break;
        case Refusal::Damaged: ++g_counts.damaged; break;
        case Refusal::None: break;
    }
}

void read_by_type(std::int32_t index, TypeFamily family, const DimensionGroups& g) {
    EntityRecord& r = *entity_record(index);
    switch (family) {
        case TypeFamily::Linear: measure_linear_dimension(index); break;
        case TypeFamily::AngularLines:
        case TypeFamily::AngularPoints: {
            PlaneValue plane{};
            ObjectRef key = r.dimension_plane;
            get_plane(&key, &plane);
            check_angular_dimension(index, plane.direction);
            break;
        }
        case TypeFamily::Diameter: read_diameter_dimension(index, g.points[0], g.points[5], g.leader_length); break;
        case TypeFamily::Radius: read_radius_dimension(index, g.points[0], g.points[5], g.leader_length); break;
        case TypeFamily::Ordinate: measure_ordinate_dimension(index); break;
        case TypeFamily::Other: break;
    }
}

}  // namespace

void read_dimension_text_marks(std::int32_t index, std::string_view text) {
    EntityRecord* r = entity_record(index);
    if (r == nullptr) return;
    if (text.find("<>") == std::string_view::npos) {
        if (!text.empty()) exclude_dimension(index);
        return;
    }
    if (DimensionVariables* v = dimension_variables(index)) v->excluded = 0;
    if (has_reference_mark(text)) {
        r->flags |= ENTITY_REFERENCE_TEXT;
        return;
    }
    if (has_proportional_mark(text)) r->flags |= ENTITY_ANGLE_BRACKETS;
}

bool has_reference_mark(std::string_view text) {
    const std::size_t value = text.find("<>");
    if (value == std::string_view::npos) return false;
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    return open < value && close != std::string_view::npos && value < close;
}

bool has_proportional_mark(std::string_view text) {
    const std::size_t value = text.find("<>");
    if (value == std::string_view::npos) return false;
    // The ">" of "<>" itself closes nothing: the closing mark lies beyond it.
    const std::size_t open = text.find('<');
    const std::size_t close = text.rfind('>');
    return open < value && close != std::string_view::npos && value + 1 < close;
}

void load_dimension_entity(const ads_name entity, const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kIndexSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    take_type_first(r, list);
    if (dimension_variables(index) == nullptr) dimvars_action(1, index);

    DimensionGroups g;
    CommonGroups common;
    const bool usable = walk_entity_groups(kBreakSite, index, list, common,
                                           [&](const resbuf& item) { return take_group(entity, index, item, g); });
    if (!usable) {
        refuse(index, Refusal::Damaged);
        return;
    }
    if (!g.style_seen) {
        set_dimvar_string(kVariablesSite, index, kStyleNameCode, kUnnamedStyle);
        load_dimension_style(index, kUnnamedStyle);
    }
    r.dimension().text_point = g.points[1];
    r.dimension_plane = dimension_plane_of(r);
    for (std::int32_t slot = 0; slot < 7; ++slot)
        set_entity_point(index, slot, g.points[static_cast<std::size_t>(slot)]);
    set_entity_colour(index, common.colour);

    const TypeFamily family = family_of(r.dimension().dimension_type);
    if (const Refusal why = plane_test(family, g); why != Refusal::None) {
        refuse(index, why);
        return;
    }
    read_dimension_block(index);
    read_by_type(index, family, g);
    r.locked_layer = common.locked;
    if (entity_kind(index) == EntityKind::DIMENSION) ++g_counts.read;
}

void check_angular_dimension(std::int32_t index, Vec3 /*normal*/) {
    if (entity_index_ok(kAngularIndexSite, index) == 0) return;
    // The block was read once by the reader; its arrowheads give the legs.
    const Vec3 leg_1 = angular_leg_direction(index, 1);
    const Vec3 leg_2 = angular_leg_direction(index, 2);
    Vec3 vertex{};
    const bool meet = dimension_vertex(index, &vertex);
    const bool parallel = !meet || (vec_length(leg_1) > 0.0 && vec_length(leg_2) > 0.0 &&
                                    directions_parallel(leg_1, leg_2, geometry_tolerances().angle_sine) == 1);
    if (!parallel) return;
    mark_entity_deleted(kDeletedByAngularCheck, index, 0.0);
    ++g_counts.parallel_legs;
}

const DimensionReadCounts& dimension_read_counts() { return g_counts; }
void reset_dimension_read_counts() { g_counts = DimensionReadCounts{}; }

}  // namespace kv
