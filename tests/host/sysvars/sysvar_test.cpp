// System variables: types, read-only refusals, release and clock
// configuration, the change hook and the header exchange.
#include "ads_entities.h"
#include "ads_sysvars.h"
#include "host/session/session.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/setvar_log.h"
#include "host/sysvars/sysvar_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The variable table, clock, release and hooks are state shared by the whole program, so each case
// here starts from a known setting and gives the session's hooks back at its end. A hook that
// captures a case's local variables must be gone before another test sets or reads a variable.
class SysvarTest : public ::testing::Test {
protected:
    // Installing the session after the clearing would put its own hooks back over the empty ones.
    // The reset restores values but leaves validators and the change hook in place, which is why
    // the change hook is emptied separately and some cases below take out their validators by
    // hand.
    void SetUp() override {
        host::install_session();  // the session's own hooks first; cases replace them
        host::set_host_release("14.0");
        host::sysvars_reset();
        host::set_date_clock({});
        host::set_sysvar_change_hook({});
    }
    // The session's hooks and validators back for the tests that follow in
    // this program.
    void TearDown() override { host::install_session(); }
};

// A string answered by ads_getvar belongs to the caller, so it is copied first and then released
// with free. A null string reads as empty. Failed checks do not stop the helper; they are reported
// with the variable's name.
std::string get_string(const char* name) {
    resbuf rb{};
    EXPECT_EQ(ads_getvar(name, &rb), RTNORM) << name;
    EXPECT_EQ(rb.restype, RTSTR) << name;
    std::string s = rb.resval.rstring ? rb.resval.rstring : "";
    std::free(rb.resval.rstring);
    return s;
}

TEST_F(SysvarTest, ReadsEachTypeCaseInsensitively) {
    resbuf rb{};
    ASSERT_EQ(ads_getvar("lunits", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSHORT);
    EXPECT_EQ(rb.resval.rint, 2);
    ASSERT_EQ(ads_getvar("DimScale", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTREAL);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 1.0);
    // A direction comes back as a 3D point, while the limits below, which have no z, come back as
    // a 2D point.
    ASSERT_EQ(ads_getvar("UCSXDIR", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RT3DPOINT);
    EXPECT_DOUBLE_EQ(rb.resval.rpoint[0], 1.0);
    ASSERT_EQ(ads_getvar("LIMMAX", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTPOINT);
    EXPECT_EQ(get_string("CLAYER"), "0");
    EXPECT_EQ(ads_getvar("NOSUCHVAR", &rb), RTERROR);
    EXPECT_EQ(ads_getvar(nullptr, &rb), RTERROR);
}

TEST_F(SysvarTest, WrongTypeOrReadOnlyIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        resbuf value;
    };
    // One buffer for each mismatch of type, then one for each type of read-only variable.
    resbuf real_for_short{};
    real_for_short.restype = RTREAL;
    real_for_short.resval.rreal = 3.0;
    resbuf str_for_real{};
    str_for_real.restype = RTSTR;
    str_for_real.resval.rstring = const_cast<char*>("2");
    resbuf short_for_str{};
    short_for_str.restype = RTSHORT;
    short_for_str.resval.rint = 1;
    resbuf short_for_ro{};
    short_for_ro.restype = RTSHORT;
    short_for_ro.resval.rint = 0;
    resbuf str_for_ro{};
    str_for_ro.restype = RTSTR;
    str_for_ro.resval.rstring = const_cast<char*>("12");
    resbuf real_for_ro{};
    real_for_ro.restype = RTREAL;
    real_for_ro.resval.rreal = 1.0;
    // The first three rows offer a wrong type: 3.0 is refused for a short although it is a whole
    // number. For ACADVER, DATE and the other read-only rows the value has the fitting type, so
    // the refusal comes from the protection and not from a mismatch. The last row names no
    // variable.
    const Case cases[] = {
        {"LUNITS", real_for_short}, {"DIMSCALE", str_for_real}, {"DIMPOST", short_for_str},
        {"UNDOCTL", short_for_ro},  {"ACADVER", str_for_ro},    {"DATE", real_for_ro},
        {"VIEWSIZE", real_for_ro},  {"DIMSTYLE", str_for_ro},   {"NOSUCHVAR", short_for_ro},
    };
    for (const Case& c : cases) {
        auto before = host::sysvar_get(c.name);
        EXPECT_EQ(ads_setvar(c.name, &c.value), RTERROR) << c.name;
        auto after = host::sysvar_get(c.name);
        // The unknown name has no value to compare, before or after. DATE is left out because the
        // clock may move on between the two reads.
        if (before && std::string(c.name) != "DATE") {
            EXPECT_TRUE(*before == *after) << c.name;
        }
    }
    EXPECT_EQ(ads_setvar("LUNITS", nullptr), RTERROR);
}

TEST_F(SysvarTest, SetsConvertIntegersToRealsAndPointsTo3D) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = 3;
    ASSERT_EQ(ads_setvar("DIMSCALE", &rb), RTNORM);
    // A short is accepted for a real and stored as one, 3 becoming 3.0; the opposite direction is
    // refused in the case above.
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMSCALE"), 3.0);
    rb.restype = RTPOINT;
    rb.resval.rpoint[0] = 1;
    rb.resval.rpoint[1] = 2;
    // LIMMIN is a 2D variable, so this z must be dropped on the way in: the stored point reads 0
    // there, not 99.
    rb.resval.rpoint[2] = 99;
    ASSERT_EQ(ads_setvar("LIMMIN", &rb), RTNORM);
    EXPECT_EQ(host::sysvar_point("LIMMIN")[2], 0.0);
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<char*>("<>mm");
    ASSERT_EQ(ads_setvar("dimpost", &rb), RTNORM);
    EXPECT_EQ(get_string("DIMPOST"), "<>mm");
}

TEST_F(SysvarTest, ReleaseAndClockAreConfigurable) {
    EXPECT_EQ(get_string("ACADVER"), "14.0");
    for (const char* r : {"12", "13_c4", "13.0"}) {
        host::set_host_release(r);
        EXPECT_EQ(get_string("ACADVER"), r);
    }
    // The loop ended with "13.0", so the number is the part before the point.
    EXPECT_EQ(host::host_release_number(), 13);
    host::set_date_clock([] { return 2451545.25; });
    resbuf rb{};
    ASSERT_EQ(ads_getvar("DATE", &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 2451545.25);
    // An empty clock function means the system clock again.
    host::set_date_clock({});
    ASSERT_EQ(ads_getvar("DATE", &rb), RTNORM);
    EXPECT_GT(rb.resval.rreal, 2451545.0);  // the system clock is after 2000
}

TEST_F(SysvarTest, ChangeHookSeesOldValueOnlyOnRealChanges) {
    std::vector<std::string> seen;
    // The hook receives the value from before the set. CMDECHO starts at 1 and is set to 0, which
    // gives the text "CMDECHO=1". The list is a local variable, so the hook must not outlive this
    // case.
    host::set_sysvar_change_hook(
        [&](const std::string& n, const host::VarValue& old) { seen.push_back(n + "=" + std::to_string(old.i)); });
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = 0;
    ASSERT_EQ(ads_setvar("CMDECHO", &rb), RTNORM);
    ASSERT_EQ(ads_setvar("CMDECHO", &rb), RTNORM);            // same value: nothing to journal
    host::sysvar_put("OSMODE", host::VarValue::of_short(4));  // host-internal: not journaled
    // Three writes took place, but one entry is expected: the repeated 0 changed nothing, and
    // sysvar_put goes past the hook even though it stores a value.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "CMDECHO=1");
}

TEST_F(SysvarTest, ValidatorRefusesBadValues) {
    host::set_sysvar_validator("CLAYER", [](const host::VarValue& v) { return v.s == "0" || v.s == "WALLS"; });
    resbuf rb{};
    rb.restype = RTSTR;
    rb.resval.rstring = const_cast<char*>("NOPE");
    EXPECT_EQ(ads_setvar("CLAYER", &rb), RTERROR);
    rb.resval.rstring = const_cast<char*>("WALLS");
    EXPECT_EQ(ads_setvar("CLAYER", &rb), RTNORM);
    // An empty function removes the validator, which a reset of the variables would leave in
    // force.
    host::set_sysvar_validator("CLAYER", {});
}

TEST_F(SysvarTest, HeaderRoundTripKeepsUnchangedTextAndWritesChanges) {
    using host::HeaderTag;
    // A comma is accepted as the decimal sign, so "2,5" reads as 2.5.
    host::sysvar_load_header_var("$DIMSCALE", {{40, "2,5"}});
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMSCALE"), 2.5);
    // Unchanged: the text comes back exactly as read.
    auto same = host::sysvar_header_tags("$DIMSCALE", {{40, "2,5"}});
    // The old tags are passed in so that their text can be handed back when it still stands for
    // the current value. Formatting the number anew would give a point in place of the comma and
    // alter a header nobody had changed.
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].value, "2,5");
    host::sysvar_put("DIMSCALE", host::VarValue::of_real(0.1));
    auto changed = host::sysvar_header_tags("$DIMSCALE", {{40, "2,5"}});
    ASSERT_EQ(changed.size(), 1u);
    // Once the value differs, the text is made from the number, in a short form without rounding
    // digits: 0.1 stays "0.1".
    EXPECT_EQ(changed[0].value, "0.1");

    // A point is spread over three tags, with x under 10, y under 20 and z under 30.
    host::sysvar_load_header_var("$EXTMIN", {{10, "1"}, {20, "2"}, {30, "3"}});
    EXPECT_EQ(host::sysvar_point("EXTMIN")[2], 3.0);
    // An unknown header variable is kept and typed from its group code.
    host::sysvar_load_header_var("$PELLIPSE", {{70, "1"}});
    // Group code 70 gives the new variable the type short.
    EXPECT_EQ(host::sysvar_short("PELLIPSE"), 1);
    EXPECT_TRUE(host::sysvar_in_header("PELLIPSE"));
    // A malformed value leaves the default alone.
    host::sysvar_load_header_var("$LUNITS", {{70, "x"}});
    EXPECT_EQ(host::sysvar_short("LUNITS"), 2);
    // The file's version is not the host release.
    host::sysvar_load_header_var("$ACADVER", {{1, "AC1009"}});
    EXPECT_EQ(host::sysvar_string("ACADVER"), "14.0");
}

}  // namespace

TEST_F(SysvarTest, SetvarLogNamesEverySetSentRefusedOrNot) {
    host::clear_setvar_log();
    resbuf one{};
    one.restype = RTSHORT;
    one.resval.rint = 1;
    EXPECT_EQ(ads_setvar("cmdecho", &one), RTNORM);
    EXPECT_EQ(ads_setvar("UNDOCTL", &one), RTERROR);  // read-only: still a set that was sent
    // Names are logged as the caller spelled them, oldest first, so "cmdecho" stays in small
    // letters here.
    EXPECT_EQ(host::setvar_log(), (std::deque<std::string>{"cmdecho", "UNDOCTL"}));
    // The log already holds two names, and this adds five more than it can keep. The oldest fall
    // out at the front, so the size stays at the limit and the first name left is the "CMDECHO" of
    // this loop, not the earlier "cmdecho".
    for (std::size_t i = 0; i < host::kSetvarLogLimit + 5; ++i) ads_setvar("CMDECHO", &one);
    EXPECT_EQ(host::setvar_log().size(), host::kSetvarLogLimit);
    EXPECT_EQ(host::setvar_log().front(), "CMDECHO");
    host::clear_setvar_log();
    EXPECT_TRUE(host::setvar_log().empty());
}

// A variable is found under any spelling of its name: the short names
// every program uses, a name too long to be folded in place, a variable
// defined or read from a header after the table was seeded, and after a
// reset, which forgets the variables defined since.
TEST_F(SysvarTest, FindsEveryVariableUnderAnySpellingBeforeAndAfterAReset) {
    const std::string long_name = "KV_A_VARIABLE_WHOSE_NAME_IS_LONGER_THAN_MOST";
    std::string long_mixed = long_name;
    // Lowering the letters at even positions gives a mixed spelling that starts "kV_A_VaRiAbLe".
    // The variable is defined under this one and looked up under the plain one.
    for (std::size_t i = 0; i < long_mixed.size(); i += 2)
        long_mixed[i] = static_cast<char>(std::tolower(long_mixed[i]));
    host::sysvar_define("Kv_Defined", host::VarValue::of_short(7), false, false);
    host::sysvar_define(long_mixed, host::VarValue::of_string("long"), false, false);
    // The leading dollar sign is not part of the variable's name, and group code 40 makes the
    // value a real.
    host::sysvar_load_header_var("$kvheaderonly", {{40, "2.5"}});
    struct Case {
        std::string name;
        std::string same_as;  // the spelling the value is compared with
    };
    const Case cases[] = {
        {"dimclrd", "DIMCLRD"},       {"DimAsz", "DIMASZ"},    {"dimblk1", "DIMBLK1"},           {"clayer", "CLAYER"},
        {"kv_defined", "KV_DEFINED"}, {long_name, long_mixed}, {"KVHEADERONLY", "kvHeaderOnly"}, {"date", "DATE"},
    };
    for (const Case& c : cases) {
        const auto a = host::sysvar_get(c.name);
        const auto b = host::sysvar_get(c.same_as);
        ASSERT_TRUE(a.has_value()) << c.name;
        ASSERT_TRUE(b.has_value()) << c.same_as;
        EXPECT_EQ(a->type, b->type) << c.name;
        // Two reads of the date may fall at different moments, so its type is compared but not its
        // value.
        if (c.name != "date") EXPECT_TRUE(*a == *b) << c.name;
        EXPECT_TRUE(host::sysvar_exists(c.name)) << c.name;
    }
    EXPECT_EQ(host::sysvar_short("KV_DEFINED", 0), 7);
    EXPECT_EQ(host::sysvar_string(long_name), "long");
    EXPECT_DOUBLE_EQ(host::sysvar_real("kvheaderonly", 0.0), 2.5);

    // A set under one spelling is read under another and counted once.
    const std::uint64_t before = host::sysvar_set_count();
    ASSERT_EQ(host::sysvar_set("dimclrd", host::VarValue::of_short(3)), host::SetResult::Ok);
    EXPECT_EQ(host::sysvar_short("DIMCLRD", 0), 3);
    EXPECT_EQ(host::sysvar_set_count(), before + 1);
    EXPECT_EQ(host::sysvar_last_set("DimClrD"), before + 1);
    EXPECT_EQ(host::sysvar_set("nosuchvariable", host::VarValue::of_short(1)), host::SetResult::Unknown);

    // Providers and access hooks are found under any spelling too.
    int reads = 0;
    // A write adds 100 and a read adds 1, so the sum shows both kinds at once: one of each makes
    // 101.
    host::set_sysvar_access_hook("kv_defined", [&](bool write) { reads += write ? 100 : 1; });
    host::set_sysvar_provider("Kv_Defined", [] { return host::VarValue::of_short(9); });
    // While a provider is installed its 9 hides the stored 7.
    EXPECT_EQ(host::sysvar_short("KV_DEFINED", 0), 9);
    // The set is accepted under the provider and stores 8, which does not show until the provider
    // is removed below.
    EXPECT_EQ(host::sysvar_set("KV_DEFINED", host::VarValue::of_short(8)), host::SetResult::Ok);
    EXPECT_EQ(reads, 101);
    host::set_sysvar_access_hook("KV_DEFINED", {});
    host::set_sysvar_provider("KV_DEFINED", {});
    EXPECT_EQ(host::sysvar_short("kv_defined", 0), 8);
    // The read just above came after the hook was taken out, so the sum has not moved.
    EXPECT_EQ(reads, 101);
    // A validator set after the variable was last set is asked all the same.
    host::set_sysvar_validator("kv_DEFINED", [](const host::VarValue& v) { return v.i < 10; });
    // The limit of 10 refuses 12 and accepts 5; with the validator removed, the same 12 goes
    // through.
    EXPECT_EQ(host::sysvar_set("KV_DEFINED", host::VarValue::of_short(12)), host::SetResult::Invalid);
    EXPECT_EQ(host::sysvar_set("KV_DEFINED", host::VarValue::of_short(5)), host::SetResult::Ok);
    host::set_sysvar_validator("KV_DEFINED", {});
    EXPECT_EQ(host::sysvar_set("KV_DEFINED", host::VarValue::of_short(12)), host::SetResult::Ok);

    host::sysvars_reset();
    EXPECT_FALSE(host::sysvar_exists("kv_defined"));
    EXPECT_FALSE(host::sysvar_exists(long_name));
    EXPECT_FALSE(host::sysvar_get("KVHEADERONLY").has_value());
    // The fallback is -1, so an answer of 0 proves that the variable exists and holds its default
    // again, and not that it was missing.
    EXPECT_EQ(host::sysvar_short("dimclrd", -1), 0);
    // A name dropped by the reset can be defined again and starts with the new value, not the old
    // 5 or 12.
    host::sysvar_define("kv_defined", host::VarValue::of_short(1), false, false);
    EXPECT_EQ(host::sysvar_short("KV_DEFINED", 0), 1);
}

// A slot reads what a read by name reads: the value set since, a provider
// and an access hook, a variable defined after the slot was made, and the
// table's values again after a reset dropped the variables it had found.
TEST_F(SysvarTest, SlotReadsWhatTheNameReadsAcrossSetsHooksAndResets) {
    // A slot is made from a name in any spelling and may name a variable that does not exist yet,
    // as the second one does. Reading it then gives no value instead of an error, and a later
    // definition is picked up.
    host::SysvarSlot dimclrd("dimClrD");
    host::SysvarSlot later("Kv_Later");
    host::SysvarSlot date("date");
    // Compares a read by slot with one by name. The assertion leaves this lambda alone, not the
    // test, when just one of the two has a value; two missing values count as equal.
    const auto same = [](host::SysvarSlot& slot, const char* name) {
        const auto by_slot = host::sysvar_get(slot);
        const auto by_name = host::sysvar_get(name);
        ASSERT_EQ(by_slot.has_value(), by_name.has_value()) << name;
        if (by_slot) EXPECT_TRUE(*by_slot == *by_name) << name;
    };
    same(dimclrd, "DIMCLRD");
    EXPECT_FALSE(host::sysvar_get(later).has_value());
    ASSERT_TRUE(host::sysvar_get(date).has_value());
    EXPECT_EQ(host::sysvar_get(date)->type, host::VarType::Real);

    ASSERT_EQ(host::sysvar_set("DIMCLRD", host::VarValue::of_short(5)), host::SetResult::Ok);
    same(dimclrd, "DIMCLRD");
    EXPECT_EQ(host::sysvar_get(dimclrd)->i, 5);
    host::sysvar_define("KV_LATER", host::VarValue::of_short(4), false, false);
    EXPECT_EQ(host::sysvar_get(later)->i, 4);

    int reads = 0;
    host::set_sysvar_access_hook("DIMCLRD", [&](bool) { ++reads; });
    host::set_sysvar_provider("KV_LATER", [] { return host::VarValue::of_short(9); });
    EXPECT_EQ(host::sysvar_get(dimclrd)->i, 5);
    // One slot read ran the hook once. A slot that kept its value and skipped the hook would leave
    // this at 0.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(host::sysvar_get(later)->i, 9);
    host::set_sysvar_access_hook("DIMCLRD", {});
    host::set_sysvar_provider("KV_LATER", {});

    // The reset drops KV_LATER while its slot still exists, so what the slot had found must not be
    // used again. It has to read as missing until the name is defined once more.
    host::sysvars_reset();
    same(dimclrd, "DIMCLRD");
    EXPECT_EQ(host::sysvar_get(dimclrd)->i, 0);
    EXPECT_FALSE(host::sysvar_get(later).has_value());
    host::sysvar_define("kv_later", host::VarValue::of_short(2), false, false);
    EXPECT_EQ(host::sysvar_get(later)->i, 2);
    ASSERT_EQ(host::sysvar_set("dimclrd", host::VarValue::of_short(7)), host::SetResult::Ok);
    EXPECT_EQ(host::sysvar_get(dimclrd)->i, 7);
}

// A set through a slot answers and journals as a set by name: refusals,
// conversions, validators, the change hook with the old value, the set
// count; and a value read without a copy follows the sets.
TEST_F(SysvarTest, SlotSetsAndPeeksAnswerAsByName) {
    std::vector<std::pair<std::string, std::string>> changes;
    // Old values are noted as text for reals and as an empty string for other types, so the number
    // of entries is checked for every row but the text for DIMASZ alone, at the end.
    host::set_sysvar_change_hook([&](const std::string& name, const host::VarValue& old) {
        changes.emplace_back(name, old.type == host::VarType::Real ? host::format_real(old.r) : "");
    });
    host::set_sysvar_validator("CLAYER", [](const host::VarValue& v) { return v.s != "NOPE"; });
    struct Case {
        const char* name;
        host::VarValue value;
        bool force;
        host::SetResult want;
    };
    // DIMSTYLE appears twice: force lifts the read-only refusal and nothing else changes between
    // the rows. The first row turns an integer 3 into 3.0, while the last one repeats a value
    // already held, which must succeed without calling the change hook.
    const Case cases[] = {
        {"dimAsz", host::VarValue::of_short(3), false, host::SetResult::Ok},  // an integer for a real
        {"DIMASZ", host::VarValue::of_string("x"), false, host::SetResult::WrongType},
        {"DIMSTYLE", host::VarValue::of_string("OTHER"), false, host::SetResult::ReadOnly},
        {"DIMSTYLE", host::VarValue::of_string("OTHER"), true, host::SetResult::Ok},
        {"CLAYER", host::VarValue::of_string("NOPE"), false, host::SetResult::Invalid},
        {"KV_NONE", host::VarValue::of_short(1), false, host::SetResult::Unknown},
        {"DIMASZ", host::VarValue::of_real(3.0), false, host::SetResult::Ok},  // the same value again
    };
    for (const Case& c : cases) {
        // The reset gives each row the defaults but keeps the validator and change hook set above,
        // on which the CLAYER row and the count of changes depend.
        host::sysvars_reset();
        host::SysvarSlot slot(c.name);
        // This picks the last row alone: the first is spelled "dimAsz" and the second carries a
        // string. Storing 3.0 beforehand makes that row's set a repeat of the held value.
        if (std::string(c.name) == "DIMASZ" && c.value.type == host::VarType::Real)
            ASSERT_EQ(host::sysvar_set(slot, host::VarValue::of_real(3.0)), host::SetResult::Ok);
        const auto before = host::sysvar_get(c.name);
        const std::uint64_t count = host::sysvar_set_count();
        // The preparing set above is itself a change from 0.18 to 3.0, so its entry has to go
        // before the real set is made.
        changes.clear();
        EXPECT_EQ(host::sysvar_set(slot, c.value, c.force), c.want) << c.name;
        const auto by_slot = host::sysvar_get(slot);
        // Peeking gives a pointer to the value instead of a copy, and null where a read by slot
        // has no value, as for KV_NONE.
        const host::VarValue* peeked = host::sysvar_peek(slot);
        ASSERT_EQ(peeked != nullptr, by_slot.has_value()) << c.name;
        if (peeked != nullptr) EXPECT_TRUE(*peeked == *by_slot) << c.name;
        if (c.want != host::SetResult::Ok) {
            EXPECT_TRUE(changes.empty()) << c.name;
            if (before) EXPECT_TRUE(*before == *by_slot) << c.name;
            // Leaving here also protects the comparison below, which reads the earlier value
            // without checking that there was one.
            continue;
        }
        // A successful set is counted even when it stores what was already there, so the count
        // must have risen in the last row too.
        EXPECT_GT(host::sysvar_last_set(c.name), count) << c.name;
        EXPECT_EQ(host::sysvar_last_set(c.name), host::sysvar_set_count()) << c.name;
        const bool changed = !(*before == *by_slot);
        EXPECT_EQ(changes.size(), changed ? 1u : 0u) << c.name;
    }
    host::sysvars_reset();
    host::SysvarSlot asz("DIMASZ");
    ASSERT_EQ(host::sysvar_set(asz, host::VarValue::of_real(0.5)), host::SetResult::Ok);
    // The last row left the list empty and the reset does not report to the hook, so this one
    // entry comes from the set through the slot. It carries the table's spelling of the name and
    // the default 0.18 as the old value.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), std::make_pair(std::string("DIMASZ"), std::string("0.18")));
    EXPECT_DOUBLE_EQ(host::sysvar_peek(asz)->r, 0.5);
    ASSERT_EQ(host::sysvar_set("dimasz", host::VarValue::of_real(0.25)), host::SetResult::Ok);
    EXPECT_DOUBLE_EQ(host::sysvar_peek(asz)->r, 0.25);
    host::set_sysvar_provider("DIMASZ", [] { return host::VarValue::of_real(7.0); });
    // A peek has to honour a provider as well, although it gives out a pointer.
    EXPECT_DOUBLE_EQ(host::sysvar_peek(asz)->r, 7.0);
    host::set_sysvar_provider("DIMASZ", {});
}

// A slot read once reads again what the variable holds after each kind of
// change in between: a set, a provider or an access hook added or taken
// away, the variable defined anew, the variables reset.
TEST_F(SysvarTest, SlotReadAgainFollowsEveryChangeSinceTheLastRead) {
    // One slot serves for the whole sequence, since a slot made afresh for each step would have
    // nothing outdated to get wrong.
    host::SysvarSlot slot("dimtxt");
    int hook_runs = 0;
    struct Step {
        const char* what;
        std::function<void()> change;
        int hook_runs_after;  // counted over two reads
    };
    // The steps build on one another and their order matters: each "gone" step undoes the one
    // before it. The hook count is not set back between steps, so the 2 reached with the access
    // hook stays to the end. Defining the variable anew changes its type from real to string.
    const Step steps[] = {
        {"read twice", [] {}, 0},
        {"set by name", [] { host::sysvar_set("DIMTXT", host::VarValue::of_real(0.5)); }, 0},
        {"set by slot", [&slot] { host::sysvar_set(slot, host::VarValue::of_real(0.75)); }, 0},
        {"provider", [] { host::set_sysvar_provider("DIMTXT", [] { return host::VarValue::of_real(2.5); }); }, 0},
        {"provider gone", [] { host::set_sysvar_provider("DIMTXT", {}); }, 0},
        {"access hook", [&hook_runs] { host::set_sysvar_access_hook("DimTxt", [&hook_runs](bool) { ++hook_runs; }); },
         2},
        {"access hook gone", [] { host::set_sysvar_access_hook("DIMTXT", {}); }, 2},
        {"defined anew", [] { host::sysvar_define("DIMTXT", host::VarValue::of_string("big"), false, true); }, 2},
        {"reset", [] { host::sysvars_reset(); }, 2},
    };
    for (const Step& step : steps) {
        step.change();
        // The first read must notice the change; the second, with nothing changed in between, must
        // still give the same value and still run an access hook if there is one.
        for (int read = 0; read < 2; ++read) {
            const host::VarValue* peeked = host::sysvar_peek(slot);
            // Taken after the slot's read and put back after the read by name, so two rounds with
            // the hook installed add 2 and not 4.
            const int runs = hook_runs;
            const auto by_name = host::sysvar_get("DIMTXT");
            // The read by name runs the hook too: count the slot's reads only.
            hook_runs = runs;
            ASSERT_TRUE(by_name.has_value()) << step.what;
            ASSERT_NE(peeked, nullptr) << step.what;
            EXPECT_TRUE(*peeked == *by_name) << step.what;
        }
        EXPECT_EQ(hook_runs, step.hook_runs_after) << step.what;
    }
    // After the reset the slot is back from the string "big" to the default real.
    EXPECT_DOUBLE_EQ(host::sysvar_peek(slot)->r, 0.18);
}

// A slot read plain and then given the value the variable holds answers
// as a set by name: the read-only refusal without force, a validator and
// an access hook added since the read, the set count either way.
TEST_F(SysvarTest, SetOfTheHeldValueAfterAPlainReadAnswersAsByName) {
    int writes = 0;
    // The name is read through a slot, then since_read makes its change, then the value just read
    // is set again. The writes are those the access hook saw.
    struct Case {
        const char* what;
        const char* name;
        std::function<void()> since_read;
        bool force;
        host::SetResult want;
        int writes_after;
    };
    // Since the value offered is the one already held, a set could seem to need no work. These
    // rows name what must still happen: a validator may refuse it, protection still applies unless
    // forced, and an access hook is told of the write.
    const Case cases[] = {
        {"nothing", "DIMASZ", [] {}, false, host::SetResult::Ok, 0},
        {"validator before the read", "CLAYER", [] {}, false, host::SetResult::Invalid, 0},
        {"read-only", "DIMSTYLE", [] {}, false, host::SetResult::ReadOnly, 0},
        {"read-only forced", "DIMSTYLE", [] {}, true, host::SetResult::Ok, 0},
        {"validator", "DIMASZ",
         [] { host::set_sysvar_validator("DIMASZ", [](const host::VarValue&) { return false; }); }, false,
         host::SetResult::Invalid, 0},
        {"access hook", "DIMASZ",
         [&writes] { host::set_sysvar_access_hook("DIMASZ", [&writes](bool write) { writes += write ? 1 : 0; }); },
         false, host::SetResult::Ok, 1},
        {"defined read-only", "DIMASZ",
         [] { host::sysvar_define("DIMASZ", host::VarValue::of_real(0.18), true, true); }, false,
         host::SetResult::ReadOnly, 0},
    };
    for (const Case& c : cases) {
        host::sysvars_reset();
        // A validator or hook left by an earlier row would decide this one too, and the reset does
        // not take validators out.
        host::set_sysvar_validator("DIMASZ", {});
        host::set_sysvar_access_hook("DIMASZ", {});
        writes = 0;
        // The current layer's validator refuses every value from before the read.
        host::set_sysvar_validator("CLAYER", [](const host::VarValue&) { return false; });
        host::SysvarSlot slot(c.name);
        const host::VarValue* read = host::sysvar_peek(slot);
        ASSERT_NE(read, nullptr) << c.what;
        // A copy is needed because the pointer leads to the variable's own value, and the next
        // step may define that variable anew.
        const host::VarValue held = *read;
        c.since_read();
        // Counted after the change was made, so that the difference below belongs to the set
        // through the slot.
        const std::uint64_t count = host::sysvar_set_count();
        EXPECT_EQ(host::sysvar_set(slot, held, c.force), c.want) << c.what;
        EXPECT_EQ(writes, c.writes_after) << c.what;
        const bool counted = c.want == host::SetResult::Ok;
        // An accepted set adds one although the value stays the same; a refused one adds nothing.
        EXPECT_EQ(host::sysvar_set_count(), count + (counted ? 1 : 0)) << c.what;
        if (counted) EXPECT_EQ(host::sysvar_last_set(c.name), host::sysvar_set_count()) << c.what;
    }
    // The access hook refers to the local counter, so it must be gone before the case ends. The
    // validator for CLAYER is left to TearDown.
    host::set_sysvar_validator("DIMASZ", {});
    host::set_sysvar_access_hook("DIMASZ", {});
}
