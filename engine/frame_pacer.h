// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The window's frame pacing: how many fixed game steps a wall-clock instant owes, and the
// absolute deadline of the next one. Depends on nothing but the standard library. It neither
// reads a clock nor sleeps itself: the engine hands it the time, so tests can give it any series.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

// The wall clock a paced loop reads and sleeps on, in seconds from any fixed origin.
struct WallClock {
    std::function<double()> now;
    std::function<void(double deadline)> sleepUntil;  // returns at once when the deadline is past
};

// The machine's steady clock, sleeping to absolute deadlines (no rounding to milliseconds).
WallClock steadyWallClock();

// `wall` run `speed` times faster: its seconds are game seconds of a test that cannot wait for
// real time. Sleeps still end at the same instant of `wall` the faster deadline stands for.
WallClock fasterWallClock(WallClock wall, double speed);

// The test-only speed of the window's clock, from the text of BM_TEST_CLOCK_SPEED (null: unset).
// A number from 1 to kMaxClockSpeed; anything else is logged and gives 1, the wall's own speed.
constexpr double kMaxClockSpeed = 64;
double testClockSpeed(const char* text);

class FramePacer {
public:
    // A backlog of more than this many steps is a stall (a stopped debugger, a suspended app).
    static constexpr int kMaxCatchUp = 8;

    // `step`: seconds of game time per step, also the wall time between two steps.
    explicit FramePacer(double step, int maxCatchUp = kMaxCatchUp);

    // The number of steps to run at `now` (seconds): every step whose deadline has passed, or a
    // single one after a stall, whose backlog is dropped. The first call starts the schedule.
    int stepsDue(double now);
    // The absolute wall time (seconds) at which the next step is due.
    double nextDeadline() const;
    double step() const { return step_; }
    // Stalls met so far (backlogs dropped).
    uint64_t stalls() const { return stalls_; }

private:
    void restart(double now);

    double step_;
    int maxCatchUp_;
    bool started_ = false;
    double origin_ = 0;   // wall time of step 0 of the current schedule
    uint64_t taken_ = 0;  // steps handed out since origin_
    uint64_t stalls_ = 0;
};

}  // namespace eng
