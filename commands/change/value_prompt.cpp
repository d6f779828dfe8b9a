#include "commands/change/value_prompt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/movie.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/changes/changed_entities.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/entity_loading.h"
#include "commands/session/pick_state.h"
#include "commands/text/command_aliases.h"
#include "dimensions/angular/vertex_angles.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/styles/value_text.h"
#include "foundation/core/console_output.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/vectors.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/equal_value_links.h"
#include "model/value_tables.h"

namespace kv {

ValuePromptState& value_prompt_state() {
    static ValuePromptState state;
    return state;
}
void reset_value_prompt_state() { value_prompt_state() = ValuePromptState{}; }

namespace {

constexpr std::int32_t kLengthClass = 102;
constexpr std::int32_t kAngleClass = 103;
constexpr double kDegreesPerRadian = 57.29577951308232;

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// Row letters name history rows outside KVDIM while it holds more than one.
bool letters_live() { return pick_state().kvdim_active == 0 && change_history().count > 1; }

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The capital letters of a keyword (its abbreviation); the whole word when
// it has none.
std::string short_form(const std::string& word) {
    std::string out;
    for (const char c : word)
        if (std::isupper(static_cast<unsigned char>(c)) != 0) out += c;
    return out.empty() ? upper(word) : out;
}

// The keyword of the prompt's menu that the answer names by its
// abbreviation or a longer start; the answer itself when none does.
std::string expand_keyword(const std::string& answer, const std::string& menu) {
    std::istringstream in(menu.substr(0, menu.find(" _")));
    const std::string a = upper(answer);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (const std::string& w : words)
        if (short_form(w) == a || upper(w) == a) return w;
    for (const std::string& w : words)
        if (a.size() > short_form(w).size() && upper(w).compare(0, a.size(), a) == 0) return w;
    return answer;
}

bool is(const std::string& keyword, std::string_view name) { return keyword_matches(keyword, name) == 0; }

std::string value_text_of(const ValueRecord& v) {
    std::string text;
    value_to_text(value_prompt_state().value_units, v, text, value_prompt_state().value_scale);
    return text;
}

ValueRecord saved_value(ObjectRef item) {
    ValueRecord s{};
    get_saved_dimension_value(&item, &s);
    return s;
}

// How many times the part's own size a typed length may reach: beyond it
// the drawing would hold numbers nobody means (or cannot write at all).
constexpr double kSizeFactor = 1000.0;

// The diagonal of the box around the part as it was read: its points and
// its circles and arcs.
double part_size() {
    Vec3 lo{0.0, 0.0, 0.0};
    Vec3 hi{0.0, 0.0, 0.0};
    bool any = false;
    auto widen = [&](Vec3 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        if (!any) {
            lo = hi = p;
            any = true;
            return;
        }
        lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    std::int32_t cursor = 0;
    ObjectRef object;
    while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) == 1) {
        const ModelType type = object_type(object);
        if (type == ModelType::POINT) {
            Vec3 p{};
            if (get_saved_point(&object, &p) == 1) widen(p);
        } else if (type == ModelType::ARC) {
            ArcRecord arc{};
            if (get_saved_arc(&object, &arc) == 1 && std::isfinite(arc.radius1)) {
                const double r = std::max(std::fabs(arc.radius1), std::fabs(arc.radius2));
                widen(vec_add(arc.centre, Vec3{r, r, 0.0}));
                widen(vec_sub(arc.centre, Vec3{r, r, 0.0}));
            }
        }
    }
    return any ? vec_length(vec_sub(hi, lo)) : 0.0;
}

std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One dimension of the drawing other than the one typed, with the value it
// showed before a value was applied.
struct OtherDimension {
    ObjectRef object;
    double value = 0.0;
};

// The value a dimension's item holds, as its text shows it (a length times
// the dimension's linear factor).
double shown_dimension_value(ObjectRef object) { return eval_value(object).value * value_scale_factor(object); }

// The values of every other dimension of the drawing, before a value is
// applied, to tell afterwards which of them gave way to it: dimensions the
// change marked and all others, equal sizes and reference dimensions too.
std::vector<OtherDimension> other_dimension_values(ObjectRef item, std::int32_t typed_entity) {
    std::vector<OtherDimension> out;
    const std::int32_t count = entity_count();
    for (std::int32_t index = 1; index <= count; ++index) {
        const EntityRecord* r = entity_record(index);
        if (r == nullptr || index == typed_entity || entity_kind(index) != EntityKind::DIMENSION) continue;
        if (r->object.serial <= 0 || r->object.serial == item.serial) continue;
        out.push_back(OtherDimension{r->object, shown_dimension_value(r->object)});
    }
    return out;
}

// A value as the list of what gave way shows it: at most four decimals,
// without trailing zeros.
std::string gave_way_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(value));
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

// 1 when the change marks geometry besides dimensions.
bool moves_geometry() {
    for (const std::int32_t index : changed_entity_state().entities) {
        const EntityKind kind = entity_kind(index);
        if (kind != EntityKind::DIMENSION && kind != EntityKind::CENTRE_MARK) return true;
    }
    return false;
}

// The turn from which the picked dimension's angle follows as turn - the
// item's value: a dimension on the other side of the same two lines as the
// dimension whose item turns the line. 0 when it shows the item's value.
double shown_turn(ObjectRef item) {
    const CandidateList& list = candidate_list();
    if (list.chosen_candidate < 0 || list.chosen_candidate >= list.candidate_count) return 0.0;
    const PickCandidate& candidate = list.candidates[static_cast<std::size_t>(list.chosen_candidate)];
    if (candidate.counterpart.serial != item.serial) return 0.0;
    return related_angle_turn(candidate.entity_object, item);
}

// The per-prompt state of one change_prompt.
struct Prompt {
    PlaneValue pick;
    ObjectRef item;
    ObjectRef counterpart;
    std::int32_t entity = 0;
    ValueRecord v{};
    ValueRecord s{};
    double typed = 0.0;
    std::string keyword;
    int allowed = 1;
    int dependent = 0;
    int replace = 0;
    int first_pass = 1;
    int letter_switched = 0;
    int right_angle_block = 0;
    int from_replacement = 0;
    // A picked angle shown as turn - value of the item (the other side of
    // the same two lines); 0 when the dimension shows the item's own value.
    double turn = 0.0;
    std::int32_t result = PROMPT_UNDECIDED;
};

// A value of the item as the picked dimension shows it.
ValueRecord on_picked_side(const Prompt& p, ValueRecord r) {
    if (p.turn != 0.0) r.value = p.turn - r.value;
    return r;
}

void draw_all(Prompt& p, std::int32_t mode) { draw_change_all_viewports(mode, p.item, p.pick); }

std::string prompt_text(const Prompt& p) {
    const ValueChangeState& change = value_change_state();
    std::string base;
    insert_into_message(value_prompt_state().prompt_message, value_text_of(on_picked_side(p, p.v)), base);
    std::string text = base;
    if (change.locked_count > 0) {
        // The count takes the place of the message's "<>" without brackets.
        std::string reason = message_text(19);
        if (const auto at = reason.find("<>"); at != std::string::npos)
            reason.replace(at, 2, std::to_string(change.locked_count) + " ");
        text = reason + " " + base;
    } else if (p.dependent == 1) {
        text = message_text(20) + " " + base;
    } else if (change.initial_warning_count > 0) {
        text = message_text(13) + " " + base;
    }
    const WorkingValueList& w = working_values();
    if (w.working_count != w.working_position)
        text = " " + std::to_string(w.working_position) + "/" + std::to_string(w.working_count) + " " + text;
    return text;
}

// The first pass of a dimension whose user text is replaced: working value
// 1 becomes the geometry size, the dimension's own value is applied.
void geometry_size_replacement(Prompt& p, std::int32_t& status) {
    WorkingValueList& w = working_values();
    ValueRecord& g = w.slots[1];
    if (g.dimension_kind == ValueKind::DIAMETRAL) {
        g.value = g.secondary_value * 2.0;
    } else if (g.display_class == kAngleClass) {
        const double t = std::fabs(std::atan(std::tan(g.secondary_value / kDegreesPerRadian))) * kDegreesPerRadian;
        g.value = p.s.value > 270.0 ? 360.0 - t : p.s.value > 180.0 ? 180.0 + t : p.s.value > 90.0 ? 180.0 - t : t;
    } else {
        g.value = g.secondary_value;
    }
    g.decimals = significant_decimals(g.value * value_prompt_state().value_scale, global_precision());
    std::string text;
    insert_into_message(12, value_text_of(g), text);
    print_text(text + "\n");
    print_message(14, 1);
    if (entity_index_ok(8800, p.entity) == 1) {
        std::string shown;
        value_to_text(dimension_units_format(p.entity), p.v, shown, value_prompt_state().value_scale);
        p.v.value = text_to_value(dimension_units_format(p.entity), p.v, shown);
    }
    p.typed = p.v.value;
    status = RTNORM;
    p.keyword = "CHANGE";
    p.from_replacement = 1;
}

// Reads one answer; the status by the host's codes or 1004.
std::int32_t read_answer(Prompt& p) {
    ValuePromptState& state = value_prompt_state();
    const std::string text = prompt_text(p);
    // While row letters are live the answer comes as typed, so that a row
    // letter is told from a keyword abbreviation; the keywords are then
    // matched here.
    const bool raw = letters_live();
    const std::string& menu = keyword_menus().value_prompt;
    ads_initget(128, raw ? nullptr : menu.c_str());
    double answer = 0.0;
    std::int32_t status = 0;
    if (p.v.display_class == kAngleClass) {
        status = ads_getangle(nullptr, text.c_str(), &answer);
        if (status == RTNORM) {
            answer *= kDegreesPerRadian;
            // The item's own value stops at 180 degrees, whichever side the
            // picked dimension shows.
            const double on_item = p.turn != 0.0 ? p.turn - answer : answer;
            if (on_item > 180.0 && get_object_bit12(p.item) == 1) {
                print_text(message_text(18) + "\n");
                status = PROMPT_UNDECIDED;
            }
        }
    } else {
        // Lengths, and every other class, are read as a length.
        status = ads_getdist(nullptr, text.c_str(), &answer);
        // A length of zero, or one too small to tell from zero, is refused:
        // held at the length tolerance instead, the entities at its ends
        // would still shrink to nothing and be erased when the command ends.
        // (Every value item carries the registry's "plain" flag from its
        // creation, so that flag exempts none.)
        const double zero = state.value_scale * geometry_tolerances().up_length;
        if (status == RTNORM && std::isfinite(answer) && std::fabs(answer) <= std::fabs(zero)) {
            print_text("cannot change to zero guisurf\n");
            return PROMPT_UNDECIDED;
        }
    }
    if (status == RTNORM && !std::isfinite(answer)) {
        print_text("Cannot change to " + number_text(answer) + ": not a number the drawing can hold.\n");
        return PROMPT_UNDECIDED;
    }
    answer /= state.value_scale != 0.0 ? state.value_scale : 1.0;
    if (status == RTKWORD) {
        char word[512] = "";
        ads_getinput(word);
        p.keyword = word;
        status = RTNORM;
        // A letter that names a keyword of the menu (E for rEdo, H for
        // History) stays that keyword; only the other letters name rows.
        const bool names_keyword = raw && expand_keyword(p.keyword, menu) != p.keyword;
        if (raw && !names_keyword && p.keyword.size() == 1 && row_of_letter(p.keyword[0]) > 0) {
            if (select_history_row(row_of_letter(p.keyword[0])) == 1) {
                const ChangeHistory& h = change_history();
                p.item = h.rows[at(h.current_row)].item;
                p.counterpart = dimension_counterpart(p.item);
                p.entity = object_entity_index(p.item);
                p.v = current_working_value();
                p.s = saved_value(p.item);
                p.typed = p.v.value;
                p.turn = 0.0;
                state.prompt_message = value_prompt_message(p.item);
                state.value_units = item_value_units(p.item);
                value_change_state().edited_item = p.item;
            }
            p.keyword = "CHANGE";
            p.first_pass = 1;
            p.letter_switched = 1;
            return status;
        }
        if (raw) p.keyword = expand_keyword(p.keyword, menu);
        preprocess_keyword(p.keyword);
    } else if (status == RTNORM) {
        if (p.v.display_class != kAngleClass) {
            const double size = part_size();
            const double limit = kSizeFactor * std::max({size, std::fabs(p.v.value), 1.0});
            if (std::fabs(answer) > limit) {
                print_text("Cannot change to " + number_text(answer * state.value_scale) + ": the part is about " +
                           number_text(size * state.value_scale) + " across.\n");
                return PROMPT_UNDECIDED;
            }
        }
        p.typed = answer;
        const std::int32_t d = significant_decimals(p.typed * state.value_scale, global_precision());
        p.typed = normalise_typed_value(p.v.dimension_kind, p.typed);
        if (d > p.v.decimals) p.v.decimals = d;
        if (answer < 0.0) {
            ValueRecord shown = p.v;
            shown.value = p.typed;
            print_text("The sign is dropped: " + value_text_of(shown) + " is taken.\n");
        }
        if (p.turn != 0.0) {
            // The value typed is the angle on the picked side; the item
            // turning the line holds the rest of the turn.
            if (p.typed >= p.turn) {
                ValueRecord shown = p.v;
                shown.value = p.typed;
                print_text("Cannot change to " + value_text_of(shown) +
                           ": the angle on the other side would vanish.\n");
                return PROMPT_UNDECIDED;
            }
            p.typed = p.turn - p.typed;
        }
        p.keyword = "CHANGE";
    }
    return status;
}

void step_working(Prompt& p, int direction) {
    WorkingValueList& w = working_values();
    if (direction < 0) {
        if (w.working_position <= 1) {
            print_message(103, 0);
            return;
        }
        w.working_position -= 1;
        std::string text;
        insert_into_message(86, "1", text);
        print_text(text);
    } else {
        if (w.working_position >= w.working_count) {
            print_message(102, 0);
            return;
        }
        w.working_position += 1;
        std::string text;
        insert_into_message(87, "1", text);
        print_text(text);
    }
    p.v = current_working_value();
    regenerate_with(p.item, p.v);
    draw_all(p, 1);
}

// How many dimensions that gave way are named one by one; the rest are
// counted.
constexpr std::size_t kGaveWayLines = 10;

// Every other dimension whose value the change moved, named by its old and
// new value, so that no value changes without a word.
void say_what_gave_way(const std::vector<OtherDimension>& before) {
    std::vector<std::string> lines;
    for (const OtherDimension& d : before) {
        const double now = shown_dimension_value(d.object);
        if (std::fabs(now - d.value) <= geometry_tolerances().up_length) continue;
        lines.push_back("  " + gave_way_text(d.value) + " became " + gave_way_text(now) + "\n");
    }
    if (lines.empty()) return;
    if (lines.size() == 1)
        print_text("1 other dimension follows this change:\n");
    else
        print_text(std::to_string(lines.size()) + " other dimensions follow this change:\n");
    for (std::size_t i = 0; i < lines.size() && i < kGaveWayLines; ++i) print_text(lines[i]);
    if (lines.size() > kGaveWayLines) print_text("  and " + std::to_string(lines.size() - kGaveWayLines) + " more\n");
}

// What a typed value did: taken, cut to the closest value that keeps the
// part, or refused; and when taken, what followed it.
void say_what_happened(const Prompt& p, const ValueRecord& asked, Applied applied,
                       const std::vector<OtherDimension>& before) {
    const std::string asked_text = value_text_of(on_picked_side(p, asked));
    switch (applied) {
        case Applied::Refused:
        case Applied::Kept:
            print_text(asked_text + " breaks the part: the value stays " +
                       value_text_of(on_picked_side(p, current_working_value())) + ".\n");
            return;
        case Applied::Cut:
            print_text(asked_text + " breaks the part: " + value_text_of(on_picked_side(p, p.v)) +
                       ", the closest value that keeps it, is taken.\n");
            break;
        case Applied::Taken: break;
    }
    say_what_gave_way(before);
    if (!moves_geometry()) print_text("Only the dimension changes: no geometry is tied to it.\n");
}

void act_on_keyword(Prompt& p) {
    ValuePromptState& state = value_prompt_state();
    const std::string& k = p.keyword;
    if (is(k, "Movie")) {
        play_value_movie(p.item, p.pick);
        return;
    }
    if (is(k, "Redraw")) {
        print_message(88, 1);
        draw_all(p, 1);
        return;
    }
    if (is(k, "Kvtips")) {
        show_help(3);
        return;
    }
    if (is(k, "History")) {
        state.history_from_prompt = 1;
        show_change_history();
        draw_all(p, 0);
        state.history_from_prompt = 0;
        return;
    }
    if (p.allowed == 1) {
        if (is(k, "Dimdec")) {
            std::string text;
            insert_into_message(108, std::to_string(p.v.decimals), text);
            int d = 0;
            if (ads_getint(text.c_str(), &d) == RTNORM && d >= 0 && d <= global_precision() && d != p.v.decimals) {
                p.v.decimals = d;
                p.keyword = "CHANGE";
                p.typed = truncate_to_decimals(d, p.v.value);
            }
        } else if (is(k, "Undo")) {
            step_working(p, -1);
            return;
        } else if (is(k, "rEdo")) {
            step_working(p, 1);
            return;
        } else if (k.rfind("TRACE", 0) == 0 || k.rfind("T", 0) == 0 || k.rfind("trace", 0) == 0 ||
                   k.rfind("t", 0) == 0) {
            if (k.size() > 5) {
                const std::int32_t steps = trace_steps_from_text(k.substr(5));
                if (steps > 0) state.trace_steps = steps;
                if (steps == kMaxTraceSteps && std::strtod(k.c_str() + 5, nullptr) > kMaxTraceSteps)
                    print_text("\nA trace draws at most " + std::to_string(kMaxTraceSteps) + " steps.\n");
            }
            trace_change(p.item, p.pick);
            return;
        }
    }
    if (p.keyword != "CHANGE") {
        if (!is(k, "Dimdec") || p.allowed == 0) {
            print_text("\n");
            print_message(109, 1);
            std::string text;
            insert_into_message(110, message_text(162), text);
            print_text(text + "\n");
        }
        return;
    }
    const bool typed = p.letter_switched == 0 && p.from_replacement == 0;
    ValueRecord asked = p.v;
    asked.value = p.typed;
    const auto before = other_dimension_values(p.item, p.entity);
    const Applied applied =
        apply_typed_value(p.item, p.counterpart, &p.v, p.s,
                          TypedValue{p.typed, state.value_scale, p.letter_switched, p.from_replacement}, &p.pick);
    p.letter_switched = 0;
    p.from_replacement = 0;
    if (typed) say_what_happened(p, asked, applied, before);
}

bool same_value(const ValueRecord& a, const ValueRecord& b) {
    return a.value == b.value && a.secondary_value == b.secondary_value;
}

// The model brought back to the state of the history without the dropped
// row. Only what depends on the history's own items is evaluated again:
// everything that depends on the dropped item alone keeps the values it was
// read with (evaluating it again at the same value may place it a little
// differently from the drawing), so nothing of it moves.
void back_to_history_state() {
    const ChangeHistory& h = change_history();
    if (h.count > 0) {
        const ObjectRef last = h.rows[at(h.count)].item;
        mark_dependents(last, dimension_counterpart(last));
    } else {
        mark_dependents(ObjectRef{}, ObjectRef{});
    }
    restore_and_reapply();
    init_model_objects();
}

}  // namespace

std::int32_t trace_steps_from_text(const std::string& text) {
    // The number cut to a whole one; a count beyond the bound is taken as
    // the bound.
    const double n = std::strtod(text.c_str(), nullptr);
    if (!(n >= 1.0)) return 0;
    if (n > kMaxTraceSteps) return kMaxTraceSteps;
    return static_cast<std::int32_t>(n);
}

std::int32_t value_prompt_message(ObjectRef item) {
    const ValueRecord v = eval_value(item);
    switch (v.dimension_kind) {
        case ValueKind::DIAMETRAL: return 8;
        case ValueKind::RADIAL: return 9;
        case ValueKind::ANGULAR: return 7;
        default: return 6;
    }
}

std::int32_t item_value_units(ObjectRef item) {
    const ValueRecord v = eval_value(item);
    const std::int32_t index = object_entity_index(item);
    const bool has_entity = entity_index_ok(8800, index) == 1;
    if (v.display_class == kAngleClass) {
        const std::int32_t units = has_entity ? dimension_units_format(index) : default_angular_units();
        ADS_tools_setvar_int("AUNITS", units);
        return units;
    }
    const std::int32_t units = has_entity ? dimension_units_format(index) : default_linear_units();
    ADS_tools_setvar_int("LUNITS", units);
    return units;
}

double value_scale_factor(ObjectRef item) {
    if (object_type(item) != ModelType::DIMENSION) return 1.0;
    const std::int32_t index = object_entity_index(item);
    if (entity_index_ok(8801, index) == 0) return 1.0;
    if (eval_value(item).display_class != kLengthClass) return 1.0;
    return dimension_dimlfac(index);
}

double normalise_typed_value(ValueKind kind, double value) {
    double v = std::fabs(value);
    if (kind == ValueKind::ANGULAR && v > 360.0) {
        // Whole turns removed at once, so that a huge angle ends; a whole
        // number of turns stays a full turn.
        v = std::fmod(v, 360.0);
        if (v == 0.0) v = 360.0;
        print_text(message_text(17) + "\n");
    }
    return v;
}

void preprocess_keyword(std::string& text) {
    if (!text.empty() && text[0] == '_') text.erase(0, 1);
    if (!text.empty() && text[0] == '?') {
        // The prompt's guide opens only while the user has it on: with the
        // tutorial turned off, "?" just redraws.
        const int n = value_prompt_state().prompt_message;
        if (message_has_guide(n) == 1) show_guide_popup(-n, "test");
        text = "Redraw";
    }
}

int history_status_line(std::string& out) {
    out.clear();
    if (!letters_live()) return 0;
    const ChangeHistory& h = change_history();
    for (std::int32_t i = 1; i <= h.count; ++i) {
        const ValueRecord v = eval_value(h.rows[at(i)].item);
        char text[96];
        std::snprintf(text, sizeof text, i == h.current_row ? "/%c<%.*f>" : "/%c(%.*f)", change_letter(i), v.decimals,
                      v.value);
        out += text;
    }
    out += ": ";
    return 1;
}

std::int32_t row_of_letter(char letter) {
    if (!letters_live()) return 0;
    for (std::int32_t n = 1; n <= kChangeLetterCount; ++n)
        if (change_letter(n) == letter) return n;
    return 0;
}

std::int32_t change_prompt(PlaneValue pick, ObjectRef item, ObjectRef counterpart) {
    ValuePromptState& state = value_prompt_state();
    const ValueChangeState& change = value_change_state();
    WorkingValueList& w = working_values();
    Prompt p{};
    p.pick = pick;
    p.item = item;
    p.counterpart = counterpart;
    p.entity = object_entity_index(item);
    p.v = eval_value(item);
    p.s = saved_value(item);
    p.turn = shown_turn(item);
    state.prompt_message = value_prompt_message(item);
    if (p.v.display_class == kAngleClass && is_right_angle(p.s.value) == 1 && entity_index_ok(8800, p.entity) == 0) {
        p.right_angle_block = 1;
        p.allowed = 0;
    }
    state.value_units = item_value_units(item);
    if (pick_state().kvdim_active == 0) {
        w.working_position = 0;
        push_working_value(p.v);
    }
    if (change.locked_count > 0) {
        p.allowed = 0;
    } else if (is_object_defined(item) == 1) {
        p.dependent = 1;
        p.allowed = 0;
    } else if (change.initial_warning_count > 0) {
        p.allowed = 0;
    }
    state.value_scale = value_scale_factor(item);
    if (entity_index_ok(8801, p.entity) == 1 && (entity_record(p.entity)->flags & ENTITY_NOT_TO_DIMENSION) != 0) {
        const DimensionVariables* vars = dimension_variables(p.entity);
        if (vars == nullptr || vars->excluded == 0) {
            p.replace = 1;
        } else if (settings_state().active.switches.user_text_flag == 1) {
            p.replace = 1;
            print_text(message_text(10) + "\n");
        } else {
            print_text(message_text(11) + "\n");
        }
    }

    bool done = false;
    while (!done) {
        p.v = eval_value(p.item);
        state.value_scale = value_scale_factor(p.item);
        std::int32_t status = 0;
        if (p.replace == 1) {
            geometry_size_replacement(p, status);
        } else {
            if (p.first_pass == 1) {
                if (message_has_guide(state.prompt_message) == 1) {
                    draw_all(p, 0);
                    std::string text;
                    get_message(state.prompt_message, text);
                }
                draw_all(p, 0);
            }
            refresh_viewport_ids();
            std::string status_line;
            if (history_status_line(status_line) == 1) print_text(status_line + "\n");
            status = read_answer(p);
        }
        if (p.letter_switched == 0) p.first_pass = 0;
        if (status == RTNONE) {
            p.result = PROMPT_ACCEPTED;
            done = true;
        } else if (status == RTCAN) {
            p.result = PROMPT_CANCELLED;
            done = true;
        } else if (status == RTNORM) {
            act_on_keyword(p);
        }
        p.replace = 0;
        if (check_step_break(7301) != 0) done = true;
    }

    if (p.allowed == 0 && p.result == PROMPT_ACCEPTED) p.result = PROMPT_CANCELLED;
    ChangeHistory& h = change_history();
    const bool row_current = h.current_row >= 1 && h.current_row <= h.count;
    // A prompt that ends on the value its row started with (Enter at once,
    // a refused value, undone values) changed nothing: it is dropped like
    // a cancelled one, so that nothing is written for it. Only KVDIM's own
    // newest row is dropped so.
    if (p.result == PROMPT_ACCEPTED && pick_state().kvdim_active == 1 && row_current && h.current_row == h.count &&
        same_value(h.rows[at(h.current_row)].values[1], current_working_value()))
        p.result = PROMPT_CANCELLED;
    if (p.right_angle_block == 0 && p.result == PROMPT_ACCEPTED) set_model_values_valid(current_model(), 1);
    if (p.result == PROMPT_ACCEPTED) {
        if (row_current) {
            ChangeRecord& r = h.rows[at(h.current_row)];
            r.value_count = r.current = w.working_position;
            w.working_count = w.working_position;
            for (std::int32_t k = 1; k <= w.working_position; ++k) r.values[at(k)] = w.slots[at(k)];
            if (w.working_position > 1 && entity_index_ok(8800, p.entity) == 1) set_entity_not_to_dim(401, p.entity, 0);
        }
        std::string first;
        insert_into_message(state.prompt_message, value_text_of(w.slots[1]), first);
        record_undo_step(first + value_text_of(current_working_value()));
    } else if (row_current) {
        const ChangeRecord& r = h.rows[at(h.current_row)];
        for (std::int32_t k = 1; k <= r.value_count; ++k) w.slots[at(k)] = r.values[at(k)];
        w.working_position = w.working_count = r.value_count;
        h.count -= 1;
        h.rows_made = h.count;
        back_to_history_state();
        // The drawing has changed only while rows of earlier changes remain:
        // a cancelled first change leaves it as it was read, and the end of
        // the command must not write it back.
        if (h.count > 0) command_layer_state().drawing_changed = 1;
    }
    return p.result;
}

}  // namespace kv
