// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// What the main menu, the level map and every scene built on the frame show, and where their
// buttons answer: each touch area is the button as it is drawn (its picture trimmed to the drawn
// circle and its shadow), lies wholly on screen and overlaps no other, and a tap at the drawn
// edge points and the centre of each button does what that button does and nothing else; the
// menu's right cloud keeps clear of the title; the map's levels lie along its road in the order
// of the trip.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine.h"
#include "files.h"
#include "harness.h"
#include "menu.h"
#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "menus/rss_apps_policy.h"
#include "menus/scene_frame.h"
#include "promo/main_ad.h"
#include "promo/promotion.h"
#include "release_config.h"
#include "scenes/dress_up1.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"

namespace {

using bm::SceneId;
using eng::Rect;
using eng::Vec2;

const Vec2 kCross{600, 130};  // the big banner's cross
constexpr float kRim = 3;     // design units a touch area may reach past the drawn button
constexpr float kShadow = 9;  // ... below it, where its shadow lies
constexpr int kSolid = 128;   // alpha from which a pixel is seen as the button itself

// One button on screen: the node showing its picture and what a tap on it does.
struct Button {
    std::string name;
    const eng::Sprite* picture = nullptr;  // the sprite drawing the button
    const eng::Node* hit = nullptr;        // the node whose box the game tests
    std::string does;                      // the one outcome a tap must have
};

// Where a picture is drawn as the button itself, in its own pixels (top row first).
struct Drawn {
    int width = 0, height = 0;           // the picture's pixels
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // solid bounds, ends excluded
    std::vector<int> rowMid, colMid;     // the solid pixels of the middle row and column
};

// A game showing one screen at a time, ready for taps.
struct ScreenRun {
    ScreenRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.store().setBool("effectState", true);
    }
    ~ScreenRun() { bm::Promotion::release(h.game()); }

    bmtest::Harness h;
    bm::MainMenu* menu = nullptr;
    std::vector<Button> buttons;
    std::map<std::string, Drawn> drawn;  // by picture name, read once from the built files
};

const eng::Sprite* spriteOf(const eng::Node* node) {
    if (const auto* item = dynamic_cast<const eng::MenuItemImage*>(node))
        return &item->normalSprite();
    return dynamic_cast<const eng::Sprite*>(node);
}

Button button(std::string name, const eng::Node* node, std::string does) {
    EXPECT_NE(node, nullptr) << name;
    return {std::move(name), spriteOf(node), node, std::move(does)};
}

// Shows a new scene: the first of the run, or in place of the last one, as the game does.
void show(ScreenRun& r, eng::ScenePtr scene) {
    r.buttons.clear();
    r.menu = nullptr;
    if (r.h.scene())
        r.h.engine().replaceScene(std::move(scene), 0);
    else
        r.h.start(std::move(scene));
}

// The menu as the loading screen leaves it, past the panel's start and the title's opening.
void startMenu(ScreenRun& r) {
    show(r, bm::MainMenu::createScene(r.h.game()));
    r.menu = dynamic_cast<bm::MainMenu*>(r.h.find("MainMenu"));
    ASSERT_NE(r.menu, nullptr);
    r.h.advance(bm::mainAd::kStartGate + 0.5);
    r.buttons = {
        button("play", r.h.find("MainMenu/MainScene/Play"), "scene GamePlaySceneLevelSelection"),
        button("more apps", r.h.find("MainMenu/MainScene/MoreApps"), "gate more-apps"),
        button("privacy page", r.menu->privacyButton(), "privacy page"),
        button("privacy note", r.menu->panel()->privacyButton(), "privacy note"),
        button("sound", r.menu->soundToggle(), "sound"),
    };
}

// A scene on the frame, its big banner closed.
void startFrame(ScreenRun& r, SceneId id) {
    const bm::SceneValues& v = bm::sceneValues(id);
    show(r, bm::makeSceneFor(r.h.game(), id));
    auto* frame = dynamic_cast<bm::SceneFrame*>(r.h.find(v.className));
    ASSERT_NE(frame, nullptr);
    r.h.advance(0.6);
    r.h.tap(kCross);
    r.h.advance(2.0);
    ASSERT_FALSE(frame->bannerWaiting());
    if (id == SceneId::DressUp1) {  // buttons of its own
        const auto* dressUp = dynamic_cast<bm::GamePlaySceneDressUp1*>(frame);
        r.buttons.push_back(button("home", dressUp->smallHome(), "scene MainMenu"));
        r.buttons.push_back(button("sound", frame->soundToggle(), "sound"));
        return;
    }
    r.buttons.push_back(button("home", frame->homeButton(), "scene MainMenu"));
    if (v.next) {
        r.buttons.push_back(
            button("next", frame->nextButton(),
                   std::string("scene ") + bm::sceneValues(*v.nextScene).className));
    }
    if (v.sound) r.buttons.push_back(button("sound", frame->soundToggle(), "sound"));
    if (id == SceneId::LevelSelection) {
        const auto* map = dynamic_cast<bm::GamePlaySceneLevelSelection*>(frame);
        for (size_t row = 0; row < bm::levelButtons().size(); ++row) {
            const bm::LevelButton& b = bm::levelButtons()[row];
            r.buttons.push_back(button(b.name, map->levelButton(row),
                                       std::string("scene ") + bm::sceneValues(b.level).className));
        }
    }
}

struct Screen {
    const char* name;
    std::function<void(ScreenRun&)> start;
};

std::vector<Screen> screens() {
    std::vector<Screen> out = {{"MainMenu", startMenu}};
    for (const bm::SceneValues& v : bm::sceneTable()) {
        if (v.id == SceneId::MainMenu) continue;
        out.push_back({v.className, [id = v.id](ScreenRun& r) { startFrame(r, id); }});
    }
    return out;
}

const Drawn& drawnOf(ScreenRun& r, const eng::Texture& texture) {
    auto found = r.drawn.find(texture.name());
    if (found != r.drawn.end()) return found->second;
    Drawn d;
    const auto path = r.h.engine().files().fullPath(texture.name());
    SDL_Surface* loaded = path ? IMG_Load(path->c_str()) : nullptr;
    EXPECT_NE(loaded, nullptr) << texture.name();
    if (loaded) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        d.width = rgba->w;
        d.height = rgba->h;
        auto alpha = [&](int x, int y) {
            return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
        };
        d.x0 = d.width, d.y0 = d.height;
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                if (alpha(x, y) < kSolid) continue;
                d.x0 = std::min(d.x0, x), d.x1 = std::max(d.x1, x + 1);
                d.y0 = std::min(d.y0, y), d.y1 = std::max(d.y1, y + 1);
            }
        }
        const int midY = (d.y0 + d.y1) / 2, midX = (d.x0 + d.x1) / 2;
        for (int x = 0; x < d.width; ++x)
            if (alpha(x, midY) >= kSolid) d.rowMid.push_back(x);
        for (int y = 0; y < d.height; ++y)
            if (alpha(midX, y) >= kSolid) d.colMid.push_back(y);
        SDL_FreeSurface(rgba);
    }
    return r.drawn.emplace(texture.name(), std::move(d)).first->second;
}

// A pixel's centre of the sprite's picture on screen.
Vec2 onScreen(const eng::Sprite& s, const Drawn& d, float px, float py) {
    const eng::Size size = s.contentSize();
    const Vec2 local{px / d.width * size.width, (d.height - py) / d.height * size.height};
    return s.nodeToWorldTransform().apply(local);
}

// The solid part of a sprite's picture on screen, in design units.
Rect drawnArea(ScreenRun& r, const eng::Sprite& s) {
    const Drawn& d = drawnOf(r, *s.texture());
    const Vec2 a = onScreen(s, d, d.x0, d.y1), c = onScreen(s, d, d.x1, d.y0);
    return {a, {c.x - a.x, c.y - a.y}};
}

// The box the game tests, on screen.
Rect touchArea(const Button& b) {
    return b.hit->nodeToWorldTransform().apply(Rect{{0, 0}, b.hit->contentSize()});
}

// The drawn edge points (left, right, top, bottom of the middle row and column) and the centre.
std::vector<std::pair<std::string, Vec2>> tapPoints(ScreenRun& r, const Button& b) {
    const Drawn& d = drawnOf(r, *b.picture->texture());
    if (d.rowMid.empty() || d.colMid.empty()) return {};
    const float midX = (d.x0 + d.x1) / 2 + 0.5f, midY = (d.y0 + d.y1) / 2 + 0.5f;
    auto at = [&](float px, float py) { return onScreen(*b.picture, d, px, py); };
    return {{"left edge", at(d.rowMid.front() + 0.5f, midY)},
            {"right edge", at(d.rowMid.back() + 0.5f, midY)},
            {"top edge", at(midX, d.colMid.front() + 0.5f)},
            {"bottom edge", at(midX, d.colMid.back() + 0.5f)},
            {"centre", at(midX, midY)}};
}

std::string text(const Rect& r) {
    return "(" + std::to_string(int(r.minX())) + ", " + std::to_string(int(r.minY())) + ")-(" +
           std::to_string(int(r.maxX())) + ", " + std::to_string(int(r.maxY())) + ")";
}

// What a tap has done: scenes entered, the sound switched, pages opened, the privacy popup or
// the panel's note opened.
std::vector<std::string> tapAndSee(ScreenRun& r, Vec2 p) {
    const size_t scenes = r.h.scenesEntered().size();
    const size_t urls = r.h.trace().find("open-url").size();
    const size_t gates = r.h.trace().find("gate").size();
    const bool sound = r.h.store().getBool("soundState");
    r.h.tap(p);
    std::vector<std::string> seen;
    if (r.h.store().getBool("soundState") != sound) seen.push_back("sound");
    const auto opened = r.h.trace().find("open-url");
    for (size_t i = urls; i < opened.size(); ++i)
        seen.push_back("url " + opened[i]->fields.at("url"));
    const auto gated = r.h.trace().find("gate");
    for (size_t i = gates; i < gated.size(); ++i)
        if (gated[i]->fields.at("outcome") == "open")
            seen.push_back("gate " + gated[i]->fields.at("way"));
    if (r.menu && r.menu->privacyPopup() && r.menu->privacyPopup()->isOpen())
        seen.push_back("privacy page");
    if (r.menu && r.menu->panel()->isModalOpen()) seen.push_back("privacy note");
    r.h.advance(0.7);  // past the fade of a scene change
    const auto entered = r.h.scenesEntered();
    for (size_t i = scenes; i < entered.size(); ++i) seen.push_back("scene " + entered[i]);
    return seen;
}

}  // namespace

namespace eng {
void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace eng

TEST(ButtonAreas, EachAreaIsTheDrawnButtonOnScreenAndOverlapsNoOther) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        ScreenRun r;
        ASSERT_NO_FATAL_FAILURE(screen.start(r));
        ASSERT_FALSE(r.buttons.empty());
        for (size_t i = 0; i < r.buttons.size(); ++i) {
            const Button& b = r.buttons[i];
            SCOPED_TRACE(b.name);
            ASSERT_NE(b.picture, nullptr);
            const Rect area = touchArea(b), drawn = drawnArea(r, *b.picture);
            SCOPED_TRACE("area " + text(area) + ", drawn " + text(drawn));
            EXPECT_GE(std::min(area.size.width, area.size.height), 88) << "a fingertip's target";
            // Wholly on screen, and no wider than the drawn button (its shadow below).
            EXPECT_TRUE(area.minX() >= 0 && area.maxX() <= 640 && area.minY() >= 0 &&
                        area.maxY() <= 960);
            EXPECT_LE(drawn.minX() - area.minX(), kRim);
            EXPECT_LE(area.maxX() - drawn.maxX(), kRim);
            EXPECT_LE(area.maxY() - drawn.maxY(), kRim);
            EXPECT_LE(drawn.minY() - area.minY(), kShadow);
            for (size_t j = i + 1; j < r.buttons.size(); ++j) {
                EXPECT_FALSE(area.intersects(touchArea(r.buttons[j])))
                    << "overlaps " << r.buttons[j].name << " " << text(touchArea(r.buttons[j]));
            }
        }
    }
}

TEST(ButtonAreas, ATapOnAButtonsDrawnEdgeOrCentreDoesWhatThatButtonDoesAndNothingElse) {
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name);
        // The buttons and their points from a first look; then each tap on the screen anew.
        ScreenRun r;
        ASSERT_NO_FATAL_FAILURE(screen.start(r));
        std::vector<std::pair<Button, std::vector<std::pair<std::string, Vec2>>>> plan;
        for (const Button& b : r.buttons) plan.emplace_back(b, tapPoints(r, b));
        for (const auto& [b, points] : plan) {
            SCOPED_TRACE(b.name);
            ASSERT_EQ(points.size(), 5u);
            for (const auto& [where, p] : points) {
                SCOPED_TRACE(where + " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
                ASSERT_NO_FATAL_FAILURE(screen.start(r));
                EXPECT_EQ(tapAndSee(r, p), std::vector<std::string>{b.does});
            }
        }
    }
}

TEST(MenuLook, TheRightCloudKeepsClearOfTheTitleAllTheWayRound) {
    ScreenRun r;
    ASSERT_NO_FATAL_FAILURE(startMenu(r));
    const auto* title = dynamic_cast<const eng::Sprite*>(r.h.find("MainMenu/MainScene/Title"));
    const auto* cloud =
        dynamic_cast<const eng::Sprite*>(r.h.find("MainMenu/MainScene/Cloud/Cloud3"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(cloud, nullptr);
    // Through a whole drift of the clouds (21.4 s), the title breathing meanwhile.
    for (int step = 0; step < 100; ++step) {
        r.h.advance(0.25);
        const Rect t = drawnArea(r, *title), c = drawnArea(r, *cloud);
        SCOPED_TRACE("at " + std::to_string(r.h.now()) + " title " + text(t) + ", cloud " +
                     text(c));
        EXPECT_FALSE(t.intersects(c));
    }
}

TEST(MapLook, TheLevelsLieAlongTheRoadInTheOrderOfTheTrip) {
    ScreenRun r;
    ASSERT_NO_FATAL_FAILURE(startFrame(r, SceneId::LevelSelection));
    const auto* map = dynamic_cast<const bm::GamePlaySceneLevelSelection*>(
        r.h.find(bm::sceneValues(SceneId::LevelSelection).className));
    ASSERT_NE(map, nullptr);
    // The road of the map picture: the top row left to right, down the right side, the middle row
    // right to left, down the left side, the bottom row left to right.
    const std::vector<Vec2> road = {{160, 800}, {480, 800}, {480, 600},
                                    {160, 600}, {160, 400}, {480, 400}};
    // The trip as the next buttons lead, from the classroom, each level with its map button.
    std::vector<Vec2> trip;
    for (std::optional<SceneId> id = SceneId::ItemCollection1; id;
         id = bm::sceneValues(*id).nextScene) {
        for (size_t row = 0; row < bm::levelButtons().size(); ++row) {
            if (bm::levelButtons()[row].level != *id) continue;
            const eng::Node* b = map->levelButton(row);
            trip.push_back(b->parent()->convertToWorldSpace(b->position()));
        }
    }
    EXPECT_EQ(trip, road);
}
