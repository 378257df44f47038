// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Seeded random play of the whole game, headless on the simulated clock: taps anywhere and on
// drawn nodes, drags, back keys, background and foreground, the exit dialog's "no", long waits;
// a new launch over the same data folder when the game ends. Depends on the harness. It judges
// nothing: the soak test and the long-play driver read its figures.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "harness.h"

namespace bmtest {

struct PlayFigures {
    uint64_t events = 0;  // inputs and waits chosen
    uint64_t taps = 0;
    uint64_t drags = 0;
    uint64_t backKeys = 0;
    uint64_t backgrounds = 0;   // trips to the background and back
    uint64_t dialogNos = 0;     // taps on the exit dialog's "no" while it was open
    uint64_t launches = 0;      // the first and every one after the game ended
    uint64_t traceRecords = 0;  // over every launch
    double simulatedSeconds = 0;
    double longestQuiet = 0;       // the longest stretch of simulated play without a trace record
    std::set<std::string> scenes;  // names of the scenes entered
};

struct PlayOptions {
    bool keepTrace =
        false;  // keep the trace records in memory, as tests do; off: as a player's run
    bool pressYes =
        true;  // taps may land on the exit dialog's "yes" (the game ends, and starts again)
};

class RandomPlay {
public:
    // Plays in a fresh temporary data folder (removed afterwards).
    explicit RandomPlay(uint32_t seed, PlayOptions options = {});
    ~RandomPlay();
    RandomPlay(const RandomPlay&) = delete;
    RandomPlay& operator=(const RandomPlay&) = delete;

    // Plays until `seconds` more of simulated time have passed.
    void play(double seconds);
    const PlayFigures& figures() const { return figures_; }
    Harness& harness() { return *harness_; }

private:
    void launch();
    void oneEvent();
    void wait(double seconds);
    eng::Vec2 randomPoint();
    // Whether a touch may start there (not on "yes" unless the options allow it).
    bool allowed(eng::Vec2 p) const;
    // The centre of a random visible node of the running scene, or a random point.
    eng::Vec2 randomNodePoint();
    // A menu popup's button worth pressing now ("no" of an open exit dialog, a popup's cross).
    bool pressMenuButton();
    void noteTrace();

    uint32_t seed_;
    PlayOptions options_;
    std::string dataDir_;
    std::mt19937 random_;
    std::unique_ptr<Harness> harness_;
    PlayFigures figures_;
    double runStart_ = 0;       // simulated seconds played before this launch
    uint64_t seenRecords_ = 0;  // trace records of this launch seen so far
    double quietSince_ = 0;     // play time of the last trace record seen
};

// The resident memory of this process in bytes (0 if unknown).
uint64_t residentBytes();

}  // namespace bmtest
