// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The director: window or headless target, the frame loop on its clock, the running scene and
// its fade transitions, and the services every scene uses. Depends on SDL2 and every service
// header. There is one engine per run (tests make one per test); it is passed, never global.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame_pacer.h"
#include "geometry.h"
#include "scene.h"
#include "task_queue.h"
#include "touch.h"
#include "window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace eng {

class Audio;
class EventDispatcher;
class Files;
class ParticleCache;
class Platform;
class Renderer;
class SceneReader;
class Store;
class TextureCache;
class Trace;

struct EngineConfig {
    bool headless = false;  // no window: software target, dummy audio, simulated clock
    std::string contentRoot = "content";
    std::string dataDir;     // empty: defaultDataDir()
    std::string tracePath;   // empty: no trace file
    bool keepTrace = false;  // keep the trace records in memory (tests read them)
    int windowWidth = 0;     // initial window size in points; 0: fit the screen
    int windowHeight = 0;
    uint32_t seed = 0;
    std::string title = "Brindlemoor School Trip";
    std::string windowClass;  // the desktop's name for the window; empty: SDL's own
    // The clock run() paces frames on. Empty: the steady clock in a window, none headless (as
    // fast as the machine allows). Given to a headless engine, run() paces on it (tests).
    WallClock wallClock;
};

class Engine final : public Stage {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    bool headless() const { return config_.headless; }

    // --- view (the 640 x 960 design area as large as the window allows, its proportions kept:
    // a window of another shape shows bars, and touches map through them)
    Size designSize() const { return {640, 960}; }
    Size frameSize() const;  // window size in pixels
    Size visibleSize() const { return designSize(); }
    Vec2 visibleOrigin() const { return {0, 0}; }
    // Window pixels per design unit as the game is drawn: the one scale for pictures made at
    // window size (the same across and down).
    float drawnScale() const;
    float viewScaleX() const { return drawnScale(); }
    float viewScaleY() const { return drawnScale(); }
    Vec2 viewToDesign(Vec2 pixel) const;  // window pixels (top left) -> design (bottom left)
    Vec2 designToView(Vec2 design) const;
    void toggleFullscreen();
    bool isFullscreen() const;  // the window covers its screen (false headless)
    double frameInterval() const { return frameInterval_; }  // seconds
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }

    // --- scenes
    // Shows the first scene at once (no transition).
    void runWithScene(ScenePtr scene);
    // Replaces the running scene through a fade to black and back of the given length. The new
    // scene enters at once and hears entry-transition-finished when the fade ends; the old one
    // exits then and is released. Touches are not delivered during the fade.
    void replaceScene(ScenePtr scene, double fadeSeconds);
    Scene* runningScene() const { return running_.get(); }
    bool inTransition() const { return static_cast<bool>(outgoing_); }
    // The scene a frame drawn now shows: the old one in the first half of a fade.
    Scene* shownScene() const;

    // --- frame loop
    // Runs frames until end(); returns the exit code. Windowed: the game moves in exact steps of
    // the frame interval, as many as the wall clock owes (one after a stall), drawn once per loop.
    int run();
    // Runs one frame: input, one step (queued tasks, actions and components), drawing when needed.
    void stepFrame();
    // Headless: runs frames until the simulated clock has moved on by this many seconds.
    void advance(double seconds);
    // Ends the loop after the current frame, with this exit code.
    void end(int exitCode);
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    // Stops updating and drawing (app in the background); the clock goes on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    double time() const { return time_; }  // seconds since start: steps times the frame interval
    uint64_t frames() const { return frames_; }      // steps run
    uint64_t framesDrawn() const { return drawn_; }  // frames sent (a frame like the last is not)

    // --- services
    Files& files() { return *files_; }
    Store& store() { return *store_; }
    Trace& trace() { return *trace_; }
    TextureCache& textures() { return *textures_; }
    Audio& audio() { return *audio_; }
    EventDispatcher& events() { return *events_; }
    Renderer& renderer() { return *renderer_; }
    ParticleCache& particles() { return *particles_; }  // particle definitions, parsed once
    SceneReader& scenes() { return *scenes_; }          // scene files, parsed once
    Platform& platform() { return *platform_; }         // browser and exit; headless: traces only
    TaskQueue& tasks() { return tasks_; }
    std::mt19937& random() { return random_; }

    // --- pictures
    // Headless: the next frame is drawn (windowed frames are always drawn).
    void requestDraw() { drawRequested_ = true; }
    // Writes the next drawn frame as a PNG into the writable folder; `done` runs on the main
    // thread with the success flag and the full path.
    void captureScreen(std::string fileName,
                       std::function<void(bool ok, const std::string& path)> done);
    // Writes the next drawn frame as a PNG at this path (tests and --screenshot).
    void screenshot(std::string path);

    // --- input (from SDL, scripts and tests)
    void injectTouch(TouchPhase phase, Vec2 design, int id = 0);
    void injectBackKey();
    void injectAcceleration(float x, float y, float z);
    // App to the background / back to the foreground: calls the app hooks below and pauses or
    // resumes every sound. Minimising or hiding the window does the first, showing it the second.
    void enterBackground();
    void enterForeground();
    std::function<void()> onBackground;  // set by the application
    std::function<void()> onForeground;

    // Runs at the start of every frame, before queued tasks and updates (scripts, --quit-after).
    std::function<void()> onFrame;
    // Drawn over the scene and the fade each frame (the desktop host's banner strip).
    std::function<void(Renderer&)> drawOverlay;

    // Nodes with actions or components report here when they are on stage (node.cpp).
    void activate(Node& node) override;

private:
    void pumpEvents();
    void handleEvent(const SDL_Event& e);
    void tick();
    void handleWindowSignal(WindowSignal signal);
    void openWindow();
    void frameSizeChanged();
    void update(double dt);
    void draw();
    // Shows the frame just sent in the window: only what was drawn again, where it can.
    void present();
    void finishTransition();
    bool wantsDraw() const;
    Vec2 pixelFromWindow(int x, int y) const;

    EngineConfig config_;
    double frameInterval_ = 1.0 / 30.0;
    double time_ = 0;
    uint64_t frames_ = 0;
    uint64_t drawn_ = 0;
    bool paused_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    bool drawRequested_ = false;
    Size frameSize_;  // the output in pixels, read again when the window changes
    std::map<int, Touch> touches_;
    WindowPresence presence_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // headless render target

    std::unique_ptr<Files> files_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ParticleCache> particles_;
    std::unique_ptr<SceneReader> scenes_;
    std::unique_ptr<Platform> platform_;
    TaskQueue tasks_;
    std::mt19937 random_;

    ScenePtr running_;
    ScenePtr outgoing_;  // the scene fading out, during a transition
    double fadeLength_ = 0;
    double fadeElapsed_ = 0;
    std::chrono::steady_clock::time_point frameStarted_;  // wall time this frame's work began

    std::vector<std::weak_ptr<Node>> active_;

    struct PendingShot {
        std::string path;
        std::function<void(bool, const std::string&)> done;
    };
    std::vector<PendingShot> shots_;
};

}  // namespace eng
