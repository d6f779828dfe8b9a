// The DXF tag layer: ASCII and binary reading, the tolerance real files need,
// clear refusals with a line number, and exact binary round trips.
#include "host/dxf/tags.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace host::dxf;

namespace {

TagList read_ok(const std::string& text) {
    auto r = read_tags(text);
    EXPECT_TRUE(r.file.has_value()) << r.error;
    return r.file ? r.file->tags : TagList{};
}

}  // namespace

TEST(DxfTags, ReadsAsciiWithCommentsCrlfAndStopsAtEof) {
    auto r = read_tags(
        "999\r\nmade by hand\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n0\r\nLINE\r\n 10\r\n1.5\r\n"
        "  0\r\nENDSEC\r\n  0\r\nEOF\r\nignore\r\nthis\r\n");
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_TRUE(r.file->crlf);
    TagList expected{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1.5"}, {0, "ENDSEC"}};
    EXPECT_EQ(r.file->tags, expected);
    EXPECT_EQ(r.file->lines[2], 7);  // line of the group code
}

TEST(DxfTags, KeepsStringValuesVerbatimAndNumbersAsWritten) {
    auto tags = read_ok("  1\n  leading and trailing  \n 40\n1.50000000\n");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].value, "  leading and trailing  ");
    EXPECT_EQ(tags[1].value, "1.50000000");
    EXPECT_EQ(write_tags(tags, Format::Ascii, false, false),
              "  1\n  leading and trailing  \n 40\n1.50000000\n  0\nEOF\n");
}

TEST(DxfTags, StrayCarriageReturnsDoNotSurviveIntoValues) {
    auto r = read_tags("  0\nSECTION\n  2\nENTITIES\r\r\r\n");
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->tags[1].value, "ENTITIES");
    EXPECT_FALSE(r.file->crlf);
}

TEST(DxfTags, RepairsDecimalCommas) {
    auto r = read_tags(" 10\n12,5\n 70\n3\n");
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->tags[0].value, "12.5");
    EXPECT_EQ(r.file->repaired_numbers, 1);
}

TEST(DxfTags, RefusesBrokenFilesNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"  0\nSECTION\nxx\nHEADER\n", "line 3: expected a group code"},
        {"  0\nSECTION\n 10\n1.2.3\n", "line 4: invalid number \"1.2.3\" for group code 10"},
        {"  0\nSECTION\n 70\nabc\n", "line 4: invalid number"},
        {"  0\nSECTION\n  2\n", "line 3: group code 2 has no value"},
        {"  0\nSECTION\n2000\nx\n", "line 3: expected a group code"},
        {"  0\nSECTION\n310\nABC\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\nABCG\n", "line 4: invalid binary data"},
        // Each neighbour of the digits and letters in the character table.
        {"  0\nSECTION\n310\n0a9F/0\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\n0a9F:0\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\n0a9F@0\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\n0a9F`0\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\n0a9Fg0\n", "line 4: invalid binary data"},
        {"  0\nSECTION\n310\n0a9F\xc1"
         "0\n",
         "line 4: invalid binary data"},
        {" 40\nnan\n", "line 2: invalid number"},
    };
    for (const auto& c : cases) {
        auto r = read_tags(c.text);
        EXPECT_FALSE(r.file) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " -> " << r.error;
    }
    // The ends of the ranges themselves are digits.
    const auto edges = read_tags("  0\nSECTION\n310\n09afAF\n");
    ASSERT_TRUE(edges.file) << edges.error;
    EXPECT_EQ(edges.file->tags[1].value, "09afAF");
}

// A group code line is read in every padded form writers use, and a code
// out of range or not a whole number is refused, wherever its padding is.
TEST(DxfTags, GroupCodesReadInEveryPaddedForm) {
    struct Case {
        const char* line;
        int code;  // -1: refused
    } cases[] = {
        {"0", 0},      {"  0", 0},  {"   8", 8}, {"1071", 1071}, {" 1071", 1071}, {"00010", 10},
        {"\t62", 62},  {"62 ", 62}, {"+5", 5},   {" 10\r", 10},  {"999", -1},     {"1072", -1},
        {"10000", -1}, {"-1", -1},  {"1 0", -1}, {"", -1},       {"  ", -1},      {"8a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A comment (999) is read and dropped: a tag after it shows it was
        // taken. The value reads as a value of every kind.
        const std::string text = std::string{c.line} + "\n7\n  0\nEOF\n";
        auto r = read_tags(std::string{c.line} == "999" ? text.substr(0, text.size() - 8) + "  8\nL\n" : text);
        if (std::string{c.line} == "999") {
            ASSERT_TRUE(r.file) << r.error;
            ASSERT_EQ(r.file->tags.size(), 1u);
            EXPECT_EQ(r.file->tags[0], (Tag{8, "L"}));
            continue;
        }
        if (c.code < 0) {
            EXPECT_FALSE(r.file) << "read as " << (r.file && !r.file->tags.empty() ? r.file->tags[0].code : -1);
            continue;
        }
        ASSERT_TRUE(r.file) << r.error;
        ASSERT_EQ(r.file->tags.size(), 1u);
        EXPECT_EQ(r.file->tags[0].code, c.code);
        EXPECT_EQ(r.file->tags[0].value, "7");
    }
}

// Numbers are taken in every form a reader of numbers takes, and refused in
// any other; integers written as exact reals are taken too.
TEST(DxfTags, NumbersReadInEveryFormTheyAreWritten) {
    struct Case {
        int code;
        const char* value;
        bool read;
    } cases[] = {
        {10, "1.5", true},
        {10, "-0.25", true},
        {10, "1.", true},
        {10, ".5", true},
        {10, "+3", true},
        {10, " 12 ", true},
        {10, "1e5", true},
        {10, "-0.0", true},
        {10, "12345678901234567890123", true},
        {10, "1.2.3", false},
        {10, "-", false},
        {10, "1-", false},
        {10, ".", false},
        {10, "1e999", false},
        {10, "0x10", false},
        {70, "7", true},
        {70, "-7", true},
        {70, "+7", true},
        {70, "1.0", true},
        {70, " 3", true},
        {70, "999999999999999999", true},
        {70, "1.5", false},
        {70, "99999999999999999999", false},
        {70, "1e30", false},
        {70, "--1", false},
    };
    for (const auto& c : cases) {
        const std::string text = std::to_string(c.code) + "\n" + c.value + "\n";
        auto r = read_tags(text);
        EXPECT_EQ(r.file.has_value(), c.read) << c.code << " \"" << c.value << "\": " << r.error;
        if (r.file && c.read) {
            EXPECT_EQ(r.file->tags.at(0).value, c.value);
        }
    }
}

TEST(DxfTags, BinaryRoundTripIsExact) {
    TagList tags{{0, "SECTION"},
                 {2, "ENTITIES"},
                 {0, "LINE"},
                 {5, "1F"},
                 {8, "Layer 1"},
                 {10, "0.1"},
                 {20, "-3.0000000000000004"},
                 {30, "-0.0"},  // a negative zero read stays one
                 {70, "-2"},
                 {90, "123456"},
                 {160, "9007199254740993"},
                 {290, "1"},
                 {310, "00FF10"},
                 {1071, "7"},
                 {1002, "{"},
                 {0, "ENDSEC"}};
    for (bool one_byte : {false, true}) {
        std::string bytes = write_tags(tags, Format::Binary, false, one_byte);
        auto r = read_tags(bytes);
        ASSERT_TRUE(r.file) << r.error;
        EXPECT_EQ(r.file->format, Format::Binary);
        EXPECT_EQ(r.file->one_byte_codes, one_byte);
        TagList expected = tags;
        expected[5].value = "0.1";  // shortest exact text of the same double
        EXPECT_EQ(r.file->tags, expected);
        EXPECT_EQ(write_tags(r.file->tags, Format::Binary, false, one_byte), bytes);
    }
}

TEST(DxfTags, TruncatedBinaryIsRefusedAtEveryLength) {
    TagList tags{{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {10, "1.0"},
                 {40, "2.0"},    {310, "0A0B"},   {0, "ENDSEC"}};
    std::string bytes = write_tags(tags, Format::Binary, false, false);
    std::size_t end_of_data = bytes.size() - 6;  // before the final "0 EOF"
    for (std::size_t n = 23; n < end_of_data; ++n) {
        auto r = read_tags(bytes.substr(0, n));
        if (r.file) {
            // A cut exactly between tags reads as a shorter file.
            EXPECT_LE(r.file->tags.size(), tags.size());
        } else {
            EXPECT_NE(r.error.find("byte "), std::string::npos) << r.error;
        }
    }
}

TEST(DxfTags, ShortestDoubleTextReadsBackExactly) {
    for (double d : {0.1, 1.0 / 3.0, -1e-300, 123456789.125, 5e15}) {
        double back = 0;
        ASSERT_TRUE(parse_double(format_double(d), back));
        EXPECT_EQ(back, d);
    }
    EXPECT_EQ(format_double(2.0), "2.0");
}

// Every text reads as the general conversion reads it, bit for bit: the
// plain decimals read directly as well as the texts that take the long way
// (exponents, many digits, a lone point, signs, spaces, junk).
TEST(DxfTags, ParsedDoublesMatchTheGeneralConversion) {
    const auto general = [](std::string_view text, double& out) {
        std::string_view t = text;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t.empty()) return false;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc{} && end == t.data() + t.size() && std::isfinite(out);
    };
    std::vector<std::string> texts = {
        "0",
        "-0",
        "0.0",
        "-0.0",
        "1",
        "-1",
        "12.5",
        "-12.5",
        "0.0625",
        "007.50",
        "+3.25",
        "  4.5 ",
        "\t-2\r",
        "0.1",
        "0.2",
        "0.3",
        "2.675",
        "1.005",
        "9007199254740993",
        "123456789012345",
        "1234567890123456",
        "0.000000000000000000000001",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "999999999999999",
        "99999999999999.9",
        "0.999999999999999",
        "1e5",
        "1.5E-3",
        "-2.5e+10",
        ".5",
        "-.5",
        "5.",
        "-",
        "+",
        ".",
        "",
        "1.2.3",
        "1,5",
        "12a",
        "--1",
        "nan",
        "inf",
        "1e400",
        "0x10",
        " ",
        // Blanks on one side only, and controls that are not white space.
        " 1.5",
        "1.5 ",
        "\t\t7",
        "\r",
        "\x01"
        "1",
        "1\x01",
    };
    std::mt19937_64 random(66);
    char buf[64];
    for (int i = 0; i < 4000; ++i) {
        const double magnitude = std::pow(10.0, static_cast<int>(random() % 16) - 6);
        const double value = (static_cast<double>(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(random() % 18), value);
        texts.emplace_back(buf);
    }
    // The quick reading of plain decimals against every form near it: runs
    // of digits of every length up to past the longest plain value, with
    // the point at every place, and broken at every place by a byte of each
    // sort (the bytes next to the digits, signs, letters, controls and
    // bytes of the upper half).
    std::string breaks = ":/.-+eE ,a\x7f\xfa\xff\x80";
    breaks.push_back('\0');
    for (std::size_t length = 1; length <= 24; ++length) {
        std::string digits;
        for (std::size_t i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
        texts.push_back(digits);
        texts.push_back(std::string(length, '9'));
        for (std::size_t point = 0; point <= length; ++point) {
            std::string with_point = digits;
            with_point.insert(point, ".");
            texts.push_back(with_point);
            texts.push_back("-" + with_point);
        }
        for (std::size_t at = 0; at < length; ++at)
            for (const char b : breaks) {
                std::string broken = digits;
                broken[at] = b;
                texts.push_back(broken);
                texts.push_back(broken.insert(length / 2, "."));
                texts.push_back("-1234567." + broken);
            }
    }
    for (const std::string& text : texts) {
        double fast = 7.0;
        double slow = 7.0;
        const bool read = parse_double(text, fast);
        ASSERT_EQ(read, general(text, slow)) << "[" << text << "]";
        if (!read) continue;
        EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << "[" << text << "] " << fast << " " << slow;
    }
}

TEST(DxfTags, NewDoublesNeverShowANegativeZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"}, {-0.0, "0.0"}, {-1e-320, "-1e-320"}, {1.5, "1.5"}, {-1.5, "-1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_double(c.value), c.text) << c.value;
        double back = 1.0;
        ASSERT_TRUE(parse_double(format_double(c.value), back));
        EXPECT_EQ(back, c.value);
    }
}

// Tags written from the text they were read from: neighbours in the file
// are written with the comments between them; a tag left out, moved or
// changed breaks the stretch, and the comments beside the break go with it;
// the file's end is written as read only after its last tag.
TEST(DxfTags, CommentsAreKeptBetweenTagsWrittenAsNeighbours) {
    const std::string text =
        "999\nhead\n0\nSECTION\n999\nc1\n2\nENTITIES\n0\nLINE\n999\nc2\n8\nL\n0\nENDSEC\n999\nc3\n0\nEOF\ntail\n";
    auto read = read_tags(text);
    ASSERT_TRUE(read.file) << read.error;
    const TagList& tags = read.file->tags;  // SECTION, ENTITIES, LINE, 8 L, ENDSEC
    ASSERT_EQ(tags.size(), 5u);
    const SourceText source{TextBuffer{text}, read.file->first_start, read.file->eof_start};
    Tag changed = tags[3];
    changed.value = "M";
    struct Case {
        const char* what;
        TagList written;
        std::string expected;
    } cases[] = {
        {"all of them", tags, text},
        {"one left out",
         {tags[0], tags[1], tags[2], tags[4]},
         "999\nhead\n0\nSECTION\n999\nc1\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n999\nc3\n0\nEOF\ntail\n"},
        {"the last left out",
         {tags[0], tags[1], tags[2], tags[3]},
         "999\nhead\n0\nSECTION\n999\nc1\n2\nENTITIES\n0\nLINE\n999\nc2\n8\nL\n  0\nEOF\n"},
        {"two swapped",
         {tags[0], tags[1], tags[3], tags[2], tags[4]},
         "999\nhead\n0\nSECTION\n999\nc1\n2\nENTITIES\n8\nL\n0\nLINE\n0\nENDSEC\n999\nc3\n0\nEOF\ntail\n"},
        {"one changed",
         {tags[0], tags[1], tags[2], changed, tags[4]},
         "999\nhead\n0\nSECTION\n999\nc1\n2\nENTITIES\n0\nLINE\n  8\nM\n0\nENDSEC\n999\nc3\n0\nEOF\ntail\n"},
        {"the first left out",
         {tags[1], tags[2], tags[3], tags[4]},
         "2\nENTITIES\n0\nLINE\n999\nc2\n8\nL\n0\nENDSEC\n999\nc3\n0\nEOF\ntail\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(write_tags(c.written, Format::Ascii, false, false, &source), c.expected);
    }
    // A text kept only for the values viewing it writes nothing from it.
    SourceText unwritten{TextBuffer{text}, read.file->first_start, read.file->eof_start};
    unwritten.written = false;
    EXPECT_EQ(write_tags(TagList{tags[0], tags[1]}, Format::Ascii, false, false, &unwritten),
              "  0\nSECTION\n  2\nENTITIES\n  0\nEOF\n");
}
