// Packed group lists: each number as a base-128 varint (a code's sign
// folded into its lowest bit, a tag's source shifted by one so that
// kNoSource takes one byte), a value as its length and its bytes.
#include "host/db/packed_tags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace host {

namespace {

// Packing measures a list first, then writes it through a bare pointer with no bounds check;
// unpacking walks the bytes back with one cursor. Counts and lengths come before what they
// describe, so no separators are needed. Sizing, writing and reading must therefore agree on field
// order and number format. Numbers go out seven bits at a time, lowest first: 300 becomes AC 02.
char* put(char* out, std::uint64_t n) {
    while (n >= 0x80) {
        *out++ = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<char>(n);
    return out;
}

// Must count just as put writes: 127 takes one byte, 128 takes two, and zero still takes one.
std::size_t put_size(std::uint64_t n) {
    std::size_t size = 1;
    for (; n >= 0x80; n >>= 7) ++size;
    return size;
}

// Moves at past the bytes it reads. It stops after a byte without the top bit, at the end of the
// input or after ten bytes, and returns the bits gathered so far.
std::uint64_t take(std::string_view in, std::size_t& at) {
    std::uint64_t n = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        n |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
    }
    return n;
}

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so small negative codes stay in one byte; cast straight to 64
// bits they would take ten.
std::uint64_t folded(int code) {
    const auto c = static_cast<std::int64_t>(code);
    return (static_cast<std::uint64_t>(c) << 1) ^ static_cast<std::uint64_t>(c >> 63);
}

int unfolded(std::uint64_t n) {
    return static_cast<int>(static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1));
}

dxf::TagList read_list(std::string_view packed, std::size_t& at) {
    dxf::TagList list(take(packed, at));
    for (dxf::Tag& tag : list) {
        tag.code = unfolded(take(packed, at));
        // A stored 0 wraps round to the largest 32-bit number here.
        tag.source = static_cast<std::uint32_t>(take(packed, at)) - 1;
        const std::size_t length = take(packed, at);
        tag.value = packed.substr(at, length);
        at += length;
    }
    return list;
}

}  // namespace

std::string pack_tag_list(const dxf::TagList& list) {
    std::string out(packed_list_size(list), '\0');
    pack_tag_list_into(list, out.data());
    return out;
}

// One tag with code 8, value "0" and kNoSource takes five bytes: one each for the count, the
// folded code, the source, the length and the text.
std::size_t packed_list_size(const dxf::TagList& list) {
    std::size_t size = put_size(list.size());
    for (const dxf::Tag& tag : list) {
        size += put_size(folded(tag.code)) + put_size(static_cast<std::uint32_t>(tag.source + 1)) +
                put_size(tag.value.size()) + tag.value.size();
    }
    return size;
}

std::size_t packed_list_bound(const dxf::TagList& list) {
    // A code and a source take at most five bytes each (32 bits, seven to a
    // byte), a length or a count at most ten.
    constexpr std::size_t kLongestCount = 10;
    constexpr std::size_t kLongestTagHead = 5 + 5 + kLongestCount;
    // Three tags with 12 bytes of text between them give 10 + 3 * 20 + 12 = 82.
    std::size_t size = kLongestCount + list.size() * kLongestTagHead;
    for (const dxf::Tag& tag : list) size += tag.value.size();
    return size;
}

char* pack_tag_list_into(const dxf::TagList& list, char* out) {
    out = put(out, list.size());
    for (const dxf::Tag& tag : list) {
        out = put(out, folded(tag.code));
        out = put(out, static_cast<std::uint32_t>(tag.source + 1));
        const std::string_view value = tag.value.view();
        out = put(out, value.size());
        out = std::copy(value.begin(), value.end(), out);
    }
    return out;
}

dxf::TagList unpack_tag_list(std::string_view packed) {
    std::size_t at = 0;
    return read_list(packed, at);
}

std::string pack_tag_lists(const std::vector<dxf::TagList>& lists) {
    std::size_t size = put_size(lists.size());
    for (const dxf::TagList& list : lists) size += packed_list_size(list);
    std::string out(size, '\0');
    char* at = put(out.data(), lists.size());
    for (const dxf::TagList& list : lists) at = pack_tag_list_into(list, at);
    return out;
}

std::vector<dxf::TagList> unpack_tag_lists(std::string_view packed) {
    std::size_t at = 0;
    std::vector<dxf::TagList> lists(take(packed, at));
    for (dxf::TagList& list : lists) list = read_list(packed, at);
    return lists;
}

}  // namespace host
