// Reading and writing DXF tags. Both readers check every length and number
// against the input, so malformed files end in a message, never a crash.
#include "host/dxf/tags.h"

#include "host/dxf/group_codes.h"
#include "host/dxf/memory_hints.h"
#include "host/text/names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace host::dxf {

namespace {

constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Shortest text that reads back to exactly the same double, the sign of a
// zero included.
// The shortest text of a double into buf (room for any), as its length.
std::size_t exact_double_chars(double value, char (&buf)[64]) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 2, value);
    if (ec != std::errc{}) {
        std::memcpy(buf, "0.0", 3);
        return 3;
    }
    std::size_t size = static_cast<std::size_t>(end - buf);
    // DXF readers expect a real to look like one.
    if (std::string_view(buf, size).find_first_of(".eEn") == std::string_view::npos) {
        buf[size++] = '.';
        buf[size++] = '0';
    }
    return size;
}

std::string exact_double_text(double value) {
    char buf[64];
    return std::string(buf, exact_double_chars(value, buf));
}

bool is_number_kind(ValueKind k) {
    return k == ValueKind::Double || k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64 ||
           k == ValueKind::Bool;
}

std::string at_line(int line) { return "line " + std::to_string(line) + ": "; }

// Whether a value is in the plain form most numbers are written in: an
// optional minus, digits and, for a real, a point with digits after it.
// Every such text reads as a number of its kind, so that it needs no
// conversion to be known good; any other text is converted to tell.
bool plain_number(ValueKind kind, std::string_view value) {
    value = trim(value);
    if (!value.empty() && value.front() == '-') value.remove_prefix(1);
    auto digits = [&value] {
        std::size_t n = 0;
        while (n < value.size() && value[n] >= '0' && value[n] <= '9') ++n;
        value.remove_prefix(n);
        return n;
    };
    const std::size_t whole = digits();
    if (kind != ValueKind::Double) return whole > 0 && whole <= 18 && value.empty();
    if (whole == 0 || whole > 100) return false;
    if (value.empty()) return true;
    if (value.front() != '.') return false;
    value.remove_prefix(1);
    const std::size_t fraction = digits();
    return fraction > 0 && value.empty();
}

// Whether a value reads as a number of its kind as it stands.
bool reads_as_number(ValueKind kind, std::string_view value) {
    if (plain_number(kind, value)) return true;
    double d;
    if (kind == ValueKind::Double) return parse_double(value, d);
    std::int64_t i;
    if (parse_int(value, i)) return true;
    // Some writers put "1.0" where an integer belongs; the value is still exact.
    return parse_double(value, d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
}

// Checks (and where a decimal comma was used, repairs) one numeric value.
bool check_number(ValueKind kind, TagValue& value, int& repaired) {
    if (reads_as_number(kind, value)) return true;
    if (kind == ValueKind::Double) {
        double d;
        std::string fixed{value.view()};
        bool changed = false;
        for (char& c : fixed)
            if (c == ',') {
                c = '.';
                changed = true;
            }
        if (changed && parse_double(fixed, d)) {
            value = fixed;
            ++repaired;
            return true;
        }
        return false;
    }
    return false;
}

// Whether the text is the hex digits of a binary chunk (two a byte).
// Binary chunks are long (a drawing's thumbnail, proxy data): every byte is
// looked at without a branch, so the compiler can take many at a time.
bool is_hex_text(std::string_view hex) {
    if (hex.size() % 2 != 0) return false;
    unsigned char all_hex = 1;
    for (char c : hex) {
        const auto u = static_cast<unsigned char>(c);
        const bool digit = static_cast<unsigned char>(u - '0') < 10;
        const bool letter = static_cast<unsigned char>((u | 0x20) - 'a') < 6;
        all_hex &= static_cast<unsigned char>(digit | letter);
    }
    return all_hex != 0;
}

// Where the line from `from` ends: most lines of a drawing are a few bytes
// long and are looked at directly, longer ones are searched.
std::size_t line_end(std::string_view text, std::size_t from) {
    const std::size_t near = std::min(text.size(), from + 16);
    for (std::size_t i = from; i < near; ++i)
        if (text[i] == '\n') return i;
    return near == text.size() ? std::string_view::npos : text.find('\n', near);
}

// Whether a text holds a line break of either kind.
bool has_line_break(std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// How many line ends the text holds, counted eight bytes at a time.
std::size_t count_line_ends(std::string_view text) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kLineEnds = 0x0A0A0A0A0A0A0A0Aull;
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ kLineEnds;  // a zero byte where a line ends
        // The high bit of each byte of `nonzero` is set where x's byte is not
        // zero; no carry crosses a byte.
        const std::uint64_t nonzero = ((x & kLow7) + kLow7) | x;
        // One bit a line end, at the bottom of its byte: the bytes summed
        // into the top byte (eight at most) by one multiplication.
        const std::uint64_t ends = (~nonzero & ~kLow7) >> 7;
        n += static_cast<std::size_t>((ends * 0x0101010101010101ull) >> 56);
    }
    for (; i < text.size(); ++i) n += text[i] == '\n' ? 1 : 0;
    return n;
}

// A group code line: the usual form (spaces, then up to four digits) is
// read here; any other goes through the full number parse, which takes the
// usual form alike.
bool read_code(std::string_view line, std::int64_t& code) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits_from = i;
    std::int64_t value = 0;
    while (i < line.size() && i - digits_from < 4 && line[i] >= '0' && line[i] <= '9')
        value = value * 10 + (line[i++] - '0');
    if (i == line.size() && i > digits_from) {
        code = value;
        return true;
    }
    return parse_int(trim(line), code);
}

std::string read_ascii(std::string_view data, TagFile& file, TagSink& sink) {
    const std::size_t bom = data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    data.remove_prefix(bom);
    // Two lines a tag: the lists are made once at their full size.
    const auto expected = count_line_ends(data) / 2 + 1;
    sink.expect(expected);
    const bool keep_views = sink.keeps_text();
    std::size_t pos = 0;
    int line_no = 0;
    auto next_line = [&](std::string_view& out) -> bool {
        if (pos >= data.size()) return false;
        std::size_t end = line_end(data, pos);
        if (end == std::string_view::npos) end = data.size();
        out = data.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        // Every CR before the LF goes: a value cannot end in one, and
        // keeping any would not survive being written and read again.
        if (!out.empty() && out.back() == '\r') {
            while (!out.empty() && out.back() == '\r') out.remove_suffix(1);
            if (line_no == 1) file.crlf = true;
        }
        return true;
    };
    std::string_view code_line, value_line;
    std::size_t code_start = pos;
    bool any_tag = false;
    while ((code_start = pos, next_line(code_line))) {
        std::int64_t code;
        const bool read = read_code(code_line, code);
        if (!read && pos >= data.size() && trim(code_line).empty()) break;  // blank last line
        if (!read || !(code == 999 || (code >= 0 && code <= 1071))) {
            std::string shown{trim(code_line).substr(0, 40)};
            return at_line(line_no) + "expected a group code, found \"" + shown + "\"";
        }
        int tag_line = line_no;
        if (!next_line(value_line))
            return at_line(tag_line) + "group code " + std::to_string(code) + " has no value (unexpected end of file)";
        if (code == 999) continue;
        int c = static_cast<int>(code);
        const ValueKind kind = value_kind(c);
        // Type names, handles and binary chunks are kept without padding.
        std::string_view text = value_line;
        if (c == 0 || kind == ValueKind::Handle || kind == ValueKind::Binary) text = trim(text);
        if (text.size() > TagValue::kMaxSize)
            return at_line(line_no) + "value too long for group code " + std::to_string(c);
        if (c == 0 && text == "EOF") {
            file.eof_start = code_start;
            break;
        }
        // A value read as it stands views the text when the text is kept.
        TagValue value = keep_views ? TagValue::viewing(text) : TagValue{text};
        if (is_number_kind(kind)) {
            if (!reads_as_number(kind, text) && !check_number(kind, value, file.repaired_numbers))
                return at_line(line_no) + "invalid number \"" + value.substr(0, 40) + "\" for group code " +
                       std::to_string(c);
        } else if (kind == ValueKind::Binary && !is_hex_text(text)) {
            return at_line(line_no) + "invalid binary data for group code " + std::to_string(c);
        }
        // The text's size was checked: every offset is below kNoSource.
        const auto at = static_cast<std::uint32_t>(code_start + bom);
        if (!any_tag) file.first_start = at;
        any_tag = true;
        sink.tag(Tag{c, std::move(value), at}, tag_line);
    }
    if (file.eof_start) file.eof_start += bom;
    return {};
}

template <typename T>
bool take(std::string_view data, std::size_t& pos, T& out) {
    if (data.size() - pos < sizeof(T)) return false;
    std::memcpy(&out, data.data() + pos, sizeof(T));  // binary DXF is little-endian, as is the host
    pos += sizeof(T);
    return true;
}

std::string read_binary(std::string_view data, TagFile& file, TagSink& sink) {
    file.format = Format::Binary;
    std::size_t pos = kBinarySentinel.size();
    // "0 SECTION" opens every file: a zero byte then 'S' means one-byte codes.
    file.one_byte_codes = data.size() > pos + 1 && data[pos] == 0 && data[pos + 1] != 0;
    auto truncated = [&](std::size_t at) { return "byte " + std::to_string(at) + ": binary DXF ends inside a tag"; };
    while (pos < data.size()) {
        std::size_t tag_pos = pos;
        int code;
        if (file.one_byte_codes) {
            std::uint8_t b;
            if (!take(data, pos, b)) return truncated(tag_pos);
            if (b == 255) {
                std::uint16_t w;
                if (!take(data, pos, w)) return truncated(tag_pos);
                code = w;
            } else {
                code = b;
            }
        } else {
            std::uint16_t w;
            if (!take(data, pos, w)) return truncated(tag_pos);
            code = w;
        }
        if (!is_valid_code(code) && code != 999)
            return "byte " + std::to_string(tag_pos) + ": invalid group code " + std::to_string(code);
        std::string value;
        switch (value_kind(code)) {
            case ValueKind::Double: {
                double d;
                if (!take(data, pos, d)) return truncated(tag_pos);
                if (!std::isfinite(d)) return "byte " + std::to_string(tag_pos) + ": invalid number";
                // As stored, so that the file is written back bit for bit.
                value = exact_double_text(d);
                break;
            }
            case ValueKind::Int16: {
                std::int16_t v;
                if (!take(data, pos, v)) return truncated(tag_pos);
                value = std::to_string(v);
                break;
            }
            case ValueKind::Int32: {
                std::int32_t v;
                if (!take(data, pos, v)) return truncated(tag_pos);
                value = std::to_string(v);
                break;
            }
            case ValueKind::Int64: {
                std::int64_t v;
                if (!take(data, pos, v)) return truncated(tag_pos);
                value = std::to_string(v);
                break;
            }
            case ValueKind::Bool: {
                std::uint8_t v;
                if (!take(data, pos, v)) return truncated(tag_pos);
                value = std::to_string(v);
                break;
            }
            case ValueKind::Binary: {
                std::uint8_t len;
                if (!take(data, pos, len)) return truncated(tag_pos);
                if (data.size() - pos < len) return truncated(tag_pos);
                value = to_hex(data.substr(pos, len));
                pos += len;
                break;
            }
            default: {
                std::size_t end = data.find('\0', pos);
                if (end == std::string_view::npos) return truncated(tag_pos);
                if (end - pos > TagValue::kMaxSize) return "byte " + std::to_string(tag_pos) + ": value too long";
                value = std::string{data.substr(pos, end - pos)};
                pos = end + 1;
            }
        }
        if (code == 999) continue;
        if (code == 0 && value == "EOF") break;
        sink.tag(Tag{code, std::move(value)}, static_cast<int>(tag_pos));
    }
    return {};
}

template <typename T>
void put(std::string& out, T v) {
    char buf[sizeof(T)];
    std::memcpy(buf, &v, sizeof(T));
    out.append(buf, sizeof(T));
}

void write_binary_tag(std::string& out, const Tag& t, bool one_byte_codes) {
    if (one_byte_codes) {
        if (t.code < 255) {
            out.push_back(static_cast<char>(t.code));
        } else {
            out.push_back(static_cast<char>(255));
            put(out, static_cast<std::uint16_t>(t.code));
        }
    } else {
        put(out, static_cast<std::uint16_t>(t.code));
    }
    std::int64_t i = 0;
    double d = 0;
    switch (value_kind(t.code)) {
        case ValueKind::Double:
            parse_double(t.value, d);
            put(out, d);
            return;
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Bool:
            if (!parse_int(t.value, i) && parse_double(t.value, d)) i = static_cast<std::int64_t>(d);
            if (value_kind(t.code) == ValueKind::Int16)
                put(out, static_cast<std::int16_t>(i));
            else if (value_kind(t.code) == ValueKind::Int32)
                put(out, static_cast<std::int32_t>(i));
            else if (value_kind(t.code) == ValueKind::Int64)
                put(out, i);
            else
                put(out, static_cast<std::uint8_t>(i));
            return;
        case ValueKind::Binary: {
            std::string bytes;
            from_hex(t.value, bytes);
            if (bytes.size() > 255) bytes.resize(255);
            out.push_back(static_cast<char>(bytes.size()));
            out += bytes;
            return;
        }
        default: out += t.value; out.push_back('\0');
    }
}

}  // namespace

namespace {

// The plain decimals most values are written as ("-12.5", "0.0625", "40"):
// when the digits make a whole number of at most 2^53 and at most 22 of
// them follow the point, a double holds that number and the power of ten
// exactly, so one division gives the correctly rounded value the general
// conversion gives. False, with out untouched, for any other text.
bool plain_decimal(std::string_view text, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = *p == '-';
    if (negative) ++p;
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    std::uint64_t whole = 0;
    const char* const first = p;
    while (p < end && digit(*p)) whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
    const auto before_point = p - first;
    std::ptrdiff_t places = 0;
    if (p < end) {
        // A point needs digits on both sides.
        if (*p != '.' || before_point == 0) return false;
        const char* const fraction = ++p;
        while (p < end && digit(*p)) whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
        places = p - fraction;
        if (places == 0 || p != end) return false;
    }
    // Nineteen digits cannot wrap the whole number round.
    if (before_point == 0 || before_point + places > 19 || places > 22 || whole > (std::uint64_t{1} << 53))
        return false;
    const double value = static_cast<double>(whole) / kPowers[places];
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool parse_double(std::string_view text, double& out) {
    // Nearly every value is read without white space about it: the trim is
    // only called for one that begins or ends with a blank or a control.
    if (text.empty() || static_cast<unsigned char>(text.front()) <= ' ' ||
        static_cast<unsigned char>(text.back()) <= ' ')
        text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    if (plain_decimal(text, out)) return true;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

bool parse_int(std::string_view text, std::int64_t& out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

std::string format_double(double value) {
    // A computed zero is written as zero, never as "-0.0".
    return exact_double_text(value == 0.0 ? 0.0 : value);
}

TagValue double_value(double value) {
    char buf[64];
    return TagValue(std::string_view(buf, exact_double_chars(value == 0.0 ? 0.0 : value, buf)));
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

bool from_hex(std::string_view hex, std::string& bytes) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

std::string read_tags(std::string_view data, TagFile& file, TagSink& sink) {
    if (data.size() > kMaxDrawingSize) return std::string{kDrawingTooLarge};
    if (data.substr(0, kBinarySentinel.size()) == kBinarySentinel) return read_binary(data, file, sink);
    return read_ascii(data, file, sink);
}

namespace {

// Keeps every tag in the file's own list.
class ListSink final : public TagSink {
public:
    explicit ListSink(TagFile& file) : file_(file) {}
    void expect(std::size_t tags) override {
        file_.tags.reserve(tags);
        expect_filled(file_.tags.data(), tags * sizeof(Tag));
        file_.lines.reserve(tags);
    }
    void tag(Tag&& tag, int line) override {
        file_.tags.push_back(std::move(tag));
        file_.lines.push_back(line);
    }

private:
    TagFile& file_;
};

}  // namespace

ReadResult read_tags(std::string_view data) {
    TagFile file;
    ListSink sink{file};
    std::string error = read_tags(data, file, sink);
    if (!error.empty()) return {std::nullopt, std::move(error)};
    return {std::move(file), {}};
}

namespace {

// A tag as it stands in the source text: where it ends and whether it still
// reads as the given tag.
struct SourceTag {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool same = false;
    bool verbatim = false;  // the very text read: checked when it was read
};

// A number that was changed and then set back to the value it was read
// with is no change: it is written as it was read, padding and all.
bool same_number(int code, std::string_view read, std::string_view now) {
    if (!is_number_kind(value_kind(code))) return false;
    double a = 0.0;
    double b = 0.0;
    return parse_double(read, a) && parse_double(now, b) && a == b;
}

// Whether the text from `from` to `to` holds nothing but whole comments
// (999 groups): the tags on either side of it were read one after the
// other.
bool only_comments(std::string_view bytes, std::size_t from, std::size_t to) {
    while (from < to) {
        const std::size_t code_end = line_end(bytes, from);
        if (code_end == std::string_view::npos || code_end >= to) return false;
        std::string_view line = bytes.substr(from, code_end - from);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::int64_t code;
        if (!read_code(line, code) || code != 999) return false;
        const std::size_t value_end = line_end(bytes, code_end + 1);
        if (value_end == std::string_view::npos || value_end >= to) return false;
        from = value_end + 1;
    }
    return from == to;
}

SourceTag source_tag(const SourceText& src, const Tag& t) {
    SourceTag out;
    const std::string_view bytes{src.bytes};
    if (t.source == kNoSource || t.source >= bytes.size()) return out;
    out.begin = t.source;
    const std::size_t code_end = line_end(bytes, out.begin);
    if (code_end == std::string_view::npos) return out;
    std::size_t value_end = line_end(bytes, code_end + 1);
    out.end = value_end == std::string_view::npos ? bytes.size() : value_end + 1;
    if (value_end == std::string_view::npos) value_end = bytes.size();
    std::string_view value = bytes.substr(code_end + 1, value_end - code_end - 1);
    while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    std::int64_t code;
    if (!read_code(bytes.substr(out.begin, code_end - out.begin), code) || code != t.code) return out;
    // A value that still views this very text is the text read.
    out.verbatim = (t.value.data() == value.data() && t.value.size() == value.size()) || value == t.value;
    out.same = out.verbatim || same_number(t.code, value, t.value);
    return out;
}

}  // namespace

std::string unwritable_reason(const Tag& t, Format format) {
    const ValueKind kind = value_kind(t.code);
    if (is_number_kind(kind)) {
        if (!reads_as_number(kind, t.value)) return "holds \"" + t.value.substr(0, 40) + "\", which is not a number";
        return {};
    }
    if (format == Format::Ascii && kind != ValueKind::Binary && has_line_break(t.value)) return "holds a line break";
    return {};
}

std::string write_tags(const TagList& tags, Format format, bool crlf, bool one_byte_codes, const SourceText* source) {
    return write_tags(TagRuns{std::span<const Tag>{tags}}, format, crlf, one_byte_codes, source);
}

std::string write_tags(const TagRuns& tags, Format format, bool crlf, bool one_byte_codes, const SourceText* source) {
    return write_tag_text(tags, format, crlf, one_byte_codes, source).joined();
}

std::vector<std::string_view> TagText::parts() const {
    std::vector<std::string_view> out;
    out.reserve(spans_.size());
    const std::string_view src = source_ ? std::string_view{*source_} : std::string_view{};
    for (const Span& s : spans_)
        out.push_back(s.from_source ? src.substr(s.offset, s.length)
                                    : std::string_view{made_}.substr(s.offset, s.length));
    return out;
}

std::size_t TagText::size() const {
    std::size_t n = 0;
    for (const Span& s : spans_) n += s.length;
    return n;
}

std::string TagText::joined() const {
    std::string out;
    out.reserve(size());
    expect_filled(out.data(), out.capacity());
    for (std::string_view part : parts()) out.append(part);
    return out;
}

void TagText::copy(std::size_t offset, std::size_t length) {
    if (length == 0) return;
    if (!spans_.empty() && spans_.back().from_source && spans_.back().offset + spans_.back().length == offset)
        spans_.back().length += length;
    else
        spans_.push_back({true, offset, length});
}

void TagText::made(std::size_t from) {
    const std::size_t length = made_.size() - from;
    if (length == 0) return;
    if (!spans_.empty() && !spans_.back().from_source)
        spans_.back().length += length;
    else
        spans_.push_back({false, from, length});
}

TagText write_tag_text(const TagRuns& runs, Format format, bool crlf, bool one_byte_codes, const SourceText* source) {
    TagText text;
    std::string& out = text.made_;
    if (format == Format::Binary) {
        out.append(kBinarySentinel);
        for (const auto& run : runs)
            for (const Tag& t : run) {
                if (!text.unwritable_ && !unwritable_reason(t, format).empty()) text.unwritable_ = true;
                write_binary_tag(out, t, one_byte_codes);
            }
        write_binary_tag(out, Tag{0, "EOF"}, one_byte_codes);
        text.made(0);
        return text;
    }
    const char* nl = crlf ? "\r\n" : "\n";
    if (source != nullptr && !source->written) source = nullptr;
    const std::string_view src_bytes = source ? std::string_view{source->bytes} : std::string_view{};
    text.source_ = source ? &source->bytes : nullptr;
    // Only what the writer makes is gathered here: the text kept from the
    // source is written from where it stands.
    std::size_t estimate = 0;
    for (const auto& run : runs)
        for (const Tag& t : run)
            if (t.source == kNoSource || source == nullptr) estimate += t.value.size() + 8;
    out.reserve(estimate + 16);
    char code[16];
    SourceTag prev;  // the last tag written from the source
    std::uint32_t prev_index = kNoSource;
    // Source text written as it stands is gathered into one stretch (tags
    // read one after the other, with the comments between them) and taken
    // at once when the stretch ends.
    std::size_t run_from = 0;
    std::size_t run_to = 0;
    auto flush = [&] {
        if (run_to > run_from) text.copy(run_from, run_to - run_from);
        run_from = run_to = 0;
    };
    auto make = [&](auto&& write) {
        const std::size_t from = out.size();
        write();
        text.made(from);
    };
    bool first = true;          // the first tag is being written
    const Tag* last = nullptr;  // the last one written
    auto put_tag = [&](const Tag& t) {
        const bool at_start = std::exchange(first, false);
        last = &t;
        SourceTag here = source ? source_tag(*source, t) : SourceTag{};
        // A number read as it stands was checked when it was read.
        if (!text.unwritable_ && !(here.verbatim && is_number_kind(value_kind(t.code))) &&
            !unwritable_reason(t, format).empty())
            text.unwritable_ = true;
        if (here.same) {
            if (at_start && here.begin == source->first_start) {
                run_from = 0;  // with the leading comments
            } else if (prev_index == kNoSource || here.begin < prev.end ||
                       (here.begin != prev.end && !only_comments(src_bytes, prev.end, here.begin))) {
                flush();
                run_from = here.begin;
            }  // else the comments between and the tag join the stretch
            run_to = here.end;
            if (src_bytes[run_to - 1] != '\n') {  // the file's last line had no line end
                flush();
                make([&] { out += nl; });
            }
            prev = here;
            prev_index = t.source;
            return;
        }
        flush();
        prev_index = kNoSource;
        make([&] {
            int n = std::snprintf(code, sizeof code, "%3d", t.code);
            out.append(code, static_cast<std::size_t>(n));
            out += nl;
            out += t.value;
            out += nl;
        });
    };
    for (const auto& run : runs)
        for (const Tag& t : run) put_tag(t);
    flush();
    // The end of the file as read (EOF, what follows it) after its last tag.
    if (source && source->eof_start > 0 && prev_index != kNoSource && last != nullptr && last->source == prev_index &&
        prev.end <= source->eof_start && only_comments(src_bytes, prev.end, source->eof_start)) {
        text.copy(prev.end, src_bytes.size() - prev.end);
        return text;
    }
    make([&] {
        out += "  0";
        out += nl;
        out += "EOF";
        out += nl;
    });
    return text;
}

}  // namespace host::dxf
