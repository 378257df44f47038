// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The class family every screen is a layer of, and how a screen is made. loadBanner (the banner
// scene scaling) -> Animations (scene change, scene-touch gate, stock animations) -> loadAd (the
// interstitial overlay), with Music as loadAd's second base. Depends on the engine's scene graph,
// game.h and music.h. The banner and interstitial operations, over the host bridge, are in this
// folder (load_banner.cpp, load_ad.cpp). Screens register no listener and hold no globals.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "game.h"
#include "geometry.h"
#include "music.h"
#include "scene.h"

namespace eng {
class Menu;
class ProgressTimer;
class Sprite;
}  // namespace eng

namespace bm {

// Makes a screen the family's way: allocated without throwing, bases constructed with the game,
// then its creation step init(args...); nothing when the allocation or the creation step fails.
template <class T, class... InitArgs>
std::shared_ptr<T> makeScreen(Game& game, InitArgs&&... args) {
    T* raw = new (std::nothrow) T(game);
    if (!raw) return nullptr;
    std::shared_ptr<T> screen(raw);
    if (!screen->init(std::forward<InitArgs>(args)...)) return nullptr;
    return screen;
}

// The scene factory: a new plain scene whose only child is the layer T::create(args...) makes;
// scene and layer are named after the screen (the trace's "scene" name, "Splash/loadingSc/Bar").
template <class T, class... Args>
eng::ScenePtr makeScreenScene(const std::string& name, Args&&... args) {
    auto scene = eng::Scene::create();
    scene->setName(name);
    if (auto layer = T::create(std::forward<Args>(args)...)) {
        layer->setName(name);
        scene->addChild(std::move(layer));
    }
    return scene;
}

// The endless shake of shakeNodeEase (eased) and shakeNode (even): by offset in t seconds and
// back in t seconds, over and over. Not yet run on any node.
eng::ActionPtr shakeForever(eng::Vec2 offset, float t, bool eased);

class loadBanner : public eng::Layer {
public:
    explicit loadBanner(Game& game) : game_(game) {}

    // Scene entry's banner step: sends "showAd"; once the host has reported a banner ("scaleY"),
    // sends it again and shrinks `layer` from its bottom edge (anchor (0, 0), vertical scale
    // 1 - banner / view height) to free the banner's band at the top; otherwise, when banners
    // are allowed, asks for one with setScale().
    void setSceneScale(eng::Node& layer);
    // Sends "loadAdMobBanner" with {"bundleid": "loadADMob"}: load a banner and report its height.
    void setScale();
    using eng::Node::setScale;

    Game& game() const { return game_; }

protected:
    Game& game_;
};

class Animations : public loadBanner {
public:
    // Opens the scene-touch gate: making any screen or popup reopens it.
    explicit Animations(Game& game);

    // The scene-touch gate, the stored bool "touchState" (open when absent).
    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable() const;

    // Replaces the running scene through a 0.5 s fade; the old scene is released after it.
    void runScene(eng::ScenePtr scene);
    // The same as runScene.
    void runWithInterScene(eng::ScenePtr scene);

    // Forever on the node: move by (dx, dy) in t seconds and back in t seconds, the pair eased
    // exponential in-out. A second call adds a second shake (stop the node's actions first).
    void shakeNodeEase(eng::Node& node, float dx, float dy, float t);
    // The same without easing.
    void shakeNode(eng::Node& node, float dx, float dy, float t);
    // Forever on the node, the cycle eased bounce in-out: wait t, scale to s1 in t, wait t,
    // scale to s2 in t (seconds).
    void scaleUpDown(eng::Node& node, float t, float s1, float s2);
};

class loadAd : public Animations, public Music {
public:
    explicit loadAd(Game& game) : Animations(game), Music(game) {}

    // Remembers the layer and the optional menu (held weakly) and puts up the interstitial
    // overlay with showImage().
    void loadInterAd(eng::Node& layer, eng::Menu* menu);
    // The interstitial overlay on the remembered layer: a backdrop with a loading bar, removed
    // when the bar has filled ("useCase" 1, 2 and any unknown one, "load" seconds after a 1 s
    // wait) or 0.4 s after (use case 3), with the host's interstitial asked for on the way.
    void showImage();

    // The overlay and its bar while they are up, else nullptr (the layer's tree owns them).
    eng::Sprite* interstitialOverlay() const;
    eng::ProgressTimer* interstitialBar() const;

private:
    std::weak_ptr<eng::Node> layer_;
    std::weak_ptr<eng::Menu> menu_;
    std::weak_ptr<eng::Sprite> overlay_;
    std::weak_ptr<eng::Sprite> strip_;
    std::weak_ptr<eng::ProgressTimer> bar_;
    eng::Vec2 centre_;
};

}  // namespace bm
