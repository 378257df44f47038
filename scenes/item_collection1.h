// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The classroom packing mini-game: ten items in the classroom light up one after another; a tap
// on the live one sends it into the school bag with a sound and a burst, and after the tenth the
// next button sways. Depends on the scene frame and the scene file "Level1" (with the embedded
// globe, girls and teacher). No score and no failure: a tap anywhere else is only feedback.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"

namespace bm {

// What one item does when it is packed: the sound of the tap, the sound of the landing, and
// the burst that follows the landing.
struct PackingStep {
    const char* tapSound;
    const char* landingSound;
    const char* burst;
};

// The ten items' steps, item 1 first.
const std::array<PackingStep, 10>& packingSteps();

class GamePlaySceneItemCollection1 final : public SceneFrame {
public:
    static constexpr int kItems = 10;

    // The classroom layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneItemCollection1> create(Game& game);
    // A scene "GamePlaySceneItemCollection1" holding one classroom layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneItemCollection1(Game& game);
    // Creation step: the frame's, with the entry effects, the items and the cast's timelines.
    bool init();

    // For tests: item `index` (0-based; the tree owns it), whether it may be tapped now, and
    // whether all ten are packed.
    eng::Node* item(size_t index) const { return items_.at(index); }
    bool itemReady(size_t index) const { return steps_.ready(static_cast<int>(index) + 1); }
    bool finished() const { return finished_; }
    // The own timelines of the globe, the girls and the teacher (the nodes own them).
    eng::Timeline* globeTimeline() const { return globeTimeline_; }
    eng::Timeline* girl1Timeline() const { return girl1Timeline_; }
    eng::Timeline* girl2Timeline() const { return girl2Timeline_; }
    eng::Timeline* teacherTimeline() const { return teacherTimeline_; }

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    // Two clicks and the click burst at the point, on every admitted touch.
    void touchFeedback(eng::Vec2 point) override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;

private:
    // Makes item `index` the live one: its blink loop plays and a tap on it counts.
    void makeReady(size_t index);
    // The tap on the live item `index`: it flies into the bag and the next one follows.
    void pack(size_t index);
    eng::ParticleSystem& burst(const char* file);

    GuidedSteps steps_;
    std::vector<TapStep> taps_;  // item N is step N
    std::array<eng::Node*, kItems> items_{};
    bool finished_ = false;
    eng::Timeline* globeTimeline_ = nullptr;
    eng::Timeline* girl1Timeline_ = nullptr;
    eng::Timeline* girl2Timeline_ = nullptr;
    eng::Timeline* teacherTimeline_ = nullptr;
    std::shared_ptr<eng::ParticleSystem> stars_;
    std::shared_ptr<eng::ParticleSystem> shine_;
    std::array<std::shared_ptr<eng::ParticleSystem>, 5> bursts_;
};

}  // namespace bm
