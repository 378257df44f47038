/*
 * Shows a plain backdrop in place of the mini-game whose id it is given. The constructor passes
 * the id and options to the scene frame, telling it to load no scene file, and lookUpParts hangs
 * the backdrop on the frame's root.
 */
#include "placeholder_level.h"

#include <cassert>
#include <new>

#include "engine.h"
#include "sprite.h"

namespace bm {

namespace {

FrameOptions placeholderOptions() {
    FrameOptions options;
    options.loadSceneFile = false;
    options.homeIfNone = eng::Vec2{60, 885};  // as in the first scenes; no dress-up buttons yet
    return options;
}

}  // namespace

PlaceholderLevel::PlaceholderLevel(Game& game, SceneId id)
    : SceneFrame(game, id, placeholderOptions()) {
    assert(id != SceneId::MainMenu && id != SceneId::LevelSelection && "only mini-games");
}

std::shared_ptr<PlaceholderLevel> PlaceholderLevel::create(Game& game, SceneId id) {
    auto* raw = new (std::nothrow) PlaceholderLevel(game, id);
    if (!raw) return nullptr;
    // Owned before init runs, so a failed init releases the layer on return.
    std::shared_ptr<PlaceholderLevel> layer(raw);
    if (!layer->init()) return nullptr;
    return layer;
}

eng::ScenePtr PlaceholderLevel::createScene(Game& game, SceneId id) {
    return makeScreenScene<PlaceholderLevel>(sceneValues(id).className, game, id);
}

bool PlaceholderLevel::init() { return initFrame(); }

// The frame must have a root by this step, even without a scene file, since the backdrop becomes
// its child.
void PlaceholderLevel::lookUpParts() {
    auto backdrop = eng::Sprite::create(game_.engine.textures(), "loadingSc/bg.png");
    backdrop->setName("Backdrop");
    backdrop->setPosition(320, 480);
    sceneRoot()->addChild(std::move(backdrop));
}

}  // namespace bm
