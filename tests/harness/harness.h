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
#include "trace.h"

namespace bmtest {

struct HarnessConfig {
    uint32_t seed = 1;
    std::string dataDir;  // empty: a fresh temporary folder, removed afterwards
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

    // Starts the whole game as the program does.
    void launch();
    // Starts one scene as the first scene.
    void start(eng::ScenePtr scene);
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
    void back();

    // The running scene and nodes by name path from it ("Layer/Root/Item1"), or nullptr.
    eng::Scene* scene() const;
    eng::Node* find(std::string_view path) const;
    // The centre of a node's bounding box in world (design) space: where to tap it.
    eng::Vec2 centreOf(const eng::Node& node) const;

    // Effect files played since the given time (trace "effect" records), in order.
    std::vector<std::string> effectsSince(double time) const;
    // Names of the scenes entered, in order.
    std::vector<std::string> scenesEntered() const;
    // Draws the next frame into a PNG in the data folder and returns its path.
    std::string screenshot(const std::string& fileName);

private:
    HarnessConfig config_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::unique_ptr<eng::Engine> engine_;
};

// The built content folder the tests load from.
std::string contentDir();

}  // namespace bmtest
