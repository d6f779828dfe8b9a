// The table of every service slot of the module: the function-pointer members
// by which a layer asks a later one (or a registry keeps its plug-ins), each
// with the folder that answers it and whether it is installed at the module's
// initialisation or what will provide it. tools/check_slots.sh fails when a
// slot member has no row here, and when a row waits for a provider that a
// built layer library already defines; the start-up test walks the rows.
#pragma once

#include <span>
#include <string_view>

namespace kv {

// The state of a slot that a layer installs at initialisation.
inline constexpr std::string_view kInstalled = "installed";
// The state of a slot that keeps its default on purpose: the default is the
// real answer and the slot is only there for tests to put a stand-in in.
inline constexpr std::string_view kTestSeam = "test seam";
// The states of an installed slot whose caller and provider stand in one
// layer, each with its reason in the row: tests put a stand-in in
// (kInstalledSeam), the slot is a registry that the units of each kind fill
// (kRegistry), or a subfolder asks a later subfolder of its layer, as the
// layers ask later layers (kUpward). A slot within one layer that is none of
// these is called directly instead.
inline constexpr std::string_view kInstalledSeam = "installed, test seam";
inline constexpr std::string_view kRegistry = "installed, registry";
inline constexpr std::string_view kUpward = "installed, later subfolder";

// Whether the module's initialisation puts the slot's answer in.
constexpr bool is_installed(std::string_view state) {
    return state == kInstalled || state == kInstalledSeam || state == kRegistry || state == kUpward;
}

struct ServiceSlot {
    std::string_view name;      // "Struct::member"
    std::string_view provider;  // the folder that answers it
    std::string_view state;     // one of the states above, or what will provide it
    // Whether the slot holds the default its struct starts with.
    bool (*at_default)();
};

std::span<const ServiceSlot> service_slots();

}  // namespace kv
