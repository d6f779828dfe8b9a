// The writers' answer from the command layer and the definition-point flag.
#include "drawing/write/write_state.h"

namespace kv {
namespace {

std::int32_t g_keep_dimension_points = 0;

}  // namespace

WriterServices& writer_services() {
    static WriterServices services;
    return services;
}

std::int32_t keep_dimension_points() { return g_keep_dimension_points; }

KeepDimensionPoints::KeepDimensionPoints() { g_keep_dimension_points = 1; }
KeepDimensionPoints::~KeepDimensionPoints() { g_keep_dimension_points = 0; }

void reset_write_back_state() { g_keep_dimension_points = 0; }

}  // namespace kv
