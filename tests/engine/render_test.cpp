// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Drawing: captures, transforms and flips, cascaded colour, draw order, batching, sprites, the
// loading bar and the bar timer. A software renderer draws pictures made inside each test.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "loading_bar.h"
#include "progress_timer.h"
#include "renderer.h"
#include "sdl_draw.h"
#include "sprite.h"
#include "texture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Draws small node trees into an SDL surface in memory and checks the pixels, the frame counters
// or the order of draw calls. In the RenderTest fixture, picture() writes a PNG and wraps it in a
// Texture, drawFrame() runs one whole frame, grab() copies the target and at() finds the pixel
// under a design point. Design coordinates start at the bottom left with y up, while pixel rows
// run from the top. The SoftwareRenderer tests build SDL objects of their own, with sizes the
// fixture does not offer.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kMagenta{255, 0, 255, 255};
// Differs from the other colours here in red, green and blue, so a probe that finds it has hit
// bare background and not a black or tinted drawing.
constexpr Color4B kBack{10, 20, 30, 255};  // clear colour

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

::testing::AssertionResult near(Color4B got, Color4B want, int tolerance = 0) {
    // The channels are compared as int, so 0 against 255 is a distance of 255 and does not wrap.
    // With the default tolerance of 0 the colours must be equal.
    const auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    // Alpha counts too: the right colour with another alpha is a mismatch.
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "got " << str(got) << ", want " << str(want);
    return ::testing::AssertionSuccess();
}

// A node that notes when it is drawn (draw order without pixels).
class Probe : public Node {
public:
    // The log is borrowed, not owned, and must outlive the probe. Several probes share one log,
    // which is what makes their order comparable.
    explicit Probe(std::vector<std::string>* log) : log_(log) {}
    void draw(Renderer&, const DrawItem&) override { log_->push_back(name()); }

private:
    std::vector<std::string>* log_;
};

// A node that fills a 4 x 4 design square centred on its position.
class Fill : public Node {
public:
    explicit Fill(Color4B color) : color_(color) {}
    void draw(Renderer& r, const DrawItem& item) override {
        // Only the position is taken from the world transform. Scale, rotation, opacity and tint
        // do not reach the square, so it stays 4 x 4 in its own colour.
        const Vec2 at = item.world.apply(Vec2{0, 0});
        r.fillRect({{at.x - 2, at.y - 2}, {4, 4}}, color_);
    }

private:
    Color4B color_;
};

// What the renderer's target holds, read back through SDL.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA rows from the top
    Color4B at(int x, int y) const {
        // Rows are packed without padding, four bytes a pixel: (1, 2) in a frame 80 wide starts at
        // byte (2 * 80 + 1) * 4 = 644. Nothing checks the range here; the caller keeps x and y
        // inside.
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// An 80 x 120 pixel target showing a 40 x 60 design area, so pictures at content scale 2 land
// one picture pixel per target pixel.
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 80, kH = 120;
    static constexpr float kDesignW = 40, kDesignH = 60;

    // Each object needs the one before it: the SDL renderer draws into the surface, and the
    // Renderer draws through the SDL renderer. An ASSERT that stops halfway leaves the later
    // pointers null, which TearDown checks for.
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // folders.
        dir_ = fs::temp_directory_path() /
               ("render_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // RGBA32 means the bytes lie in the order r, g, b, a on any machine, which the byte
        // indexing in Frame and picture() depends on.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        renderer_ = std::make_unique<Renderer>(sdl_);
        renderer_->setView({kW, kH}, {kDesignW, kDesignH});
    }

    // Released in the reverse order of SetUp, so nothing outlives what it draws into.
    void TearDown() override {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        // With an error code, a folder that cannot be deleted does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A w x h pixel PNG coloured by fn(x, y) (rows from the top), as a texture of its own.
    // Textures made here must be released before the renderer: keep them inside the test body.
    TexturePtr picture(const std::string& name, int w, int h,
                       const std::function<Color4B(int, int)>& fn) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color4B c = fn(x, y);
                // Rows are stepped by the surface's pitch, which may be larger than w * 4.
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        const std::string path = (dir_ / (name + ".png")).string();
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        // The size is given in pixels and the content scale is 2, so a 16 x 16 picture measures 8
        // x 8 design units. The last argument marks a placeholder, which this is not.
        return std::make_shared<Texture>(name, path, Size{float(w), float(h)}, 2.0f, false);
    }
    // A picture of a single colour may be drawn as a plain fill. Where a test depends on the
    // texture itself being used, give picture() more than one colour, as the batching test does.
    TexturePtr solid(const std::string& name, int w, int h, Color4B c) {
        return picture(name, w, h, [c](int, int) { return c; });
    }
    // Top left red, top right green, bottom left blue, bottom right white.
    TexturePtr quadrants(int side) {
        return picture("quadrants", side, side, [side](int x, int y) {
            // With side 16, pixels 0 to 7 are left or top and 8 to 15 right or bottom. The four
            // colours differ, so any flip or turn shows.
            const bool right = x >= side / 2, bottom = y >= side / 2;
            return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
        });
    }

    // A whole frame in the order the renderer needs. Tests that draw something besides the tree,
    // or capture in mid-frame, call the three steps themselves.
    void drawFrame(Node& root, Color4B clear = kBack) {
        renderer_->beginFrame(clear);
        renderer_->drawTree(root);
        renderer_->endFrame();
    }

    Frame grab() const {
        Frame f{kW, kH, std::vector<uint8_t>(size_t(kW) * kH * 4)};
        // Read through SDL and not through savePng, so the capture test has an independent picture
        // to compare with. The pitch of kW * 4 matches the packed rows of Frame.
        EXPECT_EQ(SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, f.px.data(), kW * 4),
                  0);
        return f;
    }
    // The pixel under a design point of the current view (40 x 60 design over 80 x 120).
    static Color4B at(const Frame& f, Vec2 design) {
        // Two pixels per design unit, with y turned over: the design point (7, 53) becomes x = 14
        // and y = (60 - 53) * 2 = 14. This uses the fixture's own view, so after another setView
        // the pixels must be read with Frame::at.
        const int x = static_cast<int>(std::floor(design.x * kW / kDesignW));
        const int y = static_cast<int>(std::floor((kDesignH - design.y) * kH / kDesignH));
        EXPECT_TRUE(x >= 0 && x < f.w && y >= 0 && y < f.h) << "probe off the frame";
        // The check above does not stop the test, so the clamp keeps a stray probe inside the
        // buffer. A design y of 0 already gives row 120, one past the last.
        return f.at(std::clamp(x, 0, f.w - 1), std::clamp(y, 0, f.h - 1));
    }

    fs::path dir_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

// ---------------------------------------------------------------------------------- capture

TEST_F(RenderTest, CaptureHoldsExactlyWhatWasDrawn) {
    auto tex = quadrants(16);  // 8 x 8 design
    auto root = Node::create();
    auto sprite = Sprite::create(tex);
    sprite->setPosition(10, 50);  // covers 6..14 x 46..54
    root->addChild(sprite);

    renderer_->beginFrame(kBack);
    renderer_->drawTree(*root);
    renderer_->fillRect({{24, 4}, {10, 10}}, kYellow);
    const std::string path = (dir_ / "shot.png").string();
    // Taken inside the frame, before endFrame, so the tree and the fill drawn so far must both be
    // in the file.
    ASSERT_TRUE(renderer_->savePng(path));
    renderer_->endFrame();
    // After a successful save no partial file is left beside the picture.
    EXPECT_FALSE(fs::exists(path + ".part"));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks its own pixel format, so the picture is converted before its bytes are
    // compared with the target.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    // The size must match before the loop below copies kW * 4 bytes from each of kH rows.
    ASSERT_EQ(rgba->w, kW);
    ASSERT_EQ(rgba->h, kH);
    Frame shot{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        // Rows are copied one by one to drop any padding the surface has, since Frame expects
        // none.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        shot.px.insert(shot.px.end(), row, row + kW * 4);
    }
    SDL_FreeSurface(rgba);
    // Compared inside EXPECT_TRUE so that a difference prints this one message and not two buffers
    // of 38400 bytes.
    EXPECT_EQ(shot.px, grab().px) << "the file differs from the target";

    // A tiny golden: the picture stands upright, the fill sits at its design place.
    const struct {
        // The fill covers 24..34 x 4..14, so (33, 13) is just inside it while (35, 9) and (29, 15)
        // are one unit outside. Around the sprite, (5, 50), (15, 50) and (10, 55) do the same for
        // its left, right and top edges.
        Vec2 design;
        Color4B want;
    } golden[] = {{{7, 53}, kRed},     {{13, 53}, kGreen}, {{7, 47}, kBlue},  {{13, 47}, kWhite},
                  {{5, 50}, kBack},    {{15, 50}, kBack},  {{10, 55}, kBack}, {{25, 5}, kYellow},
                  {{33, 13}, kYellow}, {{35, 9}, kBack},   {{29, 15}, kBack}, {{1, 1}, kBack}};
    for (const auto& g : golden) {
        SCOPED_TRACE("at " + std::to_string(g.design.x) + "," + std::to_string(g.design.y));
        EXPECT_TRUE(near(at(shot, g.design), g.want));
    }

    // A second capture replaces the first, opaque whatever alpha the target kept.
    renderer_->beginFrame({0, 255, 0, 0});
    ASSERT_TRUE(renderer_->savePng(path));
    renderer_->endFrame();
    SDL_Surface* reloaded = IMG_Load(path.c_str());
    ASSERT_NE(reloaded, nullptr);
    SDL_Surface* again = SDL_ConvertSurfaceFormat(reloaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(reloaded);
    ASSERT_NE(again, nullptr);
    const auto* p = static_cast<const uint8_t*>(again->pixels);
    // The frame was cleared to green with alpha 0, yet the file must give alpha 255. Green also
    // proves that the new picture took the place of the old one, whose first pixel was background.
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, kGreen));
    SDL_FreeSurface(again);
}

TEST_F(RenderTest, CaptureIntoAMissingFolderFailsWithOneLogLine) {
    renderer_->beginFrame(kBack);
    const std::string path = (dir_ / "no-such-folder" / "shot.png").string();
    ::testing::internal::CaptureStderr();
    const bool ok = renderer_->savePng(path);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    // rfind with position 0 only matches at the start, so the log must begin with this tag.
    EXPECT_EQ(log.rfind("CAPTURE: ", 0), 0u) << log;
    // One newline means the failure is reported in one line, without a second message from a
    // deeper step.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // A failed capture must not create the folder either.
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

// ------------------------------------------------------------------------------- transforms

TEST_F(RenderTest, ViewKeepsTheDesignsShapeWithBandsOnTheOtherSides) {
    renderer_->setView({kW, kH}, {40, 40});  // 2 px per design unit, drawn at y 20..100
    EXPECT_FLOAT_EQ(renderer_->letterbox().scale, 2);
    renderer_->beginFrame(kBack);
    renderer_->fillRect({{0, 0}, {10, 10}}, kRed);     // bottom left: pixels x 0..20, y 80..100
    renderer_->fillRect({{20, -10}, {10, 10}}, kRed);  // below the design area: over the bar
    renderer_->endFrame();
    const Frame f = grab();
    const Color4B band = Renderer::kBand;
    EXPECT_TRUE(near(f.at(1, 99), kRed));
    EXPECT_TRUE(near(f.at(19, 81), kRed));
    EXPECT_TRUE(near(f.at(21, 99), kBack));
    EXPECT_TRUE(near(f.at(1, 78), kBack));
    for (const int y : {0, 19, 100, 119}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(near(f.at(1, y), band));
        EXPECT_TRUE(near(f.at(45, y), band));  // nothing drawn over the bar
    }
}

// Works out by hand where the corners of a scaled, turned sprite in a scaled parent must land,
// then probes near each corner. The cases vary the anchor as well as the angle, since both scaling
// and turning happen about it, and one has a negative scale.
TEST_F(RenderTest, TransformedSpriteCornersLandWhereTheMathSays) {
    const struct {
        float rotation, sx, sy;
        Vec2 anchor;
    } cases[] = {{0, 1, 1, {0.5f, 0.5f}},
                 {30, 1.2f, 0.8f, {0.5f, 0.5f}},
                 {90, 1, 1, {0, 0}},
                 {-45, 0.7f, 1.3f, {1, 0.25f}},
                 {200, -1, 1, {0.5f, 0.5f}}};
    auto tex = solid("white", 24, 12, kWhite);  // 12 x 6 design
    const float w = 12, h = 6;
    const Vec2 parentAt{20, 30}, childAt{1, -1};
    const float parentScale = 1.5f;

    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        auto parent = Node::create();
        parent->setPosition(parentAt);
        parent->setScale(parentScale);
        auto sprite = Sprite::create(tex);
        sprite->setPosition(childAt);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.sx, c.sy);
        sprite->setAnchorPoint(c.anchor);
        parent->addChild(sprite);
        drawFrame(*parent);
        const Frame f = grab();

        // Scale about the anchor, turn clockwise (y up), then place in the parent.
        const float r = c.rotation * 3.14159265f / 180;
        Vec2 corners[4];
        const Vec2 local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        Vec2 centre;
        for (int i = 0; i < 4; ++i) {
            // Measured from the anchor before scaling, so the anchor point itself stays at the
            // sprite's position whatever the scale.
            const Vec2 v{(local[i].x - c.anchor.x * w) * c.sx,
                         (local[i].y - c.anchor.y * h) * c.sy};
            // A positive angle turns clockwise with y up. For 90 degrees and anchor (0, 0), the
            // corner (12, 0) turns to (0, -12), and then lands at (20, 30) + (1, -13) * 1.5 =
            // (21.5, 10.5).
            const Vec2 turned{v.x * std::cos(r) + v.y * std::sin(r),
                              -v.x * std::sin(r) + v.y * std::cos(r)};
            corners[i] = parentAt + (childAt + turned) * parentScale;
            // The mean of the four corners, which is the middle of the rectangle wherever the
            // anchor is.
            centre += corners[i] * 0.25f;
        }
        EXPECT_TRUE(near(at(f, centre), kWhite));
        for (const Vec2& corner : corners) {
            const Vec2 d = centre - corner;
            // A unit vector along the diagonal, so the distances below are in design units.
            // Probing 2.5 units inside and 1.5 outside keeps clear of the edge pixels, which may
            // be covered only in part.
            const Vec2 toCentre = d * (1 / d.length());
            EXPECT_TRUE(near(at(f, corner + toCentre * 2.5f), kWhite)) << "just inside a corner";
            EXPECT_TRUE(near(at(f, corner - toCentre * 1.5f), kBack)) << "just outside a corner";
        }
    }
}

TEST_F(RenderTest, ASubtreeDrawsWhereAndHowItsParentsPutIt) {
    auto tex = solid("white", 8, 8, kWhite);  // 4 x 4 design
    auto parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2);
    parent->setColor({255, 0, 0});
    auto sprite = Sprite::create(tex);
    sprite->setPosition(5, 5);  // (20, 30) in the world, 8 x 8 there
    parent->addChild(sprite);
    // Drawing starts at the sprite and not at the parent, yet the parent's place, scale and colour
    // still apply: (10, 20) + (5, 5) * 2 = (20, 30), and 4 units grow to 8.
    drawFrame(*sprite);
    const Frame f = grab();
    EXPECT_TRUE(near(at(f, {20, 30}), kRed));
    EXPECT_TRUE(near(at(f, {23, 33}), kRed));
    // The sprite reaches from 16 to 24, so this is one unit past its right edge. A sprite drawn
    // without the parent's transform would be centred on (5, 5) instead.
    EXPECT_TRUE(near(at(f, {25, 30}), kBack));
    EXPECT_TRUE(near(at(f, {12, 22}), kBack)) << "the parent itself is not drawn";
}

// The sprite keeps its place and only the picture inside it turns over, so the same four probes,
// one unit in from each corner, must find the quadrants swapped.
TEST_F(RenderTest, FlipsMirrorThePictureInPlace) {
    const struct {
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {{false, false, kRed, kGreen, kBlue, kWhite},
                 {true, false, kGreen, kRed, kWhite, kBlue},
                 {false, true, kBlue, kWhite, kRed, kGreen},
                 {true, true, kWhite, kBlue, kGreen, kRed}};
    auto tex = quadrants(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flipX) + std::to_string(c.flipY));
        auto sprite = Sprite::create(tex);
        sprite->setPosition(20, 30);  // 16..24 x 26..34
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        drawFrame(*sprite);
        const Frame f = grab();
        EXPECT_TRUE(near(at(f, {17, 33}), c.topLeft));
        EXPECT_TRUE(near(at(f, {23, 33}), c.topRight));
        EXPECT_TRUE(near(at(f, {17, 27}), c.bottomLeft));
        EXPECT_TRUE(near(at(f, {23, 27}), c.bottomRight));
    }
}

// ---------------------------------------------------------------------------------- colour

TEST_F(RenderTest, OpacityAndTintCascadeIntoThePixels) {
    // The rows cover opacity on the parent alone, on both, tint on both, opacity and tint together
    // over white, and a parent at 0 that hides an opaque child.
    const struct {
        uint8_t parentOpacity, childOpacity;
        Color3B parentTint, childTint;
        Color4B background;
    } cases[] = {{255, 255, kWhite3, kWhite3, kBlack},
                 {128, 255, kWhite3, kWhite3, kBlack},
                 {128, 128, kWhite3, kWhite3, kBlack},
                 {255, 255, {255, 128, 0}, {128, 255, 255}, kBlack},
                 {200, 100, kWhite3, {0, 255, 0}, kWhite},
                 {0, 255, kWhite3, kWhite3, kWhite}};
    auto tex = solid("white", 16, 16, kWhite);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.parentOpacity) + "/" + std::to_string(c.childOpacity));
        auto parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        parent->setColor(c.parentTint);
        auto sprite = Sprite::create(tex);
        sprite->setOpacity(c.childOpacity);
        sprite->setColor(c.childTint);
        sprite->setPosition(20, 30);
        parent->addChild(sprite);
        drawFrame(*parent, c.background);

        // Straight alpha over the background.
        const int a = c.childOpacity * c.parentOpacity / 255;
        // Opacities multiply: 128 and 128 give 16384 / 255 = 64, so white over black becomes 64.
        // In the row with 200 and 100 the alpha is 78, and a channel tinted to 0 over white
        // becomes 255 * 177 / 255 = 177.
        const auto mix = [a](int tint, int back) { return (tint * a + back * (255 - a)) / 255; };
        const Color4B want{
            static_cast<uint8_t>(mix(c.childTint.r * c.parentTint.r / 255, c.background.r)),
            static_cast<uint8_t>(mix(c.childTint.g * c.parentTint.g / 255, c.background.g)),
            static_cast<uint8_t>(mix(c.childTint.b * c.parentTint.b / 255, c.background.b)), 255};
        // A tolerance of 3 leaves room for the renderer and SDL to round their multiplications
        // differently from the integer steps above.
        EXPECT_TRUE(near(at(grab(), {20, 30}), want, 3));
    }
}

// ------------------------------------------------------------------------------ draw order

TEST_F(RenderTest, DrawOrderIsGlobalZThenLocalZThenTreeOrder) {
    std::vector<std::string> log;
    // Built with make_shared because a probe needs the log. The log is declared before the nodes,
    // so it outlives them.
    const auto probe = [&log](const char* name) {
        auto p = std::make_shared<Probe>(&log);
        p->setName(name);
        return p;
    };
    auto root = probe("root");
    auto a = probe("a");
    // The second argument is the local z. Below zero the child draws before its parent, otherwise
    // after it.
    a->addChild(probe("a1"), -1);
    auto a2 = probe("a2");
    a2->setGlobalZOrder(1);
    a->addChild(a2, 1);
    root->addChild(a);
    root->addChild(probe("b"), -2);
    auto c = probe("c");
    c->setGlobalZOrder(-1);
    c->addChild(probe("c1"));  // a child left at 0 draws at its parent's global z
    root->addChild(c);
    root->addChild(probe("d"));
    auto hidden = probe("e");
    // Hiding a node hides its subtree, so neither e nor e1 may appear in the log.
    hidden->setVisible(false);
    hidden->addChild(probe("e1"));
    root->addChild(hidden);

    renderer_->beginFrame(kBack);
    renderer_->drawTree(*root);
    renderer_->endFrame();
    // Global z comes first: c and c1 at -1, most of the tree at 0, a2 at 1. Within 0, b with local
    // z -2 precedes the root and a1 with -1 precedes a, while d follows as a later sibling. a2
    // leaves its place under a altogether.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "c1", "b", "root", "a1", "a", "d", "a2"}));

    // Enough equal keys that only a stable sort keeps the tree order.
    auto wide = probe("wide");
    std::vector<std::string> want[3];
    // The parent gets global z 2, the same as the middle group, and comes before its children in
    // tree order, so it leads that group.
    want[1].push_back("wide");
    for (int i = 0; i < 60; ++i) {
        const std::string name = std::to_string(i);
        auto p = probe(name.c_str());
        // i * 7 % 3 runs 0, 1, 2 over and over, which spreads 20 children on each of the global z
        // values 1, 2 and 3. Neighbours in the tree thus never share a key.
        p->setGlobalZOrder(static_cast<float>((i * 7) % 3 + 1));  // all set: none inherits
        want[(i * 7) % 3].push_back(name);
        wide->addChild(p);
    }
    wide->setGlobalZOrder(2);
    // The probes of both trees write to the same log, so the first tree's names have to go.
    log.clear();
    renderer_->beginFrame(kBack);
    renderer_->drawTree(*wide);
    renderer_->endFrame();
    std::vector<std::string> expected;
    for (auto& w : want) expected.insert(expected.end(), w.begin(), w.end());
    EXPECT_EQ(log, expected);
}

TEST_F(RenderTest, OverlapShowsTheNodeDrawnLast) {
    auto red = solid("red", 16, 16, kRed), green = solid("green", 16, 16, kGreen);
    auto blue = solid("blue", 16, 16, kBlue), yellow = solid("yellow", 16, 16, kYellow);
    auto root = Node::create();
    // Left: the earlier sibling wins through its global z.
    auto first = Sprite::create(red);
    first->setPosition(10, 30);
    // The red sprite comes first in the tree and would be covered by the green one if both had
    // global z 0.
    first->setGlobalZOrder(1);
    root->addChild(first);
    auto later = Sprite::create(green);
    later->setPosition(10, 30);
    root->addChild(later);
    // Right: a child below zero stays behind its parent; one at zero covers it.
    auto parent = Sprite::create(blue);
    parent->setPosition(30, 30);
    auto behind = Sprite::create(yellow);
    behind->setPosition(4, 4);  // parent's centre, in its space
    parent->addChild(behind, -1);
    auto over = Sprite::create(yellow);
    // Child coordinates start at the parent's bottom left corner, which is (26, 26) in the world.
    // This child is centred on (30, 26) and reaches up to y = 30.
    over->setPosition(4, 0);  // covers the parent's lower half
    parent->addChild(over, 0);
    root->addChild(parent);
    drawFrame(*root);
    const Frame f = grab();
    EXPECT_TRUE(near(at(f, {10, 30}), kRed));
    // Just above y = 30 the parent shows: the child over it ends there, and the one behind covers
    // the same square but was drawn earlier. At y = 28 the upper child hides the parent.
    EXPECT_TRUE(near(at(f, {30, 31}), kBlue));
    EXPECT_TRUE(near(at(f, {30, 28}), kYellow));
}

// -------------------------------------------------------------------------------- batching

TEST_F(RenderTest, BatchesConsecutiveQuadsOfOneTexture) {
    // A / B: sprites of two textures; F: a fill; 0: a sprite of B at opacity 0 (not drawn).
    const struct {
        const char* items;
        // A switch is counted between two different textures, not for the first one: AAA has none
        // and ABA has two. A fill uses no texture, so it splits AAFAA into three calls with two
        // switches. The invisible sprite in A0A adds no quad and must not split the batch either.
        int drawCalls, switches, quads;
    } cases[] = {{"AAA", 1, 0, 3}, {"ABA", 3, 2, 3}, {"AABB", 2, 1, 4}, {"AAFAA", 3, 2, 5},
                 {"FF", 1, 0, 2},  {"A0A", 1, 0, 2}, {"", 0, 0, 0}};
    // A white top row: pictures of one colour are drawn as fills, and would batch with F.
    auto striped = [this](const char* name, Color4B c) {
        // The white row is one pixel, half a design unit, so a probe in the middle of the sprite
        // still sees the main colour.
        return picture(name, 8, 8, [c](int, int y) { return y == 0 ? kWhite : c; });
    };
    auto a = striped("red", kRed), b = striped("green", kGreen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        auto root = Node::create();
        std::vector<std::pair<Vec2, Color4B>> expected;
        const std::string items = c.items;
        for (size_t i = 0; i < items.size(); ++i) {
            // Places are 6 units apart and the items 4 wide, so they do not overlap and each can
            // be probed at its centre. The fifth lands at x = 27, well inside the 40 units.
            const Vec2 place{3 + 6.0f * i, 30};
            NodePtr node;
            if (items[i] == 'F') {
                node = std::make_shared<Fill>(kYellow);
                expected.push_back({place, kYellow});
            } else {
                auto s = Sprite::create(items[i] == 'A' ? a : b);
                if (items[i] == '0') s->setOpacity(0);
                // The invisible sprite expects the background, which shows that it was really left
                // out and not just left uncounted.
                expected.push_back({place, items[i] == 'A'   ? kRed
                                           : items[i] == 'B' ? kGreen
                                                             : kBack});
                node = s;
            }
            node->setPosition(place);
            root->addChild(node);
        }
        drawFrame(*root);
        // Batching must not change the picture, so the counters are checked together with the
        // pixels.
        const auto stats = renderer_->lastFrame();
        EXPECT_EQ(stats.drawCalls, c.drawCalls);
        EXPECT_EQ(stats.textureSwitches, c.switches);
        EXPECT_EQ(stats.quads, c.quads);
        const Frame f = grab();
        for (const auto& [where, colour] : expected) EXPECT_TRUE(near(at(f, where), colour));
    }
}

// ---------------------------------------------------------------------------------- sprite

TEST_F(RenderTest, SpriteSizeFollowsItsPicture) {
    // At content scale 2 the pictures measure 10 x 5 and 3 x 2 design units, and the sprite must
    // take on the new size as soon as its texture changes.
    auto big = solid("big", 20, 10, kRed), small = solid("small", 6, 4, kGreen);
    auto sprite = Sprite::create(big);
    EXPECT_EQ(sprite->contentSize(), (Size{10, 5}));
    EXPECT_EQ(sprite->anchorPoint(), (Vec2{0.5f, 0.5f}));
    sprite->setTexture(small);
    EXPECT_EQ(sprite->contentSize(), (Size{3, 2}));
    EXPECT_EQ(sprite->texture(), small);

    // Pictures by name through a cache: a known one, then a missing one (the placeholder).
    Files files(dir_.string(), (dir_ / "data").string());
    // The cache finds big.png because solid() wrote it into dir_, the first folder given to Files.
    TextureCache cache(files);
    sprite->setPicture(cache, "big.png");
    EXPECT_EQ(sprite->contentSize(), (Size{10, 5}));
    ::testing::internal::CaptureStderr();
    sprite->setPicture(cache, "nowhere.png");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("TEXTURE:"), std::string::npos);
    EXPECT_TRUE(sprite->texture()->isPlaceholder());

    // No texture: no size, nothing drawn.
    sprite->setTexture(nullptr);
    EXPECT_EQ(sprite->contentSize(), (Size{0, 0}));
    drawFrame(*sprite);
    EXPECT_EQ(renderer_->lastFrame().quads, 0);
}

TEST_F(RenderTest, PlaceholderDrawsItsChecker) {
    // The path is empty and the placeholder flag is set, so the checker has to come from the
    // renderer and not from a file.
    auto missing = std::make_shared<Texture>("missing", "", Size{32, 32}, 2.0f, true);
    auto sprite = Sprite::create(missing);  // 16 x 16 design
    sprite->setPosition(20, 30);
    drawFrame(*sprite);
    const Frame f = grab();
    int magenta = 0, black = 0, other = 0;
    // The sprite covers 12..28 x 22..38. Probing from one unit inside in steps of half a unit
    // visits one pixel at a time, 28 x 28 = 784 of them.
    for (float y = 23; y < 37; y += 0.5f)
        for (float x = 13; x < 27; x += 0.5f) {
            const Color4B c = at(f, {x, y});
            magenta += near(c, kMagenta, 8) ? 1 : 0;
            black += near(c, kBlack, 8) ? 1 : 0;
            other += !near(c, kMagenta, 8) && !near(c, kBlack, 8) ? 1 : 0;
        }
    // Both colours need a good share of the 784 samples. A single flat colour, or nothing drawn,
    // would fail one of these two checks.
    EXPECT_GT(magenta, 100);
    EXPECT_GT(black, 100);
    EXPECT_LT(other, magenta / 4) << "only blended seams may differ";
}

// ----------------------------------------------------------------------------- loading bar

TEST_F(RenderTest, LoadingBarCutsItsPictureFromTheLeft) {
    // Left half red, right half green; 20 x 4 design at x 10..30.
    auto tex = picture("bar", 40, 8, [](int x, int) { return x < 20 ? kRed : kGreen; });
    const struct {
        // The bar spans 20 units from x = 10, so the probes at 12, 18, 22 and 28 are 10, 40, 60
        // and 90 hundredths along. At 75 percent the cut falls at x = 25: the probe at 22 shows
        // green and the one at 28 background. When flipped, the picture is mirrored and the left
        // part is still the one shown, so 50 percent shows green.
        float percent;
        bool flip;
        float expectPercent;
        Color4B at10, at40, at60, at90;  // probes at these hundredths of the width
    } cases[] = {{0, false, 0, kBack, kBack, kBack, kBack},
                 {50, false, 50, kRed, kRed, kBack, kBack},
                 {75, false, 75, kRed, kRed, kGreen, kBack},
                 {100, false, 100, kRed, kRed, kGreen, kGreen},
                 {150, false, 100, kRed, kRed, kGreen, kGreen},
                 {-5, false, 0, kBack, kBack, kBack, kBack},
                 {50, true, 50, kGreen, kGreen, kBack, kBack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + (c.flip ? " flipped" : ""));
        auto bar = LoadingBar::create(tex);
        EXPECT_EQ(bar->percent(), 100);
        bar->setPercent(c.percent);
        // Values outside 0 to 100 are clamped when set: 150 reads back as 100 and -5 as 0.
        EXPECT_EQ(bar->percent(), c.expectPercent);
        bar->setFlippedX(c.flip);
        bar->setPosition(20, 30);
        drawFrame(*bar);
        const Frame f = grab();
        EXPECT_TRUE(near(at(f, {12, 30}), c.at10));
        EXPECT_TRUE(near(at(f, {18, 30}), c.at40));
        EXPECT_TRUE(near(at(f, {22, 30}), c.at60));
        EXPECT_TRUE(near(at(f, {28, 30}), c.at90));
    }
}

// --------------------------------------------------------------------------- progress timer

TEST_F(RenderTest, TimerShowsTheBarPartForMidpointAndRate) {
    auto sprite = Sprite::create(solid("white", 40, 20, kWhite));  // 20 x 10 design
    const struct {
        // The rate says which axes shrink with the percentage: an axis with rate 0 is shown whole.
        // The midpoint is the fraction of the size around which the shown part grows.
        Vec2 midpoint, rate;
        float percent;
        // In the timer's own space, from its bottom left. With midpoint 0.9 and 40 percent, a part
        // 8 wide around x = 18 would span 14..22, past the right edge at 20, so it moves to
        // 12..20. In the last row the midpoint becomes (0, 1), the rate (1, 0) and the percentage
        // 100.
        Rect shown;
    } cases[] = {{{0, 0.5f}, {1, 0}, 0, {{0, 0}, {0, 10}}},
                 {{0, 0.5f}, {1, 0}, 25, {{0, 0}, {5, 10}}},
                 {{0.5f, 0.5f}, {1, 0}, 50, {{5, 0}, {10, 10}}},
                 {{0.5f, 0.5f}, {1, 0}, 100, {{0, 0}, {20, 10}}},
                 {{0.5f, 0}, {0, 1}, 30, {{0, 0}, {20, 3}}},
                 {{0.5f, 1}, {0, 1}, 30, {{0, 7}, {20, 3}}},
                 {{0.9f, 0.5f}, {1, 0}, 40, {{12, 0}, {8, 10}}},  // slid back inside
                 {{0.5f, 0.5f}, {1, 1}, 50, {{5, 2.5f}, {10, 5}}},
                 {{-1, 2}, {3, -1}, 120, {{0, 0}, {20, 10}}}};  // all clamped
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent));
        auto timer = ProgressTimer::create(sprite);
        EXPECT_EQ(timer->contentSize(), (Size{20, 10}));
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        const Rect r = timer->shownRect();
        // Edges are compared with a small margin because they come from float fractions such as
        // 0.9 and 0.3.
        EXPECT_NEAR(r.minX(), c.shown.minX(), 1e-4);
        EXPECT_NEAR(r.minY(), c.shown.minY(), 1e-4);
        EXPECT_NEAR(r.maxX(), c.shown.maxX(), 1e-4);
        EXPECT_NEAR(r.maxY(), c.shown.maxY(), 1e-4);
    }
}

TEST_F(RenderTest, TimerFromTheMidpointShowsTheMiddleOfThePicture) {
    // Four upright stripes: red, green, blue, yellow; 20 x 10 design at x 10..30, y 25..35.
    const Color4B stripes[] = {kRed, kGreen, kBlue, kYellow};
    // Each stripe is 10 pixels or 5 units wide: red from x = 10, green from 15, blue from 20 and
    // yellow from 25. The lambda may capture by reference because picture() calls it before
    // returning.
    auto sprite =
        Sprite::create(picture("stripes", 40, 20, [&](int x, int) { return stripes[x / 10]; }));
    auto timer = ProgressTimer::create(sprite);
    timer->setMidpoint({0.5f, 0.5f});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(50);
    timer->setPosition(20, 30);
    drawFrame(*timer);
    Frame f = grab();
    // Half of the 20 units around the middle is 15..25, which is exactly the green and blue
    // stripes. Squeezing the whole picture into that space would put red at x = 16.
    EXPECT_TRUE(near(at(f, {14, 30}), kBack));
    EXPECT_TRUE(near(at(f, {16, 30}), kGreen)) << "the picture's middle, not squeezed";
    EXPECT_TRUE(near(at(f, {24, 30}), kBlue));
    EXPECT_TRUE(near(at(f, {26, 30}), kBack));

    // The sprite's own opacity and tint count; its position does not.
    sprite->setPosition(100, 100);
    sprite->setColor({0, 0, 0});
    // The sprite was changed after the timer was made, so the timer must read it at draw time. Its
    // new position lies outside the view, so nothing would show if that counted.
    drawFrame(*timer);
    f = grab();
    EXPECT_TRUE(near(at(f, {16, 30}), kBlack));
    sprite->setOpacity(0);
    drawFrame(*timer);
    // The timer itself is still fully opaque, so it is the sprite's opacity that suppresses the
    // quad.
    EXPECT_EQ(renderer_->lastFrame().quads, 0);
}

TEST(ProgressToAction, MovesThePercentageOnTimeAndHandsBackTheRest) {
    // A sprite without a texture is enough, since nothing is drawn. That is why this test needs no
    // fixture.
    auto timer = ProgressTimer::create(Sprite::create(TexturePtr{}));
    timer->setPercentage(20);
    auto action = progressTo(2.0, 100);
    EXPECT_FALSE(action->step(*timer, 1.0));
    // Half of the two seconds covers half of the way from 20 to 100, which is 60.
    EXPECT_NEAR(timer->percentage(), 60, 1e-4);
    EXPECT_FALSE(action->step(*timer, 0.999));
    EXPECT_LT(timer->percentage(), 100);
    // The steps add up to 2.002 seconds against a length of 2. Until the end step() returns
    // nothing; the step that finishes returns the unused 0.002, which a following action could
    // use.
    const auto rest = action->step(*timer, 0.003);
    ASSERT_TRUE(rest);
    EXPECT_NEAR(*rest, 0.002, 1e-9);
    // Exact equality: the last step must land on the target and not on a sum of small moves.
    EXPECT_EQ(timer->percentage(), 100);

    // A copy starts again from wherever the timer is then.
    timer->setPercentage(0);
    auto again = action->clone();
    EXPECT_FALSE(again->step(*timer, 1.0));
    // The clone takes its start value at its first step, here 0. Had it kept the 20 of the
    // original, half the time would give 60.
    EXPECT_NEAR(timer->percentage(), 50, 1e-4);

    // Through the node, with a target past the end clamped.
    timer->runAction(progressTo(0.5, 300));
    EXPECT_FALSE(timer->stepFrame(0.5));
    // The action aims at 300, but the percentage must stop at 100.
    EXPECT_EQ(timer->percentage(), 100);
}

}  // namespace

// SDL's software rasteriser overflows on big textured triangles (a full-screen background): the
// renderer must split them, or half the quad is drawn shifted (or SDL reads past the texture).
// Upright quads go to SDL's blit instead, mirrored ones too (its filler would get them whole).
TEST(SoftwareRenderer, AFullScreenBackgroundDrawsWholeWithoutASeam) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    // A 1280 x 1920 picture (content scale 2): left half red, right half blue.
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 1280, 1920, 32, SDL_PIXELFORMAT_ABGR8888);
    // The whole picture is filled blue first, then its left half is painted over in red.
    SDL_FillRect(pic, nullptr, SDL_MapRGBA(pic->format, 0, 0, 255, 255));
    SDL_Rect left{0, 0, 640, 1920};
    SDL_FillRect(pic, &left, SDL_MapRGBA(pic->format, 255, 0, 0, 255));
    SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, pic);
    auto at = [&](int x, int y) {
        // Reads the target's memory directly as r, g, b, a, which is how ABGR8888 lies in memory
        // on a little-endian machine.
        const uint8_t* p = static_cast<uint8_t*>(target->pixels) + y * target->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // Together they turn about the middle of the screen: the rightmost transform applies first, so
    // the centre moves to the origin, the turn happens there, and the result moves back.
    const Affine centre = Affine::translation(320, 480), back = Affine::translation(-320, -480);
    struct Case {
        const char* name;
        // A scale of -1 throws the quad off the screen, so a translation of 640 or 960 brings it
        // back: x = 200 becomes 640 - 200 = 440. A flipped picture on a mirrored quad cancels out
        // and leaves red on the left.
        Affine world;
        bool flipX;
        bool mirrored;  // red on the right
    } cases[] = {
        {"upright", Affine::identity(), false, false},
        {"flipped picture", Affine::identity(), true, true},
        {"negative x scale", Affine::translation(640, 0) * Affine::scaling(-1, 1), false, true},
        {"negative y scale", Affine::translation(0, 960) * Affine::scaling(1, -1), false, false},
        {"both mirrored", Affine::translation(640, 960) * Affine::scaling(-1, -1), true, false},
        {"turned half round", centre * Affine::rotation(180) * back, false, true},
        {"turned a little", centre * Affine::rotation(0.5f) * back, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A new Renderer for each case, so no case is taken for a repeat of the frame before
            // it. The inner scope ends it while the SDL objects still exist.
            Renderer r(sdl);
            r.setView({640, 960}, {640, 960});
            r.beginFrame(kBlack);
            r.drawQuad(tex, {{0, 0}, {1, 1}}, {640, 960}, c.world, kWhite, c.flipX);
            r.endFrame();
        }
        // SDL queues its commands, and the pixels are read straight from the surface here, so the
        // queue must be run first.
        SDL_RenderFlush(sdl);
        // Points on both sides of the quad's diagonal, all over the screen.
        for (int y : {40, 300, 480, 700, 920}) {
            // The two columns mirror each other about x = 320. The turn by half a degree moves the
            // colour border by less than 4 pixels at these rows, far from probes that stand 120
            // pixels away.
            EXPECT_TRUE(near(at(200, y), c.mirrored ? kBlue : kRed, 8)) << "at (200, " << y << ")";
            EXPECT_TRUE(near(at(440, y), c.mirrored ? kRed : kBlue, 8)) << "at (440, " << y << ")";
        }
    }
    // The texture belongs to the SDL renderer and goes before it; the target surface goes last
    // because the renderer draws into it.
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pic);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

// A scale or size gone wrong in a file makes a quad thousands of screens wide, or not finite:
// the software path skips it instead of splitting it into millions of cells.
TEST(SoftwareRenderer, AQuadFarLargerThanAnyScreenIsNotDrawn) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 96, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, pic);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Size size;
        float degrees;  // a turned quad takes the triangle path; an upright one of screen size
                        // is blitted
        int quads;
    } cases[] = {
        {"four screens", {2560, 3840}, 0, 1},
        {"a million units upright, 100000 pixels a side: not a blit, 25 x 25 cells",
         {1e6f, 1e6f},
         0,
         625},
        {"a million units turned, 100000 pixels a side: 25 x 25 cells", {1e6f, 1e6f}, 1, 625},
        {"ten times that: 245 cells a side", {1e7f, 1e7f}, 1, 0},
        {"ten times that upright", {1e7f, 1e7f}, 0, 0},
        {"1e30 units", {1e30f, 1e30f}, 0, 0},
        {"infinite", {inf, 10}, 0, 0},
    };
    for (const auto& c : cases) {
        Renderer r(sdl);
        r.setView({64, 96}, {640, 960});
        r.beginFrame(kBlack);
        r.drawQuad(tex, {{0, 0}, {1, 1}}, c.size, Affine::rotation(c.degrees), kWhite);
        r.endFrame();
        EXPECT_EQ(r.lastFrame().quads, c.quads) << c.what;
    }
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pic);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(RenderTest, AdditiveQuadsAddLightAndLeaveTheTextureNormalForSprites) {
    auto green = solid("green", 8, 8, kGreen);
    renderer_->beginFrame(kRed);
    // Left: green added onto red gives yellow; right: the same texture drawn normally covers.
    renderer_->drawQuad(green, {{0, 0}, {1, 1}}, {4, 4}, Affine::translation(4, 28), kWhite, false,
                        false, Blend::Additive);
    // SDL keeps the blend mode on the texture itself. Without setting it back, this second quad
    // would also add its light and come out yellow.
    renderer_->drawQuad(green, {{0, 0}, {1, 1}}, {4, 4}, Affine::translation(28, 28), kWhite);
    renderer_->endFrame();
    const Frame f = grab();
    // Red (255, 0, 0) plus green (0, 255, 0) gives (255, 255, 0). drawQuad places the corner and
    // not the centre at the translation, so the middle of a 4 x 4 quad at (4, 28) is (6, 30).
    EXPECT_TRUE(near(at(f, {6, 30}), kYellow, 2));
    EXPECT_TRUE(near(at(f, {30, 30}), kGreen, 2));
    EXPECT_EQ(renderer_->lastFrame().drawCalls, 2);  // the blend change splits the batch
}

TEST_F(RenderTest, APictureOfOneColourDrawsAsAFillOfIt) {
    auto teal = solid("teal", 4, 4, {0, 128, 128, 255});
    auto glass = solid("glass", 4, 4, {255, 0, 0, 128});
    const struct {
        const char* name;
        TexturePtr texture;
        Size scale;
        uint8_t opacity;
        Color3B tint;
        // Worked out over the clear colour (10, 20, 30). Faded teal has green (128 * 128 + 20 *
        // 127) / 255 = 74; the half-clear red picture has red (255 * 128 + 10 * 127) / 255 = 133.
        // A fill must therefore honour the picture's own alpha as well as the sprite's opacity and
        // tint.
        Color4B want;
    } cases[] = {
        {"stretched", teal, {10, 6}, 255, kWhite3, {0, 128, 128, 255}},
        {"faded", teal, {10, 6}, 128, kWhite3, {5, 74, 79, 255}},
        {"tinted", teal, {10, 6}, 255, {255, 0, 255}, {0, 0, 128, 255}},
        {"see-through", glass, {10, 6}, 255, kWhite3, {133, 10, 15, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite::create(c.texture);
        sprite->setScale(c.scale.width, c.scale.height);
        sprite->setOpacity(c.opacity);
        sprite->setColor(c.tint);
        sprite->setPosition(20, 30);
        drawFrame(*sprite);
        EXPECT_EQ(renderer_->lastFrame().quads, 1);
        const Frame f = grab();
        // Inside the stretched 20 x 12 design square, to its edges, and outside it.
        for (Vec2 p : {Vec2{20, 30}, Vec2{10.5f, 24.5f}, Vec2{29.5f, 35.5f}})
            EXPECT_TRUE(near(at(f, p), c.want, 2)) << p.x << "," << p.y;
        // The square starts at x = 10, so this point is two units to its left and the stretched
        // fill must not reach it.
        EXPECT_TRUE(near(at(f, {8, 30}), kBack));
    }
}

TEST_F(RenderTest, AFrameLikeTheOneBeforeIsNotSentAgain) {
    auto tex = solid("white", 8, 8, kWhite);
    auto sprite = Sprite::create(tex);
    sprite->setPosition(20, 30);
    auto root = Node::create();
    root->addChild(sprite);
    const struct {
        const char* name;
        // Runs just before the frame is drawn. The rows depend on their order, since each frame is
        // compared with the one before it on the same renderer.
        std::function<void()> change;
        bool sent;
    } cases[] = {
        {"first frame", [] {}, true},
        {"nothing changed", [] {}, false},
        {"moved", [&] { sprite->setPosition(21, 30); }, true},
        {"still", [] {}, false},
        {"faded", [&] { sprite->setOpacity(100); }, true},
        {"output lost", [&] { renderer_->invalidate(); }, true},
        {"same again", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        drawFrame(*root);
        // After invalidate() the tree is the same as before and the frame is still sent; the frame
        // after that is skipped again.
        EXPECT_EQ(renderer_->lastFrame().submitted, c.sent);
    }
    // Not sent, the output still shows the frame: here it was painted over, and stays so.
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, 0, 0, 0, 255));
    drawFrame(*root);
    // The sprite covers this point, so any new output would have replaced the black.
    EXPECT_TRUE(near(at(grab(), {20, 30}), kBlack));
    drawFrame(*root, kBlue);  // another clear colour is a change
    EXPECT_TRUE(renderer_->lastFrame().submitted);
    // A corner away from the sprite shows the clear colour alone, which proves that the whole
    // frame was sent again.
    EXPECT_TRUE(near(at(grab(), {2, 2}), kBlue));
}

// ------------------------------------------------------------------ prepared pictures, hiding

namespace {

// Pixels of two frames differing by more than `by` in any channel.
int differing(const Frame& a, const Frame& b, int by) {
    int n = 0;
    for (size_t i = 0; i < a.px.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(int(a.px[i + k]) - int(b.px[i + k])) > by) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

TEST_F(RenderTest, TurnedQuadsDrawFromAPreparedPictureAsTheTrianglesDraw) {
    const struct {
        float rotation;
        bool flip;
        int side;      // the picture's pixels a side (half as many design units)
        int atOnce;    // prepared in the first frame drawing it
        int prepared;  // in the second frame of the same shape
    } cases[] = {{0.2f, false, 64, 0, 0}, {10, false, 64, 1, 1}, {33, false, 64, 1, 1},
                 {90, false, 64, 1, 1},   {200, true, 64, 1, 1}, {10, false, 16, 0, 1}};
    constexpr size_t kRoom = 8u << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation) + ", side " + std::to_string(c.side));
        auto tex = quadrants(c.side);
        auto upright = Sprite::create(tex);
        upright->setPosition(20, 30);
        drawFrame(*upright);
        const Frame straight = grab();
        auto sprite = Sprite::create(tex);
        sprite->setPosition(20, 30);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flip);
        // Without room for prepared pictures SDL's triangles draw it.
        renderer_->setPreparedBudget(0);
        drawFrame(*Node::create());
        drawFrame(*Node::create());
        drawFrame(*sprite);
        EXPECT_EQ(renderer_->lastFrame().prepared, 0);
        const Frame triangles = grab();
        renderer_->setPreparedBudget(kRoom);
        drawFrame(*Node::create());
        drawFrame(*sprite);
        EXPECT_EQ(renderer_->lastFrame().prepared, c.atOnce);
        drawFrame(*sprite);
        EXPECT_EQ(renderer_->lastFrame().prepared, c.prepared);
        const Frame prepared = grab();
        if (c.prepared == 0) {
            // Turned too little to see: drawn upright, the same pixels as not turned at all.
            EXPECT_EQ(differing(triangles, straight, 0), 0);
            EXPECT_EQ(differing(prepared, straight, 0), 0);
            continue;
        }
        // Only edges (the quad's and its colours') may fall on other pixels: a quad at half a
        // pixel off, mirrored or turned the wrong way would differ over much of its pixels.
        EXPECT_LE(differing(prepared, triangles, 100), c.side * 4);
        // Each quarter's middle holds its colour: the picture is turned the right way round.
        const float r = c.rotation * 3.14159265f / 180;
        const float d = c.side / 8.0f;  // a quarter's middle, design units from the centre
        const struct {
            Vec2 offset;  // before turning
            Color4B colour;
        } quarters[] = {{{-d, d}, c.flip ? kGreen : kRed},
                        {{d, d}, c.flip ? kRed : kGreen},
                        {{-d, -d}, c.flip ? kWhite : kBlue},
                        {{d, -d}, c.flip ? kBlue : kWhite}};
        for (const auto& q : quarters) {
            const Vec2 turned{q.offset.x * std::cos(r) + q.offset.y * std::sin(r),
                              -q.offset.x * std::sin(r) + q.offset.y * std::cos(r)};
            EXPECT_TRUE(near(at(prepared, Vec2{20, 30} + turned), q.colour, 8));
        }
    }
}

TEST_F(RenderTest, ScaledOrTintedQuadsArePreparedOnlyOnceTheirLookHolds) {
    auto tex = quadrants(32);
    const struct {
        const char* name;
        std::function<void(Sprite&, int)> set;  // by frame
        std::vector<int> prepared;
        int differ = 0;  // pixels the prepared picture may show otherwise than SDL does
    } cases[] = {
        // Some 19 pixels a side: its edges and where its colours meet.
        {"held at 0.6", [](Sprite& s, int) { s.setScale(0.6f); }, {0, 1, 1}, 6 * 20},
        {"growing every frame", [](Sprite& s, int i) { s.setScale(0.7f + 0.05f * i); }, {0, 0, 0}},
        {"its own size", [](Sprite&, int) {}, {0, 0, 0}},
        {"tinted and faded",
         [](Sprite& s, int) {
             s.setColor({255, 128, 64});
             s.setOpacity(160);
         },
         {0, 1, 1},
         0},
        {"fading every frame",
         [](Sprite& s, int i) { s.setOpacity(uint8_t(250 - 20 * i)); },
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite::create(tex);
        sprite->setPosition(20, 30);
        Frame first;
        for (size_t i = 0; i < c.prepared.size(); ++i) {
            c.set(*sprite, static_cast<int>(i));
            drawFrame(*sprite);
            EXPECT_EQ(renderer_->lastFrame().prepared, c.prepared[i]) << "frame " << i;
            if (i == 0) first = grab();
        }
        // Prepared or not, the picture looks as SDL draws it.
        if (c.prepared.back() == 1) {
            EXPECT_LE(differing(grab(), first, 2), c.differ);
        }
    }
}

TEST_F(RenderTest, ABigTintedBackdropIsPreparedOnlyOnceItsLookHoldsAWhile) {
    // A frame of the game's size: the backdrop's 600 x 400 pixels are past a frame's share of
    // upright preparing.
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(big, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(big);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        Renderer r(sdl);
        r.setView({640, 960}, {640, 960});
        auto back = picture("backdrop", 600, 400, [](int x, int y) {
            return Color4B{uint8_t(x), uint8_t(y), 90, 255};
        });
        const struct {
            const char* name;
            std::function<uint8_t(int)> opacity;  // by frame
            int firstPrepared;                    // the frame drawing it prepared first, or -1
        } cases[] = {
            {"held", [](int) { return uint8_t(200); }, 7},
            {"fading in", [](int i) { return uint8_t(20 + 10 * i); }, -1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto sprite = Sprite::create(back);
            sprite->setPosition(320, 480);
            sprite->setScale(2);  // at its own pixels: only the opacity to prepare
            int first = -1;
            for (int i = 0; i < 12; ++i) {
                sprite->setOpacity(c.opacity(i));
                r.beginFrame(kBack);
                r.drawTree(*sprite);
                r.endFrame();
                if (r.lastFrame().prepared == 1 && first < 0) first = i;
            }
            EXPECT_EQ(first, c.firstPrepared);
            r.beginFrame(kBack);
            r.endFrame();
            r.beginFrame(kBack);
            r.endFrame();
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(big);
}

TEST_F(RenderTest, PreparedPicturesKeepToTheirBudgetLettingTheLeastRecentlyDrawnGo) {
    auto tex = quadrants(16);
    auto sprite = Sprite::create(tex);
    sprite->setPosition(20, 30);
    const auto drawAt = [&](float rotation) {
        sprite->setRotation(rotation);
        drawFrame(*sprite);
        return renderer_->lastFrame().prepared;
    };
    // Three shapes whose pictures are the same size (their boxes match).
    const float a = 10, b = -10, c = 170;
    drawAt(a);
    ASSERT_EQ(drawAt(a), 1);
    const size_t one = renderer_->preparedBytes();
    ASSERT_GT(one, 0u);
    renderer_->setPreparedBudget(2 * one + one / 2);  // room for two
    drawAt(b);
    drawAt(b);
    EXPECT_EQ(drawAt(a), 1) << "still kept";  // a is now the most recently drawn
    drawAt(c);
    drawAt(c);
    drawAt(c);
    EXPECT_EQ(renderer_->preparedBytes(), 2 * one);
    EXPECT_EQ(drawAt(a), 1) << "kept: b was the least recently drawn";
    EXPECT_EQ(drawAt(b), 0) << "let go, prepared again only once it holds";
    EXPECT_EQ(drawAt(b), 1);
    const Frame withRoom = grab();
    // No budget at all: the picture of the frame drawing it is never taken from under it.
    renderer_->setPreparedBudget(0);
    EXPECT_EQ(drawAt(b), 1);
    EXPECT_EQ(differing(grab(), withRoom, 0), 0);
}

TEST_F(RenderTest, ASwayComesBackToTheTurnsItPreparedWithinTheBudget) {
    auto tex = quadrants(128);  // 181 pixels corner to corner
    auto sprite = Sprite::create(tex);
    sprite->setPosition(20, 30);
    // One swing of a sway from -3 to 3 degrees and back, a frame each 0.05 degrees.
    std::vector<float> swing;
    for (int i = -60; i <= 60; ++i) swing.push_back(i * 0.05f);
    for (int i = 59; i > -60; --i) swing.push_back(i * 0.05f);
    // Frames of a swing that prepared a picture (one sprite: one shape at most a frame).
    const auto swingOnce = [&] {
        int preparing = 0;
        for (float angle : swing) {
            sprite->setRotation(angle);
            drawFrame(*sprite);
            preparing += renderer_->lastFrame().preparedPixels > 0;
        }
        return preparing;
    };
    const size_t biggest = 135 * 135 * 4;  // the picture turned by 3 degrees
    // With room for them all: a turn for every pixel the far corner travels at most, 2 x 2.7
    // degrees at 181 pixels (below 0.3 degrees the sprite is drawn upright), all kept.
    renderer_->setPreparedBudget(1000 * biggest);
    const int turns = swingOnce();
    EXPECT_GT(turns, 2);
    EXPECT_LE(turns, 18);
    EXPECT_EQ(swingOnce(), 0);
    // Too little room for them all: the turns kept stay kept, and each swing passes each of the
    // others twice (on its way up and back), preparing it each time.
    const struct {
        size_t room;  // the budget, in the biggest turn's bytes
        int kept;     // turns each swing finds kept once the sway has run a while, at least
    } cases[] = {{7, 5}, {10, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE("room for " + std::to_string(c.room));
        renderer_->setPreparedBudget(0);
        drawFrame(*Node::create());
        drawFrame(*Node::create());
        ASSERT_EQ(renderer_->preparedBytes(), 0u);
        renderer_->setPreparedBudget(c.room * biggest);
        swingOnce();
        swingOnce();
        EXPECT_LE(swingOnce(), 2 * (turns - c.kept));
    }
}

TEST_F(RenderTest, PicturesOnScreenAreKeptPastTheBudgetUpToAFewTimesIt) {
    auto tex = quadrants(16);
    const auto one = [&] {
        auto s = Sprite::create(tex);
        s->setPosition(20, 30);
        s->setRotation(10);
        drawFrame(*s);
        drawFrame(*s);
        return renderer_->preparedBytes();
    }();
    ASSERT_GT(one, 0u);
    // Same-sized shapes drawn together at every frame, more than the budget holds.
    const struct {
        int shapes;
        int kept;  // prepared at every frame once they hold
    } cases[] = {{2, 2}, {3, 3}, {8, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shapes);
        renderer_->setPreparedBudget(0);
        drawFrame(*Node::create());
        drawFrame(*Node::create());
        ASSERT_EQ(renderer_->preparedBytes(), 0u);
        renderer_->setPreparedBudget(one + one / 2);  // room for one, on screen for six
        auto root = Node::create();
        // Each its own shape, all of one box on a square picture.
        const float angles[] = {10, -10, 170, -170, 80, -80, 100, -100};
        for (int i = 0; i < c.shapes; ++i) {
            auto s = Sprite::create(tex);
            s->setPosition(20 + 24 * (i % 4), 30 + 24 * (i / 4));
            s->setRotation(angles[i]);
            root->addChild(s);
        }
        drawFrame(*root);
        drawFrame(*root);
        for (int frame = 0; frame < 6; ++frame) {
            drawFrame(*root);
            EXPECT_EQ(renderer_->lastFrame().prepared, c.kept) << "frame " << frame;
            // Nothing prepared again: the frame is the one before, not sent again.
            EXPECT_FALSE(renderer_->lastFrame().submitted) << "frame " << frame;
            EXPECT_EQ(renderer_->preparedBytes(), c.kept * one) << "frame " << frame;
        }
    }
}

TEST_F(RenderTest, AQuadWhollyUnderAnOpaqueQuadDrawnLaterIsLeftOut) {
    auto under = solid("under", 8, 8, kRed);  // 4 x 4 design
    auto cover = picture("cover", 20, 20, [](int x, int) { return x < 10 ? kBlue : kGreen; });
    auto glass = picture("glass", 20, 20, [](int x, int) {
        return x < 10 ? Color4B{0, 0, 255, 200} : kGreen;
    });
    const struct {
        const char* name;
        TexturePtr top;
        Vec2 underAt;
        float topRotation;
        uint8_t topOpacity;
        int hidden;
    } cases[] = {
        {"wholly under", cover, {20, 30}, 0, 255, 1},
        {"poking out a unit", cover, {20 + 4, 30}, 0, 255, 0},
        {"a pixel out on the left", cover, {16.5f, 30}, 0, 255, 0},
        {"a pixel out at the top", cover, {20, 33.5f}, 0, 255, 0},
        {"under a see-through picture", glass, {20, 30}, 0, 255, 0},
        {"under a faded cover", cover, {20, 30}, 0, 200, 0},
        {"under a turned cover", cover, {20, 30}, 30, 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Node::create();
        auto bottom = Sprite::create(under);
        bottom->setPosition(c.underAt);
        auto top = Sprite::create(c.top);
        top->setPosition(20, 30);  // 10 x 10 design about the centre: 15 to 25 across
        top->setRotation(c.topRotation);
        top->setOpacity(c.topOpacity);
        root->addChild(bottom);
        root->addChild(top);
        drawFrame(*root);
        EXPECT_EQ(renderer_->lastFrame().quads, 2);
        EXPECT_EQ(renderer_->lastFrame().hidden, c.hidden);
        EXPECT_EQ(renderer_->lastQuads().size(), size_t(2 - c.hidden));
        const Frame f = grab();
        if (c.hidden) {
            EXPECT_TRUE(near(at(f, {18, 30}), kBlue));
        }
        if (std::string(c.name) == "poking out a unit") {
            EXPECT_TRUE(near(at(f, {25.5f, 30}), kRed));
        }
    }
    // A fill drawn after covers too; one drawn before hides nothing.
    auto bottom = Sprite::create(under);
    bottom->setPosition(20, 30);
    renderer_->beginFrame(kBack);
    renderer_->drawTree(*bottom);
    renderer_->fillRect({{10, 20}, {20, 20}}, kYellow);
    renderer_->endFrame();
    EXPECT_EQ(renderer_->lastFrame().hidden, 1);
    renderer_->beginFrame(kBack);
    renderer_->fillRect({{10, 20}, {20, 20}}, kYellow);
    renderer_->drawTree(*bottom);
    renderer_->endFrame();
    EXPECT_EQ(renderer_->lastFrame().hidden, 0);
    EXPECT_TRUE(near(at(grab(), {20, 30}), kRed));
}

TEST_F(RenderTest, TheClearIsLeftOutOnlyUnderAnOpaqueQuadOverTheWholeDesignArea) {
    auto back = solid("back", 80, 120, kBlue);  // the whole 40 x 60 design area
    const struct {
        const char* name;
        float designHeight;  // 40: bars above and below
        std::function<void(Renderer&, Sprite&)> draw;
        bool cleared;
    } cases[] = {
        {"an opaque picture over it all", 60, [](Renderer& r, Sprite& s) { r.drawTree(s); }, false},
        {"an opaque fill over it all", 60,
         [](Renderer& r, Sprite&) {
             r.fillRect({{0, 0}, {40, 60}}, kBlue);
         },
         false},
        {"a picture a unit short", 60,
         [](Renderer& r, Sprite& s) {
             s.setPosition(21, 30);
             r.drawTree(s);
         },
         true},
        {"a faded picture", 60,
         [](Renderer& r, Sprite& s) {
             s.setOpacity(200);
             r.drawTree(s);
         },
         true},
        {"letterboxed, a fill over the design area", 40,
         [](Renderer& r, Sprite&) {
             r.fillRect({{0, 0}, {40, 40}}, kBlue);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->setView({kW, kH}, {kDesignW, c.designHeight});
        // A frame of another colour first: a clear wrongly left out would leave it showing.
        renderer_->beginFrame(kMagenta);
        renderer_->endFrame();
        auto sprite = Sprite::create(back);
        sprite->setPosition(20, 30);
        renderer_->beginFrame(kBack);
        c.draw(*renderer_, *sprite);
        renderer_->endFrame();
        EXPECT_EQ(renderer_->lastFrame().cleared, c.cleared);
        const Frame f = grab();
        // The faded picture over the clear colour, not over the frame before.
        const auto over = [](uint8_t top, uint8_t under) {
            return static_cast<uint8_t>((top * 200 + under * 55) / 255);
        };
        const Color4B faded{over(0, kBack.r), over(0, kBack.g), over(255, kBack.b), 255};
        const bool fades = std::string(c.name) == "a faded picture";
        EXPECT_TRUE(near(f.at(kW / 2, kH / 2), fades ? faded : kBlue, 2));
        if (std::string(c.name) == "a picture a unit short") {
            EXPECT_TRUE(near(f.at(0, kH / 2), kBack));
        }
        if (c.designHeight == 40) {
            EXPECT_TRUE(near(f.at(0, 0), Renderer::kBand));
            EXPECT_TRUE(near(f.at(kW - 1, kH - 1), Renderer::kBand));
        }
    }
}

TEST_F(RenderTest, AnOpaquePictureInAWindowTakesItsFormatAndDrawsAsOnASurface) {
    // A real window on SDL's dummy video driver: 32-bit pixels without alpha, as X11's.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render_test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GetWindowPixelFormat(window), SDL_PIXELFORMAT_RGB888);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        Renderer windowed(sdl);
        windowed.setView({kW, kH}, {kDesignW, kDesignH});
        const auto gradient = [](int x, int y) {
            return Color4B{uint8_t(x * 3), uint8_t(y * 2), uint8_t(200 - x), 255};
        };
        auto here = picture("here", 40, 60, gradient);
        auto there = picture("there", 40, 60, gradient);
        auto see = picture("see", 40, 60, [](int x, int) {
            return Color4B{uint8_t(x * 3), 0, 0, 128};
        });
        const struct {
            TexturePtr& picture;
            Uint32 format;  // in the window
        } pictures[] = {{there, SDL_PIXELFORMAT_RGB888}, {see, SDL_PIXELFORMAT_ARGB8888}};
        for (const auto& p : pictures) {
            int access = 0;
            Uint32 format = 0;
            ASSERT_EQ(
                SDL_QueryTexture(p.picture->sdlTexture(sdl), &format, &access, nullptr, nullptr),
                0);
            EXPECT_EQ(format, p.format) << SDL_GetPixelFormatName(format);
        }
        for (const uint8_t opacity : {uint8_t(255), uint8_t(128)}) {
            SCOPED_TRACE(int(opacity));
            const auto draw = [&](Renderer& r, const TexturePtr& t) {
                auto sprite = Sprite::create(t);
                sprite->setPosition(20, 30);
                sprite->setOpacity(opacity);
                r.beginFrame(kBack);
                r.drawTree(*sprite);
                r.endFrame();
            };
            draw(*renderer_, here);
            draw(windowed, there);
            const Frame onSurface = grab();
            Frame inWindow{kW, kH, std::vector<uint8_t>(size_t(kW) * kH * 4)};
            ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, inWindow.px.data(),
                                           kW * 4),
                      0);
            EXPECT_EQ(differing(inWindow, onSurface, 1), 0);
            EXPECT_TRUE(near(inWindow.at(40, 60), onSurface.at(40, 60), 1));
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(RenderTest, AQuadWithinAPixelOfItsPictureSizeCopiesThePictureUnscaled) {
    // 1.95 pixels a design unit: the 16-pixel picture (8 units) would be drawn 15.6 wide.
    renderer_->setView({78, 117}, {kDesignW, kDesignH});
    auto tex = quadrants(16);
    auto sprite = Sprite::create(tex);
    sprite->setPosition(20.1f, 30.2f);
    drawFrame(*sprite);
    const Frame f = grab();
    int counts[4] = {0, 0, 0, 0};
    int mixed = 0;
    const Color4B colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 117; ++y)
        for (int x = 0; x < 78; ++x) {
            const Color4B c = f.at(x, y);
            const auto* hit =
                std::find_if(colours, colours + 4, [&](Color4B k) { return near(c, k); });
            if (hit != colours + 4)
                ++counts[hit - colours];
            else if (!near(c, kBack))
                ++mixed;
        }
    EXPECT_EQ(mixed, 0) << "no pixel of two colours mixed: nothing was scaled";
    for (int n : counts) EXPECT_EQ(n, 64);
}

// ------------------------------------------------------------------------ drawn again in parts

TEST_F(RenderTest, AFrameIsDrawnAgainOnlyWhereItChangedAndLooksAsIfDrawnWhole) {
    // A gradient backdrop over the whole target, a picture scaled three times in the middle and a
    // small square that walks into it, a pixel a frame. Nothing is prepared (no budget): the
    // scaled picture is SDL's scaled copy at every frame.
    renderer_->setPreparedBudget(0);
    auto back = picture("back", kW, kH, [](int x, int y) {
        return Color4B{uint8_t(x * 3), uint8_t(y * 2), uint8_t((x + y) & 0xff), 255};
    });
    auto small = picture("small", 6, 6, [](int x, int y) {
        return Color4B{uint8_t(40 * x), 200, uint8_t(40 * y), 255};
    });
    auto dot = solid("dot", 8, 8, kMagenta);
    auto root = Node::create();
    auto backdrop = Sprite::create(back);
    backdrop->setPosition(kDesignW / 2, kDesignH / 2);
    root->addChild(backdrop);
    auto scaled = Sprite::create(small);
    scaled->setPosition(20, 30);
    scaled->setScale(3);  // 18 x 18 pixels from 6 x 6, at (31, 51)-(49, 69)
    root->addChild(scaled);
    auto walker = Sprite::create(dot);
    root->addChild(walker);
    const SDL_Rect scaledBox{31, 51, 18, 18};
    const auto whole = [&] {
        renderer_->setPartialRedraw(false);
        renderer_->invalidate();
        drawFrame(*root);
        renderer_->setPartialRedraw(true);
        return grab();
    };
    walker->setPosition(6, 30);
    drawFrame(*root);
    EXPECT_EQ(renderer_->lastFrame().redrawnRects, 0) << "the first frame is drawn whole";
    int cutIn = 0;
    for (int step = 1; step <= 16; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        walker->setPosition(6 + step * 0.5f, 30);
        drawFrame(*root);
        const auto& rects = renderer_->redrawn();
        ASSERT_FALSE(rects.empty()) << "a small move is drawn in parts";
        size_t drawn = 0;
        bool holdsScaled = false, meetsScaled = false;
        for (const SDL_Rect& r : rects) {
            drawn += size_t(r.w) * r.h;
            SDL_Rect both;
            holdsScaled |=
                SDL_IntersectRect(&r, &scaledBox, &both) && SDL_RectEquals(&both, &scaledBox);
            meetsScaled |= SDL_HasIntersection(&r, &scaledBox);
        }
        EXPECT_EQ(drawn, renderer_->lastFrame().redrawnPixels);
        EXPECT_LT(drawn, size_t(kW) * kH / 4) << "only around the square";
        // The scaled copy is drawn whole whenever the square's rectangle reaches it.
        if (meetsScaled) {
            EXPECT_TRUE(holdsScaled);
            ++cutIn;
        }
        const Frame parts = grab();
        EXPECT_EQ(parts.px, whole().px) << "drawn in parts, the frame differs";
    }
    EXPECT_GT(cutIn, 0) << "the square never reached the scaled picture";

    // Drawn whole: another clear colour, the output lost, most of the frame moved.
    const struct {
        const char* name;
        std::function<void()> change;
        Color4B clear;
    } wholeCases[] = {
        {"another clear colour", [] {}, kBlue},
        {"the output lost", [&] { renderer_->invalidate(); }, kBlue},
        {"the backdrop moved", [&] { backdrop->setPosition(kDesignW / 2 + 1, kDesignH / 2); },
         kBlue},
    };
    for (const auto& c : wholeCases) {
        SCOPED_TRACE(c.name);
        c.change();
        drawFrame(*root, c.clear);
        EXPECT_TRUE(renderer_->lastFrame().submitted);
        EXPECT_TRUE(renderer_->redrawn().empty());
        EXPECT_EQ(renderer_->lastFrame().redrawnRects, 0);
    }
}

TEST_F(RenderTest, CopiesAndFillsOffWholePixelsOrScaledDrawAsSDLDrawsThem) {
    // Onto a target our own loops draw on: each case over a gradient backdrop, then the same
    // quads drawn again by SDL itself over the same clear, and the two compared pixel for pixel.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        Renderer r(sdl);
        r.setOutputSurface(target);
        r.setPreparedBudget(0);  // scaled every frame, never prepared
        auto back = picture("back", kW, kH, [](int x, int y) {
            return Color4B{uint8_t(x * 3), uint8_t(y * 2), uint8_t((x + y) & 0xff), 255};
        });
        auto glass = picture("glass", 10, 14, [](int x, int y) {
            return Color4B{uint8_t(25 * x), uint8_t(18 * y), 90, uint8_t(x * 25 + y * 3)};
        });
        const struct {
            const char* name;
            Size design;  // 40 x 60 fills the target; 50 x 60 leaves bars above and below
            Vec2 at;
            float scale;
            uint8_t opacity;
            Color3B tint;
            bool fill;
            int ours;    // drawn by our loops (the opaque backdrop is SDL's)
            int scaled;  // of them, pictures scaled first
        } cases[] = {
            {"a fill off whole pixels",
             {40, 60},
             {10.3f, 20.7f},
             1,
             255,
             {255, 255, 255},
             true,
             1,
             0},
            {"a copy off whole pixels",
             {40, 60},
             {10.3f, 20.7f},
             1,
             255,
             {255, 255, 255},
             false,
             1,
             0},
            {"scaled up", {40, 60}, {15.2f, 30.9f}, 2.3f, 255, {255, 255, 255}, false, 1, 1},
            {"scaled down", {40, 60}, {15.2f, 30.9f}, 0.7f, 255, {255, 255, 255}, false, 1, 1},
            {"scaled, faded and tinted",
             {40, 60},
             {15, 30},
             1.6f,
             140,
             {200, 90, 255},
             false,
             1,
             1},
            {"scaled past the left and top",
             {40, 60},
             {1.5f, 58},
             2.5f,
             255,
             {255, 255, 255},
             false,
             1,
             1},
            // Inside the output but cut by the bars' clip: SDL scales only what the clip keeps.
            {"scaled past the bars' edge",
             {50, 60},
             {20, 5},
             2.5f,
             255,
             {255, 255, 255},
             false,
             0,
             0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            r.setView({kW, kH}, c.design);
            auto root = Node::create();
            auto backdrop = Sprite::create(back);
            backdrop->setPosition(c.design.width / 2, c.design.height / 2);
            root->addChild(backdrop);
            NodePtr shown;
            if (c.fill) {
                shown = std::make_shared<Fill>(Color4B{30, 200, 120, 150});
            } else {
                auto s = Sprite::create(glass);
                s->setScale(c.scale);
                s->setOpacity(c.opacity);
                s->setColor(c.tint);
                shown = s;
            }
            shown->setPosition(c.at);
            root->addChild(shown);
            r.invalidate();
            r.beginFrame(kBack);
            r.drawTree(*root);
            r.endFrame();
            EXPECT_EQ(r.lastFrame().direct, c.ours);
            EXPECT_EQ(r.lastFrame().scaled, c.scaled);
            const auto read = [&] {
                std::vector<uint32_t> px(size_t(kW) * kH);
                EXPECT_EQ(
                    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4),
                    0);
                return px;
            };
            const std::vector<uint32_t> ours = read();
            // SDL alone: the same clear, the bars' clip, the same quads.
            SDL_SetRenderDrawColor(sdl, kBack.r, kBack.g, kBack.b, kBack.a);
            SDL_RenderClear(sdl);
            const Letterbox& box = r.letterbox();
            SDL_Rect area{0, 0, kW, kH};  // compared within the game's area (not the bars)
            if (box.bars) {
                const int x0 = static_cast<int>(std::lround(box.origin.x));
                const int y0 = static_cast<int>(std::lround(box.origin.y));
                area = {x0, y0, static_cast<int>(std::lround(box.origin.x + box.size.width)) - x0,
                        static_cast<int>(std::lround(box.origin.y + box.size.height)) - y0};
                SDL_RenderSetClipRect(sdl, &area);
            }
            bmtest::drawBySdl(sdl, r.lastQuads());
            SDL_RenderSetClipRect(sdl, nullptr);
            const std::vector<uint32_t> theirs = read();
            int differ = 0;
            for (int y = area.y; y < area.y + area.h; ++y)
                for (int x = area.x; x < area.x + area.w; ++x)
                    differ += ours[size_t(y) * kW + x] != theirs[size_t(y) * kW + x];
            EXPECT_EQ(differ, 0) << "pixels differ from SDL's";
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}
