// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The resident memory of a long random play: seeded random input, headless on the simulated
// clock, in one run (the exit dialog's "yes" is never pressed), with the trace as a player's run
// has it (no file, nothing kept). Prints the resident
// size after 1, 10 and 100 simulated hours (or the hours given); --keep-trace keeps the trace
// records in memory as the tests do. Usage: long_play [--keep-trace] [seed] [hours...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "random_play.h"
#include "store.h"

int main(int argc, char** argv) {
    int first = 1;
    const bool keepTrace = argc > 1 && std::string(argv[1]) == "--keep-trace";
    if (keepTrace) ++first;
    const uint32_t seed =
        argc > first ? static_cast<uint32_t>(std::strtoul(argv[first], nullptr, 10)) : 1;
    std::vector<double> hours;
    for (int i = first + 1; i < argc; ++i) hours.push_back(std::strtod(argv[i], nullptr));
    if (hours.empty()) hours = {1, 10, 100};

    const auto start = std::chrono::steady_clock::now();
    bmtest::RandomPlay play(seed, {.keepTrace = keepTrace, .pressYes = false});  // one long run
    play.play(60);  // to the menu and a little beyond
    std::printf("seed %u%s; after the first simulated minute: resident %.1f MB\n", seed,
                keepTrace ? ", trace records kept" : "",
                static_cast<double>(bmtest::residentBytes()) / 1e6);
    for (const double h : hours) {
        play.play(h * 3600.0 - play.figures().simulatedSeconds);
        const bmtest::PlayFigures& f = play.figures();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "%6.1f h: resident %.1f MB; %llu events (%llu taps, %llu drags, %llu back keys, "
            "%llu backgrounds, %llu dialog 'no'), %llu launches, %llu trace records, "
            "%zu scenes; %.0f s of wall time\n",
            f.simulatedSeconds / 3600.0, static_cast<double>(bmtest::residentBytes()) / 1e6,
            static_cast<unsigned long long>(f.events), static_cast<unsigned long long>(f.taps),
            static_cast<unsigned long long>(f.drags), static_cast<unsigned long long>(f.backKeys),
            static_cast<unsigned long long>(f.backgrounds),
            static_cast<unsigned long long>(f.dialogNos),
            static_cast<unsigned long long>(f.launches),
            static_cast<unsigned long long>(f.traceRecords + play.harness().trace().count()),
            f.scenes.size(), wall);
        std::string names;
        for (const std::string& name : f.scenes) names += " " + name;
        std::printf("         scenes:%s; the longest quiet trace %.0f s; %llu settings writes",
                    names.c_str(), f.longestQuiet,
                    static_cast<unsigned long long>(play.harness().store().writes()));
        if (keepTrace) std::printf(" for %zu sets", play.harness().trace().find("store").size());
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
