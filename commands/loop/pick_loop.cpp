// KVDIM, KVDIMM and their pick loop.
#include "commands/loop/pick_loop.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/coinciding_curves.h"
#include "commands/change/movie.h"
#include "commands/change/value_change.h"
#include "commands/changes/changed_entities.h"
#include "commands/cleanup/not_to_scale.h"
#include "commands/ending/end_of_command.h"
#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/pick/overlay.h"
#include "commands/pick/pick_candidates.h"
#include "commands/session/command_setup.h"
#include "commands/slides/undo_slides.h"
#include "commands/text/command_aliases.h"
#include "foundation/core/console_output.h"
#include "foundation/core/memory.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/dialogs/guide.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/geometry/vectors.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/layers.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Lets the user choose a dimension by picks and keywords at one prompt and passes the choice to a
// value change. run_value_command wraps set-up, model load and clean-up around kvdim_loop or
// kvdimm_edit, and both of these call dimension_edit_loop. The choice travels through shared state
// (candidate list, pick state, picked list) more than through return values. A memory shortage
// shows up as mem_failed and is acted on once the loop has returned and end_pick_loop has run.
constexpr double kPickDistance = 0.25;
// The host's ERRNO after a pick that hit nothing, and after Enter on an
// empty line.
constexpr int kErrnoNothingPicked = 7;
constexpr int kErrnoEmptyLine = 52;
// Base prompts: the first pick, and every pick after a change.
constexpr int kFirstPrompt = 4;
constexpr int kNextPrompt = 1;

// The candidate on show, or null.
const PickCandidate* chosen_candidate() {
    // An index of -1 stands for nothing on show. The pointer leads into the shared list, so use it
    // before the list is rebuilt or emptied.
    const CandidateList& list = candidate_list();
    if (list.chosen_candidate < 0 || list.chosen_candidate >= list.candidate_count) return nullptr;
    return &list.candidates[static_cast<std::size_t>(list.chosen_candidate)];
}

// Leaves at most one of the three current objects set. All are cleared first so that the object of
// an earlier pick of another type does not linger.
void set_current_objects(const PickCandidate& candidate) {
    PickState& state = pick_state();
    state.current_line = ObjectRef{};
    state.current_arc = ObjectRef{};
    state.current_dimension = ObjectRef{};
    switch (object_type(candidate.entity_object)) {
        case ModelType::LINE: state.current_line = candidate.entity_object; break;
        case ModelType::ARC: state.current_arc = candidate.entity_object; break;
        case ModelType::DIMENSION: state.current_dimension = candidate.entity_object; break;
        default: break;
    }
}

// Fills the first "[]" only, so several numbers go in by repeated calls, from left to right. A
// text without a placeholder stays as it is.
void replace_placeholder(std::string& text, int value) {
    const std::size_t at = text.find("[]");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
}

// The prompt of the loop, with the candidate status when one is on show;
// without one the status left on the command line is blanked first.
std::string loop_prompt(const std::string& base) {
    PickState& state = pick_state();
    const CandidateList& list = candidate_list();
    if (list.candidate_count > 0 && chosen_candidate() != nullptr) {
        std::string status;
        if (list.candidate_count == 1) {
            status = message_text(79);
        } else {
            // The list index counts from 0 and the user's from 1: with index 1 of 3 candidates the
            // first call puts in 2 and the second 3.
            status = message_text(80);
            replace_placeholder(status, list.chosen_candidate + 1);
            replace_placeholder(status, list.candidate_count);
        }
        std::string prompt = base + " " + status + " ";
        // Remembered so that a later prompt without a status can blank this one. A base of 10
        // characters and a status of 20 give a prompt of 32 with the two blanks, and a width of
        // 31.
        state.command_line_width = static_cast<std::int32_t>(prompt.size()) - 1;
        return prompt;
    }
    if (state.command_line_width > 0) {
        print_text("\r" + std::string(static_cast<std::size_t>(state.command_line_width), ' ') + "\r");
    }
    return base;
}

// Called only after step_history has answered 1. The outlines and the overlay follow the full
// redraw, in the same order as in change_accepted_dimension.
void redraw_after_step() {
    make_dummy_slide();
    redraw_all(0);
    draw_dimension_outlines();
    redraw_overlay();
}

// The new part origin the user gives point by point; 1 when one was given.
int ask_new_origin() {
    // Without a layer to write on, the command stops here, before any point is read or the model
    // is touched.
    if (use_unlocked_layer(nullptr) == 0) {
        print_message(5, 1);
        return 0;
    }
    ObjectRef origin = first_origin().point;
    Vec3 saved{};
    // Kept so that a cancel can put the origin back after it has been moved.
    get_point(&origin, &saved);
    print_message(3, 0);
    int given = 0;
    Vec3 point{};
    while (true) {
        Vec3 next{};
        const int status = get_point_ucs(&next);
        // Every point moves the origin at once and the loop asks again, so the last point given
        // wins.
        if (status == RTNORM) {
            point = next;
            given = 1;
            set_point(&origin, &point);
            redraw_overlay_all();
            continue;
        }
        // A cancel also drops points already given: the old position returns and the model is not
        // loaded again.
        if (status == RTCAN) {
            set_point(&origin, &saved);
            return 0;
        }
        break;
    }
    if (given == 0) return 0;
    // The new origin goes into the command layer state first; then the loaded model and its
    // candidates are dropped and the model is read again. Object references taken before this,
    // such as origin above, must not be used after it.
    CommandLayerState& layer = command_layer_state();
    layer.picked_origin = point;
    layer.origin_picked = 1;
    reset_after_command();
    free_all_tables();
    drop_pick_candidates();
    redraw_overlay();
    edit_bracket(2);
    edit_bracket(1);
    load_model(-1);
    redraw_overlay_all();
    return 1;
}

void change_part_origin() {
    CommandLayerState& layer = command_layer_state();
    // Stays 1 during the whole exchange, including the reload inside ask_new_origin, and goes back
    // to 0 at the end.
    layer.keep_selection = 1;
    clear_all_picked();
    clear_highlights(0);
    drop_pick_candidates();
    ask_new_origin();
    redraw_overlay_all();
    drop_pick_candidates();
    // Runs whether or not a new origin was given, so the axis passes through the origin now in
    // force, which after a cancel is the old one.
    rebuild_pick_axis(part_origin_position());
    layer.keep_selection = 0;
    // Mode 2 leaves enter_leaves and highlight_related alone, because the pick loop that ran the
    // keyword carries on afterwards and still needs them.
    end_pick_loop(2);
}

// Accepts longer words by their beginning, in all capitals or all small letters: "MOVIE3" and
// "movie3" pass, "Movie3" does not.
bool begins_with_movie(const std::string& word) { return word.rfind("MOVIE", 0) == 0 || word.rfind("movie", 0) == 0; }

// keyword_matches answers 0 for a match. The tests run in order and the first match wins; a word
// that matches none of them does nothing.
void run_keyword(const std::string& word) {
    PickState& state = pick_state();
    if (keyword_matches(word, "?") == 0) {
        // The guide opens only while the user has it on.
        if (state.kvdim_active == 1 && message_has_guide(kFirstPrompt) == 1) {
            show_guide_popup(-kFirstPrompt, message_text(kFirstPrompt));
            redraw_overlay_all();
        }
    } else if (keyword_matches(word, "kvOrig") == 0) {
        // A new origin frees the tables and loads the model again, so it is accepted only while no
        // value has been changed in this command.
        if (command_layer_state().drawing_changed == 0) {
            change_part_origin();
        } else {
            print_text("\n");
            print_message(104, 1);
        }
    } else if (keyword_matches(word, "Kvtips") == 0) {
        show_help(3);
    } else if (keyword_matches(word, "Redraw") == 0) {
        redraw_overlay_all();
    } else if (keyword_matches(word, "Undo") == 0) {
        // Redraws only when the history really moved; at any other answer the display stays as it
        // is.
        if (step_history(-1) == 1) redraw_after_step();
    } else if (keyword_matches(word, "rEdo") == 0) {
        if (step_history(1) == 1) redraw_after_step();
    } else if (keyword_matches(word, "History") == 0) {
        show_change_history();
    } else if (keyword_matches(word, "Clean") == 0) {
        print_text("\n");
        // The clean-up changes values too, so it runs under the same flag that run_value_change
        // raises around its edit.
        set_in_value_change(1);
        clean_up_values();
        set_in_value_change(0);
    } else if (begins_with_movie(word) || keyword_matches(word, "Movie") == 0) {
        play_history_movie();
    }
}

// A pick of an entity at the world point: a new candidate list unless the
// point is within the pick distance of the last new pick, then the next
// candidate on show.
void take_pick(const ads_name entity, Vec3 point) {
    PickState& state = pick_state();
    CandidateList& list = candidate_list();
    // previous_pick moves only when a new list is built. After a new pick at x = 0, a pick at 0.2
    // steps through the list, and one at 0.4 starts a new search although it is only 0.2 from the
    // last. An empty list is searched again at any distance.
    if (list.candidate_count == 0 || vec_length(vec_sub(point, state.previous_pick)) > pick_distance()) {
        rebuild_pick_axis(point);
        state.previous_pick = point;
        view_setup().start_pick_plane = view_setup().pick_plane;
        clear_highlights(0);
        highlight_candidate(0);
        // With -1 the step further down lands on index 0, the first candidate found.
        list.chosen_candidate = -1;
        find_pick_candidates(EntityName{{entity[0], entity[1]}});
    }
    // highlight_candidate is given no index, so the old candidate must lose its highlight before
    // chosen_candidate moves on.
    if (chosen_candidate() != nullptr) {
        highlight_candidate(0);
        if (release_number() >= 14) clear_highlights(0);
    }
    if (list.candidate_count > 0) {
        // Wraps around: three candidates come up as 0, 1, 2, 0. The test of the count above also
        // keeps the remainder from dividing by zero.
        list.chosen_candidate = (list.chosen_candidate + 1) % list.candidate_count;
        const PickCandidate& candidate = list.candidates[static_cast<std::size_t>(list.chosen_candidate)];
        // From here the axis passes through the candidate's own point and no longer through the
        // point the user picked.
        rebuild_pick_axis(candidate.point);
        set_current_objects(candidate);
        highlight_candidate(1);
    }
    redraw_overlay_all();
}

// What a pick that leaves nothing to change says: the point hit no object,
// the object offers nothing to change, or the dimension picked follows
// from others.
void say_nothing_picked(const ads_name entity, bool hit) {
    const char* text = "No object found there.";
    if (hit) {
        // An index below 1 means the entity has no record in the model; entity_kind is then not
        // asked and the general text is used.
        const std::int32_t index = find_entity(EntityName{{entity[0], entity[1]}});
        text = index >= 1 && entity_kind(index) == EntityKind::DIMENSION
                   ? "That dimension follows from other dimensions; it cannot be changed."
                   : "Nothing to change there.";
    }
    print_text(std::string(text) + "\n");
}

// Where the pick loop stands after a pick that found nothing to change.
enum class AfterNothing { None, Picked, EnterTaken, ValueTaken };

// The whole word must be a number: "12.5" and "1e3" pass, while "12.5x" and an empty word fail.
bool is_number(const char* word) {
    char* end = nullptr;
    std::strtod(word, &end);
    return end != word && *end == '\0';
}

// A pick that missed also takes back the candidate shown before it, so a following Enter cannot
// accept that one by accident.
void forget_shown_candidate() {
    if (chosen_candidate() == nullptr) return;
    drop_pick_candidates();
    clear_highlights(0);
    redraw_overlay_all();
}

// Runs one value change of KVDIM's loop with the accepted candidate.
void change_accepted_dimension() {
    // The axis returns to the accepted candidate before the pick plane is stored in the change
    // record. The record in turn must come before edit_current_dimension, which does nothing
    // without a change history.
    if (const PickCandidate* candidate = chosen_candidate()) rebuild_pick_axis(candidate->point);
    if (add_change_record(view_setup().pick_plane) == 1) redraw_overlay_all();
    clear_pick_list();
    edit_current_dimension(0);
    // The candidates were found before the value changed, so they are forgotten and the next pick
    // searches again.
    CandidateList& list = candidate_list();
    list.chosen_candidate = -1;
    list.candidate_count = 0;
    list.pick_data = ObjectRef{};
    update_drawing_entities();
    clear_changed_entities();
    clear_highlights(0);
    redraw_all(0);
    make_current_undo_slide();
    draw_dimension_outlines();
    redraw_overlay();
}

void kvdim_loop() {
    PickState& state = pick_state();
    init_model_objects();
    save_all_geometry(1);
    make_undo_slide(0);
    std::string base;
    get_message(kFirstPrompt, base);
    draw_dimension_outlines();
    redraw_overlay();
    // A memory shortage ends the loop here; run_value_command then decides whether to start again.
    for (int pass = 0; mem_failed() == 0; ++pass) {
        if (pass > 0) print_text("\n");
        // Both flags are raised just for the call: enter_leaves lets Enter end it with nothing on
        // show, and highlight_related makes it fill the picked list that is tested below.
        state.enter_leaves = 1;
        state.highlight_related = 1;
        dimension_edit_loop(base);
        state.enter_leaves = 0;
        state.highlight_related = 0;
        // Esc clears drawing_changed, even when earlier passes changed values, and so gives those
        // changes up.
        if (state.cancelled == 1) {
            command_layer_state().drawing_changed = 0;
            return;
        }
        // Enter with nothing chosen leaves the picked list empty. drawing_changed keeps its value,
        // so the changes made so far stand.
        if (picked_count() == 0) return;
        change_accepted_dimension();
        base = message_text(kNextPrompt);
    }
}

void kvdimm_edit() {
    PickState& state = pick_state();
    init_model_objects();
    save_all_geometry(1);
    redraw_overlay_all();
    std::string base;
    get_message(kFirstPrompt, base);
    // enter_leaves is not raised here, so Enter with nothing on show only brings the prompt back;
    // an accepted candidate or Esc ends the pick.
    state.highlight_related = 1;
    dimension_edit_loop(base);
    state.highlight_related = 0;
    if (picked_count() > 0) edit_picked_dimension(0);
}

// After running out of memory: everything the command built is dropped and
// the command may start again from its set-up.
void drop_after_memory_failure() {
    free_change_history();
    reset_all();
    clear_break_latch();
    // Without this mem_failed would still report the old shortage, and kvdim_loop would end before
    // its first pass after the restart.
    mem_reset_failure();
    CommandLayerState& layer = command_layer_state();
    layer.setup_done = 0;
    layer.model_loaded = 0;
}

void print_memory_end() {
    print_text("\n");
    print_message(30, 0);
    print_text(" ");
    print_message(31, 1);
}

// An index without a record counts as not changed.
bool entity_changed(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    return r != nullptr && r->changed == 1;
}

bool member_touched(ObjectRef main) {
    // Members are numbered from 1, and a serial of 0 or less marks an empty reference. One member
    // is enough, either edited itself or with its entity record flagged.
    const std::int32_t members = member_count(main);
    for (std::int32_t n = 1; n <= members; ++n) {
        const ObjectRef member = get_member(n, main);
        if (member.serial <= 0) continue;
        if (is_object_edited(member) == 1 || entity_changed(object_entity_index(member))) return true;
    }
    return false;
}

bool dimension_touched(const EntityRecord& r) {
    // Not every dimension uses all of these references; the empty ones are skipped by their
    // serial. One edited reference is enough.
    const std::array<ObjectRef, 7> refs = {r.surface_1,           r.surface_2,           r.dimension_plane,
                                           r.dimension().point_1, r.dimension().point_2, r.dimension().point_3,
                                           r.dimension().point_4};
    for (const ObjectRef& ref : refs) {
        if (ref.serial > 0 && is_object_edited(ref) == 1) return true;
    }
    return false;
}

// One edit of a value with the edit flag of the model raised around it.
int run_value_change(std::int32_t mode, ObjectRef item) {
    set_in_value_change(1);
    const int result = edit_dimension_value(mode, item, view_setup().pick_plane);
    set_in_value_change(0);
    // Zero or a negative result leaves drawing_changed as it was, so an earlier successful change
    // in the same command still counts.
    if (result > 0) {
        command_layer_state().drawing_changed = 1;
        mark_changed_entities();
    }
    return result;
}

// A value command's set-up, load and loop, run once more after a memory
// shortage; a second shortage ends the command instead of starting it again.
// `begin` runs before each start, `redraw` after the set-up.
void run_value_command(const std::function<void()>& begin, bool redraw, const std::function<void()>& loop) {
    CommandLayerState& layer = command_layer_state();
    // A first shortage, at restarts 0, drops everything and goes round again; a second, at
    // restarts 1, prints the closing messages and stops.
    for (int restarts = 0;; ++restarts) {
        begin();
        print_version_banner(1);
        if (command_setup() != 1) break;
        settings_differ();
        value_record_state().display_kind = DISPLAY_MODEL;
        layer.drawing_changed = 0;
        if (redraw) redraw_overlay();
        // When the load does not answer 1 the loop is skipped, but the clean-up below still runs.
        if (load_model(1) == 1) loop();
        // Comes before the test of mem_failed, so a shortage during the clean-up also leads to a
        // restart.
        end_pick_loop(3);
        if (mem_failed() == 0) break;
        drop_after_memory_failure();
        if (restarts >= 1) {
            print_memory_end();
            break;
        }
    }
}

}  // namespace

int cmd_kvdim() {
    PickState& state = pick_state();
    // Handed over as a function so that a restart after a memory shortage counts from zero and
    // raises kvdim_active again.
    const auto begin = [&state] {
        ADS_tools_count(0, 0);
        state.kvdim_active = 1;
    };
    run_value_command(begin, true, [] { kvdim_loop(); });
    // The history must outlast the loop, as Undo, rEdo and each value edit use it; it is freed
    // once no restart can follow.
    free_change_history();
    state.kvdim_active = 0;
    return RTNORM;
}

int cmd_kvdimm() {
    run_value_command([] {}, false, [] { kvdimm_edit(); });
    return RTNORM;
}

int dimension_edit_loop(const std::string& base_prompt) {
    PickState& state = pick_state();
    CandidateList& list = candidate_list();
    state.cancelled = 0;
    list.candidate_count = 0;
    list.chosen_candidate = -1;
    rebuild_pick_axis(Vec3{});
    // Only a starting value: the list is empty, so take_pick searches at the first pick whatever
    // the distance.
    state.previous_pick = Vec3{};
    view_setup().start_pick_plane = view_setup().pick_plane;
    state.current_line = ObjectRef{};
    state.current_arc = ObjectRef{};
    state.current_dimension = ObjectRef{};
    int status = RTNONE;
    // After a pick that found nothing to change, the answers meant for the
    // dimension it did not find (Enter to take it, a value, Enter after the
    // value) are not taken as answers of the loop, so that a script's next
    // lines are not run as commands once KVDIM has ended.
    AfterNothing after = AfterNothing::None;
    while (true) {
        const std::string prompt = loop_prompt(base_prompt);
        // Bit 128 lets any typed text through as a keyword, which is how numbers reach the test
        // below. ads_initget holds for one input call only, so it is repeated on every pass.
        ads_initget(128, keyword_menus().pick_loop.c_str());
        ads_name entity = {0, 0};
        ads_point point = {0.0, 0.0, 0.0};
        status = ads_entsel(prompt.c_str(), entity, point);
        // The state lasts for one answer. A script that misses and then sends Enter, 25, Enter
        // goes through Picked, EnterTaken and ValueTaken to None; an Enter after that is an
        // ordinary one again.
        const AfterNothing before = std::exchange(after, AfterNothing::None);
        if (status == RTKWORD) {
            std::array<char, 512> word{};
            if (ads_getinput(word.data()) == RTNORM) {
                if ((before == AfterNothing::Picked || before == AfterNothing::EnterTaken) && is_number(word.data())) {
                    print_text("No dimension is picked for that value.\n");
                    after = AfterNothing::ValueTaken;
                } else {
                    run_keyword(word.data());
                }
            }
            continue;
        }
        refresh_viewport_ids();
        print_text("\r");
        if (status == RTNORM) {
            // ads_entsel gives the point in user coordinates (1), while take_pick compares and
            // stores world coordinates (0).
            take_pick(entity, trans_point(Vec3{point[0], point[1], point[2]}, 1, 0));
            if (list.candidate_count == 0) {
                say_nothing_picked(entity, true);
                after = AfterNothing::Picked;
            }
        } else if (status == RTCAN || status == RTREJ) {
            state.cancelled = 1;
            // With no candidate chosen the code after the loop answers RTCAN and adds nothing to
            // the picked list.
            list.chosen_candidate = -1;
            break;
        } else if (status == RTERROR) {
            // RTERROR stands for a missed pick as well as for an empty Enter, and only ERRNO tells
            // them apart. Any other code just brings the prompt back.
            const int code = ADS_tools_getvar_int("ERRNO");
            if (code == kErrnoNothingPicked) {
                forget_shown_candidate();
                say_nothing_picked(entity, false);
                after = AfterNothing::Picked;
            } else if (code == kErrnoEmptyLine) {
                if (before == AfterNothing::Picked) {
                    after = AfterNothing::EnterTaken;
                } else if (before != AfterNothing::ValueTaken &&
                           (chosen_candidate() != nullptr || state.enter_leaves == 1)) {
                    // Accepts the candidate on show or, with enter_leaves and none on show, ends
                    // the loop empty-handed.
                    break;
                }
            }
        }
    }
    const PickCandidate* candidate = chosen_candidate();
    if (candidate == nullptr) return RTCAN;
    set_current_objects(*candidate);
    // The callers tell success by picked_count, so they must raise highlight_related before the
    // call; without it nothing is added.
    if (state.highlight_related == 1) {
        add_picked(candidate->object);
        add_picked(candidate->counterpart);
    }
    // After an accepting Enter this is RTERROR, as ads_entsel reported the empty line that way, so
    // it is no sign of failure.
    return status;
}

int edit_current_dimension(std::int32_t mode) {
    if (has_change_history() == 0) return 0;
    // The empty reference names no dimension; the edit goes by the change history instead.
    return run_value_change(mode, ObjectRef{});
}

int edit_picked_dimension(std::int32_t mode) {
    ObjectRef item;
    std::int32_t cursor = 0;
    // A cursor of 0 starts at the head of the picked list, so the first dimension in it is taken;
    // with none there the answer is 0.
    if (next_picked(ModelType::DIMENSION, &item, &cursor) == 0) return 0;
    if (const PickCandidate* candidate = chosen_candidate()) rebuild_pick_axis(candidate->point);
    return run_value_change(mode, item);
}

void mark_changed_entities() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        if (entity_kind(i) == EntityKind::POLYCURVE) {
            // Worked out afresh on each call, so a polycurve's flag can fall back to 0. For the
            // other kinds a flag once set is kept by the test below.
            r->changed = member_touched(r->object) ? 1 : 0;
            continue;
        }
        if (r->changed == 1) continue;
        r->changed = is_object_edited(r->object);
        if (r->changed == 1 && (entity_kind(i) == EntityKind::ARC || entity_kind(i) == EntityKind::CIRCLE ||
                                entity_kind(i) == EntityKind::ELLIPSE)) {
            // An edited arc, circle or ellipse also flags the record of its radius value, if there
            // is one, even when that value was not edited itself.
            const ObjectRef radius = cylinder_radius_value(arc_cylinder(r->object));
            EntityRecord* radius_record = entity_record(object_entity_index(radius));
            if (radius.serial > 0 && radius_record != nullptr) radius_record->changed = 1;
        }
        // A dimension counts as changed too when one of the surfaces or points it refers to was
        // edited, though its own object was not.
        if (entity_kind(i) == EntityKind::DIMENSION && r->changed == 0 && dimension_touched(*r)) r->changed = 1;
    }
}

void end_pick_loop(std::int32_t mode) {
    refresh_drawing(5);
    redraw_overlay();
    // Mode 2 comes from a change of origin inside a running pick loop; the other callers have
    // finished with the loop's flags.
    if (mode != 2) {
        pick_state().highlight_related = 0;
        pick_state().enter_leaves = 0;
        release_coinciding_curves();
    }
}

int highlight_related_on() { return pick_state().highlight_related; }

double pick_distance() { return kPickDistance; }

void reset_pick_loop() { reset_pick_candidates(); }

}  // namespace kv
