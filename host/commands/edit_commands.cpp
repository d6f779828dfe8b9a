// SELECT, ERASE, COPY, MOVE, CHANGE and EXPLODE.
#include "host/commands/builtin_commands.h"
#include "host/commands/entity_edit.h"

#include "ads_types.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/entity_kinds.h"
#include "host/db/subclasses.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/group_codes.h"
#include "host/sysvars/sysvar_table.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Selection, then the locked-layer rule; the set becomes the previous set.
int select_for_edit(CommandInput& in, Database& db, EntityList& ids) {
    EntityList chosen;
    const int rc = read_selection(in, db, chosen);
    if (rc != RTNORM) return rc;
    ids = unlocked_only(db, chosen);
    if (!ids.empty()) set_previous_selection(ids);
    return RTNORM;
}

// Base point and second point; the displacement between them.
std::optional<Vec3> read_displacement(CommandInput& in, int& rc) {
    auto base = require_point(in, "Specify base point or displacement: ", rc);
    if (!base) return std::nullopt;
    auto second = require_point(in, "Specify second point of displacement: ", rc);
    if (!second) return std::nullopt;
    return Vec3{(*second)[0] - (*base)[0], (*second)[1] - (*base)[1], (*second)[2] - (*base)[2]};
}

// The normal that governs the OCS points of a sub-entity: its polyline's
// for 2D vertices, none (world) for 3D polylines and meshes.
std::optional<Vec3> owner_normal(const Database& db, ObjectId head, ObjectId sub) {
    if (sub == head) return std::nullopt;
    if (db.type(head) == "POLYLINE") {
        const long flags = dxf::int_or(db.tags(head), 70);
        if ((flags & (8 | 16 | 64)) != 0) return std::nullopt;
        return entity_normal(db.tags(head));
    }
    return std::nullopt;
}

// A number that would not read back from a drawing file.
bool has_non_finite_number(const dxf::TagList& tags) {
    for (const auto& tag : tags) {
        if (dxf::value_kind(tag.code) != dxf::ValueKind::Double) continue;
        const std::string text = tag.value.str();
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(v)) return true;
    }
    return false;
}

// The transformed group lists of an entity and its sub-entities; false when
// one fails or a result is not a finite number, and then nothing changes.
bool transformed_lists(Database& db, ObjectId head, const Similarity& t,
                       std::vector<std::pair<ObjectId, dxf::TagList>>& out) {
    for (ObjectId id : with_sub_entities(db, head)) {
        dxf::TagList tags = db.tags(id);
        auto n = owner_normal(db, head, id);
        bool ok = true;
        if (id != head && db.type(id) == "VERTEX") {
            ok = transform_entity(tags, t, n ? &*n : nullptr);
        } else if (db.type(id) != "SEQEND") {
            ok = transform_entity(tags, t);
        }
        if (!ok || has_non_finite_number(tags)) return false;
        out.emplace_back(id, std::move(tags));
    }
    return true;
}

bool transform_complex(Database& db, ObjectId head, const Similarity& t) {
    std::vector<std::pair<ObjectId, dxf::TagList>> lists;
    if (!transformed_lists(db, head, t, lists)) return false;
    for (auto& [id, tags] : lists) {
        if (!db.update_entity(id, std::move(tags))) return false;
    }
    return true;
}

// Whether every object of a selection stays finite under the transform,
// checked before the first one changes.
bool transform_stays_finite(Database& db, const EntityList& ids, const Similarity& t) {
    for (ObjectId id : ids) {
        std::vector<std::pair<ObjectId, dxf::TagList>> lists;
        if (!transformed_lists(db, id, t, lists)) {
            console_write("The result lies beyond the range of numbers a drawing can hold; nothing was changed.\n");
            return false;
        }
    }
    return true;
}

void erase_complex(Database& db, ObjectId head) {
    for (ObjectId id : with_sub_entities(db, head)) {
        if (!db.erased(id)) db.set_erased(id, true);
    }
}

void remove_complex(Database& db, ObjectId head) {
    auto ids = with_sub_entities(db, head);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (db.valid(*it)) db.remove_object(*it);
    }
}

std::optional<int> colour_number(const Token& t) {
    if (auto n = token_int(t)) return static_cast<int>(*n);
    if (t.kind != TokenKind::String) return std::nullopt;
    static const char* names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i) {
        if (token_is(t, names[i])) return i + 1;
    }
    if (token_is(t, "BYLAYER")) return 256;
    if (token_is(t, "BYBLOCK")) return 0;
    return std::nullopt;
}

}  // namespace

int cmd_select(CommandInput& in) {
    Database& db = current_drawing();
    EntityList chosen;
    const int rc = read_selection(in, db, chosen);
    if (rc != RTNORM) return rc;
    if (!chosen.empty()) {
        set_previous_selection(chosen);
        set_implied_selection(chosen);
    }
    return RTNORM;
}

int cmd_erase(CommandInput& in) {
    Database& db = current_drawing();
    EntityList ids;
    if (int rc = select_for_edit(in, db, ids); rc != RTNORM) return rc;
    for (ObjectId id : ids) erase_complex(db, id);
    return RTNORM;
}

namespace {

// A dimension shows through its block, which is drawn where its definition
// points were: a moved one is drawn again, a copy or an exploded part gets a
// block of its own rather than sharing its original's.
bool redraw_if_dimension(Database& db, ObjectId id, bool new_block) {
    return db.type(id) != "DIMENSION" || regenerate_dimension(db, id, {.new_block = new_block});
}

// MOVE and COPY ask the same questions (objects, then a displacement) and
// differ only in what they do to each object; `place` fails the command.
template <class Place>
int displace_selection(CommandInput& in, Place place) {
    Database& db = current_drawing();
    EntityList ids;
    if (int rc = select_for_edit(in, db, ids); rc != RTNORM) return rc;
    if (ids.empty()) return RTNORM;
    int rc = RTNORM;
    auto d = read_displacement(in, rc);
    if (!d) return rc;
    Similarity t;
    t.shift = *d;
    if (!transform_stays_finite(db, ids, t)) return RTERROR;
    for (ObjectId id : ids) {
        if (!place(db, id, t)) return RTERROR;
    }
    return RTNORM;
}

}  // namespace

int cmd_move(CommandInput& in) {
    return displace_selection(in, [](Database& db, ObjectId id, const Similarity& t) {
        return transform_complex(db, id, t) && redraw_if_dimension(db, id, false);
    });
}

int cmd_copy(CommandInput& in) {
    return displace_selection(in, [](Database& db, ObjectId id, const Similarity& t) {
        const ObjectId copy = db.copy_entity(id);
        return copy != 0 && transform_complex(db, copy, t) && redraw_if_dimension(db, copy, true);
    });
}

namespace {

// The change point: a line's nearer end moves to it, a circle passes
// through it. Other objects keep their place (and are reported).
void change_to_point(Database& db, const EntityList& ids, const Vec3& p) {
    std::size_t skipped = 0;
    for (ObjectId id : ids) {
        dxf::TagList tags = db.tags(id);
        const std::string type = db.type(id);
        if (type == "LINE") {
            const Vec3 a = dxf::point_or(tags, 10), b = dxf::point_or(tags, 11);
            const double da = std::hypot(a[0] - p[0], a[1] - p[1], a[2] - p[2]);
            const double dbb = std::hypot(b[0] - p[0], b[1] - p[1], b[2] - p[2]);
            set_point(tags, da <= dbb ? 10 : 11, p);
        } else if (type == "CIRCLE" && entity_normal(tags) == Vec3{0, 0, 1}) {
            const Vec3 c = dxf::point_or(tags, 10);
            const double r = std::hypot(p[0] - c[0], p[1] - c[1]);
            if (!(r > 0.0)) {
                ++skipped;
                continue;
            }
            dxf::set_first_value(tags, 40, real_text(r));
        } else {
            ++skipped;
            continue;
        }
        db.update_entity(id, std::move(tags));
    }
    if (skipped > 0) {
        say(std::to_string(skipped) + (skipped == 1 ? " object was" : " objects were") +
            " not changed: a change point moves line ends and circle radii only.");
    }
}

// The group lists a CHANGE of properties edits, kept until the command
// ends or waits for the user: each answer edits every object's list in
// turn, as if written to the drawing at once, and each object is written
// once, in the order the answers first reached it. The drawing ends as it
// would with every answer written as it came, and the step keeps the same
// snapshot of each object, taken before its first change.
class PropertyEdits {
public:
    explicit PropertyEdits(Database& db) : db_(db) {}
    PropertyEdits(const PropertyEdits&) = delete;
    PropertyEdits& operator=(const PropertyEdits&) = delete;

    // An entity's groups given one group's new value (nullopt: without
    // the group), as update_entity would place a group it did not have.
    void set_group(ObjectId id, int code, const std::optional<std::string>& value) {
        dxf::TagList& tags = edited(id);
        if (!value) {
            dxf::remove_tags(tags, code);
            return;
        }
        if (dxf::first_tag(tags, code) != nullptr) {
            dxf::set_first_value(tags, code, *value);  // in place: nothing for the subclasses to place
            return;
        }
        const dxf::TagList before = tags;
        dxf::set_first_value(tags, code, *value);
        tags = with_added_groups_in_their_subclass(std::move(tags), before);
    }

    // The layer of an entity and of its sub-entities, as set_layer sets it.
    void set_layer(ObjectId id, std::string_view layer) {
        put_layer(edited(id), layer);
        for (ObjectId sub : db_.sub_entities(id)) put_layer(edited(sub), layer);
    }

    // Writes every edited list; the edits start afresh.
    void write() {
        for (auto& [id, tags] : lists_) db_.replace_tags(id, std::move(tags));
        lists_.clear();
        where_.clear();
    }

private:
    dxf::TagList& edited(ObjectId id) {
        const auto [at, added] = where_.try_emplace(id, lists_.size());
        if (added) lists_.emplace_back(id, db_.tags(id));
        return lists_[at->second].second;
    }

    Database& db_;
    std::vector<std::pair<ObjectId, dxf::TagList>> lists_;  // in the order first edited
    std::unordered_map<ObjectId, std::size_t> where_;
};

// The next answer; what the user answers at the console may depend on
// what the drawing shows, so the edits so far are written first.
std::optional<Token> next_answer(CommandInput& in, std::string_view prompt, PropertyEdits& edits) {
    if (in.interactive() && in.exhausted()) edits.write();
    return in.next(prompt);
}

// Reads one property's new value until it is accepted and applies it;
// RTNORM, or the end of the command.
int change_property(CommandInput& in, Database& db, const EntityList& ids, const std::string& property,
                    PropertyEdits& edits) {
    for (;;) {
        auto value = next_answer(in, "New value: ", edits);
        if (!value) return RTCAN;
        const std::string shown = value->kind == TokenKind::String ? value->text : token_text(*value);
        if (property == "COLOR") {
            auto c = colour_number(*value);
            if (c && *c >= 0 && *c <= 256) {
                const std::optional<std::string> colour =
                    *c == 256 ? std::nullopt : std::optional<std::string>{std::to_string(*c)};
                for (ObjectId id : ids) edits.set_group(id, 62, colour);
                return RTNORM;
            }
            if (!ask_again(in, "Requires a color number from 0 to 256, BYLAYER, BYBLOCK or a color name."))
                return RTERROR;
        } else if (property == "LTYPE") {
            const bool bylayer = token_is(*value, "BYLAYER"), byblock = token_is(*value, "BYBLOCK");
            const ObjectId lt = value->kind == TokenKind::String ? usable_linetype(db, value->text) : 0;
            if (bylayer || byblock || lt != 0) {
                const std::optional<std::string> linetype =
                    bylayer ? std::nullopt
                            : std::optional<std::string>{byblock ? std::string{"BYBLOCK"} : db.record_name(lt)};
                for (ObjectId id : ids) edits.set_group(id, 6, linetype);
                return RTNORM;
            }
            if (!ask_again(in, "Linetype " + shown + " not found.")) return RTERROR;
        } else {
            const ObjectId layer = value->kind == TokenKind::String ? db.find_record("LAYER", value->text) : 0;
            if (layer != 0) {
                const std::string name = db.record_name(layer);
                for (ObjectId id : ids) edits.set_layer(id, name);
                return RTNORM;
            }
            if (!ask_again(in, "Layer " + shown + " not found.")) return RTERROR;
        }
    }
}

// The properties asked for one after another up to Enter.
int change_properties(CommandInput& in, Database& db, const EntityList& ids, PropertyEdits& edits) {
    static const std::pair<const char*, const char*> properties[] = {{"COLOR", "C"}, {"LAYER", "LA"}, {"LTYPE", "LT"}};
    for (;;) {
        auto opt = next_answer(in, "Enter property to change [Color/LAyer/LType]: ", edits);
        if (!opt) return RTCAN;
        if (opt->is_enter()) return RTNORM;
        std::string property;
        for (const auto& [word, abbrev] : properties) {
            if (token_is(*opt, word) || token_is(*opt, abbrev)) property = word;
        }
        if (property.empty()) {
            if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
            continue;
        }
        if (int prc = change_property(in, db, ids, property, edits); prc != RTNORM) return prc;
    }
}

}  // namespace

int cmd_change(CommandInput& in) {
    Database& db = current_drawing();
    EntityList ids;
    if (int rc = select_for_edit(in, db, ids); rc != RTNORM) return rc;
    if (ids.empty()) return RTNORM;
    int rc = RTNORM;
    auto mode = read_point_or_keyword(in, "Specify change point or [Properties]: ", {{"PROPERTIES", "P"}}, true, rc);
    if (!mode) return rc;
    if (mode->point) {
        change_to_point(db, ids, *mode->point);
        return RTNORM;
    }
    if (mode->keyword.empty()) return RTNORM;  // Enter: nothing to change
    PropertyEdits edits(db);
    rc = change_properties(in, db, ids, edits);
    // Whatever ended the command, what was answered before is written (a
    // refused or cancelled command is then taken back as a whole).
    edits.write();
    return rc;
}

namespace {

// The parts of one insert, transformed into place, appended to the drawing;
// false with the reason in `why` when it cannot be exploded.
bool explode_insert(Database& db, ObjectId id, EntityList& parts, std::string& why) {
    const dxf::TagList tags = db.tags(id);  // a copy: the drawing grows below
    const std::string name = dxf::first_value(tags, 2).value_or("");
    const DbBlock* block = db.find_block(name);
    if (block == nullptr) {
        why = "Block " + name + " not found.";
        return false;
    }
    const Vec3 base = dxf::point_or(db.tags(block->begin), 10);
    const std::vector<ObjectId> contents = block->contents;
    Similarity t;
    if (db.type(id) == "DIMENSION") {
        // A dimension's block is drawn in place; group 12 shifts it.
        const Vec3 at = dxf::point_or(tags, 12);
        t.shift = {at[0] - base[0], at[1] - base[1], at[2] - base[2]};
    } else {
        const double sx = dxf::real_or(tags, 41, 1.0), sy = dxf::real_or(tags, 42, 1.0),
                     sz = dxf::real_or(tags, 43, 1.0);
        if (std::fabs(sx - sy) > 1e-12 || std::fabs(sx - sz) > 1e-12 || sx <= 0.0) {
            why = "Cannot explode a block inserted with unequal or negative X, Y and Z scales.";
            return false;
        }
        if (dxf::int_or(tags, 70) > 1 || dxf::int_or(tags, 71) > 1) {
            why = "Cannot explode an arrayed block insert.";
            return false;
        }
        const Vec3 n = entity_normal(tags);
        if (std::fabs(n[0]) > 1e-12 || std::fabs(n[1]) > 1e-12 || n[2] < 0.0) {
            why = "Cannot explode a block inserted outside the world XY plane.";
            return false;
        }
        const Vec3 at = dxf::point_or(tags, 10);
        t.scale = sx;
        t.rotation = dxf::real_or(tags, 50) * kPi / 180.0;
        const Vec3 b = t.apply_vector(base);
        t.shift = {at[0] - b[0], at[1] - b[1], at[2] - b[2]};
    }
    const bool paper = db.in_paper_space(id);
    // Copy the definition's top-level entities (with their sub-entities).
    std::vector<ObjectId> heads;
    for (ObjectId c : contents) {
        const std::string type = db.type(c);
        if (db.erased(c) || is_sub_entity_type(type) || type == "ATTDEF") continue;
        heads.push_back(c);
    }
    for (ObjectId c : heads) {
        const ObjectId copy = db.copy_entity(c);
        if (copy == 0) return false;
        for (ObjectId part : with_sub_entities(db, copy)) {
            dxf::TagList pt = db.tags(part);
            if (paper) dxf::set_first_value(pt, 67, "1");
            db.update_entity(part, std::move(pt));
        }
        if (!transform_complex(db, copy, t) || !redraw_if_dimension(db, copy, true)) return false;
        parts.push_back(copy);
    }
    return true;
}

dxf::TagList part_base(const dxf::TagList& from, const char* type) {
    dxf::TagList out{{0, type}};
    for (int code : {8, 6, 62, 67, 370}) {
        if (auto v = dxf::first_value(from, code)) out.push_back({code, *v});
    }
    return out;
}

// A 2D polyline as lines and arcs in its own coordinate system.
bool explode_polyline(Database& db, ObjectId id, EntityList& parts) {
    const dxf::TagList head = db.tags(id);  // a copy: the drawing grows below
    const std::string type = db.type(id);
    struct V {
        double x, y, bulge;
    };
    std::vector<V> verts;
    double elevation = 0.0;
    long flags = dxf::int_or(head, 70);
    if (type == "LWPOLYLINE") {
        elevation = dxf::real_or(head, 38);
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i].code == 10) verts.push_back({0, 0, 0});
            double v = 0.0;
            if (verts.empty() || !dxf::parse_double(head[i].value, v)) continue;
            if (head[i].code == 10) verts.back().x = v;
            if (head[i].code == 20) verts.back().y = v;
            if (head[i].code == 42) verts.back().bulge = v;
        }
    } else {
        if ((flags & (8 | 16 | 64)) != 0) return false;  // 3D polylines and meshes are not exploded here
        elevation = dxf::point_or(head, 10)[2];
        for (ObjectId v : db.sub_entities(id)) {
            if (db.type(v) != "VERTEX") continue;
            const dxf::TagList& vt = db.tags(v);
            if ((dxf::int_or(vt, 70) & 16) != 0) continue;  // spline frame points are not drawn
            verts.push_back({dxf::real_or(vt, 10), dxf::real_or(vt, 20), dxf::real_or(vt, 42)});
        }
    }
    const bool closed = (flags & 1) != 0;
    const std::optional<std::string> normal = dxf::first_value(head, 210);
    auto finish = [&](dxf::TagList t) {
        if (normal) {
            const Vec3 n = dxf::point_or(head, 210);
            t.push_back({210, real_text(n[0])});
            t.push_back({220, real_text(n[1])});
            t.push_back({230, real_text(n[2])});
        }
        const ObjectId made = db.add_entity(std::move(t));
        if (made != 0) parts.push_back(made);
        return made != 0;
    };
    const Frame axes = ocs_frame(entity_normal(head));
    const std::size_t n = verts.size();
    const std::size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < segments; ++i) {
        const V& a = verts[i];
        const V& b = verts[(i + 1) % n];
        if (std::fabs(a.bulge) < 1e-12) {
            dxf::TagList t = part_base(head, "LINE");
            const Vec3 wa = axes.to_world({a.x, a.y, elevation});
            const Vec3 wb = axes.to_world({b.x, b.y, elevation});
            set_point(t, 10, wa);
            set_point(t, 11, wb);
            if (!finish(std::move(t))) return false;
            continue;
        }
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double chord = std::hypot(dx, dy);
        if (chord == 0.0) continue;
        const double d = chord * (1.0 - a.bulge * a.bulge) / (4.0 * a.bulge);
        const double cx = (a.x + b.x) / 2 - d * dy / chord, cy = (a.y + b.y) / 2 + d * dx / chord;
        const double r = std::hypot(a.x - cx, a.y - cy);
        double s = std::atan2(a.y - cy, a.x - cx) * 180.0 / kPi;
        double e = std::atan2(b.y - cy, b.x - cx) * 180.0 / kPi;
        if (a.bulge < 0.0) std::swap(s, e);
        auto norm = [](double x) {
            x = std::fmod(x, 360.0);
            return x < 0.0 ? x + 360.0 : x;
        };
        dxf::TagList t = part_base(head, "ARC");
        set_point(t, 10, {cx, cy, elevation});
        dxf::set_first_value(t, 40, real_text(r));
        dxf::set_first_value(t, 50, real_text(norm(s)));
        dxf::set_first_value(t, 51, real_text(norm(e)));
        if (!finish(std::move(t))) return false;
    }
    return true;
}

}  // namespace

int cmd_explode(CommandInput& in) {
    Database& db = current_drawing();
    EntityList ids;
    if (int rc = select_for_edit(in, db, ids); rc != RTNORM) return rc;
    EntityList parts;
    for (ObjectId id : ids) {
        const std::string type = db.type(id);
        bool ok = false;
        std::string why = "Cannot explode that object.";
        if (type == "INSERT" || type == "DIMENSION")
            ok = explode_insert(db, id, parts, why);
        else if (type == "LWPOLYLINE" || type == "POLYLINE")
            ok = explode_polyline(db, id, parts);
        if (!ok) {
            say(why);
            continue;
        }
        remove_complex(db, id);
    }
    set_previous_selection(parts);
    return RTNORM;
}

}  // namespace host
