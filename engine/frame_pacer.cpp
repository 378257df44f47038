// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "frame_pacer.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "log.h"

namespace eng {

namespace {

// A wake-up at a deadline must count that step even when the subtraction rounds below it.
constexpr double kDeadlineSlack = 1e-7;  // seconds

}  // namespace

WallClock steadyWallClock() {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    return {
        [] { return std::chrono::duration_cast<Seconds>(Clock::now().time_since_epoch()).count(); },
        [](double deadline) {
            std::this_thread::sleep_until(
                Clock::time_point(std::chrono::duration_cast<Clock::duration>(Seconds(deadline))));
        },
    };
}

WallClock fasterWallClock(WallClock wall, double speed) {
    assert(speed > 0 && wall.now && wall.sleepUntil);
    // Scaled from the first reading, so the faster clock starts where the wall stands.
    const double origin = wall.now();
    return {
        [wall, speed, origin] { return origin + (wall.now() - origin) * speed; },
        [wall, speed, origin](double deadline) {
            wall.sleepUntil(origin + (deadline - origin) / speed);
        },
    };
}

double testClockSpeed(const char* text) {
    if (!text || !*text) return 1;
    char* end = nullptr;
    const double speed = std::strtod(text, &end);
    if (*end != '\0' || !(speed >= 1 && speed <= kMaxClockSpeed)) {
        logLine("ENGINE: BM_TEST_CLOCK_SPEED=\"" + std::string(text) + "\" is no speed from 1 to " +
                std::to_string(static_cast<int>(kMaxClockSpeed)) +
                "; the window runs on the wall clock");
        return 1;
    }
    return speed;
}

FramePacer::FramePacer(double step, int maxCatchUp) : step_(step), maxCatchUp_(maxCatchUp) {
    assert(step > 0 && maxCatchUp >= 1);
}

void FramePacer::restart(double now) {
    started_ = true;
    origin_ = now;
    taken_ = 0;
}

int FramePacer::stepsDue(double now) {
    if (!started_) restart(now);
    const double passed = (now - origin_) / step_ + kDeadlineSlack;
    // Steps 0 .. floor(passed) are due; a clock that went back owes nothing.
    const double due = passed < 0 ? 0 : std::floor(passed) + 1;
    const double owed = due - static_cast<double>(taken_);
    if (owed <= 0) return 0;
    if (owed > maxCatchUp_) {
        // Not replayed as a burst: one step now, the schedule starts again from here.
        ++stalls_;
        restart(now);
        taken_ = 1;
        return 1;
    }
    const int n = static_cast<int>(owed);
    taken_ += static_cast<uint64_t>(n);
    return n;
}

double FramePacer::nextDeadline() const {
    return origin_ + static_cast<double>(taken_) * step_;
}

}  // namespace eng
