// One store set with its atomic file replace, for a store of about 40 keys (goal: < 0.5 ms).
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

void BM_StoreSetPersisted(benchmark::State& state) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/store-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    {
        eng::Store store(dir + "/settings.json");
        fill(store);
        int i = 0;
        for (auto _ : state) store.setInt("stars3", ++i);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSetPersisted)->Unit(benchmark::kMicrosecond);

}  // namespace
