#include "renderer.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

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
            logLine(std::string("ENGINE: no renderer named '") + forced + "' (BM_RENDERER), choosing one");
        } else if (SDL_Renderer* r = SDL_CreateRenderer(window, index, 0)) {
            return r;
        } else {
            logLine(std::string("ENGINE: cannot make the '") + forced + "' renderer: " + SDL_GetError());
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
    const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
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
}

Renderer::~Renderer() = default;

void Renderer::setView(Size framePixels, Size designSize) {
    assert(designSize.width > 0 && designSize.height > 0);
    frame_ = framePixels;
    design_ = designSize;
    box_ = letterboxFor(framePixels, designSize);
    const float s = box_.scale;
    view_ = {s, 0, 0, -s, box_.origin.x, box_.origin.y + box_.size.height};
}

void Renderer::beginFrame(Color4B clear) {
    if (!vertices_.empty() || cleared_) submit();  // a frame never closed is not lost
    clear_ = clear;
    cleared_ = true;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    rawTexture_ = false;
    current_ = {};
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
        const auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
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
    drawTextured(t, uv, quadSize, world, color, flipX, flipY, mode, texture->uploadId());
}

void Renderer::drawQuad(SDL_Texture* texture, Rect uv, Size quadSize, const Affine& world,
                        Color4B color, bool flipX, bool flipY, Blend mode) {
    if (!texture || color.a == 0) return;
    rawTexture_ = true;
    drawTextured(texture, uv, quadSize, world, color, flipX, flipY, mode, 0);
}

void Renderer::drawTextured(SDL_Texture* texture, Rect uv, Size quadSize, const Affine& world,
                            Color4B color, bool flipX, bool flipY, Blend mode, uint64_t picture) {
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
    // SDL's blit builds its scaled copy at the full destination size: a quad far larger than
    // any screen goes the triangle way (split, or not drawn) instead.
    const bool blit = fitsABlit(corners) && makeUpright(corners, tex);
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
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().blend != blend ||
        batches_.back().picture != picture) {
        if (!batches_.empty() && batches_.back().texture != texture) ++current_.textureSwitches;
        batches_.push_back({texture, blend, static_cast<int>(vertices_.size()), 0,
                            static_cast<int>(indices_.size()), 0, picture});
        ++current_.drawCalls;
    }
    ++current_.quads;
    const int base = batches_.back().vertexCount;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(SDL_Vertex{{corners[i].x, corners[i].y}, c, {uv[i].x, uv[i].y}});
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

SDL_Rect Renderer::drawnArea() const {
    const int x0 = static_cast<int>(std::lround(box_.origin.x));
    const int y0 = static_cast<int>(std::lround(box_.origin.y));
    const int x1 = static_cast<int>(std::lround(box_.origin.x + box_.size.width));
    const int y1 = static_cast<int>(std::lround(box_.origin.y + box_.size.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::submit() {
    if (cleared_) {
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderClear(renderer_);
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
    if (box_.bars) {
        const SDL_Rect area = drawnArea();
        SDL_RenderSetClipRect(renderer_, &area);
    }
    for (const Batch& b : batches_) {
        // Untextured geometry blends with the renderer's draw mode.
        if (!b.texture) SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(b.blend));
        // A texture's blend mode is read when its geometry is drawn; sprites share textures, so
        // an additive or opaque batch switches the mode for its own call only.
        const bool special = b.texture && b.blend != SDL_BLENDMODE_BLEND;
        if (special) SDL_SetTextureBlendMode(b.texture, static_cast<SDL_BlendMode>(b.blend));
        SDL_RenderGeometry(renderer_, b.texture, vertices_.data() + b.firstVertex, b.vertexCount,
                           indices_.data() + b.firstIndex, b.indexCount);
        if (special) {
            SDL_RenderFlush(renderer_);  // SDL batches too: draw before the mode changes back
            SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
        }
    }
    if (box_.bars) SDL_RenderSetClipRect(renderer_, nullptr);
    cleared_ = false;
    batches_.clear();
    vertices_.clear();
    indices_.clear();
}

bool Renderer::endFrame() {
    const bool send = !sameAsLast();
    // Keep this frame to compare the next one with; sending empties the lists.
    lastValid_ = cleared_ && !rawTexture_;
    lastClear_ = clear_;
    lastVertices_ = vertices_;
    lastBatches_ = batches_;
    if (send) {
        submit();
    } else {
        cleared_ = false;
        batches_.clear();
        vertices_.clear();
        indices_.clear();
    }
    current_.submitted = send;
    last_ = current_;
    current_ = {};
    return send;
}

namespace {

// Writes RGB rows as a PNG at a fast compression level: screenshots are many and short-lived,
// so speed matters more than the last few percent of size. Returns an error text, or empty.
std::string writeRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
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
