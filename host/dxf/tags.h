// The DXF tag layer: a file as a flat sequence of (group code, value) tags,
// read from ASCII or binary DXF and written back in the same form. Values
// are kept as their text so that untouched numbers are written unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf {

struct Tag {
    int code = 0;
    // The value as text: numbers as written in the file (binary input is
    // converted to the shortest exact decimal), binary chunks as hex digits.
    std::string value;

    friend bool operator==(const Tag&, const Tag&) = default;
};

using TagList = std::vector<Tag>;

enum class Format { Ascii, Binary };

struct TagFile {
    Format format = Format::Ascii;
    bool crlf = false;            // ASCII line ends to write back
    bool one_byte_codes = false;  // binary files of R12 and older
    TagList tags;                 // without the final EOF and without comments
    std::vector<int> lines;       // source line (ASCII) or byte offset (binary) per tag
    int repaired_numbers = 0;     // decimal commas read as points
};

struct ReadResult {
    std::optional<TagFile> file;
    std::string error;  // set when file is empty: what is wrong and where
};

// Reads tags up to "0 EOF" (anything after it is ignored). Never throws.
ReadResult read_tags(std::string_view data);

// Writes the tags followed by "0 EOF".
std::string write_tags(const TagList& tags, Format format, bool crlf, bool one_byte_codes);

// Number helpers shared with the database: strict parses of a tag's text.
bool parse_double(std::string_view text, double& out);
bool parse_int(std::string_view text, std::int64_t& out);
// Shortest text that reads back to exactly the same double.
std::string format_double(double value);

// Hex text of a binary chunk and back.
std::string to_hex(std::string_view bytes);
bool from_hex(std::string_view hex, std::string& bytes);

}  // namespace host::dxf
