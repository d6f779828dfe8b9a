// Writing a dimension back: the new definition points from the model by the
// builder of the dimension's type, the group list edited in place and handed
// back to the host, which rebuilds the dimension's block; and the exchange
// of a dimension's two sides.
#include "dimensions/write/dimension_writer.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "ads.h"
#include "dimensions/angular/angular_dimensions.h"
#include "dimensions/angular/angular_points.h"
#include "dimensions/linear/bottom_planes.h"
#include "dimensions/radial/radial_dimensions.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/write/definition_point_builders.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/write/entity_list.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {
namespace {

constexpr std::int32_t kIndexSite = 3111;
constexpr std::int32_t kListSite = 84;
constexpr std::int32_t kModifySite = -61;
constexpr std::int32_t kDimdecSite = 3111;
constexpr std::int32_t kSwapSite = 3112;
constexpr int kEraseZeroSize = 11;
constexpr int kEraseZeroValue = 12;
constexpr int kEraseAngle = 13;

constexpr int kDimdec = 271;

bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool ordinate_type(std::int32_t t) { return t == 6 || t == 70 || t == 134 || t == 198; }
bool diameter_type(std::int32_t t) { return t == 3 || t == 131; }
bool radius_type(std::int32_t t) { return t == 4 || t == 132; }
bool angular_type(std::int32_t t) { return t == 2 || t == 5 || t == 130 || t == 133; }

// The rotation of a linear dimension in degrees: the direction from its
// first measured surface towards its second, from the arbitrary X axis of
// its plane.
double linear_rotation(const EntityRecord& r) {
    const PlaneValue first = eval_plane(r.surface_1);
    const PlaneValue second = eval_plane(r.surface_2);
    const Vec3 n = eval_plane(r.dimension_plane).direction;
    const Vec3 towards = normal_towards_point(second.point, first.point, first.direction);
    return signed_vector_angle(arbitrary_x_axis(n), towards, n);
}

// Whether the dimension is to be written, by its type; *three_points is set
// when a two-line angular dimension asks to be drawn by three points.
bool ready(std::int32_t index, std::int32_t type, std::int32_t* three_points) {
    if (linear_type(type) || ordinate_type(type)) return true;
    if (radius_type(type)) return update_radius_centre_mark(index) == 1;
    if (diameter_type(type)) return update_diameter_centre_mark(index) == 1;
    if (angular_type(type)) return check_angle_over_180(index, three_points) == 1;
    return false;
}

// The final write-back erases a dimension that shrank to nothing; true when
// it did.
bool erased_as_empty(const EntityRecord& r, const ValueRecord& v) {
    const double angle_tol = settings_state().active.angle_tol;
    int site = 0;
    const bool ordinate = ordinate_type(r.dimension().dimension_type);
    if (!ordinate && r.size == 0.0) {
        site = kEraseZeroSize;
    } else if (!ordinate && v.secondary_value == 0.0) {
        site = kEraseZeroValue;
    } else if (v.dimension_kind == ValueKind::ANGULAR &&
               (v.value <= angle_tol || v.value == 180.0 || v.value == 360.0)) {
        site = kEraseAngle;
    }
    if (site == 0) return false;
    ADS_tools_entdel(site, 0, r.entity_name.words);
    return true;
}

// The acute angle in degrees between the lines along two directions.
double line_angle(Vec3 a, Vec3 b) {
    const double g = vector_angle(a, b);
    return std::fmin(g, 180.0 - g);
}

// An angle between two lines keeps the drawing's order of its lines: the
// first line in groups 13 and 14, the second from 15 to 10, each running
// the way it ran. The load may have exchanged the legs to measure the angle
// from its first surface; another reader measures from the first line to
// the second, and would find the explement. Each new leg goes to the line
// of the drawing whose direction it keeps (one leg turns by the change).
void keep_line_order(std::int32_t index, std::array<Vec3, 7>* g) {
    std::array<Vec3, 7> drawn{};
    if (read_dimension_points(index, &drawn) != 1) return;
    std::array<Vec3, 7>& p = *g;
    const Vec3 first = vec_sub(drawn[4], drawn[3]);
    const Vec3 second = vec_sub(drawn[0], drawn[5]);
    if (vec_length(first) == 0.0 || vec_length(second) == 0.0) return;
    const auto leg_1 = [&] { return vec_sub(p[4], p[3]); };
    const auto leg_2 = [&] { return vec_sub(p[0], p[5]); };
    if (vec_length(leg_1()) == 0.0 || vec_length(leg_2()) == 0.0) return;
    const double kept = line_angle(leg_1(), first) + line_angle(leg_2(), second);
    const double crossed = line_angle(leg_2(), first) + line_angle(leg_1(), second);
    if (crossed < kept) {
        std::swap(p[3], p[5]);
        std::swap(p[4], p[0]);
    }
    if (vec_dot(leg_1(), first) < 0.0) std::swap(p[3], p[4]);
    if (vec_dot(leg_2(), second) < 0.0) std::swap(p[5], p[0]);
}

// The type's builder puts the new points into g (slot n for group 10 + n);
// the type may change (a two-line angular dimension drawn by three points).
void build_points(std::int32_t index, std::int32_t three_points, std::int32_t* type, std::array<Vec3, 7>* g) {
    std::array<Vec3, 7>& p = *g;
    const std::int32_t t = *type;
    if (linear_type(t)) {
        Vec3 p13 = p[3], p14 = p[4], p10 = p[0], p11 = p[1];
        if (linear_dimension_index_ok(index) == 1 && linear_definition_points(index, &p13, &p14, &p10, &p11) == 1) {
            p[3] = p13;
            p[4] = p14;
            p[0] = p10;
            p[1] = p11;
        }
    } else if (ordinate_type(t)) {
        Vec3 p10 = p[0], p11 = p[1], p13 = p[3], p14 = p[4];
        if (ordinate_dimension_index_ok(index) == 1 && ordinate_definition_points(index, &p10, &p11, &p13, &p14) == 1) {
            p[0] = p10;
            p[1] = p11;
            p[3] = p13;
            p[4] = p14;
        }
    } else if (radius_type(t) || diameter_type(t)) {
        Vec3 a{}, centre{}, b{}, text{}, line_end{};
        const int built = radius_type(t) ? radius_dimension_points(index, &a, &b, &text, &line_end)
                                         : diameter_dimension_points(index, &a, &centre, &b, &text, &line_end);
        if (built == 1) {
            p[0] = a;
            p[1] = text;
            p[5] = b;
        }
    } else if (angular_type(t)) {
        AngularPoints q;
        if (rebuild_angular_dimension_points(index, &q) != 1) return;
        if (three_points == 1 && (t == 2 || t == 130)) {
            *type = t == 2 ? 5 : 133;
            p[0] = q.arc_point;
            p[1] = q.text_point;
            p[3] = leg_point_reversed(index, 1) == 1 ? vec_sub(vec_scale(q.vertex, 2.0), q.p4) : q.p4;
            p[4] = leg_point_reversed(index, 2) == 1 ? vec_sub(vec_scale(q.vertex, 2.0), q.p5) : q.p5;
            p[5] = q.p3;
            p[6] = Vec3{};
        } else if (q.form == 2) {
            p[0] = q.p4;
            p[1] = q.text_point;
            p[3] = q.p0;
            p[4] = q.p5;
            p[5] = q.p3;
            p[6] = q.arc_point;
            keep_line_order(index, g);
        } else {
            p[0] = q.arc_point;
            p[1] = q.text_point;
            p[3] = q.p4;
            p[4] = q.p5;
            p[5] = q.p3;
        }
    }
}

// Group 1: the override text is cleared where the number the host draws
// is to show the new value; true when it was.
bool write_text(std::int32_t index, resbuf& item) {
    const char* text = item.resval.rstring;
    if (text != nullptr && std::strstr(text, "<>") != nullptr) return false;
    if (text == nullptr || *text == '\0') return false;
    EntityRecord& r = *entity_record(index);
    if (r.changed != 1) return false;
    bool clear = false;
    if (settings_state().active.switches.user_text_flag == 1) {
        const ObjectRef last = dimension_writer_services().last_edited_dimension();
        clear = last.serial == 0 || same_object(last, r.object.model, r.object.serial) == 1;
    } else {
        DimensionVariables* v = dimension_variables(index);
        if (v != nullptr && v->excluded == 1 && r.text.text_box_count > 1) {
            v->excluded = 0;
            clear = true;
        }
    }
    if (!clear) return false;
    char* empty = strdup("");
    if (empty == nullptr) return false;
    std::free(item.resval.rstring);
    item.resval.rstring = empty;
    return true;
}

// A point of the entity's own coordinate system, from the world: the system
// of the extrusion written (or the entity's own when none is written).
Vec3 to_entity_system(Vec3 p, const resbuf& to) {
    resbuf world{};
    world.restype = RTSHORT;
    world.resval.rint = 0;
    ads_point in{p.x, p.y, p.z};
    ads_point out{p.x, p.y, p.z};
    if (ads_trans(in, &world, &to, 0, out) != RTNORM) return p;
    return Vec3{out[0], out[1], out[2]};
}

// The item of the group before the extended data, or null.
resbuf* find_own_group(resbuf* list, int code) {
    for (resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext)
        if (rb->restype == code) return rb;
    return nullptr;
}

// Inserts a new item of the group after `after` (the group the drawing
// keeps before it); null when none could be made.
resbuf* insert_group_after(resbuf* after, int code, short type) {
    if (after == nullptr) return nullptr;
    resbuf* item = ads_newrb(type);
    if (item == nullptr) return nullptr;
    item->restype = static_cast<short>(code);
    item->rbnext = after->rbnext;
    after->rbnext = item;
    return item;
}

// Where a missing extrusion goes: at the end of the common dimension
// groups (before the subclass of the dimension's type), or at the end of an
// unmarked list of release 12.
resbuf* extrusion_place(resbuf* list) {
    resbuf* last = list;
    bool common = false;
    for (resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext) {
        if (rb->restype == 100) {
            if (common) return last;
            const char* marker = rb->resval.rstring;
            common = marker != nullptr && std::strcmp(marker, "AcDbDimension") == 0;
        }
        last = rb;
    }
    return last;
}

// What the list gets besides the points.
struct Written {
    std::int32_t type = 0;
    double rotation = 0.0;  // degrees
    bool has_normal = false;
    Vec3 normal{};
};

// Whether a dimension of the type has a point in the group: a group the
// type does not use is left as the entity holds it.
bool holds_point(std::int32_t type, int code) {
    switch (code) {
        case 10:
        case 11:
        case 12: return true;
        case 13:
        case 14: return !radius_type(type) && !diameter_type(type);
        case 15: return !linear_type(type) && !ordinate_type(type);
        case 16: return angular_type(type);
        default: return false;
    }
}

// Edits the list; true when a group was added or its value changed.
bool edit_list(std::int32_t index, resbuf* list, const std::array<Vec3, 7>& g, const Written& w) {
    // Only groups the dimension's own kind holds are written, each once and
    // in its place: a rotated dimension's rotation after its second origin
    // (a dimension made rotated from an aligned one gains it there), and a
    // turned dimension's extrusion with the common groups. Radial, angular
    // and ordinate dimensions have no rotation, and a point group the entity
    // lacks is not added: another reader would take it for something else.
    bool changed = false;
    if (linear_type(w.type) && find_own_group(list, 50) == nullptr) {
        if (insert_group_after(find_own_group(list, 14), 50, RTREAL) != nullptr) changed = true;
    }
    const bool unit_z = w.normal.x == 0.0 && w.normal.y == 0.0 && w.normal.z == 1.0;
    if (w.has_normal && !unit_z && find_own_group(list, 210) == nullptr) {
        if (insert_group_after(extrusion_place(list), 210, RT3DPOINT) != nullptr) changed = true;
    }

    resbuf system{};
    if (w.has_normal) {
        system.restype = RT3DPOINT;
        system.resval.rpoint[0] = w.normal.x;
        system.resval.rpoint[1] = w.normal.y;
        system.resval.rpoint[2] = w.normal.z;
    } else {
        system.restype = RTENAME;
        system.resval.rlname[0] = entity_record(index)->entity_name.words[0];
        system.resval.rlname[1] = entity_record(index)->entity_name.words[1];
    }
    for (resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext) {
        const auto slot = [&] { return g[static_cast<std::size_t>(rb->restype - 10)]; };
        if (rb->restype >= 10 && rb->restype <= 16 && !holds_point(w.type, rb->restype)) continue;
        switch (rb->restype) {
            case 1: changed = write_text(index, *rb) || changed; break;
            case 8: changed = set_group_layer(0, index, *rb) || changed; break;
            case 10:
            case 13:
            case 14:
            case 15: changed = set_group_point(*rb, slot()) || changed; break;
            case 11:
            case 12:
            case 16: changed = set_group_point(*rb, to_entity_system(slot(), system)) || changed; break;
            case 50: changed = set_group_real(*rb, w.rotation * kRadiansPerDegree) || changed; break;
            case 70: {
                const auto flags = static_cast<short>(w.type | (rb->resval.rint & 32));
                changed = changed || flags != rb->resval.rint;
                rb->resval.rint = flags;
                break;
            }
            case 210:
                if (w.has_normal) changed = set_group_point(*rb, w.normal) || changed;
                break;
            default: break;
        }
    }
    return changed;
}

// The dimension variables each dimension was last handed back with in this
// command, by record index: a dimension whose groups and variables are as
// they were then already shows what a write would draw.
std::unordered_map<std::int32_t, DimensionVariables>& handed_back_variables() {
    static std::unordered_map<std::int32_t, DimensionVariables> variables;
    return variables;
}

// Every variable the style update sends, for comparing two sets.
auto sent_variables(const DimensionVariables& v) {
    return std::tie(v.oblique, v.excluded, v.DIMTXSTY, v.DIMDEC, v.DIMALT, v.DIMALTD, v.DIMALTF, v.DIMAPOST, v.DIMASZ,
                    v.DIMBLK, v.DIMBLK1, v.DIMBLK2, v.DIMCEN, v.DIMCLRD, v.DIMCLRE, v.DIMCLRT, v.DIMDLE, v.DIMDLI,
                    v.DIMEXE, v.DIMEXO, v.DIMGAP, v.DIMLFAC, v.DIMLIM, v.DIMPOST, v.DIMRND, v.DIMSAH, v.DIMSCALE,
                    v.DIMSE1, v.DIMSE2, v.DIMSOXD, v.DIMSTYLE, v.DIMTAD, v.DIMTFAC, v.DIMTIH, v.DIMTIX, v.DIMTM,
                    v.DIMTOFL, v.DIMTOH, v.DIMTOL, v.DIMTP, v.DIMTSZ, v.DIMTVP, v.DIMTXT, v.units_format, v.DIMZIN);
}

bool variables_as_handed_back(std::int32_t index) {
    const DimensionVariables* now = dimension_variables(index);
    const auto& handed = handed_back_variables();
    const auto found = handed.find(index);
    return now != nullptr && found != handed.end() && sent_variables(found->second) == sent_variables(*now);
}

void note_handed_back(std::int32_t index) {
    const DimensionVariables* now = dimension_variables(index);
    if (now == nullptr) {
        handed_back_variables().erase(index);
        return;
    }
    handed_back_variables().insert_or_assign(index, *now);
}

// The extrusion the dimension is written with: the current normal of its
// plane, turned to the side of the extrusion it was read with.
Vec3 written_normal(const EntityRecord& r, const PlaneValue& plane) {
    Vec3 n = plane.direction;
    const Vec3 read = r.dimension().normal;
    if (vec_length(read) > 0.0 && vector_angle(read, n) > 90.0) n = vec_scale(n, -1.0);
    return n;
}

}  // namespace

DimensionWriterServices& dimension_writer_services() {
    static DimensionWriterServices services;
    return services;
}

int write_back_dimension(std::int32_t index) {
    if (entity_index_ok(kIndexSite, index) == 0) return 0;
    EntityRecord* r = entity_record(index);
    if (r->point_block == nullptr) return 0;
    const ValueRecord value = eval_value(r->object);

    std::int32_t& type = r->dimension().dimension_type;
    if (type == 1) type = 0;
    if (type == 129) type = 128;

    Written w;
    if (linear_type(type)) w.rotation = linear_rotation(*r);

    const std::int32_t mode = dimension_writer_services().write_back_mode();
    const bool has_plane = object_type(r->dimension_plane) == ModelType::PLANE;
    if (has_plane) {
        const PlaneValue plane = eval_plane(r->dimension_plane);
        w.has_normal = true;
        w.normal = written_normal(*r, plane);
        if (mode == 1) {
            for (int slot = 0; slot < 7; ++slot)
                r->point_block[slot] = project_point_to_plane(r->point_block[slot], plane.point, w.normal);
        }
    }

    std::int32_t three_points = 0;
    const bool is_ready = (mode == 1 || r->changed == 1) && ready(index, type, &three_points);
    r = entity_record(index);
    if (host_layer_command_services().final_write_back_active() == 1 && erased_as_empty(*r, value)) return 0;
    if (!is_ready) return 0;

    std::array<Vec3, 7> g{};
    for (std::size_t slot = 0; slot < g.size(); ++slot) g[slot] = r->point_block[slot];
    build_points(index, three_points, &type, &g);
    w.type = entity_record(index)->dimension().dimension_type;

    const EntityList list(kListSite, 0, entity_record(index)->entity_name.words);
    if (!list) return 0;
    const bool changed = edit_list(index, list.head(), g, w);
    if (is_object_defined(entity_record(index)->object) == 0)
        set_dimvar_int(kDimdecSite, index, kDimdec, value.decimals);
    if (leave_as_it_stands(changed) && variables_as_handed_back(index)) return 1;
    restore_dimension_style(index);
    const int status = list.hand_back(kModifySite);
    note_handed_back(index);
    return status == RTNORM ? 1 : 0;
}

void forget_handed_back_dimensions() { handed_back_variables().clear(); }

int write_dimension(std::int32_t index) { return write_back_dimension(index); }

void reset_dimension_planes(std::int32_t index) {
    if (entity_index_ok(kSwapSite, index) == 0) return;
    EntityRecord& r = *entity_record(index);
    DimensionFields& d = r.dimension();
    const std::int32_t type = d.dimension_type;
    if (!linear_type(type) && !angular_type(type)) return;
    const auto swap_direction = [&](std::int32_t site_1_to_2, std::int32_t site_2_to_1) {
        if (d.direction == 1)
            set_dimension_direction(site_1_to_2, index, 2);
        else if (d.direction == 2)
            set_dimension_direction(site_2_to_1, index, 1);
    };
    if (angular_type(type)) {
        std::swap(d.point_3, d.point_4);
        std::swap(d.leg_offsets[0], d.leg_offsets[1]);
        std::swap(d.leg_offsets[2], d.leg_offsets[3]);
        std::swap(r.point_lists.point_count_1, r.point_lists.point_count_2);
        std::swap(r.point_lists.points_1, r.point_lists.points_2);
        if (r.point_block != nullptr) std::swap(r.point_block[4], r.point_block[5]);
        std::swap(d.extension_line_index_1, d.extension_line_index_2);
        std::swap(d.point_1, d.point_2);
        swap_direction(301, 302);
        d.legs_swapped = d.legs_swapped == 1 ? 0 : 1;
        return;
    }
    if (r.point_block == nullptr) return;
    const PlaneValue frame = linear_dimension_frame(index);
    const PlaneValue a = eval_plane(r.surface_1);
    const PlaneValue b = eval_plane(r.surface_2);
    Vec3* g = r.point_block;
    const double from_a = std::fabs(signed_plane_distance(g[0], a.point, a.direction));
    const double from_b = std::fabs(signed_plane_distance(g[0], b.point, b.direction));
    const PlaneValue& farther = from_a > from_b ? a : b;
    g[0] = project_point_to_plane(g[0], farther.point, farther.direction);
    std::swap(g[3], g[4]);
    std::swap(d.leg_offsets[0], d.leg_offsets[1]);
    std::swap(d.leg_offsets[2], d.leg_offsets[3]);
    d.leg_offsets[1] = signed_plane_distance(g[4], frame.point, frame.direction);
    d.leg_offsets[3] = signed_plane_distance(g[0], frame.point, frame.direction);
    d.text_offset = signed_plane_distance(g[1], frame.point, frame.direction);
    std::int32_t& f = d.arc_quadrant;
    if (std::abs(f) <= 1) f = f > 0 ? 1 - f : -(1 + f);
    f = -f;
    std::swap(r.point_lists.point_count_1, r.point_lists.point_count_2);
    std::swap(r.point_lists.points_1, r.point_lists.points_2);
    std::swap(d.extension_line_index_1, d.extension_line_index_2);
    swap_direction(303, 304);
    std::swap(d.point_3, d.point_4);
    std::swap(d.point_1, d.point_2);
    std::swap(d.linked_entity_1, d.linked_entity_2);
    d.legs_swapped = d.legs_swapped == 1 ? 0 : 1;
}

}  // namespace kv
