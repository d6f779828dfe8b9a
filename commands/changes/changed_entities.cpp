#include "commands/changes/changed_entities.h"

namespace kv {

ChangedEntityState& changed_entity_state() {
    static ChangedEntityState state;
    return state;
}
void reset_changed_entities() { changed_entity_state() = ChangedEntityState{}; }

}  // namespace kv
