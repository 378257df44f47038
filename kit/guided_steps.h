// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The vocabulary of the mini-games' step tables: numbered steps with ready and held flags, a tap
// table that fires the ready steps under a touch, and sequences of waits and cues (plays, sounds,
// effect restarts, show/hide/opacity, the hint hand, the next button's sway) run on a chosen node
// under a tag. Depends on the engine's actions, nodes, timelines and particles, the sound service
// and the hint hand. It keeps no content names of its own and never tests home or next.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "action.h"
#include "geometry.h"
#include "hint_hand.h"

namespace eng {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace eng

namespace bm {

class Music;
class GuidedSteps;

// Whether the box of `node`, in its parent's space, holds `point` given in the space of `space`
// (the scene layer); false without a node, off the tree, or not reachable (hidden or shrunk).
bool boxHolds(const eng::Node& space, const eng::Node* node, eng::Vec2 point);

// Stops every action tagged `tag` on the node, and only those.
void stopTagged(eng::Node& node, int tag);

// One row of a tap table: step `step` fires when it is ready and its target's box holds the
// touch. The fire function does the step's tap effects, clearing its ready flag where the
// step says so.
struct TapStep {
    int step;
    const eng::Node* target;
    std::function<void()> fire;
    bool endsTouch = false;  // once it fires, no later row is tested
    // What else must hold, asked when the row is reached (the target shown); none: nothing.
    std::function<bool()> when{};
};

// A chain of cues built call by call. Made by GuidedSteps::on it runs, as one action sequence
// on its node, when the builder goes (the end of the statement); made by GuidedSteps::now each
// cue happens at once. Null nodes, timelines and effects (content that was missing, already
// logged where it was looked up) are skipped.
class StepSequence {
public:
    StepSequence(const StepSequence&) = delete;
    StepSequence& operator=(const StepSequence&) = delete;
    ~StepSequence();

    // Waits, in seconds (sequences only).
    StepSequence& wait(double seconds);
    // Any callback of the scene's own.
    StepSequence& then(std::function<void()> fn);

    // Plays the animation once on the timeline, replacing what it played.
    StepSequence& play(eng::Timeline* timeline, std::string_view animation);
    // The same, looping (a step's highlight).
    StepSequence& loop(eng::Timeline* timeline, std::string_view animation);
    // Shows the frame and holds it there.
    StepSequence& frame(eng::Timeline* timeline, double frame);
    // Plays on from the frame (to the timeline's end, once).
    StepSequence& playFrom(eng::Timeline* timeline, double frame);

    // Plays a sound effect once.
    StepSequence& sound(std::string_view file);
    // Stops every sound effect.
    StepSequence& stopSounds();

    // Restarts the effect where it is (the scene owns it).
    StepSequence& burst(eng::ParticleSystem* effect);
    StepSequence& burst(const std::shared_ptr<eng::ParticleSystem>& effect);
    // Moves the effect to `at` (design units), then restarts it.
    StepSequence& burstAt(const std::shared_ptr<eng::ParticleSystem>& effect, eng::Vec2 at);
    // Stops the effect's emission; what it has emitted fades out.
    StepSequence& stopEffect(const std::shared_ptr<eng::ParticleSystem>& effect);

    // Shows or hides the node.
    StepSequence& show(eng::Node* node);
    StepSequence& hide(eng::Node* node);
    // Sets the node's own opacity (0-255).
    StepSequence& opacity(eng::Node* node, uint8_t opacity);
    // Sets the node's scale on both axes.
    StepSequence& scale(eng::Node* node, float scale);
    // Moves the node this sequence runs on to `to` (its parent's space) in `seconds`.
    StepSequence& moveTo(double seconds, eng::Vec2 to);
    // Moves and scales it there together in `seconds`, easing in and out (an item flying on).
    StepSequence& flyTo(double seconds, eng::Vec2 to, float scale);
    // The endless sway of shakeNodeEase: by offset and back, halfPeriod seconds each way (the
    // next button at the end of a game, a bus shaking).
    StepSequence& sway(eng::Node* node, eng::Vec2 offset, float halfPeriod);
    // Stops every action of the node (a sway, a shake).
    StepSequence& stopActions(eng::Node* node);

    // The hint hand points at `at` with its one bob (the scene owns the hand).
    StepSequence& point(HintHand& hand, eng::Vec2 at, const Bob& bob);
    // Hides the hand, or shows it again where it last pointed.
    StepSequence& hide(HintHand& hand);
    StepSequence& show(HintHand& hand);

    // Sets or clears the step's ready flag.
    StepSequence& ready(int step);
    StepSequence& notReady(int step);
    // Sets or clears the step's held flag.
    StepSequence& held(int step);
    StepSequence& released(int step);

private:
    friend class GuidedSteps;
    StepSequence(GuidedSteps& steps, eng::Node* node, int tag, bool deferred);
    StepSequence& cue(std::function<void()> fn);

    GuidedSteps& steps_;
    eng::Node* node_;  // the node the sequence runs on; null: at once, or nowhere to run
    int tag_;
    bool deferred_;
    std::vector<eng::FinitePtr> parts_;
};

// One scene's steps, numbered 1..count as its step table numbers them. The scene holds it as a
// member; sequences hold a plain reference to it and to the scene's sound service, which the
// scene's tree (where the sequences run) never outlives.
class GuidedSteps {
public:
    // Tag of the sequences started here unless another is given, so that stopping them leaves
    // the scene's banner wait, bobs and sways running.
    static constexpr int kStepsTag = 0x737470;

    // Steps 1..count, every flag clear; cues play sounds through `sounds`.
    GuidedSteps(Music& sounds, int count);

    // The flags of step 1..count (misuse outside that range asserts).
    bool ready(int step) const;
    void setReady(int step, bool ready = true);
    bool held(int step) const;
    void setHeld(int step, bool held = true);
    // The number of the last step.
    int count() const { return static_cast<int>(ready_.size()) - 1; }

    // A sequence to run on `node` under `tag` (see StepSequence); nothing runs without a node.
    StepSequence on(eng::Node* node, int tag = kStepsTag);
    // The same cues, each done at once (the effects of a tap); no waits.
    StepSequence now();
    // Stops the sequences run on the node under `tag`, and only those.
    static void stop(eng::Node* node, int tag = kStepsTag);

    // Fires, in the table's order, every ready row whose target holds the touch (`point` in the
    // space of `space`) and whose condition holds; a row that ends the touch stops the round.
    // True if a row fired.
    bool tap(const eng::Node& space, eng::Vec2 point, const std::vector<TapStep>& table);
    // The targets of the table's ready rows whose condition holds, in its order (those a tap
    // could fire now).
    std::vector<const eng::Node*> readyTargets(const std::vector<TapStep>& table) const;

    // The scene's sound service the cues play through.
    Music& sounds() const { return sounds_; }

private:
    size_t index(int step) const;

    Music& sounds_;
    std::vector<bool> ready_;  // [0] unused: steps count from 1
    std::vector<bool> held_;
};

}  // namespace bm
