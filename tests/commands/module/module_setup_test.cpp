// The module's initialisation and reset: after initialisation no service
// slot that has a provider is left at its default, and a reset brings every
// layer's state back to what the module loads with.
#include "commands/module/module_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/command_layer_state.h"
#include "commands/text/command_aliases.h"
#include "dimensions/records/current_dimension.h"
#include "dimensions/units/dimension_units.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/messages/message_services.h"
#include "foundation/runtime/memory.h"
#include "foundation/runtime/run_flags.h"
#include "foundation/settings/setting_services.h"
#include "foundation/units/unit_services.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/services/services.h"

namespace kv {
namespace {

// Whether a slot still holds the default its service struct starts with.
template <class Services, class Slot>
bool at_default(const Services& installed, Slot Services::*slot) {
    // The slot is compared with the same member of a freshly built struct, so the default is
    // whatever the struct's own initialisers give, which need not be null.
    return installed.*slot == Services{}.*slot;
}

// Runs the same rows twice with opposite expectations, before and after the initialisation. A slot
// passes both loops only if its value changed in between.
TEST(ModuleSetup, EverySlotWithAProviderIsInstalled) {
    struct Row {
        const char* slot;
        // The lambdas capture nothing and so convert to plain function pointers. Each fetches its
        // service struct when called, not when the table is built, which lets the same rows report
        // the state before and after the installation.
        bool (*left_at_default)();
    };
    // Slots whose providers are not built yet (pick loop,
    // dimension variables, loader, plane chains, extents) are not listed;
    // each joins this table when its provider is installed.
    const Row rows[] = {
        {"unit_system", [] { return at_default(unit_services(), &UnitServices::unit_system); }},
        {"display_precision", [] { return at_default(unit_services(), &UnitServices::display_precision); }},
        {"current_dimlfac", [] { return at_default(unit_services(), &UnitServices::current_dimlfac); }},
        {"apply_aliases", [] { return at_default(message_services(), &MessageServices::apply_aliases); }},
        {"set_current_dimension",
         [] { return at_default(dimension_services(), &DimensionServices::set_current_dimension); }},
        {"sync_dimension_variables",
         [] { return at_default(host_layer_up_services(), &HostLayerUpServices::sync_dimension_variables); }},
        {"restore_dimstyle_by_command",
         [] { return at_default(host_layer_up_services(), &HostLayerUpServices::restore_dimstyle_by_command); }},
        {"set_model_loaded", [] { return at_default(command_services(), &CommandServices::set_model_loaded); }},
        {"reset_write_back", [] { return at_default(command_services(), &CommandServices::reset_write_back); }},
        {"layer_is_on", [] { return at_default(host_layer_services(), &HostLayerServices::layer_is_on); }},
        {"layer_linetype", [] { return at_default(host_layer_services(), &HostLayerServices::layer_linetype); }},
        {"variables_menu_text", [] { return at_default(setting_services(), &SettingServices::variables_menu_text); }},
        {"commands_menu_text", [] { return at_default(setting_services(), &SettingServices::commands_menu_text); }},
        {"keyword_matches", [] { return at_default(setting_services(), &SettingServices::keyword_matches); }},
        {"run_command", [] { return at_default(setting_services(), &SettingServices::run_command); }},
        {"final_write_back_active",
         [] { return at_default(host_layer_up_services(), &HostLayerUpServices::final_write_back_active); }},
        {"find_entity", [] { return at_default(host_layer_up_services(), &HostLayerUpServices::find_entity); }},
        {"set_entity_color_layer",
         [] { return at_default(host_layer_up_services(), &HostLayerUpServices::set_entity_color_layer); }},
    };
    // The comparison itself must see an uninstalled slot as one.
    unit_services() = UnitServices{};
    // The service structs outlive a single test, so an initialisation done earlier in the same
    // process would still be in them. Assigning a fresh struct puts every slot of that struct back
    // at once, including those without a row.
    message_services() = MessageServices{};
    setting_services() = SettingServices{};
    host_layer_up_services() = HostLayerUpServices{};
    uninstall_model_services();
    for (const Row& row : rows) EXPECT_TRUE(row.left_at_default()) << row.slot;

    initialise_module_services();
    // EXPECT carries on after a failure, so one run names every slot that was left out.
    for (const Row& row : rows) EXPECT_FALSE(row.left_at_default()) << row.slot;
}

// Resets once for a known start, moves state in several layers away from its load value, resets
// again and compares. The first reset matters because other tests may have left state behind.
TEST(ModuleSetup, ResetBringsEveryLayerBackToModuleLoad) {
    initialise_module_services();
    reset_module_state();
    // Taken after the first reset, so it counts only the blocks that survive a reset. If it were
    // 40 here and the steps below took 2 more, the second reset would have to bring 42 back to 40.
    const std::int64_t live = mem_live_blocks();
    add_entity(EntityName{{1, 1}});
    // This and the values below are chosen to differ from what the reset must restore: 3 against
    // 6, 4.0 against 1.0, 7 against 0, and a write-back mode of 2 against 1. An equal value would
    // pass even if the reset skipped it.
    units_state().decimal_precision = 3;
    set_captured_dimlfac(4.0);
    set_current_dimension(7);
    set_command_aliases({{"kvDim", "dd"}});
    command_layer_state().model_loaded = 1;
    command_layer_state().write_back_mode = 2;
    // The second reset therefore starts with a memory failure pending and has to do its whole work
    // in spite of it.
    mem_set_failure(1);

    reset_module_state();
    EXPECT_EQ(mem_failed(), 0);
    EXPECT_EQ(abort_flag(), 0);
    EXPECT_EQ(units_state().decimal_precision, 6);
    // Read through the service slot, so it checks the factor that a caller of the slot gets after
    // the reset, 1.0 and not the captured 4.0.
    EXPECT_EQ(unit_services().current_dimlfac(), 1.0);
    EXPECT_EQ(current_dimension(), 0);
    EXPECT_TRUE(command_aliases().empty());
    EXPECT_EQ(command_layer_state().model_loaded, 0);
    // The load value is 1, not 0, so a reset that merely zeroed the command state would fail here.
    EXPECT_EQ(command_layer_state().write_back_mode, 1);
    EXPECT_EQ(entity_count(), 0);
    // An empty entity table alone does not show that its memory was given back; the block count
    // does, for whatever the steps above allocated through the counted memory.
    EXPECT_EQ(mem_live_blocks(), live);
}

}  // namespace
}  // namespace kv
