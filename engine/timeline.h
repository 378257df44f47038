// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Timelines of scene files: plain key-frame data (TimelineData, parsed by scene_file.h) and the
// player (Timeline), a component that applies it on time to the nodes of its own file. Depends
// on node.h, easing.h and texture.h. It parses nothing and never drives a node of another file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "easing.h"
#include "node.h"
#include "texture.h"

namespace eng {

// The node property a track drives. Visible, Picture and Z change in steps; the others
// interpolate between keys.
enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, Color, Picture, Z };

// One key: the track's value at `frame` and how it moves on from here to the next key.
struct TimelineKey {
    double frame = 0;          // timeline frames
    Ease ease = Ease::Linear;  // from this key to the next
    bool step = false;         // holds this value until the next key, then jumps
    // Position, scale: x, y. Rotation (degrees), opacity (0-255), z, visible (0 or 1): [0].
    // Color: r, g, b (0-255). Unused for pictures.
    std::array<float, 3> value{};
    std::string picture;  // picture tracks: the picture name
};

// One property of one node of the file, as keys sorted by frame (at least one).
struct TimelineTrack {
    std::string node;     // as the file names it (for log lines)
    uint32_t target = 0;  // the node's index in its file: depth first, file order, root 0
    TrackProperty property = TrackProperty::Position;
    std::vector<TimelineKey> keys;
};

// A named range of frames, both ends included.
struct TimelineAnimation {
    std::string name;
    double from = 0;
    double to = 0;
};

struct TimelineData {
    std::string fileName;  // "Level1.json", for log lines
    std::string fileKey;   // the file's identity (its resolved path), as its nodes carry it
    double fps = 60;       // frames per second
    double duration = 0;   // the last frame
    std::vector<TimelineAnimation> animations;
    std::vector<TimelineTrack> tracks;

    // The animation with this name, or nullptr.
    const TimelineAnimation* animation(std::string_view name) const;
};

// A track's state at a frame: the key at or before it (the first key before the first) and
// the value there, eased between keys. A pure function of the data.
struct TrackSample {
    size_t key = 0;
    std::array<float, 3> value{};
};
TrackSample sampleTrack(const TimelineTrack& track, double frame);

// Plays one file's timeline on the nodes of that file found at or below the node it runs on
// (the first copy of the file in tree order). Frames advance on time: seconds times fps. A
// track writes its property when its value changes and on every play or go-to, so code may
// change a property that the running animation holds still. Nodes are held weakly: a node
// released by its tree is simply no longer driven.
class Timeline final : public Component {
public:
    // Plays `data`; the pictures its picture keys name are taken from `pictures` now and held.
    Timeline(std::shared_ptr<const TimelineData> data, TextureCache& pictures);

    // Binds the tracks to the file's nodes at or below root; once (runTimeline calls it,
    // otherwise the first update does). Logs one line if tracks find no node.
    void bind(Node& root);
    bool isBound() const { return bound_; }
    // Number of tracks bound to a node (0 before bind).
    size_t boundTracks() const { return bindings_.size(); }

    // Advances by dt seconds and applies the frame (the owner's component step).
    void update(Node& owner, double dt) override;

    // Plays the named animation from its first frame, replacing whatever plays; looping wraps
    // from `to` back to `from`, once holds `to`. An unknown name logs one line and changes
    // nothing.
    void play(std::string_view animation, bool loop);
    // Shows one frame (clamped to 0..duration) and ends any animation.
    void gotoFrameAndPause(double frame);
    // Plays from this frame to the timeline's last frame; looping wraps back to this frame.
    void gotoFrameAndPlay(double frame, bool loop);
    // Holds the current frame; resume plays on.
    void pause();
    void resume();
    // Freezes the current frame and ends the animation (resume does nothing after it).
    void stop();

    // The frame shown (whole frames; exactFrame has the fraction).
    int currentFrame() const;
    double exactFrame() const { return frame_; }
    bool isPlaying() const { return playing_; }
    // The animation last started with play (empty after a go-to or with none).
    const std::string& animationName() const { return animation_; }
    const TimelineData& data() const { return *data_; }

private:
    struct Binding {
        const TimelineTrack* track = nullptr;
        std::weak_ptr<Node> node;
        const std::vector<TexturePtr>* pictures = nullptr;  // per key, picture tracks
        bool written = false;                               // last value below is valid
        TrackSample last;
    };

    void startRange(double from, double to, double at, bool loop);
    void apply(bool force);

    std::shared_ptr<const TimelineData> data_;
    std::vector<std::vector<TexturePtr>> pictures_;  // per track, per key (picture tracks)
    std::vector<Binding> bindings_;
    bool bound_ = false;
    const Node* boundTo_ = nullptr;  // identity only, for the misuse check; never dereferenced

    double frame_ = 0;
    double from_ = 0;
    double to_ = 0;
    bool shown_ = false;   // a frame has been chosen (applied on bind if it came first)
    bool active_ = false;  // a range is playing or paused
    bool playing_ = false;
    bool loop_ = false;
    std::string animation_;
};

// Runs the timeline on node: binds it there and adds it to the node's components (the node
// then owns a share of it).
void runTimeline(Node& node, std::shared_ptr<Timeline> timeline);

}  // namespace eng
