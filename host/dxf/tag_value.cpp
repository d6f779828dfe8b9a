/*
 * Gives tag values text of their own, in place up to 22 bytes and on the heap beyond. Assignment
 * frees the old heap block last, while the constructors' path starts from an empty value and frees
 * nothing. Lengths over kMaxSize throw before the value changes.
 */
#include "host/dxf/tag_value.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace host::dxf {

TagValue& TagValue::operator=(const TagValue& other) {
    if (this != &other) *this = other.view();
    return *this;
}

TagValue& TagValue::operator=(std::string_view text) {
    if (text.size() > kMaxSize) throw std::length_error("tag value too long");
    // The text may be this value's own (a part of it given back): a text
    // of its own is let go only after the new one is in place.
    char* const owned = mode_ == Mode::Heap ? const_cast<char*>(far_data()) : nullptr;
    if (text.size() <= kInline) {
        // memmove, because the text may lie within bytes_ itself.
        if (!text.empty()) std::memmove(bytes_, text.data(), text.size());
        small_size_ = static_cast<std::uint8_t>(text.size());
        mode_ = Mode::Inline;
    } else {
        // If this allocation throws, the value still holds its old text.
        char* own = new char[text.size()];
        std::memcpy(own, text.data(), text.size());
        set_far(own, text.size(), Mode::Heap);
    }
    delete[] owned;
    return *this;
}

std::string TagValue::join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

void TagValue::assign_owned(std::string_view text) {
    if (text.size() > kMaxSize) throw std::length_error("tag value too long");
    if (text.size() <= kInline) {
        mode_ = Mode::Inline;
        small_size_ = static_cast<std::uint8_t>(text.size());
        if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
        return;
    }
    char* own = new char[text.size()];
    std::memcpy(own, text.data(), text.size());
    set_far(own, text.size(), Mode::Heap);
}

// Only for Heap mode: a view's text belongs to the drawing, and inline bytes are no pointer.
void TagValue::release_heap() noexcept { delete[] far_data(); }

std::ostream& operator<<(std::ostream& out, const TagValue& v) { return out << v.view(); }

}  // namespace host::dxf
