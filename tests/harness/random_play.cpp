// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "random_play.h"

#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine.h"
#include "menus/main_menu.h"
#include "menus/rss_apps_policy.h"
#include "promo/main_ad.h"
#include "sprite.h"
#include "trace.h"

namespace bmtest {

namespace fs = std::filesystem;

namespace {

// The harness moves its clock by this step each frame, so wait() divides by it to turn seconds
// into frames.
constexpr double kFrame = 1.0 / 30.0;

// Every visible node with an area, through visible parents only.
void collectVisible(const eng::Node& node, std::vector<const eng::Node*>& out) {
    if (!node.isVisible()) return;
    const eng::Size size = node.contentSize();
    // A node without an area is left out, but its children are still visited, since a plain
    // grouping node may hold drawn ones.
    if (size.width > 0 && size.height > 0) out.push_back(&node);
    for (const auto& child : node.children()) collectVisible(*child, out);
}

}  // namespace

// Reads the second field of statm, which counts resident pages, and multiplies it by the page
// size. A file that cannot be opened or parsed gives 0.
uint64_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long long size = 0, resident = 0;
    const int got = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    if (got != 2) return 0;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

RandomPlay::RandomPlay(uint32_t seed, PlayOptions options)
    : seed_(seed), options_(options), random_(seed) {
    std::string tmpl = (fs::temp_directory_path() / "bm-play-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so afterwards tmpl holds the real
    // folder's path.
    if (!mkdtemp(tmpl.data())) std::abort();
    dataDir_ = tmpl;
    launch();
}

RandomPlay::~RandomPlay() {
    // The harness goes first, so that nothing of the game still uses the folder when it is
    // deleted. The error_code overload keeps a failed removal from throwing out of the destructor.
    harness_.reset();
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

void RandomPlay::launch() {
    if (harness_) {
        // The trace count and clock belong to the old harness, so both are added up before the
        // reset. If a run ends at 40 s, second 5 of the next one counts as 45.
        figures_.traceRecords += harness_->trace().count();
        runStart_ += harness_->now();
        harness_.reset();  // the settings stay in the data folder for the next launch
    }
    // The seed moves on with each launch: starting from 7, the launches get 7, 8, 9 and so on.
    harness_ = std::make_unique<Harness>(
        HarnessConfig{.seed = seed_ + static_cast<uint32_t>(figures_.launches),
                      .dataDir = dataDir_,
                      .keepTrace = options_.keepTrace});
    harness_->launch();
    ++figures_.launches;
    seenRecords_ = 0;
    noteTrace();
}

// Samples the trace instead of timing each record: a changed count moves quietSince_ to the moment
// of this check, and an unchanged one may lengthen the longest quiet stretch.
void RandomPlay::noteTrace() {
    const double now = runStart_ + harness_->now();
    figures_.simulatedSeconds = now;
    if (harness_->engine().runningScene()) figures_.scenes.insert(harness_->scene()->name());
    const uint64_t count = harness_->trace().count();
    if (count != seenRecords_) {
        seenRecords_ = count;
        quietSince_ = now;
    } else if (now - quietSince_ > figures_.longestQuiet) {
        figures_.longestQuiet = now - quietSince_;
    }
}

// simulatedSeconds moves only in noteTrace(), at the end of an event, so play can run past the
// target by part of an event.
void RandomPlay::play(double seconds) {
    const double until = figures_.simulatedSeconds + seconds;
    while (figures_.simulatedSeconds < until) oneEvent();
}

void RandomPlay::wait(double seconds) {
    Harness& h = *harness_;
    // Rounds to the nearest frame but runs at least one: 0.3 s gives 9 frames, 0.01 s gives 1. The
    // loop stops early once the engine has ended.
    const uint64_t n = std::max<uint64_t>(1, static_cast<uint64_t>(seconds / kFrame + 0.5));
    for (uint64_t i = 0; i < n && !h.engine().ended(); ++i) {
        h.frames(1);
        // A scene entered and left within one wait is still counted.
        if (h.scene()) figures_.scenes.insert(h.scene()->name());
    }
}

bool RandomPlay::allowed(eng::Vec2 p) const {
    if (options_.pressYes) return true;
    auto* menu = dynamic_cast<bm::MainMenu*>(harness_->find("MainMenu"));
    const eng::Node* yes = menu && menu->panel() ? menu->panel()->yesButton() : nullptr;
    if (!yes) return true;
    // The button's own box is taken to world space, where the touch points are.
    const eng::Rect box = yes->nodeToWorldTransform().apply({{0, 0}, yes->contentSize()});
    return !box.contains(p);
}

eng::Vec2 RandomPlay::randomPoint() {
    std::uniform_real_distribution<float> x(0, 640), y(0, 960);
    // Draws again until a point is allowed, which relies on "yes" covering only part of the 640 by
    // 960 area.
    for (;;) {
        const eng::Vec2 p{x(random_), y(random_)};
        if (allowed(p)) return p;
    }
}

eng::Vec2 RandomPlay::randomNodePoint() {
    std::vector<const eng::Node*> nodes;
    if (eng::Scene* scene = harness_->scene()) collectVisible(*scene, nodes);
    // Only what is on the screen: a finger cannot reach a node kept above it.
    std::vector<eng::Vec2> points;
    for (const eng::Node* node : nodes) {
        const eng::Vec2 p = harness_->centreOf(*node);
        if (p.x >= 0 && p.x <= 640 && p.y >= 0 && p.y <= 960 && allowed(p)) points.push_back(p);
    }
    if (points.empty()) return randomPoint();
    // The distribution includes both bounds, hence size() - 1; the empty check above keeps that
    // from wrapping round.
    return points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random_)];
}

// Returns whether it tapped something; on false, oneEvent() taps a random node instead. An open
// exit dialog comes before the privacy popup.
bool RandomPlay::pressMenuButton() {
    auto* menu = dynamic_cast<bm::MainMenu*>(harness_->find("MainMenu"));
    if (!menu) return false;
    if (bm::mainAd* panel = menu->panel(); panel && panel->isDialogOpen() && panel->noButton()) {
        harness_->tap(harness_->centreOf(*panel->noButton()));
        ++figures_.dialogNos;
        return true;
    }
    if (bm::RssAppsPolicy* popup = menu->privacyPopup();
        popup && popup->isOpen() && popup->closeCross()) {
        harness_->tap(harness_->centreOf(*popup->closeCross()));
        return true;
    }
    return false;
}

void RandomPlay::oneEvent() {
    Harness& h = *harness_;
    ++figures_.events;
    // The roll is 0 to 99, so the gaps between thresholds are percentages: 60 taps, 10 drags, 8
    // back keys, 8 menu buttons, 2 background trips, 4 long waits. The last 8 only pause.
    const int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    if (kind < 30) {
        h.tap(randomPoint());
        ++figures_.taps;
    } else if (kind < 60) {
        h.tap(randomNodePoint());
        ++figures_.taps;
    } else if (kind < 70) {
        // Only the starting point is checked by allowed(). Later points wander up to 60 units per
        // axis from the one before and may leave the screen.
        std::vector<eng::Vec2> path{randomNodePoint()};
        const int moves = std::uniform_int_distribution<int>(1, 12)(random_);
        std::uniform_real_distribution<float> step(-60, 60);
        for (int i = 0; i < moves; ++i)
            path.push_back({path.back().x + step(random_), path.back().y + step(random_)});
        h.drag(path);
        ++figures_.drags;
    } else if (kind < 78) {
        h.back();
        ++figures_.backKeys;
    } else if (kind < 86) {
        if (pressMenuButton()) {
            // counted by pressMenuButton
        } else {
            h.tap(randomNodePoint());
            ++figures_.taps;
        }
    } else if (kind < 88) {
        h.engine().enterBackground();
        wait(std::uniform_real_distribution<double>(0.5, 30)(random_));
        h.engine().enterForeground();
        ++figures_.backgrounds;
    } else if (kind < 92) {
        wait(std::uniform_real_distribution<double>(3, 60)(random_));
    }
    // Then a pause as a child's: mostly a few frames, sometimes a second or two.
    const int pause = std::uniform_int_distribution<int>(0, 9)(random_);
    // Rolls 0 to 6, seven in ten, pause for 1 to 10 frames; the rest for 0.3 to 3 s.
    wait(pause < 7 ? kFrame * std::uniform_int_distribution<int>(1, 10)(random_)
                   : std::uniform_real_distribution<double>(0.3, 3)(random_));
    noteTrace();
    // Comes last because launch() destroys the harness that h refers to; noteTrace() has already
    // taken this run's closing figures.
    if (h.engine().ended()) launch();  // the exit dialog's "yes": the child starts it again
}

}  // namespace bmtest
