// Outlines from the entity's own picture on the screen, so a selection
// measures what the user sees: an insert by its block's graphics, a
// dimension by its block, a text by its box, a hatch by its boundary.
#include "host/select/entity_outline.h"

#include "host/dxf/tag_list.h"
#include "host/geom/angles.h"
#include "host/geom/frame.h"
#include "host/screen/entity_vectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace host {

namespace {

Outline outline_of(const WorldPicture& picture) {
    Outline out;
    out.reserve(picture.vectors.size() + picture.fills.size());
    for (const WorldVector& v : picture.vectors) {
        const Pt2 a{v.from.x, v.from.y}, b{v.to.x, v.to.y};
        if (a == b)
            out.push_back({a});
        else
            out.push_back({a, b});
    }
    auto ring = [&out](const std::vector<Vec3>& pts) {
        std::vector<Pt2> part;
        for (const Vec3& p : pts) part.push_back({p.x, p.y});
        if (pts.size() > 2) part.push_back(part.front());
        if (!part.empty()) out.push_back(std::move(part));
    };
    for (const WorldFill& f : picture.fills) {
        ring(f.points);
        for (const auto& r : f.other_rings) ring(r);
    }
    return out;
}

// Is p inside one of the text boxes of a picture (four sides in a row)?
bool inside_text_box(const WorldPicture& picture, Pt2 p) {
    const auto& v = picture.vectors;
    for (std::size_t i = 0; i + 4 <= v.size(); ++i) {
        if (!v[i].text_area) continue;
        bool box = true;
        for (std::size_t k = 0; k < 4 && box; ++k) box = v[i + k].text_area && v[i + k].to == v[i + (k + 1) % 4].from;
        if (!box) continue;
        // Crossings of a ray from p to the right with the box's sides.
        bool in = false;
        for (std::size_t k = 0; k < 4; ++k) {
            const Vec3& a = v[i + k].from;
            const Vec3& b = v[i + k].to;
            if ((a.y > p[1]) != (b.y > p[1]) && p[0] < a.x + (p[1] - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
        }
        if (in) return true;
        i += 3;
    }
    return false;
}

}  // namespace

Outline entity_outline(const Database& db, ObjectId id) {
    if (!db.valid(id)) return {};
    WorldPicture picture;
    draw_entity(db, id, picture);
    return outline_of(picture);
}

Box make_box(Pt2 a, Pt2 b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

namespace {

bool inside(const Box& b, Pt2 p) { return p[0] >= b.x0 && p[0] <= b.x1 && p[1] >= b.y0 && p[1] <= b.y1; }

// Liang-Barsky clip: does segment pq meet the box?
bool segment_meets(const Box& b, Pt2 p, Pt2 q) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double pv[4] = {-dx, dx, -dy, dy};
    const double qv[4] = {p[0] - b.x0, b.x1 - p[0], p[1] - b.y0, b.y1 - p[1]};
    for (int i = 0; i < 4; ++i) {
        if (pv[i] == 0.0) {
            if (qv[i] < 0.0) return false;
        } else {
            const double r = qv[i] / pv[i];
            if (pv[i] < 0.0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
    }
    return true;
}

double segment_distance(Pt2 p, Pt2 a, Pt2 b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    double t = l2 == 0.0 ? 0.0 : ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

}  // namespace

bool outline_inside(const Outline& o, const Box& b) {
    bool any = false;
    for (const auto& part : o) {
        for (const Pt2& p : part) {
            if (!inside(b, p)) return false;
            any = true;
        }
    }
    return any;
}

bool outline_crosses(const Outline& o, const Box& b) {
    for (const auto& part : o) {
        if (part.size() == 1 && inside(b, part[0])) return true;
        for (std::size_t i = 0; i + 1 < part.size(); ++i) {
            if (segment_meets(b, part[i], part[i + 1])) return true;
        }
    }
    return false;
}

double outline_distance(const Outline& o, Pt2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& part : o) {
        if (part.size() == 1) best = std::min(best, std::hypot(p[0] - part[0][0], p[1] - part[0][1]));
        for (std::size_t i = 0; i + 1 < part.size(); ++i)
            best = std::min(best, segment_distance(p, part[i], part[i + 1]));
    }
    return best;
}

namespace {

// The distance from p to a CIRCLE's or ARC's true curve, measured in its own
// plane when that plane is parallel to world XY (the plan view then shows
// the curve at its true size); nullopt for other entities and other planes.
std::optional<double> curve_distance(const dxf::TagList& tags, Pt2 p) {
    const std::string type = tags.empty() ? std::string{} : tags.front().value.str();
    if (type != "CIRCLE" && type != "ARC") return std::nullopt;
    const double r = dxf::real_or(tags, 40, 0.0);
    const Vec3 n = dxf::extrusion(tags).unit();
    if (!(r > 0.0) || !std::isfinite(r) || std::fabs(n.x) > 1e-12 || std::fabs(n.y) > 1e-12 || n.z == 0.0)
        return std::nullopt;
    const Frame frame = ocs_frame(n);
    const Vec3 c = dxf::point_or(tags, 10);
    const Vec3 local = frame.vector_to_local({p[0], p[1], 0.0});
    const double dx = local.x - c.x, dy = local.y - c.y;
    const double on_circle = std::fabs(std::hypot(dx, dy) - r);
    if (type == "CIRCLE") return on_circle;
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double a0 = dxf::real_or(tags, 50, 0.0) * kRadians, a1 = dxf::real_or(tags, 51, 360.0) * kRadians;
    const double sweep = ccw_sweep(a0, a1);
    const double start = within_turn(a0);
    // The point's angle, counterclockwise from the start, in [0, 2 pi).
    double at = std::fmod(std::atan2(dy, dx) - start, kTurn);
    if (at < 0.0) at += kTurn;
    if (at <= sweep) return on_circle;
    auto to_end = [&](double a) { return std::hypot(dx - r * std::cos(a), dy - r * std::sin(a)); };
    return std::min(to_end(start), to_end(start + sweep));
}

}  // namespace

namespace {

constexpr double kNowhere = std::numeric_limits<double>::infinity();

// The distance from p to an entity's picture and outline.
double picture_distance(const dxf::TagList& tags, const WorldPicture& picture, const Outline& outline, Pt2 p) {
    if (outline.empty()) return kNowhere;
    if (const auto d = curve_distance(tags, p)) return *d;
    // A pick inside a text's box (a text, or the text of a dimension or a
    // block) is on it.
    if (inside_text_box(picture, p)) return 0.0;
    return outline_distance(outline, p);
}

// The box of what an entity shows, grown so that no distance measured to
// the entity is less than the distance to the box: a circle or arc is
// measured on its true curve, which bulges past its chords by less than a
// thousandth of its radius; the rest by a rounding's width.
struct ShownBox {
    PictureStamp stamp;
    bool shown = false;
    Box box{};
};

ShownBox shown_box(const dxf::TagList& tags, const Outline& outline, PictureStamp stamp) {
    ShownBox out{stamp, !outline.empty(), {kNowhere, kNowhere, -kNowhere, -kNowhere}};
    for (const auto& part : outline) {
        for (const Pt2& q : part) {
            out.box.x0 = std::min(out.box.x0, q[0]);
            out.box.y0 = std::min(out.box.y0, q[1]);
            out.box.x1 = std::max(out.box.x1, q[0]);
            out.box.y1 = std::max(out.box.y1, q[1]);
        }
    }
    if (!out.shown) return out;
    double grow =
        1e-9 *
        (1.0 + std::max({std::fabs(out.box.x0), std::fabs(out.box.y0), std::fabs(out.box.x1), std::fabs(out.box.y1)}));
    const std::string_view type = tags.empty() ? std::string_view{} : std::string_view(tags.front().value);
    if (type == "CIRCLE" || type == "ARC") grow += 0.002 * std::fabs(dxf::real_or(tags, 40, 0.0));
    out.box = {out.box.x0 - grow, out.box.y0 - grow, out.box.x1 + grow, out.box.y1 + grow};
    return out;
}

double box_distance(const Box& b, Pt2 p) {
    const double dx = std::max({b.x0 - p[0], 0.0, p[0] - b.x1});
    const double dy = std::max({b.y0 - p[1], 0.0, p[1] - b.y1});
    return std::hypot(dx, dy);
}

// The boxes of the entities of one drawing. The host picks on one thread.
struct ShownBoxes {
    const Database* db = nullptr;
    std::uint32_t serial = 0;
    std::unordered_map<ObjectId, ShownBox> boxes;
};

ShownBoxes& shown_boxes(const Database& db) {
    static ShownBoxes kept;
    if (kept.db != &db || kept.serial != db.serial()) {
        kept = ShownBoxes{};
        kept.db = &db;
        kept.serial = db.serial();
    }
    if (kept.boxes.size() > 2 * db.entities().size() + 1024) kept.boxes.clear();  // entities long gone
    return kept;
}

}  // namespace

double entity_distance(const Database& db, ObjectId id, Pt2 p) {
    if (!db.valid(id)) return kNowhere;
    WorldPicture picture;
    draw_entity(db, id, picture);
    return picture_distance(db.tags(id), picture, outline_of(picture), p);
}

namespace {

// The kept box of an entity whose picture stands on `stamp`, drawn again
// when the stamp moved.
const ShownBox& current_shown_box(const Database& db, ObjectId id, const PictureStamp& stamp) {
    ShownBoxes& kept = shown_boxes(db);
    const auto found = kept.boxes.find(id);
    if (found != kept.boxes.end() && found->second.stamp == stamp) return found->second;
    WorldPicture picture;
    draw_entity(db, id, picture);
    return kept.boxes.insert_or_assign(id, shown_box(db.tags(id), outline_of(picture), stamp)).first->second;
}

bool shows_blocks(const dxf::TagList& tags) {
    return !tags.empty() && (tags[0].value == "DIMENSION" || tags[0].value == "INSERT");
}

// The entities of the drawing's list by the grid cells their shown boxes
// cover, so that a pick measures only the entities near the point. The
// index follows the drawing through its log of changes: a changed entity
// is placed again; after a change to a block, those of the entities
// showing it (found by the blocks each one's stamp reads) whose stamps
// moved. A change to the settings, or a log that no longer reaches back,
// places everything again. An entity whose picture has no stamp, or whose
// box covers too many cells, is measured at every pick.
class PickGrid {
public:
    void bring_up_to_date(const Database& db) {
        if (db_ != &db || serial_ != db.serial() || settings_at_ != db.settings_changed_at() ||
            db.entities().size() > 4 * built_for_ + 1024 || !db.changed_since(mark_, changed_)) {
            rebuild(db);
            return;
        }
        changed_blocks_.clear();
        for (ObjectId id : changed_) {
            const DbObject* o = db.object(id);
            if (o != nullptr && o->kind == ObjectKind::BlockBegin) changed_blocks_.push_back(id);
            if (o != nullptr && o->container.kind == ContainerKind::Block)
                changed_blocks_.push_back(o->container.index);
            if (o == nullptr || o->container.kind == ContainerKind::Entities) place(db, id);
        }
        if (!changed_blocks_.empty()) {
            // A change to a block moves the stamps of the entities showing
            // it, and perhaps of those whose stamp could not be told.
            std::sort(changed_blocks_.begin(), changed_blocks_.end());
            changed_blocks_.erase(std::unique(changed_blocks_.begin(), changed_blocks_.end()), changed_blocks_.end());
            std::vector<ObjectId> showing(unstamped_.begin(), unstamped_.end());
            for (ObjectId block : changed_blocks_) {
                const auto found = shown_by_.find(block);
                if (found != shown_by_.end()) showing.insert(showing.end(), found->second.begin(), found->second.end());
            }
            std::sort(showing.begin(), showing.end());
            showing.erase(std::unique(showing.begin(), showing.end()), showing.end());
            for (ObjectId id : showing) {
                const auto placed = placed_.find(id);
                if (placed == placed_.end()) continue;
                const std::optional<PictureStamp> stamp = picture_stamp(db, id);
                if (!stamp || !placed->second.stamp || !(*stamp == *placed->second.stamp)) moved_.push_back(id);
            }
            for (ObjectId id : moved_) place(db, id);
            moved_.clear();
        }
        mark_ = db.change_mark();
    }

    // The entities whose box comes within `radius` of p and those measured
    // at every pick, each once, in the order of the drawing's list.
    std::vector<ObjectId> near(const Database& db, Pt2 p, double radius) const {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(radius))
            return {db.entities().begin(), db.entities().end()};
        std::vector<ObjectId> out(always_.begin(), always_.end());
        const CellRange r = cells_of({p[0] - radius, p[1] - radius, p[0] + radius, p[1] + radius});
        if (r.count() > cells_.size()) {
            // A pick wider than the drawing: the cells it meets, each once.
            for (const auto& [at, ids] : cells_) {
                const auto x = static_cast<std::int32_t>(at >> 32), y = static_cast<std::int32_t>(at & 0xffffffffu);
                if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) out.insert(out.end(), ids.begin(), ids.end());
            }
        } else {
            for (std::int64_t x = r.x0; x <= r.x1; ++x) {
                for (std::int64_t y = r.y0; y <= r.y1; ++y) {
                    const auto cell = cells_.find(key(x, y));
                    if (cell != cells_.end()) out.insert(out.end(), cell->second.begin(), cell->second.end());
                }
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        std::vector<std::pair<std::size_t, ObjectId>> ordered;
        ordered.reserve(out.size());
        for (ObjectId id : out) {
            if (db.valid(id) && db.object(id)->container.kind == ContainerKind::Entities)
                ordered.emplace_back(db.position_of(id), id);
        }
        std::sort(ordered.begin(), ordered.end());
        out.clear();
        for (const auto& entry : ordered) out.push_back(entry.second);
        return out;
    }

private:
    struct CellRange {
        std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        std::uint64_t count() const {
            return x1 < x0 || y1 < y0
                       ? 0
                       : static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1);
        }
    };
    struct Placed {
        std::optional<PictureStamp> stamp;
        CellRange cells;  // empty when in no cell
        bool always = false;
        bool shows_blocks = false;
        std::vector<ObjectId> blocks;  // the blocks its stamp reads
    };
    // A box over more cells than this is measured at every pick instead.
    static constexpr std::uint64_t kMaxCells = 256;
    // Cells beyond this many from the origin are taken for the last one,
    // so that a cell's key holds its place exactly.
    static constexpr double kMaxCell = 1073741824.0;

    static std::uint64_t key(std::int64_t x, std::int64_t y) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
    }
    std::int64_t cell_index(double v) const {
        return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -kMaxCell, kMaxCell)));
    }
    CellRange cells_of(const Box& b) const {
        return {cell_index(b.x0), cell_index(b.y0), cell_index(b.x1), cell_index(b.y1)};
    }

    void rebuild(const Database& db) {
        db_ = &db;
        serial_ = db.serial();
        settings_at_ = db.settings_changed_at();
        built_for_ = db.entities().size();
        cells_.clear();
        placed_.clear();
        always_.clear();
        shown_by_.clear();
        unstamped_.clear();
        // The cell is a few times the side of the average box, so that a
        // pick looks into few cells and a box covers few.
        double sides = 0.0;
        std::size_t counted = 0;
        for (ObjectId id : db.entities()) {
            const std::optional<PictureStamp> stamp = picture_stamp(db, id);
            if (!stamp) continue;
            const ShownBox& shown = current_shown_box(db, id, *stamp);
            const double side = std::max(shown.box.x1 - shown.box.x0, shown.box.y1 - shown.box.y0);
            if (shown.shown && std::isfinite(side)) {
                sides += side;
                ++counted;
            }
        }
        const double average = counted == 0 ? 0.0 : sides / static_cast<double>(counted);
        cell_ = average > 1e-9 && std::isfinite(average) ? 4.0 * average : 1.0;
        for (ObjectId id : db.entities()) place(db, id);
        mark_ = db.change_mark();
    }

    void unplace(ObjectId id) {
        const auto found = placed_.find(id);
        if (found == placed_.end()) return;
        const Placed& was = found->second;
        if (was.always) always_.erase(id);
        unstamped_.erase(id);
        for (ObjectId block : was.blocks) {
            const auto shown = shown_by_.find(block);
            if (shown == shown_by_.end()) continue;
            shown->second.erase(id);
            if (shown->second.empty()) shown_by_.erase(shown);
        }
        for (std::int64_t x = was.cells.x0; x <= was.cells.x1; ++x) {
            for (std::int64_t y = was.cells.y0; y <= was.cells.y1; ++y) {
                auto cell = cells_.find(key(x, y));
                if (cell == cells_.end()) continue;
                std::erase(cell->second, id);
                if (cell->second.empty()) cells_.erase(cell);
            }
        }
        placed_.erase(found);
    }

    void place(const Database& db, ObjectId id) {
        unplace(id);
        if (!db.valid(id)) return;
        Placed placed;
        placed.shows_blocks = shows_blocks(db.tags(id));
        placed.stamp = picture_stamp(db, id);
        if (placed.shows_blocks && !placed.stamp) unstamped_.insert(id);
        if (placed.shows_blocks && placed.stamp) {
            placed.blocks = picture_stamp_blocks(db, id);
            for (ObjectId block : placed.blocks) shown_by_[block].insert(id);
        }
        if (!placed.stamp) {
            placed.always = true;
        } else {
            const ShownBox& shown = current_shown_box(db, id, *placed.stamp);
            if (shown.shown) {
                const Box& b = shown.box;
                const bool finite =
                    std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
                const CellRange range = finite ? cells_of(b) : CellRange{};
                if (!finite || range.count() > kMaxCells) {
                    placed.always = true;
                } else {
                    placed.cells = range;
                    for (std::int64_t x = range.x0; x <= range.x1; ++x)
                        for (std::int64_t y = range.y0; y <= range.y1; ++y) cells_[key(x, y)].push_back(id);
                }
            }
        }
        if (placed.always) always_.insert(id);
        placed_.emplace(id, placed);
    }

    const Database* db_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint64_t settings_at_ = 0;
    std::uint64_t mark_ = 0;
    std::size_t built_for_ = 0;
    double cell_ = 1.0;
    std::unordered_map<std::uint64_t, std::vector<ObjectId>> cells_;
    std::unordered_map<ObjectId, Placed> placed_;
    std::unordered_set<ObjectId> always_;
    // The entities showing each block (by its BLOCK entity), and those that
    // show blocks but whose stamp could not be told.
    std::unordered_map<ObjectId, std::unordered_set<ObjectId>> shown_by_;
    std::unordered_set<ObjectId> unstamped_;
    std::vector<ObjectId> changed_;
    std::vector<ObjectId> changed_blocks_;
    std::vector<ObjectId> moved_;
};

}  // namespace

std::vector<ObjectId> entities_near(const Database& db, Pt2 p, double radius) {
    // The host picks on one thread.
    static PickGrid grid;
    grid.bring_up_to_date(db);
    return grid.near(db, p, radius);
}

double entity_distance_within(const Database& db, ObjectId id, Pt2 p, double limit) {
    if (!db.valid(id)) return kNowhere;
    const std::optional<PictureStamp> stamp = picture_stamp(db, id);
    ShownBoxes& kept = shown_boxes(db);
    if (stamp) {
        const auto found = kept.boxes.find(id);
        if (found != kept.boxes.end() && found->second.stamp == *stamp) {
            if (!found->second.shown) return kNowhere;
            const double bound = box_distance(found->second.box, p);
            if (bound > limit) return bound;
        }
    }
    WorldPicture picture;
    draw_entity(db, id, picture);
    const Outline outline = outline_of(picture);
    const dxf::TagList& tags = db.tags(id);
    if (stamp) kept.boxes.insert_or_assign(id, shown_box(tags, outline, *stamp));
    return picture_distance(tags, picture, outline, p);
}

}  // namespace host
