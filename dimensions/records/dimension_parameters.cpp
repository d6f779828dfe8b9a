// Dimension parameters from the geometry of a block drawn the release-12
// way. Such a block does not say which extension offset, gap, tick size or
// text placement produced it; they are measured from its lines, arcs and
// text box and kept in the dimension's own variables, so that writing the
// dimension back keeps its look.
#include "dimensions/records/dimension_parameters.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dimensions/points/definition_points.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// Each derivation passes its own site number to the index check and to the variable setters, so a
// failure there can be told apart by step.
constexpr std::int32_t kComputeSite = 3213;
constexpr std::int32_t kExtensionOffsetSite = 3206;
constexpr std::int32_t kTextGapSite = 3208;
constexpr std::int32_t kOutsideLinesSite = 3209;
constexpr std::int32_t kTickSizeSite = 3210;
constexpr std::int32_t kTextPlacementSite = 3211;
constexpr std::int32_t kExtensionExtensionSite = 3212;

// Group codes of the variables set here.
constexpr int kDimexo = 42;
constexpr int kDimexe = 44;
constexpr int kDimtih = 73;
constexpr int kDimtoh = 74;
constexpr int kDimse1 = 75;
constexpr int kDimse2 = 76;
constexpr int kDimtsz = 142;
constexpr int kDimtvp = 145;
constexpr int kDimgap = 147;
constexpr int kDimsoxd = 175;

constexpr std::int32_t kLastKnownType = 198;
// Handed to directions_parallel when the text direction is compared with its reference. The
// extension and tick checks use other tolerances.
constexpr double kParallelTolerance = 1e-6;
// An absolute difference between the X and Y extents of a tick line, in drawing units, not an
// angle.
constexpr double kTickSlopeTolerance = 1e-6;

// Definition point slots (DXF group 10 + slot).
constexpr int kLinePointSlot = 0;
constexpr int kTextPointSlot = 1;
constexpr int kFirstOriginSlot = 3;
constexpr int kSecondOriginSlot = 4;
constexpr int kGroup15Slot = 5;
constexpr int kLeaderEndSlot = 6;
// Indexes the record's offsets array, not the point block, so its equality with kGroup15Slot is a
// coincidence of numbering.
constexpr int kLineOffsetSlot = 5;

enum class Family { linear, angular, diametral, ordinate, other };

// Values that differ by 128 share a family: 5 and 133 are both angular, 70 and 198 both ordinate.
// A value not listed, such as 7, becomes other, even though derivable lets it through.
Family family_of(std::int32_t type) {
    switch (type) {
        case 0:
        case 1:
        case 128:
        case 129: return Family::linear;
        case 2:
        case 5:
        case 130:
        case 133: return Family::angular;
        case 3:
        case 4:
        case 131:
        case 132: return Family::diametral;
        case 6:
        case 70:
        case 134:
        case 198: return Family::ordinate;
        default: return Family::other;
    }
}

// The record a derivation works on: a good index, a known type and its own
// variables; null otherwise.
EntityRecord* derivable(std::int32_t site, std::int32_t index) {
    // The index must pass this check before entity_record is dereferenced. Callers rely on a
    // non-null result to use dimension_variables(index) without testing it again.
    if (entity_index_ok(site, index) == 0) return nullptr;
    EntityRecord* r = entity_record(index);
    const std::int32_t type = r->dimension().dimension_type;
    if (type < 0 || type > kLastKnownType || dimension_variables(index) == nullptr) return nullptr;
    return r;
}

// A length of the drawing as the dimension keeps it (divided by its
// DIMSCALE); nothing when the scale is 0, which has no such length.
std::optional<double> unscaled(std::int32_t index, double length) {
    // Needs an index that derivable has accepted, since the variables are dereferenced unchecked.
    // A length of 5 at a scale of 2 is kept as 2.5.
    const double scale = dimension_variables(index)->DIMSCALE;
    if (scale == 0.0) return std::nullopt;
    return length / scale;
}

// With a scale of 0 nothing is written and the variable keeps its earlier value. The sign of the
// length is kept, which the boxed text gap depends on.
void set_length(std::int32_t site, std::int32_t index, int code, double length) {
    if (const auto value = unscaled(index, length)) set_dimvar_real(site, index, code, *value);
}

struct BlockLine {
    Vec3 first;
    Vec3 second;
};

// Counts no lines unless both end point arrays exist, so loops and index checks bounded by this
// count never reach a null array.
std::int32_t line_count(const EntityRecord& r) {
    const VertexFields& v = r.vertices;
    return (v.vertex_points == nullptr || v.vertex_points_2 == nullptr) ? 0 : v.vertex_count;
}

// Does no range check: k must already be below line_count, either from a loop over it or from
// extension_line.
BlockLine block_line(const EntityRecord& r, std::int32_t k) {
    return BlockLine{r.vertices.vertex_points[k], r.vertices.vertex_points_2[k]};
}

// An extension line index, -1 when absent or outside the block's lines.
std::int32_t extension_line(const EntityRecord& r, std::int32_t k) { return (k >= 0 && k < line_count(r)) ? k : -1; }

bool is_extension_line(const EntityRecord& r, std::int32_t k) {
    // An absent extension line comes back as -1, which never equals the non-negative k of the loop
    // in other_lines. With both absent, every block line counts as another line.
    return k == extension_line(r, r.dimension().extension_line_index_1) ||
           k == extension_line(r, r.dimension().extension_line_index_2);
}

// The block's lines other than the extension lines, in order.
std::vector<BlockLine> other_lines(const EntityRecord& r) {
    std::vector<BlockLine> lines;
    for (std::int32_t k = 0; k < line_count(r); ++k)
        if (!is_extension_line(r, k)) lines.push_back(block_line(r, k));
    return lines;
}

const TextLineBox* first_text_box(const EntityRecord& r) {
    return (r.text.text_box_count > 0 && r.text.text_boxes != nullptr) ? &r.text.text_boxes[0] : nullptr;
}

Vec3 slot(const EntityRecord& r, int k) { return r.point_block != nullptr ? r.point_block[k] : Vec3{}; }

// On success the direction in out has unit length, so signed_plane_distance gives true distances.
// On false, out may already be overwritten and must not be used.
bool plane_of(ObjectRef surface, PlaneValue* out) {
    if (object_type(surface) != ModelType::PLANE) return false;
    *out = stored_plane(surface);
    if (vec_length(out->direction) == 0.0) return false;
    out->direction = vec_normalize(out->direction);
    return true;
}

// Measures along the text, not point to point: n is the unit direction from left to right. For a
// text from x = 10 to x = 14, a point at x = 9.5 is 0.5 away whatever its height.
double distance_to_nearer_plane(Vec3 p, Vec3 left, Vec3 right, Vec3 n) {
    return std::fmin(std::fabs(signed_plane_distance(p, left, n)), std::fabs(signed_plane_distance(p, right, n)));
}

// The distance of the nearest block end point from the text's two ends.
double measure_text_gap(const EntityRecord& r) {
    const TextLineBox* box = first_text_box(r);
    if (box == nullptr) return 0.0;
    const Vec3 left = box->corners[0];
    const Vec3 right = box->corners[1];
    const Vec3 n = vec_normalize(vec_sub(right, left));
    std::vector<Vec3> ends;
    // Arc ends count as well as line ends, because an angular dimension's line is drawn as arcs.
    // The null test sits in the loop condition, so a record without arcs adds nothing.
    for (std::int32_t k = 0; r.arc_list.arcs != nullptr && k < r.arc_list.arc_count; ++k) {
        ends.push_back(r.arc_list.arcs[k].start);
        ends.push_back(r.arc_list.arcs[k].end);
    }
    for (const BlockLine& line : other_lines(r)) {
        ends.push_back(line.first);
        ends.push_back(line.second);
    }
    // Without this the starting maximum would be returned as a gap. The 0 makes derive_text_gap
    // leave DIMGAP alone.
    if (ends.empty()) return 0.0;
    double gap = std::numeric_limits<double>::max();
    for (const Vec3 p : ends) gap = std::fmin(gap, distance_to_nearer_plane(p, left, right, n));
    return gap;
}

// Four corners shared by the lines that are not extension lines: a box.
bool text_is_boxed(const EntityRecord& r) {
    // A quick way out: the count still includes extension lines, so passing it does not yet mean
    // that four other lines exist.
    if (line_count(r) < 4) return false;
    std::vector<Vec3> ends;
    for (const BlockLine& line : other_lines(r)) {
        ends.push_back(line.first);
        ends.push_back(line.second);
    }
    const double tol = geometry_tolerances().lo_length;
    // Counts ends that coincide with a later end. Four lines closing a box give 8 ends in 4
    // coinciding pairs, and only the earlier end of each pair matches, so the count is 4.
    int shared = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            if (points_equal_tol(ends[i], ends[j], tol) != 0) {
                ++shared;
                // One match per end is enough. Even so, three ends meeting in one point count as
                // 2, because both the first and the second have a later partner.
                break;
            }
        }
    }
    // The match must be exact: further lines that join end to end elsewhere raise the count above
    // 4, and the text is then not taken as boxed.
    return shared == 4;
}

void derive_text_gap(std::int32_t index) {
    const EntityRecord* r = derivable(kTextGapSite, index);
    if (r == nullptr || first_text_box(*r) == nullptr) return;
    double gap = measure_text_gap(*r);
    // No end short of the text: the dimension line is not broken around it
    // (the text stands above the line), so the block shows no gap to take.
    if (gap <= 0.0) return;
    // A negative DIMGAP is how a dimension records a box around its text. With a measured gap of
    // 0.18 and a DIMSCALE of 2, the stored value is -0.09.
    if (text_is_boxed(*r)) gap = -gap;
    set_length(kTextGapSite, index, kDimgap, gap);
}

void derive_outside_lines(std::int32_t index) {
    const EntityRecord* r = derivable(kOutsideLinesSite, index);
    if (r == nullptr || family_of(r->dimension().dimension_type) != Family::linear) return;
    PlaneValue a{}, b{};
    if (!plane_of(r->surface_1, &a) || !plane_of(r->surface_2, &b)) return;
    const std::vector<BlockLine> lines = other_lines(*r);
    // With no line to judge by, DIMSOXD keeps its value instead of being set to 1.
    if (lines.empty()) return;
    // Holds the DIMSOXD value: 1 as long as no line is found beyond the extension planes, 0 as
    // soon as one is, since lines drawn there cannot be suppressed.
    std::int32_t outside = 1;
    for (const BlockLine& line : lines) {
        const Vec3 m = midpoint(line.first, line.second);
        // The product is positive when the midpoint has the same sign against both planes. With
        // planes at x = 0 and x = 10, both facing +x, x = 5 gives -25 (between) and x = 12 gives
        // 24 (outside). A midpoint exactly on a plane gives 0 and does not count as outside.
        if (signed_plane_distance(m, a.point, a.direction) * signed_plane_distance(m, b.point, b.direction) > 0.0) {
            outside = 0;
            break;
        }
    }
    set_dimvar_int(kOutsideLinesSite, index, kDimsoxd, outside);
}

void derive_linear_extension_offset(std::int32_t index, const EntityRecord& r, std::int32_t k1, std::int32_t k2) {
    // There is one DIMEXO for both sides, so the first extension line decides it and the second is
    // measured only when the first is absent. The distance runs from the line's first point, taken
    // as the end near the origin.
    if (k1 >= 0)
        set_length(kExtensionOffsetSite, index, kDimexo,
                   point_distance(block_line(r, k1).first, slot(r, kFirstOriginSlot)));
    set_dimvar_int(kExtensionOffsetSite, index, kDimse1, k1 < 0 ? 1 : 0);
    // With both lines absent, DIMSE1 and DIMSE2 are 1 and DIMEXO is left as it was, as there is
    // nothing to measure.
    if (k2 < 0) {
        set_dimvar_int(kExtensionOffsetSite, index, kDimse2, 1);
        return;
    }
    if (k1 < 0)
        set_length(kExtensionOffsetSite, index, kDimexo,
                   point_distance(block_line(r, k2).first, slot(r, kSecondOriginSlot)));
    set_dimvar_int(kExtensionOffsetSite, index, kDimse2, 0);
}

void derive_angular_extension_offset(std::int32_t index, const EntityRecord& r, std::int32_t k1, std::int32_t k2) {
    std::vector<double> distances;
    // Collects the distance from the line's start to each candidate point, because the point the
    // line springs from is not known here. An absent line contributes nothing.
    const auto measure = [&](std::int32_t k, std::initializer_list<DimensionPointCode> codes) {
        if (k < 0) return;
        for (const DimensionPointCode code : codes)
            distances.push_back(point_distance(block_line(r, k).first, get_dimension_point(index, code)));
    };
    measure(k1, {3, 4, 7});
    measure(k2, {0, 5, 7});
    set_dimvar_int(kExtensionOffsetSite, index, kDimse1, k1 < 0 ? 1 : 0);
    set_dimvar_int(kExtensionOffsetSite, index, kDimse2, k2 < 0 ? 1 : 0);
    // The nearest candidate is taken as the origin: distances of 4.2, 0.06 and 5.1 give 0.06.
    // Unlike the linear case, having no extension line writes an offset of 0 instead of keeping
    // the old one.
    double smallest = 0.0;
    if (!distances.empty()) {
        smallest = distances.front();
        for (const double d : distances) smallest = std::fmin(smallest, d);
    }
    set_length(kExtensionOffsetSite, index, kDimexo, smallest);
}

void derive_extension_offset(std::int32_t index) {
    const EntityRecord* r = derivable(kExtensionOffsetSite, index);
    // A dimension whose block could not be read has no lines to tell which
    // extension lines it shows.
    if (r == nullptr || line_count(*r) == 0) return;
    const std::int32_t k1 = extension_line(*r, r->dimension().extension_line_index_1);
    const std::int32_t k2 = extension_line(*r, r->dimension().extension_line_index_2);
    switch (family_of(r->dimension().dimension_type)) {
        case Family::linear: derive_linear_extension_offset(index, *r, k1, k2); return;
        case Family::angular: derive_angular_extension_offset(index, *r, k1, k2); return;
        case Family::ordinate:
            // An ordinate dimension is measured on the line under the second index but against the
            // first origin slot. Its DIMSE1 and DIMSE2 are not touched.
            if (k2 >= 0)
                set_length(kExtensionOffsetSite, index, kDimexo,
                           point_distance(block_line(*r, k2).first, slot(*r, kFirstOriginSlot)));
            return;
        default: return;
    }
}

bool unset(const std::optional<std::string>& block) { return !block.has_value() || block->empty(); }

void derive_tick_size(std::int32_t index) {
    const EntityRecord* r = derivable(kTickSizeSite, index);
    if (r == nullptr) return;
    const DimensionVariables& v = *dimension_variables(index);
    const std::int32_t n = line_count(*r);
    // Ticks are looked for only when no arrow size and no arrow block is set; otherwise slanted
    // lines at the end of the block could be mistaken for them.
    if (v.DIMASZ > 0.0 || !unset(v.DIMBLK) || !unset(v.DIMBLK1) || !unset(v.DIMBLK2) || n < 2) return;
    // The two ticks are expected to be the last two lines of the block, so the order of the
    // block's lines matters here.
    const BlockLine last = block_line(*r, n - 1);
    const BlockLine before = block_line(*r, n - 2);
    const Vec3 d = vec_sub(last.second, last.first);
    // A tick must run at 45 degrees to the drawing's X axis, where its X and Y extents are equal.
    if (std::fabs(std::fabs(d.y) - std::fabs(d.x)) > kTickSlopeTolerance) return;
    if (directions_parallel(vec_sub(before.second, before.first), d, geometry_tolerances().angle_sine) == 0) return;
    // DIMTSZ is half the tick's X extent: a tick from (-1, -1) to (1, 1) gives 1, which is stored
    // as 0.5 at a DIMSCALE of 2.
    set_length(kTickSizeSite, index, kDimtsz, 0.5 * std::fabs(d.x));
}

// The plane and point the text's vertical position is measured from.
struct TextReference {
    // The text point is projected onto the plane through plane_point, and the offset is then taken
    // from point. The normal need not have unit length, but a zero normal ends the derivation.
    Vec3 plane_point;
    Vec3 normal;
    Vec3 point;
};

void derive_text_placement(std::int32_t index) {
    const EntityRecord* r = derivable(kTextPlacementSite, index);
    const TextLineBox* box = r != nullptr ? first_text_box(*r) : nullptr;
    if (box == nullptr) return;
    const Family family = family_of(r->dimension().dimension_type);
    // Must come before the first write, so that a dimension of an unlisted type keeps all its text
    // variables.
    if (family == Family::other) return;
    // Horizontal text is assumed first; aligned_with turns both flags back to 0 if the text runs
    // parallel to the reference direction. Ordinate dimensions never call it and so keep 1.
    set_dimvar_int(kTextPlacementSite, index, kDimtih, 1);
    set_dimvar_int(kTextPlacementSite, index, kDimtoh, 1);
    if (family == Family::angular) {
        set_dimvar_real(kTextPlacementSite, index, kDimtvp, 0.0);
        return;
    }
    const Vec3 along = vec_normalize(vec_sub(box->corners[1], box->corners[0]));
    const auto aligned_with = [&](Vec3 direction) {
        if (directions_parallel(along, direction, kParallelTolerance) == 0) return;
        set_dimvar_int(kTextPlacementSite, index, kDimtih, 0);
        set_dimvar_int(kTextPlacementSite, index, kDimtoh, 0);
    };
    TextReference ref{};
    switch (family) {
        case Family::linear: {
            PlaneValue b{};
            // Without a usable second plane the two flags stay at 1 and DIMTVP is not written.
            if (!plane_of(r->surface_2, &b)) return;
            aligned_with(b.direction);
            ref = TextReference{b.point, b.direction, slot(*r, kLinePointSlot)};
            break;
        }
        case Family::diametral:
            aligned_with(vec_sub(slot(*r, kGroup15Slot), slot(*r, kLinePointSlot)));
            // A plane across the text through the leader end removes the part of the offset that
            // runs along the text, leaving only its vertical part.
            ref = TextReference{slot(*r, kLeaderEndSlot), along, slot(*r, kLeaderEndSlot)};
            break;
        default: ref = TextReference{slot(*r, kSecondOriginSlot), along, slot(*r, kSecondOriginSlot)}; break;
    }
    // DIMTVP is the text's offset from the reference in text heights: a
    // ratio, not a length, so DIMSCALE does not enter.
    const Vec3 up = vec_sub(box->corners[3], box->corners[0]);
    const double h = vec_length(up);
    if (h == 0.0 || vec_length(ref.normal) == 0.0) return;
    const Vec3 f = project_point_to_plane(slot(*r, kTextPointSlot), ref.plane_point, vec_normalize(ref.normal));
    const Vec3 offset = vec_sub(f, ref.point);
    const double distance = vec_length(offset);
    // The cosine of the angle between offset and text up, positive above the reference and
    // negative below. The test on distance avoids normalizing a zero vector when the text sits on
    // the reference.
    const double vertical = distance > 0.0 ? vec_dot(vec_normalize(offset), up) / h : 0.0;
    // With a height of 0.2 and an offset of 0.3 straight up, this is 1 * 0.3 / 0.2 = 1.5; straight
    // down gives -1.5.
    set_dimvar_real(kTextPlacementSite, index, kDimtvp, vertical * distance / h);
}

// How far the extension line runs past the plane; nullopt without a plane.
std::optional<double> overshoot(const BlockLine& line, Vec3 plane_point, Vec3 normal) {
    // The normal must point outward, away from the origin. With the plane at y = 10 facing +y, a
    // line from y = 0.1 to y = 10.2 gives 0.2 for its second end; drawn the other way round, the
    // second end is at -9.9 and the first end supplies the 0.2.
    if (vec_length(normal) == 0.0) return std::nullopt;
    const Vec3 n = vec_normalize(normal);
    const double s1 = signed_plane_distance(line.second, plane_point, n);
    const double s2 = signed_plane_distance(line.first, plane_point, n);
    return s1 > 0.0 ? s1 : s2;
}

std::optional<double> linear_extension(const EntityRecord& r, std::int32_t k1, std::int32_t k2) {
    if (k1 < 0 && k2 < 0) return std::nullopt;
    const Vec3 line_point = slot(r, kLinePointSlot);
    if (k2 >= 0) {
        // Measured along the extension line itself, outward from its origin:
        // the dimension line point need not lie on the second extension line
        // (a block drawn with its dimension line placed elsewhere along it).
        const BlockLine line = block_line(r, k2);
        Vec3 along = vec_sub(line.second, line.first);
        const double outward = vec_dot(along, vec_sub(line_point, slot(r, kSecondOriginSlot)));
        // No outward side can be told when the line has no length or the dimension line point lies
        // square to it from the origin.
        if (outward == 0.0) return std::nullopt;
        if (outward < 0.0) along = vec_scale(along, -1.0);
        return overshoot(line, line_point, along);
    }
    // Reached only when the second line is absent, so k1 is valid. The first plane is then needed
    // to find where the dimension line meets this side.
    PlaneValue a{};
    if (!plane_of(r.surface_1, &a)) return std::nullopt;
    const Vec3 n = vec_normalize(a.direction);
    Vec3 foot = project_point_to_plane(line_point, a.point, n);
    const double moved = r.dimension().offsets[kLineOffsetSlot];
    // The stored offset shifts the foot along the plane's normal before the overshoot is measured
    // from it.
    if (moved != 0.0) foot = vec_add(foot, vec_scale(n, moved));
    return overshoot(block_line(r, k1), foot, vec_sub(foot, slot(r, kFirstOriginSlot)));
}

std::optional<double> angular_extension(std::int32_t index, const EntityRecord& r, std::int32_t k1, std::int32_t k2) {
    // Prefers the first extension line, while the linear case prefers the second.
    const std::int32_t k = k1 >= 0 ? k1 : k2;
    Vec3 c{};
    if (k < 0 || !dimension_vertex(index, &c)) return std::nullopt;
    const BlockLine line = block_line(r, k);
    const Vec3 m = midpoint(line.first, line.second);
    const Vec3 towards = vec_sub(m, c);
    if (vec_length(towards) == 0.0) return std::nullopt;
    const double radius = point_distance(get_dimension_point(index, 8), c);
    // The point where the arc crosses the ray from the vertex through the line's midpoint. The
    // plane there, square to the ray, stands in for the arc when the ends are measured.
    const Vec3 on_arc = vec_add(c, vec_scale(vec_normalize(towards), radius));
    const Vec3 n = vec_normalize(towards);
    const double s1 = signed_plane_distance(line.first, on_arc, n);
    const double s2 = signed_plane_distance(line.second, on_arc, n);
    const std::int32_t type = r.dimension().dimension_type;
    // For these types a midpoint on or beyond the arc means the line comes in from outside, so its
    // overshoot is the part inside. With a radius of 5 and ends at 8 and 4.8 from the vertex, s1
    // is 3 and s2 is -0.2, giving 0.2.
    if ((type == 5 || type == 133) && radius <= vec_length(towards)) return s1 >= 0.0 ? std::fabs(s2) : std::fabs(s1);
    return s1 > 0.0 ? s1 : s2;
}

void derive_extension_extension(std::int32_t index) {
    const EntityRecord* r = derivable(kExtensionExtensionSite, index);
    if (r == nullptr) return;
    const std::int32_t k1 = extension_line(*r, r->dimension().extension_line_index_1);
    const std::int32_t k2 = extension_line(*r, r->dimension().extension_line_index_2);
    std::optional<double> ext;
    switch (family_of(r->dimension().dimension_type)) {
        case Family::linear: ext = linear_extension(*r, k1, k2); break;
        case Family::angular: ext = angular_extension(index, *r, k1, k2); break;
        default: break;  // no extension line past a dimension line to measure
    }
    if (ext) set_length(kExtensionExtensionSite, index, kDimexe, *ext);
    // Runs for every family, even when nothing was measured, and reads DIMEXE after the store
    // above, so a negative value is replaced by its magnitude: -0.18 becomes 0.18.
    const double loaded = dimension_variables(index)->DIMEXE;
    if (loaded < 0.0) set_dimvar_real(kExtensionExtensionSite, index, kDimexe, std::fabs(loaded));
}

void derive_r12_dimension_variables(std::int32_t index) {
    // Each step checks the record again for itself and may give up without stopping the others.
    // None of them reads a variable that another one sets.
    derive_text_gap(index);
    derive_outside_lines(index);
    derive_extension_offset(index);
    derive_tick_size(index);
    derive_text_placement(index);
    derive_extension_extension(index);
}

}  // namespace

void compute_dimension_parameters(std::int32_t index) {
    if (entity_index_ok(kComputeSite, index) == 0) return;
    const EntityRecord* r = entity_record(index);
    if (entity_kind(index) != EntityKind::DIMENSION || dimension_variables(index) == nullptr) return;
    // Up to release 12 every dimension is measured. Under a later release only one whose block is
    // marked as release 12 is; the others keep their variables untouched.
    if (release_number() > 12 && r->dimension().block_release != 12) return;
    derive_r12_dimension_variables(index);
}

}  // namespace kv
