// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "rub_tool.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "music.h"
#include "node.h"

namespace bm {

namespace {

constexpr int kSoundEvery = 20;  // overlapping moves between two rub sounds

// The base of the fallbacks: the follow-up and return nodes default to the dragged node, which
// itself defaults to the tapped one.
eng::Node* draggedOf(const RubStep& row) {
    return row.dragged ? row.dragged : row.tapped;
}
eng::Node* followUpNode(const RubStep& row) {
    return row.followUpOn ? row.followUpOn : draggedOf(row);
}
eng::Node* returnNode(const RubStep& row) {
    return row.returnOn ? row.returnOn : draggedOf(row);
}

// The node's box in world space; false off the tree.
bool worldBox(const eng::Node* node, eng::Rect& out) {
    // A bounding box is expressed in the parent's space, so it is the parent's transform that
    // takes it to the world.
    if (!node || !node->parent()) return false;
    out = node->parent()->nodeToWorldTransform().apply(node->boundingBox());
    return true;
}

}  // namespace

RubTools::RubTools(GuidedSteps& steps, const eng::Node& space, Counting counting)
    : steps_(steps), space_(space), counting_(counting) {}

// Adding may move the stored rows, while rub, complete and letGo hold a reference to one as they
// run its callbacks, so no callback may add a tool.
void RubTools::add(RubStep tool) {
    assert(!lookUp(tool.step) && "one tool per step");
    assert(tool.step >= 1 && tool.step <= steps_.count());
    tools_.push_back({std::move(tool)});
}

const RubTools::Tool* RubTools::lookUp(int step) const {
    for (const Tool& t : tools_)
        if (t.row.step == step) return &t;
    return nullptr;
}

RubTools::Tool& RubTools::find(int step) {
    const Tool* tool = lookUp(step);
    assert(tool && "the step has a tool");
    return const_cast<Tool&>(*tool);
}

const RubStep& RubTools::tool(int step) const {
    const Tool* tool = lookUp(step);
    assert(tool && "the step has a tool");
    return tool->row;
}

int RubTools::rubs(int step) const {
    const Tool* tool = lookUp(step);
    assert(tool);
    return counting_ == Counting::Shared ? sharedRubs_ : tool->rubs;
}

std::vector<const eng::Node*> RubTools::readyAreas() const {
    std::vector<const eng::Node*> out;
    for (const Tool& t : tools_)
        if (t.row.area && steps_.ready(t.row.step)) out.push_back(t.row.area);
    return out;
}

bool RubTools::overlaps(const eng::Node* dragged, const eng::Node* area) {
    eng::Rect a, b;
    return worldBox(dragged, a) && worldBox(area, b) && a.intersects(b);
}

bool RubTools::touchBegan(eng::Vec2 point) {
    // Tools are tried in the order they were added, and one touch picks up at most one: where
    // boxes overlap, the earlier row wins.
    for (Tool& t : tools_) {
        // The tool's box, or its twin's while the twin is the one on show (flying home).
        if (steps_.ready(t.row.step) &&
            (boxHolds(space_, t.row.tapped, point) || boxHolds(space_, t.row.dragged, point))) {
            pickUp(t.row.step);
            return true;
        }
    }
    return false;
}

void RubTools::pickUp(int step) {
    assert(steps_.ready(step) && "only a ready tool is picked up");
    const RubStep& row = find(step).row;
    // A return move still under way would pull the tool back under the finger, a cue after it
    // would hide or re-highlight it while it is held.
    for (eng::Node* node : {row.tapped, draggedOf(row), followUpNode(row), returnNode(row)}) {
        if (node) stopTagged(*node, kToolTag);
    }
    // The step stays ready while held, so a tool let go before completion can be picked up again.
    steps_.setHeld(step, true);
    if (row.pickedUp) row.pickedUp();
}

// The row's callback keeps this object's address, so the RubTools must outlive the tap table. The
// tool must have been added first.
TapStep RubTools::tapRow(int step, bool endsTouch) {
    return {step, find(step).row.tapped, [this, step] { pickUp(step); }, endsTouch};
}

void RubTools::touchMoved(eng::Vec2 point) {
    for (Tool& t : tools_) {
        if (steps_.held(t.row.step)) rub(t, point);
    }
}

void RubTools::rub(Tool& tool, eng::Vec2 point) {
    const RubStep& row = tool.row;
    eng::Node* dragged = draggedOf(row);
    if (dragged && dragged->parent()) {
        // The touch point goes through world space because the dragged node may sit under a
        // different parent from the scene layer.
        dragged->setPosition(
            dragged->parent()->convertToNodeSpace(space_.convertToWorldSpace(point)));
    }
    if (row.following) row.following();
    // The overlap is tested after the move. A tool without a progress layer just follows the
    // finger, and its moves are not counted.
    if (!row.layer || !overlaps(dragged, row.area)) return;

    int& rubs = counter(tool);
    ++rubs;
    // With shared counting the moves of all tools add up: 12 with one and 8 with another give the
    // sound.
    if (rubs % kSoundEvery == 0) {
        if (!row.rubSound.empty()) steps_.sounds().playEffect(row.rubSound);
        if (row.rubExtra) row.rubExtra();
    }
    const int opacity = row.layer->opacity();
    // Tested before the change, so completion takes one more overlapping move. From 255 with
    // change -1 and below(21), 235 moves reach 20 and the 236th completes.
    if (row.done.holds(opacity)) {
        complete(tool);
    } else {
        // Clamped before the narrowing cast: 5 with change -10 gives 0 instead of wrapping to 251.
        row.layer->setOpacity(static_cast<uint8_t>(std::clamp(opacity + row.change, 0, 255)));
    }
}

// The finished callback still sees the old opacity and both flags set. Clearing held means the
// coming finger lift skips letGo, so no return move competes with the follow-up, which starts
// last.
void RubTools::complete(Tool& tool) {
    const RubStep& row = tool.row;
    if (row.finished) row.finished();
    row.layer->setOpacity(row.doneOpacity);
    counter(tool) = 0;
    steps_.setReady(row.step, false);
    steps_.setHeld(row.step, false);
    if (row.followUp) {
        StepSequence sequence = steps_.on(followUpNode(row), kToolTag);
        row.followUp(sequence);
    }
}

void RubTools::touchEnded() {
    for (Tool& t : tools_) {
        if (steps_.held(t.row.step)) letGo(t);
    }
}

void RubTools::letGo(Tool& tool) {
    const RubStep& row = tool.row;
    // The lift cues run before the sounds are stopped, so an effect they start is cut off too
    // unless liftStopsSounds is false.
    if (row.lifted) row.lifted();
    if (row.liftStopsSounds) steps_.sounds().stopAllEffect();
    steps_.setHeld(row.step, false);
    // The tool tag lets pickUp cancel this return if the tool is caught again on its way back.
    StepSequence back = steps_.on(returnNode(row), kToolTag);
    if (row.rest) back.moveTo(row.returnSeconds, *row.rest);
    if (row.cue) row.cue(back);
}

}  // namespace bm
