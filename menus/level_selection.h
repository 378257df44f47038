// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The level selection: the picture map of the trip ("SelectionScene") with six level buttons that
// start their mini-games directly, the home button, the sound toggle and the map's own motions
// ("homeblink", "Duck"). Depends on the scene frame. It asks for no interstitial, has no next
// button and remembers nothing about the levels played.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "menus/scene_frame.h"

namespace bm {

// One level button of the map: the root's child, the mini-game it starts, its scale when picked.
struct LevelButton {
    const char* name;
    SceneId level;
    float pickedScale;
};

// The level buttons in the order a touch tests them.
const std::array<LevelButton, 6>& levelButtons();

class GamePlaySceneLevelSelection final : public SceneFrame {
public:
    // The map layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneLevelSelection> create(Game& game);
    // A scene "GamePlaySceneLevelSelection" holding one map layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneLevelSelection(Game& game);
    // Creation step: the frame's, with the pick effect and the six buttons looked up.
    bool init();

    // For tests: the level button of that table row and the pick effect (the tree owns them).
    eng::Node* levelButton(size_t row) const { return buttons_.at(row); }
    eng::ParticleSystem* pickEffect() const { return pick_.get(); }

protected:
    void createEarlyParts() override;
    void lookUpParts() override;
    void opening() override;
    void touchFeedback(eng::Vec2 point) override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;

private:
    void startLevel(const LevelButton& button, eng::Node& node);

    std::shared_ptr<eng::ParticleSystem> pick_;
    std::array<eng::Node*, 6> buttons_{};
};

}  // namespace bm
