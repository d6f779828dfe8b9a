// The screen display of dimensions and value items on a small part loaded by
// the module's own load: every dimension type drawn over the host's own
// picture of it (its block) and written as SVG, and the marks, texts and
// sizes the display shares.
#include "dimensions/display/dimension_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/display/angular_display.h"
#include "dimensions/display/dimension_marks.h"
#include "dimensions/display/radial_display.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/write/definition_point_builders.h"
#include "drawing/centre_marks/centre_marks.h"
#include "foundation/colours/colours.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/settings/settings.h"
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "host/screen/screen.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/plane_chains.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/overlay_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::records_of;

// A plate of 6 by 3 with its top right corner cut off and three holes, sized
// for the host's default dimension variables (arrows of 0.18): one dimension
// of every type.
std::vector<kvtest::Groups> display_part() {
    const double s = std::sqrt(0.5);
    return {
        kvtest::line("", "0", 0, 0, 6, 0),
        kvtest::line("", "0", 6, 0, 6, 2),
        kvtest::line("", "0", 6, 2, 5, 3),
        kvtest::line("", "0", 5, 3, 0, 3),
        kvtest::line("", "0", 0, 3, 0, 0),
        kvtest::circle("", "0", 1.5, 1.5, 0.5),
        kvtest::circle("", "0", 3.5, 1.5, 0.6),
        kvtest::circle("", "0", 5, 1, 0.3),
        // The width, rotated (0).
        dimension(32, {{10, {6, -1}}, {11, {3, -1}}, {13, {0, 0}}, {14, {6, 0}}}, {{50, "0"}}),
        // The cut, aligned (1).
        dimension(33,
                  {{10, {5 + 0.7 * s, 3 + 0.7 * s}}, {11, {5.5 + 0.7 * s, 2.5 + 0.7 * s}}, {13, {6, 2}}, {14, {5, 3}}}),
        // The angle of the cut to the right side (2).
        dimension(34, {{13, {6, 0}}, {14, {6, 2}}, {15, {6, 2}}, {10, {5, 3}}, {16, {5.2, 1.2}}, {11, {4.9, 1.0}}}),
        // The X ordinate of the cut's top end (6 + 64).
        dimension(102, {{10, {0, 0}}, {11, {5, 4.3}}, {13, {5, 3}}, {14, {5, 4}}}),
        // The radius of the first hole (4).
        dimension(36, {{10, {1.5, 1.5}}, {15, {1.5 + 0.5 * s, 1.5 + 0.5 * s}}, {11, {2.4, 2.4}}}),
        // The diameter of the second hole (3).
        dimension(35, {{10, {2.9, 1.5}}, {15, {4.1, 1.5}}, {11, {4.7, 1.2}}}),
    };
}

struct Segment {
    Vec3 a, b;
    int colour;
};

std::vector<Segment> strokes() {
    std::vector<Segment> out;
    for (const auto& v : host::temporary_vectors(2)) {
        out.push_back({{v.from.x, v.from.y, 0}, {v.to.x, v.to.y, 0}, v.colour});
    }
    return out;
}

std::vector<Segment> strokes_of_colour(const std::vector<Segment>& all, int colour) {
    std::vector<Segment> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const Segment& s) { return s.colour == colour; });
    return out;
}

double distance_to_segment(Vec3 p, const Segment& s) {
    const Vec3 d = vec_sub(s.b, s.a);
    const double len2 = vec_dot(d, d);
    const double t = len2 == 0.0 ? 0.0 : std::clamp(vec_dot(vec_sub(p, s.a), d) / len2, 0.0, 1.0);
    return point_distance(p, point_along(s.a, d, t));
}

double distance_to_strokes(Vec3 p, const std::vector<Segment>& all) {
    double best = 1e300;
    for (const Segment& s : all) best = std::min(best, distance_to_segment(p, s));
    return best;
}

// The middle of the box the strokes span.
Vec3 middle_of(const std::vector<Segment>& all) {
    Vec3 lo{1e300, 1e300, 0}, hi{-1e300, -1e300, 0};
    for (const Segment& s : all) {
        for (const Vec3 p : {s.a, s.b}) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        }
    }
    return midpoint(lo, hi);
}

Vec3 tag_point(const host::dxf::TagList& tags, int code) {
    return {host::dxf::real_or(tags, code), host::dxf::real_or(tags, code + 10), 0};
}

// What the host's block of a dimension shows: the ends of its lines and
// arcs, the tips of its arrows and the middle of its text.
struct BlockPicture {
    std::vector<std::pair<Vec3, Vec3>> lines;
    std::vector<Vec3> arc_ends;
    std::vector<Vec3> arrow_tips;
    Vec3 text{};
    Vec3 g10{}, g15{};
};

BlockPicture block_picture(std::int32_t index) {
    BlockPicture out;
    const host::Database& db = host::current_drawing();
    const host::ObjectId dim = db.from_name(entity_record(index)->entity_name.words);
    out.text = tag_point(db.tags(dim), 11);
    out.g10 = tag_point(db.tags(dim), 10);
    out.g15 = tag_point(db.tags(dim), 15);
    const host::DbBlock* block = db.find_block(host::dxf::first_value(db.tags(dim), 2).value_or(""));
    if (block == nullptr) return out;
    for (const host::ObjectId id : block->contents) {
        const host::dxf::TagList& tags = db.tags(id);
        const std::string type = db.type(id);
        if (type == "LINE") {
            out.lines.push_back({tag_point(tags, 10), tag_point(tags, 11)});
        } else if (type == "ARC") {
            const Vec3 c = tag_point(tags, 10);
            const double r = host::dxf::real_or(tags, 40);
            for (const int code : {50, 51}) {
                const double a = host::dxf::real_or(tags, code) * kRadiansPerDegree;
                out.arc_ends.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0});
            }
        } else if (type == "SOLID") {
            // The tip is the corner as far from both others.
            const Vec3 v[3] = {tag_point(tags, 10), tag_point(tags, 11), tag_point(tags, 12)};
            for (int i = 0; i < 3; ++i) {
                const double d1 = point_distance(v[i], v[(i + 1) % 3]);
                const double d2 = point_distance(v[i], v[(i + 2) % 3]);
                if (std::fabs(d1 - d2) < 1e-6) out.arrow_tips.push_back(v[i]);
            }
        }
    }
    return out;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DimensionDisplay : public kvtest::LoadedPartTest {
protected:
    // The part on the screen, nothing drawn over it yet.
    static void show_part() {
        host::ViewportConfig view;
        view.centre = {3, 1.5, 0};
        view.height = 8;
        host::set_tiled_viewports({view}, 800, 600);
        set_view_directions({0.0, 0.0, 1.0});
        set_marker_scale(view_scale());
        host::redraw_all();
    }
    // The dimension record of the type (without bit 32 and the ordinate's 64).
    static std::int32_t record_of_type(std::int32_t type) {
        for (const std::int32_t i : records_of(EntityKind::DIMENSION)) {
            if ((entity_record(i)->dimension().dimension_type & 0x0f) == type) return i;
        }
        return 0;
    }
    static PlaneValue pick_at(Vec3 p) { return PlaneValue{p, {0, 0, 1}}; }
};

TEST_F(DimensionDisplay, EveryTypeIsDrawnOverItsOwnBlock) {
    // What the display shares with the host's picture of each type: the
    // arrow tips; the lines of the block (all of them; for a radius those on
    // the line through the centre and the arc point, for a diameter those
    // between its ends: the host's centre mark and its leader to the text
    // placed its own way are not the display's), the
    // arc of an angle (the display draws its legs from the vertex), and the
    // text where the host keeps it where the dimension puts it.
    enum class Lines { ALL, RADIAL, SPAN, NONE };
    struct Case {
        const char* what;
        std::int32_t type;
        Lines lines;
        bool arcs;
        bool text;
        bool arrows;
    };
    const Case cases[] = {
        {"linear", 0, Lines::ALL, false, true, true},     {"aligned", 1, Lines::ALL, false, true, true},
        {"angular", 2, Lines::NONE, true, false, true},   {"ordinate", 6, Lines::ALL, false, false, false},
        {"radius", 4, Lines::RADIAL, false, false, true}, {"diameter", 3, Lines::SPAN, false, false, true},
    };
    kvtest::TempDir dir{"dimension_display"};
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::int32_t index = record_of_type(c.type);
            ASSERT_GT(index, 0);
            const ObjectRef item = entity_record(index)->object;
            ASSERT_EQ(object_type(item), ModelType::DIMENSION);
            show_part();
            const BlockPicture block = block_picture(index);
            draw_dimension_value(1, pick_at(block.text), item);

            const std::vector<Segment> all = strokes();
            const std::vector<Segment> figure = strokes_of_colour(all, draw_colour_number(highlight_colour()));
            ASSERT_FALSE(figure.empty());
            constexpr double tol = 0.01;
            std::vector<Vec3> shared = block.arrow_tips;
            EXPECT_EQ(block.arrow_tips.empty(), !c.arrows);
            const Vec3 radial = vec_sub(block.g15, block.g10);
            for (const auto& [a, b] : block.lines) {
                const bool on_radial =
                    point_line_distance(a, block.g10, radial) < tol && point_line_distance(b, block.g10, radial) < tol;
                const auto within = [&](Vec3 p) {
                    const double t = vec_dot(vec_sub(p, block.g10), radial) / vec_dot(radial, radial);
                    return t > -tol && t < 1.0 + tol;
                };
                const bool on_span = on_radial && within(a) && within(b);
                if (c.lines == Lines::ALL || (c.lines == Lines::RADIAL && on_radial) ||
                    (c.lines == Lines::SPAN && on_span)) {
                    shared.push_back(a);
                    shared.push_back(b);
                }
            }
            if (c.arcs) shared.insert(shared.end(), block.arc_ends.begin(), block.arc_ends.end());
            EXPECT_GT(shared.size(), block.arrow_tips.size());
            for (const Vec3 p : shared) {
                EXPECT_LT(distance_to_strokes(p, figure), tol) << p.x << "," << p.y;
            }
            std::vector<Segment> background;
            std::copy_if(all.begin(), all.end(), std::back_inserter(background),
                         [&](const Segment& s) { return s.colour != draw_colour_number(highlight_colour()); });
            ASSERT_FALSE(background.empty());
            if (c.text) {
                const Vec3 text = middle_of(background);
                EXPECT_NEAR(text.x, block.text.x, 0.02);
                EXPECT_NEAR(text.y, block.text.y, 0.02);
            }

            const std::filesystem::path svg = dir.path() / (std::string(c.what) + ".svg");
            std::string error;
            ASSERT_TRUE(host::write_screen_svg(svg.string(), error)) << error;
            EXPECT_NE(read_file(svg).find("<line"), std::string::npos);
            if (const char* folder = std::getenv("KV_WRITE_SAMPLES")) {
                host::write_screen_svg(std::string(folder) + "/display-" + c.what + ".svg", error);
            }
        }
    });
}

// The linear dimension's extension lines start DIMEXO (as stored, not
// scaled) from the origins and reach the extension (scaled) past the
// dimension line; a record without its variables takes the fallback offset.
TEST_F(DimensionDisplay, LinearExtensionLinesStartAtTheOriginOffset) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        const std::int32_t index = record_of_type(0);
        ASSERT_GT(index, 0);
        EntityRecord& r = *entity_record(index);
        DimensionVariables* v = dimension_variables(index);
        ASSERT_NE(v, nullptr);
        Vec3 p1, p2, p3, p4;
        ASSERT_EQ(linear_definition_points(index, &p1, &p2, &p3, &p4), 1);
        const Vec3 t1{0, -1, 0};  // from the origin at (0, 0) down to the line at y = -1
        const auto has_end_at = [](Vec3 p) {
            for (const Segment& s : strokes()) {
                if (point_distance(s.a, p) < 1e-9 || point_distance(s.b, p) < 1e-9) return true;
            }
            return false;
        };

        v->DIMSCALE = 2.0;
        show_part();
        draw_linear_dimension(1, r.object, index);
        EXPECT_TRUE(has_end_at(point_along(p1, t1, v->DIMEXO)));
        EXPECT_FALSE(has_end_at(point_along(p1, t1, 2.0 * v->DIMEXO)));
        EXPECT_TRUE(has_end_at(point_along({0, -1, 0}, t1, 2.0 * v->DIMEXE)));

        SideRecord* kept = r.side_record;
        r.side_record = nullptr;
        show_part();
        draw_linear_dimension(1, r.object, index);
        const double f = display_fallback_size();
        EXPECT_GT(f, 0.0);
        EXPECT_TRUE(has_end_at(point_along(p1, t1, f)));
        EXPECT_TRUE(has_end_at(point_along({0, -1, 0}, t1, f)));
        r.side_record = kept;
    });
}

// The value's text by its kind, in parentheses when defined, and DIMLFAC
// applied to a linear dimension's value when it is above 0.
TEST_F(DimensionDisplay, ValueTextsFollowTheKindAndTheLengthFactor) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        ValueRecord value = eval_value(entity_record(record_of_type(0))->object);
        value.value = 12.5;
        value.dimension_kind = ValueKind::LINEAR;
        const std::string plain = display_value_text(0, 0, value);
        ASSERT_FALSE(plain.empty());
        struct Case {
            ValueKind kind;
            std::string free, defined;
        };
        const Case cases[] = {
            {ValueKind::LINEAR, plain, "(" + plain + ")"},
            {ValueKind::LINEAR_SIZE, plain, "(" + plain + ")"},
            {ValueKind::DIAMETRAL, "$c" + plain, "($c" + plain + ")"},
            {ValueKind::RADIAL, "R" + plain, "(R" + plain + ")"},
            {ValueKind::DIAMETRAL_SIZE, "", ""},
            {ValueKind::RADIAL_SIZE, "", ""},
            {ValueKind::TAPER, "", ""},
        };
        for (const Case& c : cases) {
            value.dimension_kind = c.kind;
            EXPECT_EQ(display_value_text(0, 0, value), c.free) << static_cast<int>(c.kind);
            EXPECT_EQ(display_value_text(0, 1, value), c.defined) << static_cast<int>(c.kind);
        }

        const std::int32_t index = record_of_type(0);
        DimensionVariables* v = dimension_variables(index);
        ValueRecord ten = eval_value(entity_record(index)->object);
        ASSERT_EQ(ten.display_class, 102);
        ten.value = 10.0;
        ValueRecord five = ten;
        five.value = 5.0;
        v->DIMLFAC = 1.0;
        const std::string text_of_five = display_value_text(index, 0, five);
        const std::string text_of_ten = display_value_text(index, 0, ten);
        ASSERT_NE(text_of_five, text_of_ten);
        v->DIMLFAC = 0.5;
        EXPECT_EQ(display_value_text(index, 0, ten), text_of_five);
        for (const double no_factor : {0.0, -2.0}) {
            v->DIMLFAC = no_factor;
            EXPECT_EQ(display_value_text(index, 0, ten), text_of_ten) << no_factor;
        }
    });
}

// Kinds without a drawing, and angles of exactly 0, 180 or 360 degrees,
// draw nothing; an angle just off them is drawn.
TEST_F(DimensionDisplay, SomeKindsAndStraightAnglesDrawNothing) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        ObjectRef radius = entity_record(record_of_type(4))->object;
        ValueRecord kept;
        ASSERT_EQ(get_dimension_value(&radius, &kept), 1);
        for (const ValueKind kind : {ValueKind::DIAMETRAL_SIZE, ValueKind::RADIAL_SIZE, ValueKind::TAPER}) {
            ValueRecord changed = kept;
            changed.dimension_kind = kind;
            set_dimension_value(&radius, &changed);
            show_part();
            draw_dimension_value(1, pick_at({2, 2, 0}), radius);
            EXPECT_TRUE(strokes().empty()) << static_cast<int>(kind);
        }
        set_dimension_value(&radius, &kept);

        ObjectRef angle = entity_record(record_of_type(2))->object;
        ASSERT_EQ(get_dimension_value(&angle, &kept), 1);
        struct Case {
            double value;
            bool drawn;
        };
        for (const Case c : {Case{0.0, false}, Case{-0.0, false}, Case{180.0, false}, Case{360.0, false},
                             Case{179.9, true}, Case{360.0000001, true}}) {
            ValueRecord changed = kept;
            changed.value = c.value;
            set_dimension_value(&angle, &changed);
            show_part();
            draw_dimension_value(0, pick_at({5, 1, 0}), angle);
            EXPECT_EQ(!strokes().empty(), c.drawn) << c.value;
        }
        set_dimension_value(&angle, &kept);
    });
}

// The mark under the text of a dimension kept out of dimensioning: a line
// half a text height under the box, a stem of half a text height from its
// middle when excluded, and only a bar of twice the small height with the
// stem when excluded but not flagged.
TEST_F(DimensionDisplay, NotToDimensionMarksStandUnderTheText) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        const std::int32_t index = record_of_type(0);
        EntityRecord& r = *entity_record(index);
        DimensionVariables* v = dimension_variables(index);
        ASSERT_GE(r.text.text_box_count, 1);
        const TextLineBox box = r.text.text_boxes[0];
        const Vec3 down = vec_normalize(vec_sub(box.corners[0], box.corners[3]));
        struct Case {
            const char* what;
            bool flagged;
            std::int32_t excluded;
            bool autocad_heights;
        };
        const Case cases[] = {{"neither", false, 0, false},
                              {"not to dimension", true, 0, false},
                              {"excluded", false, 1, false},
                              {"both", true, 1, false},
                              {"excluded with the dimension's text heights", false, 1, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            r.flags = c.flagged ? (r.flags | ENTITY_NOT_TO_DIMENSION) : (r.flags & ~ENTITY_NOT_TO_DIMENSION);
            v->excluded = c.excluded;
            settings_state().active.switches.use_autocad_variables = c.autocad_heights ? 1 : 0;
            show_part();
            set_draw_colour(geometry_colour());
            draw_dimension_outline(index);
            const std::vector<Segment> drawn = strokes();
            const TextHeights h = display_text_heights(index);
            if (c.autocad_heights) {
                EXPECT_DOUBLE_EQ(h.small, h.full);
                EXPECT_DOUBLE_EQ(h.full, dimension_dimtxt_scaled(index));
            } else {
                EXPECT_DOUBLE_EQ(h.small, 0.75 * h.full);
            }
            const Vec3 b0 = point_along(box.corners[0], down, h.full / 2.0);
            const Vec3 b1 = point_along(box.corners[1], down, h.full / 2.0);
            const Vec3 m = midpoint(b0, b1);
            std::vector<std::pair<Vec3, Vec3>> want;
            if (c.flagged) want.push_back({b0, b1});
            if (c.excluded == 1 && !c.flagged) {
                const Vec3 along = vec_normalize(vec_sub(b1, b0));
                want.push_back({point_along(m, along, -h.small), point_along(m, along, h.small)});
            }
            if (c.excluded == 1) want.push_back({m, point_along(m, down, h.full / 2.0)});
            ASSERT_EQ(drawn.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_LT(point_distance(drawn[i].a, want[i].first), 1e-9) << i;
                EXPECT_LT(point_distance(drawn[i].b, want[i].second), 1e-9) << i;
            }
        }
        settings_state().active.switches.use_autocad_variables = 0;
    });
}

// A text box is drawn by its number from 0; other numbers draw nothing.
TEST_F(DimensionDisplay, TextBoxesAreDrawnByTheirNumber) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        const std::int32_t index = record_of_type(0);
        const EntityRecord& r = *entity_record(index);
        ASSERT_GE(r.text.text_box_count, 1);
        for (const std::int32_t box : {-1, r.text.text_box_count}) {
            show_part();
            draw_text_box(box, index);
            EXPECT_TRUE(strokes().empty()) << box;
        }
        show_part();
        draw_text_box(0, index);
        const std::vector<Segment> drawn = strokes();
        ASSERT_EQ(drawn.size(), 4u);
        const Vec3* c = r.text.text_boxes[0].corners;
        const int order[] = {3, 0, 1, 2, 3};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LT(point_distance(drawn[i].a, c[order[i]]), 1e-9) << i;
            EXPECT_LT(point_distance(drawn[i].b, c[order[i + 1]]), 1e-9) << i;
        }
    });
}

// A centre mark shows at most six of its segments; a record of another kind
// shows nothing.
TEST_F(DimensionDisplay, CentreMarksShowTheirSegments) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        static std::int32_t asked = 0;
        const CentreMarkServices kept = centre_mark_services();
        centre_mark_services().segments = [](std::int32_t, std::int32_t n, Axis* out) {
            asked = n;
            for (std::int32_t i = 0; i < n; ++i) out[i] = Axis{{1.0 * i, 0, 0}, {0, 1, 0}};
            return n;
        };
        const std::int32_t index = records_of(EntityKind::LINE).front();
        show_part();
        draw_centre_mark(index);
        EXPECT_TRUE(strokes().empty());

        set_entity_kind(index, EntityKind::CENTRE_MARK);
        show_part();
        draw_centre_mark(index);
        set_entity_kind(index, EntityKind::LINE);
        centre_mark_services() = kept;
        EXPECT_EQ(asked, 6);
        const std::vector<Segment> drawn = strokes();
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_LT(point_distance(drawn[5].a, {5, 0, 0}), 1e-9);
        EXPECT_LT(point_distance(drawn[5].b, {5, 1, 0}), 1e-9);
    });
}

// The value items of a kind that have no dimension in the drawing.
std::vector<ObjectRef> items_without_dimension(ValueKind kind) {
    std::vector<ObjectRef> out;
    std::int32_t cursor = 0;
    ObjectRef item;
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        ValueRecord v;
        if (get_dimension_value(&item, &v) == 1 && v.dimension_kind == kind &&
            entity_index_ok(0, object_entity_index(item)) == 0)
            out.push_back(item);
    }
    return out;
}

// A radius item without a dimension runs from the arc's centre towards the
// pick and ends at its value, its text a text height beyond.
TEST_F(DimensionDisplay, ARadiusItemIsDrawnFromTheCentreTowardsThePick) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        ObjectRef hole;
        for (const ObjectRef item : items_without_dimension(ValueKind::RADIAL)) {
            if (std::fabs(eval_value(item).value - 0.3) < 1e-9) hole = item;
        }
        ASSERT_GT(hole.serial, 0);
        for (const double value : {0.3, 0.45}) {
            SCOPED_TRACE(value);
            ValueRecord v;
            get_dimension_value(&hole, &v);
            v.value = value;
            set_dimension_value(&hole, &v);
            show_part();
            draw_dimension_value(1, pick_at({5, 3, 0}), hole);
            const std::vector<Segment> all = strokes();
            const std::vector<Segment> figure = strokes_of_colour(all, draw_colour_number(highlight_colour()));
            const Vec3 tip{5, 1 + eval_value(hole).value, 0};
            bool line_to_tip = false;
            for (const Segment& s : figure) {
                line_to_tip |= point_distance(s.a, {5, 1, 0}) < 1e-9 && point_distance(s.b, tip) < 1e-9;
            }
            EXPECT_TRUE(line_to_tip);
            std::vector<Segment> background;
            std::copy_if(all.begin(), all.end(), std::back_inserter(background),
                         [&](const Segment& s) { return s.colour != draw_colour_number(highlight_colour()); });
            const Vec3 text = middle_of(background);
            EXPECT_NEAR(text.x, 5, 0.02);
            EXPECT_NEAR(text.y, tip.y + display_text_heights(0).full, 0.02);
        }
    });
}

// A distance item without a dimension is drawn between its two planes at
// the pick: a cross at the pick, a dot at the first end unless its tag asks
// for arrows at both ends, and only its text, between the planes, when its
// secondary value is 0.
TEST_F(DimensionDisplay, ADistanceItemIsDrawnBetweenItsPlanesAtThePick) {
    run_drawing(kvtest::part_drawing(display_part()), {}, [&] {
        ObjectRef item;
        for (const ValueKind kind : {ValueKind::LINEAR, ValueKind::LINEAR_SIZE}) {
            for (const ObjectRef candidate : items_without_dimension(kind)) {
                const ObjectRef c = command_services().dimension_counterpart(candidate);
                const ObjectRef b = follow_plane_chain(CHAIN_PARENT, c);
                if (item.serial == 0 && object_type(c) == ModelType::PLANE && object_type(b) == ModelType::PLANE)
                    item = candidate;
            }
        }
        ASSERT_GT(item.serial, 0);
        const Vec3 pick{2, 1, 0};
        ValueRecord kept;
        get_dimension_value(&item, &kept);
        const auto figure_with = [&](double secondary, std::int32_t tag) {
            ValueRecord v = kept;
            v.secondary_value = secondary;
            v.tag = tag;
            set_dimension_value(&item, &v);
            show_part();
            draw_dimension_value(1, pick_at(pick), item);
            return strokes_of_colour(strokes(), draw_colour_number(highlight_colour()));
        };
        const double secondary = kept.secondary_value != 0.0 ? kept.secondary_value : 1.0;
        const std::vector<Segment> dotted = figure_with(secondary, 0);
        const std::vector<Segment> arrowed = figure_with(secondary, 9);
        EXPECT_EQ(figure_with(secondary, 10).size(), arrowed.size());
        // A dot of eight strokes in place of an arrow of four.
        EXPECT_EQ(dotted.size(), arrowed.size() + 4);
        const double half = temp_graphics().cross_half_size;
        bool cross = false;
        for (const Segment& s : dotted) {
            cross |= point_distance(midpoint(s.a, s.b), pick) < 1e-9 &&
                     std::fabs(point_distance(s.a, s.b) - 2 * half) < 1e-9;
        }
        EXPECT_TRUE(cross);

        // Only the text, between the planes at the pick.
        ValueRecord v = kept;
        v.secondary_value = 0.0;
        set_dimension_value(&item, &v);
        show_part();
        draw_dimension_value(1, pick_at(pick), item);
        const std::vector<Segment> all = strokes();
        ASSERT_FALSE(all.empty());
        const ObjectRef c = command_services().dimension_counterpart(item);
        const PlaneValue pc = eval_plane(c);
        const PlaneValue pb = eval_plane(follow_plane_chain(CHAIN_PARENT, c));
        const Vec3 between = midpoint(project_point_to_plane(pick, pb.point, pb.direction),
                                      project_point_to_plane(pick, pc.point, pc.direction));
        const Vec3 text = middle_of(all);
        EXPECT_NEAR(text.x, between.x, 0.02);
        EXPECT_NEAR(text.y, between.y, 0.02);
        set_dimension_value(&item, &kept);
    });
}

using EndMarks = kvtest::OverlayTest;

// An arrow is a triangle with its tip at the point and its base the length
// along the direction; a dot is a regular octagon about the point.
TEST_F(EndMarks, ArrowsAndDots) {
    const Vec3 a{5, 5, 0};
    const Vec3 along{1, 0, 0};
    const Vec3 side{0, 1, 0};
    for (const double length : {0.5, -0.5}) {
        host::redraw_all();
        draw_end_mark(1, a, along, side, length, 0.1, 0.2);
        const kvtest::Strokes s = kvtest::strokes_in(2);
        ASSERT_GE(s.size(), 3u);
        // From the last point (the tip) round the base corners to the tip.
        EXPECT_NEAR(s[0].x1, 5 + length, 1e-12);
        EXPECT_NEAR(s[0].y1, 4.9, 1e-12);
        EXPECT_NEAR(s[1].x1, 5 + length, 1e-12);
        EXPECT_NEAR(s[1].y1, 5.1, 1e-12);
        EXPECT_NEAR(s[2].x1, 5, 1e-12);
        EXPECT_NEAR(s[2].y1, 5, 1e-12);
    }
    host::redraw_all();
    draw_end_mark(0, a, along, side, 0.5, 0.1, 0.2);
    const kvtest::Strokes dot = kvtest::strokes_in(2);
    ASSERT_EQ(dot.size(), 8u);
    for (std::size_t i = 0; i < dot.size(); ++i) {
        EXPECT_NEAR(std::hypot(dot[i].x1 - 5, dot[i].y1 - 5), 0.2, 1e-12) << i;
        const double angle = std::atan2(dot[i].y1 - 5, dot[i].x1 - 5) * kDegreesPerRadian;
        const double want = 45.0 * static_cast<double>(i);
        EXPECT_NEAR(std::remainder(angle - want, 360.0), 0.0, 1e-9) << i;
    }
}

}  // namespace
}  // namespace kv
