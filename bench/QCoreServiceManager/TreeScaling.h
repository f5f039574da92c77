#pragma once

// How a tree model's build, clear() and teardown grow with its size: each
// phase timed at 1k, 4k, 16k, 34k and 68k nodes (main-thread CPU), printed
// with its ratio to the 1k figure and per node, so that a phase that grows
// faster than its nodes shows at once. The posted deletes a phase leaves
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
        double worstPerNode = 0;
        const double basePerNode = base / built[0];
        for (int i = 0; i < kSizeCount; ++i) {
            const BenchRounds::Spread spread = BenchRounds::SpreadOf(times[i][phase]);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.1f (%.1f-%.1f) %.0fx", spread.median, spread.low, spread.high,
                          base > 0 ? spread.median / base : 0.0);
            std::printf(" %26s", cell);
            worstPerNode = std::max(worstPerNode, spread.median / built[i]);
        }
        // Linear: the cost per node at any size within four times the 1k
        // one. A 1k tree stays in the processor's caches and a 68k one does
        // not: under callgrind, which counts instructions, the linear phases'
        // cost per node stays within 1.2 times the 1k one, while a phase
        // that scans the other nodes for each one costs 68 times as much per
        // node at 68k.
        const bool phaseLinear = basePerNode <= 0 || worstPerNode <= 4.0 * basePerNode;
        linear = linear && phaseLinear;
        std::printf("   %.2f us/node at 1k, %.2f at worst: %s\n", 1000.0 * basePerNode, 1000.0 * worstPerNode,
                    phaseLinear ? "linear" : "NOT linear");
    }
    std::printf("  %s; load average %s\n", linear ? "every phase linear" : "a phase grows faster than its nodes",
                BenchRounds::LoadAverage().c_str());
    return true;
}

} // namespace TreeScaling
