// Bindings of the model's foundation services.
#include "model/foundation_links.h"

#include <cstdio>
#include <cstdlib>

namespace kv {

std::int32_t model_units_code() { return 112; }
std::int32_t model_default_decimals() { return 8; }

std::int32_t model_significant_decimals(double v) {
    const int max = 6;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", max, v);
    const double u = std::strtod(text, nullptr);
    for (int d = 0;; ++d) {
        if (d > max) return d;
        std::snprintf(text, sizeof text, "%.*f", d, u);
        if (std::strtod(text, nullptr) == u) return d;
    }
}

double model_unit_fraction() { return 0.125; }
int model_check_loop_break(std::int32_t /*site*/) { return 0; }

}  // namespace kv
