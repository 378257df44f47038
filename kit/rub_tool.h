// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The drag-and-rub tools of the mini-games: a tool picked up by a tap follows the finger, and
// every move on which its box overlaps the rub area (both compared in world space) changes the
// opacity of a progress layer until a completion rule holds; a finger lift sends it back. Depends
// on the guided steps (flags, sequences, tap rows) and the engine's nodes. It holds no content
// names; the scene gives nodes, sounds and cues in its table rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "guided_steps.h"

namespace eng {
class Node;
}

namespace bm {

// When a rubbing step is done, tested on the progress layer's opacity before each change.
struct RubDone {
    enum class Rule { Below, AtLeast };
    Rule rule;
    int k;
    bool holds(int opacity) const { return rule == Rule::Below ? opacity < k : opacity >= k; }
};
// "opacity below k", "opacity k or more".
constexpr RubDone below(int k) {
    return {RubDone::Rule::Below, k};
}
constexpr RubDone atLeast(int k) {
    return {RubDone::Rule::AtLeast, k};
}

// The cues of a sequence the tools run on one of their nodes.
using StepScript = std::function<void(StepSequence&)>;

// One rubbing step, as a row of a tool table.
struct RubStep {
    int step = 0;                  // its ready and held flags in the scene's steps
    eng::Node* tapped = nullptr;   // the box that picks the tool up
    eng::Node* dragged = nullptr;  // follows the finger and rubs; null: the tapped node
    eng::Node* area = nullptr;     // the rub area
    eng::Node* layer = nullptr;    // the progress layer: its opacity is the progress
    int change = -1;               // opacity per overlapping move (clamped to 0..255)
    RubDone done = below(21);
    uint8_t doneOpacity = 0;            // the layer's opacity once done
    std::string rubSound{};             // on every 20th overlapping move ("": none)
    std::function<void()> rubExtra{};   // with the rub sound (a puff restarted, hearts placed)
    std::function<void()> pickedUp{};   // cues of the pick-up, once the tool is held
    std::function<void()> following{};  // cues of every move, once the tool is at the finger
    std::function<void()> finished{};   // the completion effects
    eng::Node* followUpOn = nullptr;    // where the follow-up runs; null: the dragged node
    StepScript followUp{};              // the sequence after completion (the next step's cue)

    // The finger lift while the tool is held.
    std::function<void()> lifted{};   // its own cues
    bool liftStopsSounds = true;      // every sound effect stops
    eng::Node* returnOn = nullptr;    // what goes back; null: the dragged node
    std::optional<eng::Vec2> rest{};  // where it goes back to; none: it stays where let go
    double returnSeconds = 0.2;
    StepScript cue{};  // after the return move, on the same node
};

class RubTools {
public:
    // Rub counts per tool (the bus) or one count for all (the spa), for the 20th-move sound.
    enum class Counting { PerTool, Shared };
    // Tag of every sequence the tools run, stopped when a tool is picked up again.
    static constexpr int kToolTag = 0x727562;

    // Touch points are in the space of `space` (the scene layer); the steps hold the flags.
    RubTools(GuidedSteps& steps, const eng::Node& space, Counting counting = Counting::PerTool);

    // Adds a tool; its step must not have one yet.
    void add(RubStep tool);
    const RubStep& tool(int step) const;

    // Picks up the first ready tool whose tapped box (or its dragged twin on show) holds the
    // point; true if one was.
    bool touchBegan(eng::Vec2 point);
    // Picks up the tool of a ready step: its pending return or follow-up is stopped (so it is
    // not pulled out from under the finger), it is held, its pick-up cues run.
    void pickUp(int step);
    // The tool's row for a scene's tap table (picking it up when it fires).
    TapStep tapRow(int step, bool endsTouch = false);
    // Every held tool follows the finger and rubs.
    void touchMoved(eng::Vec2 point);
    // Every held tool is let go: its lift cues, the sounds stopped, back to its rest.
    void touchEnded();

    // Overlapping moves counted for the step's tool since its (or, shared, any) last completion.
    int rubs(int step) const;
    // The rub areas of the ready steps, where their tools go (the hint hand points there).
    std::vector<const eng::Node*> readyAreas() const;
    // Whether the dragged node's box overlaps the area's, both taken to world space.
    static bool overlaps(const eng::Node* dragged, const eng::Node* area);

private:
    struct Tool {
        RubStep row;
        int rubs = 0;
    };
    Tool& find(int step);
    const Tool* lookUp(int step) const;
    int& counter(Tool& tool) { return counting_ == Counting::Shared ? sharedRubs_ : tool.rubs; }
    void rub(Tool& tool, eng::Vec2 point);
    void complete(Tool& tool);
    void letGo(Tool& tool);

    GuidedSteps& steps_;
    const eng::Node& space_;
    Counting counting_;
    int sharedRubs_ = 0;
    std::vector<Tool> tools_;
};

}  // namespace bm
