// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The departure mini-game: the school bus drives up to the stop; a tap on it lets the two girls
// and the teacher board (23 s under a changing sky), a second tap shuts its door, and the next
// button sways. Depends on the scene frame, the guided steps and the scene files "Departure",
// "Bus", "Bird1", "Cloud" and "Pool". Taps on anything but the live bus are only feedback.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"

namespace bm {

class GamePlaySceneDeparture final : public SceneFrame {
public:
    // Tag of the opening's first sequence, the one the boarding tap stops.
    static constexpr int kOpeningTag = 0x646570;
    // How long the boarding runs before the door may be shut (seconds).
    static constexpr double kBoarding = 23.0;

    // The departure layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneDeparture> create(Game& game);
    // A scene "GamePlaySceneDeparture" holding one departure layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneDeparture(Game& game);
    // Creation step: the frame's, with the five effects and the parts' own timelines.
    bool init();

    // For tests: the two flags, whether the door is shut, the parts and their timelines.
    bool busReady() const { return steps_.ready(kBus); }
    bool doorReady() const { return steps_.ready(kDoor); }
    bool finished() const { return finished_; }
    eng::Node* bus() const { return bus_; }
    eng::Node* sky() const { return sky_; }
    eng::Timeline* busTimeline() const { return busTimeline_; }
    eng::Timeline* poolTimeline() const { return poolTimeline_; }
    eng::Timeline* birdTimeline() const { return birdTimeline_; }
    eng::Timeline* cloudTimeline() const { return cloudTimeline_; }
    eng::ParticleSystem* stars() const { return stars_.get(); }

    // Where the hand points: at the bus once it has arrived, at its door after the boarding.
    static eng::Vec2 busHand();
    static eng::Vec2 doorHand();

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    std::vector<const eng::Node*> readyTargets() const override;

private:
    static constexpr int kBus = 1, kDoor = 2;
    void board();
    void shutDoor();

    GuidedSteps steps_;
    bool finished_ = false;
    eng::Node* sky_ = nullptr;
    eng::Node* bus_ = nullptr;
    eng::Node* pool_ = nullptr;
    eng::Timeline* poolTimeline_ = nullptr;
    eng::Timeline* busTimeline_ = nullptr;
    eng::Timeline* birdTimeline_ = nullptr;
    eng::Timeline* cloudTimeline_ = nullptr;
    std::shared_ptr<eng::ParticleSystem> shine_;
    std::shared_ptr<eng::ParticleSystem> stars_;
    std::shared_ptr<eng::ParticleSystem> doorBurst_;
    std::shared_ptr<eng::ParticleSystem> boardingBurst_;
};

}  // namespace bm
