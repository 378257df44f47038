// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Timelines: track values between keys (easing, steps, holds), playback on time (once, loop,
// replace, stop, pause, go-to), the rule that a timeline drives only its own file's nodes, and
// bad use (one log line, no crash). No window: files and a texture cache without a renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "png_header.h"
#include "scene_file.h"
#include "sprite.h"
#include "texture.h"
#include "timeline.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Timeline data here runs at 60 fps, so one such step moves a timeline by two of its frames. The
// frame counts below rest on that, e.g. 15 steps reach frame 30.
constexpr double kFrame = 1.0 / 30;  // the engine's frame

using enginetest::writePngHeader;

// The log lines written while fn runs.
std::vector<std::string> logsOf(const std::function<void()>& fn) {
    // Only stderr is captured, and gtest allows one stderr capture at a time, so fn must not call
    // logsOf itself.
    testing::internal::CaptureStderr();
    fn();
    const std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> out;
    // Cuts the text at each newline. "a\nb\n" gives two entries, not three, because the loop ends
    // once `at` reaches the end; empty text gives none, while a blank line in the middle would
    // count as an entry.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Gives each test a fresh temporary root with the scene files linked in and two pictures made on
// the spot. Tests that use their own root node instead of runAnim() must step that node
// themselves, since frames() goes through anim_.
class TimelineTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bm_timeline_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so it needs a writable string, and
        // root_ may be taken from pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory_symlink(fs::path(BM_TEST_DATA) / "scenes", root_ / "scenes");
        // The pixel sizes matter: sprites are expected to measure half of them, so 48x32 shows as
        // 24x16 and 20x40 as 10x20. Both pictures differ in shape so that a swap shows in
        // contentSize().
        writePngHeader(root_ / "pics/star.png", 48, 32);
        writePngHeader(root_ / "pics/moon.png", 20, 40);
        files_ = std::make_unique<Files>(root_.string(), (root_ / "data").string());
        files_->addSearchPath("scenes");
        textures_ = std::make_unique<TextureCache>(*files_);
        reader_ = std::make_unique<SceneReader>(*files_, *textures_);
    }
    void TearDown() override {
        // Reverse of the order in SetUp: the reader was built on the cache and the files, and the
        // cache on the files.
        reader_.reset();
        textures_.reset();
        files_.reset();
        // remove_all deletes the scenes symlink itself and does not follow it, so the real test
        // data stays.
        fs::remove_all(root_);
    }

    // The Anim file with its timeline running on its root.
    void runAnim() {
        anim_ = reader_->load("Anim");
        timeline_ = reader_->loadTimeline("Anim");
        runTimeline(*anim_, timeline_);
        hero_ = anim_->getChildAs<Sprite>("Hero");
        ASSERT_TRUE(hero_);
        // Seven matches what ShowsEachPropertyAtAFrame checks: position, opacity, visibility,
        // picture and colour on Hero, z on Left and rotation on Right. A track added to the Anim
        // file changes this number.
        ASSERT_EQ(timeline_->boundTracks(), 7u);
    }
    // Steps the root as the engine does, n frames of 1/30 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) anim_->stepFrame(kFrame);
    }

    fs::path root_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneReader> reader_;
    NodePtr anim_;
    std::shared_ptr<Timeline> timeline_;
    // Not owned: it points into the tree held by anim_ and is valid only while Hero stays in that
    // tree.
    Sprite* hero_ = nullptr;
};

// Two keys, 0 at frame 10 and 100 at frame 20, so a sampled value reads as the percentage of eased
// progress. The first key's ease and step govern the stretch up to the second.
TimelineTrack track(TrackProperty property, Ease ease, bool step) {
    TimelineTrack t;
    t.property = property;
    t.keys = {{10, ease, step, {0, 0, 0}, ""}, {20, Ease::Linear, false, {100, 0, 0}, ""}};
    return t;
}

}  // namespace

TEST(TrackSample, EasesBetweenKeysAndHoldsOutsideThem) {
    struct Case {
        TrackProperty property;
        Ease ease;
        bool step;
        double frame;
        float value;
        // Index of the key whose stretch holds the frame. It is 0 before the first key too, and
        // turns to 1 exactly at frame 20.
        size_t key;
    };
    using P = TrackProperty;
    // Frame 12.5 is t = 0.25. Quad-in gives t^2 = 0.0625, so 6.25; quad-out 1 - 0.75^2 = 0.4375,
    // so 43.75; cubic in-out 4t^3 = 0.0625, so 6.25 again. The in-out quad is checked in both
    // halves because each half has its own formula.
    const Case cases[] = {
        {P::Rotation, Ease::Linear, false, 5, 0, 0},  // before the first key: its value
        {P::Rotation, Ease::Linear, false, 10, 0, 0},
        {P::Rotation, Ease::Linear, false, 15, 50, 0},
        {P::Rotation, Ease::Linear, false, 19.9, 99, 0},
        {P::Rotation, Ease::Linear, false, 20, 100, 1},
        {P::Rotation, Ease::Linear, false, 25, 100, 1},  // after the last: its value
        {P::Rotation, Ease::SineInOut, false, 12.5, 14.644661f, 0},
        {P::Rotation, Ease::QuadIn, false, 12.5, 6.25f, 0},
        {P::Rotation, Ease::QuadOut, false, 12.5, 43.75f, 0},
        {P::Rotation, Ease::QuadInOut, false, 12.5, 12.5f, 0},
        {P::Rotation, Ease::QuadInOut, false, 17.5, 87.5f, 0},
        {P::Rotation, Ease::CubicInOut, false, 12.5, 6.25f, 0},
        {P::Rotation, Ease::ExponentialInOut, false, 12.5, 1.5625f, 0},
        {P::Rotation, Ease::BackOut, false, 15, 108.76975f, 0},  // overshoots, then lands
        {P::Rotation, Ease::BackOut, false, 20, 100, 1},
        {P::Rotation, Ease::Linear, true, 19.9, 0, 0},  // step: holds, then jumps at the key
        {P::Rotation, Ease::Linear, true, 20, 100, 1},
        {P::Visible, Ease::Linear, false, 19.9, 0, 0},  // visible, picture, z: always steps
        {P::Z, Ease::QuadOut, false, 19.9, 0, 0},
        {P::Z, Ease::QuadOut, false, 20, 100, 1},
    };
    for (const Case& c : cases) {
        // All cases share the same two checks, so without this trace a failure would not tell
        // which row it came from.
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " step " << c.step
                                        << " frame " << c.frame);
        const TrackSample s = sampleTrack(track(c.property, c.ease, c.step), c.frame);
        EXPECT_NEAR(s.value[0], c.value, 1e-3f);
        EXPECT_EQ(s.key, c.key);
    }
}

TEST_F(TimelineTest, ShowsEachPropertyAtAFrame) {
    runAnim();
    struct Row {
        double frame;
        float x, y;
        int opacity;
        bool visible;
        const char* picture;
        int leftZ;
        float rightRotation;
    };
    // Rows sit in pairs just before and at a switch: z at 30, rotation at 40, picture at 60,
    // visibility at 90. x grows by 2 per frame up to 120 at frame 60; from there y takes over, and
    // at frame 90 t is 0.5, so 60 * 0.25 = 15.
    const Row rows[] = {
        {5, 10, 0, 0, true, "pics/star.png", 0, 0},
        {15, 30, 0, 128, true, "pics/star.png", 0, 0},
        {29.5, 59, 0, 255, true, "pics/star.png", 0, 0},
        {30, 60, 0, 255, true, "pics/star.png", 5, 0},
        {30.5, 61, 0, 255, true, "pics/star.png", 5, 0},
        {39.9, 79.8f, 0, 255, true, "pics/star.png", 5, 0},
        {40, 80, 0, 255, true, "pics/star.png", 5, 90},
        {59.9, 119.8f, 0, 255, true, "pics/star.png", 5, 90},
        {60, 120, 0, 255, true, "pics/moon.png", 5, 90},
        {89.9, 120, 14.9f, 255, true, "pics/moon.png", 5, 90},  // quad-in: 60 t^2
        {90, 120, 15, 255, false, "pics/moon.png", 5, 90},
        {120, 120, 60, 255, false, "pics/moon.png", 5, 90},
    };
    // Forwards, then backwards: a frame's values do not depend on the frame shown before.
    std::vector<const Row*> order;
    for (const Row& r : rows) order.push_back(&r);
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) order.push_back(&*it);
    for (const Row* r : order) {
        SCOPED_TRACE(testing::Message() << "frame " << r->frame);
        timeline_->gotoFrameAndPause(r->frame);
        EXPECT_NEAR(hero_->position().x, r->x, 0.01f);
        EXPECT_NEAR(hero_->position().y, r->y, 0.01f);
        EXPECT_EQ(hero_->opacity(), r->opacity);
        EXPECT_EQ(hero_->isVisible(), r->visible);
        EXPECT_EQ(hero_->texture()->name(), r->picture);
        // Index 5 is the first letter after "pics/": 's' for star, 'm' for moon. The size must
        // follow the picture when the track swaps it.
        EXPECT_EQ(hero_->contentSize(), r->picture[5] == 's' ? (Size{24, 16}) : (Size{10, 20}));
        Node* left = anim_->getChildByName("Left");
        EXPECT_EQ(left->localZOrder(), r->leftZ);
        if (r->leftZ == 5) {
            EXPECT_EQ(anim_->children().back().get(), left);  // z reorders the siblings
        }
        // An exact compare works since this rotation jumps from 0 to 90 and shows no value
        // between.
        EXPECT_EQ(anim_->getChildByName("Right")->rotation(), r->rightRotation);
    }
    timeline_->gotoFrameAndPause(30);
    // Channels round to nearest: 255 / 2 = 127.5 becomes 128, while 128 and 64 halve to 64 and 32.
    EXPECT_EQ(hero_->color(), (Color3B{128, 64, 32}));  // halfway from black to #ff8040
}

TEST_F(TimelineTest, PlaysOnTimeAtItsOwnFps) {
    runAnim();
    timeline_->play("Walk", false);
    // play() shows the first frame at once, before any step has run.
    EXPECT_EQ(timeline_->currentFrame(), 0);
    EXPECT_EQ(hero_->position().x, 0);
    frames(15);  // 60 fps on 1/30 s frames: two timeline frames each
    EXPECT_EQ(timeline_->currentFrame(), 30);
    EXPECT_NEAR(hero_->position().x, 60, 1e-3f);

    // Any dt: one long step lands where many short ones do.
    timeline_->play("Walk", false);
    // 0.25 s at 60 fps is 15 frames, and x is twice that.
    anim_->stepFrame(0.25);
    EXPECT_EQ(timeline_->currentFrame(), 15);
    EXPECT_NEAR(hero_->position().x, 30, 1e-3f);
}

TEST_F(TimelineTest, OnceHoldsTheLastFrameAndLoopingWraps) {
    runAnim();
    timeline_->play("Walk", false);
    // 29 steps reach frame 58, one step short of Walk's end at 60, so the next step must both land
    // on 60 and end the playback.
    frames(29);
    EXPECT_EQ(timeline_->currentFrame(), 58);
    EXPECT_TRUE(timeline_->isPlaying());
    frames(1);
    EXPECT_EQ(timeline_->currentFrame(), 60);
    EXPECT_FALSE(timeline_->isPlaying());
    frames(5);
    EXPECT_EQ(timeline_->currentFrame(), 60);
    EXPECT_NEAR(hero_->position().x, 120, 1e-3f);

    timeline_->play("Walk", true);
    frames(30);
    EXPECT_EQ(timeline_->currentFrame(), 0);  // `to` wraps to `from`
    frames(1);
    EXPECT_EQ(timeline_->currentFrame(), 2);
    EXPECT_TRUE(timeline_->isPlaying());
    EXPECT_NEAR(hero_->position().x, 4, 1e-3f);
    // From frame 2, 102 more make 104; taking off whole cycles of 60 leaves 44, and x is 88.
    // Subtracting the length once only works while the overshoot stays below a cycle.
    anim_->stepFrame(1.7);  // 102 frames: more than a whole cycle in one step
    EXPECT_EQ(timeline_->currentFrame(), 44);
    EXPECT_NEAR(hero_->position().x, 88, 1e-3f);
}

TEST_F(TimelineTest, ANewPlayReplacesTheRunningAnimation) {
    runAnim();
    timeline_->play("Walk", true);
    frames(5);
    timeline_->play("Jump", false);
    EXPECT_EQ(timeline_->animationName(), "Jump");
    // Jump covers frames 60 to 120, so the position shown switches to its start without a step in
    // between.
    EXPECT_EQ(timeline_->currentFrame(), 60);
    EXPECT_NEAR(hero_->position().x, 120, 1e-3f);
    frames(30);
    EXPECT_EQ(timeline_->currentFrame(), 120);
    EXPECT_FALSE(timeline_->isPlaying());
    frames(10);  // the looping walk does not come back
    EXPECT_EQ(timeline_->currentFrame(), 120);
    EXPECT_NEAR(hero_->position().y, 60, 1e-3f);
}

TEST_F(TimelineTest, StopFreezesAndPauseResumes) {
    runAnim();
    timeline_->play("Walk", true);
    frames(10);
    timeline_->stop();
    frames(10);
    EXPECT_EQ(timeline_->currentFrame(), 20);
    EXPECT_NEAR(hero_->position().x, 40, 1e-3f);
    // The animation is not kept after stop(), unlike after pause() below, though isPlaying() is
    // false in both states.
    timeline_->resume();  // a stopped animation is over
    frames(1);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->currentFrame(), 20);

    timeline_->play("Walk", true);
    frames(5);
    timeline_->pause();
    frames(5);
    EXPECT_EQ(timeline_->currentFrame(), 10);
    EXPECT_FALSE(timeline_->isPlaying());
    timeline_->resume();
    frames(1);
    EXPECT_TRUE(timeline_->isPlaying());
    // Time spent paused is not caught up: 10 plus one step of two frames.
    EXPECT_EQ(timeline_->currentFrame(), 12);
}

TEST_F(TimelineTest, GotoFrameAndPauseShowsOneFrame) {
    runAnim();
    timeline_->play("Walk", true);
    timeline_->gotoFrameAndPause(45);
    EXPECT_EQ(timeline_->currentFrame(), 45);
    EXPECT_NEAR(hero_->position().x, 90, 1e-3f);
    // Going to a frame drops the running Walk, name included, so there is nothing left to resume,
    // despite the "pause" in the name.
    timeline_->resume();
    frames(5);
    EXPECT_FALSE(timeline_->isPlaying());
    EXPECT_EQ(timeline_->currentFrame(), 45);
    EXPECT_EQ(timeline_->animationName(), "");
    timeline_->gotoFrameAndPause(500);  // past the end: the last frame
    EXPECT_EQ(timeline_->currentFrame(), 120);
}

TEST_F(TimelineTest, GotoFrameAndPlayPlaysOnToTheLastFrame) {
    runAnim();
    timeline_->gotoFrameAndPlay(100, false);
    // The quad-in stretch of y runs from frame 60 to 120, so frame 100 is t = 40/60 and y is about
    // 26.67.
    EXPECT_NEAR(hero_->position().y, 60 * (40.0f / 60) * (40.0f / 60), 1e-3f);
    frames(9);
    EXPECT_TRUE(timeline_->isPlaying());
    frames(1);
    EXPECT_EQ(timeline_->currentFrame(), 120);
    EXPECT_FALSE(timeline_->isPlaying());

    timeline_->gotoFrameAndPlay(100, true);
    // The loop is 20 frames long, from 100 to 120. Eleven steps go 22 frames, and the 2 frames
    // beyond the end carry over, giving 102.
    frames(11);  // 122 wraps back to the start frame, 100
    EXPECT_EQ(timeline_->currentFrame(), 102);
    EXPECT_TRUE(timeline_->isPlaying());
}

TEST_F(TimelineTest, ATrackWritesOnlyWhenItsValueChanges) {
    runAnim();
    timeline_->play("Jump", false);  // opacity holds 255 all through, position moves
    // Values no track would produce here, so reading them back later shows whether the track
    // wrote.
    hero_->setOpacity(50);
    hero_->setPosition(-1, -1);
    frames(1);
    // The sampled opacity is still 255, as at the last write, so the node keeps 50. y moves, so
    // the position is written whole and x returns to 120 as well.
    EXPECT_EQ(hero_->opacity(), 50);
    EXPECT_NEAR(hero_->position().x, 120, 1e-3f);
    timeline_->play("Jump", false);  // a new play writes every track
    EXPECT_EQ(hero_->opacity(), 255);
}

TEST_F(TimelineTest, DrivesOnlyTheNodesOfItsOwnFile) {
    NodePtr level = reader_->load("Level1");
    auto item = reader_->loadTimeline("Item");
    auto own = reader_->loadTimeline("Level1");
    // Both timelines run on the same root, and both files have a node called Item1, so binding by
    // name alone would mix them up.
    runTimeline(*level, item);
    runTimeline(*level, own);
    EXPECT_EQ(item->boundTracks(), 2u);
    EXPECT_EQ(own->boundTracks(), 1u);

    Node* outerItem1 = level->getChildByName("Item1");
    Node* holder = level->getChildByName("Holder");
    Node* innerItem1 = holder->getChildByName("Item1");
    item->play("Blink", false);
    // frames() steps anim_, which is not set in this test.
    for (int i = 0; i < 15; ++i) level->stepFrame(kFrame);
    EXPECT_NEAR(innerItem1->scaleX(), 1.5f, 1e-4f);
    EXPECT_EQ(outerItem1->scaleX(), 1);
    EXPECT_NEAR(holder->rotation(), 45, 1e-3f);  // Item's root track drives the file node
    EXPECT_EQ(level->rotation(), 0);

    own->gotoFrameAndPause(0);
    EXPECT_EQ(outerItem1->opacity(), 0);
    // The inner Item1 keeps its full opacity: Level1's track reaches only the node from its own
    // file.
    EXPECT_EQ(innerItem1->opacity(), 255);
}

TEST_F(TimelineTest, AFileEmbeddedTwiceHasItsFirstCopyInTreeOrderDriven) {
    NodePtr twice = reader_->load("Twice");
    auto item = reader_->loadTimeline("Item");
    runTimeline(*twice, item);
    item->gotoFrameAndPause(30);
    // First lies deeper than Second yet is chosen, so the search goes down each branch before the
    // next sibling; a level-by-level search would meet Second sooner.
    EXPECT_NEAR(twice->findByPath("Shelf/First/Item1")->scaleX(), 1.5f, 1e-4f);
    EXPECT_EQ(twice->findByPath("Second/Item1")->scaleX(), 1);
}

TEST_F(TimelineTest, BindsOnTheFirstUpdateWhenAddedAsAComponent) {
    anim_ = reader_->load("Anim");
    timeline_ = reader_->loadTimeline("Anim");
    anim_->addComponent(timeline_);
    // Asked for before the nodes are bound, so the frame is only remembered; Hero stays at 0 until
    // the first step.
    timeline_->gotoFrameAndPause(30);
    Node* hero = anim_->getChildByName("Hero");
    EXPECT_FALSE(timeline_->isBound());
    EXPECT_EQ(hero->position().x, 0);
    anim_->stepFrame(kFrame);
    EXPECT_TRUE(timeline_->isBound());
    // The step binds and shows frame 30 without advancing, because playback is paused; two frames
    // on, x would be 64.
    EXPECT_NEAR(hero->position().x, 60, 1e-3f);
}

TEST_F(TimelineTest, AReleasedNodeIsSkippedAndTheRestPlaysOn) {
    runAnim();
    timeline_->play("Walk", true);
    // Left's z track switches at frame 30, within the 25 steps below (50 frames), so the track
    // comes due after its node is gone.
    anim_->removeChild(anim_->getChildByName("Left"));  // nothing holds it any more
    frames(25);
    EXPECT_EQ(anim_->getChildByName("Right")->rotation(), 90);
    EXPECT_NEAR(hero_->position().x, 100, 1e-3f);
}

// Each case runs wholly inside the capture, so loading and later calls must add no line of their
// own to the expected one.
TEST_F(TimelineTest, BadUseLogsOneLineAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown animation",
         [&] {
             runAnim();
             timeline_->play("Walk", true);
             frames(2);
             timeline_->play("Run", false);
             // The failed play() leaves Walk running from where it was, at frame 4 after two
             // steps.
             EXPECT_EQ(timeline_->animationName(), "Walk");
             EXPECT_TRUE(timeline_->isPlaying());
             EXPECT_EQ(timeline_->currentFrame(), 4);
         },
         "SCENE: Anim.json: no animation 'Run'"},
        {"run where the file is not",
         [&] {
             NodePtr elsewhere = reader_->load("Level1");
             auto t = reader_->loadTimeline("Anim");
             runTimeline(*elsewhere, t);
             // Playing with nothing bound must stay quiet; the line logged by runTimeline is the
             // only one.
             t->play("Walk", false);
             EXPECT_EQ(t->boundTracks(), 0u);
         },
         "SCENE: Anim.json: timeline run on node 'Level1' finds no node of this file"},
        {"picture track on a plain node",
         [&] {
             NodePtr bad = reader_->load("BadPicture");
             auto t = reader_->loadTimeline("BadPicture");
             runTimeline(*bad, t);
             t->gotoFrameAndPause(0);
             EXPECT_EQ(t->boundTracks(), 0u);
         },
         "SCENE: BadPicture.json: track 'Plain' picture: that node is no sprite"},
        {"timeline of a missing file",
         [&] {
             auto t = reader_->loadTimeline("Nowhere");
             // A missing file still yields a timeline object, with no animations in it, so callers
             // get something they can use without a null check.
             ASSERT_TRUE(t);
             EXPECT_TRUE(t->data().animations.empty());
         },
         "SCENE: Nowhere.json: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto logs = logsOf(c.run);
        // An ASSERT, because logs[0] below may be read only if a line exists.
        ASSERT_EQ(logs.size(), 1u) << testing::PrintToString(logs);
        EXPECT_NE(logs[0].find(c.expected), std::string::npos) << logs[0];
    }
}
