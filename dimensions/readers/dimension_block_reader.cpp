// The dimension block reader: the block found by name, its entities walked
// one list at a time, what each kind gives the record, and what is settled
// once the walk is over.
#include "dimensions/readers/dimension_block_reader.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "dimensions/frames/text_frames.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/readers/block_arc.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/text/dimension_text.h"
#include "drawing/readers/entity_groups.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/break_gates.h"
#include "host/include/ads_entities.h"

namespace kv {
namespace {

// Copies the picture of a dimension from its block onto the dimension's entity record.
// read_dimension_block looks up the first entity of the block, and read_dimension_block_entities
// follows the chain, handing each entity list to a reader chosen by its group 0. The readers
// append lines, arcs, arrowhead points and text boxes to the record, and leave in a shared
// BlockWalk what can be judged after the last entity: text lines, colours, heights, arrow data and
// markers. The record's type, normal, text point, block release and definition points must be set
// beforehand, because projection, arrowhead order and the final shift read them.
constexpr SiteId kReadSite = 3108;
constexpr SiteId kAlignSite = 3107;
constexpr SiteId kTableWalkGate = 3164;
constexpr SiteId kEntityWalkGate = 3158;
constexpr std::int32_t kEntityListSite = 81;
constexpr std::int32_t kFirstEntityListSite = 82;
constexpr std::int32_t kBlockTableListSite = 83;
// Point code of the text point (group 11).
constexpr DimensionPointCode kTextPointCode = 8;

enum class BlockEntity { Arc, Line, Text, Solid, Insert, Point, Other };

// The first group 0 decides. TEXT and MTEXT share one kind because read_text goes by the release
// of the block, not by the entity's name. A list without group 0, or with one that gives no text,
// is Other and adds nothing to the record.
BlockEntity block_entity_kind(const resbuf* list) {
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype != 0) continue;
        const char* type = group_text(*item);
        if (type == nullptr) return BlockEntity::Other;
        const std::string_view t(type);
        if (t == "ARC") return BlockEntity::Arc;
        if (t == "LINE") return BlockEntity::Line;
        if (t == "TEXT" || t == "MTEXT") return BlockEntity::Text;
        if (t == "SOLID") return BlockEntity::Solid;
        if (t == "INSERT") return BlockEntity::Insert;
        if (t == "POINT") return BlockEntity::Point;
        return BlockEntity::Other;
    }
    return BlockEntity::Other;
}

enum class ArrowKind { None = 0, Filled = 1, Block = 2 };

// What the walk collects for one dimension.
struct BlockWalk {
    std::int32_t index = 0;
    ads_name dimension = {0, 0};
    // Below 13 the block is read the release-12 way. The record's block_release replaces this
    // value before the walk starts.
    std::int32_t release = 12;
    Vec3 text_point{};  // plane P: the text point and the dimension's normal
    Vec3 normal{0.0, 0.0, 1.0};
    std::vector<std::string> text_lines;
    // In the three colours -1 means that none was seen, and store_release_12_variables then leaves
    // the variable as it is.
    std::int32_t first_line_colour = -1;
    std::int32_t last_colour = -1;
    std::int32_t text_colour = -1;
    std::array<ArrowKind, 2> arrow_kind{ArrowKind::None, ArrowKind::None};
    std::array<std::optional<std::string>, 2> arrow_block;
    // Already divided by the dimension scale. 0 means not known yet, which is what lets read_solid
    // measure a filled arrowhead.
    double arrow_size = 0.0;
    // The first text height of the block, and then a later one that differs from it. Their ratio
    // h2 / h1 gives the factor for the smaller or larger part of the text.
    double h1 = 0.0;
    double h2 = 0.0;
    bool h1_seen = false;
    std::vector<Vec3> markers;
    // One text can clear this for the whole block: any text of a later release, or a release-12
    // text without an alignment point. A block without texts keeps it set.
    bool align = true;

    bool release_12() const { return release < 13; }
    Vec3 on_plane(Vec3 p) const { return project_point_to_plane(p, text_point, normal); }
    // A point of the block from the dimension's system to the world.
    Vec3 to_world(Vec3 p) const { return entity_point_to_world(dimension, p).value_or(p); }
};

// DIMSCALE divides the sizes found in the block; a scale of 0 (sizes
// scaled from paper space) divides by 1.
double arrow_scale(std::int32_t index) {
    const double scale = dimension_dimscale(index);
    return scale == 0.0 ? 1.0 : scale;
}

std::int32_t arrowhead_count(const EntityRecord& r, int list) {
    return list == 1 ? r.point_lists.point_count_1 : r.point_lists.point_count_2;
}

const Vec3* arrowhead_points(const EntityRecord& r, int list) {
    return list == 1 ? r.point_lists.points_1 : r.point_lists.points_2;
}

// The arrowhead a SOLID or INSERT fills: the first while it is empty, else
// the second while it is empty, else none (0).
int free_arrowhead(std::int32_t index) {
    // The index has passed entity_index_ok before the walk starts, so the record is taken to exist
    // here and in the readers.
    const EntityRecord& r = *entity_record(index);
    if (arrowhead_count(r, 1) == 0) return 1;
    if (arrowhead_count(r, 2) == 0) return 2;
    return 0;
}

void read_arc(BlockWalk& walk, const ads_name entity, const resbuf* list) {
    std::int32_t colour = -1;
    ArcRecord arc = read_block_arc(entity, list, colour);
    if (colour != -1) walk.last_colour = colour;
    double radius = 0.0;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext)
        if (item->restype == 40) radius = group_real(*item).value_or(0.0);
    // A radius of 0 or below, or a list without group 40, stores no arc. Written as a negation,
    // the test turns away a NaN as well.
    if (!(radius > 0.0)) return;
    // The arc lies in the block, which stands in the dimension's system as
    // its lines do.
    for (Vec3* p : {&arc.centre, &arc.ref0, &arc.ref90, &arc.start, &arc.mid, &arc.end}) *p = walk.to_world(*p);
    append_entity_arc(walk.index, arc);
}

void read_line(BlockWalk& walk, const resbuf* list) {
    std::optional<Vec3> start;
    std::optional<Vec3> end;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case 10:
                if (const auto p = group_point(*item)) start = walk.to_world(*p);
                break;
            case 11:
                if (const auto p = group_point(*item)) end = walk.to_world(*p);
                break;
            case 62:
                if (const auto c = group_short(*item)) {
                    // The first line with a colour fixes first_line_colour, while last_colour
                    // follows each later line, arc, solid or insert that has one. Lines coloured
                    // 1, 1 and 3 therefore leave 1 and 3, which a release-12 block stores as its
                    // extension line and dimension line colours.
                    if (walk.first_line_colour == -1) walk.first_line_colour = *c;
                    walk.last_colour = *c;
                }
                break;
            default: break;
        }
    }
    // A line with one end missing is dropped. Both ends are projected onto the plane through the
    // text point, so the stored lines are flat in the dimension's plane even if the block's points
    // lie off it.
    if (start && end) append_entity_vertex(walk.index, walk.on_plane(*start), walk.on_plane(*end), EntityName{});
}

// The groups of one TEXT or MTEXT.
struct TextGroups {
    // Stays 1 for a text without group 1, so that an unaligned box is still one height wide
    // instead of empty.
    std::size_t characters = 1;
    Vec3 insertion{};
    Vec3 alignment{};  // in world coordinates
    Vec3 x{};          // group 11 as a direction
    Vec3 up{};         // group 12 as a direction
    double rotation = 0.0;
    std::optional<Vec3> normal;
};

void take_text_group(BlockWalk& walk, const resbuf& item, TextGroups& text) {
    switch (item.restype) {
        case 1:
            if (const char* s = group_text(item)) {
                walk.text_lines.emplace_back(s);
                // The length is counted in bytes of the string and belongs to the latest group 1,
                // whereas text_lines keeps the strings of all the block's texts for the
                // classification after the walk.
                text.characters = walk.text_lines.back().size();
            }
            break;
        case 7:
            // The reader of the dimension's own groups sets code 340 before the block is read, so
            // the style named by the block's text replaces it. With several texts the last one
            // stands.
            if (const char* s = group_text(item)) set_dimvar_string(kReadSite, walk.index, 340, s);
            break;
        case 10:
            if (const auto p = group_point(item)) text.insertion = walk.to_world(*p);
            break;
        case 11:
            if (const auto p = group_point(item)) {
                // Group 11 is a point in a TEXT but a direction in an MTEXT. Both readings are
                // kept, the point turned to world coordinates and the direction as it comes, and
                // read_text picks the one that fits the release.
                text.alignment = walk.to_world(*p);
                text.x = *p;
            }
            break;
        case 12:
            if (const auto p = group_point(item)) text.up = *p;
            break;
        case 40:
            if (const auto h = group_real(item)) {
                // Heights 2.5, 2.5 and 1.25 give h1 = 2.5, then h2 = 2.5, and then h2 = 1.25
                // because the earlier h2 was equal to h1. Once h2 differs from h1, further heights
                // change nothing.
                if (!walk.h1_seen) {
                    walk.h1 = *h;
                    walk.h1_seen = true;
                } else if (walk.h2 == 0.0 || walk.h2 == walk.h1) {
                    walk.h2 = *h;
                }
            }
            break;
        case 50:
            if (const auto a = group_real(item)) text.rotation = *a * kDegreesPerRadian;
            break;
        case 62:
            if (const auto c = group_short(item)) walk.text_colour = *c;
            break;
        case 210:
            // A zero vector has no direction to normalise. It leaves the optional empty, and
            // read_text falls back on the dimension's normal.
            if (const auto n = group_point(item); n && vec_length(*n) > 0.0) text.normal = vec_normalize(*n);
            break;
        default: break;
    }
}

// Collects all groups first, since the box needs them together and their order in the list does
// not matter. It then settles the x and up directions and builds the box by the rule of the
// block's release.
void read_text(BlockWalk& walk, const resbuf* list) {
    TextGroups text;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) take_text_group(walk, *item, text);
    const Vec3 insertion = walk.on_plane(text.insertion);
    const Vec3 text_normal = text.normal.value_or(walk.normal);
    // A release-12 text runs along the arbitrary X axis of the dimension's
    // plane; a multiline text along its group 11, and where it has none
    // along that axis as well.
    Vec3 x = walk.release_12() || vec_length(text.x) == 0.0 ? arbitrary_x_axis(walk.normal) : text.x;
    x = vec_normalize(rotate_direction_about_axis(x, insertion, text_normal, text.rotation));
    // Without group 12 the up direction is the dimension's normal crossed with x. It must be taken
    // after x has been rotated, or the box would not turn with the text.
    const Vec3 up = vec_length(text.up) == 0.0 ? vec_normalize(vec_cross(walk.normal, x)) : vec_normalize(text.up);
    TextLineBox box;
    if (walk.release_12()) {
        // A group 11 that is absent or zero counts as no alignment point. The box is then
        // estimated from the height and the number of characters.
        const bool aligned = text.alignment.x != 0.0 || text.alignment.y != 0.0 || text.alignment.z != 0.0;
        if (!aligned) walk.align = false;
        box = plain_text_line_box(insertion, aligned ? std::optional(walk.on_plane(text.alignment)) : std::nullopt, x,
                                  up, walk.h1, text.characters);
    } else {
        walk.align = false;
        const DimensionVariables* vars = dimension_variables(walk.index);
        // The dimension's own DIMDEC is preferred; the captured drawing value serves a record that
        // has no variables. The number of decimals sets the width of the box.
        const std::int32_t decimals =
            vars != nullptr ? vars->DIMDEC : static_cast<std::int32_t>(captured_dimension_number("DIMDEC"));
        box = multiline_text_box(get_dimension_point(walk.index, kTextPointCode), x, up, walk.h1, decimals,
                                 std::fabs(dimension_dimgap_scaled(walk.index)));
    }
    add_text_line_box(walk.index, box.corners[0], box.corners[1], box.corners[2], box.corners[3]);
}

void read_solid(BlockWalk& walk, const resbuf* list) {
    // Chosen once, before any point is appended. Asking again inside the loop would send the
    // second corner to the other arrowhead, because the first is no longer empty after one point.
    const int arrowhead = free_arrowhead(walk.index);
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype == 62) {
            if (const auto c = group_short(*item)) walk.last_colour = *c;
            continue;
        }
        if (item->restype < 10 || item->restype > 13 || arrowhead == 0) continue;
        const auto p = group_point(*item);
        const EntityRecord& r = *entity_record(walk.index);
        // An arrowhead holds at most four corners. order_arrowheads relies on this count of 4 to
        // recognise a filled arrowhead, whose tip is the third corner.
        if (!p || arrowhead_count(r, arrowhead) >= 4) continue;
        append_entity_point(walk.index, arrowhead, *p);
        walk.arrow_kind[arrowhead - 1] = ArrowKind::Filled;
        if (arrowhead_count(r, arrowhead) == 4 && walk.arrow_size == 0.0) {
            // From the tip (the third corner) to the middle of the base.
            const Vec3* q = arrowhead_points(r, arrowhead);
            // With base corners (0, 1) and (0, -1), the tip at (3, 0) and a scale of 2, the middle
            // of the base is (0, 0), the length 3 and the stored size 1.5.
            walk.arrow_size = point_distance(q[2], midpoint(q[0], q[1])) / arrow_scale(walk.index);
        }
    }
}

void read_insert(BlockWalk& walk, const resbuf* list) {
    const int arrowhead = free_arrowhead(walk.index);
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case 2:
                if (const char* name = group_text(*item); name != nullptr && arrowhead != 0)
                    walk.arrow_block[arrowhead - 1] = name;
                break;
            case 10:
                if (const auto p = group_point(*item); p && arrowhead != 0) {
                    // An arrow block contributes a single point, its insertion point. The count of
                    // 1 is how arrowhead_point tells it from a filled arrowhead with 4.
                    append_entity_point(walk.index, arrowhead, *p);
                    walk.arrow_kind[arrowhead - 1] = ArrowKind::Block;
                }
                break;
            case 42:
                // The insert's scale factor is taken as the arrow size. It replaces a size found
                // earlier, unlike a solid, which measures only while the size is 0.
                if (const auto s = group_real(*item)) walk.arrow_size = *s / arrow_scale(walk.index);
                break;
            case 62:
                if (const auto c = group_short(*item)) walk.last_colour = *c;
                break;
            default: break;
        }
    }
}

void read_point(BlockWalk& walk, const resbuf* list) {
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype != 10) continue;
        // The points are kept in the order of the block, and align_block_to_definition_points
        // compares and moves by the first of them.
        if (const auto p = group_point(*item)) walk.markers.push_back(walk.to_world(*p));
    }
}

void read_block_entity(BlockWalk& walk, const ads_name entity, const resbuf* list) {
    switch (block_entity_kind(list)) {
        case BlockEntity::Arc: read_arc(walk, entity, list); break;
        case BlockEntity::Line: read_line(walk, list); break;
        case BlockEntity::Text: read_text(walk, list); break;
        case BlockEntity::Solid: read_solid(walk, list); break;
        case BlockEntity::Insert: read_insert(walk, list); break;
        case BlockEntity::Point: read_point(walk, list); break;
        case BlockEntity::Other: break;
    }
}

const char* name_or_null(const std::optional<std::string>& name) { return name ? name->c_str() : nullptr; }

// What a release-12 block shows of the dimension's variables.
void store_release_12_variables(const BlockWalk& walk) {
    const std::int32_t index = walk.index;
    // The numbers are DIMSTYLE group codes: 41 is the arrow size DIMASZ, 173 the switch DIMSAH for
    // separate arrow blocks, and 5, 6 and 7 the block names DIMBLK, DIMBLK1 and DIMBLK2.
    set_dimvar_real(kReadSite, index, 41, walk.arrow_size);
    const bool block_1 = walk.arrow_kind[0] == ArrowKind::Block;
    const bool block_2 = walk.arrow_kind[1] == ArrowKind::Block;
    set_dimvar_int(kReadSite, index, 173, block_1 || block_2 ? 1 : 0);
    set_dimvar_string(kReadSite, index, 5, nullptr);
    // A null name is passed for a side that is not an arrow block or whose INSERT gave no name.
    set_dimvar_string(kReadSite, index, 6, block_1 ? name_or_null(walk.arrow_block[0]) : nullptr);
    set_dimvar_string(kReadSite, index, 7, block_2 ? name_or_null(walk.arrow_block[1]) : nullptr);
    // Heights 2.5 and 1.25 give a DIMTFAC of 0.5. With a single height in the block the factor is
    // 1, and without any text height the variable is left alone, which also avoids a division by
    // 0.
    if (walk.h1 != 0.0) set_dimvar_real(kReadSite, index, 146, walk.h2 != 0.0 ? walk.h2 / walk.h1 : 1.0);
    if (walk.first_line_colour != -1) set_dimvar_int(kReadSite, index, 177, walk.first_line_colour);
    if (walk.last_colour != -1) set_dimvar_int(kReadSite, index, 176, walk.last_colour);
    if (walk.text_colour != -1) set_dimvar_int(kReadSite, index, 178, walk.text_colour);
}

// Types 2 and 5, and the same two with 128 added.
bool is_angular_type(std::int32_t type) { return type == 2 || type == 130 || type == 5 || type == 133; }

// The point that stands for an arrowhead: the tip (third corner) of a
// filled one, the insertion point of an arrow block.
Vec3 arrowhead_point(const EntityRecord& r, int list) {
    const Vec3* points = arrowhead_points(r, list);
    return arrowhead_count(r, list) == 4 ? points[2] : points[0];
}

// The first arrowhead of an angular dimension lies on the leg of codes 3
// and 4 as seen from the vertex; the two are exchanged when it does not.
// The other types have no legs (their codes 4 and 7 give no point); legs
// without a vertex, and a leg or arrowhead without a direction, decide
// nothing.
void order_arrowheads(std::int32_t index) {
    EntityRecord& r = *entity_record(index);
    if (!is_angular_type(r.dimension().dimension_type)) return;
    if (arrowhead_count(r, 1) == 0 || arrowhead_count(r, 2) == 0) return;
    Vec3 vertex{};
    if (!dimension_vertex(index, &vertex)) return;
    const Vec3 d = vec_sub(get_dimension_point(index, 4), get_dimension_point(index, 3));
    const Vec3 e = vec_sub(arrowhead_point(r, 1), vertex);
    if (vec_length(d) == 0.0 || vec_length(e) == 0.0) return;
    // The leg direction runs from code 3 to code 4, the other from the vertex to the first
    // arrowhead. Where they agree within the angle tolerance the order already fits.
    if (directions_parallel(d, e, geometry_tolerances().angle_sine)) return;
    // Points and counts are exchanged together; a count left behind would make arrowhead_point
    // misjudge the kind of arrowhead.
    std::swap(r.point_lists.points_1, r.point_lists.points_2);
    std::swap(r.point_lists.point_count_1, r.point_lists.point_count_2);
}

// The slot of the definition point the block is moved onto; -1 for none.
int reference_slot(std::int32_t type) {
    switch (type) {
        case 0:
        case 1:
        case 128:
        case 129:
        case 6:
        case 70:
        case 134:
        case 198: return 3;  // group 13
        case 2:
        case 130: return 6;  // group 16
        case 3:
        case 4:
        case 5:
        case 131:
        case 132:
        case 133: return 5;  // group 15
        default: return -1;
    }
}

// Compares axis by axis, so the tolerance is a cube around the point and not a sphere; a
// difference equal to the tolerance still counts as the same point.
bool within_tolerance(Vec3 a, Vec3 b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

void shift_points(Vec3* points, std::int32_t count, Vec3 shift) {
    for (std::int32_t i = 0; points != nullptr && i < count; ++i) points[i] = vec_add(points[i], shift);
}

}  // namespace

TextLineBox plain_text_line_box(Vec3 insertion, std::optional<Vec3> alignment, Vec3 x, Vec3 up, double height,
                                std::size_t characters) {
    // The alignment point is taken as the middle of the box, so doubling the way to it reaches the
    // far corner: insertion (0, 0) and alignment (5, 1.25) give (10, 2.5). Without it, 4
    // characters of height 2.5 give the same corner, each counted as one height wide.
    const Vec3 far = alignment ? vec_add(insertion, vec_scale(vec_sub(*alignment, insertion), 2.0))
                               : vec_add(insertion, vec_add(vec_scale(up, height),
                                                            vec_scale(x, static_cast<double>(characters) * height)));
    TextLineBox box;
    box.corners[0] = insertion;
    // Corner 1 is the insertion point moved along x until level with the far corner, corner 3 the
    // same along up. For a far corner (10, 2.5) they are (10, 0) and (0, 2.5), so the corners run
    // around the box.
    box.corners[1] = project_point_to_plane(insertion, far, x);
    box.corners[2] = far;
    box.corners[3] = project_point_to_plane(insertion, far, up);
    return box;
}

TextLineBox multiline_text_box(Vec3 centre, Vec3 x, Vec3 up, double height, std::int32_t decimals, double gap) {
    // For 2 decimals, height 2.5 and gap 0.625 the box is 4 * 2.5 + 1.25 = 11.25 wide and 2.5 +
    // 1.25 = 3.75 high. The width comes from the decimals, not from the text itself.
    const double w = (decimals + 2) * height + 2.0 * gap;
    const double h = height + 2.0 * gap;
    TextLineBox box;
    box.corners[0] = vec_sub(centre, vec_add(vec_scale(up, h / 2.0), vec_scale(x, w / 2.0)));
    box.corners[1] = vec_add(box.corners[0], vec_scale(x, w));
    box.corners[2] = vec_add(box.corners[1], vec_scale(up, h));
    box.corners[3] = vec_add(box.corners[0], vec_scale(up, h));
    return box;
}

int read_dimension_block(std::int32_t index) {
    if (!entity_index_ok(kReadSite, index)) return 0;
    const EntityRecord& r = *entity_record(index);
    if (entity_kind(index) != EntityKind::DIMENSION) return 0;
    const std::string name(r.name);
    resbuf* table = ADS_tools_tblsearch(kBlockTableListSite, "BLOCK", name.c_str(), 0);
    ads_name first = {0, 0};
    bool found = false;
    for (const resbuf* item = table; item != nullptr; item = item->rbnext) {
        if (check_loop_break(kTableWalkGate)) break;
        // Group -2 of a block table entry holds the name of the block's first entity. The two
        // words are copied out because the list is released right after the loop.
        if (item->restype != -2) continue;
        first[0] = item->resval.rlname[0];
        first[1] = item->resval.rlname[1];
        found = true;
        break;
    }
    ADS_tools_relrb(kBlockTableListSite, &table);
    if (!found) return 0;
    // This fetch just proves that the first entity can be read, so that 0 can be returned before
    // anything is appended. The walk fetches the entity again for itself.
    resbuf* entity = ADS_tools_entget(kFirstEntityListSite, 0, first);
    if (entity == nullptr) return 0;
    ADS_tools_relrb(kFirstEntityListSite, &entity);
    read_dimension_block_entities(first, index);
    return 1;
}

void read_dimension_block_entities(const ads_name first, std::int32_t index) {
    if (!entity_index_ok(kReadSite, index)) return;
    const EntityRecord& r = *entity_record(index);
    BlockWalk walk;
    walk.index = index;
    walk.dimension[0] = r.entity_name.words[0];
    walk.dimension[1] = r.entity_name.words[1];
    walk.release = r.dimension().block_release;
    walk.text_point = r.dimension().text_point;
    // A dimension without group 210 lies in the world's XY plane.
    if (vec_length(r.dimension().normal) > 0.0) walk.normal = vec_normalize(r.dimension().normal);

    ads_name entity = {first[0], first[1]};
    while (!check_loop_break(kEntityWalkGate)) {
        resbuf* list = ADS_tools_entget(kEntityListSite, 0, entity);
        if (list == nullptr) break;
        read_block_entity(walk, entity, list);
        // Each list is released before the next one is fetched. The readers copy strings and
        // points out of it, so nothing in the walk refers to it afterwards.
        ADS_tools_relrb(kEntityListSite, &list);
        ads_name next = {0, 0};
        // Any result but RTNORM means that no further entity follows, and ends the walk.
        if (ads_entnext(entity, next) != RTNORM) break;
        entity[0] = next[0];
        entity[1] = next[1];
    }

    // From here on the whole block is known. The alignment comes last because it moves everything
    // the walk has appended, arrowheads included.
    if (walk.release_12()) store_release_12_variables(walk);
    order_arrowheads(index);
    classify_dimension_text(index, walk.text_lines);
    if (walk.align) align_block_to_definition_points(index, walk.markers);
}

void align_block_to_definition_points(std::int32_t index, const std::vector<Vec3>& markers) {
    if (!entity_index_ok(kAlignSite, index) || markers.empty()) return;
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return;
    const Vec3 marker = markers.front();
    const double tol = geometry_tolerances().lo_length;
    for (int slot = 0; slot < 7; ++slot)
        if (within_tolerance(marker, r.point_block[slot], tol)) return;
    const int slot = reference_slot(r.dimension().dimension_type);
    if (slot < 0) return;
    // With the marker at (0, 0, 0) and the reference point at (100, 50, 0), everything moves by
    // (100, 50, 0). It is a pure translation: directions, radii and box sizes stay as they are.
    const Vec3 shift = vec_sub(r.point_block[slot], marker);
    shift_points(r.vertices.vertex_points, r.vertices.vertex_count, shift);
    // The start and end points of the lines are two parallel arrays that share one count, so both
    // must move or the lines would be stretched.
    shift_points(r.vertices.vertex_points_2, r.vertices.vertex_count, shift);
    for (std::int32_t i = 0; r.arc_list.arcs != nullptr && i < r.arc_list.arc_count; ++i) {
        ArcRecord& arc = r.arc_list.arcs[i];
        // The arc record stores its points separately, so each of the six must move with the
        // centre to keep the record consistent.
        for (Vec3* p : {&arc.centre, &arc.ref0, &arc.ref90, &arc.start, &arc.mid, &arc.end}) *p = vec_add(*p, shift);
    }
    for (std::int32_t i = 0; r.text.text_boxes != nullptr && i < r.text.text_box_count; ++i)
        shift_points(r.text.text_boxes[i].corners, 4, shift);
    shift_points(r.point_lists.points_1, r.point_lists.point_count_1, shift);
    shift_points(r.point_lists.points_2, r.point_lists.point_count_2, shift);
}

}  // namespace kv
