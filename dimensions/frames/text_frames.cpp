// The text boxes of entity records, the module-wide frame table and the
// shared list of directions the frames' edges refer to.
#include "dimensions/frames/text_frames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/core/memory.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/load_services.h"

namespace kv {
namespace {

// Turns the first text box of an entity record into a frame and answers corner, overlap and hit
// queries from it. Boxes hang on the record itself, while frames sit in the table of
// text_frame_state() and the record keeps only a number. A box therefore has to be added before
// make_text_frame, and the queries report nothing until that call has stored a number in 1..count.
// Edge directions go through direction_index, so telling whether two frames run the same way is a
// comparison of two integers.
constexpr SiteId kIndexSite = 9904;
constexpr SiteId kFirstBoxSite = 1005;
constexpr SiteId kBoxGrowthSite = 3005;
constexpr std::int32_t kFirstCapacity = 50;
constexpr std::int32_t kCapacityStep = 10;

// Colour codes of the diagnosis drawing.
constexpr std::int32_t kBoxColour = -4;
constexpr std::int32_t kFrameColour = -7;
constexpr std::int32_t kInnerColour = -3;

// The record's frame, or null for a bad index or a record without one.
const TextFrame* frame_of(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr) return nullptr;
    const TextFrameState& s = text_frame_state();
    // The number 0 stands for "no frame", and a number past the count is treated the same way.
    const std::int32_t f = r->text.frame;
    if (f < 1 || f > s.count) return nullptr;
    // The pointer leads into the table's vector, so it holds only until new_text_frame next
    // assigns or resizes that table.
    return &s.frames[static_cast<std::size_t>(f)];
}

struct Interval {
    double low = 0.0;
    double high = 0.0;
};

// The extent of the frame's corners along the direction, measured from the
// reference point.
Interval extent_along(const TextFrame& frame, Vec3 reference, Vec3 direction) {
    Interval out{};
    for (int k = 0; k < 4; ++k) {
        const double s = signed_plane_distance(frame.corners[k], reference, direction);
        // The first corner seeds both ends. Starting from 0.0 would pull the reference point into
        // the extent: distances 5 to 9 would give 0 to 9 instead of 5 to 9.
        out.low = k == 0 ? s : std::min(out.low, s);
        out.high = k == 0 ? s : std::max(out.high, s);
    }
    return out;
}

// Both ends belong to the interval, so 0..4 and 4..7 meet while 0..4 and 4.1..7 do not.
bool intervals_meet(Interval a, Interval b) { return a.low <= b.high && b.low <= a.high; }

}  // namespace

void add_text_line_box(std::int32_t index, Vec3 c0, Vec3 c1, Vec3 c2, Vec3 c3) {
    if (!entity_index_ok(kIndexSite, index)) return;
    TextFields& text = entity_record(index)->text;
    // The block grows by exactly one box per call, so a pointer to the boxes taken before the call
    // must not be used after it.
    const std::size_t bytes = (static_cast<std::size_t>(text.text_box_count) + 1) * sizeof(TextLineBox);
    void* block = text.text_boxes == nullptr ? mem_alloc(kFirstBoxSite, bytes)
                                             : mem_realloc(kBoxGrowthSite, text.text_boxes, bytes);
    // When the array cannot grow the record keeps its old count and array.
    if (block == nullptr) return;
    text.text_boxes = static_cast<TextLineBox*>(block);
    text.text_boxes[text.text_box_count] = TextLineBox{{c0, c1, c2, c3}};
    ++text.text_box_count;
}

std::int32_t new_text_frame() {
    TextFrameState& s = text_frame_state();
    if (s.capacity == 0) {
        s.capacity = kFirstCapacity;
        // One slot more than the capacity, because frame numbers start at 1 and slot 0 is never
        // handed out.
        s.frames.assign(static_cast<std::size_t>(s.capacity) + 1, TextFrame{});
    }
    // With capacity 50, the 51st request finds count 50, raises the capacity to 60 and resizes to
    // 61 slots. Existing numbers stay valid, but references into the vector do not.
    if (s.count >= s.capacity) {
        s.capacity += kCapacityStep;
        s.frames.resize(static_cast<std::size_t>(s.capacity) + 1);
    }
    ++s.count;
    clear_text_frame(s.count);
    return s.count;
}

void clear_text_frame(std::int32_t i) {
    TextFrameState& s = text_frame_state();
    // The bound is the capacity, not the count, so a slot that has not been handed out yet can be
    // cleared too.
    if (i < 1 || i > s.capacity) return;
    s.frames[static_cast<std::size_t>(i)] = TextFrame{};
}

std::int32_t direction_index(Vec3 direction) {
    // A zero vector is parallel to every direction: listing it would merge
    // all later directions into one.
    if (vec_length(direction) == 0.0) return 0;
    std::vector<Vec3>& list = text_frame_state().directions;
    for (std::size_t n = 0; n < list.size(); ++n) {
        // List position 0 becomes number 1, which leaves 0 free to mean "no direction".
        if (vectors_parallel_exact(list[n], direction)) return static_cast<std::int32_t>(n + 1);
    }
    list.push_back(direction);
    return static_cast<std::int32_t>(list.size());
}

Vec3 get_direction(std::int32_t n) {
    const std::vector<Vec3>& list = text_frame_state().directions;
    if (n < 1 || static_cast<std::size_t>(n) > list.size()) return Vec3{};
    return list[static_cast<std::size_t>(n) - 1];
}

void make_text_frame(std::int32_t index) {
    if (!entity_index_ok(kIndexSite, index)) return;
    EntityRecord& r = *entity_record(index);
    if (r.text.text_box_count < 1 || r.text.text_boxes == nullptr) return;
    const TextLineBox box = r.text.text_boxes[0];
    // Corner 0 is the origin of the box: corner 1 lies from it along u, corner 3 along v, and
    // corner 2 is diagonally opposite.
    const Vec3 u = vec_normalize(vec_sub(box.corners[1], box.corners[0]));
    const Vec3 v = vec_normalize(vec_sub(box.corners[3], box.corners[0]));
    // A box without width or height has no direction to frame it by.
    if (vec_length(u) == 0.0 || vec_length(v) == 0.0) return;
    // The number is taken only after the box has passed the checks, so a flat box uses no slot and
    // leaves the record's earlier frame number alone.
    const std::int32_t f = new_text_frame();
    r.text.frame = f;

    // A gap of -0.09 with text height 0.18 and draft scale 1 gives 0.09 + 0.09 = 0.18; without
    // fabs the negative gap would cancel the text's share.
    const double margin = (std::fabs(dimension_dimgap_scaled(index)) + 0.5 * dimension_dimtxt_scaled(index)) *
                          std::fabs(settings_state().active.draft_scale);
    TextFrame frame{};
    frame.dir_v = direction_index(v);
    frame.dir_u = direction_index(u);
    frame.margin = margin;
    const Vec3 du = vec_scale(u, margin);
    const Vec3 dv = vec_scale(v, margin);
    // Each corner moves outwards along both edges: a box from (0,0) to (4,1) with margin 0.5
    // becomes (-0.5,-0.5) to (4.5,1.5).
    frame.corners[0] = vec_sub(vec_sub(box.corners[0], du), dv);
    frame.corners[1] = vec_sub(vec_add(box.corners[1], du), dv);
    frame.corners[2] = vec_add(vec_add(box.corners[2], du), dv);
    frame.corners[3] = vec_add(vec_sub(box.corners[3], du), dv);
    text_frame_state().frames[static_cast<std::size_t>(f)] = frame;
}

int get_text_frame_corners(std::int32_t index, Vec3 corners[4]) {
    if (!entity_index_ok(kIndexSite, index)) return 0;
    const TextFrame* frame = frame_of(index);
    if (frame == nullptr) return 0;
    std::copy(frame->corners, frame->corners + 4, corners);
    return 1;
}

int get_text_frame_inner_corners(std::int32_t index, Vec3 corners[4]) {
    if (!entity_index_ok(kIndexSite, index)) return 0;
    const TextFrame* frame = frame_of(index);
    if (frame == nullptr) return 0;
    // The frame's own edges, not the listed directions: a text written the
    // other way round has the opposite of the listed ones.
    const Vec3* c = frame->corners;
    const Vec3 du = vec_scale(vec_normalize(vec_sub(c[1], c[0])), frame->margin);
    const Vec3 dv = vec_scale(vec_normalize(vec_sub(c[3], c[0])), frame->margin);
    corners[0] = vec_add(vec_add(c[0], du), dv);
    corners[1] = vec_add(vec_sub(c[1], du), dv);
    corners[2] = vec_sub(vec_sub(c[2], du), dv);
    corners[3] = vec_sub(vec_add(c[3], du), dv);
    return 1;
}

// No entity_index_ok check here, unlike the corner getters; the null test in frame_of handles a
// bad index.
double get_text_frame_margin(std::int32_t index) {
    const TextFrame* frame = frame_of(index);
    return frame == nullptr ? 0.0 : frame->margin;
}

int text_frames_overlap(std::int32_t a, std::int32_t b) {
    if (text_frame_state().directions.empty()) return 0;
    const TextFrame* fa = frame_of(a);
    const TextFrame* fb = frame_of(b);
    if (fa == nullptr || fb == nullptr) return 0;
    // Only frames sharing both directions are compared; two that cross at an angle yield 0.
    if (fa->dir_v != fb->dir_v || fa->dir_u != fb->dir_u) return 0;
    // Either frame may run along or against the listed directions, so each
    // is taken as an interval on both.
    const Vec3 reference = fa->corners[0];
    // Extents of both frames are taken from the same reference point, which makes them comparable.
    // They must meet along u and along v; a distance at right angles to the text plane is not
    // looked at.
    const Vec3 u = get_direction(fa->dir_u);
    if (!intervals_meet(extent_along(*fa, reference, u), extent_along(*fb, reference, u))) return 0;
    const Vec3 v = get_direction(fa->dir_v);
    return intervals_meet(extent_along(*fa, reference, v), extent_along(*fb, reference, v)) ? 1 : 0;
}

int point_in_text_frame(std::int32_t index, Vec3 point) {
    if (!entity_index_ok(kIndexSite, index)) return 0;
    const TextFrame* frame = frame_of(index);
    if (frame == nullptr || text_frame_state().directions.empty()) return 0;
    if (frame->dir_u < 1 || frame->dir_v < 1) return 0;
    const Vec3* c = frame->corners;
    const Vec3 u = get_direction(frame->dir_u);
    // Corners 0 and 2 lie on opposite edges, so a point between them has distances of opposite
    // sign. With edges at 0 and 4, a point at 1 gives 1 * -3, inside, and one at 5 gives 5 * 1,
    // outside. Reversing the direction flips both signs and leaves the product alone.
    if (signed_plane_distance(point, c[0], u) * signed_plane_distance(point, c[2], u) > 0.0) return 0;
    const Vec3 v = get_direction(frame->dir_v);
    return signed_plane_distance(point, c[1], v) * signed_plane_distance(point, c[3], v) <= 0.0 ? 1 : 0;
}

void draw_text_frame(std::int32_t index) {
    if (!entity_index_ok(kIndexSite, index)) return;
    const EntityRecord& r = *entity_record(index);
    if (r.text.text_box_count > 0 && r.text.text_boxes != nullptr) {
        set_draw_colour(kBoxColour);
        draw_polygon(0, 4, r.text.text_boxes[0].corners);
    }
    Vec3 corners[4];
    if (get_text_frame_corners(index, corners) == 1) {
        set_draw_colour(kFrameColour);
        draw_polygon(0, 4, corners);
    }
    // Straight after make_text_frame this outline falls on the first box, so a visible difference
    // means the box has changed since.
    if (get_text_frame_inner_corners(index, corners) == 1) {
        set_draw_colour(kInnerColour);
        draw_polygon(0, 4, corners);
    }
}

}  // namespace kv
