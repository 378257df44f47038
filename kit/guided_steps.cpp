// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "guided_steps.h"

#include <cassert>
#include <string>
#include <utility>

#include "music.h"
#include "node.h"
#include "particles.h"
#include "screen.h"
#include "timeline.h"

namespace bm {

// The point goes through world space, so `space` and the node may sit on different branches of the
// tree.
bool boxHolds(const eng::Node& space, const eng::Node* node, eng::Vec2 point) {
    if (!node || !node->parent()) return false;
    return node->hitAt(space.convertToWorldSpace(point));
}

void stopTagged(eng::Node& node, int tag) {
    // The node stops the first action with the tag per call: go on while one goes.
    for (;;) {
        // An unchanged count is the only sign that no tagged action is left. With three actions,
        // two of them tagged, the count goes 3, 2, 1, 1 and the third call ends the loop.
        const size_t before = node.numberOfRunningActions();
        node.stopActionByTag(tag);
        if (node.numberOfRunningActions() == before) return;
    }
}

// --- StepSequence

StepSequence::StepSequence(GuidedSteps& steps, eng::Node* node, int tag, bool deferred)
    : steps_(steps), node_(node), tag_(tag), deferred_(deferred) {}

// The collected parts become one tagged action here, so a chain kept in a named variable starts
// only when that variable goes out of scope. Without a node or parts nothing is run.
StepSequence::~StepSequence() {
    if (!deferred_ || !node_ || parts_.empty()) return;
    eng::FinitePtr whole = eng::sequence(std::move(parts_));
    whole->setTag(tag_);
    node_->runAction(std::move(whole));
}

// Cues either join the sequence or run on the spot here. A deferred one runs after this builder is
// gone, so its function must not capture `this` or references to the caller's locals.
StepSequence& StepSequence::cue(std::function<void()> fn) {
    if (deferred_) {
        parts_.push_back(eng::call(std::move(fn)));
    } else {
        fn();
    }
    return *this;
}

StepSequence& StepSequence::wait(double seconds) {
    // With asserts compiled out, a wait in a now() chain is stored and then dropped by the
    // destructor, and the cues after it still run at once.
    assert(deferred_ && "waits belong in a sequence, not in the cues of a tap");
    parts_.push_back(eng::delay(seconds));
    return *this;
}

StepSequence& StepSequence::then(std::function<void()> fn) {
    return cue(std::move(fn));
}

StepSequence& StepSequence::play(eng::Timeline* timeline, std::string_view animation) {
    // The name is copied into a string because the text behind the view may be gone when the cue
    // runs.
    return cue([timeline, name = std::string(animation)] {
        if (timeline) timeline->play(name, false);
    });
}

StepSequence& StepSequence::loop(eng::Timeline* timeline, std::string_view animation) {
    return cue([timeline, name = std::string(animation)] {
        if (timeline) timeline->play(name, true);
    });
}

StepSequence& StepSequence::frame(eng::Timeline* timeline, double frame) {
    return cue([timeline, frame] {
        if (timeline) timeline->gotoFrameAndPause(frame);
    });
}

StepSequence& StepSequence::playFrom(eng::Timeline* timeline, double frame) {
    return cue([timeline, frame] {
        if (timeline) timeline->gotoFrameAndPlay(frame, false);
    });
}

StepSequence& StepSequence::sound(std::string_view file) {
    // The reference is bound to the sound service itself, not to this builder, so it stays usable
    // once the builder is destroyed.
    return cue([&sounds = steps_.sounds(), file = std::string(file)] { sounds.playEffect(file); });
}

StepSequence& StepSequence::stopSounds() {
    return cue([&sounds = steps_.sounds()] { sounds.stopAllEffect(); });
}

StepSequence& StepSequence::burst(eng::ParticleSystem* effect) {
    return cue([effect] {
        if (effect) effect->resetSystem();
    });
}

StepSequence& StepSequence::burst(const std::shared_ptr<eng::ParticleSystem>& effect) {
    return burst(effect.get());
}

StepSequence& StepSequence::burstAt(const std::shared_ptr<eng::ParticleSystem>& effect,
                                    eng::Vec2 at) {
    // Only the raw pointer is captured, so a waiting sequence does not keep the effect alive; its
    // owner must outlast the sequence.
    return cue([effect = effect.get(), at] {
        if (!effect) return;
        // The move comes first so that the restarted effect begins at the new spot.
        effect->setPosition(at);
        effect->resetSystem();
    });
}

StepSequence& StepSequence::stopEffect(const std::shared_ptr<eng::ParticleSystem>& effect) {
    return cue([effect = effect.get()] {
        if (effect) effect->stopSystem();
    });
}

StepSequence& StepSequence::show(eng::Node* node) {
    return cue([node] {
        if (node) node->setVisible(true);
    });
}

StepSequence& StepSequence::hide(eng::Node* node) {
    return cue([node] {
        if (node) node->setVisible(false);
    });
}

StepSequence& StepSequence::opacity(eng::Node* node, uint8_t opacity) {
    return cue([node, opacity] {
        if (node) node->setOpacity(opacity);
    });
}

StepSequence& StepSequence::scale(eng::Node* node, float scale) {
    return cue([node, scale] {
        if (node) node->setScale(scale);
    });
}

StepSequence& StepSequence::moveTo(double seconds, eng::Vec2 to) {
    assert(deferred_ && "a move runs in a sequence on its node");
    parts_.push_back(eng::moveTo(seconds, to));
    return *this;
}

StepSequence& StepSequence::flyTo(double seconds, eng::Vec2 to, float scale) {
    assert(deferred_ && "a flight runs in a sequence on its node");
    // The move and the scaling run side by side under one easing, so they stay in step and take
    // `seconds` once, not twice.
    parts_.push_back(eng::eased(eng::Ease::CubicInOut, eng::spawn({eng::moveTo(seconds, to),
                                                                   eng::scaleTo(seconds, scale)})));
    return *this;
}

StepSequence& StepSequence::sway(eng::Node* node, eng::Vec2 offset, float halfPeriod) {
    return cue([node, offset, halfPeriod] {
        // The sway is an action of its own because it never ends: as a part of the sequence it
        // would hold up every cue after it. It does not get the sequence's tag, so
        // GuidedSteps::stop leaves it running.
        if (node) node->runAction(shakeForever(offset, halfPeriod, true));
    });
}

StepSequence& StepSequence::stopActions(eng::Node* node) {
    // If the node is the one this sequence runs on, the sequence is among the actions stopped.
    return cue([node] {
        if (node) node->stopAllActions();
    });
}

StepSequence& StepSequence::point(HintHand& hand, eng::Vec2 at, const Bob& bob) {
    // The hand is held by reference and must outlive the sequence; the bob is copied, so a
    // temporary will do.
    return cue([&hand, at, bob] { hand.point(at, bob); });
}

StepSequence& StepSequence::hide(HintHand& hand) {
    return cue([&hand] { hand.hide(); });
}

StepSequence& StepSequence::show(HintHand& hand) {
    return cue([&hand] { hand.show(); });
}

StepSequence& StepSequence::ready(int step) {
    // The flag changes when the cue is reached, not when the chain is built:
    // on(node).wait(2).ready(3) opens step 3 to taps after 2 seconds.
    return cue([&steps = steps_, step] { steps.setReady(step, true); });
}

StepSequence& StepSequence::notReady(int step) {
    return cue([&steps = steps_, step] { steps.setReady(step, false); });
}

StepSequence& StepSequence::held(int step) {
    return cue([&steps = steps_, step] { steps.setHeld(step, true); });
}

StepSequence& StepSequence::released(int step) {
    return cue([&steps = steps_, step] { steps.setHeld(step, false); });
}

// --- GuidedSteps

GuidedSteps::GuidedSteps(Music& sounds, int count)
    : sounds_(sounds), ready_(static_cast<size_t>(count) + 1), held_(ready_.size()) {
    // The extra slot lets step numbers index directly: a count of 5 makes 6 slots, with [0]
    // unused. held_ takes its size from ready_, so ready_ must stay declared before it.
    assert(count > 0);
}

size_t GuidedSteps::index(int step) const {
    assert(step >= 1 && step <= count() && "steps count from 1 to the scene's last");
    return static_cast<size_t>(step);
}

bool GuidedSteps::ready(int step) const {
    return ready_[index(step)];
}
void GuidedSteps::setReady(int step, bool ready) {
    ready_[index(step)] = ready;
}
bool GuidedSteps::held(int step) const {
    return held_[index(step)];
}
void GuidedSteps::setHeld(int step, bool held) {
    held_[index(step)] = held;
}

StepSequence GuidedSteps::on(eng::Node* node, int tag) {
    // The builder cannot be copied; it is constructed straight in the caller's statement, so its
    // destructor starts the sequence just once.
    return StepSequence(*this, node, tag, true);
}

StepSequence GuidedSteps::now() {
    // The null node and the tag are only fillers, since the destructor runs nothing for a chain
    // that is not deferred.
    return StepSequence(*this, nullptr, kStepsTag, false);
}

void GuidedSteps::stop(eng::Node* node, int tag) {
    if (node) stopTagged(*node, tag);
}

bool GuidedSteps::tap(const eng::Node& space, eng::Vec2 point, const std::vector<TapStep>& table) {
    bool fired = false;
    for (const TapStep& row : table) {
        // Flags are read as each row is reached, so an earlier row's effects count within the same
        // touch. If step 1 fires and makes step 2 ready, a later row for step 2 under the same
        // point fires too, unless the first row ends the touch.
        if (!ready(row.step) || !boxHolds(space, row.target, point)) continue;
        if (row.when && !row.when()) continue;
        row.fire();
        fired = true;
        if (row.endsTouch) break;
    }
    return fired;
}

std::vector<const eng::Node*> GuidedSteps::readyTargets(const std::vector<TapStep>& table) const {
    std::vector<const eng::Node*> out;
    for (const TapStep& row : table)
        if (row.target && ready(row.step) && (!row.when || row.when())) out.push_back(row.target);
    return out;
}

}  // namespace bm
