// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The guided steps, the hint hand and the rub tools used from a scene frame's hooks, as a
// mini-game writes them: a bus with its first tool (the spider) and the pump switch, its parts
// made in code. The touch reaches the tools through touchTargets, touchMoved and touchEnded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "harness.h"
#include "menus/scene_frame.h"
#include "particles.h"
#include "promo/promotion.h"
#include "rub_tool.h"
#include "screen.h"
#include "sprite.h"
#include "store.h"

namespace {

const eng::Vec2 kCross{600, 130};  // the big banner's cross
const eng::Vec2 kTray1{89.25f, 61.99f};
const bm::Bob kBob{.offset = {1, -10}};

// The bus's parts are made in code, not read from a scene file.
bm::FrameOptions busOptions() {
    bm::FrameOptions options;
    options.loadSceneFile = false;
    return options;
}

class MiniBus final : public bm::SceneFrame {
public:
    static std::shared_ptr<MiniBus> create(bm::Game& game) { return bm::makeScreen<MiniBus>(game); }
    explicit MiniBus(bm::Game& game)
        : SceneFrame(game, bm::SceneId::CleanUp, busOptions()),
          steps_(*this, 6),
          tools_(steps_, *this) {}
    bool init() { return initFrame(); }

    bm::GuidedSteps& steps() { return steps_; }
    bm::HintHand& hand() { return hand_; }
    eng::Node* tool() const { return btn1_; }
    eng::Node* spider() const { return spider_; }
    eng::Node* pumpSwitch() const { return btn5_; }

protected:
    void createEffects() override {
        burst_ = eng::ParticleSystem::create(game_.engine, "particles/explosion1.plist");
        addEffect(burst_, bm::kSceneCentre, bm::AtEntry::Stop);
    }
    void lookUpParts() override {
        btn1_ = part("btn1", kTray1, 0.45f);
        spider_ = part("Spider1", {266, 211}, 1);
        btn5_ = part("btn5", {520, 90}, 1);
    }

    void opening() override {
        hand_.attach(hintHand());
        tools_.add({
            .step = 1,
            .tapped = btn1_,
            .area = spider_,
            .layer = spider_,
            .change = -1,
            .done = bm::below(21),
            .doneOpacity = 0,
            .rubSound = "sounds/rubbing.mp3",
            .pickedUp =
                [this] {
                    steps_.now().play(mainTimeline(), "btn1Empty").point(hand_, {266, 211}, kBob);
                },
            .following = [this] { steps_.now().scale(btn1_, 1.0f).hide(hand_); },
            .finished =
                [this] {
                    steps_.now()
                        .sound("sounds/spider.mp3")
                        .burst(burst_)
                        .sound("sounds/completion.mp3");
                },
            .followUp =
                [this](bm::StepSequence& s) {
                    s.moveTo(0.2, kTray1)
                        .wait(0.2)
                        .scale(btn1_, 0.45f)
                        .loop(mainTimeline(), "btn5")
                        .ready(5);
                },
            .lifted = [this] { hand_.show(); },
            .rest = kTray1,
            .returnSeconds = 0.2,
            .cue =
                [this](bm::StepSequence& s) {
                    s.wait(0.2).scale(btn1_, 0.45f).loop(mainTimeline(), "btn1");
                },
        });
        steps_.on(this).wait(3.0).loop(mainTimeline(), "btn1").ready(1);
    }

    std::optional<bool> touchTargets(eng::Vec2 point) override {
        if (tools_.touchBegan(point)) return true;
        steps_.tap(*this, point, {{5, btn5_, [this] { pumpSwitchStep(); }}});
        return true;
    }
    void touchMoved(eng::Vec2 point) override { tools_.touchMoved(point); }
    void touchEnded(eng::Vec2) override { tools_.touchEnded(); }

private:
    // Step 5: the pump switch brings the air pump; the hand points at it.
    void pumpSwitchStep() {
        steps_.now().notReady(5).play(mainTimeline(), "btn5Empty");
        steps_.on(btn5_)
            .wait(1.0)
            .play(mainTimeline(), "Pump")
            .wait(0.8)
            .sound("sounds/drag.mp3")
            .wait(2.0)
            .point(hand_, {590, 200}, kBob)
            .ready(6);
    }

    eng::Node* part(const char* name, eng::Vec2 at, float scale) {
        auto sprite = eng::Sprite::create(game_.engine.textures(), "hand.png");
        sprite->setName(name);
        sprite->setPosition(at);
        sprite->setScale(scale);
        sprite->setRestingScale({scale, scale});  // made small on purpose: it rests there
        eng::Node* raw = sprite.get();
        sceneRoot()->addChild(std::move(sprite));
        return raw;
    }

    bm::GuidedSteps steps_;
    bm::RubTools tools_;
    bm::HintHand hand_;
    std::shared_ptr<eng::ParticleSystem> burst_;
    eng::Node* btn1_ = nullptr;
    eng::Node* spider_ = nullptr;
    eng::Node* btn5_ = nullptr;
};

struct BusRun {
    BusRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.start(bm::makeScreenScene<MiniBus>("MiniBus", h.game()));
        bus = dynamic_cast<MiniBus*>(h.find("MiniBus"));
        h.advance(0.6);
        h.tap(kCross);
        h.advance(2.6);  // the banner wait has noticed, and tool 1 is ready
    }
    ~BusRun() { bm::Promotion::release(h.game()); }
    bmtest::Harness h;
    MiniBus* bus = nullptr;
};

}  // namespace

TEST(StepsInFrame, TheSpiderIsRubbedAwayOnThe236thMoveThenThePumpSwitchGoes) {
    BusRun r;
    ASSERT_NE(r.bus, nullptr);
    MiniBus& bus = *r.bus;
    ASSERT_FALSE(bus.bannerWaiting());
    ASSERT_TRUE(bus.steps().ready(1));

    // 235 moves bring the spider to 20; the lift sends the tool home and shows the hand again.
    r.h.rub(*bus.tool(), *bus.spider(), 235);
    EXPECT_EQ(bus.spider()->opacity(), 20);
    EXPECT_TRUE(bus.hand().visible());
    EXPECT_FALSE(bus.steps().held(1));
    r.h.advance(0.4);
    EXPECT_EQ(bus.tool()->position(), kTray1);
    EXPECT_FLOAT_EQ(bus.tool()->scaleX(), 0.45f);

    const double done = r.h.now();
    r.h.rub(*bus.tool(), *bus.spider(), 1);
    EXPECT_EQ(bus.spider()->opacity(), 0);
    EXPECT_FALSE(bus.steps().ready(1));
    const auto played = r.h.effectsSince(done);
    EXPECT_NE(std::find(played.begin(), played.end(), "sounds/spider.mp3"), played.end());
    r.h.advance(0.4);
    ASSERT_TRUE(bus.steps().ready(5));

    // The pump switch: a tap sets the sequence going on its node; the hand points at the pump.
    r.h.tap(r.h.centreOf(*bus.pumpSwitch()));
    EXPECT_FALSE(bus.steps().ready(5));
    r.h.advance(3.8);
    EXPECT_TRUE(bus.steps().ready(6));
    EXPECT_TRUE(bus.hand().visible());
    EXPECT_NEAR(bus.hand().sprite()->position().x, 590, 1);  // a frame or two into its bob
    EXPECT_NEAR(bus.hand().sprite()->position().y, 200, 10);
}
