// The installer's LISP functions: the table of the 19 "KORA:" functions
// (a row's position is its function code), their definition with the host,
// and the dispatch of a call to its handler.
#pragma once

#include <string_view>

namespace kvi {

inline constexpr int kFunctionCount = 19;

struct InstallFunction {
    std::string_view lisp_name;
    int (*handler)();
};

const InstallFunction* install_function_table();

// ads_defun of every row in order: RTNORM, or RTERROR at the first failure.
int define_lisp_functions();
int undefine_lisp_functions();
// The module's invoke message: a code outside the table is refused; a
// supported release runs the row's handler.
int dispatch_lisp_function();
void print_install_banner();

}  // namespace kvi
