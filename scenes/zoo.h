// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The zoo visit mini-game: three animal visits in a fixed order. The giraffe and the lion open
// their panel and eat four foods each; the elephant picks glasses, plays with a ball, lets a
// balloon fly and throws a frisbee; then the next button sways. Depends on the scene frame,
// the guided steps and the scene file "Zoo" with its embedded panels. No score, no failure.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"

namespace eng {
class Sprite;
}

namespace bm {

// The zoo's step flags, numbered as the guided steps count them. The glass cells and the tick
// have flags of their own so that they are live only while their step is on.
enum ZooStep : int {
    kGiraffeSpot = 1,
    kGrapes,
    kBurger,
    kDonut,
    kCone,
    kLionSpot,
    kJuice,
    kCookies,
    kPizza,
    kStrawberry,
    kElephantSpot,
    kGlasses,
    kGlassCells,
    kTick,
    kBall,
    kBalloon,
    kBalloonSpot,
    kFrisbee,
    kZooSteps = kFrisbee,
};

class GamePlaySceneZoo final : public SceneFrame {
public:
    static constexpr int kGlassCount = 6;
    // Where a chosen glass lands, in the elephant panel's space, and how long it flies.
    static constexpr eng::Vec2 kWornAt{214.94f, 533.39f};
    static constexpr double kGlassFlight = 0.4;

    // The zoo layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneZoo> create(Game& game);
    // A scene "GamePlaySceneZoo" holding one zoo layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneZoo(Game& game);
    // Creation step: the frame's, with the effects, the animals, panels and their timelines.
    bool init();
    // Entry: the frame's, with the shine and the bursts above the touch sparkle.
    void onEnter() override;

    // For tests: the flags, the parts (the tree owns them) and whether the visit is over.
    bool ready(ZooStep step) const { return steps_.ready(step); }
    bool finished() const { return finished_; }
    eng::Node* spot(int animal) const { return spots_.at(static_cast<size_t>(animal)); }
    eng::Node* giraffeFood(int i) const { return giraffeFoods_.at(static_cast<size_t>(i)); }
    eng::Node* lionFood(int i) const { return lionFoods_.at(static_cast<size_t>(i)); }
    eng::Node* giraffePanel() const { return giraffePanel_; }
    eng::Node* lionPanel() const { return lionPanel_; }
    eng::Node* elephantPanel() const { return elephantPanel_; }
    // Toy i: the glasses, the ball, the balloon, the frisbee.
    eng::Node* toy(int i) const { return toys_.at(static_cast<size_t>(i)); }
    eng::Node* glassCell(int i) const { return glassCells_.at(static_cast<size_t>(i)); }
    eng::Node* tick() const { return tick_; }
    eng::Node* balloonSpot() const { return balloonSpot_; }
    eng::Node* ball() const { return ball_; }
    eng::Sprite* flyingGlass() const { return flyingGlass_; }
    eng::Sprite* wornGlass() const { return wornGlass_; }
    // The picture the worn glass shows, "" before the first landing.
    const std::string& wornPicture() const { return wornPicture_; }
    eng::Timeline* giraffeCloseUp() const { return giraffe1Timeline_; }
    eng::Timeline* lionCloseUp() const { return lion1Timeline_; }
    eng::Timeline* elephantCloseUp() const { return elephant1Timeline_; }
    eng::Timeline* giraffePanelTimeline() const { return giraffePanelTimeline_; }
    eng::Timeline* elephantPanelTimeline() const { return elephantPanelTimeline_; }
    eng::Timeline* birdTimeline() const { return birdTimeline_; }

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    std::vector<const eng::Node*> readyTargets() const override;

private:
    void giraffeArrives();
    void feedGiraffe(int i);
    void lionArrives();
    void feedLion(int i);
    void elephantArrives();
    void glassesTapped();
    void chooseGlass(int i, eng::Vec2 point);
    void tickTapped();
    void ballTapped();
    void balloonTapped();
    void balloonFlies();
    void frisbeeTapped();
    eng::ParticleSystem* burst(const char* file) const;
    void buildTaps();

    GuidedSteps steps_;
    std::vector<TapStep> taps_;
    bool finished_ = false;
    eng::Vec2 touchPoint_{};  // the point of the touch being handled (this layer's space)
    std::string wornPicture_;

    std::array<eng::Node*, 3> spots_{};
    std::array<eng::Node*, 4> giraffeFoods_{};
    std::array<eng::Node*, 4> lionFoods_{};
    std::array<eng::Node*, 4> toys_{};
    std::array<eng::Node*, kGlassCount> glassCells_{};
    eng::Node* giraffePanel_ = nullptr;
    eng::Node* lionPanel_ = nullptr;
    eng::Node* elephantPanel_ = nullptr;
    eng::Node* balloonSpot_ = nullptr;
    eng::Node* ball_ = nullptr;
    eng::Node* tick_ = nullptr;
    eng::Sprite* flyingGlass_ = nullptr;
    eng::Sprite* wornGlass_ = nullptr;

    eng::Timeline* girl1Timeline_ = nullptr;
    eng::Timeline* girl2Timeline_ = nullptr;
    eng::Timeline* elephantTimeline_ = nullptr;
    eng::Timeline* giraffeTimeline_ = nullptr;
    eng::Timeline* lionTimeline_ = nullptr;
    eng::Timeline* giraffe1Timeline_ = nullptr;
    eng::Timeline* lion1Timeline_ = nullptr;
    eng::Timeline* elephant1Timeline_ = nullptr;
    eng::Timeline* giraffePanelTimeline_ = nullptr;
    eng::Timeline* lionPanelTimeline_ = nullptr;
    eng::Timeline* elephantPanelTimeline_ = nullptr;
    eng::Timeline* birdTimeline_ = nullptr;
    eng::Timeline* cloudTimeline_ = nullptr;
    eng::Timeline* ballTimeline_ = nullptr;

    std::shared_ptr<eng::ParticleSystem> shine_;
    std::array<std::shared_ptr<eng::ParticleSystem>, 5> bursts_;
};

}  // namespace bm
