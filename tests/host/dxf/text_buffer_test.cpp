// Reading a drawing's whole file into the text it keeps: every byte, at
// sizes around the large pages the memory is laid out in, from a pipe as
// from a file, and a clear refusal for a file that is not there or larger
// than the positions of its tags reach.
#include "host/dxf/text_buffer.h"

#include "host/dxf/tags.h"

#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

using host::dxf::TextBuffer;

namespace {

constexpr std::size_t kLarge = std::size_t{2} << 20;

// Bytes that differ from their neighbours, so a misplaced stretch shows.
std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return s;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(TextBuffer, ReadsEveryByteOfFilesAroundLargePageSizes) {
    const kvtest::TempDir dir;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, kLarge - 1, kLarge, kLarge + 1, 3 * kLarge + 17}) {
        SCOPED_TRACE(size);
        const auto path = dir / ("f" + std::to_string(size));
        const std::string bytes = pattern(size);
        write_file(path, bytes);
        TextBuffer text;
        std::string error;
        ASSERT_TRUE(TextBuffer::read_file(path, text, error)) << error;
        EXPECT_EQ(text.size(), size);
        EXPECT_TRUE(text.view() == bytes);
        // The text stays where it is when the buffer is handed on.
        TextBuffer moved = std::move(text);
        EXPECT_TRUE(moved.view() == bytes);
    }
}

TEST(TextBuffer, ReadsAPipeToItsEnd) {
    const kvtest::TempDir dir;
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = pattern(kLarge + 12345);
    std::thread writer([&] { write_file(fifo, bytes); });
    TextBuffer text;
    std::string error;
    const bool ok = TextBuffer::read_file(fifo, text, error);
    writer.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_TRUE(text.view() == bytes);
}

TEST(TextBuffer, RefusesAMissingFileByName) {
    const kvtest::TempDir dir;
    TextBuffer text;
    std::string error;
    EXPECT_FALSE(TextBuffer::read_file(dir / "none.dxf", text, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    EXPECT_NE(error.find("none.dxf"), std::string::npos);
}

// A file one byte past the largest drawing (made sparse, so it takes no
// room) is refused before it is read, by its name, and so is such a text
// handed to the tag reader: positions in 32 bits would wrap.
TEST(TextBuffer, RefusesADrawingLargerThanTagPositionsReach) {
    const kvtest::TempDir dir;
    const auto path = dir / "huge.dxf";
    write_file(path, "  0\nSECTION\n");
    std::error_code ec;
    std::filesystem::resize_file(path, host::dxf::kMaxDrawingSize + 1, ec);
    ASSERT_FALSE(ec) << ec.message();

    TextBuffer text;
    std::string error;
    EXPECT_FALSE(TextBuffer::read_file(path, text, error));
    EXPECT_NE(error.find("larger than 4 GB"), std::string::npos) << error;
    EXPECT_NE(error.find("huge.dxf"), std::string::npos) << error;
    EXPECT_EQ(text.size(), 0u);

    // The same bytes as a text in memory (mapped, never touched).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::size_t size = host::dxf::kMaxDrawingSize + 1;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(map, MAP_FAILED);
    const auto read = host::dxf::read_tags(std::string_view{static_cast<const char*>(map), size});
    ::munmap(map, size);
    EXPECT_FALSE(read.file.has_value());
    EXPECT_NE(read.error.find("larger than 4 GB"), std::string::npos) << read.error;
}
