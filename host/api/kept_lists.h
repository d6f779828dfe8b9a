// Lists the host answers again unchanged while the drawing stands as it
// was: a program looks up the same table entry for entity after entity.
// A list is kept as plain values and handed out as a fresh list each time,
// which the caller owns as it owns any other.
#pragma once

#include "ads_types.h"
#include "host/db/database.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

// The items of a list as values (null: no list).
class KeptList {
public:
    explicit KeptList(const resbuf* list);
    // A fresh list with the same items; null for no list or when memory
    // runs out.
    resbuf* copy() const;

private:
    struct Item {
        short type = 0;
        ads_u_val value{};       // the value of an item that holds no memory of its own
        std::string bytes;       // a string's text or a binary chunk's bytes
        bool has_bytes = false;  // false: the string or chunk pointer was null
        short length = 0;        // a binary chunk's length as the item gave it
    };
    std::vector<Item> items_;
    bool none_ = true;
};

// The answers to one kind of question, by its key, for one drawing while
// its change count stands: any change to the drawing forgets them all.
class KeptAnswers {
public:
    // The kept answer for the key, or the one `make` gives (kept when
    // making it changed nothing in the drawing).
    template <class Make>
    resbuf* answer(const Database& db, std::string_view key, Make make) {
        if (db_ != &db || serial_ != db.serial() || changes_ != db.changes()) {
            answers_.clear();
            db_ = &db;
            serial_ = db.serial();
            changes_ = db.changes();
        }
        if (const auto found = answers_.find(key); found != answers_.end()) return found->second.copy();
        resbuf* list = make();
        // Making the answer may have put in waiting contents: it is kept
        // only when the drawing is still as it was.
        if (changes_ == db.changes() && answers_.size() < kMaxAnswers) answers_.emplace(key, KeptList{list});
        return list;
    }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    static constexpr std::size_t kMaxAnswers = 256;
    const Database* db_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint64_t changes_ = 0;
    std::unordered_map<std::string, KeptList, KeyHash, std::equal_to<>> answers_;
};

}  // namespace host
