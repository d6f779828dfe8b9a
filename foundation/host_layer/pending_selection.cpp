// The implied selection taken at the start of a model command.
#include "foundation/host_layer/pending_selection.h"

#include "host/include/ads_select.h"

namespace kv {
namespace {

PendingSelection g_pending;

}  // namespace

PendingSelection& pending_selection() { return g_pending; }

// The set is not freed here: the selection of drawing objects frees it when
// it uses it, and a name freed twice could by then belong to another set.
void select_implied() {
    if (g_pending.implied_selection_enabled != 1) return;
    g_pending.have_pending_selection = ads_ssget("I", nullptr, nullptr, nullptr, g_pending.set) == RTNORM ? 1 : 0;
}

int select_previous() {
    const int status = ads_ssget("P", nullptr, nullptr, nullptr, g_pending.set);
    g_pending.have_pending_selection = status == RTNORM ? 1 : 0;
    return status;
}

bool take_pending_selection(ads_name set) {
    if (g_pending.have_pending_selection != 1) return false;
    set[0] = g_pending.set[0];
    set[1] = g_pending.set[1];
    g_pending.have_pending_selection = 0;
    return true;
}

void reset_pending_selection() { g_pending = PendingSelection{}; }

}  // namespace kv
