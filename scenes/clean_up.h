// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The bus clean-up mini-game: the bus drives into the school yard; four tray tools are dragged
// and rubbed over it (the spider, the dust, the mud, then the school's name painted on), then
// five taps bring the air pump to the flat tyre and mend the headlight, and the lit bus shakes
// as its engine runs. Depends on the scene frame, the guided steps, the rub tools and the scene
// files "CleanUp", "AirPump" and "Light". No score and no failure: a rub can stop and go on.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"
#include "rub_tool.h"

namespace bm {

class GamePlaySceneCleanUp final : public SceneFrame {
public:
    // Steps 1-4 are the tools, 5-10 the pump switch, the air pump, the headlight, wire 1,
    // wire 2 and the on-switch.
    static constexpr int kSteps = 10;
    static constexpr int kPumpSwitch = 5, kAirPump = 6, kHeadLight = 7, kWire1 = 8, kWire2 = 9,
                         kOnSwitch = 10;

    // The clean-up layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneCleanUp> create(Game& game);
    // A scene "GamePlaySceneCleanUp" holding one clean-up layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneCleanUp(Game& game);
    // Creation step: the frame's, with the effects, the named parts and their timelines.
    bool init();

    // For tests: the steps' flags, the tools' counts and the parts (the tree owns them).
    const GuidedSteps& steps() const { return steps_; }
    const RubTools& tools() const { return tools_; }
    bool finished() const { return finished_; }
    eng::Node* tool(int n) const { return trayTool(n); }
    eng::Node* target(int n) const { return targets_.at(static_cast<size_t>(n - 1)); }
    eng::Node* brush() const { return brush_; }
    eng::Node* tapTarget(int step) const { return taps_.at(static_cast<size_t>(step - 5)); }
    eng::Node* part(size_t i) const {
        return shaken_.at(i);
    }  // Bus, Text, HeadLight1, LightShadow, Tyre
    eng::Timeline* pumpTimeline() const { return pumpTimeline_; }
    eng::Timeline* lightTimeline() const { return lightTimeline_; }
    eng::ParticleSystem* hearts() const { return hearts_.get(); }
    eng::ParticleSystem* dustPuff() const { return dust_.get(); }

    // Where each tool lies in the tray and where the hand points while it is held (design px).
    static eng::Vec2 trayPosition(int tool);
    static eng::Vec2 handPoint(int tool);

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    std::vector<const eng::Node*> readyTargets() const override;
    void touchMoved(eng::Vec2 point) override;
    void touchEnded(eng::Vec2 point) override;

private:
    // A tray tool's place, size, hand point, rub area, change, completion and effects.
    struct ToolRow;
    static const std::array<ToolRow, 4>& toolRows();
    eng::Node* trayTool(int n) const { return trayTools_.at(static_cast<size_t>(n - 1)); }
    void addTools();
    void pumpSwitchStep();
    void airPumpStep();
    void headLightStep();
    void wire1Step();
    void wire2Step();
    void onSwitchStep();

    GuidedSteps steps_;
    RubTools tools_;
    std::vector<TapStep> tapTable_;
    bool finished_ = false;
    std::array<eng::Node*, 4> trayTools_{};
    std::array<eng::Node*, 4> targets_{};
    std::array<eng::Node*, 6> taps_{};
    std::array<eng::Node*, 5> shaken_{};
    std::array<eng::Vec2, 5> shakenAt_{};
    eng::Node* brush_ = nullptr;
    eng::Node* headLight_ = nullptr;
    eng::Timeline* pumpTimeline_ = nullptr;
    eng::Timeline* lightTimeline_ = nullptr;
    std::shared_ptr<eng::ParticleSystem> shine_;
    std::shared_ptr<eng::ParticleSystem> dust_;
    std::shared_ptr<eng::ParticleSystem> hearts_;
    std::shared_ptr<eng::ParticleSystem> burst1_, burst2_, burst4_, burstN1_;
};

}  // namespace bm
