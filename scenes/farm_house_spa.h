// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The farm-house spa mini-game: the child picks a girl in the pool, she comes up in close-up at
// the spa table and gets her treatment step by step (the first girl: eyebrows, three skin marks,
// hair soap, shower, towel, comb; the second: two face lines, face soap, shower, towel, four
// pimples). Depends on the scene frame, the guided steps, the rub tools and the scene files
// "FarmHouseSpa", "FarmHousePool", "Kid1Spa", "Kid2Spa" and "handdown". No score, no failure.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "guided_steps.h"
#include "menus/scene_frame.h"
#include "rub_tool.h"

namespace bm {

class GamePlaySceneFarmHouseSpa final : public SceneFrame {
public:
    static constexpr int kSteps = 21;

    // The spa layer; nothing if the creation step fails.
    static std::shared_ptr<GamePlaySceneFarmHouseSpa> create(Game& game);
    // A scene "GamePlaySceneFarmHouseSpa" holding one spa layer.
    static eng::ScenePtr createScene(Game& game);

    explicit GamePlaySceneFarmHouseSpa(Game& game);
    // Creation step: the frame's, with the effects, the tools and the girls' layers.
    bool init();

    // For tests: the steps' flags, the tools, a root child or a girl's layer by name (the tree
    // owns them; nullptr if missing), and whether the second girl is back in the pool.
    const GuidedSteps& steps() const { return steps_; }
    const RubTools& tools() const { return tools_; }
    eng::Node* part(std::string_view name) const;
    eng::Node* girl1Layer(std::string_view path) const;
    eng::Node* girl2Layer(std::string_view path) const;
    eng::Node* soapingHand() const { return handdown1_; }
    eng::Timeline* handTimeline() const { return handTimeline_; }
    bool finished() const { return finished_; }

protected:
    void createEffects() override;
    void lookUpParts() override;
    void opening() override;
    std::optional<bool> touchTargets(eng::Vec2 point) override;
    std::vector<const eng::Node*> readyTargets() const override;
    void touchMoved(eng::Vec2 point) override;
    void touchEnded(eng::Vec2 point) override;

private:
    // The steps, each as its table row says.
    void pickFirstGirl();
    void eyebrow(int step);
    void soapOnHair();
    void showerHair();
    void pickSecondGirl();
    void faceLine(int step);
    void showerFace();
    void pimple(int step);
    void addRubbingSteps();
    void addSkinMark(int step, eng::Node* area, eng::Node* layer, eng::Vec2 mark,
                     const std::shared_ptr<eng::ParticleSystem>& burst);

    std::shared_ptr<eng::ParticleSystem> effect(const char* file) const;
    eng::Node* layer1(std::string_view path) const;
    eng::Node* layer2(std::string_view path) const;

    GuidedSteps steps_;
    RubTools tools_;
    std::vector<TapStep> taps_;
    bool finished_ = false;

    eng::Timeline* poolTimeline_ = nullptr;
    eng::Timeline* girl1InPool_ = nullptr;  // the kits standing in the pool
    eng::Timeline* girl2InPool_ = nullptr;
    eng::Timeline* kid1Timeline_ = nullptr;
    eng::Timeline* kid2Timeline_ = nullptr;
    eng::Timeline* handTimeline_ = nullptr;
    eng::Node* kid1_ = nullptr;
    eng::Node* kid2_ = nullptr;
    eng::Node* handdown_ = nullptr;
    eng::Node* handdown1_ = nullptr;

    std::shared_ptr<eng::ParticleSystem> shine_;
    std::shared_ptr<eng::ParticleSystem> bubbles_;
    std::vector<std::shared_ptr<eng::ParticleSystem>> bursts_;
};

}  // namespace bm
