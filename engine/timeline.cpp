// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "timeline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "log.h"
#include "scene_file.h"
#include "sprite.h"

namespace eng {

namespace {

// Frames a little under a whole number still count as it (time sums drift by rounding).
constexpr double kFrameSlack = kTimeEpsilon;

// These properties hold a key's value until the next key is reached; a value halfway between two
// pictures or two visibilities has no meaning.
bool changesInSteps(TrackProperty p) {
    return p == TrackProperty::Visible || p == TrackProperty::Picture || p == TrackProperty::Z;
}

// Rounds first, then clamps, so an eased value beyond the range stays a valid byte: 127.5 gives
// 128, 260.4 gives 255, -3 gives 0.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The copy of fileKey an origin chain belongs to (a `file` node is in two or more), or null.
const SceneCopy* copyOf(const Node& node, const std::string& fileKey) {
    for (const SceneOrigin* o = node.sceneOrigin().get(); o; o = o->alsoRootOf.get())
        if (o->copy->fileKey == fileKey) return o->copy;
    return nullptr;
}

// The first node in tree order at or below root that is part of a copy of the file.
Node* firstOfFile(Node& root, const std::string& fileKey, const SceneCopy*& copy) {
    // Checks the node before its children, so the topmost match wins. `copy` is set along with the
    // returned node and is null when nothing is found.
    if ((copy = copyOf(root, fileKey))) return &root;
    for (const NodePtr& child : root.children())
        if (Node* found = firstOfFile(*child, fileKey, copy)) return found;
    return nullptr;
}

// Every node of this copy at or below node, by its index in the file.
void collectCopy(Node& node, const SceneCopy& copy, std::vector<Node*>& byIndex) {
    // Matches by the copy's address, not its file key, so a second copy of the same file nested
    // below is left alone. If two nodes claim one index, the first in tree order keeps it.
    for (const SceneOrigin* o = node.sceneOrigin().get(); o; o = o->alsoRootOf.get())
        if (o->copy == &copy && o->index < byIndex.size() && !byIndex[o->index])
            byIndex[o->index] = &node;
    for (const NodePtr& child : node.children()) collectCopy(*child, copy, byIndex);
}

void write(Node& node, TrackProperty property, const TrackSample& s,
           const std::vector<TexturePtr>* pictures) {
    const auto& v = s.value;
    switch (property) {
        case TrackProperty::Position:
            node.setPosition(v[0], v[1]);
            break;
        case TrackProperty::Scale:
            node.setScale(v[0], v[1]);
            break;
        case TrackProperty::Rotation:
            node.setRotation(v[0]);
            break;
        case TrackProperty::Opacity:
            node.setOpacity(toByte(v[0]));
            break;
        case TrackProperty::Visible:
            node.setVisible(v[0] != 0);
            break;
        case TrackProperty::Color:
            node.setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])});
            break;
        case TrackProperty::Z:
            // Setting z also moves the node behind its equals, so only a real change does.
            if (const int z = static_cast<int>(std::lround(v[0])); z != node.localZOrder())
                node.setLocalZOrder(z);
            break;
        case TrackProperty::Picture:
            // Checked to be a sprite when bound.
            static_cast<Sprite&>(node).setTexture((*pictures)[s.key]);
            break;
    }
}

}  // namespace

const TimelineAnimation* TimelineData::animation(std::string_view name) const {
    for (const TimelineAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Needs at least one key, and keys sorted by frame. With keys at frame 10 (value 0) and 20 (value
// 100), frame 15 gives t = 0.5, and 50 if the ease leaves t as it is. The returned key index is
// that of the earlier key, which also picks the texture for picture tracks.
TrackSample sampleTrack(const TimelineTrack& track, double frame) {
    const auto& keys = track.keys;
    assert(!keys.empty());
    // The last key at or before the frame; before the first key, the first.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](double f, const TimelineKey& k) { return f < k.frame; });
    const size_t i = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
    TrackSample s{i, keys[i].value};
    // Outside the keys there is nothing to blend: the first or last key's value is held.
    if (after == keys.begin() || after == keys.end()) return s;
    const TimelineKey& a = keys[i];
    if (a.step || changesInSteps(track.property)) return s;
    const TimelineKey& b = *after;
    // The divisor can't be zero: the search puts a at or before the frame and b strictly after it.
    // Of several keys on one frame, the last is a.
    const float t = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
    const float e = ease(a.ease, t);
    for (size_t c = 0; c < s.value.size(); ++c)
        s.value[c] = a.value[c] + (b.value[c] - a.value[c]) * e;
    return s;
}

Timeline::Timeline(std::shared_ptr<const TimelineData> data, TextureCache& pictures)
    : data_(std::move(data)) {
    assert(data_);
    // Kept parallel to the tracks, one texture per key, so a sample's key index finds its picture.
    // It must not be resized after binding, since bindings point into it.
    pictures_.resize(data_->tracks.size());
    for (size_t t = 0; t < data_->tracks.size(); ++t) {
        const TimelineTrack& track = data_->tracks[t];
        if (track.property != TrackProperty::Picture) continue;
        for (const TimelineKey& k : track.keys) pictures_[t].push_back(pictures.get(k.picture));
    }
}

void Timeline::bind(Node& root) {
    if (bound_) {
        assert(boundTo_ == &root && "a timeline runs on one node");
        return;
    }
    // Set before the search, so a failed bind is logged once and not tried again on every update.
    bound_ = true;
    boundTo_ = &root;
    if (data_->tracks.empty()) return;

    const SceneCopy* copy = nullptr;
    Node* top = firstOfFile(root, data_->fileKey, copy);
    if (!top) {
        logLine("SCENE: " + data_->fileName + ": timeline run on node '" + root.name() +
                "' finds no node of this file");
        return;
    }
    // Slots stay null for file nodes not found below; their tracks are counted as missing further
    // down.
    std::vector<Node*> byIndex(copy->nodes.size(), nullptr);
    collectCopy(*top, *copy, byIndex);

    size_t missing = 0;
    std::string firstMissing;
    for (size_t t = 0; t < data_->tracks.size(); ++t) {
        const TimelineTrack& track = data_->tracks[t];
        Node* node = track.target < byIndex.size() ? byIndex[track.target] : nullptr;
        if (node && track.property == TrackProperty::Picture && !dynamic_cast<Sprite*>(node)) {
            logLine("SCENE: " + data_->fileName + ": track '" + track.node +
                    "' picture: that node is no sprite; track dropped");
            continue;
        }
        if (!node) {
            if (missing++ == 0) firstMissing = track.node;
            continue;
        }
        // The node is held weakly, so a timeline never keeps a removed node alive; apply() skips
        // it once it is gone.
        bindings_.push_back({&track, node->weak_from_this(), &pictures_[t], false, {}});
    }
    if (missing > 0) {
        logLine("SCENE: " + data_->fileName + ": " + std::to_string(missing) + " of " +
                std::to_string(data_->tracks.size()) + " tracks find no node below '" +
                root.name() + "' (first: '" + firstMissing + "')");
    }
    // A frame chosen before binding had no nodes to write to, so it is shown now.
    if (shown_) apply(true);
}

void Timeline::update(Node& owner, double dt) {
    if (!bound_) bind(owner);
    assert(boundTo_ == &owner && "a timeline runs on one node");
    if (!playing_ || dt <= 0) return;
    frame_ += dt * data_->fps;
    if (frame_ >= to_ - kFrameSlack) {
        if (loop_ && to_ > from_) {
            // Carries the overshoot into the next round: in a range of 10 to 20, frame 23 becomes
            // 10 + fmod(13, 10) = 13.
            frame_ = from_ + std::fmod(frame_ - from_, to_ - from_);
            if (frame_ > to_ - kFrameSlack) frame_ = from_;  // landed on `to` within rounding
        } else if (loop_) {
            frame_ = from_;  // a range of one frame holds it
        } else {
            // Lands exactly on the end however large the step, so the last frame's values are
            // written below. Clearing active_ keeps resume() from restarting a finished run.
            frame_ = to_;
            playing_ = false;
            active_ = false;
        }
    }
    apply(false);
}

void Timeline::startRange(double from, double to, double at, bool loop) {
    from_ = from;
    to_ = to;
    frame_ = at;
    loop_ = loop;
    shown_ = true;
    active_ = true;
    playing_ = true;
    // Forced, so the first frame is written at once, even where the samples equal those last
    // written.
    apply(true);
}

void Timeline::play(std::string_view name, bool loop) {
    const TimelineAnimation* a = data_->animation(name);
    // An unknown name leaves whatever is playing untouched.
    if (!a) {
        logLine("SCENE: " + data_->fileName + ": no animation '" + std::string(name) + "'");
        return;
    }
    animation_ = a->name;
    startRange(a->from, a->to, a->from, loop);
}

void Timeline::gotoFrameAndPause(double frame) {
    frame_ = std::clamp(frame, 0.0, data_->duration);
    animation_.clear();
    shown_ = true;
    // Not active, so resume() does nothing after this; playing on takes a new play() or
    // gotoFrameAndPlay().
    active_ = false;
    playing_ = false;
    apply(true);
}

void Timeline::gotoFrameAndPlay(double frame, bool loop) {
    const double at = std::clamp(frame, 0.0, data_->duration);
    animation_.clear();
    // The range starts at the requested frame, so a loop returns there and not to frame 0.
    startRange(at, data_->duration, at, loop);
}

void Timeline::pause() {
    playing_ = false;
}

void Timeline::resume() {
    // Continues only a run halted by pause(), from the frame it had reached.
    if (active_) playing_ = true;
}

void Timeline::stop() {
    // The nodes keep the values last written; nothing is reset.
    playing_ = false;
    active_ = false;
}

int Timeline::currentFrame() const {
    return static_cast<int>(std::floor(frame_ + kFrameSlack));
}

void Timeline::apply(bool force) {
    for (Binding& b : bindings_) {
        NodePtr node = b.node.lock();
        if (!node) continue;
        const TrackSample s = sampleTrack(*b.track, frame_);
        // Compares with the last sample written, not with the node's present state, so a change
        // made elsewhere lasts until the sample changes or a forced apply. The key is compared
        // too, as two picture keys may differ only in their index.
        if (!force && b.written && s.key == b.last.key && s.value == b.last.value) continue;
        write(*node, b.track->property, s, b.pictures);
        b.last = s;
        b.written = true;
    }
}

void runTimeline(Node& node, std::shared_ptr<Timeline> timeline) {
    assert(timeline);
    // Binding comes first because the pointer is moved away on the next line; it also shows an
    // already chosen frame without waiting for an update.
    timeline->bind(node);
    node.addComponent(std::move(timeline));
}

}  // namespace eng
