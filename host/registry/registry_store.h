// The host side of the registry: the store file under the root, the product
// key the host answers, and what registrations for loading on demand ask
// the host to load.
#pragma once

#include <string>
#include <vector>

namespace host {

// The product key under HKEY_LOCAL_MACHINE (default
// "Software\Autodesk\AutoCAD\R14.0\ACAD-1:409").
void set_product_key(std::string key);
const std::string& product_key();

// Makes sure the release key names the current product ("CurVer") and the
// product key exists. The host calls it at start; the store is read from
// <root>/registry.dat on first use after the root changes.
void seed_registry();

// Forgets the store in memory (it is read again on next use).
void reset_registry();

struct DemandLoadApp {
    std::string name;  // logical name
    int load_reasons = 0;
    std::string module;                 // the MODULE value of its Loader key
    std::vector<std::string> commands;  // the values of its Commands key
};
// Applications registered for loading on demand, in name order.
std::vector<DemandLoadApp> demand_load_apps();

}  // namespace host
