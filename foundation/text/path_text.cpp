// Directory and file-name joining.
#include "foundation/text/path_text.h"

namespace kv {

std::string join_path(std::string_view directory, std::string_view name) {
    std::string out(directory);
    if (!out.empty() && out.back() != '\\') out.push_back('\\');
    out.append(name);
    return out;
}

}  // namespace kv
