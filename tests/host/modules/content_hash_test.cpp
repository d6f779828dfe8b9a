#include "host/modules/content_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint64_t hash_in_pieces(const std::string& bytes, const std::vector<std::size_t>& sizes) {
    host::ContentHash h;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        const std::size_t take = std::min(size, bytes.size() - at);
        h.add(std::span<const char>(bytes.data() + at, take));
        at += take;
    }
    h.add(std::span<const char>(bytes.data() + at, bytes.size() - at));
    return h.value();
}

std::string random_bytes(std::size_t n, std::mt19937& rng) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// The loader reads a module in pieces of whatever size the stream hands
// out: where the pieces end must not change the value.
TEST(ContentHash, TheValueDoesNotDependOnWhereThePiecesEnd) {
    std::mt19937 rng(7);
    for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 100u, 4096u, 70001u}) {
        const std::string bytes = random_bytes(n, rng);
        const std::uint64_t whole = hash_in_pieces(bytes, {});
        EXPECT_EQ(hash_in_pieces(bytes, {1, 1, 1}), whole) << n;
        EXPECT_EQ(hash_in_pieces(bytes, {31, 2, 65}), whole) << n;
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 20; ++i) sizes.push_back(rng() % 97);
        EXPECT_EQ(hash_in_pieces(bytes, sizes), whole) << n;
    }
}

// Two files of one size that differ in any one byte, or in the order of
// two blocks, are two modules.
TEST(ContentHash, FilesOfOneSizeThatDifferAreTold) {
    std::mt19937 rng(11);
    const std::string base = random_bytes(200, rng);
    std::set<std::uint64_t> seen{hash_in_pieces(base, {})};
    for (std::size_t i = 0; i < base.size(); ++i) {
        for (int flip : {1, 0x80}) {
            std::string changed = base;
            changed[i] = static_cast<char>(changed[i] ^ flip);
            EXPECT_TRUE(seen.insert(hash_in_pieces(changed, {})).second) << i << " " << flip;
        }
    }
    std::string swapped = base.substr(32, 32) + base.substr(0, 32) + base.substr(64);
    EXPECT_TRUE(seen.insert(hash_in_pieces(swapped, {})).second);
    EXPECT_NE(hash_in_pieces(std::string(64, '\0'), {}), hash_in_pieces(std::string(65, '\0'), {}));
}

}  // namespace
