// The ADS-style entity functions over the current drawing: entget and its
// defaults, entmod with the extended-data rules, entmake (complex entities
// and block definitions arrive one list at a time), entdel as a toggle, and
// the walks entnext / entlast / handent.
#include "host/api/entities.h"

#include "ads.h"
#include "host/api/api_edge.h"
#include "host/api/entity_defaults.h"
#include "host/api/group_lists.h"
#include "host/db/database.h"
#include "host/db/entity_kinds.h"
#include "host/db/subclasses.h"
#include "host/dimensions/dimension_settings.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/input/input_result.h"
#include "host/undo/undo_journal.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace host {
namespace {

std::string& anonymous_name_slot() {
    static std::string name;
    return name;
}

const dxf::Tag* find(const dxf::TagList& tags, int code, std::size_t end) {
    for (std::size_t i = 0; i < std::min(end, tags.size()); ++i)
        if (tags[i].code == code) return &tags[i];
    return nullptr;
}

bool is_table_type(const std::string& t) {
    static const std::set<std::string> tables{"LAYER", "LTYPE", "STYLE", "DIMSTYLE", "APPID", "UCS", "VIEW", "VPORT"};
    return tables.count(t) > 0;
}

bool is_known_entity(const std::string& t) {
    const EntityKind* k = find_entity_kind(t);
    return k != nullptr && k->entmake;
}

// Groups an entity of the kind cannot do without.
std::vector<int> required_groups(const std::string& t) {
    const EntityKind* k = find_entity_kind(t);
    return k ? k->required : std::vector<int>{};
}

// A complex entity (POLYLINE or attributed INSERT) or a block definition
// being made by a series of entmake calls.
struct EntmakeState {
    std::uint32_t serial = 0;
    std::optional<dxf::TagList> block_begin;
    std::vector<dxf::TagList> block_entities;
    std::vector<dxf::TagList> complex;  // head and sub-entities so far
    std::string complex_sub;            // "VERTEX" or "ATTRIB"
};

EntmakeState& entmake_state(const Database& db) {
    static EntmakeState state;
    if (state.serial != db.serial()) {
        state = EntmakeState{};
        state.serial = db.serial();
    }
    return state;
}

bool apps_registered(const Database& db, const std::vector<AppData>& apps) {
    for (const auto& a : apps)
        if (!db.find_record("APPID", a.app)) return false;
    return true;
}

// entmake and entmod put entities on layers that do not exist yet; such a
// layer is made with the default properties, as a real host does.
void ensure_layer(Database& db, const dxf::TagList& tags) {
    const auto* layer = find(tags, 8, xdata_start(tags));
    if (!layer || layer->value.empty() || db.find_record("LAYER", layer->value)) return;
    db.add_table_record("LAYER", {{0, "LAYER"}, {2, layer->value}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
}

dxf::TagList join(dxf::TagList body, const std::vector<AppData>& xdata) {
    for (const auto& a : xdata)
        if (a.tags.size() > 1) body.insert(body.end(), a.tags.begin(), a.tags.end());
    return body;
}

// A dimension made without a block of its own gets its picture drawn, in
// model space or inside a block definition alike.
bool draw_dimension_without_block(Database& db, ObjectId id) {
    return db.type(id) != "DIMENSION" || db.find_block(dxf::first_value(db.tags(id), 2).value_or("")) ||
           regenerate_dimension(db, id);
}

int commit_entities(Database& db, std::vector<dxf::TagList> lists) {
    auto& st = entmake_state(db);
    if (st.block_begin) {
        for (auto& l : lists) st.block_entities.push_back(std::move(l));
        return RTNORM;
    }
    for (auto& l : lists) {
        ensure_layer(db, l);
        const ObjectId id = db.add_entity(std::move(l));
        if (!id || !draw_dimension_without_block(db, id)) return RTERROR;
    }
    return RTNORM;
}

int finish_block(Database& db, const dxf::TagList& end_tags) {
    auto& st = entmake_state(db);
    dxf::TagList begin = std::move(*st.block_begin);
    std::vector<dxf::TagList> contents = std::move(st.block_entities);
    st.block_begin.reset();
    st.block_entities.clear();
    st.complex.clear();
    std::string name;
    std::int64_t flags = 0;
    for (auto& t : begin) {
        if (t.code == 2) name = t.value;
        if (t.code == 70) dxf::parse_int(t.value, flags);
    }
    bool anonymous = (flags & 1) != 0 || (!name.empty() && name[0] == '*');
    if (anonymous) {
        std::string prefix = upper(name).rfind("*D", 0) == 0 ? "*D" : "*U";
        name = db.unique_anonymous_name(prefix);
        bool has70 = false;
        for (auto& t : begin) {
            if (t.code == 2 || t.code == 3) t.value = name;
            if (t.code == 70) {
                t.value = std::to_string(flags | 1);
                has70 = true;
            }
        }
        if (!has70) begin.push_back({70, "1"});
    } else if (db.find_block(name)) {
        db.remove_block(name);
    }
    ObjectId block = db.add_block(std::move(begin), end_tags);
    if (!block) return RTERROR;
    for (auto& l : contents) {
        ensure_layer(db, l);
        const ObjectId id = db.add_entity(std::move(l), Container{ContainerKind::Block, block});
        if (id && !draw_dimension_without_block(db, id)) return RTERROR;
    }
    if (anonymous) {
        anonymous_name_slot() = name;
        set_input_result(name);
        return RTKWORD;
    }
    return RTNORM;
}

// A locked layer protects what is drawn in model or paper space (the
// layout blocks *Model_Space and *Paper_Space... included); an entity of a
// block definition can still be changed, as on a real host.
bool locked_in_a_space(const Database& db, ObjectId id) {
    if (!db.on_locked_layer(id)) return false;
    const DbObject* o = db.object(id);
    if (o->container.kind != ContainerKind::Block) return true;
    const std::string block = upper(dxf::first_value(db.tags(o->container.index), 2).value_or(""));
    return block.rfind("*MODEL_SPACE", 0) == 0 || block.rfind("*PAPER_SPACE", 0) == 0;
}

bool valid_entity_list(const std::string& type, const dxf::TagList& body) {
    for (int code : required_groups(type))
        if (!find(body, code, body.size())) return false;
    return true;
}

}  // namespace

const std::string& last_anonymous_block_name() { return anonymous_name_slot(); }

std::optional<Vec3> entity_extrusion(const ads_name ent) {
    if (!ent) return std::nullopt;
    Database& db = current_drawing();
    const DbObject* o = db.object(db.from_name(ent));
    if (!o || o->erased) return std::nullopt;
    const dxf::TagList& tags = o->tags;
    // A default extrusion, where the kind has one, is world Z as well.
    // No point's unit takes in a 210 (no point code lies 10 or 20 below
    // it), so each 210 begins a unit of its own: the last one before the
    // extended data is found by its code alone, in one pass that stops
    // where the extended data starts.
    std::size_t end = 0;
    std::size_t last = tags.size();
    for (; end < tags.size() && tags[end].code != 1001; ++end)
        if (tags[end].code == 210) last = end;
    if (last == tags.size()) return Vec3{0, 0, 1};
    const std::size_t n = dxf::unit_length(tags, last, end);
    double p[3] = {0, 0, 0};
    for (std::size_t k = 0; k < n; ++k) dxf::parse_double(tags[last + k].value, p[k]);
    return Vec3{p[0], p[1], p[2]};
}

}  // namespace host

using namespace host;

static resbuf* entgetx_body(const ads_name ent, const resbuf* apps) {
    if (!ent) return nullptr;
    Database& db = current_drawing();
    ObjectId id = db.from_name(ent);
    const DbObject* o = db.object(id);
    if (!o || o->erased) return nullptr;
    const std::size_t xd = xdata_start(o->tags);
    ListBuilder list;
    list.add_name(-1, ent);
    // An entity's list gets its kind's defaults, read through pointers to
    // its own groups and the defaults': no group is copied.
    if (o->kind == ObjectKind::Entity) {
        // Programs read entity after entity: the view's room is kept.
        static TagView body;
        const EntityKind* kind = entity_groups_with_defaults(o->tags, xd, body);
        list.add_tags(db, body, kind);
    } else {
        list.add_tags(db, o->tags, 0, xd);
    }
    if (apps) {
        bool any = false;
        // Each application's groups run from its 1001 group to the next
        // one: read where they lie.
        const dxf::TagList& tags = o->tags;
        for (std::size_t at = xd, next = xd; at < tags.size(); at = next) {
            next = at + 1;
            while (next < tags.size() && tags[next].code != 1001) ++next;
            const std::string_view app = tags[at].value;
            bool wanted = false;
            for (const resbuf* a = apps; a && !wanted; a = a->rbnext)
                if (a->restype == RTSTR && a->resval.rstring &&
                    (std::string_view{a->resval.rstring} == "*" || same_name(a->resval.rstring, app)))
                    wanted = true;
            if (!wanted) continue;
            if (!any) list.add(-3);
            any = true;
            list.add_tags(db, tags, at, next);
        }
    }
    return list.release();
}
resbuf* ads_entgetx(const ads_name ent, const resbuf* apps) { return host::at_api_edge(entgetx_body, ent, apps); }

static resbuf* entget_body(const ads_name ent) { return ads_entgetx(ent, nullptr); }
resbuf* ads_entget(const ads_name ent) { return host::at_api_edge(entget_body, ent); }

// What the host's own commands refuse is refused through the API too: a
// colour out of range (a layer's 1-255, negative when off; an object's
// 0-256), and a layer without a name, with another layer's name, or layer 0
// renamed. A value kept as it was read is never refused.
bool values_acceptable(const Database& db, std::string_view type, const dxf::TagList& tags, ObjectId self,
                       const dxf::TagList* original) {
    const bool layer = same_name(type, "LAYER");
    const auto* colour = find(tags, 62, xdata_start(tags));
    const auto* old_colour = original ? find(*original, 62, xdata_start(*original)) : nullptr;
    if (colour && !(old_colour && old_colour->value == colour->value)) {
        const long c = std::strtol(colour->value.str().c_str(), nullptr, 10);
        if (layer ? (std::labs(c) < 1 || std::labs(c) > 255) : (c < 0 || c > 256)) return false;
    }
    if (!layer) return true;
    const auto* name = find(tags, 2, xdata_start(tags));
    if (!name || trim(name->value).empty()) return false;
    if (original) {
        const auto* old_name = find(*original, 2, xdata_start(*original));
        if (old_name && same_name(old_name->value, "0") && !same_name(name->value, "0")) return false;
    }
    const ObjectId other = db.find_record("LAYER", name->value);
    return other == 0 || other == self;
}

int entmod_in_drawing(const resbuf* ent) {
    if (!ent || ent->restype != -1) return RTERROR;
    Database& db = current_drawing();
    ObjectId id = db.from_name(ent->resval.rlname);
    const DbObject* o = db.object(id);
    if (!o || o->erased || (o->kind != ObjectKind::Entity && o->kind != ObjectKind::TableRecord)) return RTERROR;
    if (o->kind == ObjectKind::Entity && locked_in_a_space(db, id)) return RTREJ;
    // The object's groups are read where they stand, not copied (a polyline
    // of many vertices holds a long list): nothing below changes the drawing
    // before the object itself is updated. Its own groups end at oxd.
    const dxf::TagList& original = o->tags;
    const std::size_t oxd = xdata_start(original);
    const auto own_begin = original.begin();
    const auto own_end = original.begin() + static_cast<std::ptrdiff_t>(oxd);
    ConvertedList conv;
    std::string error;
    if (!list_to_tags(db, ent->rbnext, &original, original[0].value, conv, error)) return RTERROR;

    dxf::TagList body;
    auto type_at = std::find_if(conv.body.begin(), conv.body.end(), [](const dxf::Tag& t) { return t.code == 0; });
    if (type_at != conv.body.end()) {
        if (!same_name(type_at->value, original[0].value)) return RTERROR;
        // A whole list: it replaces the entity's groups.
        // The converted groups are taken over: they are not needed again.
        if (type_at == conv.body.begin()) {
            body = std::move(conv.body);
            body.front() = original[0];
        } else {
            body.reserve(conv.body.size());
            body.push_back(original[0]);
            for (auto it = conv.body.begin(); it != conv.body.end(); ++it)
                if (it != type_at) body.push_back(std::move(*it));
        }
    } else {
        // Only some groups: each replaces the group of that code in turn.
        body.assign(own_begin, own_end);
        std::map<int, std::size_t> used;
        for (const auto& t : conv.body) {
            std::size_t k = used[t.code]++;
            std::size_t seen = 0;
            bool placed = false;
            for (auto& u : body)
                if (u.code == t.code && seen++ == k) {
                    u = t;
                    placed = true;
                    break;
                }
            if (!placed) body.push_back(t);
        }
    }
    // The handle and the owner belong to the database, whatever the list says.
    const int hcode = (o->kind == ObjectKind::TableRecord && original[0].value == "DIMSTYLE") ? 105 : 5;
    // Each stays where the list has it, or goes back to its old place.
    auto keep_group = [&](int code) {
        auto old_at = std::find_if(own_begin, own_end, [&](const dxf::Tag& t) { return t.code == code; });
        auto new_at = std::find_if(body.begin() + 1, body.end(), [&](const dxf::Tag& t) { return t.code == code; });
        if (old_at == own_end) {
            if (code == hcode && new_at != body.end()) body.erase(new_at);
            return;
        }
        if (new_at != body.end()) {
            *new_at = *old_at;
        } else {
            auto index = std::min<std::ptrdiff_t>(old_at - own_begin, static_cast<std::ptrdiff_t>(body.size()));
            body.insert(body.begin() + index, *old_at);
        }
    };
    keep_group(hcode);
    keep_group(330);
    if (o->kind == ObjectKind::Entity) {
        body = without_added_defaults(std::move(body), original);
    }
    if (!db.r12() && find(original, 100, oxd) && !find(body, 100, body.size())) {
        dxf::TagList head, rest{body[0]};
        for (std::size_t i = 1; i < body.size(); ++i) {
            if (body[i].code == hcode || body[i].code == 330)
                head.push_back(body[i]);
            else
                rest.push_back(body[i]);
        }
        body = with_entity_subclasses(std::move(rest), head);
    }

    std::vector<AppData> xdata = split_xdata(original);
    if (conv.has_xdata) {
        if (!apps_registered(db, conv.xdata)) return RTERROR;
        for (const auto& a : conv.xdata) {
            auto it =
                std::find_if(xdata.begin(), xdata.end(), [&](const AppData& x) { return same_name(x.app, a.app); });
            if (it != xdata.end())
                *it = a;
            else
                xdata.push_back(a);
        }
    }
    dxf::TagList tags = join(std::move(body), xdata);
    if (!values_acceptable(db, original[0].value, tags, id, &original)) return RTERROR;
    // Only a layer the list changes to is made; the entity's own layer is
    // left alone even when the drawing has no table entry for it.
    const auto* old_layer = find(original, 8, oxd);
    const auto* new_layer = find(tags, 8, xdata_start(tags));
    const bool entity = o->kind == ObjectKind::Entity;
    if (entity && new_layer && (!old_layer || old_layer->value != new_layer->value)) ensure_layer(db, tags);
    // Groups the list adds (a colour, a dimension's block, ...) go where
    // their subclass holds them, however the list ordered them.
    if (!entity) return db.replace_tags(id, std::move(tags)) ? RTNORM : RTERROR;
    if (!db.update_entity(id, std::move(tags))) return RTERROR;
    // A dimension modified after dimension variables were set takes them,
    // as DIM UPDATE would: that is how a program writes a dimension back.
    if (db.type(id) == "DIMENSION" && dimension_variables_pending() && !take_pending_dimension_variables(db, id))
        return RTERROR;
    return RTNORM;
}

int entmake_in_drawing(const resbuf* ent) {
    if (!ent) return RTERROR;
    Database& db = current_drawing();
    auto& st = entmake_state(db);
    ConvertedList conv;
    std::string error;
    if (!list_to_tags(db, ent, nullptr, "", conv, error)) return RTERROR;
    auto type_at = std::find_if(conv.body.begin(), conv.body.end(), [](const dxf::Tag& t) { return t.code == 0; });
    if (type_at == conv.body.end()) return RTERROR;
    std::string type = upper(type_at->value);
    dxf::TagList body{{0, type}};
    for (auto it = conv.body.begin(); it != conv.body.end(); ++it)
        if (it != type_at) body.push_back(*it);
    if (conv.has_xdata && !apps_registered(db, conv.xdata)) return RTERROR;
    dxf::TagList tags = join(body, conv.xdata);
    if (!values_acceptable(db, type, tags, 0, nullptr)) return RTERROR;

    if (is_table_type(type)) {
        const auto* name = find(body, 2, body.size());
        if (!name || name->value.empty() || db.find_record(type, name->value)) return RTERROR;
        if (!find(body, 70, body.size())) tags.insert(tags.begin() + 2, dxf::Tag{70, "0"});
        return db.add_table_record(type, std::move(tags)) ? RTNORM : RTERROR;
    }
    if (type == "BLOCK") {
        const auto* name = find(body, 2, body.size());
        if (st.block_begin || !name || name->value.empty() || !find(body, 10, body.size())) return RTERROR;
        st.block_begin = std::move(tags);
        st.block_entities.clear();
        st.complex.clear();
        return RTNORM;
    }
    if (type == "ENDBLK") {
        if (!st.block_begin) return RTERROR;
        return finish_block(db, tags);
    }
    if (type == "VERTEX" || type == "ATTRIB") {
        if (st.complex.empty() || st.complex_sub != type || !valid_entity_list(type, body)) return RTERROR;
        st.complex.push_back(std::move(tags));
        return RTNORM;
    }
    if (type == "SEQEND") {
        if (st.complex.empty()) return RTERROR;
        // SEQEND sits on the layer of its head.
        if (!find(body, 8, body.size()))
            if (const auto* layer = find(st.complex.front(), 8, st.complex.front().size()))
                tags.insert(tags.begin() + 1, *layer);
        st.complex.push_back(std::move(tags));
        auto lists = std::move(st.complex);
        st.complex.clear();
        return commit_entities(db, std::move(lists));
    }
    if (!is_known_entity(type) || !valid_entity_list(type, body)) return RTERROR;
    if (type == "INSERT") {
        const auto* name = find(body, 2, body.size());
        if (!db.find_block(name->value)) return RTERROR;
    }
    // A new head drops any complex entity left unfinished.
    st.complex.clear();
    if (const std::string_view sub = following_sub_entity(body); !sub.empty()) {
        st.complex_sub = std::string(sub);
        st.complex.push_back(std::move(tags));
        return RTNORM;
    }
    std::vector<dxf::TagList> one;
    one.push_back(std::move(tags));
    return commit_entities(db, std::move(one));
}

int entdel_in_drawing(const ads_name ent) {
    if (!ent) return RTERROR;
    Database& db = current_drawing();
    ObjectId id = db.from_name(ent);
    if (!db.valid(id)) return RTERROR;
    const DbObject* o = db.object(id);
    if (o->kind != ObjectKind::Entity || o->container.kind != ContainerKind::Entities) return RTERROR;
    std::string type = db.type(id);
    if (is_sub_entity_type(type)) return RTERROR;
    if (db.on_locked_layer(id)) return RTREJ;
    return db.set_erased(id, !o->erased) ? RTNORM : RTERROR;
}

// An entity call made outside a command is one undo step, whatever it
// changes (a layer it creates included); a call that fails changes nothing.
template <typename Call>
int as_one_step(const char* name, Call call) {
    UndoStepScope step(name);
    const int status = call();
    if (status != RTNORM && status != RTKWORD) step.fail();
    return status;
}

static int entmod_body(const resbuf* ent) {
    return as_one_step("ENTMOD", [&] { return entmod_in_drawing(ent); });
}
int ads_entmod(const resbuf* ent) { return host::at_api_edge(entmod_body, ent); }

static int entmake_body(const resbuf* ent) {
    return as_one_step("ENTMAKE", [&] { return entmake_in_drawing(ent); });
}
int ads_entmake(const resbuf* ent) { return host::at_api_edge(entmake_body, ent); }

static int entdel_body(const ads_name ent) {
    return as_one_step("ENTDEL", [&] { return entdel_in_drawing(ent); });
}
int ads_entdel(const ads_name ent) { return host::at_api_edge(entdel_body, ent); }

static int entnext_body(const ads_name ent, ads_name result) {
    if (!result) return RTERROR;
    Database& db = current_drawing();
    ObjectId from = 0;
    if (ent && !ads_name_nil(ent)) {
        from = db.from_name(ent);
        if (!db.valid(from)) {
            ads_name_clear(result);
            return RTERROR;
        }
    }
    ObjectId next = db.next_entity(from);
    if (!next) {
        ads_name_clear(result);
        return RTERROR;
    }
    db.to_name(next, result);
    return RTNORM;
}
int ads_entnext(const ads_name ent, ads_name result) { return host::at_api_edge(entnext_body, ent, result); }

static int entlast_body(ads_name result) {
    if (!result) return RTERROR;
    Database& db = current_drawing();
    ObjectId id = db.last_entity();
    if (!id) {
        ads_name_clear(result);
        return RTERROR;
    }
    db.to_name(id, result);
    return RTNORM;
}
int ads_entlast(ads_name result) { return host::at_api_edge(entlast_body, result); }

static int entupd_body(const ads_name ent) {
    if (!ent) return RTERROR;
    Database& db = current_drawing();
    ObjectId id = db.from_name(ent);
    if (!db.valid(id) || db.erased(id)) return RTERROR;
    // A dimension is redrawn from its points (with the dimension variables
    // set since the last update, when there are such); one on a locked
    // layer keeps its picture.
    if (db.type(id) != "DIMENSION" || db.on_locked_layer(id)) return RTNORM;
    return as_one_step("ENTUPD", [&] {
        if (dimension_variables_pending()) return take_pending_dimension_variables(db, id) ? RTNORM : RTERROR;
        return regenerate_dimension(db, id) ? RTNORM : RTERROR;
    });
}
int ads_entupd(const ads_name ent) { return host::at_api_edge(entupd_body, ent); }

static int handent_body(const char* handle, ads_name entres) {
    if (!handle || !entres) return RTERROR;
    Database& db = current_drawing();
    ObjectId id = db.find_by_handle(handle);
    if (!db.valid(id)) {
        ads_name_clear(entres);
        return RTERROR;
    }
    db.to_name(id, entres);
    return RTNORM;
}
int ads_handent(const char* handle, ads_name entres) { return host::at_api_edge(handent_body, handle, entres); }

static int regapp_body(const char* appname) {
    if (!appname || !*appname) return RTERROR;
    Database& db = current_drawing();
    if (db.find_record("APPID", appname)) return RTERROR;
    return db.add_table_record("APPID", {{0, "APPID"}, {2, appname}, {70, "0"}}) ? RTNORM : RTERROR;
}
int ads_regapp(const char* appname) { return host::at_api_edge(regapp_body, appname); }
