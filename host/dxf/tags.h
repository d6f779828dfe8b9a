// The DXF tag layer: a file as a flat sequence of (group code, value) tags,
// read from ASCII or binary DXF and written back in the same form. Values
// are kept as their text so that untouched numbers are written unchanged.
#pragma once

#include "host/dxf/tag_value.h"
#include "host/dxf/text_buffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf {

inline constexpr std::uint32_t kNoSource = 0xFFFFFFFFu;

struct Tag {
    int code = 0;
    // Where the tag's code line starts in the ASCII text it was read from
    // (kNoSource for tags made by the host): a tag written back unchanged
    // is written as it was read, with its padding and the comments around
    // it.
    std::uint32_t source = kNoSource;
    // The value as text: numbers as written in the file (binary input is
    // converted to the shortest exact decimal), binary chunks as hex digits.
    TagValue value;

    Tag() = default;
    Tag(int c, TagValue v, std::uint32_t from = kNoSource) : code(c), source(from), value(std::move(v)) {}

    // Two tags are the same when code and value are; where a tag was read
    // from does not matter.
    friend bool operator==(const Tag& a, const Tag& b) { return a.code == b.code && a.value == b.value; }
};
static_assert(sizeof(Tag) == 32, "a tag takes 32 bytes");

using TagList = std::vector<Tag>;
// Tags to write, as stretches of the lists that hold them, in order.
using TagRuns = std::vector<std::span<const Tag>>;

enum class Format { Ascii, Binary };

struct TagFile {
    Format format = Format::Ascii;
    bool crlf = false;            // ASCII line ends to write back
    bool one_byte_codes = false;  // binary files of R12 and older
    TagList tags;                 // without the final EOF and without comments
    std::vector<int> lines;       // source line (ASCII) or byte offset (binary) per tag
    std::size_t first_start = 0;  // ASCII: offset of the first tag's code line
    std::size_t eof_start = 0;    // ASCII: offset of the "0 EOF" code line (0: none read)
    int repaired_numbers = 0;     // decimal commas read as points
};

struct ReadResult {
    std::optional<TagFile> file;
    std::string error;  // set when file is empty: what is wrong and where
};

// Reads tags up to "0 EOF" (anything after it is ignored); a text larger
// than kMaxDrawingSize is refused. Never throws.
ReadResult read_tags(std::string_view data);

// Takes the tags of a file one at a time, in the order they are read.
class TagSink {
public:
    virtual ~TagSink() = default;
    // About how many tags are coming (called once, before the first).
    virtual void expect(std::size_t tags) { (void)tags; }
    // Whether the text being read outlives every tag handed over (a
    // drawing keeps the text it was read from): values read unchanged are
    // then views into it instead of copies.
    virtual bool keeps_text() const { return false; }
    // line: the source line (ASCII) or byte offset (binary) of the tag.
    virtual void tag(Tag&& tag, int line) = 0;
};

// Reads as read_tags does, handing each tag to the sink as it is read
// instead of keeping them: `file` gets everything but its tags and lines.
// An empty text when the file was read to its end, else what is wrong and
// where (the sink has then seen the tags before the fault).
std::string read_tags(std::string_view data, TagFile& file, TagSink& sink);

// The ASCII text a file was read from, with where its first tag and its
// end begin.
struct SourceText {
    TextBuffer bytes;
    std::size_t first_start = 0;  // TagFile::first_start
    std::size_t eof_start = 0;    // TagFile::eof_start
    bool written = true;          // false: kept for the values viewing it, nothing written from it
};

// Writes the tags followed by "0 EOF". With the source text, every tag
// whose code and value are those it was read with is written as it was
// read, with the comments between two such neighbours, the text before the
// first tag and what follows the last one (EOF, an end-of-file mark).
std::string write_tags(const TagList& tags, Format format, bool crlf, bool one_byte_codes,
                       const SourceText* source = nullptr);
std::string write_tags(const TagRuns& tags, Format format, bool crlf, bool one_byte_codes,
                       const SourceText* source = nullptr);

// The text of a save as the parts it is made of, in order: stretches of
// the source text, written from where they stand, and the text the writer
// made. Its parts view the source text and the TagText itself: both must
// stay where they are while the parts are used.
class TagText {
public:
    std::vector<std::string_view> parts() const;
    std::size_t size() const;
    std::string joined() const;  // the whole text in one string
    // Whether a tag could not be written so that it reads back as it is
    // (see unwritable_reason).
    bool unwritable() const { return unwritable_; }

private:
    friend TagText write_tag_text(const TagRuns&, Format, bool, bool, const SourceText*);
    struct Span {
        bool from_source = false;
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    void copy(std::size_t offset, std::size_t length);  // a stretch of the source
    void made(std::size_t from);                        // made_ from `from` to its end
    const TextBuffer* source_ = nullptr;
    std::string made_;
    std::vector<Span> spans_;
    bool unwritable_ = false;
};

// What write_tags writes, as parts.
TagText write_tag_text(const TagRuns& tags, Format format, bool crlf, bool one_byte_codes,
                       const SourceText* source = nullptr);

// Why a tag could not be written so that it reads back as it is (a line
// break in a text value of an ASCII file, a number that is not a finite
// number), as "holds ..."; empty when it can.
std::string unwritable_reason(const Tag& tag, Format format);

// Number helpers shared with the database: strict parses of a tag's text.
bool parse_double(std::string_view text, double& out);
bool parse_int(std::string_view text, std::int64_t& out);
// Shortest text that reads back to exactly the same double; a zero of
// either sign is "0.0".
std::string format_double(double value);
// The same text as a tag value, made without a string in between.
TagValue double_value(double value);

// Hex text of a binary chunk and back.
std::string to_hex(std::string_view bytes);
bool from_hex(std::string_view hex, std::string& bytes);

}  // namespace host::dxf
