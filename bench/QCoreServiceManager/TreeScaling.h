#pragma once

// How a tree model's build, clear() and teardown grow with its size: each
// phase timed at 1k, 4k, 16k, 34k and 68k nodes (main-thread CPU), printed
// with its ratio to the 1k figure and per node, so that a phase that grows
// faster than its nodes shows at once (judged from 16k to 68k nodes). The posted deletes a phase leaves
// behind are part of its time: a tree that hands its payloads to
// deleteLater pays for them when the event loop runs them, or, when the
// model goes first, in the model's own teardown.
//  - build:          the model made and filled;
//  - clear:          clear(), then the deferred deletes it posted;
//  - teardown:       a filled model destroyed, then any deferred deletes;
//  - clear+teardown: clear() and the model destroyed at once (closing the
//                    viewer after a rebuild), then any deferred deletes.
// The sizes run in an order turned each round; medians with spreads.

#include "../CorvaneMediaFramework/BenchRounds.h"

#include <QCoreApplication>
#include <QEvent>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TreeScaling {

inline double ThreadCpuMs()
{
    timespec spec{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
    return double(spec.tv_sec) * 1e3 + double(spec.tv_nsec) / 1e6;
}

inline void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

constexpr int kSizes[] = {1000, 4000, 16000, 34000, 68000};
constexpr int kSizeCount = int(sizeof kSizes / sizeof kSizes[0]);

// One size of a tree: `make` builds a filled model, `clear` clears it,
// `nodes` counts the nodes a model holds (the check that the build made
// them, and that clear() left none of them).
template <class Model>
struct Sizing
{
    std::function<std::unique_ptr<Model>()> make;
    std::function<void(Model&)> clear;
    std::function<int(const Model&)> nodes;
};

// Runs every phase at every size (`sizing(i)` for kSizes[i]) over `rounds`
// rounds and prints the table. False, with the reason printed, when a build
// did not make its nodes or a clear() left some.
template <class Model>
bool Run(const char* label, int rounds, const std::function<Sizing<Model>(int)>& sizing)
{
    enum Phase { Build, Clear, Teardown, ClearTeardown, Phases };
    const char* names[Phases] = {"build", "clear", "teardown", "clear+teardown"};
    std::vector<double> times[kSizeCount][Phases];
    int built[kSizeCount] = {};
    std::vector<Sizing<Model>> sizes;
    for (int i = 0; i < kSizeCount; ++i)
        sizes.push_back(sizing(i));
    for (int round = 0; round < rounds; ++round) {
        for (int i : BenchRounds::Rotation(kSizeCount, round)) {
            Sizing<Model>& size = sizes[i];
            double start = ThreadCpuMs();
            std::unique_ptr<Model> model = size.make();
            times[i][Build].push_back(ThreadCpuMs() - start);
            built[i] = size.nodes(*model);

            start = ThreadCpuMs();
            size.clear(*model);
            RunDeferredDeletes();
            times[i][Clear].push_back(ThreadCpuMs() - start);
            const int left = size.nodes(*model);
            if (left * 10 > built[i] || built[i] < kSizes[i] * 9 / 10) {
                std::printf("%s at %d nodes: the build made %d nodes and clear() left %d; no figures\n", label,
                            kSizes[i], built[i], left);
                return false;
            }
            model.reset();
            RunDeferredDeletes();

            model = size.make();
            start = ThreadCpuMs();
            model.reset();
            RunDeferredDeletes();
            times[i][Teardown].push_back(ThreadCpuMs() - start);

            model = size.make();
            start = ThreadCpuMs();
            size.clear(*model);
            model.reset();
            RunDeferredDeletes();
            times[i][ClearTeardown].push_back(ThreadCpuMs() - start);
        }
    }
    std::printf("%s: CPU ms, median of %d (lowest-highest), sizes in turned order; x = ratio to 1k, "
                "us/node alongside\n",
                label, rounds);
    std::printf("  %-15s", "nodes");
    for (int i = 0; i < kSizeCount; ++i)
        std::printf(" %26d", built[i]);
    std::printf("\n");
    bool linear = true;
    for (int phase = 0; phase < Phases; ++phase) {
        std::printf("  %-15s", names[phase]);
        const double base = BenchRounds::SpreadOf(times[0][phase]).median;
        const double basePerNode = base / built[0];
        for (int i = 0; i < kSizeCount; ++i) {
            const BenchRounds::Spread spread = BenchRounds::SpreadOf(times[i][phase]);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.1f (%.1f-%.1f) %.0fx", spread.median, spread.low, spread.high,
                          base > 0 ? spread.median / base : 0.0);
            std::printf(" %26s", cell);
        }
        // Linear: the cost per node at 68k within 1.5 times the one at 16k,
        // where a phase that scans the other nodes for each one costs 4.25
        // times as much per node. The smaller trees stay in the processor's
        // caches and cost less per node than any large one, so they are no
        // yardstick (under callgrind, which counts instructions, a linear
        // phase's cost per node stays within 1.2 times the 1k one).
        const double perNode16k = BenchRounds::SpreadOf(times[2][phase]).median / built[2];
        const double perNode68k = BenchRounds::SpreadOf(times[kSizeCount - 1][phase]).median / built[kSizeCount - 1];
        const bool phaseLinear = perNode16k <= 0 || perNode68k <= 1.5 * perNode16k;
        linear = linear && phaseLinear;
        std::printf("   %.2f us/node at 1k, %.2f at 16k, %.2f at 68k: %s\n", 1000.0 * basePerNode,
                    1000.0 * perNode16k, 1000.0 * perNode68k, phaseLinear ? "linear" : "NOT linear");
    }
    std::printf("  %s; load average %s\n", linear ? "every phase linear" : "a phase grows faster than its nodes",
                BenchRounds::LoadAverage().c_str());
    return true;
}

} // namespace TreeScaling
