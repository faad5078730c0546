// How long reading and comparing a large snapshot takes, with the backup
// program's own code.
//
//   bench_parse [RUNS]
//       For trees of 20,000 and 40,000 keys (the game's key, groups below it
//       and keys below those, three values each), the script
//       write_registry_file makes of each, parsed RUNS times (5 unless
//       given), and the parsed tree compared with the one it was made from
//       as many times. Prints per figure "bench: parse|same_tree keys=N
//       values=N bytes=N runs=R median_ms=... min_ms=... max_ms=... same=0|1"
//       (same: the parsed tree equals the one written, which shows that the
//       work timed was really done).
#include "backup/format/registry_file.h"
#include "backup/key/game_key.h"
#include "bench/clock.h"
#include "bench/statistics.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vorlane;
using namespace vorlane::backup;
using bench::now_ms;
using bench::summarise;
using bench::Summary;

constexpr std::size_t kKeysPerGroup = 100;

void add_values(RegistryKey& key, std::size_t n) {
    const std::uint32_t number = static_cast<std::uint32_t>(n);
    const std::uint8_t dword[] = {static_cast<std::uint8_t>(number),
                                  static_cast<std::uint8_t>(number >> 8),
                                  static_cast<std::uint8_t>(number >> 16), 0};
    key.values.push_back(make_value(L"Count", REG_DWORD, dword));
    wchar_t text[32];
    const int length = wsprintfW(text, L"setting %u", number);
    key.values.push_back(make_value(L"Name", REG_SZ,
                                    {reinterpret_cast<const std::uint8_t*>(text),
                                     static_cast<std::size_t>(length + 1) * sizeof(wchar_t)}));
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(n + i);
    key.values.push_back(make_value(L"Binding", REG_BINARY, bytes));
}

// `count` keys: the game's key, then groups of kKeysPerGroup keys, each
// group's key before its members.
RegistryTree make_tree(std::size_t count) {
    RegistryTree tree;
    RegistryKey& root = tree.keys.push_back({});
    root.path = join_texts({kGameKey});
    add_values(root, 0);
    wchar_t group[64] = L"";
    for (std::size_t n = 1; tree.keys.size() < count; ++n) {
        wchar_t name[128];
        if (n % (kKeysPerGroup + 1) == 1) {
            wsprintfW(group, L"%s\\Group%04u", kGameKey, static_cast<unsigned>(n / kKeysPerGroup));
            wsprintfW(name, L"%s", group);
        } else {
            wsprintfW(name, L"%s\\Key%06u", group, static_cast<unsigned>(n));
        }
        RegistryKey& key = tree.keys.push_back({});
        key.path = join_texts({name});
        add_values(key, n);
    }
    return tree;
}

std::size_t value_count(const RegistryTree& tree) {
    std::size_t values = 0;
    for (const RegistryKey& key : tree.keys)
        values += key.values.size();
    return values;
}

void print(const char* figure, const RegistryTree& tree, std::size_t bytes, int runs,
           const std::vector<double>& times, bool same) {
    const Summary s = summarise(times);
    std::printf("bench: %s keys=%u values=%u bytes=%u runs=%d median_ms=%.1f min_ms=%.1f "
                "max_ms=%.1f same=%d\n",
                figure, static_cast<unsigned>(tree.keys.size()),
                static_cast<unsigned>(value_count(tree)), static_cast<unsigned>(bytes), runs,
                s.median, s.min, s.max, same ? 1 : 0);
    std::fflush(stdout);
}

int bench_size(std::size_t keys, int runs) {
    const RegistryTree tree = make_tree(keys);
    const HeapVector<std::uint8_t> script = write_registry_file(tree, {});
    std::vector<double> parse_times, compare_times;
    bool parsed_same = true, compared_same = true;
    ParsedFile parsed;
    for (int run = 0; run < runs; ++run) {
        const double start = now_ms();
        parsed = parse_registry_file({script.data(), script.size()});
        parse_times.push_back(now_ms() - start);
        parsed_same = parsed_same && parsed.form == FileForm::Script &&
                      parsed.tree.keys.size() == tree.keys.size();
    }
    print("parse", tree, script.size(), runs, parse_times, parsed_same);
    for (int run = 0; run < runs; ++run) {
        const double start = now_ms();
        const bool same = same_tree(parsed.tree, tree);
        compare_times.push_back(now_ms() - start);
        compared_same = compared_same && same;
    }
    print("same_tree", tree, script.size(), runs, compare_times, compared_same);
    return parsed_same && compared_same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2 || runs < 1) {
        std::fprintf(stderr, "usage: bench_parse [RUNS]\n");
        return 2;
    }
    int failed = 0;
    for (std::size_t keys : {20000u, 40000u})
        failed |= bench_size(keys, runs);
    return failed;
}
