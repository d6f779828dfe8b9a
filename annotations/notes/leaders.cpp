// Leaders: read into segments with their own dimension variables, tied at
// the load to the dimension or the curve under the arrow, and moved rigidly
// with it when drawn, measured or written back.
#include "annotations/notes/leaders.h"

#include <cmath>
#include <optional>

#include "annotations/notes/multiline_text.h"
#include "annotations/notes/tolerance_frames.h"
#include "dimensions/frames/text_frames.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/write/entity_list.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Keeps leaders attached to what their arrows point at. The reader stores a leader as segments in
// its entity record; the load step then gives the record an object, a dimension if the arrow lands
// on one, else a point that may be put on a curve. From then on the stored vertices stay as read:
// the displacement is worked out from the object whenever a segment is asked for, and drawing,
// searching and writing all take their points through leader_segment. Reading has to come before
// tying, and tying before the displacement can be other than zero.
constexpr SiteId kWriteIndexSite = 5401;
constexpr SiteId kDimensionIndexSite = 5403;
constexpr SiteId kSegmentIndexSite = 5404;
constexpr SiteId kReaderIndexSite = 5405;
constexpr SiteId kCurveLoopSite = 5700;
constexpr SiteId kTieLoopSite = 5701;
constexpr SiteId kSearchLoopSite = 5702;
constexpr std::int32_t kListSite = 92;
// Negative, so that the associative-bounds data stays with the leader.
constexpr std::int32_t kModifySite = -71;
constexpr std::int32_t kStyleNameSite = 301;

bool is_leader(std::int32_t i) { return entity_kind(i) == EntityKind::LEADER; }

bool any_leader() {
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (is_leader(i)) return true;
    return false;
}

// How far the leader has moved with its object since it was read.
Vec3 leader_displacement(std::int32_t index) {
    // Taken without a null check: callers pass an index they have already tested or got from a
    // walk over the table.
    const EntityRecord& r = *entity_record(index);
    ObjectRef object = r.object;
    switch (object_type(object)) {
        case ModelType::POINT: {
            Vec3 now{};
            if (get_point(&object, &now) == 0 || r.vertices.vertex_count < 1) return Vec3{};
            // The object was found or made at the arrow, so its movement is its present position
            // less the first vertex: an arrow read at (2,3) with the point now at (5,3) shifts the
            // leader by (3,0).
            return vec_sub(now, r.vertices.vertex_points[0]);
        }
        case ModelType::DIMENSION: {
            Vec3 shift{};
            // A dimension reports the shift itself, from its record index and the sub-code kept
            // with the owner; without an answer the leader stays where it was read.
            if (dimension_anchor_point(index, annotation_owner(index), &shift) == 1) return shift;
            return Vec3{};
        }
        // A leader without an object does not move.
        default: return Vec3{};
    }
}

// The moved last vertex of a leader with segments; false without.
bool leader_end(std::int32_t index, Vec3* end) {
    const std::int32_t n = entity_record(index)->vertices.vertex_count;
    Vec3 p{};
    // The last vertex is the second point of segment n - 1. The count is tested first, so that a
    // leader without segments does not ask for segment -1.
    return n >= 1 && leader_segment(index, n - 1, &p, end) == 1;
}

double capture_distance(std::int32_t index) {
    const double s = dimension_dimgap_scaled(index);
    // Taken as a magnitude, since the gap variable may be negative. A scaled gap of 0.09 at draft
    // scale 2 gives 0.09 * 2 * 1.25 = 0.225.
    const double d = std::fabs(s * settings_state().active.draft_scale * 1.25);
    // With a gap of zero the length tolerance takes over, so that a point right on the leader's
    // end is still caught.
    return d == 0.0 ? geometry_tolerances().lo_length : d;
}

std::int32_t write_leader_record(std::int32_t index) {
    if (entity_index_ok(kWriteIndexSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    const ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    EntityList list(kListSite, 1, name);
    if (!list) return 0;
    const std::int32_t segments = r.vertices.vertex_count;
    // Counts the vertices (code 10) met in the list. A leader of n segments has n + 1 of them:
    // with two segments, vertices 0 and 1 take the starts of the segments and vertex 2 the end of
    // the last.
    std::int32_t k = 0;
    bool written = false;
    for (resbuf* item = list.head(); item != nullptr; item = item->rbnext) {
        // Code -3 opens the extended data, which is left as it is.
        if (item->restype == -3) break;
        if (item->restype == 8) {
            // Code 8 is the layer name; the string is passed by address so that the call can put
            // another in its place.
            set_color_layer_in_list(0, index, &item->resval.rstring);
        } else if (item->restype == 10) {
            Vec3 p{}, q{};
            if (k < segments && leader_segment(index, k, &p, &q) == 1) {
                set_group_point(*item, p);
                written = true;
            } else if (k == segments && leader_segment(index, k - 1, &p, &q) == 1) {
                // The vertex after the last segment start has no segment of its own and takes the
                // end of the one before.
                set_group_point(*item, q);
                written = true;
            }
            // Counted even when nothing was written, so that the positions stay in step with the
            // list.
            ++k;
        }
    }
    // Without a vertex written the list is not handed back, and the entity in the drawing stays
    // unchanged.
    if (!written) return 0;
    list.hand_back(kModifySite);
    return 1;
}

}  // namespace

std::int32_t annotation_owner(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    // 0 stands for no owner, as the record indexes start at 1.
    return r != nullptr ? r->dimension().linked_entity_1.entity : 0;
}

void set_annotation_owner(std::int32_t index, ObjectRef object, std::int32_t dimension, std::int32_t code) {
    EntityRecord* r = entity_record(index);
    if (r == nullptr) return;
    // The three values belong together: the object's type selects how the displacement is found,
    // and for a dimension it is found through the index and code.
    r->object = object;
    r->dimension().linked_entity_1.entity = dimension;
    r->dimension().linked_entity_1.line = code;
}

void load_leader(const ads_name, const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kReaderIndexSite, index) == 0) return;
    // The record's dimension variables are prepared before the list is walked, because the style
    // name and the overrides below both go into them.
    if (entity_record(index)->side_record == nullptr) dimvars_action(1, index);
    bool first = true;
    Vec3 previous{};
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            // In an entity list the extended data comes last, so the overrides are laid over the
            // style already loaded by code 3.
            case -3: read_dimstyle_overrides(item, index); break;
            case 3:
                if (item->resval.rstring != nullptr) {
                    set_dimvar_string(301, index, 2, item->resval.rstring);
                    load_dimension_style(index, item->resval.rstring);
                }
                break;
            case 10: {
                // Vertices are kept in world coordinates as the entity holds them.
                const Vec3 p = group_point_value(*item);
                // Every vertex but the first closes a segment from the one before it, so three
                // vertices give two segments and a lone vertex gives none.
                if (!first) append_entity_vertex(index, previous, p, EntityName{});
                first = false;
                previous = p;
                break;
            }
            case 210: entity_record(index)->dimension().normal = group_point_value(*item); break;
            default: break;
        }
    }
    EntityRecord& r = *entity_record(index);
    // A leader without a segment, or whose arrow is off the UCS plane, is made EMPTY. The record
    // keeps its place, so other indexes stay valid, and the later walks no longer see it as a
    // leader.
    if (r.vertices.vertex_count < 1 || point_in_ucs_plane(r.vertices.vertex_points[0]) == 0)
        set_entity_kind(index, EntityKind::EMPTY);
}

namespace {

// The dimension records filed for the leaders' arrows while it lives: no
// dimension record changes while the leaders are tied.
class DimensionPointFiles {
public:
    explicit DimensionPointFiles(bool on) : on_(on) {
        if (on_) index_dimension_points(true);
    }
    // The destructor clears the index on every way out, the early return on a break included.
    ~DimensionPointFiles() {
        if (on_) index_dimension_points(false);
    }
    // Not copyable, since a second object would clear the index while the first still relies on
    // it.
    DimensionPointFiles(const DimensionPointFiles&) = delete;
    DimensionPointFiles& operator=(const DimensionPointFiles&) = delete;

private:
    bool on_;
};

// Each leader whose arrow lands on a dimension is tied to it; *count: the
// leaders met. false when the user broke off.
bool tie_leaders_to_dimensions(bool filed, std::int32_t* count) {
    const DimensionPointFiles files(filed);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (is_leader(i)) {
            // Counts each leader met, tied or not, so the number handed back by the load step is
            // not the number of ties.
            ++*count;
            if (r.vertices.vertex_count >= 1) {
                std::int32_t code = -1;
                // The arrow is the first vertex, so the lookup uses the start of segment 0.
                const std::int32_t d = find_dimension_at_point(r.vertices.vertex_points[0], &code);
                // A lookup without a hit gives an index that fails this test, and the leader is
                // left for the curve step.
                if (entity_index_ok(kDimensionIndexSite, d) == 1)
                    set_annotation_owner(i, entity_record(d)->object, d, code);
            }
        }
        if (check_loop_break(kTieLoopSite) != 0) return false;
    }
    return true;
}

}  // namespace

std::int32_t constrain_leaders() { return constrain_leaders_by(NoteWalk::filed); }

std::int32_t constrain_leaders_by(NoteWalk walk) {
    // Leaders exist as entities from release 13 on.
    if (release_number() < 13 || !any_leader()) return 0;
    if (check_loop_break(kTieLoopSite) != 0) return 0;
    const bool filed = walk == NoteWalk::filed;
    std::int32_t count = 0;
    // Breaking off here skips the curve step; the ties to dimensions already made stay.
    if (!tie_leaders_to_dimensions(filed, &count)) return count;
    if (check_loop_break(kTieLoopSite) != 0) return count;
    // Tying a leader's arrow to a curve moves no curve.
    const std::optional<SavedCurves> curves =
        filed ? std::optional<SavedCurves>(std::in_place, SavedCurves::Splines::filed) : std::nullopt;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // Only leaders still without an object are handled, so a tie to a dimension has precedence
        // over a point.
        if (is_leader(i) && r.vertices.vertex_count >= 1 && r.object.serial == 0) {
            const Vec3 arrow = r.vertices.vertex_points[0];
            // A model point already at the arrow is taken as it is, with its own definition; only
            // a point newly made here is put on a curve.
            ObjectRef point = find_point_near_marking(arrow);
            if (point.serial == 0) {
                point = create_point(current_model(), arrow);
                const ObjectRef curve =
                    curves ? curves->curve_under_leader_point(point) : curve_under_leader_point(point);
                // On any other type, or with no curve found, the point gets no curve but still
                // becomes the leader's object.
                switch (object_type(curve)) {
                    case ModelType::LINE: define_point_on_line(point, curve); break;
                    case ModelType::ARC: define_point_on_arc(point, curve); break;
                    case ModelType::CURVES: define_point_on_curves(point, curve); break;
                    default: break;
                }
            }
            // No dimension index is stored, because for a POINT the displacement comes from the
            // point alone.
            entity_record(i)->object = point;
        }
        if (check_loop_break(kTieLoopSite) != 0) break;
    }
    return count;
}

int leader_segment(std::int32_t index, std::int32_t k, Vec3* p, Vec3* q) {
    if (entity_index_ok(kSegmentIndexSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    if (k < 0 || k >= r.vertices.vertex_count) return 0;
    // One displacement for both ends keeps the segment's length and direction. It is worked out
    // anew on each call, so the result follows the model as it stands.
    const Vec3 d = leader_displacement(index);
    *p = vec_add(r.vertices.vertex_points[k], d);
    *q = vec_add(r.vertices.vertex_points_2[k], d);
    return 1;
}

void draw_leader(std::int32_t index) {
    if (entity_index_ok(kReaderIndexSite, index) == 0) return;
    const std::int32_t n = entity_record(index)->vertices.vertex_count;
    for (std::int32_t k = 0; k < n; ++k) {
        Vec3 p{}, q{};
        if (leader_segment(index, k, &p, &q) == 0) continue;
        move_to(p);
        draw_to(q);
    }
}

std::int32_t write_changed_leaders() {
    if (release_number() < 13 || !any_leader()) return 0;
    std::int32_t written = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // A record whose entity could not be changed adds 0, so the sum counts the leaders really
        // written.
        if (is_leader(i) && r.changed == 1) written += write_leader_record(i);
    }
    return written;
}

void write_leaders() { write_changed_leaders(); }

int write_leader(std::int32_t index) { return write_leader_record(index); }

std::int32_t leader_near_point(Vec3 point) {
    if (check_loop_break(kSearchLoopSite) != 0) return -1;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        Vec3 end{};
        // The first match in table order is returned, even if a later leader ends nearer to the
        // point.
        if (is_leader(i) && leader_end(i, &end) && point_distance(point, end) <= capture_distance(i)) return i;
        // Breaking off gives the same -1 as finding nothing.
        if (check_loop_break(kSearchLoopSite) != 0) return -1;
    }
    return -1;
}

std::int32_t leader_at_text(std::int32_t text_index) {
    if (check_loop_break(kSearchLoopSite) != 0) return -1;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        Vec3 end{};
        if (is_leader(i) && leader_end(i, &end) && point_in_text_frame(text_index, end) == 1) return i;
        if (check_loop_break(kSearchLoopSite) != 0) return -1;
    }
    return -1;
}

ObjectRef curve_under_leader_point(ObjectRef point) {
    Vec3 p{};
    ObjectRef key = point;
    // The saved position is used, not the present one, because it is compared with saved curves:
    // both must come from the same state of the model.
    if (object_type(point) != ModelType::POINT || get_saved_point(&key, &p) == 0) return ObjectRef{};
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        switch (entity_kind(i)) {
            case EntityKind::ARC:
            case EntityKind::CIRCLE:
            case EntityKind::LINE:
            case EntityKind::ELLIPSE:
            case EntityKind::X_LINE:
            case EntityKind::RAY_LINE:
                if (point_on_saved_curve(r.object, p) == 1) return r.object;
                break;
            default: break;
        }
        if (check_loop_break(kCurveLoopSite) != 0) break;
    }
    return ObjectRef{};
}

}  // namespace kv
