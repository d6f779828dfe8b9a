// Registration of the main module for loading on demand (the module build
// of the installer only): the registry keys under the product's root, their
// removal, and the lookup of the registered install directory.
#pragma once

#include <string>

namespace kvi {

// 0 registered; 3 no product key component, or the root or application key
// cannot be created.
int write_registration(const std::string& install_dir);
// 1 when the last key was deleted, 0 when not, 2 no product key component.
int remove_registration();
// The removal, then in install mode the registration (else 9).
int register_demand_load_r14(const std::string& install_dir);
// 1 with the registered install directory, else 0.
int read_registered_install_dir_r14(std::string& dir);

}  // namespace kvi
