// ads_invoke: a module calls a LISP function (a built-in such as
// acad_colordlg, a defun, or another module's function) by name.
#include "ads_output.h"

#include "ads_entities.h"
#include "host/api/api_edge.h"
#include "host/lisp/lisp.h"

static int invoke_body(const resbuf* args, resbuf** result) {
    if (result != nullptr) *result = nullptr;
    auto values = host::lisp_values_from_resbuf(args);
    if (values.empty() || values[0]->kind != host::LispKind::String) return RTERROR;
    std::vector<host::LispPtr> rest(values.begin() + 1, values.end());
    auto r = host::lisp_call(values[0]->text, rest);
    if (!r) return RTERROR;
    if (result != nullptr) *result = host::lisp_to_resbuf({*r});
    return RTNORM;
}
int ads_invoke(const resbuf* args, resbuf** result) { return host::at_api_edge(invoke_body, args, result); }
