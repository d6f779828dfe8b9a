// The text of a tag's value. A value read from an ASCII file and not
// changed since is a view into the drawing's kept text (the drawing keeps
// that text while it is open, for writing it back as it was read), so that
// reading a file makes no copy of most of its values; any other value owns
// its text, short ones in place.
//
// A copy always owns its text: only a move keeps a view, so a value copied
// out of a drawing stays good after the drawing is gone. Changing a value
// replaces it as a whole; a string_view taken of a value that views the
// kept text stays good while the drawing is open, even after the tag
// changes.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace host::dxf {

class TagValue {
public:
    static constexpr std::size_t npos = std::string_view::npos;
    static constexpr std::size_t kMaxSize = 0xFFFFFFFFu;  // the longest value

    TagValue() noexcept = default;
    TagValue(std::string_view text) { assign_owned(text); }               // NOLINT(google-explicit-constructor)
    TagValue(const std::string& text) { assign_owned(text); }             // NOLINT(google-explicit-constructor)
    TagValue(const char* text) { assign_owned(std::string_view{text}); }  // NOLINT(google-explicit-constructor)
    TagValue(const TagValue& other) { assign_owned(other.view()); }
    TagValue(TagValue&& other) noexcept { take(other); }
    ~TagValue() { release(); }

    TagValue& operator=(const TagValue& other);
    TagValue& operator=(TagValue&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    TagValue& operator=(std::string_view text);
    TagValue& operator=(const std::string& text) { return *this = std::string_view{text}; }
    TagValue& operator=(const char* text) { return *this = std::string_view{text}; }

    // A value viewing text that outlives it (the drawing's kept text).
    // The text is at most kMaxSize long (the reader refuses longer values).
    static TagValue viewing(std::string_view kept) noexcept {
        TagValue v;
        if (kept.size() > kMaxSize) return v;
        v.set_far(kept.data(), kept.size(), Mode::View);
        return v;
    }
    // Whether the value views kept text rather than owning its own.
    bool is_view() const noexcept { return mode_ == Mode::View; }

    const char* data() const noexcept { return mode_ == Mode::Inline ? bytes_ : far_data(); }
    std::size_t size() const noexcept { return mode_ == Mode::Inline ? small_size_ : far_size(); }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept {
        if (mode_ == Mode::Inline) return {bytes_, small_size_};
        return {far_data(), far_size()};
    }
    std::string str() const { return std::string{view()}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
    operator std::string() const { return str(); }                 // NOLINT(google-explicit-constructor)

    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    std::string substr(std::size_t pos = 0, std::size_t n = npos) const { return std::string{view().substr(pos, n)}; }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t rfind(char c, std::size_t pos = npos) const noexcept { return view().rfind(c, pos); }
    std::size_t find_first_of(std::string_view s, std::size_t pos = 0) const noexcept {
        return view().find_first_of(s, pos);
    }
    std::size_t find_first_not_of(std::string_view s, std::size_t pos = 0) const noexcept {
        return view().find_first_not_of(s, pos);
    }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    friend bool operator==(const TagValue& a, const TagValue& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TagValue& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TagValue& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const TagValue& a, const char* b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const TagValue& a, const TagValue& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const TagValue& a, std::string_view b) noexcept { return a.view() <=> b; }

    friend std::string operator+(const TagValue& a, std::string_view b) { return join(a.view(), b); }
    friend std::string operator+(const TagValue& a, const std::string& b) { return join(a.view(), b); }
    friend std::string operator+(const TagValue& a, const char* b) { return join(a.view(), b); }
    friend std::string operator+(const TagValue& a, char b) { return join(a.view(), std::string_view{&b, 1}); }
    friend std::string operator+(std::string_view a, const TagValue& b) { return join(a, b.view()); }
    friend std::string operator+(const std::string& a, const TagValue& b) { return join(a, b.view()); }
    friend std::string operator+(std::string&& a, const TagValue& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const char* a, const TagValue& b) { return join(a, b.view()); }
    friend std::string operator+(char a, const TagValue& b) { return join(std::string_view{&a, 1}, b.view()); }

    friend std::ostream& operator<<(std::ostream& out, const TagValue& v);

private:
    enum class Mode : std::uint8_t { Inline, View, Heap };
    // A value takes 24 bytes, so that a tag takes 32: short texts lie in
    // place; a view or a text of its own keeps its pointer in the first
    // eight bytes and its length in the next four.
    static constexpr std::size_t kInline = 22;

    static std::string join(std::string_view a, std::string_view b);
    void assign_owned(std::string_view text);
    void release_heap() noexcept;
    const char* far_data() const noexcept {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::uint32_t far_size() const noexcept {
        std::uint32_t n;
        std::memcpy(&n, bytes_ + sizeof(const char*), sizeof n);
        return n;
    }
    // The caller has checked the length against kMaxSize.
    void set_far(const char* p, std::size_t n, Mode mode) noexcept {
        const auto length = static_cast<std::uint32_t>(n);
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof p, &length, sizeof length);
        small_size_ = 0;
        mode_ = mode;
    }
    void take(TagValue& other) noexcept {
        std::memcpy(bytes_, other.bytes_, kInline);  // the pointer or the short text alike
        small_size_ = other.small_size_;
        mode_ = other.mode_;
        other.small_size_ = 0;
        other.mode_ = Mode::Inline;
    }
    void release() noexcept {
        if (mode_ == Mode::Heap) release_heap();
        small_size_ = 0;
        mode_ = Mode::Inline;
    }

    alignas(8) char bytes_[kInline] = {};  // Inline: the text; View, Heap: pointer and length
    std::uint8_t small_size_ = 0;          // Inline: the length
    Mode mode_ = Mode::Inline;
};

static_assert(sizeof(TagValue) == 24, "a tag's value takes 24 bytes");

}  // namespace host::dxf
