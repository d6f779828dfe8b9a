// The object registry, the type vocabulary and the model table: slots and
// hints, growth and its failure, member lists, iterators and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Pins how objects are stored and found: a table of slots counted from 1 that grows by tens,
// references that name an object by model and serial and carry a slot hint, member lists kept with
// the entries, and walks over types and dependents. Registration writes the slot into the
// reference, and later calls start from that hint or from the identity. Several tests make random
// edits from fixed seeds and compare the walks with a plain pass over the table, so that a
// shortcut which drifts from the stored entries shows up. Refused allocations, chosen by site
// number, show what a failed growth leaves behind.
class RegistryTest : public ModelTest {};

TEST_F(RegistryTest, GrowsByTenAndReusesFreedSlotsOnlyWhenFull) {
    std::vector<ObjectRef> refs;
    // Ten registrations use up the first capacity exactly, so the next one has to find a freed
    // slot or make the table grow.
    for (int i = 0; i < 10; ++i) {
        ObjectRef r{7, i + 1, 0, 0, 0};
        ASSERT_EQ(register_object(&r, make_name_record(r, ModelType::POINT)), 1);
        refs.push_back(r);
    }
    EXPECT_EQ(registry_capacity(), 10);
    // A freed slot below the used count is not handed out while room remains.
    ObjectRef third = refs[2];
    ASSERT_EQ(unregister_object(&third), 1);
    ObjectRef eleventh{7, 100, 0, 0, 0};
    ASSERT_EQ(register_object(&eleventh, make_name_record(eleventh, ModelType::LINE)), 1);
    EXPECT_EQ(eleventh.registry_hint, 3) << "full table: the freed slot comes back first";
    EXPECT_EQ(registry_capacity(), 10);
    // No freed slot is left now, so this registration makes the table grow from 10 to 20 and takes
    // the first new slot, 11.
    ObjectRef twelfth{7, 101, 0, 0, 0};
    ASSERT_EQ(register_object(&twelfth, make_name_record(twelfth, ModelType::LINE)), 1);
    EXPECT_EQ(twelfth.registry_hint, 11);
    EXPECT_EQ(registry_capacity(), 20);
    // Now slots 12..20 are free; a freed slot 5 waits until they are used.
    ObjectRef fifth = refs[4];
    unregister_object(&fifth);
    ObjectRef next{7, 102, 0, 0, 0};
    register_object(&next, make_name_record(next, ModelType::LINE));
    EXPECT_EQ(next.registry_hint, 12);
}

TEST_F(RegistryTest, FailedGrowthFailsTheRegistrationAndKeepsEveryEntry) {
    std::vector<ObjectRef> refs;
    for (int i = 0; i < 10; ++i) {
        ObjectRef r{3, i + 1, 0, 0, 0};
        ASSERT_EQ(register_object(&r, make_name_record(r, ModelType::PLANE)), 1);
        refs.push_back(r);
    }
    // Refuses a single allocation site and lets the others through, so the registration fails on
    // the growth of the table and not on something before it.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4019; });
    ObjectRef extra{3, 11, 0, 0, 0};
    EXPECT_EQ(register_object(&extra, make_name_record(extra, ModelType::PLANE)), 0);
    // The failure is written into the caller's reference as well: -1 says that no slot was found,
    // where 0 means that no hint was given.
    EXPECT_EQ(extra.registry_hint, -1);
    EXPECT_EQ(registry_capacity(), 10);
    EXPECT_EQ(find_object_slot(extra), -1);
    // A growth that gave up the old table before the new one was there would lose these ten
    // entries.
    for (const ObjectRef& r : refs) {
        EXPECT_EQ(object_type(r), ModelType::PLANE);
        EXPECT_EQ(get_name_record(r).serial, r.serial);
    }
}

TEST_F(RegistryTest, ModelTableFollowsTheSameGrowthRule) {
    for (int m = 1; m <= 10; ++m) {
        // create_model takes its number from the current model, so this has to come first. Ten
        // models fill the model table to its first capacity.
        set_current_model(m);
        ObjectRef ref = create_model("m", 150);
        ASSERT_EQ(ref.model, m);
        EXPECT_EQ(ref.store_hint, m);
    }
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4026; });
    ObjectRef extra{11, 1, 0, 0, 0};
    // The record goes straight to the table, so the refused growth is tested without creating a
    // model object around it.
    ModelRecord record = default_model_record();
    record.model = 11;
    EXPECT_EQ(model_table_add(&extra, record), 0);
    EXPECT_EQ(extra.store_hint, -1);
    EXPECT_EQ(model_table_capacity(), 10);
    // A negative number looks at the next serial of that model without using it up. It is 5
    // because the model and its three reference planes hold 1 to 4.
    EXPECT_EQ(next_serial(-10), 5) << "existing models keep their records";
}

TEST_F(RegistryTest, HintsAreTriedFirstAndWrittenBack) {
    ObjectRef a{2, 1, 0, 0, 0};
    ObjectRef b{2, 2, 0, 0, 0};
    register_object(&a, make_name_record(a, ModelType::POINT));
    register_object(&b, make_name_record(b, ModelType::LINE));
    ObjectRef stale = b;
    stale.registry_hint = a.registry_hint;  // points at another object
    NameRecord out;
    // Slot 1 holds serial 1 where serial 2 is wanted, so the hint is turned down, the object is
    // found by its identity, and the reference comes back corrected to slot 2.
    ASSERT_EQ(get_registry_name_record(&stale, &out), 1);
    EXPECT_EQ(out.type, ModelType::LINE);
    EXPECT_EQ(stale.registry_hint, b.registry_hint);
    // Without a model only a hint can find an object.
    ObjectRef no_model{0, b.serial, 0, 0, 0};
    EXPECT_EQ(find_object_slot(no_model), -1);
    ObjectRef missing{2, 999, 0, 1, 0};
    EXPECT_EQ(get_registry_name_record(&missing, &out), 0);
    EXPECT_EQ(missing.registry_hint, -1);
    // Identity is model and serial, never aux.
    ObjectRef other_aux = b;
    other_aux.aux = 42;
    EXPECT_EQ(find_object_slot(other_aux), b.registry_hint);
    ObjectRef other_model = b;
    other_model.model = 5;
    // Clearing the hint leaves the identity as the one way to find the object, and serial 2 of
    // model 5 does not exist.
    other_model.registry_hint = 0;
    EXPECT_EQ(find_object_slot(other_model), -1);
}

// Every accessor answers for the object the reference names, whatever its
// hint says: right, pointing at another object, at a slot no look-up has
// reached yet, outside the table, or absent.
TEST_F(RegistryTest, AccessorsAnswerForTheNamedObjectWhateverTheHint) {
    ObjectRef a{2, 1, 0, 0, 0};
    ObjectRef b{2, 2, 0, 0, 0};
    register_object(&a, make_name_record(a, ModelType::POINT));
    register_object(&b, make_name_record(b, ModelType::LINE));
    ASSERT_EQ(set_member(1, b, a), 1);
    set_object_busy(b, 1);
    // Two objects use two slots, so after this growth the last slot is one that no access has
    // reached. A hint to it must be turned down without trusting what is stored there.
    ASSERT_EQ(ensure_registry_capacity(40), 1);
    const std::int32_t unreached = registry_capacity();
    struct Case {
        const char* what;
        std::int32_t hint;
    };
    const Case cases[] = {{"its own slot", b.registry_hint},
                          {"another object's slot", a.registry_hint},
                          {"a slot not reached yet", unreached},
                          {"past the table", unreached + 5},
                          {"none", 0},
                          {"negative", -3}};
    // Only the hint of a copy is spoiled in each case, so b keeps its right slot for the
    // comparison.
    for (const Case& c : cases) {
        ObjectRef ref = b;
        ref.registry_hint = c.hint;
        EXPECT_EQ(object_type(ref), ModelType::LINE) << c.what;
        EXPECT_EQ(member_count(ref), 1) << c.what;
        EXPECT_EQ(get_member_ref(1, ref).serial, a.serial) << c.what;
        EXPECT_EQ(is_object_busy(ref), 1) << c.what;
        EXPECT_EQ(find_object_slot(ref), b.registry_hint) << c.what;
    }
    // A hint at the right slot with another identity finds nothing there.
    ObjectRef absent{2, 99, 0, b.registry_hint, 0};
    EXPECT_EQ(object_type(absent), ModelType::NULL_ENT);
    EXPECT_EQ(member_count(absent), -1);
    EXPECT_EQ(is_object_busy(absent), 0);
}

// A reference without hints is found by identity alone, also after its
// slot was freed and handed to another object, and without a scan.
TEST_F(RegistryTest, ReferencesWithoutHintsAreFoundByIdentityThroughSlotReuse) {
    std::vector<ObjectRef> refs;
    for (int i = 1; i <= 10; ++i) {
        ObjectRef r{3, i, 0, 0, 0};
        register_object(&r, make_name_record(r, ModelType::PLANE));
        refs.push_back(r);
    }
    ObjectRef gone = refs[3];
    ASSERT_EQ(unregister_object(&gone), 1);
    ObjectRef reuser{3, 50, 0, 0, 0};
    // The table is full at ten, so the new object gets slot 4, which serial 4 has just given up.
    register_object(&reuser, make_name_record(reuser, ModelType::LINE));
    ASSERT_EQ(reuser.registry_hint, refs[3].registry_hint);
    const auto bare = [](ObjectRef r) { return ObjectRef{r.model, r.serial, 0, 0, 0}; };
    // Set to zero right before the look-ups and still zero after four of them, so the answers came
    // from the identity and not from trying slots one by one.
    object_registry().slots_probed = 0;
    EXPECT_EQ(find_object_slot(bare(reuser)), reuser.registry_hint);
    for (int i : {0, 5, 9}) EXPECT_EQ(find_object_slot(bare(refs[i])), refs[i].registry_hint);
    EXPECT_EQ(object_registry().slots_probed, 0);
    // Serial 4 must be forgotten when it is unregistered. If its identity still led to slot 4,
    // this would answer with the slot of serial 50.
    EXPECT_EQ(find_object_slot(bare(refs[3])), -1);
    EXPECT_EQ(object_type(bare(reuser)), ModelType::LINE);
}

TEST_F(RegistryTest, AbsentObjectsAnswerDefaultsAndChangeNothing) {
    const ObjectRef ghost{1, 77, 0, 0, 0};
    EXPECT_EQ(object_type(ghost), ModelType::NULL_ENT);
    // This code and the member count of -1 tell a missing object from one that is present without
    // a definition, which answers CONSTRUCTION_UNDEFINED and 0.
    EXPECT_EQ(object_construction(ghost), CONSTRUCTION_ABSENT);
    EXPECT_EQ(member_count(ghost), -1);
    EXPECT_EQ(set_object_edited(ghost, 1), -1);
    EXPECT_EQ(is_object_busy(ghost), 0);
    EXPECT_EQ(get_name_record(ghost).type, ModelType::NULL_ENT);
    EXPECT_STREQ(get_name_record(ghost).name, "NULL_ENTITY");
    EXPECT_EQ(set_member(1, ghost, ObjectRef{1, 2, 0, 0, 0}), 0);
}

TEST_F(RegistryTest, NewEntryFlagsAndFlagSetters) {
    init_load_model();
    const ObjectRef a = make_object(ModelType::DIMENSION, 1);
    EXPECT_EQ(get_object_bit7(a), 1);
    EXPECT_EQ(get_object_bit9(a), 1);
    EXPECT_EQ(is_object_busy(a), 0);
    set_object_edited(a, 3);  // lowest bit only
    EXPECT_EQ(is_object_edited(a), 1);
    // 2 is binary 10, so its lowest bit is 0 and the flag goes down although the value is not
    // zero. Callers cannot pass just any non-zero number to mean yes.
    set_object_edited(a, 2);
    EXPECT_EQ(is_object_edited(a), 0);
    set_feature_mark(a, 1, 17);
    std::int32_t mark = 0;
    EXPECT_EQ(get_feature_mark(a, &mark), 1);
    EXPECT_EQ(mark, 17);
    set_change_marked(a, 1);
    // The edited flag is what selects the object for the pass below, which then takes away both
    // its valid flag and its change mark.
    set_object_edited(a, 1);
    set_value_valid(a, 1);
    invalidate_edited_objects();
    EXPECT_EQ(is_value_valid(a), 0);
    EXPECT_EQ(is_change_marked(a), 0);
}

TEST_F(RegistryTest, RedefinitionWritesParentsInPlaceAndDropsTheOldTail) {
    init_load_model();
    const ObjectRef obj = make_object(ModelType::LINE, 1);
    std::vector<ObjectRef> p;
    // Six separate planes, so that no parent of the first definition turns up again in the second
    // and a leftover would be noticed.
    for (int i = 0; i < 6; ++i) p.push_back(make_object(ModelType::PLANE, 1));
    ASSERT_EQ(define(obj, -2146, {p[0], p[1], p[2], p[3]}), 1);
    ASSERT_EQ(member_count(obj), 4);
    // (A,B,C,D) redefined as (X, null, Y): the null stays at 2, C and D go.
    ASSERT_EQ(define(obj, -2147, {p[4], ObjectRef{}, p[5]}), 1);
    EXPECT_EQ(member_count(obj), 3);
    EXPECT_EQ(get_member_ref(1, obj).serial, p[4].serial);
    EXPECT_EQ(get_member_ref(2, obj).serial, 0);
    EXPECT_EQ(get_member_ref(3, obj).serial, p[5].serial);
    EXPECT_EQ(get_object_definition(obj).construction, -2147);
    // The null in the middle counts as a position. The definition has three entries, not two, and
    // the parent behind the null keeps position 3.
    EXPECT_EQ(get_object_definition(obj).definition_count, 3);
    // n = 0 releases the list and still sets the code.
    ASSERT_EQ(define(obj, -2006, {}), 1);
    EXPECT_EQ(member_count(obj), 0);
    EXPECT_EQ(object_construction(obj), -2006);
}

TEST_F(RegistryTest, ReservedPositionsAreNullAndDirectRemovalCompacts) {
    init_load_model();
    const ObjectRef obj = make_object(ModelType::POINT, 1);
    const ObjectRef a = make_object(ModelType::PLANE, 1);
    const ObjectRef b = make_object(ModelType::PLANE, 1);
    const ObjectRef c = make_object(ModelType::PLANE, 1);
    // Storing at 5 first leaves 1..4 as null references, never garbage.
    ASSERT_EQ(set_member(5, obj, c), 1);
    EXPECT_EQ(member_count(obj), 5);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(get_member_ref(i, obj).serial, 0) << i;
    ASSERT_EQ(define(obj, -2008, {a, b, c}), 1);
    // A null set this way takes the member out and closes the gap, unlike a null given in a
    // definition: (a, b, c) becomes (a, c), and c is then found at 2.
    ASSERT_EQ(set_member(2, obj, ObjectRef{}), 1);
    EXPECT_EQ(member_count(obj), 2);
    EXPECT_EQ(get_object_definition(obj).definition_count, 2);
    EXPECT_EQ(get_member_ref(1, obj).serial, a.serial);
    EXPECT_EQ(get_member_ref(2, obj).serial, c.serial);
    EXPECT_EQ(find_member(obj, c), 2);
}

// The walk over the objects of a type answers what a read of every entry
// answers, in slot order, while objects are registered, given other types
// (one outside the usual codes among them), unregistered so that their
// slots are handed out again, and after the registry is released.
TEST_F(RegistryTest, WalksByTypeFindWhatEveryEntryHolds) {
    // The cast 9000 lies outside the named types. It is also among the filters, so an unusual code
    // has to be found by its own walk and by the walk over everything.
    const ModelType types[] = {ModelType::POINT,  ModelType::LINE,      ModelType::PLANE,
                               ModelType::ARC,    ModelType::CYLINDER,  ModelType::CURVES,
                               ModelType::SPLINE, ModelType::DIMENSION, static_cast<ModelType>(9000)};
    const ModelType filters[] = {ModelType::ANY_TYPE, ModelType::CURVE_GROUP, ModelType::SURFACE_GROUP,
                                 ModelType::POINT,    ModelType::LINE,        ModelType::CYLINDER,
                                 ModelType::CURVES,   ModelType::DIMENSION,   static_cast<ModelType>(9000)};
    // States the filter rules a second time, apart from the registry, so the walks are checked
    // against something independent. A new type that belongs to the curve or surface group has to
    // be added here as well.
    const auto matches = [](ModelType type, ModelType filter) {
        if (filter == ModelType::ANY_TYPE) return true;
        if (filter == ModelType::CURVE_GROUP)
            return type == ModelType::LINE || type == ModelType::ARC || type == ModelType::SPLINE ||
                   type == ModelType::CURVES;
        if (filter == ModelType::SURFACE_GROUP) return type == ModelType::PLANE || type == ModelType::CYLINDER;
        return type == filter;
    };
    const auto expect_walks_agree = [&](const char* when) {
        for (const ModelType filter : filters) {
            std::vector<std::int32_t> walked, read;
            std::int32_t cursor = 0;
            ObjectRef out;
            while (next_object_of_type(filter, &cursor, &out) == 1) walked.push_back(out.registry_hint);
            // Reads each slot up to the capacity, not just the used ones. An entry whose model is
            // 0 holds no object and is left out.
            for (std::int32_t s = 1; s <= registry_capacity(); ++s) {
                const RegistryEntry* e = registry_entry(s);
                if (e != nullptr && e->name.model > 0 && matches(e->name.type, filter)) read.push_back(s);
            }
            // Slot numbers are compared in sequence, so a walk that finds the right objects in
            // another order fails too.
            EXPECT_EQ(walked, read) << when << ", filter " << static_cast<int>(filter);
        }
    };
    std::mt19937 random(29);
    std::vector<ObjectRef> live;
    std::int32_t serial = 0;
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 400; ++step) {
            // Of ten picks six register, two change a type and two unregister, so the table grows
            // while slots are freed and used again. An empty list registers whatever the pick,
            // since the other two branches need an object.
            const auto pick = random() % 10;
            if (pick < 6 || live.empty()) {
                ObjectRef r{1 + static_cast<std::int32_t>(random() % 2), ++serial, 0, 0, 0};
                if (register_object(&r, make_name_record(r, types[random() % std::size(types)])) == 1)
                    live.push_back(r);
            } else if (pick < 8) {
                ObjectRef& r = live[random() % live.size()];
                // The object stays in its slot and only its record changes, so the slot has to
                // leave the walk of the old type and join that of the new one.
                ASSERT_EQ(set_name_record(&r, make_name_record(r, types[random() % std::size(types)])), 1);
            } else {
                const std::size_t at = random() % live.size();
                ASSERT_EQ(unregister_object(&live[at]), 1);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        expect_walks_agree("after a round of changes");
        // Releasing the registry before the last round means that round fills an emptied table,
        // where anything remembered from the earlier rounds would show. The list of live
        // references is dropped with it, as its objects are gone.
        if (round == 1) {
            reset_object_registry();
            live.clear();
            expect_walks_agree("after the release");
        }
    }
}

TEST_F(RegistryTest, FailedCompactionLeavesNoMembers) {
    init_load_model();
    const ObjectRef obj = make_object(ModelType::POINT, 1);
    const ObjectRef a = make_object(ModelType::PLANE, 1);
    define(obj, -2008, {a, a, a});
    mem_set_refusal([](SiteId site, std::size_t) { return site == 2042; });
    // Taking out member 1 needs a shorter list, and the allocation for it is refused. The object
    // then ends without members and with a count of 0, so a caller must not expect the other two
    // to survive.
    set_member(1, obj, ObjectRef{});
    EXPECT_EQ(member_count(obj), 0);
    EXPECT_EQ(get_object_definition(obj).definition_count, 0);
}

TEST_F(RegistryTest, IteratorsFilterByTypeGroupAndDependency) {
    init_load_model();
    const ObjectRef curves = make_object(ModelType::CURVES);
    const ObjectRef line = make_object(ModelType::LINE);
    const ObjectRef plane = make_object(ModelType::PLANE);
    define(curves, -2136, {plane});
    // The plane stands at positions 1 and 2 of the line. The walk over dependents must still give
    // the line once, with aux naming position 1.
    define(line, -2146, {plane, plane});
    std::vector<std::int32_t> seen;
    // Both -1 and 0 serve as a start for a walk; the later ones here begin at 0.
    std::int32_t cursor = -1;
    ObjectRef out;
    while (next_object_of_type(ModelType::CURVE_GROUP, &cursor, &out)) seen.push_back(out.serial);
    // The same group filter takes in more here than in the walk over dependents below, which
    // leaves out the CURVES object although it has the plane as a member.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{curves.serial, line.serial}));
    seen.clear();
    cursor = 0;
    while (next_dependent(plane, ModelType::CURVE_GROUP, &out, &cursor)) {
        seen.push_back(out.serial);
        EXPECT_EQ(out.aux, 1) << "position of the first match";
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{line.serial})) << "CURVES is not a dependent curve";
    cursor = 0;
    // An empty parent has no dependents, even though empty references may stand in member lists.
    // The output is cleared, so the last hit does not linger in it.
    EXPECT_EQ(next_dependent(ObjectRef{}, ModelType::ANY_TYPE, &out, &cursor), 0);
    EXPECT_EQ(out.serial, 0);
}

TEST_F(RegistryTest, CountedReferenceArrays) {
    ObjectRef* array = nullptr;
    std::int32_t count = 0;
    // These arrays are counted from 1 like the member lists: after three appends the entries are
    // at 1 to 3 and index 0 is not part of the list.
    for (int s : {3, 7, 9}) append_ref(ObjectRef{1, s, 0, 0, 0}, &array, &count);
    insert_ref_at(ObjectRef{1, 7, 1, 0, 0}, 2, &array, &count);  // (3, 7', 7, 9)
    // Goes behind the entries with the same serial: (3, 7', 7, 9) becomes (3, 7', 7, 7'', 9), with
    // the new one at 4.
    insert_ref_by_serial(ObjectRef{1, 7, 2, 0, 0}, &array, &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(array[4].serial, 7);
    EXPECT_EQ(array[4].aux, 2) << "equal serials keep their arrival order";
    // Looked up with aux 0, yet the match is the entry with aux 1 at position 2. The search goes
    // by identity, and its counterpart below finds the last match at 4.
    EXPECT_EQ(find_ref(ObjectRef{1, 7, 0, 0, 0}, array, count), 2);
    EXPECT_EQ(find_ref_last(ObjectRef{1, 7, 0, 0, 0}, array, count), 4);
    append_ref_unique(ObjectRef{1, 9, 0, 0, 0}, &array, &count);
    EXPECT_EQ(count, 5);
    // With each allocation refused the append must leave the array as it was: the count stays 5
    // and the last entry is still 9.
    mem_set_refusal([](SiteId, std::size_t) { return true; });
    append_ref(ObjectRef{1, 50, 0, 0, 0}, &array, &count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(array[5].serial, 9);
    mem_set_refusal({});
    free_ref_array(&array);
    EXPECT_EQ(array, nullptr);
}

TEST_F(RegistryTest, TypeNamesAndNewObjectNames) {
    struct Case {
        ModelType type;
        std::int32_t serial;
        const char* name;
    };
    // A type with a short prefix joins it straight to the serial, as in lin12. The others put an
    // underscore in between, as in PART_FEATURE_3, and some show a name id in place of a text, as
    // in name_id_24_7.
    for (const Case& c : {Case{ModelType::LINE, 12, "lin12"}, Case{ModelType::PART_FEATURE, 3, "PART_FEATURE_3"},
                          Case{ModelType{302}, 7, "name_id_24_7"}, Case{ModelType::POINT, 1, "pt1"},
                          Case{ModelType::DIMENSION, 40, "d40"}, Case{ModelType{306}, 2, "name_id_0_2"}}) {
        EXPECT_STREQ(make_name_record(ObjectRef{1, c.serial, 0, 0, 0}, c.type).name, c.name);
    }
    EXPECT_EQ(object_type_name(ModelType::DIMENSION), "DIMENSION");
    EXPECT_EQ(name_id_text(2), "D");
    EXPECT_EQ(object_type_name(ModelType{311}), "name_id_32");
    // A long name is cut to its field, never overrun.
    NameRecord r;
    set_name_text(&r, std::string(100, 'x').c_str());
    // The last place of the field is kept for the closing zero, so kNameLength - 1 characters
    // remain of the 100.
    EXPECT_EQ(std::strlen(r.name), static_cast<std::size_t>(kNameLength - 1));
}

TEST_F(RegistryTest, ModelsSerialsAndReferencePlanes) {
    init_load_model();
    EXPECT_EQ(current_model(), 1);
    ObjectRef model;
    std::int32_t cursor = 0;
    ASSERT_EQ(next_object_of_type(ModelType::MODEL, &cursor, &model), 1);
    EXPECT_STREQ(get_name_record(model).name, "autocad");
    const ModelRecord record = model_record_of(model);
    EXPECT_EQ(record.kind, 151);
    EXPECT_EQ(record.ref_plane_x, 2);
    EXPECT_EQ(record.ref_plane_z, 4);
    // The sign decides whether a serial is used up. Two calls with -1 both answer 5; the two calls
    // with 1 that follow take 5 and then 6.
    EXPECT_EQ(next_serial(-1), 5);
    EXPECT_EQ(next_serial(-1), 5);
    EXPECT_EQ(next_serial(1), 5);
    EXPECT_EQ(next_serial(1), 6);
    EXPECT_EQ(next_serial(9), 1) << "absent model";
    EXPECT_EQ(is_model_reference_plane(object_ref_of_serial(3)), 1);
    const ObjectRef list = make_entlist_object(1);
    // 5 and 6 were used up by the calls above, although no object was registered under them.
    EXPECT_EQ(list.serial, 7) << "the model's next serial";
    EXPECT_EQ(object_type(list), ModelType::ENTLIST);
    EXPECT_STREQ(get_name_record(list).name, "el7");
    // A second load does not make a second model.
    init_load_model();
    // Starting at the slot of the known model means that a hit could only be another model behind
    // it.
    cursor = model.registry_hint;
    EXPECT_EQ(next_object_of_type(ModelType::MODEL, &cursor, &model), 0);
    set_current_model(2);
    const ObjectRef other = create_model("m", 149);
    EXPECT_EQ(model_record_of(other).kind, 150);
}

TEST_F(RegistryTest, DetachKeepsTheValueAsAFixedOne) {
    active_tolerances().up_length = 2e-4;
    init_load_model();
    EXPECT_EQ(geometry_tolerances().geometry_tolerance, 2e-4);
    const ObjectRef p = make_object(ModelType::PLANE);
    const ObjectRef base = object_ref_of_serial(2);
    define(p, -2006, {base, base});
    // Lowered by hand so that the valid flag found afterwards must have been raised by detaching.
    // The plane counts as defined at this point, which the next check confirms.
    set_value_valid(p, 0);
    EXPECT_EQ(is_object_defined(p), 1);
    detach_object(p);
    EXPECT_EQ(is_value_valid(p), 1);
    EXPECT_EQ(is_object_defined(p), 0);
    EXPECT_EQ(member_count(p), 0);
    EXPECT_EQ(object_construction(p), CONSTRUCTION_UNDEFINED);
}

TEST_F(RegistryTest, DeleteEmptiesValueSlotMembersAndRegistrySlot) {
    init_load_model();
    ObjectRef line = make_object(ModelType::LINE);
    const LineValue value{{1, 2, 3}, {0, 1, 0}};
    ASSERT_EQ(add_line(&line, &value), 1);
    define(line, -2146, {object_ref_of_serial(2), object_ref_of_serial(3)});
    // The slot is looked up before the deletion because the reference no longer leads to it
    // afterwards.
    const std::int32_t slot = find_object_slot(line);
    ASSERT_EQ(delete_object(line), 1);
    // A serial of 0 marks the slot as empty. The member list must be gone as well, or the next
    // object given this slot would inherit it.
    EXPECT_EQ(registry_entry(slot)->name.serial, 0);
    EXPECT_EQ(registry_entry(slot)->members, nullptr);
    EXPECT_EQ(find_line_slot(line), -1);
}

// The dependent index answers, for every parent, what next_dependent walks
// in the same order: random definitions with repeated members, null members,
// members naming the object itself and dependents of other types.
// next_dependent walks, for every parent and one filter, what a pass over
// the whole registry (DependentIndex) finds, in the same order.
void expect_walks_agree(const std::vector<ObjectRef>& objects, ModelType filter, int round) {
    // Built anew in each call, as it has to describe the table as it stands after the latest
    // edits.
    DependentIndex index;
    index.build(filter);
    for (const ObjectRef& parent : objects) {
        std::vector<ObjectRef> walked;
        std::int32_t cursor = 0;
        ObjectRef d;
        while (next_dependent(parent, filter, &d, &cursor) != 0) walked.push_back(d);
        const std::vector<ObjectRef>& scanned = index.of(parent);
        // The loop below reads both lists with one index, so unequal sizes have to stop here. The
        // assertion leaves this helper alone, and the calling test goes on with its next filter.
        ASSERT_EQ(scanned.size(), walked.size()) << "round " << round << " filter " << code_of(filter);
        for (std::size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(scanned[i].serial, walked[i].serial);
            EXPECT_EQ(scanned[i].aux, walked[i].aux) << "the member that names the parent";
            EXPECT_EQ(scanned[i].registry_hint, walked[i].registry_hint);
        }
    }
}

TEST_F(RegistryTest, DependentIndexWalksWhatNextDependentWalks) {
    std::mt19937 rng(1214);
    for (int round = 0; round < 20; ++round) {
        reset_object_registry();
        init_load_model();
        const int n = 5 + static_cast<int>(rng() % 30);
        std::vector<ObjectRef> objects;
        const ModelType types[] = {ModelType::ARC, ModelType::LINE, ModelType::POINT, ModelType::CYLINDER};
        for (int i = 0; i < n; ++i) objects.push_back(make_object(types[rng() % 4]));
        for (const ObjectRef& o : objects) {
            // About one object in five is left without a definition, so parents and dependents of
            // both kinds are mixed.
            if (rng() % 5 == 0) continue;
            const int members = static_cast<int>(rng() % 6);
            // Position 0 is a placeholder: definitions read their parents from index 1, and
            // members counts the entries behind it.
            std::vector<ObjectRef> list{ObjectRef{}};
            for (int m = 0; m < members; ++m) {
                const unsigned pick = rng() % 10;
                // One pick in ten is a null and one is the object itself. The rest are drawn
                // freely from all objects, so the same parent can come up more than once in a
                // list.
                list.push_back(pick == 0 ? ObjectRef{} : pick == 1 ? o : objects[rng() % objects.size()]);
            }
            set_object_definition(o, -2006, members, list.data());
        }
        for (const ModelType filter : {ModelType::ARC, ModelType::LINE, ModelType{0}})
            expect_walks_agree(objects, filter, round);
    }
}

// next_dependent answers from the slots each parent was given; after member
// lists are rewritten, cut, emptied and their slots handed to new objects it
// still walks exactly what a walk over the whole table finds.
TEST_F(RegistryTest, NextDependentFollowsEditedMemberListsAndReusedSlots) {
    std::mt19937 rng(1612);
    for (int round = 0; round < 20; ++round) {
        reset_object_registry();
        init_load_model();
        std::vector<ObjectRef> objects;
        const ModelType types[] = {ModelType::ARC, ModelType::LINE, ModelType::POINT, ModelType::CYLINDER};
        // Returns a copy, so an edit that writes into its reference does not change the entry kept
        // in objects.
        const auto any = [&] { return objects[rng() % objects.size()]; };
        for (int i = 0; i < 25; ++i) objects.push_back(make_object(types[rng() % 4]));
        for (int edit = 0; edit < 120; ++edit) {
            ObjectRef o = any();
            // The five kinds of edit are equally likely, and the objects are compared after 120 of
            // them. An index that misses one kind of change would leave a parent with stale or
            // lacking dependents.
            switch (rng() % 5) {
                case 0: {
                    const int members = static_cast<int>(rng() % 5);
                    std::vector<ObjectRef> list{ObjectRef{}};
                    for (int m = 0; m < members; ++m) list.push_back(rng() % 8 == 0 ? ObjectRef{} : any());
                    set_object_definition(o, -2006, members, list.data());
                    break;
                }
                case 1:
                    // The position runs from 1 to 4 whatever the length of the list, so some calls
                    // reserve null positions before it. One value in three is a null, which takes
                    // a member out instead.
                    set_member(1 + static_cast<std::int32_t>(rng() % 4), o, rng() % 3 == 0 ? ObjectRef{} : any());
                    break;
                case 2:
                    o.aux = static_cast<std::int32_t>(rng() % 3);
                    shrink_members(o);
                    break;
                case 3: clear_definition(o); break;
                default:
                    // The slot goes to a new object of another serial.
                    unregister_object(&o);
                    // The reference has to go from the list before another object is drawn, or
                    // later edits would address an object that is no longer registered. This
                    // relies on o keeping its serial through the call above.
                    std::erase_if(objects, [&](const ObjectRef& r) { return r.serial == o.serial; });
                    objects.push_back(make_object(types[rng() % 4]));
                    break;
            }
        }
        for (const ModelType filter : {ModelType::ARC, ModelType::POINT, ModelType{0}})
            expect_walks_agree(objects, filter, round);
    }
}

// A few parents with hundreds of dependents each, given them in shuffled
// slot order and walked between the filings: the dependents of a parent
// filed out of order still come in slot order, each once, as a walk over
// the whole table finds them.
TEST_F(RegistryTest, ManyDependentsFiledOutOfOrderWalkInSlotOrder) {
    std::mt19937 rng(2718);
    init_load_model();
    std::vector<ObjectRef> parents;
    for (int i = 0; i < 3; ++i) parents.push_back(make_object(ModelType::PLANE));
    std::vector<ObjectRef> objects;
    const ModelType types[] = {ModelType::ARC, ModelType::LINE, ModelType::POINT};
    for (int i = 0; i < 900; ++i) objects.push_back(make_object(types[rng() % 3]));
    // Only this copy is shuffled. The definitions are made in its order, while the objects keep
    // slots in the order they were created.
    std::vector<ObjectRef> order = objects;
    std::shuffle(order.begin(), order.end(), rng);
    // The parents are compared along with the 900 objects, since these too are named as members
    // and have dependents of their own.
    std::vector<ObjectRef> every = parents;
    every.insert(every.end(), objects.begin(), objects.end());
    int filed = 0;
    for (const ObjectRef& o : order) {
        // Entry 0 is the placeholder, so three members follow. The two parents are drawn
        // separately and are the same one about a third of the time, which must not make the
        // object appear twice.
        const ObjectRef list[] = {ObjectRef{}, parents[rng() % 3], parents[rng() % 3], objects[rng() % 900]};
        set_object_definition(o, -2006, 3, list);
        // Walks after each 150 definitions, six times in all. Those made after a walk must still
        // be sorted in among the dependents it has already gone through.
        if (++filed % 150 == 0) expect_walks_agree(every, ModelType{0}, filed);
    }
    // Filed again under the parents they already had: nothing repeats.
    for (int i = 0; i < 200; ++i) set_member(1, order[static_cast<std::size_t>(i)], parents[0]);
    for (const ModelType filter : {ModelType::ARC, ModelType::POINT, ModelType{0}})
        expect_walks_agree(every, filter, filed);
}

// Growth leaves the new slots unwritten until an access reaches them: the
// walks still end as a walk up to the capacity ends, and an entry no
// access reached reads as a new empty entry.
TEST_F(RegistryTest, WalksOverAFarGrownRegistryAnswerAsOverAFullOne) {
    init_load_model();
    const ObjectRef plane = make_object(ModelType::PLANE);
    const ObjectRef line = make_object(ModelType::LINE);
    define(line, -2146, {plane});
    ASSERT_EQ(ensure_registry_capacity(400), 1);
    const std::int32_t capacity = registry_capacity();
    ASSERT_GE(capacity, 400);
    std::vector<std::int32_t> seen;
    std::int32_t cursor = 0;
    ObjectRef out;
    while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &out) != 0) seen.push_back(out.serial);
    EXPECT_EQ(seen.back(), line.serial);
    // The cursor ends one past the capacity, as if each slot had been visited, although the walk
    // had no objects left after the line.
    EXPECT_EQ(cursor, capacity + 1);
    set_object_edited(line, 1);
    set_value_valid(line, 1);
    invalidate_edited_objects();
    EXPECT_EQ(is_value_valid(line), 0);
    expect_walks_agree({plane, line}, ModelType{0}, 0);
    // The last slot has not been reached by anything so far. Reading it has to fill it in first,
    // or the checks below would see unwritten memory.
    const RegistryEntry* far = registry_entry(capacity);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->name.serial, 0);
    EXPECT_EQ(far->flags, FLAGS_NEW_ENTRY);
    EXPECT_EQ(far->members, nullptr);
    EXPECT_STREQ(far->name.name, "NULL_ENTITY");
    // A registration after the far read takes the next slot as before.
    const std::int32_t next_slot = registry_used() + 1;
    const ObjectRef third = make_object(ModelType::POINT);
    // Reading the last slot must not count it as used; otherwise this object would be placed
    // beyond the capacity or a new growth would start.
    EXPECT_EQ(third.registry_hint, next_slot);
    cursor = 0;
    seen.clear();
    while (next_object_of_type(ModelType::POINT, &cursor, &out) != 0) seen.push_back(out.serial);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{third.serial}));
}

// An identity given to a second slot while the first still holds it is
// found in the lowest slot that holds it once the first lets it go.
TEST_F(RegistryTest, AnIdentityHeldTwiceIsFoundInTheLowestSlotHoldingIt) {
    std::vector<ObjectRef> fill;
    // Six planes take slots 1 to 6, which puts the identity under test in slot 7 with lower slots
    // that can be freed.
    for (int i = 1; i <= 6; ++i) fill.push_back(make_object(ModelType::PLANE));
    ObjectRef first{1, 900, 0, 0, 0};
    register_object(&first, make_name_record(first, ModelType::LINE));
    while (registry_used() < registry_capacity()) fill.push_back(make_object(ModelType::PLANE));
    // Slot 2 is freed only after the table has been filled, because a freed slot is handed out
    // again only when no unused one is left.
    ObjectRef freed = fill[1];
    ASSERT_EQ(unregister_object(&freed), 1);
    ObjectRef second{1, 900, 0, 0, 0};
    register_object(&second, make_name_record(second, ModelType::LINE));
    ASSERT_LT(second.registry_hint, first.registry_hint) << "the freed low slot is reused";
    const ObjectRef bare{1, 900, 0, 0, 0};
    // Two slots, 2 and 7, now hold the same identity. Registering the second does not take the
    // look-up away from the first, which is why 7 is answered until it is unregistered.
    EXPECT_EQ(find_object_slot(bare), first.registry_hint) << "the indexed holder answers while it holds";
    ASSERT_EQ(unregister_object(&first), 1);
    EXPECT_EQ(find_object_slot(bare), second.registry_hint);
    ASSERT_EQ(unregister_object(&second), 1);
    EXPECT_EQ(find_object_slot(bare), -1);
}

// The count of line member edits moves with every change to what a LINE
// depends on (so a cache of line dependents is gathered again) and stays for
// edits of other objects.
TEST_F(RegistryTest, LineMemberEditsMoveOnlyWithWhatLinesDependOn) {
    const ObjectRef line = make_object(ModelType::LINE);
    const ObjectRef point = make_object(ModelType::POINT);
    const ObjectRef plane_a = make_object(ModelType::PLANE);
    const ObjectRef plane_b = make_object(ModelType::PLANE);
    // The cases run in this order and build on each other: the line needs its members before they
    // can be replaced and cleared, and the point is deleted last because two cases before it still
    // use it.
    const struct {
        const char* what;
        std::function<void()> edit;
        bool moves;
    } cases[] = {
        {"a line defined",
         [&] {
             define(line, -2146, {plane_a, plane_b});
         },
         true},
        {"a line member set", [&] { set_member(1, line, plane_b); }, true},
        {"a line member cleared", [&] { set_member(2, line, ObjectRef{}); }, true},
        {"a line's definition cleared", [&] { clear_definition(line); }, true},
        {"a point defined",
         [&] {
             define(point, -2006, {plane_a, plane_b});
         },
         false},
        {"a point member set", [&] { set_member(1, point, plane_b); }, false},
        {"a slot emptied", [&] { delete_object(point); }, true},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = line_member_edits();
        c.edit();
        // Checks whether the count moved and not by how much, so one edit may raise it by several
        // steps.
        EXPECT_EQ(line_member_edits() != before, c.moves) << c.what;
    }
}

// Clearing a flag everywhere clears it on every object however it was
// raised: one by one, everywhere at once, on a reused slot, or so often that
// the list of raised slots outgrows the registry.
TEST_F(RegistryTest, ClearingAFlagEverywhereLeavesItNowhere) {
    std::mt19937 rng(1215);
    std::vector<ObjectRef> objects;
    for (int i = 0; i < 40; ++i) objects.push_back(make_object(ModelType::PLANE));
    // Asks each object instead of stopping at a summary, so a flag left on a single one is enough
    // to fail the round.
    const auto none_busy = [&] {
        for (const ObjectRef& o : objects)
            if (is_object_busy(o) != 0) return false;
        return true;
    };
    for (int round = 0; round < 30; ++round) {
        // Picks the way the flags are raised: 0 raises them everywhere first, 2 adds a reused
        // slot, 3 makes 2000 single calls on 40 planes, and 1 has just the 15 calls the others but
        // 3 make as well.
        const unsigned how = rng() % 4;
        if (how == 0) set_all_busy(1);
        const int raised = how == 3 ? 2000 : 15;
        for (int i = 0; i < raised; ++i) {
            const ObjectRef o = objects[rng() % objects.size()];
            // About half of these calls lower the flag, so a slot can be raised, lowered and
            // raised again before everything is cleared.
            set_object_busy(o, static_cast<int>(rng() % 2));
        }
        if (how == 2) {
            const std::size_t k = rng() % objects.size();
            // The plane is deleted while its flag is up and the new plane is raised too, so the
            // flag has to be cleared both for the slot given up and for the one now in use.
            set_object_busy(objects[k], 1);
            delete_object(objects[k]);
            objects[k] = make_object(ModelType::PLANE);
            set_object_busy(objects[k], 1);
        }
        set_all_busy(0);
        ASSERT_TRUE(none_busy()) << "round " << round << " way " << how;
    }
}

}  // namespace
}  // namespace kv::test
