// A fingerprint of a file's bytes, taken while the file is read in pieces of
// any size: the same bytes give the same value however they were split. The
// loader compares it (with the size) to tell a copy of a loaded module from
// another module; it is never stored, so it only has to agree within one run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

class ContentHash {
public:
    void add(std::span<const char> bytes);
    std::uint64_t value() const;

private:
    static constexpr std::size_t kLanes = 4;
    static constexpr std::size_t kBlock = kLanes * sizeof(std::uint64_t);

    void add_block(const char* block);

    // Four independent lanes over 32-byte blocks: a module of tens of
    // megabytes hashes at memory speed instead of one multiply per byte.
    std::array<std::uint64_t, kLanes> lanes_{0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                             0x082efa98ec4e6c89ull};
    std::array<char, kBlock> carry_{};  // the bytes of an unfinished block
    std::size_t carried_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace host
