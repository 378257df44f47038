// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "renderer.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blit.h"
#include "disk_sync.h"
#include "log.h"

namespace eng {

void configureRenderHints() {
    // SDL switches its own command batching off when a driver is asked for by name.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
}

namespace {

// True when the renderer draws through an OpenGL that rasterises on the CPU (Mesa's llvmpipe,
// softpipe or swrast): its context is current right after creation.
bool drawsOnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::string(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    if (!name) return false;
    const std::string gl(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

// Without a GPU device node OpenGL can only be Mesa's software one: not even worth loading.
bool gpuDevicePresent() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

int driverIndex(const std::string& name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -1;
}

}  // namespace

SDL_Renderer* createWindowRenderer(SDL_Window* window) {
    // SDL's software renderer draws into the window's own framebuffer, not through an OpenGL
    // texture (which would load a software GL stack of some 60 MB to copy the same pixels).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (const char* forced = SDL_getenv("BM_RENDERER"); forced && *forced) {
        const int index = driverIndex(forced);
        if (index < 0) {
            logLine(std::string("ENGINE: no renderer named '") + forced +
                    "' (BM_RENDERER), choosing one");
        } else if (SDL_Renderer* r = SDL_CreateRenderer(window, index, 0)) {
            return r;
        } else {
            logLine(std::string("ENGINE: cannot make the '") + forced +
                    "' renderer: " + SDL_GetError());
        }
    }
    if (!gpuDevicePresent()) return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
        if (!drawsOnSoftwareGl(r)) return r;
        SDL_DestroyRenderer(r);
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

namespace {

// SDL's software triangle filler works in 32-bit fixed point: 8 x triangle area (pixels) x the
// texture's larger side must stay below 2^31, or it reads outside the texture and crashes or
// draws a shifted half quad. Keep a 4x margin and split bigger quads into a grid of small ones.
constexpr double kSoftwareTriangleLimit = double(1u << 29);
// A quad needing more cells a side than this is thousands of screens wide (a scale or size
// gone wrong in a file); splitting it would take hours, so it is not drawn.
constexpr double kMaxSoftwareSplits = 64;

// SDL's software renderer blits a quad whose corners run bottom left, bottom right, top right,
// top left on screen (its fast path, taken when the triangles share the 1-3 diagonal); mirrored
// corners reach its triangle filler. Reorders a mirrored upright rectangle, with its uv, into
// that order; true if the quad is such a rectangle.
bool makeUpright(Vec2 (&c)[4], Vec2 (&uv)[4]) {
    const bool upright =
        c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
    if (!upright || c[0].x == c[1].x || c[1].y == c[2].y) return false;
    if (c[0].x > c[1].x) {
        std::swap(c[0], c[1]), std::swap(c[2], c[3]);
        std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
    }
    if (c[1].y < c[2].y) {  // pixel y runs down: the top edge must have the smaller y
        std::swap(c[0], c[3]), std::swap(c[1], c[2]);
        std::swap(uv[0], uv[3]), std::swap(uv[1], uv[2]);
    }
    return true;
}

// Pixels a side beyond which a quad is not handed to SDL's blit (it allocates that much).
constexpr float kMaxBlitPixels = 8192;

bool fitsABlit(const Vec2 (&c)[4]) {
    for (const Vec2& p : c) {
        if (!(std::abs(p.x) <= kMaxBlitPixels && std::abs(p.y) <= kMaxBlitPixels)) return false;
    }
    return true;
}

// Cells a side to split the quad into; 0 when it is too large or not finite to draw.
int softwareSplits(const Vec2 (&c)[4], SDL_Texture* texture) {
    int tw = 0, th = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return 1;
    const Vec2 e1 = c[1] - c[0], e2 = c[3] - c[0];
    const double triangleArea = std::abs(double(e1.x) * e2.y - double(e1.y) * e2.x) / 2;
    const double load = 8.0 * triangleArea * std::max(tw, th);
    if (load < kSoftwareTriangleLimit) return 1;
    const double splits = std::ceil(std::sqrt(load / kSoftwareTriangleLimit));
    return splits <= kMaxSoftwareSplits ? static_cast<int>(splits) : 0;  // NaN fails too
}

Vec2 lerp4(const Vec2 (&q)[4], float s, float t) {
    // Bilinear point of a quad given counter-clockwise from its first corner.
    const Vec2 bottom = q[0] + (q[1] - q[0]) * s;
    const Vec2 top = q[3] + (q[2] - q[3]) * s;
    return bottom + (top - bottom) * t;
}

// A corner moved by at most this many pixels is not seen moved: a quad turned so little is drawn
// upright, and drawn sizes this close to a picture's are drawn at the picture's.
constexpr float kUnseenPixels = 0.5f;

// Straightens a quad turned by a small angle around its centre, if no corner moves further than
// kUnseenPixels; true if it did.
bool straighten(Vec2 (&c)[4]) {
    const Vec2 e1 = c[1] - c[0], e3 = c[3] - c[0];
    if ((e1.y == 0 && e3.x == 0) || (e1.x == 0 && e3.y == 0)) return false;  // upright already
    const float l1 = std::hypot(e1.x, e1.y), l3 = std::hypot(e3.x, e3.y);
    // Only a quad along the axes: the edge from the first corner runs sideways.
    if (std::abs(e1.y) > std::abs(e1.x) || std::abs(e3.x) > std::abs(e3.y)) return false;
    const Vec2 centre = c[0] + (e1 + e3) * 0.5f;
    const Vec2 a{std::copysign(l1, e1.x), 0}, b{0, std::copysign(l3, e3.y)};
    const Vec2 upright[4] = {centre - (a + b) * 0.5f, centre + (a - b) * 0.5f,
                             centre + (a + b) * 0.5f, centre + (b - a) * 0.5f};
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = upright[i] - c[i];
        if (d.x * d.x + d.y * d.y > kUnseenPixels * kUnseenPixels) return false;
    }
    for (int i = 0; i < 4; ++i) c[i] = upright[i];
    return true;
}

// For an upright quad in blit order (see makeUpright) whose size is within a pixel of the
// texels it shows: moves it onto whole pixels at exactly that size, so that SDL copies the
// picture's rows as they are instead of scaling them. True if it did.
bool snapToTexels(Vec2 (&c)[4], const Vec2 (&uv)[4], int texW, int texH) {
    const float sw = std::abs(uv[1].x - uv[0].x) * texW, sh = std::abs(uv[0].y - uv[3].y) * texH;
    const float w = c[1].x - c[0].x, h = c[0].y - c[3].y;
    if (std::abs(sw - std::round(sw)) > 1e-3f || std::abs(sh - std::round(sh)) > 1e-3f)
        return false;
    if (std::abs(w - sw) > 2 * kUnseenPixels || std::abs(h - sh) > 2 * kUnseenPixels) return false;
    const float rw = std::round(sw), rh = std::round(sh);
    const float x = std::round((c[0].x + c[1].x - rw) / 2),
                y = std::round((c[0].y + c[3].y - rh) / 2);
    c[0] = {x, y + rh}, c[1] = {x + rw, y + rh}, c[2] = {x + rw, y}, c[3] = {x, y};
    return true;
}

}  // namespace

// Pictures drawn at a shape other than their own (turned, or scaled past the pixel) or tinted,
// prepared once at that shape and colour so that SDL's software renderer copies them instead of
// running its triangle filler, scaler or colour-modulating blit at every frame. Upright shapes are
// kept to half a pixel, turned ones to a pixel at their corners (a swaying piece comes back to the
// same few turns); an upright shape is prepared only once it is drawn in two frames running (an
// animation scaling it every frame never pays), a turned one at once; a few per frame, within a
// byte budget, the least recently drawn let go first.
class PreparedPictures {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Vec2 origin;  // where the quad's first corner lies in the picture (pixels from top left)
        uint64_t id = 0;  // names this preparation for the frame comparison
    };

    PreparedPictures() = default;
    ~PreparedPictures() {
        for (Entry& e : lru_) SDL_DestroyTexture(e.picture.texture);
    }
    PreparedPictures(const PreparedPictures&) = delete;
    PreparedPictures& operator=(const PreparedPictures&) = delete;

    void setBudget(size_t bytes) {
        budget_ = bytes;
        evict();
    }
    size_t bytes() const { return bytes_; }
    // Output pixels a design unit: a turn may be rounded by as much more, as seen at the design
    // size (never less than there).
    void setPixelScale(float scale) { turnScale_ = std::max(1.0f, scale); }
    // Pixels prepared since the frame began.
    size_t madePixels() const { return madePixels_; }

    // Starts a frame: what was asked for in the last one may be prepared in this one.
    void beginFrame() {
        ++frame_;
        std::swap(askedBefore_, asked_);
        std::sort(askedBefore_.begin(), askedBefore_.end());
        asked_.clear();
        madePixels_ = 0;
        evict();
    }

    // The picture of `source` drawn on the quad with these corners (output pixels) and uv in
    // this colour (tint and opacity, drawn white), or nothing: then the quad is drawn as it is.
    const Picture* find(SDL_Renderer* renderer, const Texture& source, const Vec2 (&c)[4],
                        const Vec2 (&uv)[4], Color4B colour) {
        const Vec2 e1 = c[1] - c[0], e3 = c[3] - c[0];
        // Upright where its edges' half pixels are.
        const bool turned = std::lround(e1.y * 2) != 0 || std::lround(e3.x * 2) != 0;
        Key key = turned && reachOf(e1, e3) >= kTurnsFrom ? turnedKey(e1, e3) : halfKey(e1, e3);
        key.picture = source.uploadId();
        key.colour = colour;
        for (int i = 0; i < 4; ++i) key.uv[i] = uv[i];
        if (auto it = index_.find(key); it != index_.end()) {
            lru_.splice(lru_.begin(), lru_, it->second);
            it->second->usedIn = frame_;
            return &it->second->picture;
        }
        const size_t hash = KeyHash{}(key);
        // Frames running this shape has been asked for, this one included.
        const auto before =
            std::lower_bound(askedBefore_.begin(), askedBefore_.end(), Asked{hash, 0});
        const int run = before != askedBefore_.end() && before->hash == hash ? before->run + 1 : 1;
        asked_.push_back({hash, run});
        // A shape waits for a second frame: SDL scales and tints at about the cost of preparing,
        // and small shapes (sparks, confetti) cost little either way. A big turned one is
        // prepared at once: SDL's triangle filler costs several times more than preparing and
        // copying it, even for a shape drawn only once (a swaying figure's pieces).
        const auto [q1, q3] = edgesOf(key);
        const bool atOnce = turned && boxPixels(q1, q3) >= kAtOncePixels;
        if (!atOnce && run < 2) return nullptr;
        Entry entry{key, make(renderer, source, key, q1, q3, turned, run), frame_};
        if (!entry.picture.texture) return nullptr;
        bytes_ += size_t(entry.picture.w) * entry.picture.h * 4;
        lru_.push_front(entry);
        index_.emplace(key, lru_.begin());
        return &lru_.front().picture;
    }

private:
    // A shape: the two edges from the first corner, kept in half pixels. A big turned one is
    // kept as its turn instead, a whole number of steps, and its edges
    // turned back by it in quarter pixels: a piece swaying at one size comes back to the same
    // few shapes, each drawn within a pixel of where the quad's corners fall.
    struct Key {
        uint64_t picture = 0;
        int32_t edges[4] = {};  // in half pixels; by its turn: turned back, quarter pixels
        int32_t quarters = 0;   // quarter turns, then
        int32_t turn = 0;       // steps of turnStep(shift) radians
        int32_t shift = 0;      // 0: not kept by its turn
        Vec2 uv[4];
        Color4B colour;
        bool operator==(const Key& o) const {
            if (picture != o.picture || !std::equal(edges, edges + 4, o.edges) ||
                quarters != o.quarters || turn != o.turn || shift != o.shift)
                return false;
            if (colour.r != o.colour.r || colour.g != o.colour.g || colour.b != o.colour.b ||
                colour.a != o.colour.a)
                return false;
            for (int i = 0; i < 4; ++i)
                if (uv[i].x != o.uv[i].x || uv[i].y != o.uv[i].y) return false;
            return true;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<uint64_t>{}(k.picture);
            const auto mix = [&h](size_t v) {
                h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
            };
            for (int32_t e : k.edges) mix(std::hash<int32_t>{}(e));
            mix(std::hash<int32_t>{}(k.quarters)), mix(std::hash<int32_t>{}(k.turn));
            mix(std::hash<int32_t>{}(k.shift));
            for (const Vec2& v : k.uv) mix(std::hash<float>{}(v.x)), mix(std::hash<float>{}(v.y));
            mix((uint32_t(k.colour.r) << 24) | (uint32_t(k.colour.g) << 16) |
                (uint32_t(k.colour.b) << 8) | k.colour.a);
            return h;
        }
    };
    struct Entry {
        Key key;
        Picture picture;
        uint64_t usedIn;
    };

    // Pixels one preparation may have, and a frame's after its first: above, quads are drawn as
    // they are (preparing costs a few times a copy of the same pixels; a frame's share covers the
    // big pieces of a swaying figure, turned anew at every frame). An upright quad is drawn by
    // SDL at about the cost of preparing it, so its preparations keep to a smaller share, the
    // first of a frame too, unless its look has held for some frames: a big backdrop fading in
    // is drawn as it is, not prepared again at every step of its fade.
    static constexpr size_t kMaxPixels = 1024 * 1024;
    static constexpr size_t kPixelsPerFrame = 640 * 1024;
    static constexpr size_t kUprightPixelsPerFrame = 192 * 1024;
    // Frames running a big upright shape must be drawn before it takes a frame's preparing.
    static constexpr int kHeldFrames = 8;
    // A turned shape of at least this many pixels is prepared at its first frame.
    static constexpr size_t kAtOncePixels = 64 * 64;

    // How far a turned shape's corners may lie from the quad's: rounding its turn moves the far
    // corner by up to this, and its edges' quarter pixels by up to 0.3 pixels more.
    static constexpr float kTurnPixels = 0.7f;
    // Turn steps are 2^(-shift / kStepsAnOctave) radians: a shape's size picks its step, and
    // nearby sizes (a piece breathing as it sways) pick the same one.
    static constexpr int kStepsAnOctave = 8;
    static double turnStep(int shift) { return std::exp2(-double(shift) / kStepsAnOctave); }
    static constexpr double kQuarterTurn = 1.5707963267948966;

    // Pixels from the first corner to the farthest beyond which a turned shape is kept by its
    // turn: a smaller one is kept to half a pixel, where a pixel would show (and it costs little).
    static constexpr float kTurnsFrom = 64;

    static float reachOf(Vec2 e1, Vec2 e3) {
        return std::max(
            {std::hypot(e1.x, e1.y), std::hypot(e3.x, e3.y), std::hypot(e1.x + e3.x, e1.y + e3.y)});
    }

    static Key halfKey(Vec2 e1, Vec2 e3) {
        const auto half = [](float v) { return static_cast<int32_t>(std::lround(v * 2)); };
        Key key;
        key.edges[0] = half(e1.x), key.edges[1] = half(e1.y);
        key.edges[2] = half(e3.x), key.edges[3] = half(e3.y);
        return key;
    }

    Key turnedKey(Vec2 e1, Vec2 e3) const {
        const auto quarter = [](float v) { return static_cast<int32_t>(std::lround(v * 4)); };
        const float reach = reachOf(e1, e3);
        // The coarsest step of a power of two radians that moves the far corner by at most
        // kTurnPixels when the turn is rounded to it: a sway's nearby angles share a shape.
        const int shift = std::clamp(
            static_cast<int>(
                std::ceil(kStepsAnOctave * std::log2(reach / (2 * kTurnPixels * turnScale_)))),
            1, 30 * kStepsAnOctave);
        const double step = turnStep(shift);
        // Counted from the nearest quarter turn, so that quarter turns stay exact.
        const double angle = std::atan2(double(e1.y), double(e1.x));
        const double quarters = std::round(angle / kQuarterTurn);
        Key key;
        key.shift = shift;
        key.quarters = static_cast<int32_t>(quarters);
        key.turn = static_cast<int32_t>(std::lround((angle - quarters * kQuarterTurn) / step));
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const auto back = [&](Vec2 e) { return Vec2{c * e.x + s * e.y, c * e.y - s * e.x}; };
        const Vec2 b1 = back(e1), b3 = back(e3);
        key.edges[0] = quarter(b1.x), key.edges[1] = quarter(b1.y);
        key.edges[2] = quarter(b3.x), key.edges[3] = quarter(b3.y);
        return key;
    }

    // The edges (pixels) of the shape a key names.
    static std::pair<Vec2, Vec2> edgesOf(const Key& key) {
        if (key.shift == 0)
            return {Vec2{key.edges[0] / 2.0f, key.edges[1] / 2.0f},
                    Vec2{key.edges[2] / 2.0f, key.edges[3] / 2.0f}};
        const double angle = key.quarters * kQuarterTurn + key.turn * turnStep(key.shift);
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const auto turn = [&](float x, float y) { return Vec2{c * x - s * y, s * x + c * y}; };
        return {turn(key.edges[0] / 4.0f, key.edges[1] / 4.0f),
                turn(key.edges[2] / 4.0f, key.edges[3] / 4.0f)};
    }

    // The pixels of the box a shape's picture takes.
    static size_t boxPixels(Vec2 e1, Vec2 e3) {
        const auto side = [](float a, float b) { return size_t(std::abs(a) + std::abs(b) + 0.5f); };
        return side(e1.x, e3.x) * side(e1.y, e3.y);
    }
    static constexpr size_t kOnScreenBudgets = 4;

    void evict() {
        // Never what this frame or the last drew: this frame's textures are still to be sent, and
        // a picture let go while still on screen is prepared again two frames later, so a scene
        // drawing more than the budget would prepare some of its pictures at every frame.
        while (bytes_ > budget_ && !lru_.empty() && lru_.back().usedIn + 1 < frame_) {
            const Entry& e = lru_.back();
            bytes_ -= size_t(e.picture.w) * e.picture.h * 4;
            SDL_DestroyTexture(e.picture.texture);
            index_.erase(e.key);
            lru_.pop_back();
        }
    }

    // Samples the source at each pixel centre of the quad's box, straight alpha weighting the
    // four nearest texels as the picture loader does when it shrinks.
    Picture make(SDL_Renderer* renderer, const Texture& source, const Key& key, Vec2 e1, Vec2 e3,
                 bool turned, int run) {
        int pitch = 0;
        const uint8_t* src = source.pixels(pitch);
        const int tw = source.uploadedWidth(), th = source.uploadedHeight();
        if (!src || tw <= 0 || th <= 0) return {};
        const float det = e1.x * e3.y - e1.y * e3.x;
        if (std::abs(det) < 1) return {};
        const float minX = std::min({0.0f, e1.x, e3.x, e1.x + e3.x});
        const float maxX = std::max({0.0f, e1.x, e3.x, e1.x + e3.x});
        const float minY = std::min({0.0f, e1.y, e3.y, e1.y + e3.y});
        const float maxY = std::max({0.0f, e1.y, e3.y, e1.y + e3.y});
        const int w = std::max(1, static_cast<int>(std::ceil(maxX - minX)));
        const int h = std::max(1, static_cast<int>(std::ceil(maxY - minY)));
        const size_t pixels = size_t(w) * h;
        // The first turned one of a frame may take the whole share and more: a big one is made
        // too, as its triangles would cost more still.
        if (pixels > kMaxPixels || (madePixels_ > 0 && madePixels_ + pixels > kPixelsPerFrame))
            return {};
        // An upright one past its share only once it has held a while (a backdrop, not a fade),
        // and alone in its frame.
        const bool held = run >= kHeldFrames && madePixels_ == 0;
        if (!turned && madePixels_ + pixels > kUprightPixelsPerFrame && !held) return {};
        // What is on screen is kept past the budget, up to a few times it: beyond, quads are
        // drawn as they are.
        if (bytes_ + pixels * 4 > kOnScreenBudgets * budget_) return {};
        // Written straight into a streaming texture: no surface to fill and copy again.
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture) return {};
        void* pixelsOut = nullptr;
        int outPitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixelsOut, &outPitch) != 0) {
            SDL_DestroyTexture(texture);
            return {};
        }
        madePixels_ += pixels;
        // The texels the uv covers: samples are clamped inside so no neighbour bleeds in.
        const float uMin = std::min({key.uv[0].x, key.uv[1].x, key.uv[3].x}),
                    uMax = std::max({key.uv[0].x, key.uv[1].x, key.uv[3].x});
        const float vMin = std::min({key.uv[0].y, key.uv[1].y, key.uv[3].y}),
                    vMax = std::max({key.uv[0].y, key.uv[1].y, key.uv[3].y});
        const int x0 = std::clamp(static_cast<int>(uMin * tw), 0, tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(uMax * tw)) - 1, x0, tw - 1);
        const int y0 = std::clamp(static_cast<int>(vMin * th), 0, th - 1);
        const int y1 = std::clamp(static_cast<int>(std::ceil(vMax * th)) - 1, y0, th - 1);
        const Vec2 du = (key.uv[1] - key.uv[0]), dv = (key.uv[3] - key.uv[0]);
        Picture p;
        p.origin = {-minX, -minY};
        // Quad coordinates (s, t) and texel coordinates step evenly along a row: each row
        // walks only the span inside the quad, the rest left see-through.
        const float ds = e3.y / det, dt = -e1.y / det;
        const float dU = (du.x * ds + dv.x * dt) * tw, dV = (du.y * ds + dv.y * dt) * th;
        // Per row: where its first pixel centre lies in the quad and in the picture.
        blit::RowSampler sampler{.texels = src,
                                 .pitch = pitch,
                                 .x0 = x0,
                                 .x1 = x1,
                                 .y0 = y0,
                                 .y1 = y1,
                                 .s0 = 0,
                                 .t0 = 0,
                                 .ds = ds,
                                 .dt = dt,
                                 .u0 = 0,
                                 .v0 = 0,
                                 .du = dU,
                                 .dv = dV,
                                 .tint = {key.colour.b, key.colour.g, key.colour.r, key.colour.a}};
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(pixelsOut) + y * outPitch;
            std::memset(row, 0, size_t(w) * 4);
            const float px = 0.5f - p.origin.x, py = y + 0.5f - p.origin.y;
            const float s0 = (px * e3.y - py * e3.x) / det, t0 = (e1.x * py - e1.y * px) / det;
            // The x where 0 <= s0 + x ds < 1 and 0 <= t0 + x dt < 1, widened by a pixel.
            float lo = 0, hi = float(w);
            for (const auto& [v0, d] : {std::pair{s0, ds}, std::pair{t0, dt}}) {
                if (d == 0) {
                    if (v0 < 0 || v0 >= 1) hi = lo;
                    continue;
                }
                const float a = -v0 / d, b = (1 - v0) / d;
                lo = std::max(lo, std::min(a, b) - 1);
                hi = std::min(hi, std::max(a, b) + 1);
            }
            // Kept inside the row before becoming whole numbers: a nearly flat shape puts its
            // bounds far beyond any int.
            const int first = lo > 0 ? (lo < float(w) ? static_cast<int>(lo) : w) : 0;
            const int last = hi < float(w) ? (hi > 0 ? static_cast<int>(std::ceil(hi)) : 0) : w;
            const Vec2 at0 = key.uv[0] + du * s0 + dv * t0;
            sampler.s0 = s0, sampler.t0 = t0;
            sampler.u0 = at0.x * tw - 0.5f, sampler.v0 = at0.y * th - 0.5f;
            blit::sampleRow(row, first, last, sampler);
        }
        SDL_UnlockTexture(texture);
        p.texture = texture;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_QueryTexture(p.texture, nullptr, nullptr, &p.w, &p.h);
        p.id = ++made_;
        return p;
    }

    std::list<Entry> lru_;  // most recently drawn first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    // Shapes asked for, this frame and (sorted) the last; vectors keep their room between frames.
    struct Asked {
        size_t hash;
        int run;  // frames running
        bool operator<(const Asked& o) const { return hash < o.hash; }
    };
    std::vector<Asked> asked_, askedBefore_;
    size_t bytes_ = 0;
    size_t budget_ = 32u << 20;
    float turnScale_ = 1;
    size_t madePixels_ = 0;
    uint64_t frame_ = 0;
    uint64_t made_ = 0;
};

namespace {

// Prepared pictures are named apart from uploads in the frame comparison.
constexpr uint64_t kPreparedIds = uint64_t(1) << 62;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    assert(renderer_);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
        setView({float(w), float(h)}, {float(w), float(h)});
    else
        setView(frame_, design_);
    vertices_.reserve(4 * 256);
    indices_.reserve(6 * 256);
    quads_.reserve(256);
    if (software_) {
        prepared_ = std::make_unique<PreparedPictures>();
        prepared_->setPixelScale(box_.scale);
    }
}

Renderer::~Renderer() = default;

void Renderer::setView(Size framePixels, Size designSize) {
    assert(designSize.width > 0 && designSize.height > 0);
    frame_ = framePixels;
    design_ = designSize;
    box_ = letterboxFor(framePixels, designSize);
    const float s = box_.scale;
    view_ = {s, 0, 0, -s, box_.origin.x, box_.origin.y + box_.size.height};
    if (prepared_) prepared_->setPixelScale(s);
}

void Renderer::beginFrame(Color4B clear) {
    if (!quads_.empty() || !vertices_.empty() || cleared_) {  // a frame never closed is not lost
        flushQuads();
        submit();
    }
    clear_ = clear;
    cleared_ = true;
    quads_.clear();
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    rawTexture_ = false;
    current_ = {};
    if (prepared_) prepared_->beginFrame();
}

void Renderer::setPreparedBudget(size_t bytes) {
    if (prepared_) prepared_->setBudget(bytes);
}

size_t Renderer::preparedBytes() const {
    return prepared_ ? prepared_->bytes() : 0;
}

std::vector<Renderer::SentQuad> Renderer::lastQuads() const {
    std::vector<SentQuad> out;
    for (const Batch& b : lastBatches_)
        for (int v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 4)
            out.push_back({b.texture, b.blend, lastVertices_.data() + v});
    return out;
}

void Renderer::drawTree(Node& root) {
    // A local list (keeping the member's capacity), so a node may draw a tree of its own.
    std::vector<DrawItem> items = std::move(items_);
    items.clear();
    const Node* parent = root.parent();
    root.collect(items, parent ? parent->nodeToWorldTransform() : Affine::identity(),
                 parent ? parent->displayedColor() : Color4B{}, true,
                 parent ? parent->displayedGlobalZ() : 0.0f);
    const auto byGlobalZ = [](const DrawItem& a, const DrawItem& b) {
        return a.globalZ < b.globalZ;
    };
    // Most trees use one global z; skip the sort (and its buffer) when already in order.
    if (!std::is_sorted(items.begin(), items.end(), byGlobalZ))
        std::stable_sort(items.begin(), items.end(), byGlobalZ);
    for (const DrawItem& item : items) item.node->draw(*this, item);
    items_ = std::move(items);
}

void Renderer::drawQuad(const TexturePtr& texture, Rect uv, Size quadSize, const Affine& world,
                        Color4B color, bool flipX, bool flipY, Blend mode) {
    if (!texture || color.a == 0) return;
    SDL_Texture* t = texture->sdlTexture(renderer_);
    if (!t) return;
    if (const auto& one = texture->uniformColor(); one && mode != Blend::Additive) {
        // A picture of one colour is a fill: no texture to sample, however it is stretched.
        const auto times = [](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>((a * b + 127) / 255);
        };
        const Color4B c{times(one->r, color.r), times(one->g, color.g), times(one->b, color.b),
                        times(one->a, color.a)};
        if (c.a == 0) return;
        const Affine m = view_ * world;
        const Vec2 corners[4] = {m.apply(Vec2{0, 0}), m.apply(Vec2{quadSize.width, 0}),
                                 m.apply(Vec2{quadSize.width, quadSize.height}),
                                 m.apply(Vec2{0, quadSize.height})};
        const Vec2 none[4] = {};
        push(nullptr, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, corners, none, c, 0);
        return;
    }
    if (mode == Blend::Normal && color.a == 255 && texture->isOpaque()) mode = Blend::Opaque;
    drawTextured(t, texture.get(), uv, quadSize, world, color, flipX, flipY, mode);
}

void Renderer::drawQuad(SDL_Texture* texture, Rect uv, Size quadSize, const Affine& world,
                        Color4B color, bool flipX, bool flipY, Blend mode) {
    if (!texture || color.a == 0) return;
    rawTexture_ = true;
    drawTextured(texture, nullptr, uv, quadSize, world, color, flipX, flipY, mode);
}

void Renderer::drawTextured(SDL_Texture* texture, const Texture* source, Rect uv, Size quadSize,
                            const Affine& world, Color4B color, bool flipX, bool flipY,
                            Blend mode) {
    const uint64_t picture = source ? source->uploadId() : 0;
    const Affine m = view_ * world;
    const float w = quadSize.width, h = quadSize.height;
    // Corners counter-clockwise from the bottom left, in node space.
    Vec2 corners[4] = {m.apply(Vec2{0, 0}), m.apply(Vec2{w, 0}), m.apply(Vec2{w, h}),
                       m.apply(Vec2{0, h})};
    // Our uv has y up from the picture's bottom; SDL's runs down from its top.
    float u0 = uv.minX(), u1 = uv.maxX();
    float v0 = 1 - uv.minY(), v1 = 1 - uv.maxY();
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Vec2 tex[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const SDL_BlendMode blend = mode == Blend::Additive ? SDL_BLENDMODE_ADD
                                : mode == Blend::Opaque ? SDL_BLENDMODE_NONE
                                                        : SDL_BLENDMODE_BLEND;
    straighten(corners);
    // SDL's blit builds its scaled copy at the full destination size: a quad far larger than
    // any screen goes the triangle way (split, or not drawn) instead.
    const bool blit = fitsABlit(corners) && makeUpright(corners, tex);
    const bool exact =
        blit && source &&
        snapToTexels(corners, tex, source->uploadedWidth(), source->uploadedHeight());
    // SDL copies an untinted picture at its own size fastest, and our loops one only tinted or
    // faded; anything else is prepared.
    const bool white = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    // A picture at its own size only tinted or faded is drawn as it is where our own loops draw
    // it (a few times faster than preparing it, and as fast as copying a prepared one).
    const bool tintedCopy = exact && blend != SDL_BLENDMODE_ADD && directOutput();
    // A picture about to come at a new scale (the window was resized) is drawn as it is meanwhile,
    // unless turned: SDL's triangles cost more than preparing it twice.
    if ((!exact || !white) && !tintedCopy && prepared_ && source &&
        (!source->rescaling() || !blit) && fitsABlit(corners)) {
        if (const auto* p = prepared_->find(renderer_, *source, corners, tex, color)) {
            // Drawn where the quad's first corner falls, to the nearest pixel.
            const float x = std::round(corners[0].x - p->origin.x);
            const float y = std::round(corners[0].y - p->origin.y);
            const float w = float(p->w), h = float(p->h);
            const Vec2 box[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
            const Vec2 whole[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            ++current_.prepared;
            push(p->texture, blend == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_BLEND : blend, box, whole,
                 Color4B{255, 255, 255, 255}, kPreparedIds + p->id);
            return;
        }
    }
    const int splits = software_ ? softwareSplits(corners, texture) : 1;
    if (splits == 0) return;  // too large or not finite to draw, blit or not
    const int n = blit ? 1 : splits;
    if (n == 1) {
        push(texture, blend, corners, tex, color, picture);
        return;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const float s0 = float(i) / n, s1 = float(i + 1) / n;
            const float t0 = float(j) / n, t1 = float(j + 1) / n;
            const Vec2 cell[4] = {lerp4(corners, s0, t0), lerp4(corners, s1, t0),
                                  lerp4(corners, s1, t1), lerp4(corners, s0, t1)};
            const Vec2 cellUv[4] = {lerp4(tex, s0, t0), lerp4(tex, s1, t0), lerp4(tex, s1, t1),
                                    lerp4(tex, s0, t1)};
            push(texture, blend, cell, cellUv, color, picture);
        }
    }
}

void Renderer::fillRect(Rect design, Color4B color) {
    if (color.a == 0 || design.size.width <= 0 || design.size.height <= 0) return;
    const Vec2 corners[4] = {view_.apply(design.origin),
                             view_.apply(Vec2{design.maxX(), design.minY()}),
                             view_.apply(Vec2{design.maxX(), design.maxY()}),
                             view_.apply(Vec2{design.minX(), design.maxY()})};
    const Vec2 tex[4] = {};
    push(nullptr, SDL_BLENDMODE_BLEND, corners, tex, color, 0);
}

void Renderer::push(SDL_Texture* texture, int blend, const Vec2 (&corners)[4], const Vec2 (&uv)[4],
                    Color4B color, uint64_t picture) {
    ++current_.quads;
    Quad q{texture, blend, picture, color, {}, {}, false};
    std::copy(corners, corners + 4, q.corners);
    std::copy(uv, uv + 4, q.uv);
    // Opaque: no blending, or a blended fill at full alpha. Upright: every corner on the box.
    const bool opaque =
        blend == SDL_BLENDMODE_NONE || (!texture && blend == SDL_BLENDMODE_BLEND && color.a == 255);
    if (opaque) {
        // Plain pairs, not structured bindings: clang 14 cannot capture those in a lambda.
        const std::pair<float, float> xs =
            std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const std::pair<float, float> ys =
            std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        q.covers = std::all_of(corners, corners + 4, [&](Vec2 p) {
            return (p.x == xs.first || p.x == xs.second) && (p.y == ys.first || p.y == ys.second);
        });
    }
    quads_.push_back(q);
}

namespace {

struct PixelBox {
    float x0, y0, x1, y1;  // whole pixels, right and bottom excluded
    bool holds(const PixelBox& o) const {
        return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    float area() const { return (x1 - x0) * (y1 - y0); }
};

// Every pixel a quad may touch, whichever way SDL draws it.
PixelBox outerBox(const Vec2 (&c)[4]) {
    const auto [lx, hx] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [ly, hy] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    return {std::floor(lx), std::floor(ly), std::ceil(hx), std::ceil(hy)};
}

// The pixels an upright rectangle surely covers. SDL draws one from its corners cut to whole
// pixels, its size cut too: a rectangle off whole pixels may end up to two pixels short.
PixelBox innerBox(const Vec2 (&c)[4]) {
    const auto [lx, hx] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    const auto [ly, hy] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    const bool whole = lx == std::floor(lx) && hx == std::floor(hx) && ly == std::floor(ly) &&
                       hy == std::floor(hy);
    if (whole) return {lx, ly, hx, hy};
    return {std::ceil(lx), std::ceil(ly), std::floor(hx) - 1, std::floor(hy) - 1};
}

}  // namespace

void Renderer::flushQuads() {
    // From the last quad back: one wholly inside an opaque box drawn after it is left out. The
    // few largest boxes are enough (backgrounds, panels, full-screen cards).
    constexpr int kBoxes = 4;
    PixelBox boxes[kBoxes];
    int boxCount = 0;
    std::vector<char>& hidden = hidden_;
    hidden.assign(quads_.size(), 0);
    // The pixels the clear must reach: the design area's, the bars being filled anyway.
    const SDL_Rect drawn = gameArea();
    const PixelBox area{float(drawn.x), float(drawn.y), float(drawn.x + drawn.w),
                        float(drawn.y + drawn.h)};
    coversArea_ = false;
    for (size_t i = quads_.size(); i-- > 0;) {
        const Quad& q = quads_[i];
        const PixelBox outer = outerBox(q.corners);
        if (std::any_of(boxes, boxes + boxCount,
                        [&](const PixelBox& b) { return b.holds(outer); })) {
            hidden[i] = 1;
            ++current_.hidden;
            continue;
        }
        if (!q.covers) continue;
        const PixelBox inner = innerBox(q.corners);
        if (inner.x1 <= inner.x0 || inner.y1 <= inner.y0) continue;
        if (inner.holds(area)) coversArea_ = true;
        if (boxCount < kBoxes) {
            boxes[boxCount++] = inner;
        } else {
            PixelBox* smallest = std::min_element(
                boxes, boxes + kBoxes,
                [](const PixelBox& a, const PixelBox& b) { return a.area() < b.area(); });
            if (smallest->area() < inner.area()) *smallest = inner;
        }
    }
    for (size_t i = 0; i < quads_.size(); ++i)
        if (!hidden[i]) send(quads_[i]);
    quads_.clear();
}

void Renderer::send(const Quad& q) {
    SDL_Texture* texture = q.texture;
    const int blend = q.blend;
    const uint64_t picture = q.picture;
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().blend != blend ||
        batches_.back().picture != picture) {
        if (!batches_.empty() && batches_.back().texture != texture) ++current_.textureSwitches;
        batches_.push_back({texture, blend, static_cast<int>(vertices_.size()), 0,
                            static_cast<int>(indices_.size()), 0, picture});
        ++current_.drawCalls;
    }
    const int base = batches_.back().vertexCount;
    const SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(
            SDL_Vertex{{q.corners[i].x, q.corners[i].y}, c, {q.uv[i].x, q.uv[i].y}});
    // Split along the 1-3 diagonal: the one SDL's software renderer turns back into a blit.
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
    batches_.back().vertexCount += 4;
    batches_.back().indexCount += 6;
}

bool Renderer::sameAsLast() const {
    if (!lastValid_ || rawTexture_ || !cleared_) return false;
    if (clear_.r != lastClear_.r || clear_.g != lastClear_.g || clear_.b != lastClear_.b ||
        clear_.a != lastClear_.a)
        return false;
    if (batches_ != lastBatches_ || vertices_.size() != lastVertices_.size()) return false;
    // SDL_Vertex is plain floats and bytes: equal frames are equal bytes.
    return vertices_.empty() || std::memcmp(vertices_.data(), lastVertices_.data(),
                                            vertices_.size() * sizeof(SDL_Vertex)) == 0;
}

SDL_Rect Renderer::gameArea() const {
    return box_.bars ? drawnArea()
                     : SDL_Rect{0, 0, static_cast<int>(std::ceil(frame_.width)),
                                static_cast<int>(std::ceil(frame_.height))};
}

SDL_Rect Renderer::drawnArea() const {
    const int x0 = static_cast<int>(std::lround(box_.origin.x));
    const int y0 = static_cast<int>(std::lround(box_.origin.y));
    const int x1 = static_cast<int>(std::lround(box_.origin.x + box_.size.width));
    const int y1 = static_cast<int>(std::lround(box_.origin.y + box_.size.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

bool sameQuad(const Renderer::QuadRef& a, const Renderer::QuadRef& b) {
    return a.texture == b.texture && a.blend == b.blend && a.picture == b.picture &&
           std::memcmp(a.v, b.v, 4 * sizeof(SDL_Vertex)) == 0;
}

// Every pixel a sent quad may touch, and a pixel more all round.
SDL_Rect reachOf(const SDL_Vertex* v) {
    float lx = v[0].position.x, hx = lx, ly = v[0].position.y, hy = ly;
    for (int i = 1; i < 4; ++i) {
        lx = std::min(lx, v[i].position.x), hx = std::max(hx, v[i].position.x);
        ly = std::min(ly, v[i].position.y), hy = std::max(hy, v[i].position.y);
    }
    // Far off screen (or not finite) reaches everything: such a quad is not drawn in parts.
    constexpr int kFar = 1 << 20;
    if (!(lx > -float(kFar) && hx < float(kFar) && ly > -float(kFar) && hy < float(kFar)))
        return {-kFar, -kFar, 2 * kFar, 2 * kFar};
    const int x0 = static_cast<int>(std::floor(lx)) - 1, y0 = static_cast<int>(std::floor(ly)) - 1;
    const int x1 = static_cast<int>(std::ceil(hx)) + 1, y1 = static_cast<int>(std::ceil(hy)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

// SDL's software renderer draws most quads pixel by pixel the same whatever the clip: fills,
// triangles, unscaled copies, and copies it scales into a picture of their own first (mirrored,
// or reaching past the output). A scaled copy inside the output it scales within the clip, each
// pixel sampled from where the clipped part maps: such a quad is drawn whole or not at all.
bool drawnTheSameInParts(const Renderer::QuadRef& q) {
    if (!q.texture) return true;
    const SDL_Vertex* v = q.v;
    const bool upright =
        (v[0].position.y == v[1].position.y && v[1].position.x == v[2].position.x &&
         v[2].position.y == v[3].position.y && v[3].position.x == v[0].position.x) ||
        (v[0].position.x == v[1].position.x && v[1].position.y == v[2].position.y &&
         v[2].position.x == v[3].position.x && v[3].position.y == v[0].position.y);
    if (!upright) return true;  // the triangle filler
    int tw = 0, th = 0;
    if (SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const auto whole = [](float f) { return f == std::floor(f); };
    for (int i = 0; i < 4; ++i)
        if (!whole(v[i].position.x) || !whole(v[i].position.y)) return false;
    const float w = std::abs(v[2].position.x - v[0].position.x);
    const float h = std::abs(v[2].position.y - v[0].position.y);
    const float sw = std::abs(v[2].tex_coord.x - v[0].tex_coord.x) * float(tw);
    const float sh = std::abs(v[2].tex_coord.y - v[0].tex_coord.y) * float(th);
    return std::abs(sw - w) < 1e-3f && std::abs(sh - h) < 1e-3f;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

long long areaOf(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

bool meets(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool holds(const SDL_Rect& a, const SDL_Rect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

}  // namespace

bool Renderer::findRedrawn() {
    redrawn_.clear();
    // Rectangles a frame is drawn again in at most, and the share of the output beyond which it
    // is drawn whole (each rectangle walks every batch; past half, a whole frame costs no more).
    constexpr size_t kMaxRects = 6;
    constexpr double kWholeShare = 0.5;
    // Quads looked ahead for when the two frames part, to find where they meet again.
    constexpr size_t kLookAhead = 16;
    const auto list = [](const std::vector<Batch>& batches, const std::vector<SDL_Vertex>& vertices,
                         std::vector<QuadRef>& out) {
        out.clear();
        for (const Batch& b : batches)
            for (int v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 4)
                out.push_back({b.texture, b.blend, b.picture, vertices.data() + v});
    };
    list(lastBatches_, lastVertices_, quadsBefore_);
    list(batches_, vertices_, quadsNow_);
    const std::vector<QuadRef>& before = quadsBefore_;
    const std::vector<QuadRef>& now = quadsNow_;
    const SDL_Rect area = gameArea();
    const long long whole = areaOf(area);
    long long changed = 0;
    // The rectangles grow by the reach of every quad drawn in one frame and not the other. What
    // lies outside them is covered by the same quads in the same order in both frames: a common
    // subsequence of the two lists, found walking both, is enough (the shortest is not needed).
    const auto add = [&](const SDL_Rect& reach) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&reach, &area, &r)) return true;
        changed += areaOf(r);
        if (changed > 2 * whole) return false;  // most of the frame moved: drawn whole
        // Into the rectangle it grows least, if it meets one or there is no room for another.
        size_t best = redrawn_.size();
        long long growth = 0;
        for (size_t i = 0; i < redrawn_.size(); ++i) {
            const long long g = areaOf(unite(redrawn_[i], r)) - areaOf(redrawn_[i]);
            if (meets(redrawn_[i], r) && (best == redrawn_.size() || g < growth))
                best = i, growth = g;
        }
        if (best == redrawn_.size()) {
            if (redrawn_.size() < kMaxRects) {
                redrawn_.push_back(r);
                return true;
            }
            for (size_t i = 0; i < redrawn_.size(); ++i) {
                const long long g = areaOf(unite(redrawn_[i], r)) - areaOf(redrawn_[i]);
                if (best == redrawn_.size() || g < growth) best = i, growth = g;
            }
        }
        redrawn_[best] = unite(redrawn_[best], r);
        return true;
    };
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (i < before.size() && j < now.size() && sameQuad(before[i], now[j])) {
            ++i, ++j;
            continue;
        }
        // Where does each side's next quad turn up on the other, a little further on?
        size_t skipNow = kLookAhead + 1, skipBefore = kLookAhead + 1;
        for (size_t k = 1; k <= kLookAhead && i < before.size() && j + k < now.size(); ++k)
            if (sameQuad(now[j + k], before[i])) {
                skipNow = k;
                break;
            }
        for (size_t k = 1; k <= kLookAhead && j < now.size() && i + k < before.size(); ++k)
            if (sameQuad(before[i + k], now[j])) {
                skipBefore = k;
                break;
            }
        size_t dropBefore = 1, dropNow = 1;  // neither: one quad each changed
        if (skipNow <= kLookAhead && skipNow <= skipBefore)
            dropBefore = 0, dropNow = skipNow;
        else if (skipBefore <= kLookAhead)
            dropBefore = skipBefore, dropNow = 0;
        for (; dropBefore > 0 && i < before.size(); --dropBefore, ++i)
            if (!add(reachOf(before[i].v))) return false;
        for (; dropNow > 0 && j < now.size(); --dropNow, ++j)
            if (!add(reachOf(now[j].v))) return false;
    }
    if (redrawn_.empty()) return false;  // the same frame: sameAsLast missed it
    // A quad drawn only whole takes in every rectangle it reaches into, until none is cut.
    for (bool cut = true; cut;) {
        cut = false;
        for (const QuadRef& q : now) {
            SDL_Rect reach;
            const SDL_Rect all = reachOf(q.v);
            if (!SDL_IntersectRect(&all, &area, &reach)) continue;  // nothing of it drawn
            bool inPart = false;
            for (const SDL_Rect& r : redrawn_)
                if (meets(r, reach) && !holds(r, reach)) inPart = true;
            if (!inPart || drawnTheSameInParts(q)) continue;
            SDL_Rect joined = reach;
            for (const SDL_Rect& r : redrawn_)
                if (meets(r, reach)) joined = unite(joined, r);
            redrawn_.erase(std::remove_if(redrawn_.begin(), redrawn_.end(),
                                          [&](const SDL_Rect& r) { return meets(r, reach); }),
                           redrawn_.end());
            redrawn_.push_back(joined);
            cut = true;
        }
    }
    // Rectangles that came to overlap are joined: no pixel is drawn twice.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < redrawn_.size() && !joined; ++a)
            for (size_t b = a + 1; b < redrawn_.size() && !joined; ++b)
                if (meets(redrawn_[a], redrawn_[b])) {
                    redrawn_[a] = unite(redrawn_[a], redrawn_[b]);
                    redrawn_.erase(redrawn_.begin() + static_cast<long>(b));
                    joined = true;
                }
    }
    long long total = 0;
    for (const SDL_Rect& r : redrawn_) total += areaOf(r);
    return total <= whole * kWholeShare;
}

namespace {

// How one quad is drawn straight onto the output, if it can be.
enum class Direct { No, Blend, BlendModulated, CopyModulated, Fill };

// A quad as SDL's software renderer takes it, sent as the triangles 0 1 3 and 1 2 3: an upright
// rectangle of one colour is filled or copied with SDL's own rounding (its corners and size cut
// to whole pixels, the texels from its corners' uv cut too), anything else drawn as triangles.
struct SdlRect {
    bool rect = false;  // filled or copied as a rectangle, not mirrored
    SDL_Rect texels{};  // copied from, inside the picture
    SDL_Rect pixels{};  // onto, in output pixels (not yet clipped)
};

SdlRect sdlRectOf(const SDL_Vertex* v, bool textured, int tw, int th) {
    // The second triangle's corners, as SDL walks them, and the first one's.
    const int k[3] = {1, 2, 3}, prev[3] = {0, 1, 3};
    const auto x = [v](int i) { return v[i].position.x; };
    const auto y = [v](int i) { return v[i].position.y; };
    int a, b;  // top left, bottom right
    if (x(k[0]) <= x(k[1]) && y(k[0]) <= y(k[1]))
        a = x(k[0]) <= x(k[2]) && y(k[0]) <= y(k[2]) ? k[0] : k[2];
    else
        a = x(k[1]) <= x(k[2]) && y(k[1]) <= y(k[2]) ? k[1] : k[2];
    if (x(k[0]) >= x(k[1]) && y(k[0]) >= y(k[1]))
        b = x(k[0]) >= x(k[2]) && y(k[0]) >= y(k[2]) ? k[0] : k[2];
    else
        b = x(k[1]) >= x(k[2]) && y(k[1]) >= y(k[2]) ? k[1] : k[2];
    const auto other = [a, b](const int(&t)[3]) {
        return t[0] != a && t[0] != b ? t[0] : t[1] != a && t[1] != b ? t[1] : t[2];
    };
    const int c = other(k), c2 = other(prev);
    const auto square = [&](int corner) {
        return (x(a) == x(corner) && y(b) == y(corner)) || (y(a) == y(corner) && x(b) == x(corner));
    };
    SdlRect r;
    if (!square(c) || !square(c2)) return r;
    for (int i : {b, c, c2})
        if (std::memcmp(&v[i].color, &v[a].color, sizeof(SDL_Color)) != 0) return r;
    const float dx = x(a), dy = y(a), dw = x(b) - dx, dh = y(b) - dy;
    const auto fits = [](float f) { return std::abs(f) < float(1 << 20); };  // an int, cut
    if (!fits(dx) || !fits(dy) || !(dw > 0) || !(dh > 0) || !fits(dw) || !fits(dh)) return r;
    if (!textured) {
        r.pixels = {static_cast<int>(dx), static_cast<int>(dy), std::max(static_cast<int>(dw), 1),
                    std::max(static_cast<int>(dh), 1)};
        r.rect = true;
        return r;
    }
    const float u0 = v[a].tex_coord.x * tw, v0 = v[a].tex_coord.y * th;
    const float u1 = v[b].tex_coord.x * tw, v1 = v[b].tex_coord.y * th;
    if (!fits(u0) || !fits(v0) || !fits(u1) || !fits(v1)) return r;
    SDL_Rect texels{static_cast<int>(u0), static_cast<int>(v0), 0, 0};
    texels.w = static_cast<int>(u1 - texels.x), texels.h = static_cast<int>(v1 - texels.y);
    if (texels.w <= 0 || texels.h <= 0) return r;  // mirrored (or nothing)
    const SDL_Rect picture{0, 0, tw, th};
    if (!SDL_IntersectRect(&texels, &picture, &r.texels)) return r;
    r.pixels = {static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(dw),
                static_cast<int>(dh)};
    r.rect = r.pixels.w > 0 && r.pixels.h > 0;
    return r;
}

}  // namespace

SDL_Surface* Renderer::directOutput() const {
#if defined(__SSE2__)
    SDL_Surface* out = output_;
    if (!out && software_)
        if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) out = SDL_GetWindowSurface(window);
    if (!out || (out->format->format != SDL_PIXELFORMAT_RGB888 &&
                 out->format->format != SDL_PIXELFORMAT_ARGB8888))
        return nullptr;
    return out;
#else
    return nullptr;  // the loops are fast only where they run four pixels at a time
#endif
}

void Renderer::drawBatch(const Batch& b, const int* indices, int count, const SDL_Rect& clip) {
    // What the quads need to be drawn by our loops: the output, the picture's format and size.
    SDL_Surface* out = directOutput();
    Uint32 format = 0;
    int tw = 0, th = 0;
    if (out && b.texture && SDL_QueryTexture(b.texture, &format, nullptr, &tw, &th) != 0)
        out = nullptr;
    const bool outAlpha = out && out->format->format == SDL_PIXELFORMAT_ARGB8888;
    // A picture shown at another size SDL scales bilinearly into a picture of that size first
    // (our own scaled sampling of it would differ), then copies that as it copies any other.
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (out && b.texture) SDL_GetTextureScaleMode(b.texture, &scaleMode);
    const auto kindOf = [&](const SDL_Vertex* v, SdlRect& r) {
        if (!out) return Direct::No;
        r = sdlRectOf(v, b.texture != nullptr, tw, th);
        if (!r.rect) return Direct::No;
        const SDL_Color c = v[0].color;
        // SDL fills an upright untextured quad blended, whatever the batch's mode.
        if (!b.texture) return b.blend == SDL_BLENDMODE_ADD ? Direct::No : Direct::Fill;
        if (r.texels.w != r.pixels.w || r.texels.h != r.pixels.h) {
            // Scaled in one go only when no edge cuts it: an edge of the output, after scaling;
            // a clip inside the output, before, shifting its samples.
            const bool inside = r.pixels.x >= 0 && r.pixels.y >= 0 &&
                                r.pixels.x + r.pixels.w <= out->w &&
                                r.pixels.y + r.pixels.h <= out->h;
            SDL_Rect cut;
            const bool clipped =
                SDL_IntersectRect(&r.pixels, &clip, &cut) && !SDL_RectEquals(&cut, &r.pixels);
            // A picture scaled far past the output's size is left to SDL, which frees its scaled
            // copy: the one kept here stays at most about the output's size.
            const bool huge =
                size_t(r.pixels.w) * size_t(r.pixels.h) > 2 * size_t(out->w) * size_t(out->h);
            if (scaleMode != SDL_ScaleModeLinear || (inside && clipped) || huge ||
                r.pixels.w > 0xffff || r.pixels.h > 0xffff)  // past what SDL scales
                return Direct::No;
        }
        const bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
        if (b.blend == SDL_BLENDMODE_BLEND && format == SDL_PIXELFORMAT_ARGB8888)
            return plain ? Direct::Blend : Direct::BlendModulated;
        if (b.blend == SDL_BLENDMODE_NONE && format == SDL_PIXELFORMAT_RGB888 && !outAlpha &&
            !plain)
            return Direct::CopyModulated;
        return Direct::No;
    };
    // Quads SDL draws, from `first` on, `n` indices: in one call, before what follows.
    const auto bySdl = [&](int first, int n) {
        if (n <= 0) return;
        // Untextured geometry blends with the renderer's draw mode.
        if (!b.texture) SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(b.blend));
        // A texture's blend mode is read when its geometry is drawn; sprites share textures, so
        // an additive or opaque batch switches the mode for its own call only.
        const bool special = b.texture && b.blend != SDL_BLENDMODE_BLEND;
        if (special) SDL_SetTextureBlendMode(b.texture, static_cast<SDL_BlendMode>(b.blend));
        SDL_RenderGeometry(renderer_, b.texture, vertices_.data() + b.firstVertex, b.vertexCount,
                           indices + first, n);
        if (special) {
            SDL_RenderFlush(renderer_);  // SDL batches too: draw before the mode changes back
            SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
        }
    };
    const uint8_t* src = nullptr;
    int srcPitch = 0;
    bool locked = false;
    SDL_Rect within{};
    int sdlFrom = 0;  // the first index of the quads left to SDL so far
    for (int k = 0; k + 6 <= count; k += 6) {
        const SDL_Vertex* v = vertices_.data() + b.firstVertex + indices[k];
        SdlRect r;
        const Direct kind = kindOf(v, r);
        if (kind == Direct::No) continue;
        if (!locked) {
            locked = true;
            if (b.texture) {
                void* pixels = nullptr;
                if (SDL_LockTexture(b.texture, nullptr, &pixels, &srcPitch) != 0) {
                    out = nullptr;  // SDL draws the rest
                    continue;
                }
                SDL_UnlockTexture(b.texture);  // a software texture's surface: still readable
                src = static_cast<const uint8_t*>(pixels);
            }
            const SDL_Rect outArea{0, 0, out->w, out->h};
            if (!SDL_IntersectRect(&clip, &outArea, &within)) within = {};
        }
        // What SDL was asked to draw before this quad goes first.
        bySdl(sdlFrom, k - sdlFrom);
        sdlFrom = k + 6;
        SDL_RenderFlush(renderer_);
        const SDL_Rect& box = r.pixels;
        SDL_Rect drawn;
        if (!SDL_IntersectRect(&box, &within, &drawn)) continue;
        ++current_.direct;
        const blit::Rows dst{reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                         drawn.y * out->pitch + drawn.x * 4),
                             out->pitch};
        const SDL_Color c = v[0].color;
        if (kind == Direct::Fill) {
            blit::blendFill(dst, drawn.w, drawn.h, c.r, c.g, c.b, c.a, outAlpha);
            continue;
        }
        // The texels copied one to one: the picture's own, or those of it scaled by SDL.
        const uint8_t* from = src + r.texels.y * srcPitch + r.texels.x * 4;
        int fromPitch = srcPitch;
        if (r.texels.w != box.w || r.texels.h != box.h) {
            if (!scaledCopy(src, srcPitch, tw, th, format, r.texels, box.w, box.h)) {
                --current_.direct;
                bySdl(k, 6);
                continue;
            }
            from = reinterpret_cast<const uint8_t*>(scaled_.data());
            fromPitch = box.w * 4;
            ++current_.scaled;
        }
        const blit::ConstRows pic{reinterpret_cast<const uint32_t*>(
                                      from + (drawn.y - box.y) * fromPitch + (drawn.x - box.x) * 4),
                                  fromPitch};
        if (kind == Direct::Blend)
            blit::blend(dst, pic, drawn.w, drawn.h);
        else if (kind == Direct::BlendModulated)
            blit::blendModulated(dst, pic, drawn.w, drawn.h, c.r, c.g, c.b, c.a, outAlpha);
        else
            blit::copyModulated(dst, pic, drawn.w, drawn.h, c.r, c.g, c.b);
    }
    bySdl(sdlFrom, count - sdlFrom);
}

bool Renderer::scaledCopy(const uint8_t* pixels, int pitch, int w, int h, uint32_t format,
                          const SDL_Rect& texels, int toW, int toH) {
    scaled_.resize(size_t(toW) * size_t(toH));
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), w, h, 32, pitch, format);
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormatFrom(scaled_.data(), toW, toH, 32, toW * 4, format);
    const bool ok =
        picture && scaled && SDL_SoftStretchLinear(picture, &texels, scaled, nullptr) == 0;
    SDL_FreeSurface(picture);
    SDL_FreeSurface(scaled);
    return ok;
}

void Renderer::submitRedrawn() {
    for (const SDL_Rect& r : redrawn_) {
        SDL_RenderSetClipRect(renderer_, &r);
        // The clear, within the rectangle (SDL's clear ignores the clip).
        if (!coversArea_) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
            SDL_RenderFillRect(renderer_, &r);
        }
        for (const Batch& b : batches_) {
            // Only the batch's quads that reach into the rectangle.
            batchIndices_.clear();
            for (int v = 0; v < b.vertexCount; v += 4) {
                const SDL_Rect reach = reachOf(vertices_.data() + b.firstVertex + v);
                if (!meets(reach, r)) continue;
                for (int k : {0, 1, 3, 1, 2, 3}) batchIndices_.push_back(v + k);
            }
            if (batchIndices_.empty()) continue;
            drawBatch(b, batchIndices_.data(), static_cast<int>(batchIndices_.size()), r);
        }
        // SDL queues draws: they must run while this rectangle clips them.
        SDL_RenderFlush(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    current_.redrawnRects = static_cast<int>(redrawn_.size());
    current_.redrawnPixels = 0;
    for (const SDL_Rect& r : redrawn_) current_.redrawnPixels += size_t(r.w) * size_t(r.h);
    cleared_ = false;
    batches_.clear();
    vertices_.clear();
    indices_.clear();
}

void Renderer::submit() {
    if (cleared_) {
        // An opaque quad over the whole design area hides the clear: only the bars are filled.
        if (!coversArea_) {
            SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
            SDL_RenderClear(renderer_);
            current_.cleared = true;
        }
        if (box_.bars) {
            // The bars: the band colour, then the game's area alone takes drawing.
            const SDL_Rect area = drawnArea();
            const int w = static_cast<int>(frame_.width), h = static_cast<int>(frame_.height);
            const SDL_Rect bars[4] = {{0, 0, area.x, h},
                                      {area.x + area.w, 0, w - area.x - area.w, h},
                                      {0, 0, w, area.y},
                                      {0, area.y + area.h, w, h - area.y - area.h}};
            SDL_SetRenderDrawColor(renderer_, kBand.r, kBand.g, kBand.b, kBand.a);
            for (const SDL_Rect& bar : bars)
                if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
        }
    }
    const SDL_Rect area = gameArea();
    if (box_.bars) SDL_RenderSetClipRect(renderer_, &area);
    for (const Batch& b : batches_)
        drawBatch(b, indices_.data() + b.firstIndex, b.indexCount, area);
    if (box_.bars) SDL_RenderSetClipRect(renderer_, nullptr);
    cleared_ = false;
    batches_.clear();
    vertices_.clear();
    indices_.clear();
}

bool Renderer::endFrame() {
    flushQuads();
    const bool send = !sameAsLast();
    // Drawn again only where it differs from the frame before, if the output holds that one
    // whole (the frame before was kept and nothing of this one is sent yet).
    const bool inParts = send && partialRedraw_ && software_ && lastValid_ && cleared_ &&
                         !rawTexture_ && std::memcmp(&clear_, &lastClear_, sizeof clear_) == 0 &&
                         findRedrawn();
    if (!inParts) redrawn_.clear();
    // Keep this frame to compare the next one with; sending empties the lists.
    lastValid_ = cleared_ && !rawTexture_;
    lastClear_ = clear_;
    lastVertices_ = vertices_;
    lastBatches_ = batches_;
    if (send) {
        if (inParts) {
            submitRedrawn();
        } else {
            submit();
            current_.redrawnPixels = size_t(frame_.width) * size_t(frame_.height);
        }
    } else {
        cleared_ = false;
        batches_.clear();
        vertices_.clear();
        indices_.clear();
    }
    current_.submitted = send;
    if (prepared_) current_.preparedPixels = prepared_->madePixels();
    // The room for scaled copies is kept while they are drawn, and given back a second after.
    constexpr int kScaledIdleFrames = 30;
    framesUnscaled_ = current_.scaled > 0 ? 0 : framesUnscaled_ + 1;
    if (framesUnscaled_ > kScaledIdleFrames && !scaled_.empty())
        std::vector<uint32_t>().swap(scaled_);
    last_ = current_;
    current_ = {};
    return send;
}

namespace {

// Writes RGB rows as a PNG at a fast compression level: screenshots are many and short-lived,
// so speed matters more than the last few percent of size. Returns an error text, or empty.
std::string writeRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file) return "cannot open it for writing";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "no memory for the encoder";
    }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[y] = const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * w * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "the encoder failed";
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) return "cannot write it";
    // On the disk before the rename puts it in place: a power cut leaves the old file or this one.
    if (int err = 0; !syncFile(fileno(file.get()), err))
        return std::string("cannot flush it to the disk: ") + std::strerror(err);
    return {};
}

}  // namespace

bool Renderer::savePng(const std::string& path, bool gameOnly) {
    flushQuads();
    if (!vertices_.empty() || cleared_) submit();  // what was drawn so far
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        logLine("CAPTURE: no output to read for " + path + ": " + SDL_GetError());
        return false;
    }
    SDL_Rect area{0, 0, w, h};
    if (gameOnly && box_.bars) {
        const SDL_Rect drawn = drawnArea();
        if (!SDL_IntersectRect(&drawn, &area, &area)) area = {0, 0, w, h};
        w = area.w;
        h = area.h;
    }
    // What the screen shows is opaque, whatever alpha the target kept: RGB is all there is.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        logLine("CAPTURE: cannot read the frame for " + path + ": " + SDL_GetError());
        return false;
    }
    const std::string temp = path + ".part";
    std::error_code ec;
    bool ok = true;
    if (const std::string error = writeRgbPng(temp, w, h, rgb); !error.empty()) {
        logLine("CAPTURE: cannot write " + temp + ": " + error);
        ok = false;
    } else if (std::filesystem::rename(temp, path, ec); ec) {
        logLine("CAPTURE: cannot replace " + path + ": " + ec.message());
        ok = false;
    } else if (int err = 0; !syncFolder(folderOf(path), err)) {
        // In place already: only the new name may be lost to a power cut.
        logLine("CAPTURE: wrote " + path +
                " but cannot flush its folder to the disk: " + std::strerror(err));
    }
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

}  // namespace eng
