// BLOCK (a new definition or a redefinition from a selection, whose sources
// are removed) and INSERT (a plain block reference, no attribute prompts).
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/sysvars/sysvar_table.h"

#include <cmath>

namespace host {
namespace {

// Both handlers ask their questions first and touch the drawing's entities only afterwards, so a
// cancel or a refusal at a prompt leaves them as they were. BLOCK then prepares the definition,
// copies the chosen entities into it and removes the sources last. INSERT gathers its answers into
// one tag list and adds that as a single entity. The helpers above them turn single answers into
// numbers and remove entities together with their parts.
bool paper_current() { return sysvar_short("TILEMODE", 1) == 0 && sysvar_short("CVPORT", 2) == 1; }

// The ids are collected before anything is removed and then walked from the back, so the parts go
// before their head. The valid() test skips an id that an earlier removal already took along.
void remove_with_subs(Database& db, ObjectId head) {
    auto ids = with_sub_entities(db, head);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (db.valid(*it)) db.remove_object(*it);
    }
}

bool references_block(const Database& db, ObjectId id, const std::string& name) {
    return db.type(id) == "INSERT" && same_name(dxf::first_value(db.tags(id), 2).value_or(""), name);
}

// Enter gives `fallback`; an unreadable answer gives nullopt with `ok` false, so test `ok` before
// using the value. With `angle` the result is in degrees.
std::optional<double> number_answer(const Token& t, double fallback, bool& ok, bool angle = false) {
    ok = true;
    if (t.is_enter()) return fallback;
    auto v = angle ? token_angle(t) : token_real(t);
    if (!v) ok = false;
    return v;
}

// A scale factor answer, asked again until it is a nonzero number.
int scale_answer(CommandInput& in, std::string_view prompt, double fallback, std::optional<double>& out) {
    for (;;) {
        auto t = in.next(prompt);
        if (!t) return RTCAN;
        bool ok = true;
        out = number_answer(*t, fallback, ok);
        // `ok` comes first because `out` is empty after an unreadable answer. On RTNORM `out` is
        // therefore set and nonzero, which cmd_insert relies on when it dereferences it.
        if (ok && *out != 0.0) return RTNORM;
        if (!ask_again(in, "Requires a nonzero scale factor.")) return RTERROR;
    }
}

}  // namespace

int cmd_block(CommandInput& in) {
    Database& db = current_drawing();
    std::optional<Token> name_tok;
    for (;;) {
        name_tok = in.next("Enter block name: ");
        if (!name_tok || name_tok->is_enter()) return RTCAN;  // Enter leaves the command
        // Only a text answer can be a name: an integer 12 sent by a program is refused and shown
        // through token_text.
        if (name_tok->kind == TokenKind::String && valid_symbol_name(name_tok->text)) break;
        const std::string shown = name_tok->kind == TokenKind::String ? name_tok->text : token_text(*name_tok);
        if (!ask_again(in, "Invalid block name: " + shown + ".")) return RTERROR;
    }
    const DbBlock* existing = db.find_block(name_tok->text);
    if (existing != nullptr) {
        auto yes = in.next("Block already defined. Redefine it? <N>: ");
        if (!yes) return RTCAN;
        // Enter counts as No here, like every answer other than YES or Y, and the command ends
        // with RTERROR.
        if (!token_is(*yes, "YES") && !token_is(*yes, "Y")) {
            say("Block " + db.block_name(*existing) + " is kept as it was.");
            return RTERROR;
        }
    }
    int rc = RTNORM;
    auto base = require_point(in, "Specify insertion base point: ", rc);
    if (!base) return rc;
    EntityList chosen;
    if (rc = read_selection(in, db, chosen); rc != RTNORM) return rc;
    EntityList ids = unlocked_only(db, chosen);
    if (ids.empty()) {
        say("A block needs at least one object: nothing was selected.");
        return RTERROR;
    }
    // A redefinition keeps the spelling stored in the drawing, not the one just typed.
    const std::string name = existing != nullptr ? db.block_name(*existing) : name_tok->text;
    // A block that contains a reference to itself could never be fully expanded. The test runs
    // before the first change, so a refusal loses nothing.
    for (ObjectId id : ids) {
        if (references_block(db, id, name)) {
            say("Block " + name + " references itself.");
            return RTERROR;
        }
    }
    ObjectId begin = 0;
    if (existing != nullptr) {
        begin = existing->begin;
        // The loop walks a copy, so removing objects cannot disturb the list it is reading.
        const std::vector<ObjectId> old = existing->contents;
        for (auto it = old.rbegin(); it != old.rend(); ++it) {
            if (db.valid(*it)) db.remove_object(*it);
        }
        // The BLOCK head stays and only its base point changes, so `begin` still identifies the
        // container for the new contents.
        dxf::TagList bt = db.tags(begin);
        set_point(bt, 10, *base);
        db.replace_tags(begin, std::move(bt));
    } else {
        dxf::TagList bt{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}};
        bt.push_back({10, real_text((*base)[0])});
        bt.push_back({20, real_text((*base)[1])});
        bt.push_back({30, real_text((*base)[2])});
        bt.push_back({3, name});
        bt.push_back({1, ""});
        begin = db.add_block(std::move(bt));
        if (begin == 0) return RTERROR;
    }
    const Container inside{ContainerKind::Block, begin};
    for (ObjectId id : ids) {
        const ObjectId copy = db.copy_entity(id, inside);
        if (copy == 0) return RTERROR;
        // Group 67 marks an entity as paper space, which has no meaning inside a definition.
        // Sources picked on a layout carry it, and so may their sub-entities, so each part of the
        // copy is checked.
        for (ObjectId part : with_sub_entities(db, copy)) {
            dxf::TagList t = db.tags(part);
            if (dxf::first_value(t, 67)) {
                dxf::remove_tags(t, 67);
                db.replace_tags(part, std::move(t));
            }
        }
    }
    // The sources go last because the copies are made from them; a failed copy returns before this
    // point.
    for (ObjectId id : ids) remove_with_subs(db, id);
    return RTNORM;
}

int cmd_insert(CommandInput& in) {
    Database& db = current_drawing();
    const DbBlock* block = nullptr;
    for (;;) {
        auto name_tok = in.next("Enter block name: ");
        if (!name_tok || name_tok->is_enter()) return RTCAN;  // Enter leaves the command
        const std::string asked = name_tok->kind == TokenKind::String ? name_tok->text : token_text(*name_tok);
        // Anonymous blocks belong to their dimensions and hatches.
        if (name_tok->kind == TokenKind::String && !asked.empty() && asked[0] != '*') block = db.find_block(asked);
        // `block` is still null for an unknown name, a starred name and an answer that is not
        // text, so all three get the same refusal.
        if (block != nullptr) break;
        if (!ask_again(in, "Block " + asked + " not found.")) return RTERROR;
    }
    const std::string name = db.block_name(*block);
    int rc = RTNORM;
    auto at = require_point(in, "Specify insertion point: ", rc);
    if (!at) return rc;
    std::optional<double> sx, sy, rot;
    if (rc = scale_answer(in, "Enter X scale factor <1>: ", 1.0, sx); rc != RTNORM) return rc;
    // Enter repeats the X factor: X 2 followed by Enter gives Y 2.
    if (rc = scale_answer(in, "Enter Y scale factor <use X scale factor>: ", *sx, sy); rc != RTNORM) return rc;
    for (;;) {
        auto rt = in.next("Specify rotation angle <0>: ");
        if (!rt) return RTCAN;
        bool ok = true;
        rot = number_answer(*rt, 0.0, ok, true);
        if (ok) break;
        if (!ask_again(in, "Requires an angle.")) return RTERROR;
    }
    dxf::TagList t{{0, "INSERT"}, {8, sysvar_string("CLAYER")}};
    if (paper_current()) t.push_back({67, "1"});
    t.push_back({2, name});
    t.push_back({10, real_text((*at)[0])});
    t.push_back({20, real_text((*at)[1])});
    t.push_back({30, real_text((*at)[2])});
    // A factor of 1 is the default and is left out. X 2 with Y 1 writes groups 41 and 43 but no
    // 42.
    if (*sx != 1.0) t.push_back({41, real_text(*sx)});
    if (*sy != 1.0) t.push_back({42, real_text(*sy)});
    if (*sx != 1.0) t.push_back({43, real_text(*sx)});  // Z follows X
    // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line, while 450 becomes
    // 90. A full turn such as 720 ends at 0 and writes no group 50.
    double angle = std::fmod(*rot, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle != 0.0) t.push_back({50, real_text(angle)});
    return db.add_entity(std::move(t)) != 0 ? RTNORM : RTERROR;
}

}  // namespace host
