// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The hint hand where a child would tap: on every frame of every scene's scripted play (the zoo's
// also with a host banner shrinking the scene), whenever the hand shows while a step is ready, its
// drawn fingertip lies in the touch area of a ready target and its whole picture is on screen;
// and the check itself catches a hand planted beside its target or cut by the screen's edge.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "menus/scene_frame.h"
#include "scenes/departure.h"
#include "script.h"
#include "sprite.h"

namespace {

const eng::Rect kScreen{{0, 0}, {640, 960}};

// The frame scene running now, or nullptr (the main menu, a scene between two).
bm::SceneFrame* runningFrame(const bmtest::Harness& h) {
    eng::Scene* scene = h.scene();
    if (!scene) return nullptr;
    for (const eng::NodePtr& child : scene->children())
        if (auto* frame = dynamic_cast<bm::SceneFrame*>(child.get())) return frame;
    return nullptr;
}

eng::Rect worldBox(const eng::Node& node) {
    return node.parent() ? node.parent()->nodeToWorldTransform().apply(node.boundingBox())
                         : node.boundingBox();
}

bool inside(const eng::Rect& outer, const eng::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

// What is wrong with the scene's hand now: "" when it is hidden, when no step is ready, or when
// its fingertip is on a ready target and its picture on screen.
std::string handFault(const bm::SceneFrame& frame) {
    const bm::HintHand& hand = frame.hand();
    if (!hand.visible()) return "";
    const std::vector<const eng::Node*> targets = frame.readyTargets();
    if (targets.empty()) return "";
    std::ostringstream out;
    const eng::Vec2 tip = hand.fingertip();
    bool onTarget = false;
    for (const eng::Node* t : targets) onTarget = onTarget || worldBox(*t).contains(tip);
    if (!onTarget) {
        out << "fingertip (" << tip.x << ", " << tip.y << ") on none of";
        for (const eng::Node* t : targets) out << " " << t->name();
        out << ";";
    }
    // What shows of the scene: its design area, shrunk above a host banner.
    const eng::Rect shown = frame.nodeToWorldTransform().apply(kScreen);
    const eng::Rect box = hand.pictureBox();
    if (!inside(shown, box))
        out << " picture (" << box.minX() << ", " << box.minY() << ")-(" << box.maxX() << ", "
            << box.maxY() << ") leaves the screen";
    return out.str();
}

struct PlayCase {
    const char* script;
    int banner;                       // the host banner's height in pixels; 0: none
    std::vector<std::string> scenes;  // the scenes whose hand must be seen at work
};

class HandOnTarget : public testing::TestWithParam<PlayCase> {};

TEST_P(HandOnTarget, EveryCueOfTheScriptedPlay) {
    const PlayCase& c = GetParam();
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/" + c.script, error);
    ASSERT_TRUE(script) << error;
    ASSERT_FALSE(script->commands().empty());
    bmtest::Harness h({.hostBanner = c.banner});
    h.launch();

    std::map<std::string, int> checked;  // frames with the hand shown at a ready step, by scene
    std::map<std::string, std::string> faults;  // the first fault of each scene
    h.engine().onFrame = [&] {
        script->apply(h.engine());
        const bm::SceneFrame* frame = runningFrame(h);
        if (!frame || !frame->hand().visible() || frame->readyTargets().empty()) return;
        ++checked[frame->name()];
        const std::string fault = handFault(*frame);
        if (!fault.empty() && !faults.count(frame->name()))
            faults[frame->name()] = "at " + std::to_string(h.now()) + " s: " + fault;
    };
    h.advance(script->commands().back().time + 1.0);

    for (const std::string& scene : c.scenes) EXPECT_GT(checked[scene], 0) << scene;
    for (const auto& [scene, fault] : faults) ADD_FAILURE() << scene << " " << fault;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, HandOnTarget,
    testing::Values(PlayCase{"bus_play.txt", 0, {"GamePlaySceneCleanUp", "GamePlaySceneDeparture"}},
                    PlayCase{"spa_play.txt", 0, {"GamePlaySceneFarmHouseSpa"}},
                    PlayCase{"camping_play.txt", 0, {"GamePlaySceneCamping"}},
                    PlayCase{"zoo_play.txt", 0, {"GamePlaySceneZoo"}},
                    PlayCase{"zoo_play.txt", 100, {"GamePlaySceneZoo"}}),
    [](const testing::TestParamInfo<PlayCase>& info) {
        std::string name = info.param.script;
        name = name.substr(0, name.find('_'));
        return name + (info.param.banner ? "UnderABanner" : "");
    });

// The check fails a hand planted off its target or cut by the screen: pointed above the bus or
// below it, at the left edge where no way fits,
// and the sprite moved past the right edge behind the hand's back.
TEST(HandOnTarget, TheCheckCatchesPlantedSpots) {
    bmtest::Harness h;
    h.start(bm::GamePlaySceneDeparture::createScene(h.game()));
    auto* s = dynamic_cast<bm::GamePlaySceneDeparture*>(h.find("GamePlaySceneDeparture"));
    ASSERT_NE(s, nullptr);
    h.advance(12.0);  // the banner wait, then the bus drives up and the hand points at it
    ASSERT_TRUE(s->busReady());
    ASSERT_TRUE(s->hand().visible());
    EXPECT_EQ(handFault(*s), "");

    const eng::Vec2 spot = bm::GamePlaySceneDeparture::busHand();
    const eng::Rect bus = worldBox(*s->bus());
    struct Planted {
        const char* what;
        eng::Vec2 at;
        const char* fault;
    };
    const Planted planted[] = {
        {"above the bus", {spot.x, bus.maxY() + 20}, "fingertip"},
        {"below the bus", {spot.x, bus.minY() - 30}, "fingertip"},
        {"at the left edge", {3, spot.y}, "leaves the screen"},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        s->hand().point(p.at, {.offset = {1, -10}});
        EXPECT_NE(handFault(*s).find(p.fault), std::string::npos) << handFault(*s);
    }
    s->hand().point(spot, {.offset = {1, -10}});
    EXPECT_EQ(handFault(*s), "");
    s->hintHand()->setPosition(630, spot.y);
    EXPECT_NE(handFault(*s).find("leaves the screen"), std::string::npos) << handFault(*s);
}

}  // namespace
