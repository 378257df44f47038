// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "harness.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "launch.h"
#include "store.h"

namespace bmtest {

namespace fs = std::filesystem;

// The page address goes into the JSON unescaped, so it must hold no quotes or backslashes. The
// result is a whole JSON object, the form in which gameConfig() writes releaseJson to disk.
std::string releaseSettings(bool parentalGate, const std::string& privacyPage) {
    const char* apps = "https://store.example.com/apps/developer?id=Brindlemoor+Studio";
    const char* page = "https://store.example.com/apps/details?id=com.velto.Brindlemoor";
    return std::string("{\"publisherAppsUrl\": \"") + apps + "\",\n \"storePageUrl\": \"" + page +
           "\",\n \"privacyPolicyUrl\": \"" + privacyPage +
           "\",\n \"promotionServer\": \"\",\n \"parentalGate\": " +
           (parentalGate ? "true" : "false") + "}\n";
}

std::string contentDir() {
    return BM_CONTENT_DIR;
}

// Takes a point in the 640 x 960 design space, y counted up from the bottom, and gives 0xRRGGBB.
// In a 1280 x 1920 picture, (320, 480) reads column 640 of row 1919 - 960 = 959. An x of 640 or a
// y of 960 already falls outside the pixels. A file that does not load gives 0xffffffff, which no
// pixel can equal because the top byte is otherwise zero.
uint32_t pixelAt(const std::string& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return 0xffffffffu;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const int row = rgba->h - 1 - y * rgba->h / 960;
    const int column = x * rgba->w / 640;
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch + column * 4;
    const uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    SDL_FreeSurface(rgba);
    return c;
}

Harness::Harness(HarnessConfig config) : config_(std::move(config)) {
    dataDir_ = config_.dataDir;
    if (dataDir_.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "bm-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so tmpl holds the real path
        // afterwards.
        if (!mkdtemp(tmpl.data())) std::abort();
        dataDir_ = tmpl;
        // Set only for a directory made here, so the destructor leaves one named by the caller in
        // place.
        ownDataDir_ = true;
    }
    eng::EngineConfig ec;
    ec.headless = true;
    ec.contentRoot = contentDir();
    ec.dataDir = dataDir_;
    ec.seed = config_.seed;
    ec.keepTrace = config_.keepTrace;
    engine_ = std::make_unique<eng::Engine>(ec);
}

Harness::~Harness() {
    // The engine goes first, while the app its scenes were built with still exists.
    engine_.reset();
    app_.reset();
    if (ownDataDir_) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

eng::Store& Harness::store() {
    return engine_->store();
}
eng::Trace& Harness::trace() {
    return engine_->trace();
}

bm::GameConfig Harness::gameConfig() const {
    bm::GameConfig game{.hostBannerPixels = config_.hostBanner,
                        .viewPixels = config_.viewPixels,
                        .picturesDir = config_.picturesDir.empty()
                                           ? (fs::path(dataDir_) / "Pictures").string()
                                           : config_.picturesDir};
    if (!config_.releaseJson.empty()) {
        const fs::path file = fs::path(dataDir_) / "release-test.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(file) << config_.releaseJson;
        game.releaseFile = file.string();
    }
    return game;
}

void Harness::launch() {
    assert(!app_ && "launch once, before app()");
    app_ = bm::launchGame(*engine_, gameConfig());
}

bm::GameApp& Harness::app() {
    // Built on first use and without launching, for tests that start a scene of their own. After
    // launch() this returns the launched app.
    if (!app_) {
        app_ = std::make_unique<bm::GameApp>(*engine_, gameConfig());
        bm::addContentSearchPaths(*engine_);
    }
    return *app_;
}

void Harness::start(eng::ScenePtr scene) {
    engine_->runWithScene(std::move(scene));
}

TestScreen& Harness::startTestScreen() {
    auto scene = bm::makeScreenScene<TestScreen>("Test", game());
    // Looked up before start(), which moves the scene pointer away.
    auto* screen = dynamic_cast<TestScreen*>(scene->getChildByName("Test"));
    assert(screen);
    start(std::move(scene));
    return *screen;
}

void Harness::advance(double seconds) {
    engine_->advance(seconds);
}
void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->stepFrame();
}
double Harness::now() const {
    return engine_->time();
}

// Down and up fall in separate frames, so a tap moves the clock by two frames. A test that
// measures from the touch itself has to take its time from the trace.
void Harness::tap(eng::Vec2 p) {
    touchDown(p);
    frames(1);
    touchUp(p);
    frames(1);
}
void Harness::touchDown(eng::Vec2 p) {
    engine_->injectTouch(eng::TouchPhase::Began, p);
}
void Harness::touchMove(eng::Vec2 p) {
    engine_->injectTouch(eng::TouchPhase::Moved, p);
}
void Harness::touchUp(eng::Vec2 p) {
    engine_->injectTouch(eng::TouchPhase::Ended, p);
}

// A path of n points takes n + 1 frames; a single point acts as a tap.
void Harness::drag(const std::vector<eng::Vec2>& path) {
    if (path.empty()) return;
    touchDown(path.front());
    frames(1);
    for (size_t i = 1; i < path.size(); ++i) {
        touchMove(path[i]);
        frames(1);
    }
    touchUp(path.back());
    frames(1);
}

void Harness::rub(eng::Vec2 from, const eng::Node& area, int moves) {
    touchDown(from);
    frames(1);
    moveOver(area, moves);
    // With no moves lastMove_ would be unset or left from an earlier rub, so the finger lifts
    // where it went down.
    touchUp(moves > 0 ? lastMove_ : from);
    frames(1);
}

void Harness::rub(const eng::Node& tool, const eng::Node& area, int moves) {
    rub(centreOf(tool), area, moves);
}

// Sends moves only, so the touch must already be down. For a 200 x 100 box centred on (300, 400)
// the finger alternates between (250, 375) and (350, 425).
void Harness::moveOver(const eng::Node& area, int moves) {
    // A quarter of the box either side of its centre, in world (design) space.
    const eng::Rect local{{0, 0}, area.contentSize()};
    const eng::Rect box = area.nodeToWorldTransform().apply(local);
    const eng::Vec2 centre = centreOf(area);
    const eng::Vec2 swing{box.size.width / 4, box.size.height / 4};
    for (int i = 0; i < moves; ++i) {
        lastMove_ = i % 2 == 0 ? centre - swing : centre + swing;
        touchMove(lastMove_);
        frames(1);
    }
}

void Harness::back() {
    engine_->injectBackKey();
}

eng::Scene* Harness::scene() const {
    return engine_->runningScene();
}

eng::Node* Harness::find(std::string_view path) const {
    eng::Scene* s = scene();
    return s ? s->findByPath(path) : nullptr;
}

// Goes through the world transform, so the point stays right when a parent is moved or scaled, as
// when a banner shrinks the scene.
eng::Vec2 Harness::centreOf(const eng::Node& node) const {
    const eng::Rect local{{0, 0}, node.contentSize()};
    const eng::Rect world = node.nodeToWorldTransform().apply(local);
    return {world.origin.x + world.size.width / 2, world.origin.y + world.size.height / 2};
}

std::vector<std::string> Harness::effectsSince(double time) const {
    std::vector<std::string> out;
    // The small margin keeps an effect recorded at exactly the given time despite rounding.
    for (const auto* r : engine_->trace().find("effect"))
        if (r->time >= time - 1e-6) out.push_back(r->fields.at("file"));
    return out;
}

std::vector<std::string> Harness::hostMessages() const {
    std::vector<std::string> out;
    for (const auto* r : engine_->trace().find("host")) out.push_back(r->fields.at("message"));
    return out;
}

// In order of entry with repeats kept, so a trip that returns to the menu lists it twice.
std::vector<std::string> Harness::scenesEntered() const {
    std::vector<std::string> out;
    for (const auto* r : engine_->trace().find("scene")) out.push_back(r->fields.at("name"));
    return out;
}

// Moves the clock by one frame. In a temporary data directory the picture is deleted with the
// harness, so read it before then.
std::string Harness::screenshot(const std::string& fileName) {
    const std::string path = (fs::path(dataDir_) / fileName).string();
    engine_->screenshot(path);
    frames(1);
    return path;
}

}  // namespace bmtest
