// The bytes of a drawing as read, kept while the drawing is open so that
// what is saved unchanged is written as it was read: either a text handed
// over by the caller or a whole file read into memory of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace host::dxf {

// The largest drawing read, in bytes: where a tag stands in the text is
// kept in 32 bits. A larger file is refused, never read with wrapped
// positions.
inline constexpr std::size_t kMaxDrawingSize = 0xFFFFFFFFu;
// What a drawing larger than kMaxDrawingSize is refused with.
inline constexpr std::string_view kDrawingTooLarge = "the drawing is larger than 4 GB, more than can be read";

// Gives back memory mapped for a text.
struct PageUnmap {
    std::size_t length = 0;
    void operator()(char* p) const;
};

class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(std::string text) : text_(std::make_unique<const std::string>(std::move(text))) {}

    // Reads a whole file. A regular file is read in one piece into memory
    // laid out for it (large pages, nothing filled twice); anything else is
    // read as it comes. False with a message when the file cannot be read
    // or is larger than kMaxDrawingSize (refused before it is read).
    static bool read_file(const std::filesystem::path& path, TextBuffer& out, std::string& error);

    // The text stays where it is when the buffer is moved: values read
    // from it may view it.
    std::string_view view() const {
        if (pages_) return {pages_.get(), size_};
        return text_ ? std::string_view{*text_} : std::string_view{};
    }
    operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
    std::size_t size() const { return view().size(); }

private:
    std::unique_ptr<char, PageUnmap> pages_;
    std::size_t size_ = 0;
    std::unique_ptr<const std::string> text_;
};

}  // namespace host::dxf
