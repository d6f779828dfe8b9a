// Entity geometry to world vectors. Coordinates follow the drawing's rules:
// ARC, CIRCLE, LWPOLYLINE, 2D POLYLINE, TEXT and INSERT points are in the
// entity's own coordinate system (from group 210), the rest in world
// coordinates. Block references nest at most kMaxBlockDepth deep, so a
// block that contains itself cannot recurse without end.
#include "host/screen/entity_vectors.h"

#include "host/db/entity_kinds.h"
#include "host/dimensions/dimension_block.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/geom/angles.h"
#include "host/screen/hatch_boundary.h"
#include "host/screen/kept_by_id.h"
#include "host/screen/spline_curve.h"
#include "host/screen/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace host {
namespace {

constexpr int kMaxBlockDepth = 16;
constexpr int kMaxArrayCopies = 10000;
// Nested arrays of block references multiply; past this many vectors and
// fills (counted over the picture and the block pictures made for it) the
// picture stops growing, so a hostile drawing cannot hang the host.
constexpr std::size_t kMaxPrimitives = 1'000'000;
constexpr double kPi = std::numbers::pi;

// A transform from a block's coordinates to world: p -> m * p + t.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;

    Vec3 apply(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    // this after other: x -> this(other(x)).
    Affine after(const Affine& o) const {
        Affine r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            }
        }
        const Vec3 ot = apply(o.t);
        r.t = ot;
        return r;
    }
};

// Context inherited from the block references an entity is shown through.
struct Context {
    Affine xf;
    int byblock_colour = 7;
    std::string block_layer = "0";
    bool highlight = false;
    int depth = 0;
};

// An entity's groups read as the dxf tag-list readers read them (the first
// group of a code that reads as a number; the first of a code for text),
// without copies: texts are views into the groups, and a point's three
// coordinates are found in one walk over them.
class Groups {
public:
    explicit Groups(const dxf::TagList& tags) : tags_(tags) {}
    explicit Groups(dxf::TagList&& tags) = delete;  // the groups are viewed, not kept
    explicit Groups(std::span<const dxf::Tag> tags) : tags_(tags) {}
    std::optional<double> real(int code) const {
        for (const dxf::Tag& t : tags_) {
            double v = 0.0;
            if (t.code == code && dxf::parse_double(t.value, v)) return v;
        }
        return std::nullopt;
    }
    double real_or(int code, double fallback) const { return real(code).value_or(fallback); }
    std::optional<std::string_view> text(int code) const {
        for (const dxf::Tag& t : tags_) {
            if (t.code == code) return t.value.view();
        }
        return std::nullopt;
    }
    std::string_view text_or(int code, std::string_view fallback) const { return text(code).value_or(fallback); }
    Vec3 point(int code, Vec3 fallback = {}) const {
        double xyz[3] = {fallback.x, fallback.y, fallback.z};
        bool found[3] = {false, false, false};
        int missing = 3;
        for (const dxf::Tag& t : tags_) {
            const int step = t.code - code;
            if (step != 0 && step != 10 && step != 20) continue;
            const int axis = step / 10;
            double v = 0.0;
            if (found[axis] || !dxf::parse_double(t.value, v)) continue;
            xyz[axis] = v;
            found[axis] = true;
            if (--missing == 0) break;
        }
        return {xyz[0], xyz[1], xyz[2]};
    }
    Vec3 normal() const { return point(210, {0, 0, 1}); }
    long integer_or(int code, long fallback) const {
        for (const dxf::Tag& t : tags_) {
            std::int64_t v = 0;
            if (t.code == code && dxf::parse_int(t.value, v)) return static_cast<long>(v);
        }
        return fallback;
    }
    std::span<const dxf::Tag> tags() const { return tags_; }

private:
    std::span<const dxf::Tag> tags_;
};

// How a layer shows the entities on it.
struct LayerInfo {
    int colour = 7;
    bool visible = true;
    bool operator==(const LayerInfo&) const = default;
};

LayerInfo read_layer_info(const Database& db, std::string_view name) {
    LayerInfo info;
    const ObjectId rec = db.find_record("LAYER", name);
    if (rec != 0) {
        Groups g(db.tags(rec));
        const long colour = g.integer_or(62, 7);
        info.colour = static_cast<int>(std::labs(colour));
        info.visible = colour >= 0 && (g.integer_or(70, 0) & 1) == 0;
    }
    return info;
}

// What a text style says about the texts that use it.
struct StyleInfo {
    double width_factor = 1.0;
    double oblique_degrees = 0.0;
    std::optional<std::string> family;  // none: the font cannot be shown
    bool operator==(const StyleInfo&) const = default;
};

StyleInfo read_style_info(const Database& db, std::string_view name) {
    StyleInfo info;
    info.family = "sans-serif";
    const ObjectId rec = db.find_record("STYLE", name);
    if (rec != 0) {
        Groups g(db.tags(rec));
        info.width_factor = g.real_or(41, 1.0);
        info.oblique_degrees = g.real_or(50, 0.0);
        info.family = text_font_family(std::string(g.text_or(3, "")), (g.integer_or(70, 0) & 1) != 0);
    }
    return info;
}

// A block a reference names: its BLOCK entity (0 for none) and base point.
struct BlockInfo {
    ObjectId begin = 0;
    Vec3 base;
    bool operator==(const BlockInfo&) const = default;
};

BlockInfo read_block_info(const Database& db, std::string_view name) {
    const DbBlock* block = db.find_block(name);
    if (block == nullptr) return {};
    return {block->begin, Groups(db.tags(block->begin)).point(10)};
}

// The drawing's settings (its tables and blocks, not its entities) as the
// painter read them, by name, with what it found: layers, text styles, the
// blocks references name and those dimensions name. While each reads the
// same, pictures drawn from them stand whatever else of the settings
// changed (a header variable, a layer no entity shown is on).
struct SettingsRead {
    std::map<std::string, LayerInfo, std::less<>> layers;
    std::map<std::string, StyleInfo, std::less<>> styles;
    std::map<std::string, BlockInfo, std::less<>> blocks;
    std::map<std::string, ObjectId, std::less<>> dimension_blocks;

    bool read_the_same(const Database& db) const {
        for (const auto& [name, info] : layers) {
            if (!(read_layer_info(db, name) == info)) return false;
        }
        for (const auto& [name, info] : styles) {
            if (!(read_style_info(db, name) == info)) return false;
        }
        for (const auto& [name, info] : blocks) {
            if (!(read_block_info(db, name) == info)) return false;
        }
        for (const auto& [name, begin] : dimension_blocks) {
            if (db.block_begin_named(name) != begin) return false;
        }
        return true;
    }
    void clear() {
        layers.clear();
        styles.clear();
        blocks.clear();
        dimension_blocks.clear();
    }
};

template <class Info>
void note_read(std::map<std::string, Info, std::less<>>* read, std::string_view name, const Info& info) {
    if (read != nullptr && read->find(name) == read->end()) read->emplace(std::string(name), info);
}

class Painter {
public:
    // What the painter reads of the settings is noted in `read`, when given.
    Painter(const Database& db, WorldPicture& out, SettingsRead* read = nullptr) : db_(db), out_(&out), read_(read) {}

    void entity(ObjectId id, const Context& ctx);
    // The colour a top-level entity of these groups shows in, or nullopt
    // when it does not show (as entity() tells it).
    std::optional<int> shown_colour_of(const dxf::TagList& tags, const Context& ctx, std::string_view& layer) {
        return colour_of(Groups(tags), ctx, layer);
    }
    // Where the next entities are drawn to.
    void draw_into(WorldPicture& out) { out_ = &out; }
    // The primitives counted so far against kMaxPrimitives.
    std::size_t counted() const { return total_; }
    // Counts primitives drawn elsewhere (kept parts of the same picture).
    void count(std::size_t primitives) { total_ += primitives; }
    // Whether a block picture was made or reused since the last call: such
    // a picture is shared between the entities that show the block.
    bool took_block_picture() { return std::exchange(took_block_picture_, false); }

private:
    const LayerInfo& layer_info(std::string_view name) {
        // Most entities in a row stand on the same layer, or (in a block)
        // on layer 0 and the layer handed down to them.
        for (const auto& recent : recent_layers_) {
            if (recent != layers_.end() && recent->first == name) return recent->second;
        }
        auto it = layers_.find(name);
        if (it != layers_.end()) return remember_layer(it);
        const LayerInfo info = read_layer_info(db_, name);
        note_read(read_ == nullptr ? nullptr : &read_->layers, name, info);
        return remember_layer(layers_.emplace(std::string(name), info).first);
    }

    using LayerMap = std::map<std::string, LayerInfo, std::less<>>;

    const LayerInfo& remember_layer(LayerMap::const_iterator layer) {
        recent_layers_[1] = recent_layers_[0];
        recent_layers_[0] = layer;
        return layer->second;
    }

    // The shown colour of an entity, or nullopt when its layer hides it.
    std::optional<int> colour_of(const Groups& g, const Context& ctx, std::string_view& effective_layer) {
        return shown_colour(g.text_or(8, "0"), g.integer_or(62, 256), ctx, effective_layer);
    }

    // The same for an entity on `own_layer` whose group 62 says `c`.
    std::optional<int> shown_colour(std::string_view own_layer, long c, const Context& ctx,
                                    std::string_view& effective_layer) {
        effective_layer = own_layer == "0" && ctx.depth > 0 ? std::string_view(ctx.block_layer) : own_layer;
        const LayerInfo& own = layer_info(own_layer);
        if (!own.visible) return std::nullopt;
        const LayerInfo& shown = layer_info(effective_layer);
        if (!shown.visible) return std::nullopt;
        if (c == 0) return ctx.byblock_colour;
        if (c < 0) return std::nullopt;  // an entity colour below 0 hides it, like an off layer
        if (c >= 1 && c <= 255) return static_cast<int>(c);
        return shown.colour;
    }

    bool full() const { return total_ >= kMaxPrimitives; }

    void line(const Vec3& a, const Vec3& b, int colour, const Context& ctx) {
        if (full()) return;
        ++total_;
        out_->vectors.push_back({ctx.xf.apply(a), ctx.xf.apply(b), colour, ctx.highlight});
    }

    // A construction line (both ways) or a ray from base along dir.
    void ray(const Vec3& base, const Vec3& dir, bool both_ways, int colour, const Context& ctx) {
        if (full()) return;
        const Vec3 b = ctx.xf.apply(base);
        const Vec3 d = ctx.xf.apply(base + dir) - b;
        const double length = d.length();
        if (!(length > 0) || !std::isfinite(length) || !std::isfinite(b.x + b.y + b.z)) return;
        ++total_;
        out_->rays.push_back({b, d * (1.0 / length), both_ways, colour, ctx.highlight});
    }

    void fill(WorldFill f) {
        if (full()) return;
        ++total_;
        out_->fills.push_back(std::move(f));
    }

    // A block's entities in its own coordinates, made once per colour and
    // layer handed down and reused by every reference to it.
    const WorldPicture& block_picture(const DbBlock& block, int colour, std::string_view layer, int depth) {
        took_block_picture_ = true;
        auto key = std::make_tuple(block.begin, colour, std::string(layer), depth);
        if (auto it = block_cache_.find(key); it != block_cache_.end()) return it->second;
        WorldPicture pic;
        WorldPicture* saved = out_;
        out_ = &pic;
        Context inner;
        inner.byblock_colour = colour;
        inner.block_layer = std::string(layer);
        inner.depth = depth;
        block_contents(block, inner);
        out_ = saved;
        return block_cache_.emplace(key, std::move(pic)).first->second;
    }

    void place(const WorldPicture& pic, const Affine& xf, bool highlight) {
        for (const WorldVector& v : pic.vectors) {
            if (full()) return;
            ++total_;
            out_->vectors.push_back(
                {xf.apply(v.from), xf.apply(v.to), v.colour, v.highlight || highlight, v.text_box, v.text_area});
        }
        for (const WorldRay& r : pic.rays) {
            if (full()) return;
            ++total_;
            const Vec3 base = xf.apply(r.base);
            out_->rays.push_back(
                {base, xf.apply(r.base + r.direction) - base, r.both_ways, r.colour, r.highlight || highlight});
        }
        for (const WorldFill& f : pic.fills) {
            WorldFill moved{{}, f.colour, f.highlight || highlight, {}};
            for (const Vec3& p : f.points) moved.points.push_back(xf.apply(p));
            for (const auto& ring : f.other_rings) {
                std::vector<Vec3> r;
                for (const Vec3& p : ring) r.push_back(xf.apply(p));
                moved.other_rings.push_back(std::move(r));
            }
            fill(std::move(moved));
        }
        for (const WorldText& t : pic.texts) add_text(t, xf, highlight);
    }

    // A text on its frame, through `xf` (a block reference's placement).
    void add_text(WorldText t, const Affine& xf, bool highlight) {
        if (full()) return;
        ++total_;
        const Vec3 origin = xf.apply(t.origin);
        t.x_axis = xf.apply(t.origin + t.x_axis) - origin;
        t.y_axis = xf.apply(t.origin + t.y_axis) - origin;
        t.origin = origin;
        t.highlight = t.highlight || highlight;
        out_->texts.push_back(std::move(t));
    }

    const StyleInfo& style_info(std::string_view name) {
        auto it = styles_.find(name);
        if (it != styles_.end()) return it->second;
        const StyleInfo info = read_style_info(db_, name);
        note_read(read_ == nullptr ? nullptr : &read_->styles, name, info);
        return styles_.emplace(std::string(name), info).first->second;
    }

    // Marks the vectors from `first` on as the sides of a text's box.
    void mark_text_area(std::size_t first) {
        for (std::size_t i = first; i < out_->vectors.size(); ++i) out_->vectors[i].text_area = true;
    }

    // Marks the vectors from `first` on as a text's box.
    void mark_text_box(std::size_t first) {
        for (std::size_t i = first; i < out_->vectors.size(); ++i) out_->vectors[i].text_box = true;
    }

    void polyline(const std::vector<Vec3>& pts, bool closed, int colour, const Context& ctx) {
        // Room for the whole polyline at once, still growing geometrically.
        std::vector<WorldVector>& vectors = out_->vectors;
        if (const std::size_t wanted = vectors.size() + pts.size(); wanted > vectors.capacity())
            vectors.reserve(std::max(wanted, 2 * vectors.capacity()));
        // Each point is placed once: a line ends where the next begins.
        if (pts.size() < 2) return;
        const Vec3 first = ctx.xf.apply(pts.front());
        Vec3 from = first;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            if (full()) return;
            ++total_;
            const Vec3 to = ctx.xf.apply(pts[i]);
            vectors.push_back({from, to, colour, ctx.highlight});
            from = to;
        }
        if (closed && pts.size() > 2 && !full()) {
            ++total_;
            vectors.push_back({from, first, colour, ctx.highlight});
        }
    }

    // Points of an arc in a plane frame (angles in radians, counterclockwise).
    static void arc_points(const Frame& f, const Vec3& centre_ocs, double r, double a0, double a1,
                           std::vector<Vec3>& pts) {
        const double sweep = ccw_sweep(a0, a1);
        a0 = within_turn(a0);
        const int n = std::max(2, static_cast<int>(std::ceil(sweep / (2 * kPi) * kCircleSegments)));
        const std::vector<std::pair<double, double>>& turn = turn_points(a0, sweep, n);
        pts.reserve(pts.size() + static_cast<std::size_t>(n) + 1);
        for (const auto& [cos_a, sin_a] : turn)
            pts.push_back(f.to_world({centre_ocs.x + r * cos_a, centre_ocs.y + r * sin_a, centre_ocs.z}));
    }

    // The cosine and sine of each of the n + 1 angles from a0 over sweep;
    // those of the last arc asked for are kept (every circle has the same).
    static const std::vector<std::pair<double, double>>& turn_points(double a0, double sweep, int n) {
        struct Turn {
            double a0 = 0.0;
            double sweep = 0.0;
            int n = -1;
            std::vector<std::pair<double, double>> cos_sin;
        };
        thread_local Turn last;
        const auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
        if (last.n != n || !same_bits(last.a0, a0) || !same_bits(last.sweep, sweep)) {
            last.a0 = a0;
            last.sweep = sweep;
            last.n = n;
            last.cos_sin.clear();
            for (int i = 0; i <= n; ++i) {
                const double a = a0 + sweep * i / n;
                last.cos_sin.emplace_back(std::cos(a), std::sin(a));
            }
        }
        return last.cos_sin;
    }

    // A polyline's vertices (OCS, with bulges) as world points.
    static std::vector<Vec3> bulged(const Frame& f, const std::vector<Vec3>& v, const std::vector<double>& bulge,
                                    bool closed) {
        std::vector<Vec3> pts;
        const std::size_t n = v.size();
        const std::size_t segments = closed ? n : (n == 0 ? 0 : n - 1);
        if (n > 0) pts.push_back(f.to_world(v[0]));
        for (std::size_t i = 0; i < segments; ++i) {
            const Vec3& a = v[i];
            const Vec3& b = v[(i + 1) % n];
            const double bu = i < bulge.size() ? bulge[i] : 0.0;
            if (std::fabs(bu) > 1e-12 && std::isfinite(bu)) {
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                if (chord > 0) {
                    const double theta = 4 * std::atan(bu);
                    const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
                    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
                    const double d = r * std::cos(std::fabs(theta) / 2);               // centre distance from the chord
                    const double ux = -(b.y - a.y) / chord, uy = (b.x - a.x) / chord;  // left normal
                    const double side = bu > 0 ? 1.0 : -1.0;
                    const Vec3 c{mx + side * ux * d, my + side * uy * d, a.z};
                    double a0 = std::atan2(a.y - c.y, a.x - c.x);
                    double a1 = std::atan2(b.y - c.y, b.x - c.x);
                    std::vector<Vec3> arc;
                    if (bu > 0) {
                        arc_points(f, c, r, a0, a1, arc);
                    } else {
                        arc_points(f, c, r, a1, a0, arc);
                        std::reverse(arc.begin(), arc.end());
                    }
                    pts.insert(pts.end(), arc.begin() + 1, arc.end());
                    continue;
                }
            }
            pts.push_back(f.to_world(b));
        }
        return pts;
    }

    void lwpolyline(const Groups& g, int colour, const Context& ctx) {
        std::vector<Vec3> v;
        std::vector<double> bulge;
        const double elevation = g.real_or(38, 0.0);
        for (std::size_t i = 0; i < g.tags().size(); ++i) {
            const auto& t = g.tags()[i];
            double val = 0;
            if (t.code == 10 && dxf::parse_double(t.value, val)) {
                v.push_back({val, 0, elevation});
                bulge.push_back(0.0);
            } else if (t.code == 20 && !v.empty() && dxf::parse_double(t.value, val)) {
                v.back().y = val;
            } else if (t.code == 42 && !v.empty() && dxf::parse_double(t.value, val)) {
                bulge.back() = val;
            }
        }
        const bool closed = (g.integer_or(70, 0) & 1) != 0;
        polyline(bulged(ocs_frame(g.normal()), v, bulge, closed), false, colour, ctx);
    }

    // A polyface mesh: its vertices (flag 64 with 128), then face records
    // (flag 128 alone) naming up to four of them by number from 1; an edge
    // whose starting number is negative is invisible.
    void polyface(ObjectId id, int colour, const Context& ctx) {
        std::vector<Vec3> points;
        std::vector<std::vector<long>> faces;
        for (ObjectId sub : db_.sub_entities(id)) {
            if (db_.type(sub) != "VERTEX") continue;
            Groups vg(db_.tags(sub));
            const long vf = vg.integer_or(70, 0);
            if ((vf & 128) == 0) continue;
            if (vf & 64) {
                points.push_back(vg.point(10));
                continue;
            }
            std::vector<long> face;
            for (int code : {71, 72, 73, 74}) {
                const long index = vg.integer_or(code, 0);
                if (index != 0) face.push_back(index);
            }
            faces.push_back(std::move(face));
        }
        const long count = static_cast<long>(points.size());
        auto at = [&](long index) { return points[static_cast<std::size_t>(std::labs(index) - 1)]; };
        for (const auto& face : faces) {
            const std::size_t n = face.size();
            const std::size_t edges = n == 2 ? 1 : n;
            for (std::size_t k = 0; k < edges && n >= 2; ++k) {
                const long a = face[k], b = face[(k + 1) % n];
                if (a < 0 || std::labs(a) > count || std::labs(b) > count) continue;
                line(at(a), at(b), colour, ctx);
            }
        }
    }

    // A polygon mesh: M rows of N vertices (groups 71 and 72, or the surface
    // densities 73 and 74 when a smoothed mesh lists that many), joined
    // along rows and columns, closed where flags 32 (N) and 1 (M) say.
    void polygon_mesh(ObjectId id, const Groups& g, int colour, const Context& ctx) {
        std::vector<Vec3> v;
        for (ObjectId sub : db_.sub_entities(id)) {
            if (db_.type(sub) != "VERTEX") continue;
            Groups vg(db_.tags(sub));
            if (vg.integer_or(70, 0) & 16) continue;  // spline frame points
            v.push_back(vg.point(10));
        }
        const long flags = g.integer_or(70, 0);
        long m = g.integer_or(71, 0), n = g.integer_or(72, 0);
        const long dm = g.integer_or(73, 0), dn = g.integer_or(74, 0);
        if ((flags & 4) && dm > 0 && dn > 0 &&
            static_cast<std::size_t>(dm) * static_cast<std::size_t>(dn) == v.size()) {
            m = dm;
            n = dn;
        }
        if (m < 1 || n < 1 || static_cast<std::size_t>(m) * static_cast<std::size_t>(n) > v.size()) return;
        auto at = [&](long i, long j) { return v[static_cast<std::size_t>(i * n + j)]; };
        const bool closed_m = (flags & 1) != 0, closed_n = (flags & 32) != 0;
        for (long i = 0; i < m; ++i) {
            for (long j = 0; j < n; ++j) {
                if (j + 1 < n || (closed_n && n > 2)) line(at(i, j), at(i, (j + 1) % n), colour, ctx);
                if (i + 1 < m || (closed_m && m > 2)) line(at(i, j), at((i + 1) % m, j), colour, ctx);
            }
        }
    }

    // A subdivision mesh (MESH) at level 0: its vertices (after group 92),
    // then its faces (group 93, each a count and that many vertex numbers
    // from 0) and its edges (group 94, pairs of numbers); the edges are
    // drawn, or the faces' sides when the mesh lists no edges.
    void subdivision_mesh(const Groups& g, int colour, const Context& ctx) {
        enum class Part { Head, Vertices, Faces, Edges, Done } part = Part::Head;
        std::vector<Vec3> points;
        std::vector<long> face_list, edge_list;
        long wanted = 0;
        for (const auto& t : g.tags()) {
            double value = 0;
            if (!dxf::parse_double(t.value, value) || !std::isfinite(value)) continue;
            const long whole = static_cast<long>(value);
            if (t.code == 92 && part == Part::Head) {
                part = Part::Vertices;
                wanted = whole;
            } else if (t.code == 93 && part != Part::Done) {
                part = Part::Faces;
                wanted = whole;
            } else if (t.code == 94 && part != Part::Done) {
                part = Part::Edges;
                wanted = 2 * whole;
            } else if (t.code == 95) {
                part = Part::Done;
            } else if (part == Part::Vertices) {
                if (t.code == 10 && static_cast<long>(points.size()) < wanted) points.push_back({value, 0, 0});
                if (t.code == 20 && !points.empty()) points.back().y = value;
                if (t.code == 30 && !points.empty()) points.back().z = value;
            } else if (t.code == 90 && part == Part::Faces && static_cast<long>(face_list.size()) < wanted) {
                face_list.push_back(whole);
            } else if (t.code == 90 && part == Part::Edges && static_cast<long>(edge_list.size()) < wanted) {
                edge_list.push_back(whole);
            }
        }
        const long count = static_cast<long>(points.size());
        auto edge = [&](long a, long b) {
            if (a >= 0 && b >= 0 && a < count && b < count)
                line(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)], colour, ctx);
        };
        if (edge_list.size() >= 2) {
            for (std::size_t k = 0; k + 1 < edge_list.size(); k += 2) edge(edge_list[k], edge_list[k + 1]);
            return;
        }
        for (std::size_t k = 0; k < face_list.size();) {
            const long n = face_list[k];
            if (n < 2 || k + 1 + static_cast<std::size_t>(n) > face_list.size()) break;
            for (long s = 0; s < n; ++s)
                edge(face_list[k + 1 + static_cast<std::size_t>(s)],
                     face_list[k + 1 + static_cast<std::size_t>((s + 1) % n)]);
            k += 1 + static_cast<std::size_t>(n);
        }
    }

    void old_polyline(ObjectId id, const Groups& g, int colour, const Context& ctx) {
        const long flags = g.integer_or(70, 0);
        if (flags & 64) return polyface(id, colour, ctx);
        if (flags & 16) return polygon_mesh(id, g, colour, ctx);
        const bool is3d = (flags & 8) != 0;
        std::vector<Vec3> v;
        std::vector<double> bulge;
        for (ObjectId sub : db_.sub_entities(id)) {
            if (db_.type(sub) != "VERTEX") continue;
            Groups vg(db_.tags(sub));
            if (vg.integer_or(70, 0) & 16) continue;  // spline frame points are not part of the curve
            v.push_back(vg.point(10));
            bulge.push_back(vg.real_or(42, 0.0));
        }
        const bool closed = (flags & 1) != 0;
        if (is3d) {
            polyline(v, closed, colour, ctx);
        } else {
            const double elevation = g.real_or(30, 0.0);
            for (auto& p : v) p.z = elevation;
            polyline(bulged(ocs_frame(g.normal()), v, bulge, closed), false, colour, ctx);
        }
    }

    // What an MTEXT's box and text are drawn from, as its groups say.
    struct MTextLayout {
        std::string_view raw;                 // groups 3 then 1
        double height = 1.0;                  // 40
        double reference_width = 0;           // 41
        double spacing_factor = 1.0;          // 44
        Vec3 normal{0, 0, 1};                 // 210
        std::optional<Vec3> direction;        // 11
        double rotation_degrees = 0;          // 50, without a direction
        long attachment = 1;                  // 71
        Vec3 base;                            // 10
        std::string_view style = "STANDARD";  // 7
    };

    // An MTEXT's box: its lines as shown, wrapped at the reference width,
    // hung from the attachment point (group 71) along its own direction.
    void mtext_box(const Groups& all, int colour, const Context& ctx) {
        // Groups after an embedded object's marker (101) repeat the position
        // in other roles; the entity's own groups are the ones before it.
        const std::span<const dxf::Tag> all_tags = all.tags();
        const auto marker =
            std::find_if(all_tags.begin(), all_tags.end(), [](const dxf::Tag& t) { return t.code == 101; });
        const std::span<const dxf::Tag> own_tags = all_tags.first(static_cast<std::size_t>(marker - all_tags.begin()));
        const Groups g(own_tags);
        std::string raw;
        for (const auto& t : own_tags) {
            if (t.code == 3) raw += t.value;
        }
        raw += g.text(1).value_or("");
        MTextLayout m;
        m.raw = raw;
        m.height = g.real_or(40, 1.0);
        m.reference_width = g.real_or(41, 0.0);
        m.spacing_factor = g.real_or(44, 1.0);
        m.normal = g.normal();
        if (g.real(11)) {
            m.direction = g.point(11);
        } else {
            m.rotation_degrees = g.real_or(50, 0.0);
        }
        m.attachment = g.integer_or(71, 1);
        m.base = g.point(10);
        m.style = g.text(7).value_or("STANDARD");
        mtext_box(m, colour, ctx);
    }

    void mtext_box(const MTextLayout& m, int colour, const Context& ctx) {
        const double h = m.height;
        if (!(h > 0)) return;
        const double ref = m.reference_width;
        const std::size_t wrap = ref > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(ref / h)) : 0;
        const TextLines lines = text_lines(shown_text(m.raw, true), wrap);
        if (lines.longest() == 0) return;
        const double w = static_cast<double>(lines.longest()) * h;
        const double spacing = h * 5.0 / 3.0 * m.spacing_factor;
        const double th = h + spacing * static_cast<double>(lines.lengths.size() - 1);
        const Vec3 n = m.normal.unit();
        Vec3 xdir;
        if (m.direction) {
            xdir = *m.direction;
        } else {
            const double rot = m.rotation_degrees * kPi / 180.0;
            xdir = ocs_frame(n).to_world({std::cos(rot), std::sin(rot), 0}) - ocs_frame(n).origin;
        }
        if (xdir.length() == 0) xdir = {1, 0, 0};
        xdir = xdir.unit();
        const Vec3 ydir = n.cross(xdir).unit();
        // Attachment 1..9: top, middle, bottom rows of left, centre, right.
        const long attach = std::clamp(m.attachment, 1L, 9L);
        const double left = -w * static_cast<double>((attach - 1) % 3) / 2.0;
        const double top = th * static_cast<double>((attach - 1) / 3) / 2.0;
        const Vec3 base = m.base;
        auto at = [&](double x, double y) { return base + xdir * (left + x) + ydir * (top + y); };
        const std::size_t first = out_->vectors.size();
        polyline({at(0, 0), at(w, 0), at(w, -th), at(0, -th)}, true, colour, ctx);
        mark_text_area(first);
        // The text itself, where its style's font can be shown: the first
        // baseline one height below the top, each line on the column's side.
        const StyleInfo& style = style_info(m.style);
        if (!style.family) return;
        mark_text_box(first);
        WorldText t;
        t.lines = wrapped_lines(shown_text(m.raw, true, Stacks::Slashed), wrap);
        const long column = (attach - 1) % 3;
        t.anchor = column == 0 ? TextAnchor::Start : column == 1 ? TextAnchor::Middle : TextAnchor::End;
        t.origin = at(w * static_cast<double>(column) / 2.0, -h);
        t.x_axis = xdir * (h * style.width_factor);
        t.y_axis = ydir * h + xdir * (h * std::tan(style.oblique_degrees * kPi / 180.0));
        t.line_spacing = spacing / h;
        t.family = *style.family;
        t.colour = colour;
        add_text(std::move(t), ctx.xf, ctx.highlight);
    }

    void text_box(const Groups& g, int colour, const Context& ctx) {
        const double h = g.real_or(40, 1.0);
        const std::size_t chars = character_count(shown_text(g.text(1).value_or(""), false));
        if (chars == 0 || !(h > 0)) return;
        double w = static_cast<double>(chars) * h * g.real_or(41, 1.0);
        const Frame f = ocs_frame(g.normal());
        Vec3 base = g.point(10);
        double rot = g.real_or(50, 0.0) * kPi / 180.0;
        // Justified text hangs from its alignment point (group 11).
        const long hj = g.integer_or(72, 0);
        const long vj = g.integer_or(73, 0);
        double dx = 0, dy = 0;
        if ((hj != 0 || vj != 0) && g.real(11)) {
            const Vec3 align = g.point(11);
            if (hj == 3 || hj == 5) {
                // Aligned and fitted text runs from the first point to the second.
                rot = std::atan2(align.y - base.y, align.x - base.x);
                w = std::hypot(align.x - base.x, align.y - base.y);
            } else {
                base = align;
                dx = hj == 1 || hj == 4 ? -w / 2 : hj == 2 ? -w : 0;
                dy = hj == 4 || vj == 2 ? -h / 2 : vj == 3 ? -h : 0;
            }
        }
        const double c = std::cos(rot), sn = std::sin(rot);
        auto at = [&](double x, double y) {
            x += dx;
            y += dy;
            return f.to_world({base.x + x * c - y * sn, base.y + x * sn + y * c, base.z});
        };
        const std::size_t first = out_->vectors.size();
        polyline({at(0, 0), at(w, 0), at(w, h), at(0, h)}, true, colour, ctx);
        mark_text_area(first);
        // The text itself, where its style's font can be shown, standing on
        // the box's baseline at the point its justification names; its own
        // width factor and obliquing angle, else its style's.
        const StyleInfo& style = style_info(g.text(7).value_or("STANDARD"));
        if (!style.family) return;
        mark_text_box(first);
        WorldText t;
        t.lines = {shown_text(g.text(1).value_or(""), false, Stacks::Slashed)};
        const double width_factor = g.real(41).value_or(style.width_factor);
        const double oblique = g.real(51).value_or(style.oblique_degrees) * kPi / 180.0;
        const Vec3 along = f.vector_to_world({c, sn, 0});
        const Vec3 up = f.vector_to_world({-sn, c, 0});
        t.x_axis = along * (h * width_factor);
        t.y_axis = up * h + along * (h * std::tan(oblique));
        const bool justified = (hj != 0 || vj != 0) && g.real(11);
        if (justified && (hj == 3 || hj == 5) && h * width_factor != 0) t.fit_length = w / (h * width_factor);
        if (justified && (hj == 1 || hj == 4)) {
            t.anchor = TextAnchor::Middle;
            t.origin = at(w / 2, 0);
        } else if (justified && hj == 2) {
            t.anchor = TextAnchor::End;
            t.origin = at(w, 0);
        } else {
            t.origin = at(0, 0);
        }
        t.family = *style.family;
        t.colour = colour;
        add_text(std::move(t), ctx.xf, ctx.highlight);
    }

    void spline(const Groups& g, int colour, const Context& ctx) {
        std::vector<Vec3> control, fit;
        std::vector<double> knots, weights;
        for (const auto& t : g.tags()) {
            double v = 0;
            if (!dxf::parse_double(t.value, v) || !std::isfinite(v)) continue;
            switch (t.code) {
                case 10: control.push_back({v, 0, 0}); break;
                case 20:
                    if (!control.empty()) control.back().y = v;
                    break;
                case 30:
                    if (!control.empty()) control.back().z = v;
                    break;
                case 11: fit.push_back({v, 0, 0}); break;
                case 21:
                    if (!fit.empty()) fit.back().y = v;
                    break;
                case 31:
                    if (!fit.empty()) fit.back().z = v;
                    break;
                case 40: knots.push_back(v); break;
                case 41: weights.push_back(v); break;
                default: break;
            }
        }
        const bool closed = (g.integer_or(70, 0) & 1) != 0;
        if (control.size() >= 2) {
            const int degree = static_cast<int>(g.integer_or(71, 3));
            polyline(sample_bspline(degree, std::move(knots), control, weights), false, colour, ctx);
        } else {
            // Only fit points: the curve passes through them.
            polyline(fit, closed, colour, ctx);
        }
    }

    void hatch(const dxf::TagList& tags, const Groups& g, int colour, const Context& ctx) {
        const HatchBoundary b = hatch_boundary(tags);
        if (b.rings.empty()) return;
        const Frame f = ocs_frame(g.normal());
        if (b.solid) {
            WorldFill area;
            area.colour = colour;
            area.highlight = ctx.highlight;
            for (const auto& ring : b.rings) {
                std::vector<Vec3> pts;
                for (const Vec3& p : ring) pts.push_back(ctx.xf.apply(f.to_world(p)));
                if (area.points.empty())
                    area.points = std::move(pts);
                else
                    area.other_rings.push_back(std::move(pts));
            }
            fill(std::move(area));
            return;
        }
        for (const auto& ring : b.rings) {
            std::vector<Vec3> pts;
            for (const Vec3& p : ring) pts.push_back(f.to_world(p));
            polyline(pts, true, colour, ctx);
        }
        for (const auto& [from, to] : pattern_strokes(b)) line(f.to_world(from), f.to_world(to), colour, ctx);
    }

    void insert(ObjectId id, const Groups& g, int colour, std::string_view layer, const Context& ctx) {
        if (!placed_block(g, colour, layer, ctx)) return;
        for (ObjectId sub : db_.sub_entities(id)) {
            if (db_.type(sub) == "ATTRIB") entity(sub, ctx);
        }
    }

    // A block reference's block at each of its places; false when it
    // shows none (nested too deep, or no such block).
    bool placed_block(const Groups& g, int colour, std::string_view layer, const Context& ctx) {
        if (ctx.depth >= kMaxBlockDepth) return false;
        const std::string_view name = g.text_or(2, "");
        const DbBlock* block = db_.find_block(name);
        if (read_ != nullptr) note_read(&read_->blocks, name, read_block_info(db_, name));
        if (block == nullptr) return false;
        const Vec3 base = Groups(db_.tags(block->begin)).point(10);
        const double sx = g.real_or(41, 1.0), sy = g.real_or(42, 1.0), sz = g.real_or(43, 1.0);
        const double rot = g.real_or(50, 0.0) * kPi / 180.0;
        const long cols = std::clamp(g.integer_or(70, 1), 1L, static_cast<long>(kMaxArrayCopies));
        const long rows = std::clamp(g.integer_or(71, 1), 1L, kMaxArrayCopies / cols);
        const double dc = g.real_or(44, 0.0), dr = g.real_or(45, 0.0);
        const Frame f = ocs_frame(g.normal());
        const Vec3 ins = g.point(10);
        for (long r = 0; r < rows && !full(); ++r) {
            for (long c = 0; c < cols && !full(); ++c) {
                // Block point p -> OCS: ins + R(rot) * (S * (p - base) + cell offset) -> WCS.
                const double ox = c * dc, oy = r * dr;
                const double cr = std::cos(rot), sr = std::sin(rot);
                Affine local;
                local.m[0][0] = cr * sx;
                local.m[0][1] = -sr * sy;
                local.m[0][2] = 0;
                local.m[1][0] = sr * sx;
                local.m[1][1] = cr * sy;
                local.m[1][2] = 0;
                local.m[2][0] = 0;
                local.m[2][1] = 0;
                local.m[2][2] = sz;
                const Vec3 shift{cr * ox - sr * oy, sr * ox + cr * oy, 0};
                local.t = Vec3{ins.x, ins.y, ins.z} + shift -
                          Vec3{local.m[0][0] * base.x + local.m[0][1] * base.y,
                               local.m[1][0] * base.x + local.m[1][1] * base.y, sz * base.z};
                Affine ocs;
                ocs.m[0][0] = f.x_axis.x;
                ocs.m[0][1] = f.y_axis.x;
                ocs.m[0][2] = f.z_axis.x;
                ocs.m[1][0] = f.x_axis.y;
                ocs.m[1][1] = f.y_axis.y;
                ocs.m[1][2] = f.z_axis.y;
                ocs.m[2][0] = f.x_axis.z;
                ocs.m[2][1] = f.y_axis.z;
                ocs.m[2][2] = f.z_axis.z;
                place(block_picture(*block, colour, layer, ctx.depth + 1), ctx.xf.after(ocs.after(local)),
                      ctx.highlight);
            }
        }
        return true;
    }

    // A colour of a multileader's part, as its file keeps it: the top byte
    // says by block (0xC1) or a colour number (0xC3, the number in the low
    // byte); anything else shows in the entity's own colour.
    static int part_colour(std::optional<long> raw, int colour, const Context& ctx) {
        if (!raw) return colour;
        const unsigned long bits = static_cast<unsigned long>(*raw) & 0xFFFFFFFFUL;
        if ((bits >> 24) == 0xC1) return ctx.byblock_colour;
        if ((bits >> 24) == 0xC3 && (bits & 0xFF) >= 1 && (bits & 0xFF) <= 255) return static_cast<int>(bits & 0xFF);
        return colour;
    }

    // A closed, filled arrowhead with its tip at `tip`, pointing along `along`.
    void arrowhead(const Vec3& tip, const Vec3& along, double size, int colour, const Context& ctx) {
        const Vec3 u = along.unit();
        if (!(size > 0) || !std::isfinite(size) || !(u.length() > 0)) return;
        Vec3 side = Vec3{0, 0, 1}.cross(u).unit();
        if (!(side.length() > 0)) side = Vec3{1, 0, 0};
        const Vec3 back = tip - u * size;
        WorldFill head;
        for (const Vec3& p : {tip, back + side * (size / 6), back - side * (size / 6)})
            head.points.push_back(ctx.xf.apply(p));
        head.colour = colour;
        head.highlight = ctx.highlight;
        fill(std::move(head));
    }

    // A multileader: its context data (from "300 CONTEXT_DATA{" to "301 }")
    // holds the content (text or block) and the leaders, each leader its
    // lines ("304 LEADER_LINE{" ... "305 }"), the point they end at and the
    // dogleg from there; the groups after the context say how the lines,
    // text and block are shown.
    void multileader(ObjectId id, const Groups& g, int colour, std::string_view layer, const Context& ctx) {
        struct Branch {
            std::optional<Vec3> last;
            Vec3 dogleg;
            double dogleg_length = 0.0;
            bool has_dogleg = false;
            std::vector<std::vector<Vec3>> lines;
        };
        enum class Scope { Entity, Context, Branch, Line, After } scope = Scope::Entity;
        std::map<int, Vec3> points;  // the context's own points, by the code of x
        std::map<int, double> reals;
        std::map<int, long> ints;  // the context's, then (After) the entity's
        std::map<int, long> after;
        std::optional<std::string> text;
        std::string block_handle;
        std::vector<Branch> branches;
        auto coordinate = [](Vec3& p, int axis, double v) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; };
        for (const auto& t : g.tags()) {
            if (t.code == 300 && t.value == "CONTEXT_DATA{") {
                scope = Scope::Context;
                continue;
            }
            if (scope == Scope::Entity) continue;
            if (t.code == 301) {
                scope = Scope::After;
                continue;
            }
            if (t.code == 302 && scope == Scope::Context) {
                scope = Scope::Branch;
                branches.emplace_back();
                continue;
            }
            if (t.code == 303 && scope == Scope::Branch) {
                scope = Scope::Context;
                continue;
            }
            if (t.code == 304 && t.value == "LEADER_LINE{" && scope == Scope::Branch) {
                scope = Scope::Line;
                branches.back().lines.emplace_back();
                continue;
            }
            if (t.code == 305 && scope == Scope::Line) {
                scope = Scope::Branch;
                continue;
            }
            double v = 0;
            const bool number = dxf::parse_double(t.value, v) && std::isfinite(v);
            const int axis = t.code >= 10 && t.code < 40 ? (t.code - 10) / 10 : -1;
            const int x_code = t.code - 10 * axis;
            if (scope == Scope::Line) {
                auto& line_points = branches.back().lines.back();
                if (number && t.code == 10)
                    line_points.push_back({v, 0, 0});
                else if (number && (t.code == 20 || t.code == 30) && !line_points.empty())
                    coordinate(line_points.back(), axis, v);
            } else if (scope == Scope::Branch) {
                Branch& b = branches.back();
                if (number && x_code == 10) {
                    if (!b.last) b.last = Vec3{};
                    coordinate(*b.last, axis, v);
                } else if (number && x_code == 11) {
                    coordinate(b.dogleg, axis, v);
                } else if (number && t.code == 40) {
                    b.dogleg_length = v;
                } else if (number && t.code == 291) {
                    b.has_dogleg = v != 0;
                }
            } else if (scope == Scope::Context) {
                if (t.code == 304 && ints[290] == 1 && !text)
                    text = t.value;
                else if (t.code == 341)
                    block_handle = t.value;
                else if (number && axis >= 0 && x_code >= 10 && x_code <= 16)
                    coordinate(points[x_code], axis, v);
                else if (number && ((t.code >= 40 && t.code < 60) || (t.code >= 140 && t.code < 150)))
                    reals[t.code] = v;
                else if (number)
                    ints[t.code] = static_cast<long>(v);
            } else if (number) {
                after.try_emplace(t.code, static_cast<long>(v));
            }
        }
        auto entity_int = [&](int code) -> std::optional<long> {
            if (auto it = after.find(code); it != after.end()) return it->second;
            return std::nullopt;
        };
        // Leader lines, unless their type (170) is 0, invisible.
        if (entity_int(170).value_or(1) != 0) {
            const int line_colour = part_colour(entity_int(91), colour, ctx);
            double arrow = reals.count(140) ? reals[140] : 0.0;
            const bool dogleg_on = entity_int(291).value_or(1) != 0;
            for (const Branch& b : branches) {
                for (std::vector<Vec3> pts : b.lines) {
                    if (b.last) pts.push_back(*b.last);
                    polyline(pts, false, line_colour, ctx);
                    if (pts.size() >= 2) arrowhead(pts[0], pts[0] - pts[1], arrow, line_colour, ctx);
                }
                if (b.last && b.has_dogleg && dogleg_on && b.dogleg_length > 0)
                    line(*b.last, *b.last + b.dogleg.unit() * b.dogleg_length, line_colour, ctx);
            }
        }
        // The content: a text as an MTEXT would show, or a block as an
        // INSERT would.
        if (text && reals.count(41)) {
            dxf::TagList mtext{{0, "MTEXT"},
                               {1, *text},
                               {40, dxf::format_double(reals[41])},
                               {71, std::to_string(ints.count(171) ? ints[171] : 1)}};
            auto put = [&](int code, const Vec3& p) {
                for (int k = 0; k < 3; ++k)
                    mtext.push_back({code + 10 * k, dxf::format_double(p[static_cast<std::size_t>(k)])});
            };
            put(10, points[12]);
            if (points.count(13)) put(11, points[13]);
            if (points.count(11)) put(210, points[11]);
            if (reals.count(43)) mtext.push_back({41, dxf::format_double(reals[43])});
            if (reals.count(45)) mtext.push_back({44, dxf::format_double(reals[45])});
            mtext_box(Groups(mtext), part_colour(entity_int(92), colour, ctx), ctx);
        }
        if (!block_handle.empty() && ints[296] == 1) {
            const ObjectId record = db_.find_by_handle(block_handle);
            if (record == 0) return;
            const Vec3 scale = points.count(16) ? points[16] : Vec3{1, 1, 1};
            dxf::TagList insert_tags{{0, "INSERT"},
                                     {2, db_.record_name(record)},
                                     {41, dxf::format_double(scale.x)},
                                     {42, dxf::format_double(scale.y)},
                                     {43, dxf::format_double(scale.z)},
                                     {50, dxf::format_double(reals[46] * 180.0 / kPi)}};
            for (int k = 0; k < 3; ++k)
                insert_tags.push_back({10 + 10 * k, dxf::format_double(points[15][static_cast<std::size_t>(k)])});
            insert(id, Groups(insert_tags), part_colour(entity_int(93), colour, ctx), layer, ctx);
        }
    }

    // A dimension's picture still waiting for its block, drawn shape by
    // shape as block_contents draws the entities the block will hold for
    // them; false when none waits.
    bool waiting_picture(ObjectId begin, const Context& ctx) {
        // Room for a vector or so per shape at once rather than grown step by step.
        if (const std::shared_ptr<const LaterContents> later = db_.waiting_later(begin)) {
            std::vector<WorldVector>& vectors = out_->vectors;
            if (const std::size_t wanted = vectors.size() + later->size(); wanted > vectors.capacity())
                vectors.reserve(std::max(wanted, 2 * vectors.capacity()));
        }
        return waiting_picture_shapes(db_, begin, [&](const PictureShape& shape) {
            if (!full()) picture_shape(shape, ctx);
        });
    }

    // A number of a shape as its entity's group reads back: a zero of
    // either sign is written as zero.
    static double read_back(double v) { return v == 0.0 ? 0.0 : v; }
    static Vec3 read_back(const Vec3& p) { return {read_back(p.x), read_back(p.y), read_back(p.z)}; }

    // Whether every number a shape's entity holds is written as one (a
    // value that is not is left out when read back).
    static bool all_finite(const PictureShape& shape) {
        for (const Vec3& p : shape.points) {
            if (!p.finite()) return false;
        }
        return std::all_of(shape.values.begin(), shape.values.end(), [](double v) { return std::isfinite(v); });
    }

    // One shape as Painter::entity draws its entity (shape_groups): on
    // layer 0 (DEFPOINTS for a point), with its colour or by layer, no
    // normal. Lines, solids, arcs, points and multiline texts are drawn from
    // the numbers; the rest, and shapes with a number that does not read
    // back, from the shape's groups.
    void picture_shape(const PictureShape& shape, const Context& ctx) {
        using Kind = PictureShape::Kind;
        std::string_view layer;
        const long group_62 = shape.colour >= 0 && shape.colour < 256 ? shape.colour : 256;
        const auto colour_opt = shown_colour(shape.kind == Kind::Point ? "DEFPOINTS" : "0", group_62, ctx, layer);
        if (!colour_opt) return;
        const int colour = *colour_opt;
        const auto& p = shape.points;
        const auto& v = shape.values;
        if (!all_finite(shape) || shape.kind == Kind::Insert || shape.kind == Kind::Text) {
            const dxf::TagList tags = shape_groups(shape);
            const Groups g(tags);
            if (shape.kind == Kind::Insert) {
                placed_block(g, colour, layer, ctx);
            } else if (shape.kind == Kind::Text) {
                text_box(g, colour, ctx);
            } else if (shape.kind == Kind::MText) {
                mtext_box(g, colour, ctx);
            } else {
                drawn_from_groups(shape.kind, g, colour, ctx);
            }
            return;
        }
        switch (shape.kind) {
            case Kind::Line: line(read_back(p[0]), read_back(p[1]), colour, ctx); break;
            case Kind::Point: line(read_back(p[0]), read_back(p[0]), colour, ctx); break;
            case Kind::Solid: {
                WorldFill fill;
                fill.points.reserve(4);
                for (std::size_t corner : {0, 1, 3, 2})
                    fill.points.push_back(ctx.xf.apply(plain_frame_.to_world(read_back(p[corner]))));
                fill.colour = colour;
                fill.highlight = ctx.highlight;
                this->fill(std::move(fill));
                break;
            }
            case Kind::MText: {
                // The groups shape_groups gives it: 10, 40, 71 (5), 1 and 11.
                MTextLayout m;
                m.raw = shape.text;
                m.height = read_back(v[0]);
                m.direction = read_back(p[1]);
                m.attachment = 5;
                m.base = read_back(p[0]);
                mtext_box(m, colour, ctx);
                break;
            }
            case Kind::Arc: {
                const double r = read_back(v[0]);
                if (r <= 0) return;
                std::vector<Vec3> pts;
                arc_points(plain_frame_, read_back(p[0]), r, read_back(v[1]) * kPi / 180.0,
                           read_back(v[2]) * kPi / 180.0, pts);
                polyline(pts, false, colour, ctx);
                break;
            }
            default: break;
        }
    }

    // A line, solid, arc or point drawn from its groups.
    void drawn_from_groups(PictureShape::Kind kind, const Groups& g, int colour, const Context& ctx) {
        using Kind = PictureShape::Kind;
        if (kind == Kind::Line) {
            line(g.point(10), g.point(11), colour, ctx);
        } else if (kind == Kind::Point) {
            line(g.point(10), g.point(10), colour, ctx);
        } else if (kind == Kind::Solid) {
            solid(g, colour, ctx);
        } else if (kind == Kind::Arc) {
            arc(g, false, colour, ctx);
        }
    }

    void solid(const Groups& g, int colour, const Context& ctx) {
        const Frame f = ocs_frame(g.normal());
        WorldFill fill;
        // Corners 1, 2, 4, 3: the third and fourth points are stored crosswise;
        // a coordinate left out is the third point's.
        const Vec3 third = g.point(12);
        fill.points.reserve(4);
        for (int code : {10, 11, 13, 12}) fill.points.push_back(ctx.xf.apply(f.to_world(g.point(code, third))));
        fill.colour = colour;
        fill.highlight = ctx.highlight;
        this->fill(std::move(fill));
    }

    void arc(const Groups& g, bool circle, int colour, const Context& ctx) {
        const double r = g.real_or(40, 0.0);
        if (r <= 0) return;
        std::vector<Vec3> pts;
        const double a0 = circle ? 0.0 : g.real_or(50, 0.0) * kPi / 180.0;
        const double a1 = circle ? 2 * kPi : g.real_or(51, 360.0) * kPi / 180.0;
        arc_points(ocs_frame(g.normal()), g.point(10), r, a0, a1, pts);
        polyline(pts, false, colour, ctx);
    }

    void block_contents(const DbBlock& block, const Context& ctx) {
        for (ObjectId sub : block.contents) {
            if (full()) return;
            const dxf::TagList& sub_tags = db_.tags(sub);
            const std::string_view type = sub_tags.empty() ? std::string_view{} : sub_tags[0].value.view();
            if (is_sub_entity_type(type) || type == "ATTDEF") continue;
            entity(sub, ctx);
        }
    }

    const Database& db_;
    const Frame plain_frame_ = ocs_frame({0, 0, 1});  // an entity's own system without group 210
    WorldPicture* out_;
    SettingsRead* read_ = nullptr;
    std::size_t total_ = 0;
    bool took_block_picture_ = false;
    std::map<std::tuple<ObjectId, int, std::string, int>, WorldPicture> block_cache_;
    LayerMap layers_;
    LayerMap::const_iterator recent_layers_[2] = {layers_.end(), layers_.end()};  // the last two looked up
    std::map<std::string, StyleInfo, std::less<>> styles_;
};

void Painter::entity(ObjectId id, const Context& ctx) {
    if (db_.erased(id)) return;
    const dxf::TagList& tags = db_.tags(id);
    const Groups g(tags);
    const std::string_view type = tags.empty() ? std::string_view{} : tags[0].value.view();
    std::string_view layer;
    const auto colour_opt = colour_of(g, ctx, layer);
    if (!colour_opt) return;
    const int colour = *colour_opt;
    if (type == "LINE") {
        line(g.point(10), g.point(11), colour, ctx);
    } else if (type == "CIRCLE" || type == "ARC") {
        arc(g, type == "CIRCLE", colour, ctx);
    } else if (type == "ELLIPSE") {
        const Vec3 c = g.point(10);
        const Vec3 major = g.point(11);
        const Vec3 minor = g.normal().unit().cross(major) * g.real_or(40, 1.0);
        const double p0 = within_turn(g.real_or(41, 0.0));
        const double sweep = ccw_sweep(g.real_or(41, 0.0), g.real_or(42, 2 * kPi));
        const int n = std::max(2, static_cast<int>(std::ceil(sweep / (2 * kPi) * kCircleSegments)));
        std::vector<Vec3> pts;
        for (int i = 0; i <= n; ++i) {
            const double p = p0 + sweep * i / n;
            pts.push_back(c + major * std::cos(p) + minor * std::sin(p));
        }
        polyline(pts, false, colour, ctx);
    } else if (type == "LWPOLYLINE") {
        lwpolyline(g, colour, ctx);
    } else if (type == "POLYLINE") {
        old_polyline(id, g, colour, ctx);
    } else if (type == "INSERT") {
        insert(id, g, colour, layer, ctx);
    } else if (type == "DIMENSION") {
        // A dimension shows as its block, whose entities are in world coordinates.
        // A picture still waiting for the block is drawn as the block will
        // hold it, and the block stays as it is.
        if (ctx.depth >= kMaxBlockDepth) return;
        const std::string_view name = g.text_or(2, "");
        const ObjectId begin = db_.block_begin_named(name);
        note_read(read_ == nullptr ? nullptr : &read_->dimension_blocks, name, begin);
        if (begin == 0) return;
        Context inner = ctx;
        inner.byblock_colour = colour;
        inner.block_layer = std::string(layer);
        inner.depth = ctx.depth + 1;
        if (waiting_picture(begin, inner)) return;
        if (const DbBlock* block = db_.block_of(begin)) block_contents(*block, inner);
    } else if (type == "TEXT" || type == "ATTRIB") {
        if (type == "ATTRIB" && (g.integer_or(70, 0) & 1)) return;  // invisible attribute
        text_box(g, colour, ctx);
    } else if (type == "MTEXT") {
        mtext_box(g, colour, ctx);
    } else if (type == "HATCH") {
        hatch(tags, g, colour, ctx);
    } else if (type == "SOLID" || type == "TRACE") {
        solid(g, colour, ctx);
    } else if (type == "3DFACE") {
        polyline({g.point(10), g.point(11), g.point(12), g.point(13, g.point(12))}, true, colour, ctx);
    } else if (type == "POINT") {
        line(g.point(10), g.point(10), colour, ctx);
    } else if (type == "SPLINE") {
        spline(g, colour, ctx);
    } else if (type == "XLINE" || type == "RAY") {
        ray(g.point(10), g.point(11), type == "XLINE", colour, ctx);
    } else if (type == "MESH") {
        subdivision_mesh(g, colour, ctx);
    } else if (type == "MULTILEADER" || type == "MLEADER") {
        multileader(id, g, colour, layer, ctx);
    } else if (type == "LEADER") {
        const int code = 10;
        std::vector<Vec3> pts;
        for (std::size_t i = 0; i < g.tags().size(); ++i) {
            const auto& t = g.tags()[i];
            double v = 0;
            if (t.code == code && dxf::parse_double(t.value, v))
                pts.push_back({v, 0, 0});
            else if (t.code == code + 10 && !pts.empty() && dxf::parse_double(t.value, v))
                pts.back().y = v;
            else if (t.code == code + 20 && !pts.empty() && dxf::parse_double(t.value, v))
                pts.back().z = v;
        }
        polyline(pts, false, colour, ctx);
    }
}

std::uint64_t paint_count = 0;

}  // namespace

std::uint64_t drawings_painted() { return paint_count; }

namespace {

// Whether a top-level entity is left out of the drawing's picture.
bool left_out(const Database& db, ObjectId id, bool paper_space) {
    if (db.erased(id) || db.in_paper_space(id) != paper_space) return true;
    const std::string_view type = db.tags(id)[0].value.view();
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB" || type == "VIEWPORT";
}

// An entity's part of the picture as it was last drawn, with what it was
// drawn from: the entity's own change, the drawing's settings (layers,
// styles, header) and the blocks it shows.
struct EntityPiece {
    std::uint64_t version = 0;  // see PicturePart
    std::uint64_t changed_at = 0;
    std::uint64_t settings_at = 0;
    std::uint64_t blocks_at = 0;
    bool highlight = false;
    std::size_t counted = 0;  // the primitives the painter counted for it
    WorldPicture picture;
    // What the entity's groups said of the blocks it shows when it was
    // drawn; they hold while its own change and the settings stand (a block
    // made, removed or renamed changes the settings): the BLOCK of a
    // dimension's block (0 for none), and whether a dimension stands in it.
    ObjectId block_begin = 0;
    bool nested_dimensions = false;
    // For an entity whose part is drawn in one colour from its groups
    // alone: those groups but its layer and colour (see shape_key). While
    // they read the same, a change of the entity's layer or colour only
    // changes the colour its part is drawn in.
    std::string shape_key;
};

// The parts kept from the last pictures of one drawing, per space. The
// host draws on one thread.
struct KeptPieces {
    const Database* db = nullptr;
    std::uint32_t serial = 0;
    KeptById<EntityPiece> spaces[2];
    // The settings the kept pieces were drawn from (EntityPiece::settings_at):
    // the drawing's settings_changed_at when the first of them was drawn.
    // A later change of the settings that leaves what the painter read of
    // them as it was leaves them standing.
    std::uint64_t settings_at = 0;
    std::uint64_t settings_checked_at = 0;  // the drawing's settings_changed_at last looked at
    SettingsRead read;
    // The sizes of the last picture of each space: the next one is made
    // with room for as much, not grown step by step.
    std::size_t last_vectors[2] = {0, 0};
    std::size_t last_texts[2] = {0, 0};
    // The parts of the last picture drawn for it alone.
    std::deque<WorldPicture> scratch;
};

// The version of the next part drawn.
std::uint64_t last_part_version = 0;

KeptPieces& kept_pieces() {
    static KeptPieces kept;
    return kept;
}

// The settings the kept pieces stand on: moved on (and what was read of
// them forgotten) only when something the painter read of them reads
// otherwise now.
std::uint64_t kept_settings_at(const Database& db, KeptPieces& kept) {
    const std::uint64_t now = db.settings_changed_at();
    if (now == kept.settings_checked_at) return kept.settings_at;
    kept.settings_checked_at = now;
    if (!kept.read.read_the_same(db)) {
        kept.settings_at = now;
        kept.read.clear();
    }
    return kept.settings_at;
}

// Entities whose picture depends on other entities in ways the stamps do
// not follow (sub-entities, blocks named by handle) are drawn every time.
bool keepable(std::string_view type) {
    return !is_complex_head_type(type) && type != "MULTILEADER" && type != "MLEADER";
}

// The latest change to the block an entity shows and to the blocks of the
// entities inside it that show one (a change to an entity of a block
// stamps the block): of dimensions only, or of block references too;
// nullopt when that cannot be told (nested too deep).
// The entity type and the block name (group 2) of an entity's groups.
std::pair<std::string_view, std::string_view> type_and_block(const dxf::TagList& tags) {
    if (tags.empty()) return {};
    const dxf::Tag* name = dxf::first_tag(tags, 2);
    return {tags[0].value.view(), name == nullptr ? std::string_view{} : name->value.view()};
}

// Each entity of a block as its type and the block it names: the entities
// of a dimension's picture still waiting for the block as the block will
// hold them, without putting them in. False to stop.
bool each_block_entity(const Database& db, ObjectId begin,
                       const std::function<bool(std::string_view type, std::string_view block)>& take) {
    // Waiting contents tell their entities' types without being written
    // out: only a block reference among them needs its shape for the block
    // it names. Held while they are handed on: what `take` does may put in
    // other blocks' contents.
    if (const std::shared_ptr<const LaterContents> later = db.waiting_later(begin)) {
        const std::size_t count = later->size();
        bool references = false;
        for (std::size_t i = 0; i < count && !references; ++i) references = later->type(i) == "INSERT";
        if (!references) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!take(later->type(i), {})) return false;
            }
            return true;
        }
    }
    bool going = true;
    const bool waiting = waiting_picture_shapes(db, begin, [&](const PictureShape& shape) {
        if (going) going = take(shape_type(shape.kind), shape.kind == PictureShape::Kind::Insert ? shape.text : "");
    });
    if (waiting) return going;
    const DbBlock* block = db.block_of(begin);
    if (block == nullptr) return true;
    for (ObjectId sub : block->contents) {
        const auto [type, name] = type_and_block(db.tags(sub));
        if (!take(type, name)) return false;
    }
    return true;
}

// Whether a block's contents wait as a picture that shows no other block:
// no block reference and no dimension among its entities.
bool waiting_without_blocks(const Database& db, ObjectId begin) {
    const std::shared_ptr<const LaterContents> later = db.waiting_later(begin);
    if (later == nullptr) return false;
    const std::size_t count = later->size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view type = later->type(i);
        if (type == "INSERT" || type == "DIMENSION") return false;
    }
    return true;
}

std::optional<std::uint64_t> blocks_changed_at(const Database& db, std::string_view type, std::string_view name,
                                               int depth, bool references) {
    if (type != "DIMENSION" && !(references && type == "INSERT")) return 0;
    if (depth >= kMaxBlockDepth) return std::nullopt;
    const ObjectId begin = db.block_begin_named(name);
    if (begin == 0) return 0;  // a block made later changes the settings
    // Entities that show no block add no change of their own.
    if (waiting_without_blocks(db, begin)) return db.changed_at(begin);
    std::uint64_t at = 0;
    const bool told = each_block_entity(db, begin, [&](std::string_view sub_type, std::string_view sub_block) {
        const auto inner = blocks_changed_at(db, sub_type, sub_block, depth + 1, references);
        if (inner) at = std::max(at, *inner);
        return inner.has_value();
    });
    // Read once the block's waiting group lists, if any, are in.
    if (!told) return std::nullopt;
    return std::max(at, db.changed_at(begin));
}

std::optional<std::uint64_t> blocks_changed_at(const Database& db, const dxf::TagList& tags, int depth,
                                               bool references) {
    const auto [type, name] = type_and_block(tags);
    return blocks_changed_at(db, type, name, depth, references);
}

// The blocks blocks_changed_at reads for a dimension or block reference, to
// the same depth.
void collect_shown_blocks(const Database& db, std::string_view type, std::string_view name, int depth,
                          std::vector<ObjectId>& out) {
    if (type != "DIMENSION" && type != "INSERT") return;
    if (depth >= kMaxBlockDepth) return;
    const ObjectId begin = db.block_begin_named(name);
    if (begin == 0) return;
    if (std::find(out.begin(), out.end(), begin) != out.end()) return;
    out.push_back(begin);
    each_block_entity(db, begin, [&](std::string_view sub_type, std::string_view sub_block) {
        collect_shown_blocks(db, sub_type, sub_block, depth + 1, out);
        return true;
    });
}

// The latest change to the block a dimension shows and to the blocks of the
// dimensions inside it.
std::optional<std::uint64_t> shown_blocks_changed_at(const Database& db, const dxf::TagList& tags, int depth) {
    return blocks_changed_at(db, tags, depth, false);
}

// The shown block of a dimension's groups and whether a dimension stands in it.
void note_shown_block(const Database& db, const dxf::TagList& tags, EntityPiece& piece) {
    const auto [type, name] = type_and_block(tags);
    if (type != "DIMENSION") return;
    const ObjectId begin = db.block_begin_named(name);
    if (begin == 0) return;
    piece.block_begin = begin;
    if (waiting_without_blocks(db, begin)) return;  // no dimension stands in it
    each_block_entity(db, begin, [&piece](std::string_view sub_type, std::string_view) {
        piece.nested_dimensions = sub_type == "DIMENSION";
        return !piece.nested_dimensions;
    });
}

// The latest change to the blocks a kept piece's entity shows, told from
// what the piece noted while the entity and the settings stand as they were.
std::optional<std::uint64_t> kept_blocks_changed_at(const Database& db, ObjectId id, const EntityPiece& piece) {
    if (piece.nested_dimensions) return shown_blocks_changed_at(db, db.tags(id), 0);
    return piece.block_begin == 0 ? 0 : db.changed_at(piece.block_begin);
}

// Entities drawn from their own groups alone, every vector, fill, line
// without end and text of them in the entity's shown colour: the layer
// (group 8) and colour (group 62) give that colour and nothing else of
// the part.
bool drawn_in_one_colour(std::string_view type) {
    static constexpr std::string_view kTypes[] = {"LINE",   "CIRCLE", "ARC",   "ELLIPSE", "LWPOLYLINE",
                                                  "SPLINE", "POINT",  "SOLID", "TRACE",   "3DFACE",
                                                  "XLINE",  "RAY",    "TEXT",  "MTEXT"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool shapes_the_part(int code) { return code != 8 && code != 62; }

// An entity's groups but its layer and colour, each as its code, its
// value's length and its value.
void append_key_group(std::string& key, int code, std::string_view value) {
    const auto size = static_cast<std::uint32_t>(value.size());
    key.append(reinterpret_cast<const char*>(&code), sizeof code);
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(value);
}

std::string shape_key(const dxf::TagList& tags) {
    std::size_t length = 0;
    for (const dxf::Tag& t : tags) {
        if (shapes_the_part(t.code)) length += 2 * sizeof(std::uint32_t) + t.value.size();
    }
    std::string key;
    key.reserve(length);
    for (const dxf::Tag& t : tags) {
        if (shapes_the_part(t.code)) append_key_group(key, t.code, t.value.view());
    }
    return key;
}

// Whether the groups read as the key says, their layer and colour aside.
bool same_shape(const dxf::TagList& tags, std::string_view key) {
    constexpr std::size_t kHead = sizeof(int) + sizeof(std::uint32_t);
    for (const dxf::Tag& t : tags) {
        if (!shapes_the_part(t.code)) continue;
        const std::string_view value = t.value.view();
        if (key.size() < kHead + value.size()) return false;
        int code = 0;
        std::uint32_t size = 0;
        std::memcpy(&code, key.data(), sizeof code);
        std::memcpy(&size, key.data() + sizeof code, sizeof size);
        if (code != t.code || size != value.size() || key.substr(kHead, size) != value) return false;
        key.remove_prefix(kHead + size);
    }
    return key.empty();
}

void recolour(WorldPicture& picture, int colour) {
    for (WorldVector& v : picture.vectors) v.colour = colour;
    for (WorldFill& f : picture.fills) f.colour = colour;
    for (WorldRay& r : picture.rays) r.colour = colour;
    for (WorldText& t : picture.texts) t.colour = colour;
}

void append(WorldPicture& out, const WorldPicture& part) {
    out.vectors.insert(out.vectors.end(), part.vectors.begin(), part.vectors.end());
    out.fills.insert(out.fills.end(), part.fills.begin(), part.fills.end());
    out.rays.insert(out.rays.end(), part.rays.begin(), part.rays.end());
    out.texts.insert(out.texts.end(), part.texts.begin(), part.texts.end());
}

}  // namespace

namespace {

// The entity's look set into the context; false when it is hidden.
bool looked_at(const EntityLookFn& look, ObjectId id, Context& ctx) {
    if (!look) return true;
    const EntityLook l = look(id);
    if (l.hidden) return false;
    ctx.highlight = l.highlight;
    return true;
}

}  // namespace

WorldPicture draw_drawing_afresh(const Database& db, bool paper_space, const EntityLookFn& look) {
    WorldPicture out;
    Painter painter(db, out);
    for (ObjectId id : db.entities()) {
        if (left_out(db, id, paper_space)) continue;
        Context ctx;
        if (!looked_at(look, id, ctx)) continue;
        painter.entity(id, ctx);
    }
    return out;
}

// Each entity's part is drawn again only when the entity, the settings or
// the blocks it shows changed since it was drawn; the others are taken as
// they were, in the drawing's order. Parts that share block pictures are
// drawn every time, so that the primitives counted are those a whole
// painting counts. The painter counts the kept parts too: a kept part is
// taken only while the picture stays below the limit with it (it was drawn
// whole and would be drawn the same); from the part that reaches the limit
// on, the entities are drawn again as a whole painting cuts them, and those
// parts are not kept.
void draw_drawing_parts(const Database& db, bool paper_space, const EntityLookFn& look,
                        const std::function<void(const PicturePart&)>& take) {
    ++paint_count;
    KeptPieces& kept = kept_pieces();
    if (kept.db != &db || kept.serial != db.serial()) {
        kept = KeptPieces{};
        kept.db = &db;
        kept.serial = db.serial();
        kept.settings_at = kept.settings_checked_at = db.settings_changed_at();
    }
    kept.scratch.clear();
    auto& pieces = kept.spaces[paper_space ? 1 : 0];
    if (pieces.size() > 2 * db.entities().size() + 1024) pieces.clear();  // parts of entities long gone
    const std::uint64_t settings_at = kept_settings_at(db, kept);
    Painter painter(db, kept.scratch.emplace_back(), &kept.read);
    auto draw_alone = [&](ObjectId id, const Context& ctx) {
        WorldPicture& part = kept.scratch.emplace_back();
        painter.draw_into(part);
        painter.entity(id, ctx);
        take(PicturePart{id, 0, &part});
    };
    auto take_kept = [&](ObjectId id, const EntityPiece& piece) {
        if (painter.counted() + piece.counted >= kMaxPrimitives) return false;
        painter.count(piece.counted);
        take(PicturePart{id, piece.version, &piece.picture});
        return true;
    };
    // A piece of an entity changed in its layer or colour alone, drawn in
    // one colour, is that colour now: the same part as drawn again, taken
    // as a part drawn again (a new version).
    auto take_recoloured = [&](ObjectId id, const dxf::TagList& tags, const Context& ctx) {
        EntityPiece* piece = pieces.find(id);
        if (piece == nullptr || piece->shape_key.empty() || piece->settings_at != settings_at ||
            piece->highlight != ctx.highlight || painter.counted() + piece->counted >= kMaxPrimitives ||
            !same_shape(tags, piece->shape_key)) {
            return false;
        }
        std::string_view layer;
        const std::optional<int> colour = painter.shown_colour_of(tags, ctx, layer);
        if (!colour) return false;
        recolour(piece->picture, *colour);
        piece->version = ++last_part_version;
        piece->changed_at = db.changed_at(id);
        return take_kept(id, *piece);
    };
    for (ObjectId id : db.entities()) {
        // A picture at the limit takes nothing more: the entities after the
        // cut would only be painted to be left out.
        if (painter.counted() >= kMaxPrimitives) break;
        // A piece of an entity unchanged since it was drawn, with the
        // settings as they were, was drawn for an entity shown in this
        // space, of a type that is kept: only its look and its blocks are
        // asked again.
        const EntityPiece* found = pieces.find(id);
        if (found != nullptr && found->changed_at == db.changed_at(id) && found->settings_at == settings_at) {
            Context ctx;
            if (!looked_at(look, id, ctx)) continue;
            const EntityPiece& piece = *found;
            const auto blocks_at = kept_blocks_changed_at(db, id, piece);
            if (blocks_at && *blocks_at == piece.blocks_at && piece.highlight == ctx.highlight &&
                take_kept(id, piece)) {
                continue;
            }
        }
        if (left_out(db, id, paper_space)) continue;
        Context ctx;
        if (!looked_at(look, id, ctx)) continue;
        const dxf::TagList& tags = db.tags(id);
        if (take_recoloured(id, tags, ctx)) continue;
        const auto blocks_at = keepable(tags[0].value) ? shown_blocks_changed_at(db, tags, 0) : std::nullopt;
        if (!blocks_at) {
            pieces.erase(id);
            draw_alone(id, ctx);
            continue;
        }
        found = pieces.find(id);
        if (found != nullptr && found->changed_at == db.changed_at(id) && found->settings_at == settings_at &&
            found->blocks_at == *blocks_at && found->highlight == ctx.highlight && take_kept(id, *found)) {
            continue;
        }
        EntityPiece piece{
            ++last_part_version, db.changed_at(id), settings_at, *blocks_at, ctx.highlight, 0, {}, 0, false, {}};
        note_shown_block(db, tags, piece);
        const std::size_t before = painter.counted();
        painter.took_block_picture();
        painter.draw_into(piece.picture);
        painter.entity(id, ctx);
        piece.counted = painter.counted() - before;
        // A part drawn while the entity did not show holds nothing to recolour.
        if (piece.counted > 0 && drawn_in_one_colour(tags[0].value.view())) piece.shape_key = shape_key(tags);
        const bool shares_block_pictures = painter.took_block_picture();
        if (shares_block_pictures) pieces.erase(id);
        if (shares_block_pictures || painter.counted() >= kMaxPrimitives) {
            // A part the limit may have cut short is not kept either: the
            // entity's last whole part stays for a picture with room for it.
            take(PicturePart{id, 0, &kept.scratch.emplace_back(std::move(piece.picture))});
        } else {
            EntityPiece& placed = pieces[id] = std::move(piece);
            take(PicturePart{id, placed.version, &placed.picture});
        }
    }
}

WorldPicture draw_drawing(const Database& db, bool paper_space, const EntityLookFn& look) {
    const int space = paper_space ? 1 : 0;
    WorldPicture out;
    out.vectors.reserve(kept_pieces().last_vectors[space]);
    out.texts.reserve(kept_pieces().last_texts[space]);
    draw_drawing_parts(db, paper_space, look, [&](const PicturePart& part) { append(out, *part.picture); });
    kept_pieces().last_vectors[space] = out.vectors.size();
    kept_pieces().last_texts[space] = out.texts.size();
    return out;
}

void draw_entity(const Database& db, ObjectId id, WorldPicture& out, bool highlight) {
    Painter painter(db, out);
    Context ctx;
    ctx.highlight = highlight;
    painter.entity(id, ctx);
}

std::optional<PictureStamp> picture_stamp(const Database& db, ObjectId id) {
    if (!db.valid(id)) return std::nullopt;
    const dxf::TagList& tags = db.tags(id);
    if (tags.empty()) return std::nullopt;
    // A block reference without attributes has no sub-entities.
    const bool plain_reference = tags[0].value == "INSERT" && dxf::int_or(tags, 66, 0) == 0;
    if (!plain_reference && !keepable(tags[0].value)) return std::nullopt;
    const auto blocks_at = blocks_changed_at(db, tags, 0, true);
    if (!blocks_at) return std::nullopt;
    return PictureStamp{db.changed_at(id), db.settings_changed_at(), *blocks_at};
}

std::vector<ObjectId> picture_stamp_blocks(const Database& db, ObjectId id) {
    std::vector<ObjectId> out;
    if (db.valid(id)) {
        const auto [type, name] = type_and_block(db.tags(id));
        collect_shown_blocks(db, type, name, 0, out);
    }
    return out;
}

}  // namespace host
