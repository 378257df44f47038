// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "engine.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "audio.h"
#include "events.h"
#include "files.h"
#include "json.h"
#include "log.h"
#include "particles.h"
#include "platform.h"
#include "renderer.h"
#include "scene_file.h"
#include "store.h"
#include "texture.h"
#include "trace.h"

namespace eng {

namespace {

// Wall time a frame may spend uploading pictures decoded ahead (seconds).
constexpr double kUploadBudget = 0.004;
// Wall time a frame may spend decoding pictures asked for but not yet drawn, when they are not
// decoded ahead (the browser build): the next scene's over its fade, so that no frame pays for
// all, and those of a scene file read ahead. A frame whose work before drawing (building the next
// scene, say) leaves less than that of kInPlaceFrame decodes only what the rest allows, and none
// while the old scene still shows.
constexpr double kInPlaceBudget = 0.004;
constexpr double kInPlaceFrame = 0.006;
// Wall time a frame may spend freeing pictures let go of (at least one is freed if any waits):
// a scene's pictures, freed all at once as it ends, cost the next scene's frame 5 to 10 ms.
constexpr double kFreeBudget = 0.001;
constexpr int kHeadlessAudioFrames = 256;

// Sets how the C library's allocator keeps memory. By default glibc raises its mapping threshold
// to the largest block freed so far, after which every picture comes from its heap, which keeps
// what they leave when freed: a whole scene's pictures beside the next scene's.
void configureAllocator() {
#if defined(__GLIBC__)
    // Blocks from this size up (pictures, their uploads, decoded sounds) are mapped on their own,
    // so that a scene's pictures go back to the system when it ends.
    constexpr int kOwnMappingBytes = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

// Gives the system the free pages malloc still holds: what the scene just ended left behind.
void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

const char* audioKindName(AudioEvent::Kind k) {
    switch (k) {
        case AudioEvent::MusicPlay:
            return "music";
        case AudioEvent::MusicStop:
            return "music-stop";
        case AudioEvent::MusicVolume:
            return "music-volume";
        case AudioEvent::EffectPlay:
            return "effect";
        case AudioEvent::EffectStop:
            return "effect-stop";
        case AudioEvent::EffectsStop:
            return "effects-stop";
    }
    return "audio";
}

// Pixels per design unit of the content's pictures, as its "content.json" says ("pictureScale";
// the browser's content is drawn at 1, the desktop's at 2). A content folder without the file is
// at 2; a file that cannot be read says so once and counts as 2.
float pictureScaleOf(const Files& files) {
    constexpr float kDefault = 2.0f;
    const auto text = files.readFile("content.json");
    if (!text) return kDefault;
    json_error_t error;
    JsonPtr doc(json_loadb(text->data(), text->size(), 0, &error));
    json_t* value =
        doc && json_is_object(doc.get()) ? json_object_get(doc.get(), "pictureScale") : nullptr;
    const double scale = value && json_is_number(value) ? json_number_value(value) : 0.0;
    if (!(scale >= 0.25 && scale <= 8.0)) {
        logLine(
            "CONTENT: content.json has no \"pictureScale\" from 0.25 to 8; pictures count as 2");
        return kDefault;
    }
    return static_cast<float>(scale);
}

#ifndef __EMSCRIPTEN__
// The names of the JSON files in the search paths' folders ("Level1.json"), the first of a name.
std::vector<std::string> jsonFilesIn(const Files& files) {
    std::vector<std::string> names;
    for (const std::string& folder : files.searchPaths()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            std::string name = entry.path().filename().string();
            if (!name.ends_with(".json") || !entry.is_regular_file(ec)) continue;
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}
#endif

}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    configureAllocator();
    if (config_.headless) {
        // Deterministic and silent: no window, no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            logLine(std::string("ENGINE: SDL init failed: ") + SDL_GetError());
        target_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(designSize().width),
                                                 static_cast<int>(designSize().height), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        configureRenderHints();
        sdlRenderer_ = SDL_CreateSoftwareRenderer(target_);
    } else {
        if (!config_.windowClass.empty()) {
            // The desktop matches the window to its menu entry and icon by this name; a value
            // the user has set in the environment wins.
            setenv("SDL_VIDEO_X11_WMCLASS", config_.windowClass.c_str(), 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", config_.windowClass.c_str(), 0);
        }
        SDL_SetHint(SDL_HINT_APP_NAME, config_.title.c_str());
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
            logLine(std::string("ENGINE: SDL init failed: ") + SDL_GetError());
        openWindow();
        configureRenderHints();
        if (window_) sdlRenderer_ = createWindowRenderer(window_);
        if (!sdlRenderer_) {
            logLine(std::string("ENGINE: no renderer, drawing off screen: ") + SDL_GetError());
            target_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_ARGB8888);
            sdlRenderer_ = SDL_CreateSoftwareRenderer(target_);
        }
        // The window shows black until the first frame, and the window system sets up the image
        // it is shown through now, while the game starts, not in the first frame's time.
        if (window_ && !target_) {
            SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
            SDL_RenderClear(sdlRenderer_);
            SDL_RenderPresent(sdlRenderer_);
        }
        // Making the renderer may hide and show the window again: not the player's doing.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }

    const std::string dataDir =
        withSlash(config_.dataDir.empty() ? defaultDataDir() : config_.dataDir);
    files_ = std::make_unique<Files>(config_.contentRoot, dataDir);
    trace_ = std::make_unique<Trace>();
    trace_->setClock([this] { return time_; });
    trace_->keepRecords(config_.keepTrace);
    if (!config_.tracePath.empty()) trace_->open(config_.tracePath);
    platform_ =
        std::make_unique<Platform>(*this, PlatformOptions{.startPrograms = !config_.headless});
    store_ = std::make_unique<Store>(files_->writablePath() + "settings.json");
    store_->setObserver([this](const std::string& key, const std::string& value) {
        trace_->write("store", {{"key", key}, {"value", value}});
    });
    textures_ = std::make_unique<TextureCache>(*files_, pictureScaleOf(*files_));
    // A window decodes pictures ahead on loader threads; headless ones decode when drawn, so
    // that every frame is the same whatever the machine.
#ifdef __EMSCRIPTEN__
    textures_->setDecodeAhead(false);  // the browser build has no threads: pictures load in place
#else
    textures_->setDecodeAhead(window_ != nullptr);
#endif
    // Headless, the dummy device's thread sleeps one buffer between rounds and closing waits for
    // it: a short buffer ends the run at once.
    audio_ = std::make_unique<Audio>(*files_, config_.headless ? kHeadlessAudioFrames : 2048);
    audio_->setObserver([this](const AudioEvent& e) {
        switch (e.kind) {
            case AudioEvent::MusicPlay:
            case AudioEvent::EffectPlay:
                trace_->write(
                    audioKindName(e.kind),
                    {{"file", e.file}, {"loop", e.loop}, {"id", e.id}, {"found", e.found}});
                break;
            case AudioEvent::MusicVolume:
                trace_->write("music-volume", {{"volume", static_cast<double>(e.volume)}});
                break;
            case AudioEvent::EffectStop:
                trace_->write("effect-stop", {{"id", e.id}});
                break;
            case AudioEvent::MusicStop:
            case AudioEvent::EffectsStop:
                trace_->write(audioKindName(e.kind), {});
                break;
        }
    });
    events_ = std::make_unique<EventDispatcher>();
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    if (target_) renderer_->setOutputSurface(target_);
    frameSizeChanged();
    particles_ = std::make_unique<ParticleCache>(*files_);
    SceneReaderOptions sceneOptions;
    sceneOptions.particleFactory = [this](const std::string& plist) -> NodePtr {
        return ParticleSystem::create(*this, plist);
    };
    scenes_ = std::make_unique<SceneReader>(*files_, *textures_, std::move(sceneOptions));
}

Engine::~Engine() {
    // Scenes first: their nodes hold textures, listeners and sounds of the services below.
    if (outgoing_) outgoing_->onExit();
    if (running_) running_->onExit();
    outgoing_.reset();
    running_.reset();
    active_.clear();
    tasks_.runPending();
    scenes_.reset();
    particles_.reset();
    events_.reset();
    renderer_.reset();
    textures_->forgetRenderer();  // SDL frees the uploaded copies with the renderer
    textures_.reset();
    audio_.reset();
    store_.reset();
    trace_.reset();
    files_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Engine::openWindow() {
    // Made hidden, then sized to the screen it is on, so it never shows larger than that screen.
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, static_cast<int>(designSize().width),
                               static_cast<int>(designSize().height),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        logLine(std::string("ENGINE: cannot open a window: ") + SDL_GetError());
        return;
    }
    Size size{static_cast<float>(config_.windowWidth), static_cast<float>(config_.windowHeight)};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (size.width <= 0 || size.height <= 0) {
        SDL_Rect usable{};
        Size area{};
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0)
            area = {static_cast<float>(usable.w), static_cast<float>(usable.h)};
        size = fitWindowToScreen(area, designSize());
    }
    const Size smallest = fitWindowToScreen({1, 1}, designSize());
    SDL_SetWindowMinimumSize(window_, static_cast<int>(smallest.width),
                             static_cast<int>(smallest.height));
    SDL_SetWindowSize(window_, static_cast<int>(size.width), static_cast<int>(size.height));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_ShowWindow(window_);
}

Size Engine::frameSize() const {
    return frameSize_;
}

void Engine::frameSizeChanged() {
    int w = 0, h = 0;
    if (window_ && sdlRenderer_ && SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) == 0 && w > 0 &&
        h > 0)
        frameSize_ = {static_cast<float>(w), static_cast<float>(h)};
    else if (target_)
        frameSize_ = {static_cast<float>(target_->w), static_cast<float>(target_->h)};
    else
        frameSize_ = designSize();
    renderer_->setView(frameSize_, designSize());
    renderer_->invalidate();
    // Pictures are kept at the size this frame draws them (headless too, so that screenshots
    // match a window's); a window decodes them again behind the old ones.
    textures_->setPixelScale(textures_->pixelScaleFor(drawnScale()));
}

float Engine::drawnScale() const {
    return renderer_->letterbox().scale;
}

Vec2 Engine::viewToDesign(Vec2 pixel) const {
    const Letterbox& box = renderer_->letterbox();
    return {(pixel.x - box.origin.x) / box.scale,
            designSize().height - (pixel.y - box.origin.y) / box.scale};
}

Vec2 Engine::designToView(Vec2 design) const {
    const Letterbox& box = renderer_->letterbox();
    return {box.origin.x + design.x * box.scale,
            box.origin.y + (designSize().height - design.y) * box.scale};
}

void Engine::toggleFullscreen() {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Engine::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Engine::runWithScene(ScenePtr scene) {
    assert(scene && !running_ && "runWithScene starts the first scene only");
    running_ = std::move(scene);
    trace_->write("scene", {{"name", running_->name()}});
    running_->enterStage(*this);
    running_->onEnterTransitionDidFinish();
}

void Engine::replaceScene(ScenePtr scene, double fadeSeconds) {
    assert(scene);
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    if (outgoing_) finishTransition();  // a fade already running ends at once
    outgoing_ = std::move(running_);
    running_ = std::move(scene);
    fadeLength_ = std::max(0.0, fadeSeconds);
    fadeElapsed_ = 0;
    events_->setEnabled(false);
    outgoing_->onExitTransitionDidStart();
    trace_->write("scene", {{"name", running_->name()}});
    running_->enterStage(*this);
    if (fadeLength_ <= 0) finishTransition();
}

void Engine::finishTransition() {
    ScenePtr old = std::move(outgoing_);
    outgoing_.reset();
    old->onExit();
    old->stopAllActionsInTree();  // nothing of it runs again, even if something still holds it
    old.reset();                  // released here unless someone else still holds it
    returnFreeMemory();
    events_->setEnabled(true);
    if (running_) running_->onEnterTransitionDidFinish();
}

void Engine::activate(Node& node) {
    if (node.registeredWithEngine()) return;
    node.registeredWithEngine() = true;
    active_.push_back(node.weak_from_this());
}

void Engine::update(double dt) {
    if (outgoing_) {
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeLength_ - kTimeEpsilon) finishTransition();
    }
    // Nodes activated while stepping join after this frame's survivors, in arrival order.
    std::vector<std::weak_ptr<Node>> current;
    current.swap(active_);
    std::vector<std::weak_ptr<Node>> kept;
    kept.reserve(current.size());
    for (auto& weak : current) {
        NodePtr n = weak.lock();
        if (!n) continue;
        if (n->isRunning() && n->stepFrame(dt) && n->isRunning()) {
            kept.push_back(weak);
        } else if (n->isRunning() && n->needsFrames()) {
            kept.push_back(weak);
        } else {
            n->registeredWithEngine() = false;
        }
    }
    kept.insert(kept.end(), active_.begin(), active_.end());
    active_.swap(kept);
}

bool Engine::wantsDraw() const {
    if (!shots_.empty() || drawRequested_) return true;
    return !config_.headless && !paused_;
}

Scene* Engine::shownScene() const {
    const bool firstHalf = outgoing_ && fadeElapsed_ < fadeLength_ / 2;
    return firstHalf ? outgoing_.get() : running_.get();
}

void Engine::draw() {
    // A window's output after a present holds nothing to read back: a capture draws afresh.
    if (!shots_.empty()) renderer_->invalidate();
    const bool firstHalf = outgoing_ && fadeElapsed_ < fadeLength_ / 2;
    {
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStarted_).count();
        const double budget = std::min(kInPlaceBudget, kInPlaceFrame - spent);
        // Pictures asked for ahead (a scene file read ahead) decode in any frame's spare time;
        // in a fade's second half the shown scene's are decoded when drawn in any case.
        if (budget > 0 || (outgoing_ && !firstHalf))
            textures_->decodeInPlace(sdlRenderer_, std::max(budget, 0.0));
    }
    renderer_->beginFrame({0, 0, 0, 255});
    Scene* shown = shownScene();
    if (shown) renderer_->drawTree(*shown);
    if (outgoing_ && fadeLength_ > 0) {
        const double half = fadeLength_ / 2;
        const double k = firstHalf ? fadeElapsed_ / half : 1.0 - (fadeElapsed_ - half) / half;
        const auto alpha = static_cast<uint8_t>(std::clamp(k, 0.0, 1.0) * 255.0 + 0.5);
        renderer_->fillRect({{0, 0}, designSize()}, {0, 0, 0, alpha});
    }
    std::vector<PendingShot> captures, screenshots;
    for (auto& shot : shots_) (shot.done ? captures : screenshots).push_back(std::move(shot));
    shots_.clear();
    // The game's own captures (the photo) hold the scene alone: read before the host's overlay
    // and without the letterbox's bars. Screenshots show the whole window as it is.
    for (auto& shot : captures) {
        const bool ok = renderer_->savePng(shot.path, true);
        trace_->write("capture", {{"path", shot.path}, {"ok", ok}});
        tasks_.post([done = std::move(shot.done), ok, path = shot.path] { done(ok, path); });
    }
    if (drawOverlay) drawOverlay(*renderer_);
    // A frame the same as the one before is not sent again: the output still shows it.
    const bool sent = renderer_->endFrame();
    for (auto& shot : screenshots) {
        const bool ok = renderer_->savePng(shot.path);
        trace_->write("screenshot", {{"path", shot.path}, {"ok", ok}});
    }
    if (window_ && sent) present();
    drawRequested_ = false;
    if (sent) ++drawn_;
}

void Engine::present() {
    const std::vector<SDL_Rect>& rects = renderer_->redrawn();
    // The window may have changed size since the frame was drawn (its event still to come): its
    // surface is then another, and the frame is shown whole, drawn whole again next.
    int w = 0, h = 0;
    const bool sameSize = SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) == 0 &&
                          float(w) == renderer_->framePixels().width &&
                          float(h) == renderer_->framePixels().height;
    if (!sameSize) renderer_->invalidate();
    if (rects.empty() || target_ || !sameSize) {
        SDL_RenderPresent(sdlRenderer_);
        return;
    }
    // SDL's software renderer draws on the window's own surface, which keeps the last frame: the
    // window system is sent only the rectangles drawn again.
    SDL_RenderFlush(sdlRenderer_);
    if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
        renderer_->invalidate();  // the surface went (a resize): the next frame goes whole
}

void Engine::captureScreen(std::string fileName,
                           std::function<void(bool ok, const std::string& path)> done) {
    shots_.push_back({files_->writablePath() + fileName, std::move(done)});
}

void Engine::screenshot(std::string path) {
    shots_.push_back({std::move(path), nullptr});
}

void Engine::tick() {
    // Every step is the same length, in a window as headless, so times never depend on the machine.
    ++frames_;
    time_ = static_cast<double>(frames_) * frameInterval_;
    if (onFrame) onFrame();
    tasks_.runPending();
    if (!paused_) update(frameInterval_);
    store_->flush();  // the step's sets, written once (nothing drawn sets a value)
}

void Engine::stepFrame() {
    frameStarted_ = std::chrono::steady_clock::now();
    if (!config_.headless) pumpEvents();
    tick();
    if (wantsDraw()) draw();
    textures_->freeLetGo(kFreeBudget);
}

void Engine::advance(double seconds) {
    const uint64_t n = static_cast<uint64_t>(seconds / frameInterval_ + 0.5);
    for (uint64_t i = 0; i < n && !ended_; ++i) stepFrame();
}

int Engine::run() {
    if (config_.headless && !config_.wallClock.now) {
        while (!ended_) stepFrame();
        return exitCode_;
    }
    WallClock clock = config_.wallClock.now ? config_.wallClock : steadyWallClock();
    // Tests that play a long script in a window run its clock faster; the steps stay the same.
    if (const double speed = testClockSpeed(std::getenv("BM_TEST_CLOCK_SPEED")); speed != 1)
        clock = fasterWallClock(std::move(clock), speed);
#ifndef __EMSCRIPTEN__
    // A window parses the scene files ahead on a thread: a tap that builds a big scene (the
    // classroom's file is 150 KB) does not parse it in its frame.
    if (window_) scenes_->parseAhead(jsonFilesIn(*files_));
#endif
    FramePacer pacer(frameInterval_);
    while (!ended_) {
        if (pacer.step() != frameInterval_) pacer = FramePacer(frameInterval_);
        const int due = pacer.stepsDue(clock.now());
        frameStarted_ = std::chrono::steady_clock::now();
        if (!config_.headless) pumpEvents();
        for (int i = 0; i < due && !ended_; ++i) {
            tick();
            // A screenshot shows its own step, even when the loop catches up several.
            if (!shots_.empty() && i + 1 < due) draw();
        }
        if (due > 0 && wantsDraw()) {
            // Pictures decoded ahead for a scene still fading in go up a few at a time.
            textures_->uploadDecoded(sdlRenderer_, kUploadBudget);
            draw();
        }
        if (due > 0) textures_->freeLetGo(kFreeBudget);
        if (!ended_) clock.sleepUntil(pacer.nextDeadline());
    }
    return exitCode_;
}

void Engine::end(int exitCode) {
    ended_ = true;
    exitCode_ = exitCode;
}

void Engine::pause() {
    paused_ = true;
}
void Engine::resume() {
    paused_ = false;
}

void Engine::enterBackground() {
    trace_->write("app", {{"state", "background"}});
    if (onBackground)
        onBackground();
    else
        pause();
    store_->flush();  // a system may end a program in the background without a word
    audio_->setPaused(true);
}

void Engine::enterForeground() {
    trace_->write("app", {{"state", "foreground"}});
    audio_->setPaused(false);
    if (onForeground)
        onForeground();
    else
        resume();
}

void Engine::handleWindowSignal(WindowSignal signal) {
    const bool showing =
        !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    switch (presence_.onSignal(signal, showing)) {
        case WindowPresence::Change::ToBackground:
            enterBackground();
            break;
        case WindowPresence::Change::ToForeground:
            enterForeground();
            break;
        case WindowPresence::Change::None:
            break;
    }
}

void Engine::injectTouch(TouchPhase phase, Vec2 design, int id) {
    if (paused_ || !running_) return;
    Touch& t = touches_[id];
    if (phase == TouchPhase::Began) {
        t = Touch{};
        t.id = id;
        t.startLocation = design;
        t.previousLocation = design;
    } else {
        t.previousLocation = t.location;
    }
    t.location = design;
    t.locationInView = designToView(design);
    const Touch copy = t;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(id);
    // Hold the scene: a handler may replace it.
    ScenePtr scene = running_;
    events_->dispatchTouch(phase, copy, scene.get());
}

void Engine::injectBackKey() {
    if (paused_ || !running_) return;
    ScenePtr scene = running_;
    events_->dispatchBack(scene.get());
}

void Engine::injectAcceleration(float x, float y, float z) {
    if (paused_ || !running_) return;
    ScenePtr scene = running_;
    events_->dispatchAcceleration(Acceleration{x, y, z, time_}, scene.get());
}

void Engine::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void Engine::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            end(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) frameSizeChanged();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                renderer_->invalidate();  // the window system may have dropped what it showed
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    handleWindowSignal(WindowSignal::Minimised);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    handleWindowSignal(WindowSignal::Hidden);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    handleWindowSignal(WindowSignal::Restored);
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    handleWindowSignal(WindowSignal::Maximised);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    handleWindowSignal(WindowSignal::Shown);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    handleWindowSignal(WindowSignal::Exposed);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    handleWindowSignal(WindowSignal::FocusGained);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (togglesFullscreen(e.key.keysym.sym, {.alt = (e.key.keysym.mod & KMOD_ALT) != 0},
                                  e.key.repeat != 0))
                toggleFullscreen();
            break;
        case SDL_KEYUP:
            if (isBackKey(e.key.keysym.sym)) injectBackKey();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                injectTouch(TouchPhase::Began,
                            viewToDesign(pixelFromWindow(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK) &&
                touches_.count(0))
                injectTouch(TouchPhase::Moved,
                            viewToDesign(pixelFromWindow(e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                touches_.count(0))
                injectTouch(TouchPhase::Ended,
                            viewToDesign(pixelFromWindow(e.button.x, e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger plays: the first finger down is the touch, others are ignored.
            const Size f = frameSize();
            const Vec2 px{e.tfinger.x * f.width, e.tfinger.y * f.height};
            const int id = 1000 + static_cast<int>(e.tfinger.fingerId % 1000);
            if (e.type == SDL_FINGERDOWN) {
                if (touches_.empty()) injectTouch(TouchPhase::Began, viewToDesign(px), id);
            } else if (touches_.count(id)) {
                injectTouch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved,
                            viewToDesign(px), id);
            }
            break;
        }
        default:
            break;
    }
}

Vec2 Engine::pixelFromWindow(int x, int y) const {
    // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size f = frameSize();
    const float sx = ww > 0 ? f.width / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? f.height / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

}  // namespace eng
