/*
 * Checks a registry tree against the limits of tree_limits.h in one pass and reports the first one
 * broken, and separately tells whether regedit would import the tree unchanged. check_tree takes
 * the keys in order: a path goes through path_refusal, then through Names to find a duplicate, and
 * the key's values are then counted, measured and compared in turn. refused turns the place that
 * failed into a TreeCheck.
 */
#include "backup/format/tree_limits.h"

#include "backup/format/name_table.h"

#include <cwchar>
#include <string_view>

namespace vorlane::backup {
namespace {

// `key` must be the index of a key in the tree, and `value`, unless it is kKeyItself, the index of
// one of its values: both are used to look up the text for `where`.
TreeCheck refused(Refusal refusal, const RegistryTree& tree, std::size_t key,
                  std::size_t value = TreeCheck::kKeyItself) {
    TreeCheck check;
    check.refusal = refusal;
    check.key = key;
    check.value = value;
    const wchar_t* path = tree.keys[key].path.get();
    check.where = value == TreeCheck::kKeyItself
                      ? join_texts({path})
                      : join_texts({path, L"\\", tree.keys[key].values[value].name.get()});
    return check;
}

// What a key's path breaks: its names are those after the root's
// (HKEY_CURRENT_USER), each a level below it.
Refusal path_refusal(std::wstring_view path) {
    std::size_t start = path.find(L'\\');
    if (start == std::wstring_view::npos) start = path.size();
    if (path.find_first_of(L"\r\n") != std::wstring_view::npos)
        return Refusal::KeyNameWithLineBreak;
    std::size_t levels = 0;
    // `start` stands on a backslash at the top of each turn. For HKEY_CURRENT_USER\A\B the turns
    // take A (level 1) and B (level 2), then `start` equals the size and the loop ends. A trailing
    // backslash still gets a turn, with `end` equal to `start`, so it is refused as an empty name.
    // The root alone gets no turn and passes.
    while (start < path.size()) {
        ++start;
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos) end = path.size();
        if (end == start) return Refusal::EmptyKeyName;
        if (end - start > kLongestKeyName) return Refusal::KeyNameTooLong;
        if (++levels > kDeepestLevel) return Refusal::TooDeep;
        start = end;
    }
    return Refusal::None;
}

// Names of keys or of one key's values, entries numbered in turn from 0: a
// few looked through, more found by their hash.
class Names {
  public:
    // `expected` must be the full count: up to 8 entries, numbers 0 to 7, seen() does not touch
    // the table, so it is given no room.
    explicit Names(std::size_t expected) : table_(expected > kFew ? expected : 0) {}

    // Whether an earlier entry has the name of entry `number`, which is an
    // entry from now on.
    template <typename NameOf> bool seen(std::size_t number, NameOf name_of) {
        const wchar_t* name = name_of(number);
        if (number < kFew) {
            for (std::size_t i = 0; i < number; ++i)
                if (same_name(name_of(i), name)) return true;
            return false;
        }
        // Entry 8 is the first to use the table, so entries 0 to 7, until now only compared one by
        // one, go in first; without them a ninth name equal to the first would pass. This needs
        // the numbers to come in turn, with none skipped.
        if (number == kFew) {
            for (std::size_t i = 0; i < kFew; ++i)
                table_.add(name_hash(name_of(i)), i);
        }
        const std::uint32_t hash = name_hash(name);
        const auto is = [&](std::size_t n) { return same_name(name_of(n), name); };
        if (table_.find(hash, is) != NameTable::kNone) return true;
        table_.add(hash, number);
        return false;
    }

  private:
    static constexpr std::size_t kFew = 8;
    NameTable table_;
};

bool string_type(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace

TreeCheck check_tree(const RegistryTree& tree) {
    Names paths(tree.keys.size());
    const auto path_of = [&tree](std::size_t n) { return tree.keys[n].path.get(); };
    std::size_t values_in_all = 0;
    for (std::size_t k = 0; k < tree.keys.size(); ++k) {
        const RegistryKey& key = tree.keys[k];
        // Index kMostKeys is one key too many: 100,000 keys pass, and the next is refused before
        // its path is looked at.
        if (k == kMostKeys) return refused(Refusal::TooManyKeys, tree, k);
        if (const Refusal refusal = path_refusal(key.path.get()); refusal != Refusal::None)
            return refused(refusal, tree, k);
        if (paths.seen(k, path_of)) return refused(Refusal::NamesCollide, tree, k);
        Names names(key.values.size());
        const auto name_of = [&key](std::size_t n) { return key.values[n].name.get(); };
        for (std::size_t v = 0; v < key.values.size(); ++v) {
            const wchar_t* name = key.values[v].name.get();
            // The count runs on from key to key, so the value reported is the one that passes the
            // total, whichever key it is in.
            if (++values_in_all > kMostValues) return refused(Refusal::TooManyValues, tree, k, v);
            if (std::wcslen(name) > kLongestValueName)
                return refused(Refusal::ValueNameTooLong, tree, k, v);
            if (names.seen(v, name_of)) return refused(Refusal::NamesCollide, tree, k, v);
        }
    }
    return {};
}

bool regedit_exact(const RegistryTree& tree) {
    for (const RegistryKey& key : tree.keys) {
        for (const RegistryValue& value : key.values) {
            const std::wstring_view name = value.name.get();
            if (name.find_first_of(L"\r\n") != std::wstring_view::npos) return false;
            if (!string_type(value.type)) continue;
            const HeapVector<std::uint8_t>& data = value.data;
            // regedit ends the bytes of hex(1), hex(2) and hex(7) with a NUL
            // where they lack one.
            if (data.size() < 2 || data.size() % 2 != 0) return false;
            // The size test before this keeps size() - 2 from wrapping round on empty data. A
            // REG_SZ of bytes 41 00 00 00 passes, 41 00 alone does not. REG_MULTI_SZ is asked for
            // one closing NUL too, not two.
            if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
        }
    }
    return true;
}

} // namespace vorlane::backup
