/*
 * Loads a whole file into memory, preferring an anonymous mapping aligned to large pages and
 * falling back to a growing string. The mapping is used when a regular file reports a nonzero size
 * and stays within that size until it is read; otherwise the bytes gather in the string, after any
 * already read. Both paths refuse more than kMaxDrawingSize bytes. The output buffer is replaced
 * only on success, and the error text is set only on failure.
 */
#include "host/dxf/text_buffer.h"

#include "host/dxf/memory_hints.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace host::dxf {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Closes the descriptor when the read is over.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads until `size` bytes are in or the file ends; the count read, or -1.
std::int64_t read_fully(int fd, char* to, std::size_t size) {
    // A single read may return less than asked, so a count below `size` means the end was reached;
    // callers rely on this.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, to + got, size - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace

// `length` is the rounded length of the mapping, not the text size, as munmap needs the full
// extent.
void PageUnmap::operator()(char* p) const {
    if (p != nullptr) ::munmap(p, length);
}

bool TextBuffer::read_file(const std::filesystem::path& path, TextBuffer& out, std::string& error) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        error = "cannot open " + path.string();
        return false;
    }
    struct stat st {};
    std::string text;
    auto too_large = [&] {
        error = path.string() + ": " + std::string{kDrawingTooLarge};
        return false;
    };
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        if (size > kMaxDrawingSize) return too_large();
        // Memory of its own, starting on a large page, so that the file's
        // text lies in as few pages as it can.
        const std::size_t length = (size + kLargePage - 1) / kLargePage * kLargePage;
        // One extra large page leaves room to move the start up to a boundary: a 5 MiB file gets
        // length 6 MiB and maps 8 MiB, of which 2 MiB is trimmed around the aligned part.
        void* area = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area != MAP_FAILED) {
            auto* base = static_cast<char*>(area);
            const auto at = reinterpret_cast<std::uintptr_t>(base);
            // The outer remainder keeps an already aligned base in place instead of skipping a
            // whole page.
            char* aligned = base + ((kLargePage - at % kLargePage) % kLargePage);
            if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
            const std::size_t tail = static_cast<std::size_t>(base + length + kLargePage - (aligned + length));
            if (tail > 0) ::munmap(aligned + length, tail);
            // Owns the mapping from here, so every later return or fall-through unmaps it unless
            // it is moved into `out`.
            std::unique_ptr<char, PageUnmap> pages{aligned, PageUnmap{length}};
            expect_filled(aligned, length);
            const std::int64_t got = read_fully(file.fd, aligned, size);
            if (got < 0) {
                error = "cannot read " + path.string();
                return false;
            }
            // One byte past the reported size tells whether the file has grown; a file that shrank
            // also ends here, with `got` as its size.
            char probe = 0;
            const std::int64_t more = read_fully(file.fd, &probe, 1);
            if (more == 0) {  // all of it, as the file stood
                out = TextBuffer{};
                out.pages_ = std::move(pages);
                out.size_ = static_cast<std::size_t>(got);
                return true;
            }
            if (more < 0) {
                error = "cannot read " + path.string();
                return false;
            }
            // It grew while being read: the rest as it comes.
            text.assign(aligned, static_cast<std::size_t>(got));
            text.push_back(probe);
        }
    }
    char chunk[65536];
    for (;;) {
        const std::int64_t n = read_fully(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            error = "cannot read " + path.string();
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > kMaxDrawingSize) return too_large();
        // A chunk that is not full means end of file.
        if (static_cast<std::size_t>(n) < sizeof chunk) break;
    }
    out = TextBuffer{std::move(text)};
    return true;
}

}  // namespace host::dxf
