// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The headless test fixture: the real game (or one scene) on a simulated clock, driven by taps,
// drags and keys, checked through nodes, the trace, the store and the sounds played. Every game
// test is written on it. No sleeps and no wall time: each frame is exactly 1/30 s.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "game_app.h"
#include "screen.h"
#include "trace.h"

namespace bmtest {

// A bare screen of the family, for tests of the family's own operations.
class TestScreen final : public bm::loadAd {
public:
    static std::shared_ptr<TestScreen> create(bm::Game& game) {
        return bm::makeScreen<TestScreen>(game);
    }
    explicit TestScreen(bm::Game& game) : loadAd(game) {}
    bool init() { return true; }
};

struct HarnessConfig {
    uint32_t seed = 1;
    std::string dataDir{};      // empty: a fresh temporary folder, removed afterwards
    int hostBanner = 0;         // the desktop host's stand-in banner height in pixels; 0: none
    int viewPixels = 0;         // > 0: the view height the banner shrink divides by (a device's)
    std::string picturesDir{};  // where saved photos go; empty: "Pictures" in the data folder
    bool keepTrace = true;      // keep the trace records for records() and find()
    std::string releaseJson{};  // the release settings' text; empty: the content's release.json
};

class Harness {
public:
    explicit Harness(HarnessConfig config = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    eng::Engine& engine() { return *engine_; }
    eng::Store& store();
    eng::Trace& trace();
    const std::string& dataDir() const { return dataDir_; }

    // Starts the whole game as the program does; the game lives until the harness is gone.
    void launch();
    // The game's application object and its context: the launched one, or one made now without
    // launching, with the content search paths added (for tests of single screens).
    bm::GameApp& app();
    bm::Game& game() { return app().game(); }
    // Starts one scene as the first scene.
    void start(eng::ScenePtr scene);
    // Starts a scene "Test" holding one TestScreen made with game(); the scene's tree owns it.
    TestScreen& startTestScreen();
    // Runs frames until this much simulated time has passed.
    void advance(double seconds);
    void frames(int n);
    double now() const;

    // Input at design coordinates. A tap is down, one frame, up, one frame.
    void tap(eng::Vec2 p);
    void touchDown(eng::Vec2 p);
    void touchMove(eng::Vec2 p);
    void touchUp(eng::Vec2 p);
    // Down at the first point, one move per frame through the others, up at the last.
    void drag(const std::vector<eng::Vec2>& path);
    // Rubs with a tool: down at `from` (or on the tool's centre), then `moves` moves over the
    // area's box, one a frame, to and fro between two points inside it, and up at the last.
    void rub(eng::Vec2 from, const eng::Node& area, int moves);
    void rub(const eng::Node& tool, const eng::Node& area, int moves);
    // The moves alone, with the finger already down; it stays down.
    void moveOver(const eng::Node& area, int moves);
    void back();

    // The running scene and nodes by name path from it ("Layer/Root/Item1"), or nullptr.
    eng::Scene* scene() const;
    eng::Node* find(std::string_view path) const;
    // The centre of a node's bounding box in world (design) space: where to tap it.
    eng::Vec2 centreOf(const eng::Node& node) const;

    // Messages sent to the host so far (trace "host" records), in order.
    std::vector<std::string> hostMessages() const;
    // Effect files played since the given time (trace "effect" records), in order.
    std::vector<std::string> effectsSince(double time) const;
    // Names of the scenes entered, in order.
    std::vector<std::string> scenesEntered() const;
    // Draws the next frame into a PNG in the data folder and returns its path.
    std::string screenshot(const std::string& fileName);

private:
    bm::GameConfig gameConfig() const;

    HarnessConfig config_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    eng::Vec2 lastMove_;  // where moveOver left the finger
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<bm::GameApp> app_;  // destroyed after the engine, whose scenes hold its context
};

// The built content folder the tests load from.
std::string contentDir();

// Release settings text for HarnessConfig::releaseJson: the content's example addresses, the
// grown-ups' gate on or off, and the privacy page (a content page or a web address).
std::string releaseSettings(bool parentalGate,
                            const std::string& privacyPage = "privacy/privacy-policy.html");

// The colour of a screenshot's pixel at design coordinates (origin bottom left), as 0xRRGGBB;
// 0xffffffff when the picture cannot be read.
uint32_t pixelAt(const std::string& png, int x, int y);

}  // namespace bmtest
