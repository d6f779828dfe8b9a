// Multiline text: read into one box around its insertion point, tied at the
// load to its owner, and moved rigidly with it when drawn or written back.
// Tolerance frames are read and written by the dimension layer; only their
// owner is found here.
#include "annotations/notes/multiline_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "annotations/notes/leaders.h"
#include "annotations/notes/note_search.h"
#include "annotations/notes/tolerance_frames.h"
#include "dimensions/frames/text_frames.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/write/entity_list.h"
#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Gives each note an owner and lets the note move with it. The reader estimates a box from the
// text and stores it with the insertion point; the load step then looks for an owner in a fixed
// order: a leader, a dimension, an overlapping note that has one, and last an edge of the part.
// Drawing and writing go through mtext_frame_points, which adds the owner's displacement to the
// stored points without changing them. Tolerance frames take part in the search for owners but not
// in the reading, drawing or writing done here.
constexpr SiteId kFrameIndexSite = 5401;
constexpr SiteId kReaderIndexSite = 5402;
constexpr SiteId kDimensionIndexSite = 5403;
constexpr SiteId kWriteIndexSite = 5403;
constexpr SiteId kOwnerIndexSite = 5404;
constexpr SiteId kSweepSite = 5700;
constexpr SiteId kTieLoopSite = 5701;
constexpr SiteId kSearchLoopSite = 5702;
constexpr std::int32_t kListSite = 110;
constexpr std::int32_t kModifySite = -101;
constexpr double kDefaultHeight = 0.1;
constexpr double kLineSpacing = 0.7;

bool is_mtext(std::int32_t i) { return entity_kind(i) == EntityKind::MTEXT; }
// Owners are sought for both kinds, while the writer and the frame points accept MTEXT alone; a
// walk has to pick the right one of these two tests.
bool is_note(std::int32_t i) { return entity_kind(i) == EntityKind::MTEXT || entity_kind(i) == EntityKind::TOLERANCE; }

bool any_record(bool (*of_kind)(std::int32_t)) {
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (of_kind(i)) return true;
    return false;
}

// The point of the box that the attachment code puts on the insertion
// point (1 top left ... 9 bottom right).
Vec3 attachment_reference(std::int32_t attachment, Vec3 p, const Vec3 c[4]) {
    // The corners run from the bottom left: c[0] bottom left, c[1] bottom right, c[2] top right,
    // c[3] top left. Code 5, and any code outside 1 to 9, falls to the default: the box is first
    // built around p, so p is its middle and no shift follows.
    switch (attachment) {
        case 1: return c[3];
        case 2: return midpoint(c[3], c[2]);
        case 3: return c[2];
        case 4: return midpoint(c[3], c[0]);
        case 6: return midpoint(c[2], c[1]);
        case 7: return c[0];
        case 8: return midpoint(c[1], c[0]);
        case 9: return c[1];
        default: return p;
    }
}

// The dimension records filed for the notes' lookups while it lives.
class DimensionTextFiles {
public:
    explicit DimensionTextFiles(bool on) : on_(on) {
        if (on_) index_dimension_texts(true);
    }
    // Cleared by the destructor, so that a break in the middle of the walk also leaves no index
    // behind.
    ~DimensionTextFiles() {
        if (on_) index_dimension_texts(false);
    }
    DimensionTextFiles(const DimensionTextFiles&) = delete;
    DimensionTextFiles& operator=(const DimensionTextFiles&) = delete;

private:
    bool on_;
};

void take_owner_of(std::int32_t index, std::int32_t from) {
    const EntityRecord& owner = *entity_record(from);
    // The owner's own object and dimension are copied, not a link to the leader or note they come
    // from. Stacked notes thus all refer straight to the same object and move alike.
    set_annotation_owner(index, owner.object, owner.dimension().linked_entity_1.entity,
                         owner.dimension().linked_entity_1.line);
}

// Ties every note without an owner to the dimension its frame belongs to;
// false when the user broke off.
bool attach_to_dimensions(bool filed) {
    // Lives until the function returns, so the index covers the whole walk.
    const DimensionTextFiles dimension_files(filed);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        // A note that got an owner from a leader keeps it.
        if (is_note(i) && entity_record(i)->object.serial == 0) {
            std::int32_t code = -1;
            const std::int32_t d = find_dimension_for_text(i, &code);
            if (entity_index_ok(kDimensionIndexSite, d) == 1)
                set_annotation_owner(i, entity_record(d)->object, d, code);
        }
        if (check_loop_break(kTieLoopSite) != 0) return false;
    }
    return true;
}

// A note written against an edge: a new POINT at the first inner corner of
// its frame that lies on a line or an arc, carried by that curve.
template <class CurveUnder>
void attach_to_edge(std::int32_t index, const CurveUnder& curve_under) {
    Vec3 corners[4];
    if (get_text_frame_inner_corners(index, corners) == 0) return;
    GeometryTolerances& tolerances = geometry_tolerances();
    // The tolerance is shared by the whole program. It is widened to the frame's margin for the
    // search, so that a curve within the margin counts as touching the corner, and it must be put
    // back before any other geometry runs; there is no return in between.
    const double kept = tolerances.geometry_tolerance;
    tolerances.geometry_tolerance = get_text_frame_margin(index);
    ObjectRef curve{};
    Vec3 at{};
    for (const Vec3& corner : corners) {
        // The corners are tried in order and the first with a curve under it ends the search, even
        // if another corner is nearer to an edge.
        curve = curve_under(corner);
        if (curve.serial != 0) {
            at = corner;
            break;
        }
    }
    tolerances.geometry_tolerance = kept;
    const ModelType type = object_type(curve);
    // Also ends the case where no corner found a curve.
    if (type != ModelType::LINE && type != ModelType::ARC) return;
    // The point is at the corner, not at the insertion point. That is enough, because the note
    // uses how far the point moves and not where it is.
    const ObjectRef point = create_point(current_model(), at);
    if (type == ModelType::LINE)
        define_point_on_line(point, curve);
    else
        define_point_on_arc(point, curve);
    entity_record(index)->object = point;
}

std::int32_t write_mtext_record(std::int32_t index) {
    if (entity_index_ok(kWriteIndexSite, index) == 0) return 0;
    // A record without a box has no insertion point to write.
    Vec3 points[5];
    // Gives the insertion point with the displacement already added.
    if (mtext_frame_points(index, points) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    const ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    EntityList list(kListSite, 1, name);
    if (!list) return 0;
    bool modified = false;
    for (resbuf* item = list.head(); item != nullptr; item = item->rbnext) {
        // The extended data that starts here is not touched.
        if (item->restype == -3) break;
        if (item->restype == 8) {
            set_color_layer_in_list(0, index, &item->resval.rstring);
        } else if (item->restype == 10) {
            // Of the geometry only the insertion point is written; text, height and direction stay
            // as the entity has them.
            set_group_point(*item, points[0]);
            modified = true;
        }
    }
    // With no insertion point found in the list, the entity is left unchanged.
    if (!modified) return 0;
    list.hand_back(kModifySite);
    return 1;
}

}  // namespace

Vec3 annotation_displacement(std::int32_t index) {
    ObjectRef object = entity_record(index)->object;
    switch (object_type(object)) {
        case ModelType::POINT: {
            Vec3 now{}, saved{};
            ObjectRef key = object;
            // Measured from the point's saved position, not from the insertion point as a leader
            // measures from its arrow, since a note's point may be at a frame corner or at a
            // leader's arrow. Saved at (4,1) and now at (4,6), it moves the note by (0,5).
            if (get_point(&object, &now) == 0 || get_saved_point(&key, &saved) == 0) return Vec3{};
            return vec_sub(now, saved);
        }
        case ModelType::DIMENSION: {
            Vec3 shift{};
            // The shift comes from the dimension whose index was stored with the owner; without an
            // answer the note does not move.
            if (dimension_anchor_point(index, annotation_owner(index), &shift) == 1) return shift;
            return Vec3{};
        }
        default: return Vec3{};
    }
}

void count_mtext_lines(std::string_view text, std::int32_t* longest, std::int32_t* lines) {
    *lines = 1;
    *longest = 0;
    // The length of the present line. For AB\PCDE it reaches 2, falls back to 0 at the backslash,
    // and reaches 3, which gives two lines and a longest of 3. Any backslash code counts as a new
    // line, so the result is an estimate.
    std::int32_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++*lines;
            run = 0;
            ++i;  // the code letter; a backslash at the very end has none
            continue;
        }
        ++run;
        *longest = std::max(*longest, run);
    }
}

void load_mtext(const ads_name, const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kReaderIndexSite, index) == 0) return;
    // Middle centre, used when the list has no code 71.
    std::int32_t attachment = 5;
    double height = kDefaultHeight;
    std::int32_t longest = 0;
    std::int32_t lines = 0;
    Vec3 p{};
    Vec3 x_dir = make_vec(1, 0, 0);
    Vec3 normal = make_vec(0, 0, 1);
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case 1:
                if (item->resval.rstring != nullptr) count_mtext_lines(item->resval.rstring, &longest, &lines);
                break;
            case 10: p = group_point_value(*item); break;
            case 11: x_dir = group_point_value(*item); break;
            case 40:
                // A height of zero or less is ignored, because the box is scaled by the height.
                if (item->resval.rreal > 0.0) height = item->resval.rreal;
                break;
            case 71: attachment = item->resval.rint; break;
            case 210:
                normal = group_point_value(*item);
                entity_record(index)->dimension().normal = normal;
                break;
            default: break;
        }
    }
    EntityRecord& r = *entity_record(index);
    // A note off the UCS plane is made EMPTY; it keeps its record index but no longer counts as a
    // note.
    if (point_in_ucs_plane(p) == 0) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    // Each character is taken to be as wide as the text is high: ten characters at height 2 make a
    // width of 20.
    double w = longest * height;
    // Adds 0.7 of a height between lines: three lines at height 2 give ((3 - 1) * 0.7 + 3) * 2 =
    // 8.8.
    double h = ((lines - 1) * kLineSpacing + lines) * height;
    if (r.side_record != nullptr) {
        const double gap = std::fabs(dimension_dimgap_scaled(index));
        // Added once to the full width and once to the full height, so half a gap falls on each
        // side of the text.
        w += gap;
        h += gap;
    }
    // Normal cross reading direction points up the text; with the default directions this is
    // (0,1,0).
    const Vec3 y_dir = vec_normalize(vec_cross(normal, x_dir));
    Vec3 c[4];
    // The box is first centred on the insertion point and moved into place afterwards.
    c[0] = vec_sub(vec_sub(p, vec_scale(x_dir, w / 2.0)), vec_scale(y_dir, h / 2.0));
    c[1] = vec_add(c[0], vec_scale(x_dir, w));
    c[2] = vec_add(c[1], vec_scale(y_dir, h));
    c[3] = vec_add(c[0], vec_scale(y_dir, h));
    // Worked out from the centred box before the loop moves the corners. For a box of 20 by 8.8
    // around (0,0) and code 1, c[3] is (-10,4.4), the shift is (10,-4.4), and c[0] ends at
    // (0,-8.8).
    const Vec3 d = vec_sub(p, attachment_reference(attachment, p, c));
    for (Vec3& corner : c) corner = vec_add(corner, d);
    set_entity_point(index, 0, p);
    add_text_line_box(index, c[0], c[1], c[2], c[3]);
    make_text_frame(index);
}

std::int32_t constrain_mtext() { return constrain_mtext_by(NoteWalk::filed); }

std::int32_t constrain_mtext_by(NoteWalk walk) {
    // Multiline text and tolerance entities exist from release 13 on.
    if (release_number() < 13 || !any_record(is_note)) return 0;
    const bool filed = walk == NoteWalk::filed;
    std::int32_t count = 0;
    // Attached by the leader that ends at the note.
    if (check_loop_break(kTieLoopSite) != 0) return 0;
    {
        // Made once for the whole walk and gone at the end of this block, before the dimension
        // step starts. Without it the plain search over the table answers the same question.
        const std::optional<LeaderEnds> leaders = filed ? std::optional<LeaderEnds>(std::in_place) : std::nullopt;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            if (is_note(i)) {
                // Only MTEXT is counted, although tolerance frames are tied as well; the number
                // returned is of texts met, not of ties.
                if (is_mtext(i)) ++count;
                const std::int32_t leader = leaders ? leaders->leader_at_text(i) : leader_at_text(i);
                // There is no test for an owner here, as there is in the later steps: this one
                // comes first and has precedence. A leader without an object hands on none, so the
                // note stays open for the next steps.
                if (entity_index_ok(kOwnerIndexSite, leader) == 1) take_owner_of(i, leader);
            }
            if (check_loop_break(kTieLoopSite) != 0) return count;
        }
    }
    // Belonging to a dimension.
    if (check_loop_break(kTieLoopSite) != 0) return count;
    if (!attach_to_dimensions(filed)) return count;
    // Stacked on a note that has an owner, sweep after sweep.
    {
        const std::optional<NoteFrames> notes = filed ? std::optional<NoteFrames>(std::in_place) : std::nullopt;
        // Repeats until a sweep attaches nothing. If C touches B, B touches A and only A has an
        // owner, in table order C, B, A, the first sweep ties B, the second C, and the third ends
        // the loop. It must end, as every further sweep needs a note that lost its ownerless state
        // in the last one.
        for (bool attached = true; attached;) {
            attached = false;
            if (check_loop_break(kSweepSite) != 0) return count;
            for (std::int32_t i = 1; i <= entity_count(); ++i) {
                if (is_note(i) && entity_record(i)->object.serial == 0) {
                    const std::int32_t other = notes ? notes->find_overlapping_text(i) : find_overlapping_text(i);
                    if (entity_index_ok(kOwnerIndexSite, other) == 1) {
                        take_owner_of(i, other);
                        attached = true;
                    }
                }
                if (check_loop_break(kTieLoopSite) != 0) return count;
            }
        }
    }
    // Written against an edge of the part.
    if (check_loop_break(kTieLoopSite) != 0) return count;
    const std::optional<SavedCurves> curves = filed ? std::optional<SavedCurves>(std::in_place) : std::nullopt;
    // Holds a reference to the curves above, so it must not be used after this function returns.
    const auto curve_under = [&curves](Vec3 corner) {
        return curves ? curves->curve_under_text_corner(corner) : curve_under_text_corner(corner);
    };
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // A note without a frame has no corners to test.
        if (is_note(i) && r.object.serial == 0 && r.text.frame != 0) attach_to_edge(i, curve_under);
        if (check_loop_break(kTieLoopSite) != 0) return count;
    }
    return count;
}

std::int32_t find_overlapping_text(std::int32_t index) {
    if (!any_record(is_note)) return -1;
    if (check_loop_break(kSearchLoopSite) != 0) return -1;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // Notes without an owner are passed over, as they have nothing to hand on; this is also
        // why stacked notes may need several sweeps.
        if (i != index && is_note(i) && r.object.serial >= 1 && text_frames_overlap(index, i) == 1) return i;
        if (check_loop_break(kSearchLoopSite) != 0) return -1;
    }
    return -1;
}

ObjectRef curve_under_text_corner(Vec3 point) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        switch (entity_kind(i)) {
            case EntityKind::ARC:
            case EntityKind::CIRCLE:
            case EntityKind::LINE:
            case EntityKind::ELLIPSE:
            case EntityKind::X_LINE:
            case EntityKind::RAY_LINE: {
                const ModelType type = object_type(r.object);
                // Narrower than the search for leaders: an object that is neither LINE nor ARC
                // does not end the walk, so an ellipse under the corner cannot hide a line further
                // on. The caller can define a point on these two types alone.
                if ((type == ModelType::LINE || type == ModelType::ARC) && point_on_saved_curve(r.object, point) == 1)
                    return r.object;
                break;
            }
            default: break;
        }
        if (check_loop_break(kSweepSite) != 0) break;
    }
    return ObjectRef{};
}

int annotation_frame_points(const EntityRecord& r, Vec3 displacement, Vec3 points[5]) {
    // Without a box or an insertion point the output is left untouched and 0 is returned.
    if (r.text.text_box_count < 1 || r.point_block == nullptr) return 0;
    points[0] = vec_add(r.point_block[0], displacement);
    // Position 0 is the insertion point, 1 to 4 are the corners in their stored order; the drawing
    // and writing code relies on this layout.
    for (int k = 0; k < 4; ++k) points[k + 1] = vec_add(r.text.text_boxes[0].corners[k], displacement);
    return 1;
}

void draw_annotation_frame(const Vec3 points[5]) {
    // Starting at the last corner lets four strokes close the outline: 4 to 1, 2, 3 and back to 4.
    move_to(points[4]);
    for (int k = 1; k <= 4; ++k) draw_to(points[k]);
    // The cross is drawn after the outline, so the colour set for it does not reach the frame.
    if (kverror_level() < 0) {
        set_draw_colour(part_origin_colour());
        draw_cross(points[0]);
    }
}

int mtext_frame_points(std::int32_t index, Vec3 points[5]) {
    if (entity_index_ok(kFrameIndexSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    // The text frame of any other kind of record is refused, so a tolerance frame gets no points
    // from here.
    if (!is_mtext(index)) return 0;
    return annotation_frame_points(r, annotation_displacement(index), points);
}

void draw_mtext_frame(std::int32_t index) {
    Vec3 points[5];
    if (mtext_frame_points(index, points) == 1) draw_annotation_frame(points);
}

std::int32_t write_changed_mtexts() {
    if (release_number() < 13 || !any_record(is_mtext)) return 0;
    std::int32_t written = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        // Only records marked as changed are written, and one that could not be written adds 0 to
        // the count.
        if (is_mtext(i) && r.changed == 1) written += write_mtext_record(i);
    }
    return written;
}

void write_mtexts() { write_changed_mtexts(); }

int write_mtext(std::int32_t index) { return write_mtext_record(index); }

}  // namespace kv
