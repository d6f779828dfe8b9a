// Counted arrays under their fixed call-site ids.
#include "foundation/runtime/counted_arrays.h"

#include <cstring>

#include "foundation/core/memory.h"

namespace kv {
namespace {

// Collects elements into blocks held by the caller and releases them, each memory call carrying a
// fixed site id. The append functions share append_element, which allocates when the array pointer
// is null and resizes otherwise, taking the matching id from the site pair. The pointer and the
// count belong together: after a release the caller must set the count to 0 before appending
// again.
struct ArraySites {
    SiteId alloc;
    SiteId grow;
};

constexpr ArraySites kIntAltSites{2048, 4031};
constexpr ArraySites kIntSites{2049, 4032};
constexpr ArraySites kNameSites{2051, 4034};
constexpr ArraySites kPointSites{2052, 4035};
constexpr ArraySites kSixDoubleSites{2053, 4036};
constexpr ArraySites kShortNameSites{2048, 4031};

// Element type T copied bytewise: the block is plain memory of the manager.
template <class T>
void append_element(const T& element, T*& array, std::int32_t& count, ArraySites sites) {
    // A count of 2 gives next 3 and room for 4 elements with slot 0, so 16 bytes for 4-byte
    // integers. With a null array and a count left above 0, the slots before next would never be
    // written.
    const std::int32_t next = count + 1;
    const std::size_t bytes = (static_cast<std::size_t>(next) + 1) * sizeof(T);
    void* block = array == nullptr ? mem_alloc(sites.alloc, bytes) : mem_realloc(sites.grow, array, bytes);
    if (block == nullptr) return;  // array and count stay as they were
    array = static_cast<T*>(block);
    count = next;
    // The resize may have moved the block, so element must not refer into the array being grown.
    std::memcpy(static_cast<void*>(array + next), &element, sizeof(T));
}

template <class T>
void free_elements(T*& array, SiteId release) {
    if (array == nullptr) return;
    mem_free(release, array);
    array = nullptr;
}

}  // namespace

void append_int_alt(int value, int*& array, std::int32_t& count) { append_element(value, array, count, kIntAltSites); }

void append_int(int value, int*& array, std::int32_t& count) { append_element(value, array, count, kIntSites); }

void append_ads_name(const ads_name name, ads_name*& array, std::int32_t& count) {
    // An array type cannot be assigned or passed by value, so the pair travels in a struct of the
    // same size.
    struct Name {
        std::int32_t words[2];
    };
    static_assert(sizeof(Name) == sizeof(ads_name));
    const Name element{{name[0], name[1]}};
    auto* names = reinterpret_cast<Name*>(array);
    append_element(element, names, count, kNameSites);
    array = reinterpret_cast<ads_name*>(names);
}

void append_point(Vec3 point, Vec3*& array, std::int32_t& count) { append_element(point, array, count, kPointSites); }

void append_point_alt(Vec3 point, Vec3*& array, std::int32_t& count) {
    append_element(point, array, count, kPointSites);
}

void append_six_doubles(const SixDoubles& record, SixDoubles*& array, std::int32_t& count) {
    append_element(record, array, count, kSixDoubleSites);
}

void append_short_name(std::string_view name, ShortName*& array, std::int32_t& count) {
    ShortName element;
    // At most 32 characters go into a zeroed slot of 33, so the text stays null-terminated: a name
    // of 40 keeps its first 32.
    name.copy(element.text, kShortNameChars);
    append_element(element, array, count, kShortNameSites);
}

void free_int_array_alt(int*& array) { free_elements(array, 6036); }
void free_int_array(int*& array) { free_elements(array, 6037); }
void free_ads_name_array(ads_name*& array) { free_elements(array, 6039); }
void free_point_array(Vec3*& array) { free_elements(array, 6040); }
void free_six_double_array(SixDoubles*& array) { free_elements(array, 6042); }
void free_short_name_array(ShortName*& array) { free_elements(array, 6036); }

// Slot 0 holds no element, which leaves 0 free to mean none.
int find_point_in_array(Vec3 direction, const Vec3* array, std::int32_t count) {
    if (array == nullptr) return 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (vectors_parallel_exact(direction, array[i]) != 0) return i;
    }
    return 0;
}

}  // namespace kv
