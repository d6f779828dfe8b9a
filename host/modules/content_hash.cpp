/*
 * Folds a byte stream into four running lanes and reduces them to 64 bits on request. Only whole
 * 32-byte blocks reach the lanes; leftover bytes wait in the carry until later input completes
 * their block. Asking for the value changes no state, so more bytes may be added afterwards.
 */
#include "host/modules/content_hash.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;

std::uint64_t rotated(std::uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

std::uint64_t mixed(std::uint64_t lane, std::uint64_t word) {
    lane += word * kPrime2;
    return rotated(lane, 31) * kPrime1;
}

std::uint64_t word_at(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

void ContentHash::add_block(const char* block) {
    for (std::size_t i = 0; i < kLanes; ++i) lanes_[i] = mixed(lanes_[i], word_at(block + i * sizeof(std::uint64_t)));
}

void ContentHash::add(std::span<const char> bytes) {
    length_ += bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    if (carried_ > 0) {
        const std::size_t take = std::min(left, kBlock - carried_);
        std::memcpy(carry_.data() + carried_, p, take);
        carried_ += take;
        p += take;
        left -= take;
        // With 10 bytes carried and 5 added, 15 must stay; going on would reset the count to zero
        // and lose them.
        if (carried_ < kBlock) return;
        add_block(carry_.data());
        carried_ = 0;
    }
    for (; left >= kBlock; p += kBlock, left -= kBlock) add_block(p);
    std::memcpy(carry_.data(), p, left);
    carried_ = left;
}

std::uint64_t ContentHash::value() const {
    std::uint64_t h = length_ * kPrime1;
    for (std::size_t i = 0; i < kLanes; ++i) h = mixed(h ^ lanes_[i], rotated(lanes_[i], 7 + 8 * static_cast<int>(i)));
    // The index sits above the byte's eight bits, so the same byte adds a different word at each
    // place.
    for (std::size_t i = 0; i < carried_; ++i) h = mixed(h, static_cast<unsigned char>(carry_[i]) + (i << 8));
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

}  // namespace host
