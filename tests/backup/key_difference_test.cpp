// A restore as a difference, applied to the registry of the test prefix: what
// it writes, what it leaves, and what it reports when a call fails or lies.

#include "backup/key/game_key.h"
#include "backup/key/key_difference.h"
#include "tests/backup/key_state.h"
#include "tests/backup/lying_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::backup {
namespace {

using namespace testing;
using vorlane::testing::LyingRegistry;

// Drives a restore through its stages: a start state is put into the registry and read, a
// difference to the target is worked out, apply carries it out, and a second read decides whether
// the target was reached. States are written by hand as plain maps and turned into trees, so
// expectations don't lean on the code under test. Faults come from a LyingRegistry, made after the
// start state is in place and counting calls from 1. Two modes run throughout: an import, which
// adds and changes, and a full restore, which also removes what the target lacks.
std::wstring full(const std::wstring& below_user) { return L"HKEY_CURRENT_USER\\" + below_user; }

// Copies the list into standard strings, so that one comparison checks content and order together
// and a mismatch prints readably.
std::vector<std::wstring> texts(const HeapVector<HeapText>& list) {
    std::vector<std::wstring> result;
    for (const HeapText& text : list)
        result.push_back(text.get());
    return result;
}

// Builds a read result in memory, with no registry call. The read counts as present even for an
// empty state, and its error stays at its default; a test that needs an absent key uses TreeRead{}
// instead.
TreeRead read_state(const State& state) {
    TreeRead read;
    read.present = true;
    read.tree = tree_of(state);
    return read;
}

// The base class clears the game's key only around a whole test. Tests that loop over many cases
// call start_from at the head of each turn to get a clean start.
class KeyDifferenceTest : public GameKeyTest {
  protected:
    // The registry holds `state` (nothing where it is empty), read as the
    // program reads it.
    TreeRead start_from(const State& state) {
        // put only adds and overwrites, so without this delete the values of the previous case
        // would leak into the next. The result is ignored because the key may well not be there.
        RegDeleteTreeW(HKEY_CURRENT_USER, kGame.c_str());
        EXPECT_TRUE(put(state));
        TreeRead read = read_tree(kGameKey);
        // Holds for an empty state too: a key that is not there is read as success, not as an
        // error. The case "no key yet" depends on it.
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_SUCCESS));
        return read;
    }
};

// The bindings test sets these against counting(40, 8); the two must differ, or its row "other
// bytes" would expect a change where there is none.
const Bytes kBindings = counting(40, 7);

// What a difference holds: the keys it creates and removes, in order, and
// how many values it sets and removes.
struct Shape {
    // Full paths with the HKEY_CURRENT_USER prefix, compared in order: a parent has to come before
    // its subkeys here, and after them in key_removes.
    std::vector<std::wstring> creates;
    // Counts alone; which values they were is settled by comparing the registry afterwards. Values
    // that go along with a removed key are not counted: removing A, B and C with x and y inside
    // them gives removes 0 and three key_removes.
    std::size_t sets, removes;
    std::vector<std::wstring> key_removes;
};

// Takes each case through difference, apply and a fresh read. The expected state is written out in
// full, so a stray change anywhere below the game's key fails the case, not just a missing one.
TEST_F(KeyDifferenceTest, AppliedDifferencesReachTheTargetAndChangeNothingElse) {
    const std::wstring a = kGame + L"\\A", b = a + L"\\B", c = b + L"\\C";
    const KeyValues none;
    const struct {
        const char* what;
        // True also removes values and keys the target lacks; false is an import and keeps them.
        // The pair "a value removed, full" and "a value the target lacks, import: kept" has the
        // same current and target, and differs in this flag and its results.
        bool full;
        State current;
        State target; // empty: no key at all
        Shape shape;
        // Not always the target: an import keeps extras, and a target that differs only in case
        // leaves the old spelling, so Foo stays Foo where the target says FOO. The comparison is
        // by exact spelling.
        State after;
    } cases[] = {
        {"a value added, import",
         false,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}},
         {{}, 1, 0, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}}},
        {"a value added, full",
         true,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}},
         {{}, 1, 0, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}}},
        {"a value changed",
         true,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"s", {REG_SZ, sz(L"same")}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(5)}}, {L"s", {REG_SZ, sz(L"same")}}}}},
         {{}, 1, 0, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(5)}}, {L"s", {REG_SZ, sz(L"same")}}}}}},
        {"a value's type changed, its bytes not",
         false,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{kGame, {{L"a", {REG_BINARY, dword(1)}}}}},
         {{}, 1, 0, {}},
         {{kGame, {{L"a", {REG_BINARY, dword(1)}}}}}},
        {"a value removed, full",
         true,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{}, 0, 1, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}}},
        {"a value the target lacks, import: kept",
         false,
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{}, 0, 0, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}}}},
        {"names that differ in case alone: no difference, left as they are",
         true,
         {{kGame, {{L"Foo", {REG_DWORD, dword(1)}}, {L"", {REG_SZ, sz(L"root")}}}},
          {kSettings, {{L"Opt", {REG_BINARY, kBindings}}}}},
         {{kGame, {{L"FOO", {REG_DWORD, dword(1)}}, {L"", {REG_SZ, sz(L"root")}}}},
          {kGame + L"\\SETTINGS", {{L"oPT", {REG_BINARY, kBindings}}}}},
         {{}, 0, 0, {}},
         {{kGame, {{L"Foo", {REG_DWORD, dword(1)}}, {L"", {REG_SZ, sz(L"root")}}}},
          {kSettings, {{L"Opt", {REG_BINARY, kBindings}}}}}},
        {"a default value set",
         false,
         {{kGame, none}},
         {{kGame, {{L"", {REG_SZ, sz(L"root")}}}}},
         {{}, 1, 0, {}},
         {{kGame, {{L"", {REG_SZ, sz(L"root")}}}}}},
        {"a default value removed",
         true,
         {{kGame, {{L"", {REG_SZ, sz(L"root")}}, {L"a", {REG_DWORD, dword(1)}}}}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}},
         {{}, 0, 1, {}},
         {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}}},
        {"an empty subkey created",
         false,
         {{kGame, none}},
         {{kGame, none}, {a, none}},
         {{full(a)}, 0, 0, {}},
         {{kGame, none}, {a, none}}},
        {"an empty subkey removed",
         true,
         {{kGame, none}, {a, none}},
         {{kGame, none}},
         {{}, 0, 0, {full(a)}},
         {{kGame, none}}},
        {"nested subkeys created, parents first",
         false,
         {{kGame, none}},
         {{kGame, none},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none},
          {c, {{L"y", {REG_SZ, sz(L"y")}}}}},
         {{full(a), full(b), full(c)}, 2, 0, {}},
         {{kGame, none},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none},
          {c, {{L"y", {REG_SZ, sz(L"y")}}}}}},
        {"nested subkeys removed, each after its subkeys",
         true,
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none},
          {c, {{L"y", {REG_SZ, sz(L"y")}}}}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}},
         {{}, 0, 0, {full(c), full(b), full(a)}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}}},
        {"subkeys the target lacks, import: kept",
         false,
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}},
         {{}, 0, 0, {}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none}}},
        {"no target, full: the game's key goes, last",
         true,
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}},
          {a, {{L"x", {REG_DWORD, dword(1)}}}},
          {b, none}},
         {},
         {{}, 0, 0, {full(b), full(a), full(kGame)}},
         {}},
        {"no target, import: nothing to do",
         false,
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}, {a, none}},
         {},
         {{}, 0, 0, {}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}, {a, none}}},
        {"no key yet",
         true,
         {},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}, {a, none}},
         {{full(kGame), full(a)}, 1, 0, {}},
         {{kGame, {{L"k", {REG_DWORD, dword(1)}}}}, {a, none}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty tree alone does not say what is wanted, so presence is passed beside it.
        // Without a target, a full restore removes the game's key itself and an import does
        // nothing.
        const bool present = !c.target.empty();
        const RegistryTree target = tree_of(c.target);
        const TreeRead before = start_from(c.current);
        const Difference d = difference(before, target, present, c.full);
        EXPECT_EQ(texts(d.create_keys), c.shape.creates);
        EXPECT_EQ(d.set.size(), c.shape.sets);
        EXPECT_EQ(d.remove.size(), c.shape.removes);
        EXPECT_EQ(texts(d.remove_keys), c.shape.key_removes);
        // The two answers must agree before anything is written. With b missing, d holds one set
        // and reached is false; where an import merely keeps an extra b, d is empty and reached is
        // already true.
        EXPECT_EQ(reached(before, target, present, c.full), d.empty());

        const Applied applied = apply(d, false);
        EXPECT_EQ(applied.error, static_cast<DWORD>(ERROR_SUCCESS));
        // Read with the test's own Win32 calls, so a mistake shared by the program's reading and
        // writing can't hide itself. The program's own read follows as a separate check.
        EXPECT_EQ(registry_state(kGame), c.after);
        const TreeRead after = read_tree(kGameKey);
        EXPECT_TRUE(reached(after, target, present, c.full));
        // A restore applied once leaves nothing for a second one, even where the registry still
        // differs from the target by kept extras or by case.
        EXPECT_TRUE(difference(after, target, present, c.full).empty());
    }
}

// Whether the restore changes the key bindings: the REG_BINARY value opt of
// the game's Settings key, before and after.
TEST_F(KeyDifferenceTest, TellsWhetherTheBindingsChange) {
    const Bytes other = counting(40, 8);
    const KeyValues with_bindings = {{L"opt", {REG_BINARY, kBindings}}};
    const struct {
        const char* what;
        State current, target; // empty target: none at all
        // What opt_changes should be in each mode. They part where the target has no opt: an
        // import leaves the key's opt alone (false), a full restore removes it (true).
        bool import_changes, full_changes;
    } cases[] = {
        {"the same bytes",
         {{kSettings, with_bindings}},
         {{kSettings, with_bindings}},
         false,
         false},
        {"other bytes",
         {{kSettings, with_bindings}},
         {{kSettings, {{L"opt", {REG_BINARY, other}}}}},
         true,
         true},
        {"only the key has them (an import leaves them)",
         {{kSettings, with_bindings}},
         {{kSettings, {}}},
         false,
         true},
        {"only the target has them", {{kSettings, {}}}, {{kSettings, with_bindings}}, true, true},
        {"neither has them",
         {{kSettings, {}}},
         {{kSettings, {{L"x", {REG_DWORD, dword(1)}}}}},
         false,
         false},
        {"the target's opt is no REG_BINARY",
         {{kSettings, with_bindings}},
         {{kSettings, {{L"opt", {REG_DWORD, dword(1)}}}}},
         true,
         true},
        {"an opt of another key",
         {{kSettings, with_bindings}, {kGame + L"\\Other", with_bindings}},
         {{kSettings, with_bindings}, {kGame + L"\\Other", {{L"opt", {REG_BINARY, other}}}}},
         false,
         false},
        {"names in other case",
         {{kSettings, with_bindings}},
         {{kGame + L"\\SETTINGS", {{L"OPT", {REG_BINARY, kBindings}}}}},
         false,
         false},
        {"no target", {{kSettings, with_bindings}}, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies, because the lines below insert into the maps and the cases are const.
        State current = c.current, target = c.target;
        // Indexing inserts the game's key with no values, so the tree starts at its root and not
        // at Settings. The rows can then name only the keys they are about.
        current[kGame];
        // An empty target must stay empty, as that is how a row says there is none; adding the key
        // would turn "no target" into an empty one.
        if (!target.empty()) target[kGame];
        // Runs in memory alone, nothing is applied. Within the loop the flag hides the function
        // full().
        for (bool full : {false, true})
            EXPECT_EQ(
                difference(read_state(current), tree_of(target), !target.empty(), full).opt_changes,
                full ? c.full_changes : c.import_changes)
                << (full ? "full" : "import");
    }
}

// An import is satisfied when everything in the target is there, whatever else is; a full restore
// wants the target and nothing more.
TEST_F(KeyDifferenceTest, ReachedIsTheWholeTargetOrAllOfIt) {
    const State target = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}, {kSettings, {}}};
    const State more = {{kGame, {{L"a", {REG_DWORD, dword(1)}}, {L"b", {REG_DWORD, dword(2)}}}},
                        {kSettings, {}}};
    // Lacks only Settings, which holds no values: a missing empty key is enough for the target not
    // to be reached in either mode.
    const State less = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}};
    const struct {
        const char* what;
        // TreeRead{} stands for a key that is not there. With no target either, both modes are
        // content; with a key still there, only the full restore is not.
        TreeRead read;
        bool target_present, import_reached, full_reached;
    } cases[] = {
        {"the target", read_state(target), true, true, true},
        {"more than the target", read_state(more), true, true, false},
        {"less than the target", read_state(less), true, false, false},
        {"no key, no target", TreeRead{}, false, true, true},
        {"a key, no target", read_state(less), false, true, false},
        {"no key, a target", TreeRead{}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RegistryTree tree = c.target_present ? tree_of(target) : RegistryTree{};
        EXPECT_EQ(reached(c.read, tree, c.target_present, false), c.import_reached);
        EXPECT_EQ(reached(c.read, tree, c.target_present, true), c.full_reached);
    }
    // The tree matches the target and an import is the laxer mode, so the error alone must turn
    // the answer to false. A failed read proves nothing about the registry.
    TreeRead failed = read_state(target);
    failed.error = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(reached(failed, tree_of(target), true, false));
}

// A write that reports success and did not happen as asked is found by the
// read that follows it.
TEST_F(KeyDifferenceTest, AWriteThatLiesIsNotReached) {
    const State current = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}};
    // Three kinds of write: a changed value, a new one, and one with no bytes. For the empty e the
    // registry writes one byte when it lies, or leaves e out, so a missing value must be told from
    // an empty one.
    const State target = {
        {kGame,
         {{L"a", {REG_DWORD, dword(2)}}, {L"b", {REG_SZ, sz(L"new")}}, {L"e", {REG_BINARY, {}}}}}};
    for (bool full : {false, true}) {
        // Sets are counted from 1, so n = 0 makes none of them lie. That turn is the control, in
        // which the target must be reached.
        for (int n = 0; n <= 3; ++n) {
            for (LyingRegistry::Write how :
                 {LyingRegistry::Write::Other, LyingRegistry::Write::Dropped}) {
                SCOPED_TRACE(::testing::Message()
                             << (full ? "full, " : "import, ") << "set " << n
                             << (how == LyingRegistry::Write::Other ? " writes other bytes"
                                                                    : " writes nothing"));
                const TreeRead before = start_from(current);
                const Difference d = difference(before, tree_of(target), true, full);
                // Ties the loop's upper bound to the difference: with exactly three sets, n = 1 to
                // 3 each strikes one. With fewer, a lie would go unmet and the checks below would
                // mislead.
                ASSERT_EQ(d.set.size(), 3u);
                Applied applied;
                {
                    // Lives only while apply runs, so its count starts afresh for each turn and
                    // the later read happens after it is gone.
                    LyingRegistry lying;
                    lying.lie_on_set(n, how);
                    applied = apply(d, false);
                }
                // The lying set returns ERROR_SUCCESS, so apply has no way to notice; only the
                // read below can.
                EXPECT_EQ(applied.error, static_cast<DWORD>(ERROR_SUCCESS));
                const TreeRead after = read_tree(kGameKey);
                EXPECT_EQ(reached(after, tree_of(target), true, full), n == 0);
                // Holds for an import as well, since the start state has only a, which the target
                // also names, so there are no extras to keep.
                EXPECT_EQ(registry_state(kGame) == target, n == 0);
                // With no lie, the kind of lie makes no difference, so the second turn would
                // repeat the first. This leaves the innermost loop only.
                if (n == 0) break;
            }
        }
    }
}

// A restore stopped by a key it may not delete, then the way back: with
// keep_going every other step is still taken, and the first failure is the
// one reported.
TEST_F(KeyDifferenceTest, TheWayBackAfterAFailedDeleteBringsBackAllItCan) {
    const std::wstring x = kGame + L"\\X", y = x + L"\\Y";
    const std::wstring n1 = kGame + L"\\N1", n2 = kGame + L"\\N2";
    const State old = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}},
                       {x, {{L"x", {REG_DWORD, dword(1)}}}},
                       {y, {{L"y", {REG_DWORD, dword(1)}}}}};
    const State target = {
        {kGame, {{L"b", {REG_DWORD, dword(2)}}}}, {n1, {{L"n", {REG_DWORD, dword(1)}}}}, {n2, {}}};
    for (bool keep_going : {true, false}) {
        SCOPED_TRACE(keep_going ? "keep going" : "stop at the first failure");
        const TreeRead before = start_from(old);
        // Made anew for each mode, so delete counts restart at 1, and kept through both the way
        // forward and the way back.
        LyingRegistry lying;
        // Forward: Y goes, then X may not.
        lying.fail_delete_key(2);
        const Applied forward = apply(difference(before, tree_of(target), true, true), false);
        EXPECT_EQ(forward.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(std::wstring(forward.key.get()), full(x));
        // Only deletes that worked are listed, and as they were passed: without the
        // HKEY_CURRENT_USER prefix that the reported key carries.
        ASSERT_EQ(lying.deleted_keys(), std::vector<std::wstring>{y});
        // Everything but the deletes of keys is done by the time X fails: N1 and N2 exist, b is
        // set and a is gone. The way back has to start from this mixture, not from the old state
        // or the target.
        const State midway = {{kGame, {{L"b", {REG_DWORD, dword(2)}}}},
                              {x, {{L"x", {REG_DWORD, dword(1)}}}},
                              {n1, {{L"n", {REG_DWORD, dword(1)}}}},
                              {n2, {}}};
        ASSERT_EQ(registry_state(kGame), midway);

        // Back: the first of N1 and N2 to go may not.
        const TreeRead now = read_tree(kGameKey);
        ASSERT_EQ(now.error, static_cast<DWORD>(ERROR_SUCCESS));
        // The count runs on from the way forward, and a failed delete counts too: Y was 1, X was
        // 2, so 3 is the first delete of the way back.
        lying.fail_delete_key(3);
        const Applied back = apply(difference(now, tree_of(old), true, true), keep_going);
        EXPECT_EQ(back.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        const std::wstring stayed = back.key.get();
        // N1 and N2 are siblings, and the test leaves open which goes first; it takes the one
        // reported and builds its expectation from that.
        ASSERT_TRUE(stayed == full(n1) || stayed == full(n2)) << stayed;
        State expected = old;
        if (keep_going) {
            // The reported key has the root prefix and the map's paths do not, so it is cut off
            // first. Going on, the other new key is deleted, and the one that stayed keeps its
            // content, such as n in N1.
            expected[stayed.substr(std::wstring(kUserRoot).size())] =
                midway.at(stayed.substr(std::wstring(kUserRoot).size()));
        } else {
            // Stopping at the first failure leaves both new keys. The old keys and values are back
            // all the same, because the deletes of keys come last.
            expected[n1] = midway.at(n1);
            expected[n2] = midway.at(n2);
        }
        EXPECT_EQ(registry_state(kGame), expected);
    }
}

// Windows will not put a lasting key below a volatile one: the failure names
// the volatile key, and with keep_going too nothing else is changed wrongly.
TEST_F(KeyDifferenceTest, AKeyBelowAVolatileOneFailsNamingIt) {
    const std::wstring volatile_key = kGame + L"\\Volatile";
    HKEY made;
    ASSERT_TRUE(put({{kGame, {}}}));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, volatile_key.c_str(), 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    const TreeRead before = read_tree(kGameKey);
    ASSERT_EQ(before.error, static_cast<DWORD>(ERROR_SUCCESS));
    // The volatile key is in the target as well, and exists already, so Lasting is the single key
    // to create and the failure can come from nowhere else.
    const State target = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}},
                          {volatile_key, {}},
                          {volatile_key + L"\\Lasting", {{L"x", {REG_DWORD, dword(1)}}}}};
    const Difference d = difference(before, tree_of(target), true, false);
    ASSERT_EQ(texts(d.create_keys), std::vector<std::wstring>{full(volatile_key + L"\\Lasting")});
    // The order matters: both turns apply the same difference with no fresh start between them.
    // Stopping first leaves the registry as it was, since the creation fails before any value is
    // set; going on first would leave a behind and spoil the other turn.
    for (bool keep_going : {false, true}) {
        SCOPED_TRACE(keep_going ? "keep going" : "stop at the first failure");
        const Applied applied = apply(d, keep_going);
        EXPECT_EQ(applied.error, static_cast<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE));
        // The key named is the parent that stands in the way, not Lasting, which was to be
        // created.
        EXPECT_EQ(std::wstring(applied.key.get()), full(volatile_key));
        // Going on, the value of the game's key is still set.
        const State expected =
            keep_going ? State{{kGame, {{L"a", {REG_DWORD, dword(1)}}}}, {volatile_key, {}}}
                       : State{{kGame, {}}, {volatile_key, {}}};
        // The value x has no key to go into, so Lasting appears in neither state.
        EXPECT_EQ(registry_state(kGame), expected);
    }
}

// The power goes at any one call of a restore: a failure is reported, never
// success; success means the target was reached.
TEST_F(KeyDifferenceTest, ARestoreThatLosesTheRegistryReportsIt) {
    // Chosen so that the restore needs a step of each kind: create Settings, set b and opt, remove
    // a, delete X.
    const State old = {{kGame, {{L"a", {REG_DWORD, dword(1)}}}}, {kGame + L"\\X", {}}};
    const State target = {{kGame, {{L"b", {REG_DWORD, dword(2)}}}},
                          {kSettings, {{L"opt", {REG_BINARY, kBindings}}}}};
    // Tries the cut at call 1, then 2, and so on, without knowing how many calls a restore makes.
    // If it makes k, turn k + 1 is the first that meets no cut, and it ends the loop.
    for (int at = 1;; ++at) {
        SCOPED_TRACE(::testing::Message() << "from call " << at);
        const TreeRead before = start_from(old);
        const Difference d = difference(before, tree_of(target), true, true);
        Applied applied;
        bool struck;
        {
            LyingRegistry lying;
            lying.cut_power(at);
            applied = apply(d, false);
            struck = lying.struck();
        }
        const TreeRead after = read_tree(kGameKey);
        // Stricter than it looks: losing even the last call must leave the target unreached. A
        // further counted call in apply, made once the target stands, would break this.
        EXPECT_EQ(reached(after, tree_of(target), true, true), !struck);
        if (!struck) {
            EXPECT_EQ(applied.error, static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(registry_state(kGame), target);
            break;
        }
        EXPECT_EQ(applied.error, static_cast<DWORD>(ERROR_REGISTRY_IO_FAILED));
        // Keeps the loop from running on if the cut is met in every turn. A restore may take up to
        // 99 calls before this bound has to grow.
        ASSERT_LT(at, 100);
    }
}

} // namespace
} // namespace vorlane::backup
