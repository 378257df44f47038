// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The cost of store sets as the game makes them: one set, ten sets in one frame, and a set beside
// a large stored feed, each with the frame's write of the file (goal: < 0.5 ms a frame without
// the feed). CPU time of the four cases below on the shared build machine: 140, 1568, 2903 and
// 29170 us while every set rewrote the file; 146, 194, 332 and 354 us with one write a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store.h"

namespace {

// A store shaped like the game's settings and progress: flags, counters, volumes, names.
void fill(eng::Store& store) {
    for (int i = 0; i < 10; ++i) {
        store.setBool("sceneDone" + std::to_string(i), i % 2 == 0);
        store.setInt("stars" + std::to_string(i), i);
        store.setFloat("volume" + std::to_string(i), 0.1f * static_cast<float>(i));
        store.setString("photo" + std::to_string(i), "photos/trip-" + std::to_string(i) + ".png");
    }
}

// The end of a frame: what the engine does after the frame's sets.
void endFrame(eng::Store& store) {
    store.flush();
}

class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path().string() + "/store-bench-XXXXXX") {
        ok_ = mkdtemp(path_.data()) != nullptr;
    }
    ~TempFolder() {
        if (ok_) std::filesystem::remove_all(path_);
    }
    bool ok() const { return ok_; }
    std::string file() const { return path_ + "/settings.json"; }

private:
    std::string path_;
    bool ok_ = false;
};

// state.range(0) sets per frame; state.range(1) bytes of stored feed text beside them.
void BM_StoreFrame(benchmark::State& state) {
    TempFolder dir;
    if (!dir.ok()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    eng::Store store(dir.file());
    fill(store);
    if (state.range(1) > 0) {
        store.setString("rulesMetaResponce", std::string(static_cast<size_t>(state.range(1)), 'x'));
    }
    endFrame(store);
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < state.range(0); ++k) store.setInt("stars" + std::to_string(k), ++i);
        endFrame(store);
    }
    state.counters["sets"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreFrame)
    ->ArgNames({"sets", "feed"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 180 * 1024})
    ->Args({10, 180 * 1024})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
