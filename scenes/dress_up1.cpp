// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "dress_up1.h"

#include <cstdint>
#include <random>
#include <string_view>

#include "action.h"
#include "engine.h"
#include "host/host_bridge.h"
#include "log.h"
#include "particles.h"
#include "platform.h"
#include "promo/parental_gate.h"
#include "release_config.h"
#include "scene_parts.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

namespace {

const char* const kPrefix = "DRESSUP";
const char* const kClick = "sounds/selection.mp3";
const char* const kPopup = "sounds/popup-come.mp3";
constexpr float kHidden = 0.01f;  // the scale this scene hides its buttons with
constexpr float kOpeningDelay = 1.5f;
constexpr float kFlyStart = 0.6f;
constexpr float kFlyEnd = 0.3f;
// These depths order the children of this layer: own buttons at 1, the flying picture and the
// burst at 5, the finger's spark and the trail at 6, above the item they accompany. kSmallZ is
// used inside "grid" instead, so it orders the small pictures against the strip's own children,
// not against these.
constexpr int kOwnButtonZ = 1;
constexpr int kEffectZ = 6;
constexpr int kFlyingZ = 5;
constexpr int kSmallZ = 2;
constexpr uint8_t kAsleep = 110;  // the opacity of a switch that does not react
// The top row, each button wholly on screen and clear of the next one.
constexpr eng::Vec2 kHome1{48, 870};
constexpr eng::Vec2 kSound{150, 870};
constexpr eng::Vec2 kCamera{252, 870};
constexpr eng::Vec2 kTrailAt{480, 320};
constexpr std::array<eng::Vec2, 3> kSlotAt = {eng::Vec2{105, 55}, eng::Vec2{265.17f, 55},
                                              eng::Vec2{435.9f, 55}};

FrameOptions dressUpOptions() {
    FrameOptions options;
    options.rootAtCreation = true;
    options.pauseAtFirstFrame = true;
    options.exitDialogGlobalZ = std::nullopt;
    options.touchEffect = "particles/tinyExp.plist";  // the spark that follows the finger
    // The frame is given no click of its own because touchFeedback plays kClick in this scene; a
    // sound left here would be a second source of clicks.
    options.clickSound.clear();
    return options;
}

// The sprite at the end of a bone path from the girl, or nullptr with one log line.
eng::Sprite* boneSprite(eng::Node* girl, std::string_view path) {
    if (!girl) return nullptr;
    // The cast of a null result is null too, so a path that leads nowhere and one that ends at a
    // node of another type both come out as the same log line. A missing girl returned above
    // without logging, which keeps her ten or so lookups from each adding a line.
    auto* sprite = dynamic_cast<eng::Sprite*>(girl->findByPath(path));
    if (!sprite)
        eng::logLine(std::string(kPrefix) + ": " + girl->name() + " has no sprite '" +
                     std::string(path) + "'");
    return sprite;
}

// A button shrunk to kHidden still counts as visible to the engine, so the scale is tested as
// well: at 0.01 this is false, at 1 it is true. A null node does not show.
bool shows(const eng::Node* node) {
    return node && node->isVisible() && node->scaleX() >= 0.5f;
}

}  // namespace

// Row c - 1 describes category c, and the order is relied on elsewhere: opening and switchGirl
// take 1-5 as girl 1's and 6-10 as girl 2's, and arrive ties the rate popup to rows 1-4. The paths
// are relative to the row's girl, so both caps can share one path. Unused texts must be "" and not
// null, since callers read their first character, and folders end in a slash because a file name
// is appended directly.
const std::array<DressCategory, 10>& dressCategories() {
    static const std::array<DressCategory, 10> table = {{
        {1, "CentrBone/BodyBone/ShirtBone/shirt",
         "CentrBone/BodyBone/RightSholderBone/RightSholder", "DressUp/left_arm/",
         "CentrBone/BodyBone/LeftSholderBone/LeftSholder", "DressUp/right_arm/", "sounds/exp3.mp3"},
        {1, "CentrBone/FaceBone/HairsBone/cap", "", "", "", "", "sounds/exp4.mp3"},
        {1, "CentrBone/BodyBone/StripBone/BagBone/Bag", "", "", "", "", "sounds/exp5.mp3"},
        {1, "CentrBone/FaceBone/EyeBrosBone/glasses", "", "", "", "", ""},
        {1, "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetBone/LeftShoeBone/LeftShoe",
         "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoe/RightShoe",
         "DressUp/shoe_g1/", "", "", "sounds/exp5.mp3"},
        {2, "CentrBone/BodyBone/DressBone/Dress", "", "", "", "", "sounds/exp3.mp3"},
        {2, "CentrBone/FaceBone/HairsBone/cap", "", "", "", "", "sounds/exp4.mp3"},
        {2, "CentrBone/BodyBone/StripBone/BagBone/Bag", "", "", "", "", "sounds/exp5.mp3"},
        {2, "CentrBone/FaceBone/glasses", "", "", "", "", "sounds/exp4.mp3"},
        {2, "CentrBone/LegsBone/LeftLeg1Bone/LeftLeg2Bone/LeftFeetbone/LeftShoeBone/LeftShoe",
         "CentrBone/LegsBone/RightLeg1Bone/RightLeg2Bone/RightFeetBone/RightShoeBone/RightShoe",
         "DressUp/shoe_g2/", "", "", "sounds/exp3.mp3"},
    }};
    return table;
}

GamePlaySceneDressUp1::GamePlaySceneDressUp1(Game& game)
    : SceneFrame(game, SceneId::DressUp1, dressUpOptions()), steps_(*this, kSteps) {}

std::shared_ptr<GamePlaySceneDressUp1> GamePlaySceneDressUp1::create(Game& game,
                                                                     eng::PhysicsWorld& world) {
    return makeScreen<GamePlaySceneDressUp1>(game, world);
}

eng::ScenePtr GamePlaySceneDressUp1::createScene(Game& game) {
    return makePhysicsFrameScene<GamePlaySceneDressUp1>(sceneValues(SceneId::DressUp1).className,
                                                        game);
}

bool GamePlaySceneDressUp1::init(eng::PhysicsWorld& world) {
    // The frame comes first; when it fails the world is left untouched and create has no layer to
    // return.
    if (!initFrame()) return false;
    setPhyWorld(world);
    return true;
}

void GamePlaySceneDressUp1::setPhyWorld(eng::PhysicsWorld& world) {
    addRejectingEdgeBox(world);
}

// Holds a category's big pictures, with the strip's versions in "Small/" under the same number:
// item 7 of category 3 is "DressUp/Appleditem3/7.png" and "DressUp/Appleditem3/Small/7.png".
std::string GamePlaySceneDressUp1::folder(int c) const {
    return "DressUp/Appleditem" + std::to_string(c) + "/";
}

eng::Sprite* GamePlaySceneDressUp1::smallPicture(int c, int page, int slot) const {
    // The flat array runs by category, then page, then slot. Category 3, page 2, slot 1 gives ((3
    // - 1) * 4 + 2) * 3 + 1 = 31, and the last picture, category 10, page 3, slot 2, gives 119.
    // buildSmallPictures writes with the same formula, so the two must change together. An index
    // past the end throws.
    return small_.at(static_cast<size_t>(((c - 1) * kPages + page) * kSlots + slot));
}

eng::Sprite* GamePlaySceneDressUp1::extraSprite(int c, int which) const {
    return extras_.at(c - 1).at(which);
}

eng::Node* GamePlaySceneDressUp1::doneButton(const std::string& name) const {
    for (eng::Node* b : doneButtons_)
        if (b && b->name() == name) return b;
    return nullptr;
}

// The named parts of the member table, the small pictures, then the scene's own buttons.
void GamePlaySceneDressUp1::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    girlBg_ = sceneChild(root, kPrefix, "GirlBg");
    girlsTimeline_ = runOwnTimeline(scenes, girlBg_, "DressUPgirls");
    // Held at frame 0 until switchGirl plays one of its named animations.
    if (girlsTimeline_) girlsTimeline_->gotoFrameAndPause(0);
    for (int g = 1; g <= 2; ++g) {
        const std::string n = std::to_string(g);
        eng::Node* girl = girlBg_ ? sceneChild(*girlBg_, kPrefix, "Girl" + n) : nullptr;
        girls_[g - 1] = girl;
        girlTimelines_[g - 1] = runOwnTimeline(scenes, girl, "DressUpGirl" + n);
        playOn(girlTimelines_[g - 1], "Breathing", true);
        switches_[g - 1] = sceneChild(root, kPrefix, "girlSelectiobtn" + n);
    }
    for (int c = 1; c <= kCategories; ++c) {
        const DressCategory& row = dressCategories()[c - 1];
        eng::Node* girl = girls_[row.girl - 1];
        targets_[c - 1] = boneSprite(girl, row.target);
        // An empty path means the category has no such second picture. Testing its first character
        // skips the search, so a normal row does not log a missing sprite, and the null left in
        // extras_ tells arrive to change nothing there.
        if (*row.extraTarget) extras_[c - 1][0] = boneSprite(girl, row.extraTarget);
        if (*row.extraTarget2) extras_[c - 1][1] = boneSprite(girl, row.extraTarget2);
    }
    bar_ = sceneChild(root, kPrefix, "grid_btn");
    for (int c = 1; c <= kCategories; ++c)
        buttons_[c - 1] = bar_ ? sceneChild(*bar_, kPrefix, "btn" + std::to_string(c)) : nullptr;
    grid_ = sceneChild(root, kPrefix, "grid");
    for (int a = 1; a <= 2; ++a)
        arrows_[a - 1] =
            grid_ ? sceneChild(*grid_, kPrefix, "girdbtn" + std::to_string(a)) : nullptr;
    gameDone_ = sceneChild(root, kPrefix, "gamedone");
    gameDoneTimeline_ = runOwnTimeline(scenes, gameDone_, "game_done");
    if (gameDone_) {
        int i = 0;
        for (const char* name : {"home", "reply", "back"})
            doneButtons_[i++] = sceneChild(*gameDone_, kPrefix, name);
    }
    rateUs_ = sceneChild(root, kPrefix, "rateUs");
    rateTimeline_ = runOwnTimeline(scenes, rateUs_, "rateUS");
    if (eng::Node* screen = rateUs_ ? sceneChild(*rateUs_, kPrefix, "screen_1") : nullptr) {
        rateBtn_ = sceneChild(*screen, kPrefix, "rateBtn");
        laterBtn_ = sceneChild(*screen, kPrefix, "laterBtn");
    }
    buildSmallPictures();
    LoadButton();
    // Must come after the small pictures and LoadButton: the rows copy the node pointers as they
    // are at this moment, so home1_, camera_ or a small picture created later would stay null in
    // the tables.
    buildTapTables();
    steps_.setReady(kButtons);
}

// Item n = 3 * page + slot of every category, hidden in the strip with tag n.
void GamePlaySceneDressUp1::buildSmallPictures() {
    eng::TextureCache& textures = game_.engine.textures();
    for (int c = 1; c <= kCategories; ++c) {
        for (int p = 0; p < kPages; ++p) {
            for (int s = 0; s < kSlots; ++s) {
                // Numbers run 0 to 11 through the pages, so page 2, slot 1 is item 7. takeItem
                // splits the number back into page and slot, and the picture files use it as their
                // name.
                const int n = kSlots * p + s;
                auto sprite = eng::Sprite::create(
                    textures, folder(c) + "Small/" + std::to_string(n) + ".png");
                sprite->setTag(n);
                sprite->setPosition(kSlotAt[s]);
                sprite->setVisible(false);
                small_[static_cast<size_t>(((c - 1) * kPages + p) * kSlots + s)] = sprite.get();
                if (grid_) grid_->addChild(std::move(sprite), kSmallZ);
            }
        }
    }
}

void GamePlaySceneDressUp1::LoadButton() {
    eng::Engine& engine = game_.engine;
    auto home = eng::Sprite::create(engine.textures(), "home1.png");
    home->setName("Home1");
    home->setPosition(kHome1);
    home1_ = home.get();
    addChild(std::move(home), kOwnButtonZ);
    auto camera = eng::Sprite::create(engine.textures(), "capture1.png");
    camera->setName("Camera");
    camera->setPosition(kCamera);
    // The camera starts shrunk and first appears when an item has been taken, so there is
    // something to photograph. Opening a category shrinks it again.
    camera->setScale(kHidden);
    camera_ = camera.get();
    addChild(std::move(camera), kOwnButtonZ);
    addSoundButton(kSound, *this);

    touchEffect()->setPosition(kSceneCentre);
    addChild(touchEffect()->shared_from_this(), kEffectZ);
    // The effects join the tree here but are stopped at once; a touch, a flight or a girl switch
    // starts them later.
    touchEffect()->stopSystem();
    trail_ = eng::ParticleSystem::create(engine, "particles/moveParticle.plist");
    trail_->setPosition(kTrailAt);
    // The pointer is passed as a copy, so the scene keeps its own share of the effect beside the
    // tree's and can restart it for each flight.
    addChild(trail_, kEffectZ);
    trail_->stopSystem();
    burst_ = eng::ParticleSystem::create(engine, "particles/explosion.plist");
    burst_->setPosition(kSceneCentre);
    addChild(burst_, kFlyingZ);
    burst_->stopSystem();
}

void GamePlaySceneDressUp1::buildTapTables() {
    // The leave buttons answer while the small home button shows (not during a photo).
    auto homeShows = [this] { return home1_->isVisible(); };
    auto doneShows = [this] { return home1_->isVisible() && gameDone_ && gameDone_->isVisible(); };
    exitTaps_ = {
        {kButtons, home1_, [this] { leave(SceneId::MainMenu); }, true, homeShows},
        {kButtons, doneButtons_[0], [this] { leave(SceneId::MainMenu); }, true, doneShows},
        {kButtons, doneButtons_[1], [this] { leave(SceneId::DressUp1); }, true, doneShows},
        {kButtons, doneButtons_[2], [this] { leave(SceneId::DressUp1); }, true, doneShows},
        {kButtons, camera_, [this] { takePhoto(); }, true, [this] { return shows(camera_); }},
    };
    // One of the two, while the popup shows.
    auto popupShows = [this] { return shows(rateUs_); };
    popupTaps_ = {
        {kButtons, laterBtn_, [this] { putOffRating(); }, true, popupShows},
        {kButtons, rateBtn_, [this] { rate(); }, true, popupShows},
    };
    // One switch is live at a time; the categories are tested after it with what it changed.
    for (int s = 1; s <= 2; ++s)
        switchTaps_.push_back(
            {kSwitch1 + s - 1, switches_[s - 1], [this, s] { switchGirl(s == 1 ? 2 : 1); }});
    for (int c = 1; c <= kCategories; ++c) {
        eng::Node* button = buttons_[c - 1];
        stripTaps_.push_back({c, button, [this, c] { openCategory(c); }, true,
                              [button] { return button->isVisible(); }});
    }
    const std::array<int, 2> turns = {+1, -1};  // next page, previous page
    for (int a = 0; a < 2; ++a) {
        eng::Node* arrow = arrows_[a];
        // The step is copied into the action because the turns array is gone once this method
        // returns, while the rows last as long as the scene.
        stripTaps_.push_back({kStrip, arrow, [this, by = turns[a]] { turnPage(by); }, true,
                              [this, arrow] { return grid_->isVisible() && arrow->isVisible(); }});
    }
    // The items of the open category, item n = 3 * page + slot.
    for (int c = 1; c <= kCategories; ++c) {
        for (int n = 0; n < kPages * kSlots; ++n) {
            eng::Sprite* small = smallPicture(c, n / kSlots, n % kSlots);
            // Forty pictures, ten categories times four pages, lie on each of the three slot
            // places. The condition picks out the one on view: its category is the current one,
            // the strip is open, and gridFun has made that picture visible. Without it a tap could
            // take an item the child does not see.
            itemTaps_.push_back({kStrip, small, [this, n] { takeItem(n); }, true,
                                 [this, c, small] {
                                     return c == category_ && grid_->isVisible() &&
                                            small->isVisible();
                                 }});
        }
    }
}

// The welcome, girl 1's categories and her switch live; the buttons' cue after 1.5 s.
void GamePlaySceneDressUp1::opening() {
    steps_.now().sound("sounds/Dressstart.mp3");
    // These five and switch 1 match girl_ starting at 1; another starting girl would need all of
    // them changed together.
    for (int c = 1; c <= 5; ++c) steps_.setReady(c);
    steps_.setReady(kSwitch1);
    showSwitches();
    steps_.on(this).wait(kOpeningDelay).loop(mainTimeline(), "btns_ready");
}

void GamePlaySceneDressUp1::touchFeedback(eng::Vec2) {
    playEffect(kClick);
}

// A way out or the camera takes the touch alone (no spark, and its moves and end are not
// wanted); so does a category opened or a page turned, after the popup and the switches.
std::optional<bool> GamePlaySceneDressUp1::touchTargets(eng::Vec2 p) {
    // The ways out and the camera are tested before the spark is started, so a touch that leaves
    // or takes a photo never sets it going.
    if (steps_.tap(*this, p, exitTaps_)) return false;
    touchEffect()->setPosition(p);
    touchEffect()->resetSystem();
    steps_.tap(*this, p, popupTaps_);
    steps_.tap(*this, p, switchTaps_);
    // Returning here keeps the same touch from reaching the items: the category just opened has
    // pictures on view at once, and one under the finger would otherwise be taken without a second
    // tap.
    if (steps_.tap(*this, p, stripTaps_)) return false;
    steps_.tap(*this, p, itemTaps_);
    return true;
}

void GamePlaySceneDressUp1::touchMoved(eng::Vec2 p) {
    touchEffect()->setPosition(p);
}

void GamePlaySceneDressUp1::touchEnded(eng::Vec2) {
    touchEffect()->stopSystem();
}

void GamePlaySceneDressUp1::leave(SceneId to) {
    // Touch goes off before anything else, so a second tap while the scene fades cannot start
    // another leaving.
    disableSceneTouch();
    game_.engine.store().setInt("HandPointerPosition", 4);
    // The frame's leaving: listeners removed, actions and effects stopped, the click, the fade.
    leaveTo(to);
}

void GamePlaySceneDressUp1::putOffRating() {
    // Closing is put off by one scheduled step because touchTargets carries on with the same point
    // after the popup's rows. Closed at once, the category buttons would be back at full size and
    // could answer the tap meant for "later".
    steps_.on(this).wait(0).then([this] { closeRatePopup(); });
}

void GamePlaySceneDressUp1::rate() {
    const std::string& url = game_.release.storePageUrl;
    // The address is copied, since the gate may run this after rate() has returned. The popup
    // closes inside it, so it stays up until the gate lets the child's tap through; with no
    // address the button simply closes the popup.
    auto open = [this, url] {
        closeRatePopup();
        if (!url.empty()) game_.engine.platform().openUrl(url);
    };
    // The store page is a way out: the grown-ups' gate first; the popup waits under it.
    if (url.empty()) {
        open();
    } else {
        ParentalGate::guard(game_, *this, "rate", std::move(open));
    }
}

void GamePlaySceneDressUp1::closeRatePopup() {
    steps_.now().scale(rateUs_, kHidden);
    showCategoryButtons();
}

// The photo: the buttons out of the picture, the gate closed until the capture is written.
void GamePlaySceneDressUp1::takePhoto() {
    // Stays set until onScreenShot, which is the one place that clears it and turns touch back on.
    photo_ = true;
    disableSceneTouch();
    StepSequence out = steps_.now();
    out.sound("sounds/Camera.mp3").sound("sounds/save.mp3").hide(home1_).scale(camera_, kHidden);
    for (eng::Node* b : buttons_) out.hide(b);
    out.hide(bar_);
    // The switches are buttons too: the photo shows the girl alone.
    for (eng::Node* s : switches_) out.hide(s);
    hideSoundBtn();
    // The layer may be shrunk to make room for a banner; the photo is taken at full scale and
    // onScreenShot puts the scene's scale back.
    setScale(1, 1);
    game_.engine.textures().removeAll();
    // The capture reports later, when the scene may already be gone. The weak pointer is checked
    // before the raw this is used, so a late report for a destroyed scene is dropped.
    std::weak_ptr<eng::Node> self = weak_from_this();
    game_.engine.captureScreen(kPhotoFile, [self, this](bool ok, const std::string& path) {
        if (self.lock()) onScreenShot(ok, path);
    });
    game_.engine.requestDraw();
}

void GamePlaySceneDressUp1::onScreenShot(bool succeeded, const std::string& path) {
    photo_ = false;
    // Everything is put back whether or not the capture succeeded, otherwise a failed write would
    // leave a scene without buttons or touch. The camera is the exception: it stays shrunk until
    // the next item is taken.
    enableSceneTouch();
    setSceneScale(*this);
    steps_.now().show(home1_);
    showCategoryButtons();
    StepSequence back = steps_.now();
    for (eng::Node* s : switches_) back.show(s);
    showSoundBtn();
    if (succeeded) {
        game_.host.SendMessageWithParams("savePhoto");
    } else {
        eng::logLine(std::string(kPrefix) + ": the photo was not written to " + path);
    }
}

void GamePlaySceneDressUp1::showCategoryButtons() {
    // Only the girl being dressed shows her five: the two sets share their places.
    for (int c = 1; c <= kCategories; ++c) {
        eng::Node* b = buttons_[c - 1];
        if (!b) continue;
        const bool hers = dressCategories()[c - 1].girl == girl_;
        // Both properties are set because there are two ways of hiding to undo: takePhoto clears
        // the visibility, hideCategoryButtons shrinks the scale.
        b->setVisible(hers);
        b->setScale(1);
    }
    if (bar_) bar_->setVisible(true);
}

void GamePlaySceneDressUp1::hideCategoryButtons() {
    for (eng::Node* b : buttons_) {
        if (!b) continue;
        // The buttons are hidden by scale and left visible, the other girl's five included;
        // showCategoryButtons sorts out whose are visible when it restores them. The bar is hidden
        // by visibility instead.
        b->setVisible(true);
        b->setScale(kHidden);
    }
    if (bar_) bar_->setVisible(false);
    camera_->setScale(kHidden);
}

// Switch to girl `to`: the stage plays her coming in, her five categories show at once, the
// other switch wakes 3 s later with the switch burst.
void GamePlaySceneDressUp1::switchGirl(int to) {
    steps_.now().sound(kClick);
    gridFunOut();
    // With the strip not ready, the arrows and items do not answer the rest of this touch.
    // category_ keeps naming the old girl's category until openCategory sets it again.
    steps_.setReady(kStrip, false);
    girl_ = to;
    // Girl 2 owns categories 6 to 10, girl 1 owns 1 to 5, so first + 5 is the exclusive end of the
    // range.
    const int first = to == 2 ? 6 : 1;
    for (int c = 1; c <= kCategories; ++c) {
        const bool hers = c >= first && c < first + 5;
        if (buttons_[c - 1]) buttons_[c - 1]->setVisible(hers);
        steps_.setReady(c, hers);
    }
    if (to == 2) {
        steps_.now().play(girlsTimeline_, "girl2_in");
    } else {
        // All three in the same instant: the last, "BoyCome", is the one that plays.
        steps_.now()
            .play(girlsTimeline_, "girl2_in")
            .play(girlsTimeline_, "girl1_in")
            .play(girlsTimeline_, "BoyCome");
    }
    // Switch s is live while girl s is being dressed, and tapping it brings in the other. Going to
    // girl 2, switch 1 sleeps now and switch 2 wakes after 3 s. In between neither reacts and both
    // are dimmed, so a second switch cannot start during the first.
    const int asleep = to == 2 ? kSwitch1 : kSwitch2;
    const int woken = to == 2 ? kSwitch2 : kSwitch1;
    steps_.setReady(asleep, false);
    showSwitches();
    StepSequence wake = steps_.on(this);
    wake.wait(kSwitchDelay).burst(burst_).ready(woken).then([this] { showSwitches(); });
    for (int c = first; c <= (to == 2 ? 10 : 4); ++c) wake.ready(c);
}

// Opacity is worked out from the ready flags at the moment of the call and does not follow them,
// so call this after each change to a switch's flag.
void GamePlaySceneDressUp1::showSwitches() {
    for (int s = 0; s < 2; ++s)
        if (switches_[s]) switches_[s]->setOpacity(steps_.ready(kSwitch1 + s) ? 255 : kAsleep);
}

void GamePlaySceneDressUp1::openCategory(int c) {
    // Set before gridFun, which reads it. The page is not reset, so a category opens on the page
    // last viewed: leave category 1 on page 2 and category 3 opens on page 2 as well.
    category_ = c;
    steps_.now().show(grid_);
    gridFun();
    steps_.now().sound(kClick).scale(camera_, kHidden).ready(kStrip);
}

void GamePlaySceneDressUp1::turnPage(int by) {
    // Adding kPages keeps the sum from going negative, for which % would give a negative page.
    // Back from page 0 is (0 - 1 + 4) % 4 = 3, and on from page 3 is (3 + 1 + 4) % 4 = 0.
    page_ = (page_ + by + kPages) % kPages;
    gridFun();
}

void GamePlaySceneDressUp1::gridFun() {
    // All 120 pictures are cleared first, because the ones on view may belong to another page or
    // category; then the three of the current page are shown.
    for (eng::Sprite* s : small_)
        if (s) s->setVisible(false);
    for (int s = 0; s < kSlots; ++s) {
        stopAllEffect();
        if (eng::Sprite* small = smallPicture(category_, page_, s)) small->setVisible(true);
    }
}

void GamePlaySceneDressUp1::gridFunOut() {
    for (eng::Sprite* s : small_)
        if (s) s->setVisible(false);
    if (grid_) grid_->setVisible(false);
}

// Item n of the current category taken: the category and the item go with the flight, so a
// category tapped while it flies changes nothing of it.
void GamePlaySceneDressUp1::takeItem(int n) {
    // Closed before the flight starts, so one opening of the strip yields one item; the child must
    // tap a category again for the next.
    steps_.setReady(kStrip, false);
    item_ = n;
    // Both ends are included, so one of five sounds, 0.mp3 to 4.mp3, is played.
    std::uniform_int_distribution<int> pick(0, 4);
    steps_.now().sound("sounds/DressUp/" + std::to_string(pick(game_.engine.random())) + ".mp3");
    // Undoes n = 3 * page + slot: item 7 is page 7 / 3 = 2, slot 7 % 3 = 1. The picture's position
    // is relative to the strip, so it is turned into a world position before being handed on.
    eng::Sprite* small = smallPicture(category_, n / kSlots, n % kSlots);
    updateTexture(category_, n, small->parent()->convertToWorldSpace(small->position()));
    steps_.now().scale(camera_, 1);
}

void GamePlaySceneDressUp1::updateTexture(int c, int n, eng::Vec2 fromWorld) {
    eng::Sprite* target = targets_[c - 1];
    // The target in this layer's space, where the flying item lives (right when the scene is
    // shrunk for a banner).
    const eng::Vec2 to =
        target && target->parent()
            ? convertToNodeSpace(target->parent()->convertToWorldSpace(target->position()))
            : kSceneCentre;
    const eng::Vec2 from = convertToNodeSpace(fromWorld);
    steps_.now().scale(camera_, 1);
    gridFunOut();
    auto flying =
        eng::Sprite::create(game_.engine.textures(), folder(c) + std::to_string(n) + ".png");
    flying->setName("Flying");
    flying->setPosition(from);
    flying->setScale(kFlyStart);
    // The bare pointer is taken before the tree becomes the owner, as the flight and arrive still
    // need it after the move.
    eng::Node* item = flying.get();
    addChild(std::move(flying), kFlyingZ);

    steps_.now().burstAt(trail_, from);
    steps_.on(trail_.get()).moveTo(kFlight, to).stopEffect(trail_).wait(1.0);
    // The flight runs on the picture itself, from scale 0.6 down to 0.3, over the same 0.7 s and
    // to the same point as the trail, so the two stay together. When the target sprite is missing
    // the item flies to the scene centre and still arrives.
    steps_.on(item).flyTo(kFlight, to, kFlyEnd).then([this, c, n, item] { arrive(c, n, item); });
}

void GamePlaySceneDressUp1::arrive(int c, int n, eng::Node* flying) {
    const DressCategory& row = dressCategories()[c - 1];
    eng::TextureCache& textures = game_.engine.textures();
    const std::string name = std::to_string(n);
    if (eng::Sprite* target = targets_[c - 1]) {
        target->setPicture(textures, folder(c) + name + ".png");
        steps_.now().show(target);
    }
    steps_.now().sound(kClick);
    // The tree was the picture's owner, so the pointer must not be used below this line.
    flying->removeFromParent();
    std::uniform_int_distribution<int> pick(0, 4);
    steps_.now().sound("sounds/DressUpexp/" + std::to_string(pick(game_.engine.random())) + ".mp3");

    // Counted even when the target sprite was not found, so a missing bone cannot keep the game
    // from ending. Counts never go down, and taking the same category again adds nothing towards
    // the ten.
    ++uses_[c - 1];
    if (eng::Sprite* extra = extras_[c - 1][0])
        extra->setPicture(textures, row.extraFolder + name + ".png");
    if (eng::Sprite* extra = extras_[c - 1][1])
        extra->setPicture(textures, row.extraFolder2 + name + ".png");
    if (*row.arrivalSound) steps_.now().sound(row.arrivalSound);

    // The game is done when each category has been used at least once, in whatever order and
    // across both girls.
    bool allTen = true;
    for (int u : uses_) allTen = allTen && u >= 1;
    // An arrival that ends the game shows the game-done panel alone.
    if (c == 4 && ratePending_ && uses_[0] && uses_[1] && uses_[2] && uses_[3]) {
        // Used up at the first category 4 arrival that finds categories 1-4 all used, even when
        // the game-done panel takes the popup's place. Taken in the order 4, 1, 2, 3 the popup
        // does not come until another item of category 4 arrives.
        ratePending_ = false;
        if (!allTen && rateUs_) {
            steps_.now().scale(rateUs_, 1).show(rateUs_).play(rateTimeline_, "ani1").sound(kPopup);
            hideCategoryButtons();
        }
    }
    if (allTen && gameDone_) {
        steps_.now().show(gameDone_).play(gameDoneTimeline_, "ani1");
        hideCategoryButtons();
        steps_.now().sound(kPopup);  // once: ten plays in one instant only clip
    }
}

}  // namespace bm
