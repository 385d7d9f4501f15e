// Wall-time benchmarks of the native paths a page call or a keystroke
// command goes through, plus a counting mode that runs one operation a
// fixed number of times between callgrind collection toggles, so that the
// instruction count is free of the noise of a shared machine:
//   tolkiva_bench [google benchmark flags]
//   tolkiva_bench --list
//   tolkiva_bench --sizes      (each page file: stored and unpacked bytes)
//   valgrind --tool=callgrind --collect-atstart=no tolkiva_bench --count NAME RUNS

#include "config/app_config.h"
#include "shell/context.h"
#include "src/keyboard/applescript.h"
#include "src/keyboard/tracker.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Operation {
    std::string name;
    std::function<void()> run;
    std::size_t bytes = 0;  // unpacked bytes per run, for a throughput figure
};

const shell::AppContext& context() {
    static const shell::AppContext* c = [] {
        auto* built = new shell::AppContext;
        tolkiva::build_app_context(built);
        return built;
    }();
    return *c;
}

// The names the tracker sees: an ordinary application, the program itself,
// a developer tool showing its page, and a long window-like title.
const std::vector<std::pair<std::string, QString>>& app_names() {
    static const std::vector<std::pair<std::string, QString>> names = {
        {"other", QStringLiteral("Safari")},
        {"own", QStringLiteral("Tolkiva")},
        {"devtools", QStringLiteral("DevTools - localhost:5173/index.html")},
        {"long", QStringLiteral("Visual Studio Code - translation-notes.md - a rather long project name here")},
    };
    return names;
}

std::vector<Operation> operations() {
    std::vector<Operation> ops;
    const shell::AssetTable& assets = context().assets;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const shell::AssetEntry* e = assets.entry(i);
        const QString path = QString::fromUtf8(e->path);
        ops.push_back({std::string("asset_find:") + e->path, [&assets, path] {
                           benchmark::DoNotOptimize(assets.find(path));
                       }});
        ops.push_back({std::string("asset_get:") + e->path,
                       [&assets, path] {
                           auto body = assets.get(path);
                           if (!body) std::abort();
                           benchmark::DoNotOptimize(body->constData());
                       },
                       e->unpacked_size});
    }
    ops.push_back({"asset_get:miss", [&assets] { benchmark::DoNotOptimize(assets.get(QStringLiteral("/missing.js"))); }});

    ops.push_back({"build_app_context", [] {
                       shell::AppContext c;
                       tolkiva::build_app_context(&c);
                       benchmark::DoNotOptimize(c.page_scripts.size());
                   }});

    // The permission check of every service call: a key near the top of
    // the table, one near the end, and one that is not there at all.
    const shell::PermissionTable& perms = context().permissions;
    const std::vector<std::pair<std::string, QString>> keys = {
        {"first", QStringLiteral("shell.app.version")},
        {"last", QStringLiteral("shell.window.title")},
        {"refused", QStringLiteral("shell.window.start_dragging")},
    };
    for (const auto& [tag, key] : keys) {
        ops.push_back({"permission_allows:" + tag, [&perms, key] {
                           benchmark::DoNotOptimize(perms.allows(key, QStringLiteral("settings"), true));
                       }});
    }

    for (const auto& [tag, name] : app_names()) {
        ops.push_back({"is_own_app_name:" + tag, [name] { benchmark::DoNotOptimize(tolkiva::is_own_app_name(name)); }});
    }

    const QString target = QStringLiteral("Visual Studio Code");
    const QString quoted = QStringLiteral("My \"quoted\" \\ app");
    ops.push_back({"copy_script_for", [target] { benchmark::DoNotOptimize(tolkiva::copy_script_for(target)); }});
    ops.push_back({"paste_script_for", [target] { benchmark::DoNotOptimize(tolkiva::paste_script_for(target)); }});
    ops.push_back({"escape_applescript_string:quoted",
                   [quoted] { benchmark::DoNotOptimize(tolkiva::escape_applescript_string(quoted)); }});
    ops.push_back({"frontmost_app_script", [] { benchmark::DoNotOptimize(tolkiva::frontmost_app_script()); }});
    ops.push_back({"page_side_scripts", [] { benchmark::DoNotOptimize(shell::page_side_scripts()); }});
    return ops;
}

int count_mode(const std::vector<Operation>& ops, const char* name, long runs) {
    for (const auto& op : ops) {
        if (op.name != name) continue;
        op.run();  // warm caches and lazily built statics outside the count
        CALLGRIND_TOGGLE_COLLECT;
        for (long i = 0; i < runs; ++i) op.run();
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("%s %ld\n", name, runs);
        return 0;
    }
    std::fprintf(stderr, "no operation named %s (see --list)\n", name);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Operation> ops = operations();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& op : ops) std::printf("%s\n", op.name.c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--sizes") == 0) {
        const shell::AssetTable& assets = context().assets;
        for (std::size_t i = 0; i < assets.size(); ++i)
            std::printf("%s %zu %zu\n", assets.entry(i)->path, assets.entry(i)->size, assets.entry(i)->unpacked_size);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) return count_mode(ops, argv[2], std::atol(argv[3]));

    for (const auto& op : ops) {
        benchmark::RegisterBenchmark(op.name.c_str(), [&op](benchmark::State& state) {
            for (auto _ : state) op.run();
            if (op.bytes) state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * op.bytes));
        });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
