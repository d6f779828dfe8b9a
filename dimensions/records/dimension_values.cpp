// The value parts of a dimension record: the size in the record, the
// deviations and tolerance switches in its dimension variables.
#include "dimensions/records/dimension_values.h"

#include <cmath>

#include "dimensions/styles/dimension_variables.h"
#include "model/entity_table.h"
#include "model/value_records.h"

namespace kv {

namespace {
// Reads and writes the numbers behind a dimension's text. The nominal size lives in the entity
// record, while the deviations and tolerance switches live in the dimension variables and are
// written by group code. The record's tolerance mode is changed along with those switches, so
// readers of either see the same state.
constexpr int kGroupDIMTP = 47;
constexpr int kGroupDIMTM = 48;
constexpr int kGroupDIMTOL = 71;
constexpr int kGroupDIMLIM = 72;
}  // namespace

void store_dimension_value_part(std::int32_t index, std::int32_t which, double value) {
    constexpr std::int32_t site = 3102;
    if (entity_index_ok(site, index) == 0) return;
    EntityRecord* r = entity_record(index);
    if (which == 0) {
        r->size = value;
        return;
    }
    if (which != 1 && which != -1) return;
    // The sign is dropped here: which -1 with value -0.05 stores 0.05 as DIMTM.
    set_dimvar_real(site, index, which == 1 ? kGroupDIMTP : kGroupDIMTM, std::fabs(value));
    r->dimension().tolerance_mode = TOL_DEVIATIONS;
    const DimensionVariables* v = dimension_variables(index);
    // A zero deviation leaves DIMTOL as it was, and a set DIMLIM keeps limits from being joined by
    // deviations.
    if (v != nullptr && v->DIMLIM == 0 && value != 0.0) set_dimvar_int(site, index, kGroupDIMTOL, 1);
}

double get_dimension_value_part(std::int32_t index, std::int32_t which) {
    if (entity_index_ok(3103, index) == 0) return 0.0;
    if (which == 0) return entity_record(index)->size;
    const DimensionVariables* v = dimension_variables(index);
    if (v == nullptr) return 0.0;
    if (which == 1) return v->DIMTP;
    if (which == -1) return v->DIMTM;
    return 0.0;
}

void set_limits_mode(std::int32_t index) {
    constexpr std::int32_t site = 3104;
    if (entity_index_ok(site, index) == 0) return;
    entity_record(index)->dimension().tolerance_mode = TOL_LIMITS;
    set_dimvar_int(site, index, kGroupDIMTOL, 0);
    set_dimvar_int(site, index, kGroupDIMLIM, 1);
}

}  // namespace kv
