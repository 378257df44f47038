// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The level selection headless: what its entry builds, the map's motions, the home button, each
// level button opening its mini-game, overlapping buttons, and taps during the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine.h"
#include "events.h"
#include "harness.h"
#include "menu.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "particles.h"
#include "promo/promotion.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneLevelSelection;

// Plays the map without a window: MapRun starts the scene with touch and sound switched on in the
// store, and the tests tap points on the screen, then read back nodes, sounds and the scenes
// entered. A big banner waits over the map at first, so tests that tap the map call passBanner
// before anything else. A pick starts a fade, and the scene it leads to is then the last one in
// scenesEntered. Row numbers follow bm::levelButtons(), and the expected scenes are listed in that
// order.
constexpr double kShown = 0.6;  // the big banner has come in
const eng::Vec2 kCross{600, 130};
const eng::Vec2 kNothing{320, 500};  // the road between the buttons
const char* const kName = "GamePlaySceneLevelSelection";

struct MapRun {
    MapRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.start(GamePlaySceneLevelSelection::createScene(h.game()));
        map = dynamic_cast<GamePlaySceneLevelSelection*>(h.find(kName));
    }
    // The body runs before the members are destroyed, so the game is still there to release the
    // promotion from.
    ~MapRun() { bm::Promotion::release(h.game()); }

    // Closes the big banner and lets the wait notice it.
    void passBanner() {
        // The banner needs time to come in before its cross can be hit, and the map notices the
        // closing only some time after it.
        h.advance(kShown);
        h.tap(kCross);
        h.advance(2.0);
        // An ASSERT needs a void function and leaves only this helper, not the test that called
        // it.
        ASSERT_FALSE(map->bannerWaiting());
    }
    eng::Vec2 centre(size_t row) const { return h.centreOf(*map->levelButton(row)); }
    int count(const std::string& effect, double since) const {
        // Counting from a given time keeps out earlier sounds, such as any made while the banner
        // was closed.
        const std::vector<std::string> e = h.effectsSince(since);
        return static_cast<int>(std::count(e.begin(), e.end(), effect));
    }

    bmtest::Harness h;
    GamePlaySceneLevelSelection* map = nullptr;
};

}  // namespace

TEST(LevelSelection, EntryBuildsTheMapWithItsButtons) {
    MapRun r;
    ASSERT_NE(r.map, nullptr);
    GamePlaySceneLevelSelection& m = *r.map;
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
    ASSERT_NE(m.homeButton(), nullptr);
    EXPECT_EQ(m.homeButton()->position(), (eng::Vec2{310, 106}));
    EXPECT_EQ(m.homeButton()->localZOrder(), 1);
    EXPECT_EQ(m.nextButton(), nullptr);
    EXPECT_EQ(m.hintHand(), nullptr);
    ASSERT_NE(m.soundToggle(), nullptr);
    // The toggle's own position is relative to its parent, so it is converted before it is
    // compared with screen coordinates. It sits level with the home button.
    EXPECT_EQ(m.soundToggle()->parent()->convertToWorldSpace(m.soundToggle()->position()),
              (eng::Vec2{425, 106}));
    EXPECT_EQ(m.interstitialOverlay(), nullptr);  // the map asks for no interstitial
    EXPECT_TRUE(m.bannerWaiting());
    ASSERT_NE(m.bigBanner(), nullptr);
    EXPECT_EQ(m.bigBanner()->localZOrder(), 4);
    ASSERT_NE(m.exitDialog(), nullptr);
    EXPECT_EQ(m.exitDialog()->localZOrder(), 30);
    EXPECT_EQ(m.sceneRoot()->parent(), &m);
    EXPECT_EQ(m.sceneRoot()->localZOrder(), 0);
    for (eng::ParticleSystem* e : {m.touchEffect(), m.pickEffect()}) {
        EXPECT_EQ(e->parent(), &m);
        // Order 6 draws the effects over the scene root, which has order 0 under the same parent.
        EXPECT_EQ(e->localZOrder(), 6);
        EXPECT_FALSE(e->isEmitting());
    }
    for (size_t row = 0; row < bm::levelButtons().size(); ++row) {
        SCOPED_TRACE(bm::levelButtons()[row].name);
        eng::Node* button = m.levelButton(row);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parent(), m.sceneRoot());
        auto* sprite = dynamic_cast<eng::Sprite*>(button);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(sprite->texture()->isPlaceholder());
        EXPECT_GE(std::min(button->boundingBox().size.width, button->boundingBox().size.height),
                  88);  // a fingertip's target
        // Home's centre lies outside all level buttons, so the taps at 310, 106 in the tests below
        // can't pick a level.
        EXPECT_FALSE(button->boundingBox().contains(m.homeButton()->position()));
    }
}

TEST(LevelSelection, TheMapBlinksHomeThenTheDuckWaddlesOverAndOver) {
    MapRun r;
    eng::Timeline* timeline = r.map->mainTimeline();
    eng::Node* duck = r.map->sceneRoot()->getChildByName("Duck");
    eng::Node* glow = r.map->sceneRoot()->getChildByName("HomeGlow");
    ASSERT_NE(duck, nullptr);
    ASSERT_NE(glow, nullptr);
    // Later waits aim at times counted from here, so they don't add up errors: the second runs for
    // about 2.25 s to reach 3.0, the third for 3.5 s to reach 6.5.
    const double start = r.h.now();
    r.h.advance(0.75);
    EXPECT_EQ(timeline->animationName(), "homeblink");
    EXPECT_GT(glow->scaleX(), 1.05f);  // the home button's light swells
    // Taken while the home button still blinks, as the starting point for the duck's walk.
    const eng::Vec2 duckAt = duck->position();
    r.h.advance(start + 3.0 - r.h.now());
    EXPECT_EQ(timeline->animationName(), "Duck");
    EXPECT_GT(duck->position().x, duckAt.x + 50);  // on its way across the pond
    r.h.advance(start + 6.5 - r.h.now());
    EXPECT_EQ(timeline->animationName(), "homeblink");  // and round again
}

TEST(LevelSelection, ATouchOnNothingOnlyMovesTheEffects) {
    MapRun r;
    r.passBanner();
    r.h.tap(kNothing);
    r.h.advance(0.6);
    EXPECT_EQ(r.map->touchEffect()->position(), kNothing);
    EXPECT_TRUE(r.map->touchEffect()->isActive());
    // Both effects follow the finger, but on empty road only the touch effect plays.
    EXPECT_EQ(r.map->pickEffect()->position(), kNothing);
    EXPECT_FALSE(r.map->pickEffect()->isEmitting());
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
}

TEST(LevelSelection, HomeGoesBackToTheMainMenu) {
    MapRun r;
    r.passBanner();
    const double t = r.h.now();
    r.h.tap({310, 106});
    EXPECT_TRUE(r.h.engine().inTransition());
    EXPECT_GE(r.count("sounds/selection.mp3", t), 1);
    r.h.advance(0.5);
    EXPECT_EQ(r.h.scenesEntered().back(), "MainMenu");
}

TEST(LevelSelection, EachButtonOpensItsSceneWithItsScaleSet) {
    const struct {
        const char* scene;
        float scale;
    } want[] = {
        {"GamePlaySceneItemCollection1", 1.0f}, {"GamePlaySceneCleanUp", 1.0f},
        {"GamePlaySceneFarmHouseSpa", 1.0f},    {"GamePlaySceneZoo", 1.5f},
        {"GamePlaySceneCamping", 1.5f},         {"GamePlaySceneDressUp1", 1.5f},
    };
    for (size_t row = 0; row < std::size(want); ++row) {
        SCOPED_TRACE(want[row].scene);
        // A pick leaves the map, so each row needs a new one.
        MapRun r;
        r.passBanner();
        eng::Node* button = r.map->levelButton(row);
        button->setScale(0.8f);  // so that 1.0 is seen being set
        const double t = r.h.now();
        r.h.tap(r.centre(row));
        EXPECT_FLOAT_EQ(button->scaleX(), want[row].scale);
        EXPECT_FLOAT_EQ(button->scaleY(), want[row].scale);
        // The reverse of a touch on nothing: a hit plays the pick effect and keeps the touch
        // effect off.
        EXPECT_TRUE(r.map->pickEffect()->isEmitting());
        EXPECT_FALSE(r.map->touchEffect()->isEmitting());
        EXPECT_GE(r.count("sounds/selection.mp3", t), 1);
        EXPECT_TRUE(r.h.engine().inTransition());
        r.h.advance(0.5);
        EXPECT_EQ(r.h.scenesEntered().back(), want[row].scene);
    }
}

TEST(LevelSelection, OverlappingButtonsStartTheFirstInTableOrder) {
    // `moved` is laid over `under`; the tap lands on both.
    const struct {
        // The lower row wins whichever button was moved: row 3 laid over row 0 opens row 0's
        // scene, and so does row 0 laid over row 5. Neither being moved nor lying on top decides
        // it.
        size_t moved, under;
        const char* scene;
    } cases[] = {
        {3, 0, "GamePlaySceneItemCollection1"},  // "TextZoo" over "ClassRoom"
        {0, 5, "GamePlaySceneItemCollection1"},  // "ClassRoom" over "DressUp"
        {5, 4, "GamePlaySceneCamping"},          // "DressUp" over "Camping"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        MapRun r;
        r.passBanner();
        r.map->levelButton(c.moved)->setPosition(r.map->levelButton(c.under)->position());
        r.h.tap(r.centre(c.under));
        r.h.advance(0.5);
        EXPECT_EQ(r.h.scenesEntered().back(), c.scene);
    }
}

TEST(LevelSelection, ATapDuringTheFadeAfterAPickDoesNothing) {
    MapRun r;
    r.passBanner();
    r.h.tap(r.centre(0));
    ASSERT_TRUE(r.h.engine().inTransition());
    // Taken after the pick, when the picked scene already counts as entered, so an unchanged
    // number later means that no second scene was started.
    const size_t entered = r.h.scenesEntered().size();
    const double t = r.h.now();
    r.h.tap(r.centre(1));
    r.h.tap({310, 106});
    EXPECT_FLOAT_EQ(r.map->levelButton(1)->scaleX(), 1.0f);
    // A pick or the home button would have played the selection sound.
    EXPECT_TRUE(r.h.effectsSince(t).empty());
    r.h.advance(1.0);
    EXPECT_EQ(r.h.scenesEntered().size(), entered);
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneItemCollection1");
}

TEST(LevelSelection, ThePlayButtonOfTheMainMenuOpensTheMap) {
    // Starts in the main menu, so MapRun doesn't fit, and the promotion is released by hand at the
    // end while the harness still exists.
    bmtest::Harness h;
    h.app();
    h.store().setBool("touchState", true);
    h.start(bm::MainMenu::createScene(h.game()));
    h.advance(2.5);
    eng::Node* play = h.find("MainMenu/MainScene/Play");
    ASSERT_NE(play, nullptr);
    h.tap(h.centreOf(*play));
    h.advance(0.5);
    EXPECT_EQ(h.scenesEntered().back(), kName);
    bm::Promotion::release(h.game());
}
