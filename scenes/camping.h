// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The camping cookout: two girls fish two fish, which are cooked on the camp grill and served.
// Depends on the scene frame, the guided steps and the scene file "Camping" with its nested
// files. Every step is one tap on a highlighted target; no score, no failure, no dragging.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"

namespace bm {

class GamePlaySceneCamping final : public SceneFrame {
public:
    static constexpr int kSteps = 17;

    // The camping layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneCamping> create(Game& game);
    // A scene "GamePlaySceneCamping" holding one camping layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneCamping(Game& game);
    // Creation step: the frame's, with the effects, the nested timelines and the named parts.
    bool init();
    // Entry: the frame's, then the shine and the bursts lifted over the scene to z-order 8.
    void onEnter() override;

    // For tests (the tree owns every node and timeline; null where the content lacks it).
    const GuidedSteps& steps() const { return steps_; }
    // The nested timelines, all run on the scene root.
    enum class Part { Teacher, Girl1, Girl2, Grill, Stove, JumpingFish, Pump };
    eng::Timeline* timeline(Part part) const { return timelines_[static_cast<size_t>(part)]; }
    // A named node of the step tables ("DummyStick", "Oil", "Fish1", "FishStick2"...).
    eng::Node* part(std::string_view name) const;
    eng::ParticleSystem* shine() const { return shine_.get(); }
    // Whether the last step's sequence has ended (the next button sways).
    bool finished() const { return finished_; }

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    std::vector<const eng::Node*> readyTargets() const override;

private:
    struct Named {
        const char* name;
        eng::Node* node;
    };

    // The fishing steps.
    void firstCast();
    void landFirstFish();
    void passStick();
    void secondCast();
    void landSecondFish();
    // The cooking steps.
    void firstFishToGrill();
    void oil();
    void salt();
    void seasoning();
    void spoon();
    void pumpAndLight();
    void serveFirstFish();
    void secondFishToGrill();
    void oilAgain();
    void saltAgain();
    void seasoningAgain();
    void serveSecondFish();

    // A grill tap: the grill's highlight stops and the click sounds.
    void grillTapped(int step);
    // The fire sound, looping until the sound effects are stopped.
    void startFire();

    GuidedSteps steps_;
    std::vector<TapStep> taps_;
    std::vector<Named> parts_;
    std::array<eng::Timeline*, 7> timelines_{};
    std::shared_ptr<eng::ParticleSystem> shine_;
    std::shared_ptr<eng::ParticleSystem> expN3_, expN1_, explosionN_, explosion_1_, explosion1_;
    bool finished_ = false;
};

}  // namespace bm
