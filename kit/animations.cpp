// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The scene change, the scene-touch gate and the stock animations of the screen family.
#include "action.h"
#include "engine.h"
#include "screen.h"
#include "store.h"

namespace bm {

namespace {

constexpr double kFadeSeconds = 0.5;

}  // namespace

// The way out and the way back cancel, so a cycle ends where it began and repeating it adds no
// drift. `t` is one way: an offset of {10, 0} with t = 0.5 goes out and back in 1 second. The
// easing wraps the whole cycle, not each way.
eng::ActionPtr shakeForever(eng::Vec2 offset, float t, bool eased) {
    eng::FinitePtr cycle = eng::sequence({eng::moveBy(t, offset), eng::moveBy(t, -offset)});
    if (eased) cycle = eng::eased(eng::Ease::ExponentialInOut, std::move(cycle));
    return eng::repeatForever(std::move(cycle));
}

Animations::Animations(Game& game) : loadBanner(game) {
    enableSceneTouch();
}

void Animations::enableSceneTouch() {
    game_.engine.store().setBool("touchState", true);
}

void Animations::disableSceneTouch() {
    game_.engine.store().setBool("touchState", false);
}

bool Animations::isSceneTouchEnable() const {
    // A store without the key counts as touch enabled.
    return game_.engine.store().getBool("touchState", true);
}

void Animations::runScene(eng::ScenePtr scene) {
    game_.engine.replaceScene(std::move(scene), kFadeSeconds);
}

void Animations::runWithInterScene(eng::ScenePtr scene) {
    runScene(std::move(scene));
}

void Animations::shakeNodeEase(eng::Node& node, float dx, float dy, float t) {
    node.runAction(shakeForever({dx, dy}, t, true));
}

void Animations::shakeNode(eng::Node& node, float dx, float dy, float t) {
    node.runAction(shakeForever({dx, dy}, t, false));
}

// One round takes 4 * t: wait, scale to s1, wait, scale to s2, so t = 0.5 gives 2 seconds. The
// bounce is applied over the whole round, waits included.
void Animations::scaleUpDown(eng::Node& node, float t, float s1, float s2) {
    node.runAction(eng::repeatForever(eng::eased(
        eng::Ease::BounceInOut,
        eng::sequence({eng::delay(t), eng::scaleTo(t, s1), eng::delay(t), eng::scaleTo(t, s2)}))));
}

}  // namespace bm
