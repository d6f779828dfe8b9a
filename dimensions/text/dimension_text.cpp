// The plain (release-12) text of a dimension read line by line: the lines
// laid out, the prefix and suffix lines rebuilt into DIMPOST around "<>",
// and the value lines parsed for the value, limits or deviations, the
// decimals and alternate units. Multiline texts are measured elsewhere.
#include "dimensions/text/dimension_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "dimensions/frames/text_frames.h"
#include "dimensions/records/dimension_values.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kClassifySite = 7801;
constexpr std::int32_t kParseSite = 7802;
constexpr std::int32_t kValueLineSite = 7803;

constexpr int kGroupDIMPOST = 3;
constexpr int kGroupDIMAPOST = 4;
constexpr int kGroupDIMTOL = 71;
constexpr int kGroupDIMLIM = 72;
constexpr int kGroupDIMALT = 170;
constexpr int kGroupDIMALTD = 171;
constexpr int kGroupDIMALTF = 143;
constexpr int kGroupDIMDEC = 271;

constexpr std::int32_t kLengthWithFactor = 102;
constexpr double kValueLineTolerance = 0.1;
constexpr double kSameBaseline = 0.0001;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kUnicodeEscapeLength = 7;  // "\U+" and four hex digits

bool is_unicode_escape(std::string_view text, std::size_t at) {
    if (text.compare(at, 3, "\\U+") != 0 || text.size() < at + kUnicodeEscapeLength) return false;
    for (std::size_t k = at + 3; k < at + kUnicodeEscapeLength; ++k)
        if (std::isxdigit(static_cast<unsigned char>(text[k])) == 0) return false;
    return true;
}

bool starts_with(const std::string& text, std::string_view mark) { return text.compare(0, mark.size(), mark) == 0; }

// The length of the number at the start of the text: an optional sign,
// digits and at most one point.
std::size_t number_length(std::string_view text) {
    std::size_t n = 0;
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
    bool point = false;
    for (; n < text.size(); ++n) {
        if (text[n] == '.' && !point)
            point = true;
        else if (!is_digit(text[n]))
            break;
    }
    return n;
}

// The number at the start of the text; 0 when there is none.
double read_number(std::string_view text) {
    const std::string number(text.substr(0, number_length(text)));
    return std::strtod(number.c_str(), nullptr);
}

// The digits that follow the first point of the text (0 without one).
std::int32_t decimals_of(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    std::size_t end = point + 1;
    while (end < text.size() && is_digit(text[end])) ++end;
    return static_cast<std::int32_t>(end - point - 1);
}

// The length of the "%%" code a line starts with: a letter code ("%%c")
// is three characters, a character number ("%%129", the diameter mark of
// the old fonts) five; its digits are no part of the value.
std::size_t special_code_length(const std::string& line) {
    const auto digit = [&](std::size_t i) {
        return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
    };
    return digit(2) && digit(3) && digit(4) ? 5 : 3;
}

// The first value line's marks in front of the number: a diameter mark, a
// degree mark behind the number (the line ends there), a "D", another
// "%%" code and an "R". True when the degree mark was cut.
bool clean_value_line(std::string& line) {
    if (starts_with(line, "%%c"))
        line.erase(0, 3);
    else if (starts_with(line, "\\U+2205"))
        line.erase(0, 7);
    bool degree = false;
    if (const std::size_t d = line.find("%%d", 1); d != std::string::npos) {
        line.erase(d);
        degree = true;
    }
    if (starts_with(line, "D")) line.erase(0, 1);
    if (starts_with(line, "%%")) line.erase(0, special_code_length(line));
    if (starts_with(line, "R")) line.erase(0, 1);
    return degree;
}

// What the value lines give.
struct ParsedText {
    double value = 0.0;
    double upper = 0.0;
    double lower = 0.0;
    std::int32_t mode = TOL_NONE;
    std::optional<std::string> suffix;  // cut behind the number
    AlternateUnits alternate;
};

void set_alternate_suffix(std::int32_t index, const AlternateUnits& alternate, int found) {
    if (found != 0) set_dimvar_string(kParseSite, index, kGroupDIMAPOST, alternate.suffix.c_str());
}

std::optional<std::string> cut_suffix(std::string& line) {
    std::string suffix;
    if (split_number_suffix(line, suffix) == 0) return std::nullopt;
    return suffix;
}

ParsedText parse_one_line(std::int32_t index, std::string& line) {
    ParsedText p;
    set_alternate_suffix(index, p.alternate, split_alternate_units(line, p.alternate));
    if (const std::size_t pm = line.find("%%p"); pm != std::string::npos) {
        std::string tolerance = line.substr(pm + 3);
        line.erase(pm);
        p.suffix = cut_suffix(tolerance);
        p.upper = p.lower = read_number(tolerance);
        p.mode = TOL_SYMMETRIC;
    } else {
        p.suffix = cut_suffix(line);
    }
    p.value = read_number(line);
    store_dimension_value_part(index, 1, p.upper);
    store_dimension_value_part(index, -1, p.lower);
    if (p.value != 0.0) store_dimension_value_part(index, 0, p.value);
    return p;
}

ParsedText parse_limits(std::int32_t index, std::string& first, std::string& second) {
    ParsedText p;
    AlternateUnits a1;
    AlternateUnits a2;
    const int found1 = split_alternate_units(first, a1);
    const int found2 = split_alternate_units(second, a2);
    p.alternate = a2;
    p.alternate.value = (a1.value + a2.value) / 2.0;
    set_alternate_suffix(index, a1, found1);
    set_alternate_suffix(index, a2, found2);
    cut_suffix(first);
    p.suffix = cut_suffix(second);
    const double n1 = read_number(first);
    const double n2 = read_number(second);
    p.value = (n1 + n2) / 2.0;
    p.upper = std::max(n1, n2) - p.value;
    p.lower = std::min(n1, n2) - p.value;
    store_dimension_value_part(index, 1, p.upper);
    store_dimension_value_part(index, -1, p.lower);
    store_dimension_value_part(index, 0, p.value);
    set_limits_mode(index);
    p.mode = TOL_LIMITS;
    return p;
}

// The value line's alternate units stand for the dimension; those of the
// deviations are only taken out.
ParsedText parse_deviations(std::int32_t index, std::string& value_line, std::string& second, std::string& third) {
    ParsedText p;
    set_alternate_suffix(index, p.alternate, split_alternate_units(value_line, p.alternate));
    for (std::string* deviation : {&second, &third}) {
        AlternateUnits unused;
        split_alternate_units(*deviation, unused);
    }
    cut_suffix(value_line);
    cut_suffix(second);
    p.suffix = cut_suffix(third);
    p.value = read_number(value_line);
    const double n2 = read_number(second);
    const double n3 = read_number(third);
    p.upper = std::max(n2, n3);
    p.lower = std::min(n2, n3);
    store_dimension_value_part(index, 0, p.value);
    store_dimension_value_part(index, 1, p.upper);
    store_dimension_value_part(index, -1, p.lower);
    p.mode = TOL_DEVIATIONS;
    return p;
}

// The value item takes the parsed form: its mode, value, deviations and
// decimals.
void store_in_value_item(ObjectRef item, const ParsedText& p, double value, std::int32_t decimals) {
    ValueRecord record;
    get_dimension_value(&item, &record);
    std::int32_t changed = 0;
    std::int32_t failed = 0;
    change_tolerance_mode(&record, p.mode, &changed, &failed);
    set_value_by_mode(&record, value, &changed, &failed);
    set_upper_deviation(&record, p.upper, &changed, &failed);
    set_lower_deviation(&record, p.lower, &changed, &failed);
    // The deviations as the text gives them; a symmetric one is the pair
    // the setters made of its one number.
    if (p.mode != TOL_SYMMETRIC) {
        record.upper_deviation = p.upper;
        record.lower_deviation = p.lower;
    }
    record.decimals = decimals;
    set_dimension_value(&item, &record);
}

// What a text of left-to-right lines becomes: DIMPOST around "<>" (when
// rebuilt; else it stays cleared) and the value lines to parse (none when
// count is 0).
struct RebuildPlan {
    bool post_rebuilt = false;
    std::string post;
    std::int32_t count = 0;
    std::size_t first = 0;
};

RebuildPlan plan(std::int32_t count, std::size_t first) { return RebuildPlan{false, {}, count, first}; }
RebuildPlan plan(std::string post, std::int32_t count, std::size_t first) {
    return RebuildPlan{true, std::move(post), count, first};
}

bool strictly_between(double a, double b, double c) { return (b < a && a < c) || (c < a && a < b); }

RebuildPlan plan_rebuild(std::int32_t index, const std::vector<std::string>& lines,
                         const std::vector<LineRecord>& layout) {
    auto y = [&](std::size_t k) { return layout[k].across; };
    auto is_value = [&](std::size_t k) { return text_line_differs_from_value(index, lines[k]) == 0; };
    switch (lines.size()) {
        case 1: return plan(1, 0);
        case 2:
            if (y(0) == 0.0 && y(1) == 0.0 && !is_value(0)) return plan(lines[0] + "<>", 1, 1);
            if (y(0) == 0.0 && y(1) == 0.0 && !is_value(1)) return plan("<>" + lines[1], 1, 0);
            return plan(2, 0);
        case 3:
            if (y(0) == 0.0 && y(1) == 0.0) return plan(lines[0] + "<>" + lines[2], 1, 1);
            if (strictly_between(y(0), y(1), y(2))) return is_value(0) ? plan(3, 0) : plan(lines[0] + "<>", 2, 1);
            if (strictly_between(y(2), y(0), y(1))) return plan("<>" + lines[2], 2, 0);
            return plan(0, 0);
        case 4:
            if (std::fabs(y(0) - y(1)) <= kSameBaseline) return plan(lines[0] + "<>", 3, 1);
            if (std::fabs(y(0) - y(3)) <= kSameBaseline)
                return is_value(0) ? plan("<>" + lines[3], 3, 0) : plan(lines[0] + "<>" + lines[3], 2, 1);
            return plan(0, 0);
        case 5: return plan(lines[0] + "<>" + lines[4], 3, 1);
        default: return plan(0, 0);
    }
}

}  // namespace

int split_number_suffix(std::string& text, std::string& suffix) {
    const std::size_t n = number_length(text);
    if (n >= text.size()) return 0;
    suffix = text.substr(n);
    text.erase(n);
    return 1;
}

int split_alternate_units(std::string& line, AlternateUnits& alternate) {
    const std::size_t open = line.find(" [");
    if (open == std::string::npos) return 0;
    const std::size_t close = line.find(']', open + 2);
    if (close == std::string::npos) return 0;
    int found = 0;
    if (alternate.flag == 0) {
        std::size_t k = open + 2;
        std::string number;
        while (k < close && (is_digit(line[k]) || line[k] == '.')) number += line[k++];
        if (k < close) {
            alternate.suffix = line.substr(k, close - k);
            found = 1;
        }
        alternate.flag = 1;
        alternate.value = std::strtod(number.c_str(), nullptr);
        alternate.decimals = decimals_of(number);
    }
    line.erase(open, close - open + 1);
    if (const std::size_t again = line.find(" ["); again != std::string::npos) {
        if (const std::size_t end = line.find(']', again + 2); end != std::string::npos)
            line.erase(again, end - again + 1);
    }
    return found;
}

int text_line_differs_from_value(std::int32_t index, const std::string& line) {
    if (entity_index_ok(kValueLineSite, index) == 0) return 1;
    const double size = std::fabs(entity_record(index)->size);
    std::string digits;
    bool point = false;
    auto reads_as_size = [&] {
        return !digits.empty() && std::fabs(std::strtod(digits.c_str(), nullptr) - size) <= kValueLineTolerance;
    };
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (is_digit(c) || (c == '.' && !point)) {
            point = point || c == '.';
            digits += c;
            continue;
        }
        // A character written as its code ("\U+2205", the diameter mark)
        // is one character: its digits are no part of a number.
        if (is_unicode_escape(line, k)) k += kUnicodeEscapeLength - 1;
        if (reads_as_size()) return 0;
    }
    return reads_as_size() ? 0 : 1;
}

void parse_r12_dimension_text(std::int32_t index, std::int32_t value_lines, std::vector<std::string>& lines,
                              std::size_t first) {
    if (entity_index_ok(kParseSite, index) == 0) return;
    if (value_lines < 1 || value_lines > 3 || first + static_cast<std::size_t>(value_lines) > lines.size()) return;
    EntityRecord* r = entity_record(index);
    DimensionVariables* v = dimension_variables(index);
    if (v == nullptr) return;
    // A text the user wrote over an excluded dimension is read only when the
    // settings ask for it, and then as it stands.
    bool user_text = false;
    if (r->text.text_box_count == 1 && v->excluded != 0) {
        if (v->excluded != 1 || settings_state().active.switches.user_text_flag == 0) return;
        user_text = true;
    }

    ObjectRef item = r->object;
    const bool has_item = object_type(item) == ModelType::DIMENSION;
    ValueRecord item_value;
    if (has_item) get_dimension_value(&item, &item_value);
    const double scale =
        has_item && item_value.display_class == kLengthWithFactor && v->DIMLFAC > 0.0 ? v->DIMLFAC : 1.0;

    r->dimension().tolerance_mode = TOL_NONE;
    set_dimvar_int(kParseSite, index, kGroupDIMTOL, 0);
    set_dimvar_int(kParseSite, index, kGroupDIMLIM, 0);

    std::string& line = lines[first];
    ParsedText p;
    bool degree = false;
    if (user_text) {
        p.value = read_number(line);
        // Unreadable: the item's own number, in the text's scale.
        if (p.value == 0.0) p.value = item_value.secondary_value * scale;
        store_dimension_value_part(index, 1, 0.0);
        store_dimension_value_part(index, -1, 0.0);
        if (p.value != 0.0) store_dimension_value_part(index, 0, p.value);
    } else {
        degree = clean_value_line(line);
        if (value_lines == 1)
            p = parse_one_line(index, line);
        else if (value_lines == 2)
            p = parse_limits(index, line, lines[first + 1]);
        else
            p = parse_deviations(index, line, lines[first + 1], lines[first + 2]);
    }

    if (p.suffix && degree && starts_with(*p.suffix, "%%d")) p.suffix.reset();
    if (p.suffix) set_dimvar_string(kParseSite, index, kGroupDIMPOST, p.suffix->c_str());
    r->dimension().tolerance_mode = p.mode;

    const std::int32_t precision = units_state().decimal_precision;
    std::int32_t decimals = decimals_of(line);
    if (user_text && line.find('.') == std::string::npos)
        decimals = significant_decimals(std::fabs(p.value), precision);
    decimals = std::min(decimals, precision);

    const double value = p.value / scale;
    if (has_item) store_in_value_item(item, p, value, decimals);

    set_dimvar_int(kParseSite, index, kGroupDIMDEC, decimals);
    set_dimvar_int(kParseSite, index, kGroupDIMALT, p.alternate.flag);
    if (p.alternate.flag == 1) {
        set_dimvar_int(kParseSite, index, kGroupDIMALTD, p.alternate.decimals);
        // A value that reads as 0 gives no factor: DIMALTF stays.
        if (value != 0.0) set_dimvar_real(kParseSite, index, kGroupDIMALTF, p.alternate.value / value);
    }
}

void rebuild_from_layout(bool decimal, std::int32_t index, std::vector<std::string>& lines,
                         const std::vector<LineRecord>& layout) {
    if (entity_index_ok(kClassifySite, index) == 0 || lines.empty()) return;
    // Every line once, or the layout is not this text's.
    if (layout.size() != lines.size()) return;
    std::vector<bool> seen(lines.size(), false);
    for (const LineRecord& record : layout) {
        if (record.line < 0 || static_cast<std::size_t>(record.line) >= lines.size() || seen[record.line]) return;
        seen[record.line] = true;
    }
    std::vector<std::string> ordered;
    ordered.reserve(lines.size());
    for (const LineRecord& record : layout) ordered.push_back(std::move(lines[record.line]));
    lines = std::move(ordered);

    if (!decimal || dimension_variables(index) == nullptr) return;
    set_dimvar_string(kClassifySite, index, kGroupDIMPOST, nullptr);
    set_dimvar_string(kClassifySite, index, kGroupDIMAPOST, nullptr);

    const RebuildPlan rebuilt = plan_rebuild(index, lines, layout);
    if (rebuilt.post_rebuilt) set_dimvar_string(kClassifySite, index, kGroupDIMPOST, rebuilt.post.c_str());
    if (rebuilt.count > 0) parse_r12_dimension_text(index, rebuilt.count, lines, rebuilt.first);
}

void rebuild_dimension_text(bool decimal, std::int32_t index, std::vector<std::string>& lines) {
    if (entity_index_ok(kClassifySite, index) != 0 && !lines.empty())
        rebuild_from_layout(decimal, index, lines, layout_text_lines(index, static_cast<std::int32_t>(lines.size())));
    make_text_frame(index);
}

bool rebuilds_decimal_text(std::int32_t index) {
    const std::int32_t format = dimension_units_format(index);
    return is_linear_dimension(index) ? format == 2 : format == 0;
}

void classify_dimension_text(std::int32_t index, std::vector<std::string>& lines) {
    if (entity_index_ok(kClassifySite, index) == 0) return;
    const std::int32_t release = entity_record(index)->dimension().block_release;
    if (release == 12) {
        select_units_inference(index, lines);
        rebuild_dimension_text(rebuilds_decimal_text(index), index, lines);
    } else if (release >= 13) {
        parse_mtext_dimension_text(index, lines);
    }
}

}  // namespace kv
