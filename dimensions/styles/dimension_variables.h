// The dimension variables a dimension, leader or tolerance frame keeps as its
// own: made from the captured defaults, filled through setters keyed by the
// group codes of the host's DIMSTYLE table (the same codes stand in style
// overrides), sent to the host so that its current variables are the
// dimension's before it is written back, and read by the geometry, text and
// display code through accessors that fall back on the captured defaults.
#pragma once

#include "model/entity_table.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

// The block hangs at EntityRecord::side_record, which destroys it with the
// record. Texts may be null (never set, or cleared with a null value).
struct DimensionVariables : SideRecord {
    double oblique = 0.0;  // extension-line oblique angle in degrees
    std::int32_t excluded = 0;
    std::optional<std::string> DIMTXSTY;
    std::int32_t DIMDEC = 0;
    std::int32_t DIMALT = 0;
    std::int32_t DIMALTD = 0;
    double DIMALTF = 0.0;
    std::optional<std::string> DIMAPOST;
    double DIMASZ = 0.0;
    std::optional<std::string> DIMBLK;
    std::optional<std::string> DIMBLK1;
    std::optional<std::string> DIMBLK2;
    double DIMCEN = 0.0;
    std::int32_t DIMCLRD = 0;
    std::int32_t DIMCLRE = 0;
    std::int32_t DIMCLRT = 0;
    double DIMDLE = 0.0;
    double DIMDLI = 0.0;
    double DIMEXE = 0.0;
    double DIMEXO = 0.0;
    double DIMGAP = 0.0;
    double DIMLFAC = 0.0;
    std::int32_t DIMLIM = 0;
    std::optional<std::string> DIMPOST;
    double DIMRND = 0.0;
    std::int32_t DIMSAH = 0;
    double DIMSCALE = 0.0;
    std::int32_t DIMSE1 = 0;
    std::int32_t DIMSE2 = 0;
    std::int32_t DIMSOXD = 0;
    std::optional<std::string> DIMSTYLE;
    std::int32_t DIMTAD = 0;
    double DIMTFAC = 0.0;
    std::int32_t DIMTIH = 0;
    std::int32_t DIMTIX = 0;
    double DIMTM = 0.0;
    std::int32_t DIMTOFL = 0;
    std::int32_t DIMTOH = 0;
    std::int32_t DIMTOL = 0;
    double DIMTP = 0.0;
    double DIMTSZ = 0.0;
    double DIMTVP = 0.0;
    double DIMTXT = 0.0;
    std::int32_t units_format = 0;  // DIMUNIT (linear) or DIMAUNIT (angular)
    std::int32_t DIMZIN = 0;
};

// The record's block, or null for a bad index or a record without one.
DimensionVariables* dimension_variables(std::int32_t index);

// Dimension types 2, 5, 130 and 133 are angular; every other type, and a bad
// index, is linear.
bool is_linear_dimension(std::int32_t index);

// Setters by group code; a bad index, a record without a block or a code
// outside the setter's list does nothing. Strings: 2, 3, 4, 5, 6, 7, 340 (a
// null value leaves the field null); integers: 71-78, 170-178, 271, and 270
// for a linear or 275 for an angular dimension; reals: 40-48, 140-147.
void set_dimvar_string(std::int32_t site, std::int32_t index, int code, const char* value);
void set_dimvar_int(std::int32_t site, std::int32_t index, int code, std::int32_t value);
void set_dimvar_real(std::int32_t site, std::int32_t index, int code, double value);
// Whether a code belongs to a setter.
bool dimvar_string_code(int code);
bool dimvar_int_code(int code);
bool dimvar_real_code(int code);

// Gives the record its block (kept when it has one) filled from the captured
// defaults; oblique and excluded become 0. False when the block could not be
// had.
bool create_dimension_variables(std::int32_t index);
// Makes the host's current dimension variables those of the record: its
// style by command, the captured release-13 group, its units format and text
// style, then each of its own values where the host's differs.
void send_dimension_variables(std::int32_t index);
// Mode 1 creates, 3 sends, 5 only checks the index and the block; the
// others do nothing. 1 when the record has its block afterwards.
int dimvars_action(int mode, std::int32_t index);

// Accessors: those of an index fall back on the current dimension or the
// captured defaults when the index fails or the record has no block.
double dimension_dimasz(std::int32_t index);
double dimension_dimscale(std::int32_t index);
double current_dimexo_scaled();
double dimension_dimexo_scaled(std::int32_t index);
double current_dimgap_scaled();
double dimension_dimgap_scaled(std::int32_t index);
double current_dimtxt_scaled();
double dimension_dimtxt_scaled(std::int32_t index);
// DIMLFAC of the current dimension, else the captured one.
double current_dimension_dimlfac();
// 1.0 for an angular dimension.
double dimension_dimlfac(std::int32_t index);
// -1 for a bad index or a record without a block.
std::int32_t dimension_units_format(std::int32_t index);

// The slots of the layers below: the captured defaults for the editing
// bracket, the record texts for the entity table, the scale factor for the
// units code.
void install_dimension_variable_services();
// The captured defaults as at load.
void reset_dimension_variables();

}  // namespace kv
