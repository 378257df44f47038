// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The dress-up, the last mini-game of the trip: both girls are dressed from ten categories (five
// each) whose items fly from a strip onto them, a switch swaps the girl, a camera button hands a
// photo to the host, a rate popup and a game-done panel end it. Depends on the scene frame (its
// physics-scene options), the guided steps (its taps and cues), the scene files "DressUP",
// "DressUPgirls", "DressUpGirl1/2", "rateUS" and "game_done". Nothing of the dressing is stored;
// there is no failure and no timer.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"

namespace bm {

// What one category dresses: the girl, the bone path of the sprite it replaces, the extra
// sprite and folder of its second picture (sleeves, the other shoe; "" for none) and the
// arrival sound ("" for none).
struct DressCategory {
    int girl;
    const char* target;
    const char* extraTarget;
    const char* extraFolder;
    const char* extraTarget2;
    const char* extraFolder2;
    const char* arrivalSound;
};

// The ten categories, category 1 first.
const std::array<DressCategory, 10>& dressCategories();

class GamePlaySceneDressUp1 final : public SceneFrame {
public:
    static constexpr int kCategories = 10;
    // Steps 1-10 are the categories (live while their girl is dressed), then the two girl
    // switches, the open strip, and the scene's own buttons (ready throughout: each row's
    // condition says when it answers).
    static constexpr int kSwitch1 = 11, kSwitch2 = 12, kStrip = 13, kButtons = 14, kSteps = 14;
    static constexpr int kPages = 4;
    static constexpr int kSlots = 3;
    static constexpr float kSwitchDelay = 3.0f;
    static constexpr float kFlight = 0.7f;
    static constexpr const char* kPhotoFile = "GalleryImageName.png";  // not content

    // The dress-up layer in `world`; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneDressUp1> create(Game& game, eng::PhysicsWorld& world);
    // A physics scene "GamePlaySceneDressUp1" holding one dress-up layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneDressUp1(Game& game);
    // Creation step: the frame's, the physics world's edge box, the parts and the buttons.
    bool init(eng::PhysicsWorld& world);

    // Shows the current page of the current category in the strip.
    void gridFun();
    // Closes the strip: every small picture and "grid" hidden.
    void gridFunOut();
    // The end of a photo: buttons and gate back; "savePhoto" when the capture succeeded.
    void onScreenShot(bool succeeded, const std::string& path);

    // For tests: the state the steps read (the tree owns every node).
    int category() const { return category_; }
    int page() const { return page_; }
    int girl() const { return girl_; }
    bool stripOpen() const { return steps_.ready(kStrip); }
    bool categoryLive(int c) const { return steps_.ready(c); }
    bool switchLive(int s) const { return steps_.ready(kSwitch1 + s - 1); }
    int uses(int c) const { return uses_.at(c - 1); }
    bool ratePending() const { return ratePending_; }
    bool photoRunning() const { return photo_; }  // from the camera tap to onScreenShot
    eng::Node* categoryButton(int c) const { return buttons_.at(c - 1); }
    eng::Node* girlSwitch(int s) const { return switches_.at(s - 1); }
    eng::Node* strip() const { return grid_; }
    eng::Node* pageArrow(int a) const { return arrows_.at(a - 1); }
    eng::Sprite* smallPicture(int c, int page, int slot) const;
    eng::Sprite* target(int c) const { return targets_.at(c - 1); }
    eng::Sprite* extraSprite(int c, int which) const;
    eng::Node* rateUs() const { return rateUs_; }
    eng::Node* rateButton() const { return rateBtn_; }
    eng::Node* laterButton() const { return laterBtn_; }
    eng::Node* gameDone() const { return gameDone_; }
    eng::Node* doneButton(const std::string& name) const;
    eng::Sprite* smallHome() const { return home1_; }
    eng::Sprite* camera() const { return camera_; }
    eng::Timeline* girlsTimeline() const { return girlsTimeline_; }
    eng::Timeline* gameDoneTimeline() const { return gameDoneTimeline_; }
    eng::Timeline* girlTimeline(int g) const { return girlTimelines_.at(g - 1); }

protected:
    void lookUpParts() override;
    void opening() override;
    // This scene's feedback comes after its leave and camera buttons (in touchTargets).
    // The one click of every admitted touch; the spark follows the finger in touchTargets.
    void touchFeedback(eng::Vec2) override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    void touchMoved(eng::Vec2 point) override;
    void touchEnded(eng::Vec2 point) override;

private:
    // The physics world kept still: the edge box and contacts rejected.
    void setPhyWorld(eng::PhysicsWorld& world);
    // The small home button, the camera, the sound toggle and the three effects.
    void LoadButton();
    void buildSmallPictures();
    // The rows a touch tests, table by table (see touchTargets).
    void buildTapTables();

    void leave(SceneId to);
    void takePhoto();
    // The rate popup's two buttons: put off (it closes a frame later), or the store page.
    void putOffRating();
    void rate();
    void closeRatePopup();
    void switchGirl(int to);
    void openCategory(int c);
    // Turns the strip `by` pages on (-1: back), round the four.
    void turnPage(int by);
    void takeItem(int n);
    // The big picture flies from `from` onto category c's target, then arrives.
    void updateTexture(int c, int n, eng::Vec2 from);
    void arrive(int c, int n, eng::Node* flying);
    // Shows or hides (scale 0.01) the buttons of the girl being dressed, and the bar.
    void showCategoryButtons();
    void hideCategoryButtons();
    // Dims the switch that does not react now, so that the child sees which one does.
    void showSwitches();

    std::string folder(int c) const;

    eng::Node* girlBg_ = nullptr;
    eng::Timeline* girlsTimeline_ = nullptr;
    std::array<eng::Node*, 2> girls_{};
    std::array<eng::Timeline*, 2> girlTimelines_{};
    std::array<eng::Sprite*, kCategories> targets_{};
    std::array<std::array<eng::Sprite*, 2>, kCategories> extras_{};
    std::array<eng::Node*, 2> switches_{};
    eng::Node* bar_ = nullptr;
    std::array<eng::Node*, kCategories> buttons_{};
    eng::Node* grid_ = nullptr;
    std::array<eng::Node*, 2> arrows_{};
    std::array<eng::Sprite*, kCategories * kPages * kSlots> small_{};
    int category_ = 1;
    int page_ = 0;
    int girl_ = 1;
    int item_ = 0;
    std::array<int, kCategories> uses_{};
    bool ratePending_ = true;
    bool photo_ = false;
    eng::Node* gameDone_ = nullptr;
    eng::Timeline* gameDoneTimeline_ = nullptr;
    std::array<eng::Node*, 3> doneButtons_{};  // home, reply, back
    eng::Node* rateUs_ = nullptr;
    eng::Timeline* rateTimeline_ = nullptr;
    eng::Node* rateBtn_ = nullptr;
    eng::Node* laterBtn_ = nullptr;
    eng::Sprite* home1_ = nullptr;
    eng::Sprite* camera_ = nullptr;
    std::shared_ptr<eng::ParticleSystem> trail_;
    std::shared_ptr<eng::ParticleSystem> burst_;

    GuidedSteps steps_;
    // A touch tests them in this order: the ways out and the camera, the rate popup's two
    // buttons, the girl switches, the categories and page arrows, the items in the strip.
    std::vector<TapStep> exitTaps_, popupTaps_, switchTaps_, stripTaps_, itemTaps_;
};

}  // namespace bm
