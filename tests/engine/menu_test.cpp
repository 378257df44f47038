// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Menus of picture buttons driven through a real dispatcher: taps, slides, cancels, what is not
// claimed, picture swaps, and callbacks that tear the menu down.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "events.h"
#include "files.h"
#include "menu.h"
#include "scene.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Picture pixels count two to a design unit, so the 200 x 100 play.png covers x 270 to 370 and y
// 455 to 505, and the 120 x 60 quit.png covers x 290 to 350 and y 585 to 615. The boxes do not
// touch, so a point belongs to one button at most.
constexpr Vec2 kPlay{320, 480};  // play: 100 x 50 design units around here
constexpr Vec2 kQuit{320, 600};  // quit: 60 x 30
constexpr Vec2 kOff{50, 50};

// A scene on stage (without an engine) holding a menu of two buttons; the menu's listener is
// registered with a dispatcher of the test's own, above a listener that hears what gets through.
class MenuTest : public testing::Test {
protected:
    // Builds everything in order of dependence: the pictures on disk, the file access and texture
    // cache that read them, the items, then the menu in its scene. There is no engine here, so the
    // scene is entered by hand and the menu's listener is registered by hand too.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bm_menu_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        writePng("play.png", 200, 100);
        // Deliberately smaller than play.png, so that a mix-up between the pictures would show in
        // the item's size.
        writePng("play_down.png", 180, 90);
        writePng("quit.png", 120, 60);
        writePng("big.png", 300, 300);
        files_ = std::make_unique<Files>(root_.string(), (root_ / "writable").string());
        cache_ = std::make_unique<TextureCache>(*files_);

        play = MenuItemImage::create(*cache_, "play.png", "play_down.png",
                                     [this](MenuItemImage&) { taps.push_back("play"); });
        play->setPosition(kPlay);
        quit = MenuItemImage::create(*cache_, "quit.png", "",
                                     [this](MenuItemImage&) { taps.push_back("quit"); });
        quit->setPosition(kQuit);
        menu = Menu::create();
        menu->addChild(play);
        menu->addChild(quit);
        scene->addChild(menu);
        scene->onEnter();
        events.addWithSceneGraphPriority(menu->touchListener(), *menu);

        auto below = std::make_shared<TouchListener>();
        // The comma expression counts the touch and then returns false, so this listener never
        // claims anything. The count thus tells how many presses the menu let through.
        below->onBegan = [this](const Touch&) { return ++belowBegan, false; };
        events.addWithFixedPriority(below, 1);
    }
    // Takes things down in the opposite order: the scene leaves the stage, the nodes are released,
    // then the cache their pictures came from, and the files last. A test may already have
    // released some of these; resetting an empty pointer does nothing.
    void TearDown() override {
        scene->onExit();
        scene.reset();
        menu.reset();
        play.reset();
        quit.reset();
        cache_.reset();
        files_.reset();
        fs::remove_all(root_);
    }

    void writePng(const std::string& name, int w, int h) {
        // Left unpainted, because the tests look only at a picture's size and name.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(IMG_SavePNG(s, (root_ / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // The id tells fingers apart: events with the same id belong to one touch, and tests with a
    // single finger leave it at 0.
    void send(TouchPhase phase, Vec2 at, int id = 0) {
        Touch t;
        t.id = id;
        t.location = at;
        events.dispatchTouch(phase, t, scene.get());
    }
    // Gives the selected item a readable name for comparisons; "?" stands for an item that is
    // neither of the fixture's buttons.
    std::string selected() const {
        const MenuItemImage* s = menu ? menu->selectedItem() : nullptr;
        return s == play.get() ? "play" : s == quit.get() ? "quit" : s ? "?" : "";
    }

    fs::path root_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<TextureCache> cache_;
    EventDispatcher events;
    ScenePtr scene = Scene::create();
    MenuPtr menu;
    MenuItemImagePtr play, quit;
    std::vector<std::string> taps;
    int belowBegan = 0;
};

}  // namespace

TEST_F(MenuTest, PressAndReleaseOnAnItemRunsItsCallbackOnce) {
    // Half the 200 x 100 pixels of the normal picture.
    EXPECT_EQ(play->contentSize(), (Size{100, 50}));
    EXPECT_TRUE(play->normalSprite().isVisible());
    EXPECT_FALSE(play->pressedSprite().isVisible());

    send(TouchPhase::Began, kPlay);
    EXPECT_EQ(belowBegan, 0) << "the menu must swallow a touch on an item";
    EXPECT_EQ(selected(), "play");
    // Held: the pressed picture shows instead of the normal one.
    EXPECT_FALSE(play->normalSprite().isVisible());
    EXPECT_TRUE(play->pressedSprite().isVisible());
    EXPECT_EQ(play->pressedSprite().texture()->name(), "play_down.png");
    // Ten right and five up is still inside the box, so the item stays pressed.
    send(TouchPhase::Moved, kPlay + Vec2{10, 5});
    EXPECT_TRUE(play->pressedSprite().isVisible());
    EXPECT_TRUE(taps.empty()) << "no callback before the finger is lifted";

    send(TouchPhase::Ended, kPlay + Vec2{10, 5});
    EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
    EXPECT_EQ(selected(), "");
    EXPECT_TRUE(play->normalSprite().isVisible());
    EXPECT_FALSE(play->pressedSprite().isVisible());

    send(TouchPhase::Ended, kPlay);  // a stray end: nobody claimed it
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(MenuTest, WhereTheFingerGoesDecidesWhatRuns) {
    // One touch event and the name of the item that must be selected right after it, empty for
    // none.
    struct Step {
        TouchPhase phase;
        Vec2 at;
        const char* selectedAfter;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> taps;
    };
    using P = TouchPhase;
    // Half of 100 x 50 added to the centre: 320 + 50 and 480 + 25.
    const Vec2 playCorner{370, 505};  // top right corner of play's box: edges count
    // A claimed press follows the finger: sliding off clears the selection, sliding onto a button
    // selects that one, and the release runs whatever is selected at that moment. A press that
    // began off the buttons was never claimed, so moving onto play later changes nothing.
    const std::vector<Case> cases = {
        {"release off the item", {{P::Began, kPlay, "play"}, {P::Ended, kOff, ""}}, {}},
        {"slide off and release off",
         {{P::Began, kPlay, "play"}, {P::Moved, kOff, ""}, {P::Ended, kOff, ""}},
         {}},
        {"slide off and back",
         {{P::Began, kPlay, "play"},
          {P::Moved, kOff, ""},
          {P::Moved, kPlay, "play"},
          {P::Ended, kPlay, ""}},
         {"play"}},
        {"slide onto another item",
         {{P::Began, kPlay, "play"}, {P::Moved, kQuit, "quit"}, {P::Ended, kQuit, ""}},
         {"quit"}},
        {"cancelled", {{P::Began, kPlay, "play"}, {P::Cancelled, kPlay, ""}}, {}},
        {"edge of the box", {{P::Began, playCorner, "play"}, {P::Ended, playCorner, ""}}, {"play"}},
        {"just outside the box",
         {{P::Began, playCorner + Vec2{0.5f, 0}, ""}, {P::Ended, kPlay, ""}},
         {}},
        {"began off every item",
         {{P::Began, kOff, ""}, {P::Moved, kPlay, ""}, {P::Ended, kPlay, ""}},
         {}},
    };
    // The cases share one menu, so each must end with nothing selected; the checks at the bottom
    // of the loop make sure the next one starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taps.clear();
        for (const Step& s : c.steps) {
            send(s.phase, s.at);
            EXPECT_EQ(selected(), s.selectedAfter);
        }
        EXPECT_EQ(taps, c.taps);
        EXPECT_FALSE(play->isSelected());
        EXPECT_FALSE(quit->isSelected());
    }
}

TEST_F(MenuTest, NothingIsClaimedWhenTheItemOrMenuCannotBeUsed) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    // At scale 0.01 the item measures 1 x 0.5 units and the touch lands right on its position, yet
    // it must not be claimed. Being under the finger is not enough for an item that small.
    const Case cases[] = {
        {"disabled item", [&] { play->setEnabled(false); }},
        {"hidden item", [&] { play->setVisible(false); }},
        {"disabled menu", [&] { menu->setEnabled(false); }},
        {"hidden menu", [&] { menu->setVisible(false); }},
        {"hidden ancestor", [&] { scene->setVisible(false); }},
        {"item shrunk to a speck", [&] { play->setScale(0.01f); }},
        {"menu still growing in", [&] { menu->setScale(0.3f, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves its change in place, so everything is put back before the next one is
        // applied.
        play->setEnabled(true);
        play->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
        scene->setVisible(true);
        play->setScale(1);
        menu->setScale(1);
        c.setUp();
        taps.clear();
        belowBegan = 0;
        send(TouchPhase::Began, kPlay);
        EXPECT_EQ(belowBegan, 1) << "the touch must pass on";
        EXPECT_EQ(selected(), "");
        EXPECT_FALSE(play->pressedSprite().isVisible());
        send(TouchPhase::Ended, kPlay);
        EXPECT_TRUE(taps.empty());
    }
}

TEST_F(MenuTest, DisablingWhileHeldRunsNothingOnRelease) {
    const std::function<void()> disable[] = {[&] { menu->setEnabled(false); },
                                             [&] { play->setEnabled(false); }};
    // The first pass leaves the menu disabled, so both switches are turned on again before each
    // press. The list of taps is not cleared, because it must stay empty throughout.
    for (const auto& d : disable) {
        menu->setEnabled(true);
        play->setEnabled(true);
        send(TouchPhase::Began, kPlay);
        ASSERT_EQ(selected(), "play");
        d();
        send(TouchPhase::Ended, kPlay);
        EXPECT_TRUE(taps.empty());
        EXPECT_FALSE(play->isSelected());
    }
}

TEST_F(MenuTest, ASecondFingerIsNotClaimedWhileOneHolds) {
    // Finger 1 holds play, so the press of finger 2 on quit goes past the menu to the listener
    // below, which accounts for the count of 1. Lifting finger 2 must not disturb the press that
    // finger 1 still holds.
    send(TouchPhase::Began, kPlay, 1);
    send(TouchPhase::Began, kQuit, 2);
    EXPECT_EQ(belowBegan, 1);
    send(TouchPhase::Ended, kQuit, 2);
    EXPECT_EQ(selected(), "play");
    send(TouchPhase::Ended, kPlay, 1);
    EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
}

TEST_F(MenuTest, PictureSwaps) {
    // quit has no pressed picture: the normal one stays on show while held.
    send(TouchPhase::Began, kQuit);
    EXPECT_TRUE(quit->normalSprite().isVisible());
    EXPECT_FALSE(quit->pressedSprite().isVisible());
    // Cancelled, not ended, so that no tap of quit is recorded; the last check of this test
    // expects play alone.
    send(TouchPhase::Cancelled, kQuit);

    quit->setPressedPicture(*cache_, "play_down.png");
    send(TouchPhase::Began, kQuit);
    EXPECT_TRUE(quit->pressedSprite().isVisible());
    EXPECT_FALSE(quit->normalSprite().isVisible());
    send(TouchPhase::Cancelled, kQuit);

    // A bigger normal picture grows the item and its hit box.
    const Vec2 abovePlay = kPlay + Vec2{0, 60};
    // 60 above the centre is y 540: outside play's box, which ends at 505, and below quit's, which
    // starts at 585.
    send(TouchPhase::Began, abovePlay);
    EXPECT_EQ(selected(), "");
    send(TouchPhase::Ended, abovePlay);
    // 300 pixels make 150 units, so the box now reaches 75 above the centre, to y 555, and takes
    // in the point that missed before.
    play->setNormalPicture(*cache_, "big.png");
    EXPECT_EQ(play->contentSize(), (Size{150, 150}));
    EXPECT_EQ(play->normalSprite().texture()->name(), "big.png");
    send(TouchPhase::Began, abovePlay);
    send(TouchPhase::Ended, abovePlay);
    EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
}

TEST_F(MenuTest, LeavingTheStageDropsThePress) {
    send(TouchPhase::Began, kPlay, 1);
    ASSERT_TRUE(play->isSelected());
    // Leaves the stage with finger 1 still down, so no end or cancel event arrives to clear the
    // press; leaving must do that itself.
    scene->onExit();
    EXPECT_FALSE(play->isSelected());
    EXPECT_FALSE(play->pressedSprite().isVisible());
    scene->onEnter();
    send(TouchPhase::Ended, kPlay, 1);  // the old touch runs nothing
    EXPECT_TRUE(taps.empty());
    send(TouchPhase::Began, kPlay, 2);  // and the menu takes a new one
    send(TouchPhase::Ended, kPlay, 2);
    EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
}

// A callback may remove and release its item or the whole menu (leaving a screen).
TEST_F(MenuTest, ACallbackMayReleaseItsItemOrMenu) {
    // The item goes first, because the second pass destroys the menu that the first one needs.
    for (const bool wholeMenu : {false, true}) {
        SCOPED_TRACE(wholeMenu ? "menu" : "item");
        // Watches without owning, so it expires only once the last strong reference has gone.
        std::weak_ptr<Node> gone =
            wholeMenu ? std::weak_ptr<Node>(menu) : std::weak_ptr<Node>(play);
        // While it runs, the callback drops the references held by the parent and by the fixture.
        // The item or menu must get through the rest of its own touch handling even so.
        play->setCallback([&](MenuItemImage& item) {
            taps.push_back("play");
            if (wholeMenu) {
                scene->removeChild(menu.get());
                menu.reset();
            } else {
                menu->removeChild(&item);
            }
            play.reset();
        });
        send(TouchPhase::Began, kPlay);
        send(TouchPhase::Ended, kPlay);
        EXPECT_EQ(taps, (std::vector<std::string>{"play"}));
        EXPECT_TRUE(gone.expired());
        send(TouchPhase::Began, kPlay);  // nothing there now: passes on
        send(TouchPhase::Ended, kPlay);
        EXPECT_EQ(taps.size(), 1u);
        // The first press was swallowed by the item; only the second, made when nothing was left
        // there, reached the listener below.
        EXPECT_EQ(belowBegan, 1);
        taps.clear();
        belowBegan = 0;
        if (!wholeMenu) {  // the next case needs play back
            // Needs no callback of its own, since the next pass sets one before it sends a touch.
            play = MenuItemImage::create(*cache_, "play.png", "play_down.png", nullptr);
            play->setPosition(kPlay);
            menu->addChild(play);
        }
    }
    // The one left is the fixture's own listener below the menu.
    EXPECT_EQ(events.size(), 1u) << "the released menu's listener is dropped";
}

// On stage in a real engine the menu registers itself, and leaving the stage unregisters it.
TEST_F(MenuTest, OnStageInAnEngineTheMenuListensByItself) {
    EngineConfig config;
    config.headless = true;
    config.contentRoot = root_.string();
    config.dataDir = (root_ / "data").string();
    // Has its own dispatcher, separate from the fixture's, so the counts below start without the
    // fixture's listeners. It is declared before the nodes and so outlives them and the pictures
    // they take from its cache.
    Engine engine(config);
    auto stageMenu = Menu::create();
    int tapped = 0;
    auto item = MenuItemImage::create(engine.textures(), "play.png", "play_down.png",
                                      [&](MenuItemImage&) { ++tapped; });
    item->setPosition(kPlay);
    stageMenu->addChild(item);
    auto stageScene = Scene::create();
    stageScene->addChild(stageMenu);
    engine.runWithScene(stageScene);
    EXPECT_EQ(engine.events().size(), 1u);

    engine.injectTouch(TouchPhase::Began, kPlay);
    EXPECT_TRUE(item->isSelected());
    engine.injectTouch(TouchPhase::Ended, kPlay);
    EXPECT_EQ(tapped, 1);

    // The local pointer keeps the menu alive while it is off the stage, which lets the same object
    // be added again below.
    stageMenu->removeFromParent();
    EXPECT_EQ(engine.events().size(), 0u);
    stageScene->addChild(stageMenu);  // and back: registered again
    engine.injectTouch(TouchPhase::Began, kPlay);
    engine.injectTouch(TouchPhase::Ended, kPlay);
    // Exactly one more tap: coming back must register the menu again, but not twice.
    EXPECT_EQ(tapped, 2);
}
