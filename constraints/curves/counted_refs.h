// A counted array of references (elements 1..count, element 0 empty) owned
// by one scope and freed with it, for the model's calls that fill such
// arrays.
#pragma once

#include <cstdint>

#include "model/object_registry.h"

namespace kv {

class CountedRefs {
public:
    CountedRefs() = default;
    CountedRefs(const CountedRefs&) = delete;
    CountedRefs& operator=(const CountedRefs&) = delete;
    CountedRefs(CountedRefs&& other) noexcept : refs_(other.refs_), count_(other.count_) {
        other.refs_ = nullptr;
        other.count_ = 0;
    }
    CountedRefs& operator=(CountedRefs&& other) noexcept {
        if (this != &other) {
            free_ref_array(&refs_);
            refs_ = other.refs_;
            count_ = other.count_;
            other.refs_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }
    ~CountedRefs() { free_ref_array(&refs_); }

    std::int32_t count() const { return count_; }
    ObjectRef& operator[](std::int32_t position) { return refs_[position]; }
    ObjectRef operator[](std::int32_t position) const { return refs_[position]; }
    // Null while empty.
    ObjectRef* data() { return refs_; }
    const ObjectRef* data() const { return refs_; }
    ObjectRef** refs() { return &refs_; }
    std::int32_t* counter() { return &count_; }

    void append(ObjectRef ref) { append_ref(ref, &refs_, &count_); }
    void append_unique(ObjectRef ref) { append_ref_unique(ref, &refs_, &count_); }
    // Every entry of the reference's serial made null.
    void clear(ObjectRef ref) {
        for (std::int32_t i = 1; i <= count_; ++i)
            if (refs_[i].serial == ref.serial) refs_[i] = ObjectRef{};
    }

private:
    ObjectRef* refs_ = nullptr;
    std::int32_t count_ = 0;
};

}  // namespace kv
