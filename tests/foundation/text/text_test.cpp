// Path joining, bounded line reading and word replacement of the
// foundation's text helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/text/line_reader.h"
#include "foundation/text/path_text.h"
#include "foundation/text/words.h"

namespace kv {
namespace {

TEST(JoinPath, OneBackslashBetweenDirectoryAndName) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"C:\\KORA", "kvtext.dat", "C:\\KORA\\kvtext.dat"},
        {"C:\\KORA\\", "kvtext.dat", "C:\\KORA\\kvtext.dat"},
        {"", "kvtext.dat", "kvtext.dat"},
        {"C:\\Program Files\\APPS", "KORAPATH.DAT", "C:\\Program Files\\APPS\\KORAPATH.DAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir;
}

// A temporary file holding the given bytes, rewound for reading.
std::FILE* file_with(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

TEST(ReadLine, LineEndsLongLinesAndTheLastLine) {
    std::FILE* f = file_with("one\r\ntwo\n\nabcdefgh\nlast");
    std::string line;
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(read_line(f, 100, line), 0);
    EXPECT_EQ(line, "");
    // A longer line is cut at the limit; its rest comes with the next call.
    EXPECT_EQ(read_line(f, 5, line), 0);
    EXPECT_EQ(line, "abcde");
    EXPECT_EQ(read_line(f, 5, line), 0);
    EXPECT_EQ(line, "fgh");
    // A last line without a line feed still gives its text, with -1.
    EXPECT_EQ(read_line(f, 100, line), -1);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(read_line(f, 100, line), -1);
    EXPECT_EQ(line, "");
    std::fclose(f);
}

TEST(ReplaceWord, FirstOccurrenceOnly) {
    std::string text = "kvDim kvSet kvDim";
    EXPECT_EQ(replace_word(text, "kvDim", "DD"), 1);
    EXPECT_EQ(text, "DD kvSet kvDim");
    EXPECT_EQ(replace_word(text, "kvOrig", "O"), 0);
    EXPECT_EQ(replace_word(text, "", "O"), 0);
    EXPECT_EQ(text, "DD kvSet kvDim");
}

}  // namespace
}  // namespace kv
