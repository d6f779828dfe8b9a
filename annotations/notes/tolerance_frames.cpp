// Annotation anchors and tolerance frames. A frame is measured from its text:
// cells separated by "%%" and a code letter, symbols written in the GDT font
// as "{\Fgdt;" and a letter; only the first row of a composite frame counts.
#include "annotations/notes/tolerance_frames.h"

#include <algorithm>
#include <cmath>

#include "annotations/notes/leaders.h"
#include "annotations/notes/multiline_text.h"
#include "dimensions/angular/angular_points.h"
#include "dimensions/frames/text_boxes.h"
#include "dimensions/frames/text_frames.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/radial/radial_dimensions.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/write/definition_point_builders.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/write/entity_list.h"
#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Measures tolerance frames from their coded text, keeps them as boxes in the entity table and
// writes them back to the host once their owner has moved. The load step collects the groups of
// one entity, measures the text in units of the text height, scales that by the dimension
// variables and files the insertion point, the box and the frame under the record index. Drawing
// and writing both start from tolerance_frame_points, which adds the owner's displacement to the
// filed box, so a record must be loaded before either has anything to use. The shift of a
// dimension's anchor is its currently computed point less the stored one.
constexpr SiteId kIndexSite = 5401;
constexpr SiteId kReaderIndexSite = 5402;
constexpr SiteId kWriteIndexSite = 5403;
constexpr SiteId kCountLoopSite = 5701;
constexpr std::int32_t kListSite = 126;
constexpr std::int32_t kModifySite = -121;
constexpr std::int32_t kCreateVariables = 1;

// Appended to the text at load so that the last cell is closed by the same branch as the others;
// the x also ends the walk.
constexpr char kEndMarker[] = "%%x";
// A symbol group: the brace, the six characters of the font code, the
// letter and the closing brace.
constexpr std::size_t kSymbolLetterOffset = 7;
// Counted from the brace at 0, the font code takes 1 to 6, the letter is at 7 and the closing
// brace at 8, so the next character to read is 9 further on.
constexpr std::size_t kSymbolGroupLength = 9;
// A cell separator or the end marker: "%%" and a code letter.
constexpr std::size_t kCellCodeLength = 3;
// Both allowances are in text heights, like the symbol sizes: at a text height of 2.5 this one
// adds about 0.357 to the frame's width.
constexpr double kDiameterAllowance = 0.14285;
constexpr double kMaterialAllowance = 0.3333333;

enum class SymbolClass { None, Characteristic, Material, Diameter, Projected };

struct Symbol {
    double width = 0.0;
    double height = 0.0;
    SymbolClass kind = SymbolClass::None;
};

// Gives width and height as multiples of the text height. A letter not listed gets zero size and
// class None, so its group is stepped over and adds nothing to the frame.
Symbol gdt_symbol(char letter) {
    switch (letter) {
        case 'a':
        case 'i': return {1.5, 1.0, SymbolClass::Characteristic};
        case 'b':
        case 'g': return {2.0, 1.5, SymbolClass::Characteristic};
        case 'c': return {2.0717, 1.0, SymbolClass::Characteristic};
        case 'd':
        case 'k':
        case 'u': return {2.0, 1.0, SymbolClass::Characteristic};
        case 'e':
        case 'h':
        case 'j':
        case 'r': return {1.5, 1.5, SymbolClass::Characteristic};
        case 'f': return {1.45, 1.5, SymbolClass::Characteristic};
        case 't': return {2.58, 1.5, SymbolClass::Characteristic};
        case 'l':
        case 'm':
        case 's': return {1.5, 1.5, SymbolClass::Material};
        case 'n': return {1.0, 1.5, SymbolClass::Diameter};
        case 'p': return {1.5, 1.5, SymbolClass::Projected};
        default: return {};
    }
}

// What a cell holds so far.
struct CellFlags {
    bool characteristic = false;
    bool material = false;
    bool diameter = false;
    bool text = false;
    bool projected = false;
};

// Only the two modes with a material symbol alter how the text is measured, and only in cells 2
// and 3. The diameter's share comes in through the allowance instead.
enum class CellMode { Plain = 1, Diameter = 2, Material = 3, DiameterMaterial = 4 };

// Adds the width of a cell's text and its allowance; the cell text is
// emptied. The second and third cells estimate texts that stand beside a
// material symbol, as the host measures them without the symbol's font.
void measure_tolerance_cell(CellMode mode, std::int32_t cell, double allowance, const std::string& style,
                            std::string& cell_text, ToleranceTextSize& size) {
    const bool estimate =
        (cell == 2 || cell == 3) && (mode == CellMode::Material || mode == CellMode::DiameterMaterial);
    size.width += text_width(estimate ? 1 : 0, style, cell_text) + allowance;
    cell_text.clear();
    // A cell with text is at least one text height high; a taller symbol met earlier keeps its
    // height.
    size.height = std::max(size.height, 1.0);
}

// The end of a cell at its separator.
void close_cell(const CellFlags& flags, std::int32_t cell, Symbol symbol, const std::string& style,
                std::string& cell_text, ToleranceTextSize& size) {
    // The walk adds no width for a projected symbol. Its width counts only here, and only when
    // nothing before it gave the frame any: a text of just the symbol p gets width 1.5 and two
    // gaps, while after other cells it adds the gaps alone.
    if (flags.projected) {
        size.gaps += 2;
        if (size.width == 0.0) {
            size.width = symbol.width;
            size.height = std::max(size.height, symbol.height);
        }
        return;
    }
    // The symbol's own width was added when the walk met it, so only the gap on either side of the
    // cell is left to count.
    if (flags.characteristic) {
        size.gaps += 2;
        return;
    }
    // An empty cell adds no gaps. This is what lets the end marker follow directly on a last
    // separator without widening the frame.
    if (!flags.diameter && !flags.text && !flags.material) return;
    size.gaps += 2;
    // The combinations run from the fullest to the plainest, since each later test would also hold
    // for a cell with more in it.
    if (flags.text && flags.diameter && flags.material) {
        measure_tolerance_cell(CellMode::DiameterMaterial, cell, kMaterialAllowance, style, cell_text, size);
    } else if (flags.text && flags.material) {
        measure_tolerance_cell(CellMode::Material, cell, kMaterialAllowance, style, cell_text, size);
    } else if (flags.text && flags.diameter) {
        measure_tolerance_cell(CellMode::Diameter, cell, kDiameterAllowance, style, cell_text, size);
    } else if (flags.text) {
        measure_tolerance_cell(CellMode::Plain, cell, 0.0, style, cell_text, size);
    } else if (flags.diameter && flags.material && cell == 2) {
        size.width += kDiameterAllowance;
    }
}

bool is_tolerance(const EntityRecord& r) { return r.kind == EntityKind::TOLERANCE; }

bool any_tolerance() {
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (is_tolerance(*entity_record(i))) return true;
    return false;
}

enum class Family { None, Linear, Angular, Radial, Ordinate };

Family family_of(std::int32_t type) {
    // The listed types are 0 to 6, each also with 128 added, and the ordinate type with 64 as
    // well: 198 is 6 + 64 + 128. Any other value gives None, and no anchor shift is computed.
    switch (type) {
        case 0:
        case 1:
        case 128:
        case 129: return Family::Linear;
        case 2:
        case 130:
        case 5:
        case 133: return Family::Angular;
        case 3:
        case 131:
        case 4:
        case 132: return Family::Radial;
        case 6:
        case 70:
        case 134:
        case 198: return Family::Ordinate;
        default: return Family::None;
    }
}

// The text point of dimension b as its current geometry gives it; false
// when it cannot be computed.
bool current_text_point(std::int32_t b, std::int32_t type, Vec3* text, Vec3* p13, Vec3* p14) {
    Vec3 p10{}, a{}, c{}, d{};
    // Diameter and radius dimensions share a family but have different point builders, so they are
    // told apart by type before the switch on the family. Neither they nor the angular case write
    // p13 and p14.
    switch (type) {
        case 3:
        case 131: return diameter_dimension_points(b, &a, &c, &d, text, &p10) == 1;
        case 4:
        case 132: return radius_dimension_points(b, &a, &c, text, &p10) == 1;
        default: break;
    }
    switch (family_of(type)) {
        case Family::Linear: return linear_definition_points(b, p13, p14, &p10, text) == 1;
        case Family::Ordinate: return ordinate_definition_points(b, &p10, text, p13, p14) == 1;
        case Family::Angular: {
            AngularPoints points;
            if (rebuild_angular_dimension_points(b, &points) == 0) return false;
            *text = points.text_point;
            return true;
        }
        default: return false;
    }
}

std::int32_t write_tolerance_record(std::int32_t index) {
    if (entity_index_ok(kWriteIndexSite, index) == 0) return 0;
    Vec3 points[5];
    // Also turns away records of another kind and those without a box, before the host is asked
    // for the entity's list.
    if (tolerance_frame_points(index, points) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    const ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    EntityList list(kListSite, 0, name);
    if (!list) return 0;
    bool met = false;
    for (resbuf* item = list.head(); item != nullptr; item = item->rbnext) {
        // Extended data starts at group -3; the layer and the insertion point stand before it, so
        // the rest of the list is left untouched.
        if (item->restype == -3) break;
        if (item->restype == 8) {
            set_color_layer_in_list(0, index, &item->resval.rstring);
        } else if (item->restype == 10) {
            set_group_point(*item, points[0]);
            met = true;
        }
    }
    // A frame the host did not take stays as it was and is not counted.
    return met && list.hand_back(kModifySite) == RTNORM ? 1 : 0;
}

}  // namespace

// Walks the text once, adding symbol widths as they are met and text widths when a cell closes.
// Take the symbol j, %%v, 0.1, %%v and the end marker: j gives width and height 1.5, the first
// separator adds two gaps, the second adds two more and the width of 0.1, and the end marker
// closes an empty cell. The result is 4 gaps and 1.5 plus the text's width.
ToleranceTextSize measure_tolerance_text(std::string_view text, const std::string& style) {
    ToleranceTextSize size;
    Symbol symbol{1.5, 1.5, SymbolClass::None};
    CellFlags flags;
    std::string cell_text;
    std::int32_t cell = 0;
    std::int32_t characteristics = 0;
    std::size_t i = 0;
    while (i < text.size() && characteristics < 2) {
        const char c = text[i];
        if (c == '\n') {
            // Line breaks before anything has width are skipped; after that a line break ends the
            // first row and the measuring.
            if (size.width > 0.0) break;
            ++i;
        } else if (c == '%') {
            ++cell;
            close_cell(flags, cell, symbol, style, cell_text, size);
            // The flags describe one cell only; left set, they would make the next cell close as
            // if it held this one's symbols.
            flags = CellFlags{};
            // A separator cut short by the end of the text ends the walk.
            if (i + kCellCodeLength > text.size() || text[i + kCellCodeLength - 1] == 'x') break;
            i += kCellCodeLength;
        } else if (c == '{') {
            // A symbol group cut short by the end of the text has no letter.
            if (i + kSymbolLetterOffset >= text.size()) break;
            const Symbol met = gdt_symbol(text[i + kSymbolLetterOffset]);
            // The size is kept past this branch because close_cell may need it for a projected
            // symbol standing alone.
            symbol = Symbol{met.width, met.height, symbol.kind};
            switch (met.kind) {
                case SymbolClass::Characteristic:
                    flags.characteristic = true;
                    ++characteristics;
                    break;
                case SymbolClass::Material: flags.material = true; break;
                case SymbolClass::Diameter: flags.diameter = true; break;
                case SymbolClass::Projected: flags.projected = true; break;
                case SymbolClass::None: break;
            }
            // A second characteristic symbol opens the next row of a composite frame: its size is
            // left out here and the loop condition then ends the walk.
            if (characteristics < 2 && !flags.projected) {
                size.width += met.width;
                size.height = std::max(size.height, met.height);
            }
            i += kSymbolGroupLength;
        } else {
            flags.text = true;
            cell_text.push_back(c);
            ++i;
        }
    }
    return size;
}

// Tells how far the place on dimension b that note a is tied to has moved. The result is 1 with
// the shift written, or 0 with it untouched. A text point stored at (10, 5) and now computed at
// (12, 5) gives a shift of (2, 0).
int dimension_anchor_point(std::int32_t a, std::int32_t b, Vec3* shift) {
    if (entity_index_ok(kIndexSite, a) == 0 || entity_index_ok(kIndexSite, b) == 0) return 0;
    const EntityRecord& dim = *entity_record(b);
    const std::int32_t type = dim.dimension().dimension_type;
    const Family family = family_of(type);
    if (family == Family::None) return 0;
    Vec3 text{}, p13{}, p14{};
    if (!current_text_point(b, type, &text, &p13, &p14)) return 0;
    const Vec3 moved_text = vec_sub(text, get_dimension_point(b, 8));
    // The note's own record says which part of the dimension it hangs on: -4 selects the text
    // point, other values are compared with line indices below.
    const std::int32_t code = entity_record(a)->dimension().linked_entity_1.line;
    switch (family) {
        case Family::Linear:
            // A linear dimension can move its two extension line origins separately, so a note on
            // one of them takes that point's shift; a code that matches neither line falls back to
            // the text's shift.
            if (code == -4) {
                *shift = moved_text;
            } else if (code == dim.dimension().extension_line_index_1) {
                *shift = vec_sub(p13, get_dimension_point(b, 3));
            } else if (code == dim.dimension().extension_line_index_2) {
                *shift = vec_sub(p14, get_dimension_point(b, 0));
            } else {
                *shift = moved_text;
            }
            return 1;
        case Family::Angular:
            if (code != -4) return 0;
            *shift = moved_text;
            return 1;
        case Family::Radial:
        case Family::Ordinate:
            // Besides -4, the code must be a valid index for the vertices of record a: with 3
            // vertices, 0 to 2 pass. Whichever passes, the shift is that of the text point.
            if (code != -4 && (code < 0 || code > entity_record(a)->vertices.vertex_count - 1)) return 0;
            *shift = moved_text;
            return 1;
        case Family::None: break;
    }
    return 0;
}

void load_tolerance_entity(const ads_name, const resbuf* list, std::int32_t index) {
    if (entity_index_ok(kReaderIndexSite, index) == 0) return;
    // The record's dimension variables must exist before the list is read, because the style and
    // override groups are loaded by the same index.
    if (dimvars_action(kCreateVariables, index) == 0) return;
    std::string text;
    Vec3 insertion{};
    Vec3 x_dir = make_vec(1, 0, 0);
    Vec3 normal = make_vec(0, 0, 1);
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case -3: read_dimstyle_overrides(item, index); break;
            case 1:
                if (item->resval.rstring != nullptr) text = std::string(item->resval.rstring) + kEndMarker;
                break;
            case 3:
                if (item->resval.rstring != nullptr) load_dimension_style(index, item->resval.rstring);
                break;
            case 10: insertion = group_point_value(*item); break;
            case 11: x_dir = group_point_value(*item); break;
            case 210:
                normal = group_point_value(*item);
                entity_record(index)->dimension().normal = normal;
                break;
            default: break;
        }
    }
    // Marked EMPTY, the record no longer counts as a tolerance, so the counting, drawing and
    // writing here pass it by.
    if (point_in_ucs_plane(insertion) == 0) {
        set_entity_kind(index, EntityKind::EMPTY);
        return;
    }
    const DimensionVariables* variables = dimension_variables(index);
    const std::string style = variables != nullptr ? variables->DIMTXSTY.value_or("") : "";
    // Measured only after the whole list is read, when both the text and the text style are known.
    const ToleranceTextSize size = measure_tolerance_text(text, style);
    const double txt = dimension_dimtxt_scaled(index);
    const double gap = std::fabs(dimension_dimgap_scaled(index));
    // With text height 2.5, gap 1 and a measured size of 3 by 1.5 with 4 gaps, the height is 3.75
    // + 2 = 5.75 and the width 4 + 7.5 = 11.5.
    const double height = txt * size.height + 2.0 * gap;
    const double width = gap * size.gaps + txt * size.width;
    const Vec3 up = vec_normalize(vec_cross(normal, x_dir));
    // The insertion point is the middle of the frame's left edge. For the sizes above, inserted at
    // the origin along x, the corners run from (0, -2.875) to (11.5, -2.875), then (11.5, 2.875)
    // and (0, 2.875).
    const Vec3 c0 = vec_sub(insertion, vec_scale(up, height / 2.0));
    const Vec3 c1 = vec_add(c0, vec_scale(x_dir, width));
    const Vec3 c2 = vec_add(c1, vec_scale(up, height));
    const Vec3 c3 = vec_add(c0, vec_scale(up, height));
    set_entity_point(index, 0, insertion);
    add_text_line_box(index, c0, c1, c2, c3);
    make_text_frame(index);
}

int tolerance_frame_points(std::int32_t index, Vec3 points[5]) {
    if (entity_index_ok(kIndexSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    if (!is_tolerance(r)) return 0;
    // The corners are computed afresh on each call from the filed box and the owner's present
    // displacement; the record itself keeps its loaded position.
    return annotation_frame_points(r, annotation_displacement(index), points);
}

void draw_tolerance_frame(std::int32_t index) {
    Vec3 points[5];
    if (tolerance_frame_points(index, points) == 1) draw_annotation_frame(points);
}

std::int32_t count_tolerances() {
    if (!any_tolerance()) return 0;
    std::int32_t count = 0;
    // The gate is passed once before the first record and once after each. A break at the start
    // gives 0, a later one the count reached so far; without tolerances no gate is passed.
    if (check_loop_break(kCountLoopSite) != 0) return 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (is_tolerance(*entity_record(i))) ++count;
        if (check_loop_break(kCountLoopSite) != 0) break;
    }
    return count;
}

std::int32_t write_changed_tolerances() {
    // Tolerance entities exist only from release 13 on, so an older host has none to update.
    if (release_number() < 13 || !any_tolerance()) return 0;
    std::int32_t written = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (is_tolerance(r) && r.changed == 1) written += write_tolerance_record(i);
    }
    return written;
}

void write_back_changed_tolerances() { write_changed_tolerances(); }

// Writes one record whatever its changed mark and without the release test, which only the pass
// over all records makes.
int write_back_tolerance(std::int32_t index) { return write_tolerance_record(index); }

}  // namespace kv
