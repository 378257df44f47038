// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Draws node trees and plain quads on an SDL renderer with SDL_RenderGeometry, so any affine
// transform, opacity and tint are drawn exactly. On SDL's software renderer a quad that would be
// scaled or turned at every draw is drawn from a picture prepared at its shape instead, a quad
// turned too little to see is drawn upright, and a quad wholly under an opaque one drawn later
// is left out. A frame that differs from the one before in a few places is drawn again only in
// the rectangles around them (the output keeps the rest), and the copies and fills SDL would
// take as rectangles are drawn by our own pixel loops (blit.h), as SDL draws them but faster (a
// picture shown at another size is scaled by SDL's own scaler first). Depends on SDL2, node.h,
// texture.h and blit.h. It does not own the SDL renderer, present frames, or cull anything off
// screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"
#include "node.h"
#include "texture.h"
#include "window.h"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace eng {

class PreparedPictures;

// Sets the SDL hints our drawing relies on (render batching). Call before SDL_CreateRenderer.
void configureRenderHints();

// Makes the renderer for a window: the one BM_RENDERER names ("software", "opengl", ...) if
// set; else the GPU's, unless its OpenGL is itself drawn in software, where SDL's software
// renderer on the window's framebuffer costs less. nullptr if none can be made.
SDL_Renderer* createWindowRenderer(SDL_Window* window);

// How a textured quad mixes with what is under it: normal alpha, added light (glows, sparks), or
// covering it (a picture without see-through pixels, drawn fully opaque: no blending needed).
enum class Blend { Normal, Additive, Opaque };

class Renderer {
public:
    struct FrameStats {
        int drawCalls = 0;          // SDL_RenderGeometry calls
        int textureSwitches = 0;    // texture changes between consecutive quads
        int quads = 0;              // quads asked for, fills included
        int hidden = 0;             // of them, left out: wholly under an opaque quad drawn later
        int prepared = 0;           // of them, drawn from a picture prepared at their shape
        size_t preparedPixels = 0;  // pixels of the pictures prepared for this frame
        bool submitted = false;     // false: the same as the frame before, left as it was
        bool cleared = false;       // the output cleared first: no opaque quad covered it all
        int direct = 0;             // quad draws done by our own loops, not SDL's
        int scaled = 0;             // of them, of pictures SDL scaled for them first
        int redrawnRects = 0;       // 0: drawn whole; else the rectangles drawn again
        size_t redrawnPixels = 0;   // their pixels (all the output's when drawn whole)
    };

    // Draws on `renderer`, which must outlive this object (not owned).
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }

    // Maps the design area onto the output with its proportions kept, centred (design origin
    // bottom left, y up; pixel origin top left); an output of another shape gets bars of the
    // band colour on two sides, and nothing is drawn over them.
    void setView(Size framePixels, Size designSize);
    Size framePixels() const { return frame_; }
    Size designSize() const { return design_; }
    // Where the design area is drawn in the output, and at how many pixels per design unit.
    const Letterbox& letterbox() const { return box_; }
    // The colour of the letterbox bars: a soft band that does not pull the eye from the game.
    static constexpr Color4B kBand{0x3a, 0x31, 0x44, 255};

    // Starts a new frame cleared to this colour. What is drawn until endFrame is kept and sent
    // to SDL there, unless it is exactly the frame before.
    void beginFrame(Color4B clear);
    // Draws the visible nodes of this tree: by global z, then tree order (local z, arrival).
    // The root is placed by its parent's transform and colour, if it has a parent.
    void drawTree(Node& root);
    // Draws the `uv` part of a texture (normalised, origin at the picture's bottom left, y up)
    // on the node-space quad (0, 0)-(quadSize), mapped to design space by `world`. Colour is
    // tint (rgb) and opacity (a), straight alpha. Flips mirror the picture inside the quad.
    // A normal quad of an opaque picture at full opacity is drawn without blending.
    void drawQuad(const TexturePtr& texture, Rect uv, Size quadSize, const Affine& world,
                  Color4B color, bool flipX = false, bool flipY = false,
                  Blend blend = Blend::Normal);
    // The same for an SDL texture uploaded to this renderer.
    void drawQuad(SDL_Texture* texture, Rect uv, Size quadSize, const Affine& world, Color4B color,
                  bool flipX = false, bool flipY = false, Blend blend = Blend::Normal);
    // Fills a design-space rectangle with a blended colour.
    void fillRect(Rect design, Color4B color);
    // Sends the frame to SDL, unless nothing changed since the frame before (then the output
    // still holds it), and closes its statistics. True if sent: the caller presents then.
    bool endFrame();
    // The next frame is sent whatever it holds, and drawn whole (the output was lost, a picture
    // changed).
    void invalidate() { lastValid_ = false; }
    // Where the last frame sent was drawn, in output pixels: empty when it was drawn whole, else
    // the rectangles drawn again over the frame before (the rest of the output holds it still).
    // Only SDL's software renderer keeps its output between frames: any other draws whole.
    const std::vector<SDL_Rect>& redrawn() const { return redrawn_; }
    // Off: every frame sent is drawn whole (to compare with).
    void setPartialRedraw(bool on) { partialRedraw_ = on; }
    // The surface a software renderer made for a surface draws on (not owned): copies and
    // fills then go straight onto it. A window's is found by itself.
    void setOutputSurface(SDL_Surface* surface) { output_ = surface; }
    // A quad of a frame sent, as frames are compared.
    struct QuadRef {
        SDL_Texture* texture;
        int blend;
        uint64_t picture;
        const SDL_Vertex* v;  // four
    };

    // Statistics of the last frame closed by endFrame.
    FrameStats lastFrame() const { return last_; }

    // One quad as sent to SDL: its texture (nullptr: a fill), SDL blend mode and four corners
    // (output pixels, with colour and uv), in drawing order.
    struct SentQuad {
        SDL_Texture* texture;
        int blend;
        SDL_Vertex const* vertices;  // four, transient: valid until the next frame begins
    };
    // The quads of the last frame closed by endFrame, hidden ones left out.
    std::vector<SentQuad> lastQuads() const;

    // Bytes the prepared pictures may hold (32 MB unless set); the least recently drawn go first
    // past it, but never those drawn in this frame or the last, which may hold up to four times
    // the budget.
    void setPreparedBudget(size_t bytes);
    size_t preparedBytes() const;

    // Writes the current target's pixels (everything drawn so far) as a PNG, replacing `path`
    // atomically: the whole output, or with `gameOnly` the design area alone (no bars).
    // False, with one "CAPTURE:" log line, if reading or writing fails.
    bool savePng(const std::string& path, bool gameOnly = false);

private:
    // One run of quads with one texture and blend mode: one SDL call.
    struct Batch {
        SDL_Texture* texture;
        int blend;
        int firstVertex;
        int vertexCount;
        int firstIndex;
        int indexCount;    // indices count from the batch's first vertex
        uint64_t picture;  // the texture's upload, so a new picture at a reused address differs
        bool operator==(const Batch&) const = default;
    };

    // One quad of the frame being drawn, kept until the frame is sent so that quads hidden
    // under a later opaque one can be left out.
    struct Quad {
        SDL_Texture* texture;
        int blend;
        uint64_t picture;
        Color4B color;
        Vec2 corners[4];
        Vec2 uv[4];
        bool covers;  // an opaque upright rectangle: what lies wholly under it is not seen
    };

    void submit();
    // Fills redrawn_ with the rectangles that differ between the last frame sent and this one;
    // false if it is better drawn whole.
    bool findRedrawn();
    void submitRedrawn();
    // Draws a batch's quads (six indices each) within the clip, in order: straight onto the
    // output each copy or fill our own loops draw as SDL would, the others through SDL.
    void drawBatch(const Batch& b, const int* indices, int count, const SDL_Rect& clip);
    // The `texels` of a picture scaled to toW x toH into scaled_, as SDL scales it before
    // copying; false if SDL could not.
    bool scaledCopy(const uint8_t* pixels, int pitch, int w, int h, uint32_t format,
                    const SDL_Rect& texels, int toW, int toH);
    // The output our own loops draw on, or nullptr where SDL draws everything.
    SDL_Surface* directOutput() const;
    void flushQuads();
    void send(const Quad& q);  // appends to the batches
    void push(SDL_Texture* texture, int blend, const Vec2 (&corners)[4], const Vec2 (&uv)[4],
              Color4B color, uint64_t picture);
    void drawTextured(SDL_Texture* texture, const Texture* source, Rect uv, Size quadSize,
                      const Affine& world, Color4B color, bool flipX, bool flipY, Blend blend);
    bool sameAsLast() const;
    // The design area's pixels in the output, rounded to whole pixels.
    SDL_Rect drawnArea() const;
    // What quads may draw on: the design area between bars, else the whole output.
    SDL_Rect gameArea() const;

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software rasteriser (headless): big triangles are split
    Size frame_{640, 960};
    Size design_{640, 960};
    Affine view_;  // design -> output pixels
    Letterbox box_;

    // The frame being drawn, and the one sent before it (to see whether anything changed).
    Color4B clear_{0, 0, 0, 255};
    bool cleared_ = false;     // beginFrame asked for a clear
    bool coversArea_ = false;  // an opaque quad to be sent covers the whole design area
    std::vector<Quad> quads_;
    std::vector<char> hidden_;  // per quad, while flushing
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    bool rawTexture_ = false;  // a quad of a bare SDL texture, whose pixels cannot be compared
    Color4B lastClear_{};
    std::vector<SDL_Vertex> lastVertices_;
    std::vector<Batch> lastBatches_;
    bool lastValid_ = false;
    SDL_Surface* output_ = nullptr;  // what the renderer draws on, when known (not owned)
    std::vector<QuadRef> quadsBefore_, quadsNow_;  // kept for their room
    bool partialRedraw_ = true;
    std::vector<SDL_Rect> redrawn_;  // of the frame being sent; empty: whole
    std::vector<int> batchIndices_;  // a batch's quads inside one of them, while sending
    std::vector<uint32_t> scaled_;   // a picture scaled for one copy, kept for its room
    int framesUnscaled_ = 0;         // frames since one drew a scaled copy
    std::vector<DrawItem> items_;    // reused between frames
    std::unique_ptr<PreparedPictures> prepared_;  // software renderer only

    FrameStats current_;
    FrameStats last_;
};

}  // namespace eng
