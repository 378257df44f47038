// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// One click per tap in every scene: the big banner's cross, a ready target and a tap on nothing
// each give exactly one click heard, and the closed banner hears nothing after its cross. A
// click cut at once by "stop every effect" (leaving a scene clicks afresh) is not heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "menus/main_menu.h"
#include "menus/scene_frame.h"
#include "menus/scene_registry.h"
#include "promo/big_banner_promotion.h"
#include "promo/main_ad.h"
#include "promo/promotion.h"
#include "scenes/camping.h"
#include "scenes/departure.h"
#include "store.h"
#include "trace.h"

namespace {

using bm::SceneId;

// Every tap sound a scene plays for a touch.
bool isClick(const std::string& effect) {
    return effect == "sounds/selection.mp3" || effect == "sounds/selection1.mp3" ||
           effect == "sounds/updated/selection.mp3";
}

struct Row {
    const char* name;
    SceneId id;
    double readyAt;  // seconds after the scene starts: its first step is ready by then
    std::function<eng::Vec2(bmtest::Harness&)> target;
    eng::Vec2 nothing;  // no button and no target here
};

eng::Vec2 at(float x, float y) {
    return {x, y};
}

std::vector<Row> rows() {
    auto point = [](eng::Vec2 p) { return [p](bmtest::Harness&) { return p; }; };
    return {
        {"classroom item 1", SceneId::ItemCollection1, 6.8, point(at(250, 100)), at(330, 520)},
        {"clean-up duster", SceneId::CleanUp, 6.8, point(at(89, 62)), at(330, 700)},
        {"departure bus", SceneId::Departure, 6.0,
         [](bmtest::Harness& h) {
             auto* stop =
                 dynamic_cast<bm::GamePlaySceneDeparture*>(h.find("GamePlaySceneDeparture"));
             return h.centreOf(*stop->bus());
         },
         at(320, 900)},
        {"spa girl 1", SceneId::FarmHouseSpa, 6.8, point(at(146, 534)), at(330, 880)},
        {"cookout cast", SceneId::Camping, 6.8,
         [](bmtest::Harness& h) {
             auto* camp = dynamic_cast<bm::GamePlaySceneCamping*>(h.find("GamePlaySceneCamping"));
             return h.centreOf(*camp->part("DummyStick"));
         },
         at(330, 900)},
        {"zoo giraffe", SceneId::Zoo, 7.3, point(at(160, 560)), at(330, 880)},
        {"dress-up shirts", SceneId::DressUp1, 6.8, point(at(572, 770)), at(330, 880)},
        {"map classroom", SceneId::LevelSelection, 2.5, point(at(160, 800)), at(330, 560)},
    };
}

struct SceneRun {
    SceneRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
    }
    ~SceneRun() { bm::Promotion::release(h.game()); }

    int clicksOf(const std::function<void()>& tap) {
        const size_t from = h.trace().records().size();
        tap();
        h.frames(1);
        // The clicks heard: those not stopped at the moment they began.
        std::vector<double> playing;
        const auto& records = h.trace().records();
        for (size_t i = from; i < records.size(); ++i) {
            const eng::TraceRecord& r = records[i];
            if (r.event == "effect" && isClick(r.fields.at("file"))) playing.push_back(r.time);
            if (r.event == "effects-stop")
                std::erase_if(playing, [&](double t) { return std::abs(t - r.time) < 1e-6; });
        }
        return static_cast<int>(playing.size());
    }

    bmtest::Harness h;
};

}  // namespace

TEST(OneClick, TheCrossATargetAndNothingEachClickOnceInEveryScene) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        SceneRun r;
        r.h.start(bm::makeSceneFor(r.h.game(), row.id));
        const auto* frame = dynamic_cast<bm::SceneFrame*>(r.h.scene()->children().front().get());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->bigBanner(), nullptr);
        r.h.advance(0.7);
        const eng::Vec2 cross = r.h.centreOf(*frame->bigBanner()->cross());
        EXPECT_EQ(r.clicksOf([&] { r.h.tap(cross); }), 1);
        EXPECT_TRUE(r.h.store().getBool("BigBannerCross", false));
        r.h.advance(row.readyAt - r.h.now());
        for (int f = 0; f < 300 && frame->interstitialOverlay(); ++f) r.h.frames(1);
        ASSERT_FALSE(frame->bannerWaiting());
        ASSERT_EQ(frame->interstitialOverlay(), nullptr);
        EXPECT_EQ(r.clicksOf([&] { r.h.tap(row.nothing); }), 1);
        const size_t records = r.h.trace().records().size();
        EXPECT_EQ(r.clicksOf([&] { r.h.tap(row.target(r.h)); }), 1);
        // The target was ready: its step left more on the trace than the click and the touch.
        r.h.advance(1.0);
        EXPECT_GT(r.h.trace().records().size(), records + 2);
        // The closed banner's cross no longer answers: at most the scene's one click.
        EXPECT_LE(r.clicksOf([&] { r.h.tap(cross); }), 1);
    }
}

TEST(OneClick, TheMainMenuClicksOncePerTap) {
    SceneRun r;
    r.h.start(bm::MainMenu::createScene(r.h.game()));
    r.h.advance(bm::mainAd::kStartGate + 0.5);               // the panel has let go
    EXPECT_EQ(r.clicksOf([&] { r.h.tap({380, 180}); }), 1);  // the grass
    const eng::Vec2 play = r.h.centreOf(*r.h.find("MainMenu/MainScene/Play"));
    EXPECT_EQ(r.clicksOf([&] { r.h.tap(play); }), 1);
    r.h.advance(0.6);
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneLevelSelection");
}
