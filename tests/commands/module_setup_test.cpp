// The module's initialisation and reset: after initialisation no service
// slot that has a provider is left at its default, and a reset brings every
// layer's state back to what the module loads with.
#include "commands/module_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "commands/flags/command_layer_state.h"
#include "commands/module/service_slots.h"
#include "commands/text/command_aliases.h"
#include "dimensions/styles/current_dimension.h"
#include "dimensions/units/dimension_units.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/units/unit_services.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// Every slot of the table: none is installed once every layer is
// uninstalled; after the initialisation each slot whose provider is built is
// installed, and each that waits for one keeps its default.
TEST(ModuleSetup, EverySlotWithAProviderIsInstalledAndNoOtherIs) {
    uninstall_module_services();
    for (const ServiceSlot& slot : service_slots()) EXPECT_TRUE(slot.at_default()) << slot.name;

    initialise_module_services();
    for (const ServiceSlot& slot : service_slots()) {
        EXPECT_EQ(slot.at_default(), !is_installed(slot.state))
            << slot.name << " (" << slot.provider << ": " << slot.state << ")";
    }

    uninstall_module_services();
    for (const ServiceSlot& slot : service_slots()) EXPECT_TRUE(slot.at_default()) << slot.name;
    initialise_module_services();
}

TEST(ModuleSetup, EverySlotHasOneRowWithALayerAndAState) {
    const std::set<std::string_view> layers = {"foundation", "model",       "drawing",
                                               "dimensions", "constraints", "commands"};
    std::set<std::string_view> names;
    for (const ServiceSlot& slot : service_slots()) {
        EXPECT_TRUE(names.insert(slot.name).second) << slot.name << " has two rows";
        EXPECT_TRUE(layers.contains(slot.provider)) << slot.name << ": " << slot.provider;
        EXPECT_FALSE(slot.state.empty()) << slot.name;
    }
}

TEST(ModuleSetup, ResetBringsEveryLayerBackToModuleLoad) {
    initialise_module_services();
    reset_module_state();
    const std::int64_t live = mem_live_blocks();
    add_entity(EntityName{{1, 1}});
    units_state().decimal_precision = 3;
    set_captured_dimlfac(4.0);
    set_current_dimension(7);
    set_command_aliases({{"kvDim", "dd"}});
    command_layer_state().model_loaded = 1;
    command_layer_state().write_back_mode = 2;
    mem_set_failure(1);

    reset_module_state();
    EXPECT_EQ(mem_failed(), 0);
    EXPECT_EQ(abort_flag(), 0);
    EXPECT_EQ(units_state().decimal_precision, 6);
    EXPECT_EQ(unit_services().current_dimlfac(), 1.0);
    EXPECT_EQ(current_dimension(), 0);
    EXPECT_TRUE(command_aliases().empty());
    EXPECT_EQ(command_layer_state().model_loaded, 0);
    EXPECT_EQ(command_layer_state().write_back_mode, 1);
    EXPECT_EQ(entity_count(), 0);
    EXPECT_EQ(mem_live_blocks(), live);
}

}  // namespace
}  // namespace kv
