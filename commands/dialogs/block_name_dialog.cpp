// The proposal search does not stop at a fixed number of tries: it goes on
// until it meets a free name, so that an accepted one-insert choice never
// takes the name of a block that exists (which would redefine that block and
// every insert of it). Acceptance is refused as long as the proposal is not
// free.
#include "commands/dialogs/block_name_dialog.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "commands/dialogs/dialog_keys.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/dialogs/about_dialog.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/host_release.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

constexpr std::int32_t kBlockTableSite = 60;
constexpr int kHelpTopic = 7;
// Room to read a typed name whole enough to refuse it for its length.
constexpr int kTypedChars = 511;
// The longest block name every drawing release the module writes can hold.
constexpr std::size_t kLongestName = 31;
// Far beyond any drawing: the search ends here without a proposal.
constexpr int kLastNumber = 1000000;

struct BlockNameState {
    std::int32_t mode = 0;  // 1 all inserts, 0 this insert only
    std::string proposal;
    std::int32_t anonymous = 0;
    DialogSession session;
    std::int32_t accepted = 0;
};

BlockNameState& naming_state() {
    static BlockNameState state;
    return state;
}

bool anonymous_name(std::string_view name) { return !name.empty() && name.front() == '*'; }

// Why a typed name cannot be a new block's name, or empty when it can.
std::string name_refusal(std::string_view name) {
    if (name.empty()) return "Type a name for the new block.";
    if (name.size() > kLongestName) return "A block name has at most 31 characters.";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("<>/\\\":;?*|,=`").find(c) != std::string_view::npos) {
            return "A block name cannot hold quotes, control characters or < > / \\ : ; ? * | , = `.";
        }
    }
    if (block_name_is_free(name) != 1)
        return "The drawing has a block named " + std::string(name) + "; type another name.";
    return {};
}

bool one_insert_mode() { return naming_state().mode != 1 || naming_state().anonymous != 0; }

void show_mode(ads_hdlg dialog) {
    const BlockNameState& state = naming_state();
    if (!one_insert_mode()) {
        ads_set_tile(dialog, "kvAll", "1");
        ads_set_tile(dialog, "kvOne", "0");
        ads_set_tile(dialog, "kvName", state.proposal.c_str());
        ads_mode_tile(dialog, "kvName", 1);
        return;
    }
    ads_set_tile(dialog, "kvOne", "1");
    ads_mode_tile(dialog, "kvName", 0);
    ads_set_tile(dialog, "kvName", state.proposal.c_str());
    ads_set_tile(dialog, "kvAll", "0");
    if (state.anonymous != 0) ads_mode_tile(dialog, "kvAll", 1);
}

void naming_action(ads_callback_packet* packet) {
    BlockNameState& state = naming_state();
    ads_hdlg dialog = state.session.handle;
    const std::string key = calling_key(packet);
    if (key == "kvName") {
        if (!one_insert_mode()) return;
        char typed[kTypedChars + 1] = {};
        ads_get_tile(dialog, "kvName", typed, sizeof typed);
        std::string refusal;
        if (anonymous_name(typed)) {
            state.anonymous = 1;
        } else {
            refusal = name_refusal(typed);
            if (refusal.empty()) state.proposal = typed;
        }
        // A refused name is replaced by the proposal in force.
        ads_set_tile(dialog, "error", refusal.c_str());
        show_mode(dialog);
    } else if (key == "kvAll") {
        state.mode = 1;
        show_mode(dialog);
    } else if (key == "kvOne") {
        state.mode = 0;
        show_mode(dialog);
    } else if (key == "kvlogo") {
        about_dialog();
    } else {
        // A new block needs a name no block has.
        if (one_insert_mode() && block_name_is_free(state.proposal) != 1) {
            show_mode(dialog);
            return;
        }
        close_dialog(1, state.session);
        state.accepted = 1;
    }
}

void help_action(ads_callback_packet*) { show_help(kHelpTopic); }

}  // namespace

int block_name_is_free(std::string_view name) {
    if (name.empty() || anonymous_name(name)) return 0;
    const std::string text(name);
    resbuf* entry = ADS_tools_tblsearch(kBlockTableSite, "BLOCK", text.c_str(), 0);
    if (entry == nullptr) return 1;
    ADS_tools_relrb(kBlockTableSite, &entry);
    return 0;
}

std::string propose_block_name(std::string_view current) {
    if (block_name_is_free(current) == 1) return std::string(current);
    char name[32];
    for (int number = 1; number <= kLastNumber; ++number) {
        std::snprintf(name, sizeof name, "DAVA_VUVEZ_%d", number);
        if (block_name_is_free(name) == 1) return name;
    }
    return {};
}

std::int32_t block_name_dialog() {
    BlockNameState& state = naming_state();
    std::string& current = block_selection().name;
    state.anonymous = anonymous_name(current) ? 1 : 0;
    state.proposal = propose_block_name(current);
    state.accepted = 0;
    if (open_dialog("kvinsert", state.session) != 1) return 0;
    ads_hdlg dialog = state.session.handle;
    read_settings_file();
    const std::int32_t mode_before = state.mode;
    for (const char* key : {"kvAll", "kvOne", "kvName", "kvlogo"}) ads_action_tile(dialog, key, naming_action);
    if (platform_code() != 1) ads_action_tile(dialog, "accept", naming_action);
    ads_action_tile(dialog, "help", help_action);
    ads_set_tile(dialog, "kvOldName", current.c_str());
    ads_mode_tile(dialog, "kvOldName", 1);
    show_mode(dialog);
    show_logo_tile(dialog);
    int status = 0;
    ads_start_dialog(dialog, &status);
    state.session.handle = nullptr;
    if (status == 1) state.accepted = 1;
    // The platform's own accept (platform 1) bypasses the check above.
    if (state.accepted == 1 && one_insert_mode() && block_name_is_free(state.proposal) != 1) state.accepted = 0;
    if (state.accepted == 1) {
        if (one_insert_mode()) current = state.proposal;
        if (state.mode != mode_before) write_settings_file();
    }
    return state.accepted;
}

std::int32_t block_name_mode() { return naming_state().mode; }

void set_block_name_mode(std::int32_t mode) { naming_state().mode = mode; }

void reset_block_name_dialog() { naming_state() = BlockNameState{}; }

}  // namespace kv
