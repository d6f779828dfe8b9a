// Fuzzes the module's reading of a drawing's blocks and inserts: a mutated
// drawing that the host opens is read insert by insert as a load reads it
// (the colour pass over the block, then the insert with every block nested
// in it). No input may crash, hang or grow the walk past its budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads.h"
#include "drawing/readers/insert_reader.h"
#include "drawing/services.h"
#include "drawing/state.h"
#include "foundation/core/console_output.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/curves_objects.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"

namespace {

void reset_module() {
    kv::reset_foundation_state();
    kv::uninstall_drawing_services();
    kv::uninstall_model_services();
    kv::uninstall_foundation_services();
    kv::reset_model_state();
    kv::reset_drawing_state();
}

// The list from its entity type on, as the readers take it; null when the
// entity is not an INSERT.
const resbuf* insert_groups(const resbuf* list) {
    for (; list != nullptr; list = list->rbnext) {
        if (list->restype != 0) continue;
        const bool insert = list->resval.rstring != nullptr && std::string_view(list->resval.rstring) == "INSERT";
        return insert ? list : nullptr;
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (kv::set_print_sink([](std::string_view) {}), true);
    (void)quiet;
    auto loaded = host::Database::load(std::string_view{reinterpret_cast<const char*>(data), size});
    if (!loaded.db) return 0;
    reset_module();
    host::install_session();
    host::use_session_drawing(std::move(loaded.db));
    kv::install_model_services();
    kv::install_drawing_services();
    if (kv::create_model("part", 150).model != 1) std::abort();
    kv::set_registry_current_model(1);
    kv::save_restore_ucs_frame(1);
    kv::set_release_number(kv::get_acad_version());
    kv::reset_insert_reader_state();

    ads_name name{0, 0};
    int entities = 0;
    while (ads_entnext(name, name) == RTNORM && ++entities < 2000) {
        resbuf* list = ads_entget(name);
        if (list == nullptr) break;
        if (const resbuf* groups = insert_groups(list)) {
            const std::int32_t index = kv::add_entity(kv::EntityName{{name[0], name[1]}});
            kv::set_entity_kind(index, kv::EntityKind::INSERT);
            kv::set_block_contents_bylayer(groups, index);
            resbuf* again = ads_entget(name);
            kv::load_insert(name, insert_groups(again), index);
            ads_relrb(again);
            const kv::EntityRecord* record = kv::entity_record(index);
            if (record == nullptr) std::abort();
            if (record->object.serial > 0 &&
                static_cast<std::size_t>(kv::curves_member_count(record->object)) > kv::kMaxInsertEntities)
                std::abort();
        }
        ads_relrb(list);
    }
    reset_module();
    return 0;
}
