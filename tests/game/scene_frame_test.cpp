// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The frame every mini-game scene stands on, driven headless through the real scenes and a small
// scene of our own with one target: what entry builds, the touch head's order (gate, banner wait,
// feedback, home, next, targets), leaving, and the chain of next buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "harness.h"
#include "menu.h"
#include "menus/scene_frame.h"
#include "particles.h"
#include "physics.h"
#include "promo/promotion.h"
#include "scenes/dress_up1.h"
#include "sprite.h"
#include "store.h"

namespace {

using bm::SceneId;

constexpr double kShown = 0.6;  // the big banner has come in
const eng::Vec2 kCross{600, 130};
const eng::Vec2 kEmpty{320, 300};  // nothing of the frame lies here
const std::string kClick = "sounds/selection.mp3";

// A scene on the frame with one target and a step that ends one second after the target fires.
class TargetScene final : public bm::SceneFrame {
public:
    static std::shared_ptr<TargetScene> create(bm::Game& game, bm::FrameOptions options) {
        options.loadSceneFile = false;  // its one target is all it has
        auto scene = std::make_shared<TargetScene>(game, std::move(options));
        return scene->init() ? scene : nullptr;
    }
    TargetScene(bm::Game& game, bm::FrameOptions options)
        : SceneFrame(game, SceneId::ItemCollection1, std::move(options)) {}
    bool init() { return initFrame(); }

    eng::Node* target = nullptr;
    int fired = 0;      // the target was hit
    int stepEnded = 0;  // the target's step ran to its end
    int moved = 0;      // moves and ends of claimed touches
    int ended = 0;
    bool stepOnTarget = false;  // the step's sequence runs on the target, not the layer

protected:
    void lookUpParts() override {
        auto node = eng::Node::create();
        node->setName("Target");
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize({100, 100});
        node->setPosition(kEmpty);
        target = node.get();
        sceneRoot()->addChild(std::move(node));
    }
    std::optional<bool> touchTargets(eng::Vec2 point) override {
        if (!hits(target, point)) return std::nullopt;
        ++fired;
        auto step = eng::sequence({eng::delay(1), eng::call([this] { ++stepEnded; })});
        if (stepOnTarget) {
            target->runAction(std::move(step));
        } else {
            runAction(std::move(step));
        }
        return true;
    }
    void touchMoved(eng::Vec2) override { ++moved; }
    void touchEnded(eng::Vec2) override { ++ended; }
};

// A scene on the frame that lives in a physics world kept still by the frame's edge box.
class PhysicsScene final : public bm::SceneFrame {
public:
    static std::shared_ptr<PhysicsScene> create(bm::Game& game, eng::PhysicsWorld& world) {
        bm::FrameOptions options;
        options.loadSceneFile = false;
        auto scene = std::make_shared<PhysicsScene>(game, std::move(options));
        if (!scene->initFrame()) return nullptr;
        scene->addRejectingEdgeBox(world);
        scene->world = &world;
        return scene;
    }
    PhysicsScene(bm::Game& game, bm::FrameOptions options)
        : SceneFrame(game, SceneId::DressUp1, std::move(options)) {}
    eng::PhysicsWorld* world = nullptr;
};

struct FrameRun {
    FrameRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
    }
    ~FrameRun() { bm::Promotion::release(h.game()); }

    // Starts a scene and returns its frame layer (named after the scene).
    bm::SceneFrame& start(eng::ScenePtr scene) {
        const std::string name = scene->name();
        h.start(std::move(scene));
        auto* frame = dynamic_cast<bm::SceneFrame*>(h.find(name));
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    bm::SceneFrame& start(SceneId id) { return start(bm::makeSceneFor(h.game(), id)); }
    TargetScene& startTarget(bm::FrameOptions options = {}) {
        auto scene = eng::Scene::create();
        scene->setName("Target");
        auto layer = TargetScene::create(h.game(), std::move(options));
        layer->setName("Target");
        TargetScene* raw = layer.get();
        scene->addChild(std::move(layer));
        h.start(std::move(scene));
        return *raw;
    }
    // Closes the big banner with its cross and lets the wait notice it.
    void passBanner(const bm::SceneFrame& frame) {
        h.advance(kShown);
        h.tap(kCross);
        h.advance(2.0);
        ASSERT_FALSE(frame.bannerWaiting());
    }
    int clicksSince(double t) const {
        int n = 0;
        for (const std::string& e : h.effectsSince(t)) n += e == kClick;
        return n;
    }
    std::string lastScene() const { return h.scenesEntered().back(); }

    bmtest::Harness h;
};

eng::Vec2 worldPos(const eng::Node& node) {
    return node.parent()->convertToWorldSpace(node.position());
}

}  // namespace

TEST(SceneFrame, EntryBuildsEachScenesValues) {
    const struct {
        SceneId id;
        eng::Vec2 home, next, sound;
        bool hand, exitDialog;
    } cases[] = {
        {SceneId::ItemCollection1, {60, 885}, {60, 769}, {580, 885}, false, true},
        {SceneId::CleanUp, {60, 885}, {60, 769}, {580, 885}, true, true},
        {SceneId::FarmHouseSpa, {60, 885}, {60, 769}, {580, 885}, true, false},
        {SceneId::Zoo, {90, 885}, {200, 885}, {580, 885}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bm::sceneValues(c.id).className);
        FrameRun r;
        bm::SceneFrame& f = r.start(c.id);
        EXPECT_EQ(r.lastScene(), bm::sceneValues(c.id).className);
        ASSERT_NE(f.homeButton(), nullptr);
        EXPECT_EQ(f.homeButton()->position(), c.home);
        EXPECT_EQ(f.homeButton()->localZOrder(), 1);
        ASSERT_NE(f.nextButton(), nullptr);
        EXPECT_EQ(f.nextButton()->position(), c.next);
        ASSERT_NE(f.soundToggle(), nullptr);
        EXPECT_EQ(worldPos(*f.soundToggle()), c.sound);
        EXPECT_EQ(f.hintHand() != nullptr, c.hand);
        if (f.hintHand()) {
            EXPECT_FALSE(f.hintHand()->isVisible());
        }
        EXPECT_EQ(f.exitDialog() != nullptr, c.exitDialog);
        if (f.exitDialog()) {
            EXPECT_EQ(f.exitDialog()->localZOrder(), 30);
            EXPECT_FLOAT_EQ(f.exitDialog()->globalZOrder(), 10);
        }
        // The promotional hooks: the interstitial overlay, the popup at z-order 4, the wait.
        EXPECT_NE(f.interstitialOverlay(), nullptr);
        ASSERT_NE(f.bigBanner(), nullptr);
        EXPECT_EQ(f.bigBanner()->parent(), &f);
        EXPECT_EQ(f.bigBanner()->localZOrder(), 4);
        EXPECT_TRUE(f.bannerWaiting());
        // The band over the top edge and the touch feedback, quiet until a touch where the
        // scene stops it at entry (the classroom lets its own run).
        ASSERT_NE(f.blackBand(), nullptr);
        EXPECT_EQ(f.blackBand()->position(), (eng::Vec2{0, 960}));
        EXPECT_EQ(f.blackBand()->localZOrder(), 20);
        EXPECT_FLOAT_EQ(f.blackBand()->scaleX(), 9.8f);
        EXPECT_FLOAT_EQ(f.blackBand()->scaleY(), 10);
        EXPECT_EQ(f.touchEffect()->parent(), &f);
        EXPECT_EQ(f.touchEffect()->localZOrder(), 6);
        if (f.options().touchEffectAtEntry == bm::AtEntry::Stop) {
            EXPECT_FALSE(f.touchEffect()->isEmitting());
        }
        EXPECT_EQ(f.sceneRoot()->parent(), &f);
        EXPECT_NE(f.accelerationListener(), nullptr);
    }
}

TEST(SceneFrame, ATouchDuringTheBannerWaitDoesNothingAtAll) {
    FrameRun r;
    bm::FrameOptions options;
    options.clickSound = "sounds/bulb.mp3";  // told apart from the popup's own click
    TargetScene& s = r.startTarget(options);
    r.h.advance(kShown);
    const eng::Vec2 effectAt = s.touchEffect()->position();
    const double t = r.h.now();
    for (eng::Vec2 p : {s.homeButton()->position(), s.nextButton()->position(), kEmpty}) {
        r.h.tap(p);
        EXPECT_FALSE(r.h.engine().inTransition());
    }
    for (const std::string& e : r.h.effectsSince(t)) EXPECT_NE(e, "sounds/bulb.mp3");
    EXPECT_FALSE(s.touchEffect()->isEmitting());
    EXPECT_EQ(s.touchEffect()->position(), effectAt);
    EXPECT_EQ(s.fired, 0);
    EXPECT_EQ(r.lastScene(), "Target");
    // Once the cross has been noticed the same touch is the scene's: effect, click, target.
    r.h.tap(kCross);
    r.h.advance(2.0);
    ASSERT_FALSE(s.bannerWaiting());
    const double after = r.h.now();
    r.h.tap(kEmpty);
    const std::vector<std::string> played = r.h.effectsSince(after);
    EXPECT_NE(std::find(played.begin(), played.end(), "sounds/bulb.mp3"), played.end());
    EXPECT_TRUE(s.touchEffect()->isEmitting());
    EXPECT_EQ(s.touchEffect()->position(), kEmpty);
    EXPECT_EQ(s.fired, 1);
}

TEST(SceneFrame, AClosedGateRefusesTheTouch) {
    FrameRun r;
    bm::SceneFrame& f = r.start(SceneId::CleanUp);
    r.passBanner(f);
    r.h.store().setBool("touchState", false);
    r.h.tap(f.homeButton()->position());
    EXPECT_FALSE(f.touchEffect()->isEmitting());
    EXPECT_FALSE(r.h.engine().inTransition());
}

TEST(SceneFrame, HomeComesBeforeNextAndNextBeforeTheScenesTargets) {
    // Where the target and the buttons overlap, and where the touch goes.
    const struct {
        const char* what;
        bool targetOnHome, nextOnHome, targetsFirst;
        const char* leadsTo;  // nullptr: the target fires and the scene stays
    } cases[] = {
        {"target under home", true, false, false, "MainMenu"},
        {"target under next", false, false, false, "GamePlaySceneCleanUp"},
        {"next and target under home", true, true, false, "MainMenu"},
        {"targets first", true, false, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRun r;
        bm::FrameOptions options;
        options.targetsFirst = c.targetsFirst;
        TargetScene& s = r.startTarget(options);
        const auto keep = s.shared_from_this();  // its counters are read after it has left
        r.passBanner(s);
        const eng::Vec2 home = s.homeButton()->position();
        if (c.nextOnHome) s.nextButton()->setPosition(home);
        s.target->setPosition(c.targetOnHome ? home : s.nextButton()->position());
        r.h.tap(c.targetOnHome ? home : s.nextButton()->position());
        r.h.advance(0.5);
        if (c.leadsTo) {
            EXPECT_EQ(s.fired, 0);
            EXPECT_EQ(r.lastScene(), c.leadsTo);
        } else {
            EXPECT_EQ(s.fired, 1);
            EXPECT_EQ(r.lastScene(), "Target");
        }
    }
}

// With the targets first, a step that fires keeps its touch whatever lies under it; a touch that
// fires nothing may still leave by home or next, and is otherwise kept so its moves arrive.
TEST(SceneFrame, TargetsFirstAStepThatFiresKeepsItsTouch) {
    const struct {
        const char* what;
        bool targetOnHome;    // else the target is away from the touch
        const char* leadsTo;  // nullptr: the scene stays
        int fired;
    } cases[] = {
        {"a tool lying over home is picked up", true, nullptr, 1},
        {"home with nothing over it", false, "MainMenu", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRun r;
        bm::FrameOptions options;
        options.targetsFirst = true;
        TargetScene& s = r.startTarget(options);
        const auto keep = s.shared_from_this();
        r.passBanner(s);
        const eng::Vec2 home = s.homeButton()->position();
        s.target->setPosition(c.targetOnHome ? home : eng::Vec2{320, 600});
        r.h.drag({home, home + eng::Vec2{0, -20}, home + eng::Vec2{0, -40}});
        r.h.advance(0.5);
        EXPECT_EQ(s.fired, c.fired);
        EXPECT_EQ(r.lastScene(), c.leadsTo ? c.leadsTo : "Target");
        if (!c.leadsTo) {
            EXPECT_EQ(s.moved, 2);
            EXPECT_EQ(s.ended, 1);
        }
    }
    FrameRun r;
    bm::FrameOptions options;
    options.targetsFirst = true;
    TargetScene& s = r.startTarget(options);
    r.passBanner(s);
    s.target->setPosition({320, 600});
    r.h.drag({kEmpty, kEmpty + eng::Vec2{10, 0}});
    EXPECT_EQ(s.fired, 0);
    EXPECT_EQ(s.moved, 1);  // nothing hit: the touch is still the scene's
    EXPECT_EQ(s.ended, 1);
}

TEST(SceneFrame, LeavingDuringAStepRunsNoCallbackOfTheOldScene) {
    for (const bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "the step runs on a node of the scene" : "on the layer");
        FrameRun r;
        TargetScene& s = r.startTarget();
        const auto keep = s.shared_from_this();  // its counters are read after it has left
        s.stepOnTarget = onChild;
        r.passBanner(s);
        r.h.tap(kEmpty);
        ASSERT_EQ(s.fired, 1);
        r.h.advance(0.7);
        r.h.tap(s.homeButton()->position());  // the step would end during the fade
        EXPECT_TRUE(r.h.engine().inTransition());
        r.h.advance(3.0);
        EXPECT_EQ(r.lastScene(), "MainMenu");
        EXPECT_EQ(s.stepEnded, 0);
    }
}

// The layouts scenes ask for: the root under the buttons, effects at their own z-order, and a
// root placed at creation with no frame parts at entry and the exit-dialog object left alone.
TEST(SceneFrame, EntryOptionsPlaceTheRootTheEffectsAndTheDialog) {
    {
        SCOPED_TRACE("root before the buttons, effects at 8");
        FrameRun r;
        bm::FrameOptions options;
        options.rootBeforeButtons = true;
        options.rootZ = 1;
        options.effectZ = 8;
        TargetScene& s = r.startTarget(options);
        const auto& children = s.children();
        const auto at = [&](const eng::Node* n) {
            return std::find_if(children.begin(), children.end(),
                                [n](const eng::NodePtr& c) { return c.get() == n; });
        };
        EXPECT_LT(at(s.sceneRoot()), at(s.homeButton()));
        EXPECT_LT(at(s.sceneRoot()), at(s.nextButton()));
        EXPECT_EQ(s.sceneRoot()->localZOrder(), 1);
        EXPECT_EQ(s.touchEffect()->localZOrder(), 8);
        // Drawn over the root: the home button wins where both are.
        s.target->setPosition(s.homeButton()->position());
        r.passBanner(s);
        r.h.tap(s.homeButton()->position());
        EXPECT_TRUE(r.h.engine().inTransition());
    }
    {
        SCOPED_TRACE("root at creation");
        FrameRun r;
        bm::FrameOptions options;
        options.rootAtCreation = true;
        options.exitDialogGlobalZ.reset();
        auto layer = TargetScene::create(r.h.game(), options);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->sceneRoot()->parent(), layer.get());  // before any entry
        EXPECT_EQ(layer->sceneRoot()->position(), bm::kSceneCentre);
        EXPECT_EQ(layer->sceneRoot()->anchorPoint(), (eng::Vec2{0.5f, 0.5f}));
        auto scene = eng::Scene::create();
        scene->setName("Target");
        layer->setName("Target");
        TargetScene& s = *layer;
        scene->addChild(std::move(layer));
        r.h.start(std::move(scene));
        EXPECT_EQ(s.homeButton(), nullptr);
        EXPECT_EQ(s.nextButton(), nullptr);
        EXPECT_EQ(s.hintHand(), nullptr);
        EXPECT_EQ(s.soundToggle(), nullptr);
        EXPECT_EQ(s.touchEffect()->parent(), nullptr);
        ASSERT_NE(s.exitDialog(), nullptr);
        EXPECT_FLOAT_EQ(s.exitDialog()->globalZOrder(), 0);
        EXPECT_NE(s.bigBanner(), nullptr);  // the promotional hooks stay
    }
}

TEST(SceneFrame, LeavingClicksOnceUnlessTheHomeButtonIsSilent) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        FrameRun r;
        bm::FrameOptions options;
        options.silentHome = silent;
        options.clickSound = "sounds/bulb.mp3";  // the touch's own click, told apart
        TargetScene& s = r.startTarget(options);
        r.passBanner(s);
        const double t = r.h.now();
        r.h.tap(s.homeButton()->position());
        EXPECT_TRUE(r.h.engine().inTransition());
        // What plays after the touch's click: the leaving click, or nothing.
        const std::vector<std::string> played = r.h.effectsSince(t);
        const auto touchClick = std::find(played.begin(), played.end(), "sounds/bulb.mp3");
        ASSERT_NE(touchClick, played.end());
        const std::vector<std::string> after(touchClick + 1, played.end());
        EXPECT_EQ(after, silent ? std::vector<std::string>{} : std::vector<std::string>{kClick});
    }
}

TEST(SceneFrame, TheNextButtonsFollowTheChain) {
    FrameRun r;
    const std::vector<SceneId> chain = {
        SceneId::ItemCollection1, SceneId::CleanUp, SceneId::Departure, SceneId::FarmHouseSpa,
        SceneId::Camping,         SceneId::Zoo,     SceneId::DressUp1};
    bm::SceneFrame* f = &r.start(chain.front());
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        SCOPED_TRACE(bm::sceneValues(chain[i]).className);
        r.passBanner(*f);
        r.h.tap(f->nextButton()->position());
        r.h.advance(0.5);
        const std::string name = bm::sceneValues(chain[i + 1]).className;
        ASSERT_EQ(r.lastScene(), name);
        f = dynamic_cast<bm::SceneFrame*>(r.h.find(name));
        ASSERT_NE(f, nullptr);
    }
    // The dress-up leads on with buttons of its own: its small home button goes home.
    EXPECT_EQ(f->nextButton(), nullptr);
    EXPECT_EQ(f->homeButton(), nullptr);
    auto* dressUp = dynamic_cast<bm::GamePlaySceneDressUp1*>(f);
    ASSERT_NE(dressUp, nullptr);
    r.passBanner(*f);
    r.h.tap(dressUp->smallHome()->position());
    r.h.advance(0.5);
    EXPECT_EQ(r.lastScene(), "MainMenu");
}

// Every row of the table makes its real scene, named after its class.
TEST(SceneFrame, EveryRowMakesItsOwnScene) {
    for (const bm::SceneValues& row : bm::sceneTable()) {
        SCOPED_TRACE(row.className);
        ASSERT_NE(row.factory, nullptr);
        FrameRun r;
        eng::ScenePtr scene = bm::makeSceneFor(r.h.game(), row.id);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name(), row.className);
    }
}

TEST(SceneFrame, CreatingAnySceneReopensTheGate) {
    for (SceneId id : {SceneId::ItemCollection1, SceneId::Departure, SceneId::DressUp1,
                       SceneId::LevelSelection, SceneId::MainMenu}) {
        SCOPED_TRACE(static_cast<int>(id));
        FrameRun r;
        r.h.store().setBool("touchState", false);
        eng::ScenePtr scene = bm::makeSceneFor(r.h.game(), id);
        EXPECT_TRUE(r.h.store().getBool("touchState", false));
    }
}

TEST(SceneFrame, TheBackKeyDoesNothing) {
    for (SceneId id : {SceneId::ItemCollection1, SceneId::Camping, SceneId::LevelSelection}) {
        SCOPED_TRACE(bm::sceneValues(id).className);
        FrameRun r;
        bm::SceneFrame& f = r.start(id);
        r.passBanner(f);
        const size_t messages = r.h.hostMessages().size();
        const double t = r.h.now();
        r.h.back();
        r.h.advance(1.0);
        EXPECT_FALSE(r.h.engine().ended());
        EXPECT_FALSE(r.h.engine().inTransition());
        EXPECT_EQ(r.lastScene(), bm::sceneValues(id).className);
        EXPECT_TRUE(r.h.effectsSince(t).empty());
        EXPECT_EQ(r.h.hostMessages().size(), messages);
    }
}

// The edge box sits at the middle of the visible area and nothing collides with it: a ball
// dropped inside falls straight through its floor.
TEST(SceneFrame, ThePhysicsSceneRejectsEveryContact) {
    FrameRun r;
    r.h.start(bm::makePhysicsFrameScene<PhysicsScene>("Physics", r.h.game()));
    auto* layer = dynamic_cast<PhysicsScene*>(r.h.find("Physics"));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->world, nullptr);
    eng::Node* edge = r.h.find("Physics/EdgeBox");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->position(), bm::kSceneCentre);
    auto ball = eng::Node::create();
    ball->setPosition(320, 60);
    eng::PhysicsBody::circle(*layer->world, *ball, 20);
    eng::Node& dropped = *ball;
    layer->addChild(std::move(ball));
    EXPECT_EQ(layer->world->bodyCount(), 2u);
    r.h.advance(1.0);
    EXPECT_LT(dropped.position().y, -40);
}
