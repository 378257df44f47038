// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Action stepping cost: 2,000 nodes, each running an endless sequence of a move, a scale, a
// delay, a fade and a callback, stepped one 60 fps frame at a time as the engine does.
#include <benchmark/benchmark.h>

#include <vector>

#include "action.h"
#include "node.h"

namespace {

void BM_StepFrame2000Nodes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr double kFrame = 1.0 / 60;
    long callbacks = 0;
    std::vector<eng::NodePtr> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto node = eng::Node::create();
        node->runAction(eng::repeatForever(eng::sequence({
            eng::moveBy(0.5, {4, 0}),
            eng::scaleTo(0.3, 1.2f),
            eng::delay(0.2),
            eng::fadeTo(0.4, 128),
            eng::call([&callbacks] { ++callbacks; }),
        })));
        // Spread the nodes over the cycle so every step kind is busy in every frame.
        node->stepFrame(kFrame * (i % 84));
        nodes.push_back(std::move(node));
    }
    for (auto _ : state) {
        for (auto& node : nodes) node->stepFrame(kFrame);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(callbacks);
    state.counters["nodes"] = count;
}

}  // namespace

BENCHMARK(BM_StepFrame2000Nodes)->Arg(2000)->Unit(benchmark::kMicrosecond);
