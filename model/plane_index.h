// An index over the planes of the plane table for the searches by direction
// and by offset, so that a search visits the planes near the one it asks
// about instead of every plane.
//
// Planes whose normals agree to within a hair (the normal quantised on a
// fine step) form a class. A class stands in a coarse grid of directions
// (cells twice as wide as the angle tolerance) under its representative
// normal, and keeps its planes in buckets by their offset along that normal;
// inside a bucket the slots stay in order. Each cell of the grid is a tree
// that halves the cell level by level wherever it holds many classes; every
// node bounds what lies below it (the box of the normals, the offsets, the
// lowest slot). A search visits the classes around its direction (in either
// sense), going down only into the nodes that may hold a plane passing the
// exact test below the best slot found so far, lowest slot first; in each
// class it visits the buckets that a plane passing the exact test can lie
// in: the offsets differ from the exact distances by at most the normals'
// spread times the size of the points, which the class bounds. The caller's
// exact test decides; the first slot it accepts in a bucket ends that
// bucket, so many coincident planes cost one test, and many planes within
// the angle tolerance that all pass through one line cost a few. Planes the
// classes cannot bound (values not finite, normals far from unit length)
// stay on a list that every search visits.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "foundation/geometry/axes.h"
#include "foundation/geometry/cell_key.h"
#include "foundation/geometry/flat_cell_map.h"

namespace kv {

// A borrowed test of one slot (true: the slot answers the search).
class SlotTest {
public:
    template <class F>
    explicit SlotTest(const F& f)
        : object_(&f),
          call_([](const void* o, std::int32_t slot) { return static_cast<bool>((*static_cast<const F*>(o))(slot)); }) {
    }
    bool operator()(std::int32_t slot) const { return call_(object_, slot); }

private:
    const void* object_;
    bool (*call_)(const void*, std::int32_t);
};

class PlaneIndex {
public:
    bool built() const { return built_; }
    // True when the index was built for an angle tolerance at least this
    // wide (a wider one asks for a rebuild).
    bool fits(double angle_sine) const { return built_ && angle_sine <= angle_sine_; }

    // Empties the index and sets the width of its offset buckets and the
    // angle tolerance its direction cells are made for; slots are then put.
    void rebuild(double offset_cell, double angle_sine);
    // Places a slot at its plane, keeping the band of offsets the slot has
    // (none for a slot not yet placed).
    void put(std::int32_t slot, const PlaneValue& plane);
    // The band of offsets from the plane that the slot stands for.
    void set_range(std::int32_t slot, double min_offset, double max_offset);
    void remove(std::int32_t slot);
    // Forgets everything: the index has to be built again before a search.
    void drop();

    // The lowest slot that accept() takes among the planes that may be
    // parallel to q (within the angle sine, either sense) and hold q's point
    // within their band widened by tol. False when the index cannot answer
    // (not built, built for a narrower angle, values not finite): the
    // caller then scans the table.
    bool first_through(const PlaneValue& q, double tol, double angle_sine, SlotTest accept, std::int32_t* found) const;
    // The lowest slot that accept() takes among the planes that may be
    // parallel to the direction; false as above.
    bool first_parallel(Vec3 direction, double angle_sine, SlotTest accept, std::int32_t* found) const;

private:
    using Key = CellKey;
    using KeyHash = CellKeyHash;
    // The slots of one bucket in order, and the band their planes cover
    // along the class normal (it only grows while the bucket lives).
    struct Bucket {
        std::vector<std::int32_t> slots;
        double low = 0.0;
        double high = 0.0;
    };
    struct Class {
        Key key{};
        Key cell{};
        Vec3 normal{};  // the representative, exactly the quantised normal
        // The box of the members' unit normals, the largest sum of absolute
        // coordinates of their points, and the widest bands (these only grow
        // while the class lives).
        Vec3 box_low{}, box_high{};
        double reach = 0.0;
        double min_offset = 0.0;
        double max_offset = 0.0;
        // The lowest and highest ends of its buckets' bands.
        double band_low = 0.0;
        double band_high = 0.0;
        // The widest bands of the members whose bands stay within a few
        // buckets; the members with wider bands are tested one by one
        // (`wide`, in order), so that one wide band does not make every
        // search walk the buckets it spans.
        double narrow_min = 0.0;
        double narrow_max = 0.0;
        std::vector<std::int32_t> wide;
        std::int32_t node = -1;  // the tree node that holds it
        std::set<std::int32_t> members;
        std::map<std::int64_t, Bucket> buckets;
    };
    // A node of a cell's tree. Its bounds cover every class below it: the
    // box of their unit normals, the largest reach and band, the lowest and
    // highest band ends, the lowest slot. They only widen while the index
    // lives (a class leaving takes nothing back), so they may claim more
    // than the node holds, never less. A node holds its classes itself
    // until it has too many, then hands them to its children.
    struct Node {
        Key cell{};
        std::int32_t level = 0;
        std::int32_t parent = -1;
        std::int32_t lowest_slot = std::numeric_limits<std::int32_t>::max();
        Vec3 box_low{}, box_high{};
        double reach = 0.0;
        double band_size = 0.0;
        double band_low = 0.0;
        double band_high = 0.0;
        bool split = false;
        std::array<std::int32_t, 8> children{-1, -1, -1, -1, -1, -1, -1, -1};
        std::vector<std::int32_t> classes;  // until split
    };
    enum class Place : std::uint8_t { None, Class, Outside };
    struct Entry {
        Place place = Place::None;
        std::int32_t owner = -1;  // the class
        std::int64_t bucket = 0;
        double offset = 0.0;  // along the class normal
        double min_offset = 0.0;
        double max_offset = 0.0;
        bool wide = false;  // on its class's list of wide bands
    };
    // Where a plane belongs: its class key and normal, its unit normal, its
    // offset and bucket; false for the outside list.
    struct Placement {
        Key key{};
        Vec3 normal{};
        Vec3 unit{};
        double reach = 0.0;
        double offset = 0.0;
        std::int64_t bucket = 0;
    };

    bool place_of(const PlaneValue& plane, Placement* out) const;
    Key cell_of(Vec3 normal) const;
    Key cell_of(Vec3 normal, std::int32_t level) const;
    std::int32_t class_for(const Placement& p);
    void release_class(std::int32_t id);
    void widen(std::int32_t slot);
    std::int32_t make_node(Key cell, std::int32_t level, std::int32_t parent);
    // The child of a split node whose cell holds the normal, made when
    // there is none yet.
    std::int32_t child_for(std::int32_t node, const Vec3& normal);
    void file_class(std::int32_t node, std::int32_t id);
    void split(std::int32_t node);
    // Widens the node and those above it by the class (and one slot of it).
    void raise(std::int32_t node, const Class& c, std::int32_t slot);
    // Calls visit(class) for every class whose normals may lie within the
    // angle sine of the direction in either sense, going down only into the
    // nodes that may_hold() allows and whose lowest slot is below best,
    // lowest slot first.
    template <class MayHold, class Visit>
    void classes_near(Vec3 direction, double angle_sine, const std::int32_t& best, MayHold may_hold, Visit visit) const;
    template <class MayHold, class Visit>
    void visit_node(std::int32_t node, const std::int32_t& best, const MayHold& may_hold, const Visit& visit) const;
    void first_in_outside(SlotTest accept, std::int32_t* best) const;

    bool built_ = false;
    double offset_cell_ = 0.0;
    double angle_sine_ = 0.0;
    double angle_cell_ = 0.0;
    std::vector<Class> classes_;
    std::vector<std::int32_t> free_classes_;
    FlatCellMap<Key, std::int32_t, KeyHash> class_of_key_;
    FlatCellMap<Key, std::int32_t, KeyHash> roots_;  // the tree of each cell
    std::vector<Node> nodes_;
    std::set<std::int32_t> outside_;
    std::vector<Entry> entries_;  // by slot
};

// The answers of the plane table's latest searches, each by the kind of
// search and the exact values it was asked with. A search answers with the
// lowest slot its test takes, and the test reads only the plane of the slot
// it is given (the search through a line its value and band, the search for
// a parallel its value): an answer stands until such a plane at or below it
// changes (any plane, for a search that found none). Each kind keeps its
// own answers (a drawing has few directions, but many lines), and the
// answer used least lately gives way to a new one of its kind.
class PlaneAnswers {
public:
    enum class Kind : std::uint8_t { Through, Parallel };
    using Key = std::array<double, 8>;

    // The answer kept for the search (0: no plane), if any.
    bool find(Kind kind, const Key& key, std::int32_t* slot);
    void keep(Kind kind, const Key& key, std::int32_t slot);
    // The value (or the record) of the plane of the slot changed.
    void changed(std::int32_t slot) { drop_from(slot, false); }
    // The band of the plane of the slot grew.
    void band_changed(std::int32_t slot) { drop_from(slot, true); }
    void clear() {
        through_ = {};
        parallel_ = {};
    }

private:
    struct Entry {
        bool used = false;
        Key key{};
        std::int32_t slot = 0;
        std::uint64_t last_use = 0;
    };
    using Through = std::array<Entry, 8>;
    using Parallel = std::array<Entry, 16>;
    void drop_from(std::int32_t slot, bool band_only) {
        const auto drop = [slot](auto& entries) {
            for (Entry& e : entries)
                if (e.used && (e.slot == 0 || slot <= e.slot)) e.used = false;
        };
        drop(through_);
        if (!band_only) drop(parallel_);
    }
    Through through_{};
    Parallel parallel_{};
    std::uint64_t uses_ = 0;
};

// What the plane table tells its index when a plane's current value changes;
// a change of a plane's band goes to the index apart (set_range), and to the
// kept answers when the band grew.
struct PlanePositionIndex {
    PlaneIndex index;
    PlaneAnswers answers;
    void moved(std::int32_t slot, const PlaneValue& p) {
        answers.changed(slot);
        index.put(slot, p);
    }
    void removed(std::int32_t slot) {
        answers.changed(slot);
        index.remove(slot);
    }
    void forget() {
        answers.clear();
        index.drop();
    }
};

}  // namespace kv
