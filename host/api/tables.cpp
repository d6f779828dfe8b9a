// Symbol-table access: tblsearch, tblnext (one cursor per table, reset by
// rewind and moved by tblsearch with setnext) and tblobjname. The BLOCK table
// answers from the block definitions themselves, so R12 drawings (which have
// no BLOCK_RECORD table) are served the same way.
#include "ads.h"
#include "host/api/api_edge.h"
#include "host/api/group_lists.h"
#include "host/api/kept_lists.h"
#include "host/db/database.h"

#include <map>
#include <string>

namespace host {
namespace {

bool layout_block(const std::string& name) {
    std::string n = upper(name);
    return n == "*MODEL_SPACE" || n.rfind("*PAPER_SPACE", 0) == 0 || n == "$MODEL_SPACE" ||
           n.rfind("$PAPER_SPACE", 0) == 0;
}

bool known_table(const std::string& t) {
    return t == "LAYER" || t == "LTYPE" || t == "STYLE" || t == "DIMSTYLE" || t == "APPID" || t == "BLOCK" ||
           t == "UCS" || t == "VIEW" || t == "VPORT";
}

// The entries of a table in order: record ids, or BLOCK ids for "BLOCK".
std::vector<ObjectId> entries(const Database& db, const std::string& table) {
    std::vector<ObjectId> out;
    if (table == "BLOCK") {
        for (const auto& b : db.blocks())
            if (!layout_block(db.block_name(b))) out.push_back(b.begin);
        return out;
    }
    if (const auto* t = db.table(table))
        for (ObjectId id : t->records)
            if (db.valid(id)) out.push_back(id);
    return out;
}

std::string entry_name(const Database& db, ObjectId id) { return db.record_name(id); }

resbuf* entry_list(Database& db, const std::string& table, ObjectId id) {
    const auto& tags = db.tags(id);
    ListBuilder list;
    list.add_string(0, table);
    std::size_t end = xdata_start(tags);
    // Programs look up a layer or style for every entity they read: the
    // table is told apart once, not at every group.
    const bool dimstyle = table == "DIMSTYLE";
    const bool block = table == "BLOCK";
    // The groups kept, seen through pointers: none is copied. Programs look
    // up a record for entity after entity: the view's room is kept.
    static TagView body;
    body.clear();
    body.reserve(end);
    bool in_app = false;
    for (std::size_t i = 1; i < end; ++i) {
        const auto& t = tags[i];
        if (t.code == 102) {
            in_app = !t.value.empty() && t.value[0] == '{';
            continue;
        }
        if (in_app) continue;
        // A dimension style keeps its handle in 105: its group 5 is DIMBLK.
        const bool handle = t.code == 105 || (t.code == 5 && !dimstyle);
        if (handle || t.code == 100 || t.code == 330 || t.code == 360) continue;
        if (block && t.code != 2 && t.code != 70 && t.code != 10 && t.code != 20 && t.code != 30 && t.code != 1 &&
            t.code != 4)
            continue;
        body.push_back(&t);
    }
    list.add_tags(db, body);
    if (block) {
        if (const auto* b = db.block_of(id))
            for (ObjectId e : b->contents)
                if (!db.erased(e)) {
                    std::int32_t name[2];
                    db.to_name(e, name);
                    list.add_name(-2, name);
                    break;
                }
    }
    return list.release();
}

struct Cursors {
    std::uint32_t serial = 0;
    std::map<std::string, std::size_t> next;
};

Cursors& cursors(const Database& db) {
    static Cursors c;
    if (c.serial != db.serial()) {
        c = Cursors{};
        c.serial = db.serial();
    }
    return c;
}

}  // namespace
}  // namespace host

using namespace host;

static resbuf* tblsearch_body(const char* tblname, const char* sym, int setnext) {
    if (!tblname || !sym) return nullptr;
    Database& db = current_drawing();
    std::string table = upper(tblname);
    if (!known_table(table)) return nullptr;
    if (!setnext) {
        // Programs look the same entry up for entity after entity: while
        // the drawing stands as it was, the answer is the one given before.
        static KeptAnswers kept;
        // The table's name holds no line break: it ends the key's first line.
        static std::string key;
        key.assign(table).append(1, '\n').append(sym);
        return kept.answer(db, key, [&]() -> resbuf* {
            // The name index finds the entry without a walk over the table.
            if (table == "BLOCK") {
                const DbBlock* b = db.find_block(sym);
                return b != nullptr && !layout_block(db.block_name(*b)) ? entry_list(db, table, b->begin) : nullptr;
            }
            const ObjectId id = db.find_record(table, sym);
            return id != 0 ? entry_list(db, table, id) : nullptr;
        });
    }
    auto list = entries(db, table);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (same_name(entry_name(db, list[i]), sym)) {
            cursors(db).next[table] = i + 1;
            return entry_list(db, table, list[i]);
        }
    return nullptr;
}
resbuf* ads_tblsearch(const char* tblname, const char* sym, int setnext) {
    return host::at_api_edge(tblsearch_body, tblname, sym, setnext);
}

static resbuf* tblnext_body(const char* tblname, int rewind) {
    if (!tblname) return nullptr;
    Database& db = current_drawing();
    std::string table = upper(tblname);
    if (!known_table(table)) return nullptr;
    auto& next = cursors(db).next[table];
    if (rewind) next = 0;
    auto list = entries(db, table);
    if (next >= list.size()) return nullptr;
    return entry_list(db, table, list[next++]);
}
resbuf* ads_tblnext(const char* tblname, int rewind) { return host::at_api_edge(tblnext_body, tblname, rewind); }

static int tblobjname_body(const char* tblname, const char* sym, ads_name result) {
    if (!tblname || !sym || !result) return RTERROR;
    Database& db = current_drawing();
    std::string table = upper(tblname);
    if (!known_table(table)) return RTERROR;
    ObjectId id = 0;
    if (table == "BLOCK") {
        id = db.find_record("BLOCK_RECORD", sym);
        if (!id)
            if (const auto* b = db.find_block(sym)) id = b->begin;
    } else {
        id = db.find_record(table, sym);
    }
    if (!id) {
        ads_name_clear(result);
        return RTERROR;
    }
    db.to_name(id, result);
    return RTNORM;
}
int ads_tblobjname(const char* tblname, const char* sym, ads_name result) {
    return host::at_api_edge(tblobjname_body, tblname, sym, result);
}
