#include "scene_frame.h"

#include <cassert>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "menus/placeholder_level.h"
#include "particles.h"
#include "promo/exit_menu.h"
#include "scenes/item_collection1.h"
#include "scene_file.h"
#include "sprite.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

namespace {

constexpr int kButtonZ = 1;
constexpr int kPopupZ = 4;
constexpr int kEffectZ = 6;
constexpr int kBandZ = 20;
constexpr float kExitDialogGlobalZ = 10;
const char* const kClick = "sounds/selection.mp3";
// The top-left pair and the sound toggle of the first scenes: the buttons wholly on screen, their
// touch areas (the drawn buttons, 102 x 108) apart from each other.
constexpr eng::Vec2 kTopLeftHome{60, 885};
constexpr eng::Vec2 kTopLeftNext{60, 769};
constexpr eng::Vec2 kTopRightSound{580, 885};

}  // namespace

const std::vector<SceneValues>& sceneTable() {
    using S = SceneId;
    static const std::vector<SceneValues> table = {
        {S::ItemCollection1, "GamePlaySceneItemCollection1", "Level1", kTopLeftHome, kTopLeftNext,
         kTopRightSound, false, true, 30, true, S::CleanUp},
        {S::CleanUp, "GamePlaySceneCleanUp", "CleanUp", kTopLeftHome, kTopLeftNext, kTopRightSound,
         true, true, 30, true, S::Departure},
        {S::Departure, "GamePlaySceneDeparture", "Departure", kTopLeftHome, kTopLeftNext,
         kTopRightSound, true, true, 30, true, S::FarmHouseSpa},
        {S::FarmHouseSpa, "GamePlaySceneFarmHouseSpa", "FarmHouseSpa", kTopLeftHome, kTopLeftNext,
         kTopRightSound, true, false, 30, true, S::Camping},
        {S::Camping, "GamePlaySceneCamping", "Camping", eng::Vec2{90, 885}, eng::Vec2{200, 885},
         eng::Vec2{580, 885}, true, false, 30, true, S::Zoo},
        {S::Zoo, "GamePlaySceneZoo", "Zoo", eng::Vec2{90, 885}, eng::Vec2{200, 885},
         eng::Vec2{580, 885}, true, false, 30, true, S::DressUp1},
        {S::DressUp1, "GamePlaySceneDressUp1", "DressUP", std::nullopt, std::nullopt, std::nullopt,
         false, true, 100, true, std::nullopt},
        {S::LevelSelection, "GamePlaySceneLevelSelection", "SelectionScene", eng::Vec2{310, 106},
         std::nullopt, eng::Vec2{425, 106}, false, true, 30, false, std::nullopt},
        {S::MainMenu, "MainMenu", "", std::nullopt, std::nullopt, std::nullopt, false, false, 30,
         false, std::nullopt},
    };
    return table;
}

const SceneValues& sceneValues(SceneId id) {
    const auto& table = sceneTable();
    const auto index = static_cast<size_t>(id);
    assert(index < table.size() && table[index].id == id);
    return table[index];
}

eng::ScenePtr makeSceneFor(Game& game, SceneId id) {
    switch (id) {
        case SceneId::MainMenu:
            return MainMenu::createScene(game);
        case SceneId::LevelSelection:
            return GamePlaySceneLevelSelection::createScene(game);
        case SceneId::ItemCollection1:
            return GamePlaySceneItemCollection1::createScene(game);
        default:
            // Each mini-game's own scene replaces its placeholder here when it lands.
            return PlaceholderLevel::createScene(game, id);
    }
}

SceneFrame::SceneFrame(Game& game, SceneId id, FrameOptions options)
    : loadAd(game), values_(sceneValues(id)), options_(std::move(options)), wait_(game) {}

SceneFrame::~SceneFrame() = default;

bool SceneFrame::initFrame() {
    eng::Engine& engine = game_.engine;
    engine.textures().removeAll();

    // The accelerometer is on; no scene does anything with it.
    accel_ = std::make_shared<eng::AccelerationListener>();
    accel_->onAcceleration = [](const eng::Acceleration&) {};
    engine.events().addWithSceneGraphPriority(accel_, *this);

    listener_ = std::make_shared<eng::TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    listener_->onMoved = [this](const eng::Touch& t) { touchMoved(convertToNodeSpace(t.location)); };
    listener_->onEnded = [this](const eng::Touch& t) { touchEnded(convertToNodeSpace(t.location)); };
    listener_->onCancelled = [this](const eng::Touch& t) {
        touchEnded(convertToNodeSpace(t.location));
    };
    engine.events().addWithSceneGraphPriority(listener_, *this);

    createEarlyParts();

    // The band above the design area that shows when the scene is shrunk for a banner.
    auto band = eng::Sprite::create(engine.textures(), "black.png");
    band->setName("BlackBand");
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10);
    band->setPosition(0, 960);
    band_ = band.get();
    addChild(std::move(band), kBandZ);

    touchEffect_ = eng::ParticleSystem::create(engine, options_.touchEffect);
    addEffect(touchEffect_, kSceneCentre, options_.touchEffectAtEntry);
    createEffects();

    eng::SceneReader& scenes = engine.scenes();
    if (options_.loadSceneFile && values_.sceneFile[0] != '\0') {
        rootHolder_ = scenes.load(values_.sceneFile);
        std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline(values_.sceneFile);
        timeline_ = timeline.get();
        eng::runTimeline(*rootHolder_, std::move(timeline));
        if (options_.pauseAtFirstFrame) timeline_->gotoFrameAndPause(0);
    } else {
        rootHolder_ = eng::Node::create();
        rootHolder_->setName(values_.className);
        rootHolder_->setContentSize({640, 960});
    }
    root_ = rootHolder_.get();
    lookUpParts();
    return true;
}

void SceneFrame::addEffect(std::shared_ptr<eng::ParticleSystem> effect, eng::Vec2 position,
                           AtEntry atEntry) {
    effects_.push_back({std::move(effect), position, atEntry});
}

void SceneFrame::onEnter() {
    assert(rootHolder_ && "a frame scene enters the stage once");
    eng::TextureCache& textures = game_.engine.textures();

    if (options_.waitBeforePopup) wait_.setWaiting();
    if (values_.interstitial) loadInterAd(*this, nullptr);
    popup_ = BigBannerPromotion::createBigBannerPromotion(game_, nullptr, *this);
    if (popup_) {
        popup_->setName("BigBannerPromotion");
        addChild(popup_, kPopupZ);
    }
    loadBigBanner();
    setSceneScale(*this);

    if (const auto home = values_.home ? values_.home : options_.homeIfNone) {
        home_ = eng::Sprite::create(textures, "home.png");
        home_->setName("Home");
        home_->setPosition(*home);
        addChild(home_, kButtonZ);
    }
    if (values_.hintHand) {
        hand_ = eng::Sprite::create(textures, "hand.png");
        hand_->setName("Hand");
        hand_->setVisible(false);
        addChild(hand_, kButtonZ);
    }
    if (values_.next) {
        next_ = eng::Sprite::create(textures, "next.png");
        next_->setName("Next");
        next_->setPosition(*values_.next);
        addChild(next_, kButtonZ);
    }
    if (values_.sound) addSoundButton(*values_.sound, *this);

    for (PendingEffect& e : effects_) {
        e.effect->setPosition(e.position);
        if (!e.effect->parent()) addChild(e.effect, kEffectZ);
        if (e.atEntry == AtEntry::Stop) e.effect->stopSystem();
        if (e.atEntry == AtEntry::Restart) e.effect->resetSystem();
    }

    addChild(std::move(rootHolder_), options_.rootZ);

    if (values_.exitDialog) {
        if (auto dialog = exitMenu::createExitMenu(game_, nullptr, *this)) {
            dialog->setName("exitMenu");
            dialog->setGlobalZOrder(kExitDialogGlobalZ);
            exitDialog_ = dialog.get();
            addChild(std::move(dialog), values_.exitDialogZ);
        }
    }

    loadAd::onEnter();
}

void SceneFrame::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    opening();
}

void SceneFrame::loadBigBanner() { wait_.loadBigBanner(*this); }

bool SceneFrame::onTouchBegan(const eng::Touch& touch) {
    if (!isSceneTouchEnable()) return false;
    if (wait_.waiting()) return false;
    // Touches arrive in design coordinates; the hit tests work in this layer's space.
    const eng::Vec2 point = convertToNodeSpace(touch.location);
    touchFeedback(point);

    if (options_.targetsFirst) {
        if (std::optional<bool> claimed = touchTargets(point)) return *claimed;
    }
    if (hits(home_.get(), point)) {
        goHome();
        return false;
    }
    if (hits(next_.get(), point)) {
        goNext();
        return false;
    }
    if (options_.targetsFirst) return false;
    return touchTargets(point).value_or(false);
}

std::optional<bool> SceneFrame::touchTargets(eng::Vec2) { return std::nullopt; }

void SceneFrame::touchFeedback(eng::Vec2 point) {
    touchEffect_->setPosition(point);
    touchEffect_->resetSystem();
    if (!options_.clickSound.empty()) playEffect(options_.clickSound);
}

void SceneFrame::touchMoved(eng::Vec2) {}
void SceneFrame::touchEnded(eng::Vec2) {}

bool SceneFrame::hits(const eng::Node* node, eng::Vec2 point) const {
    if (!node || !node->parent()) return false;
    const eng::Vec2 inParent = node->parent()->convertToNodeSpace(convertToWorldSpace(point));
    return node->boundingBox().contains(inParent);
}

void SceneFrame::leaveTo(SceneId id, bool silent) {
    game_.engine.events().removeAll();
    stopAllActions();
    stopAllEffect();
    if (!silent) playEffect(kClick);
    // Made after the listeners are gone: the new scene registers its own.
    runScene(makeSceneFor(game_, id));
}

void SceneFrame::goHome() { leaveTo(SceneId::MainMenu, options_.silentHome); }

void SceneFrame::goNext() {
    assert(values_.nextScene && "a scene with a next button has a next scene");
    leaveTo(*values_.nextScene);
}

}  // namespace bm
