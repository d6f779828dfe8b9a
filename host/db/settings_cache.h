// A value worked out from a drawing's settings (its header, styles and
// other table records) for a key such as a style: worked out again only
// for another drawing or key, or once the drawing's settings changed, so
// that a command touching many entities of one style reads them once.
#pragma once

#include "host/db/database.h"

#include <cstdint>
#include <utility>

namespace host {

template <class Key, class Value>
class SettingsCache {
public:
    template <class Make>
    const Value& get(const Database& db, const Key& key, Make make) {
        if (db_ != &db || serial_ != db.serial() || settings_at_ != db.settings_changed_at() || !(key_ == key)) {
            value_ = make();
            db_ = &db;
            serial_ = db.serial();
            settings_at_ = db.settings_changed_at();
            key_ = key;
        }
        return value_;
    }

private:
    const Database* db_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint64_t settings_at_ = 0;
    Key key_{};
    Value value_{};
};

}  // namespace host
