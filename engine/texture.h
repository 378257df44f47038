// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Pictures by name and the texture cache. Depends on files.h, SDL2, libpng and SDL_image.
// Pictures are rasterised at the content scale (2) and measured in design units here; each is
// kept at the size the window draws it (the cache's pixel scale, never above its file's size),
// in the renderer's pixel format. A missing picture becomes a visible placeholder, never an
// error. Pixels are decoded and scaled on first draw, or ahead on the cache's loader threads (a
// plain PNG row by row, never whole at its file's size); uploads to the renderer happen on the
// main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Files;
// What a cache shares with its textures: which renderer uploads are still alive, and which
// files were already reported as broken (texture.cpp).
struct TextureShared;
// A picture being decoded ahead on a loader thread (texture.cpp).
struct DecodeJob;
struct SteppedDecode;
class PictureLoader;

class Texture {
    friend class TextureCache;  // hands decodes ahead to its loader and uploads them

public:
    // `shared` comes from the cache that makes the texture; a texture made on its own gets its
    // own, and must then be destroyed before the renderer it was drawn with.
    Texture(std::string name, std::string path, Size pixelSize, float contentScale,
            bool placeholder, std::shared_ptr<TextureShared> shared = nullptr);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    // Size of the picture file in pixels.
    Size pixelSize() const { return pixelSize_; }
    // Size drawn on screen in design units (pixels / content scale).
    Size designSize() const { return {pixelSize_.width / scale_, pixelSize_.height / scale_}; }
    bool isPlaceholder() const { return placeholder_; }
    // True once decoded if no pixel is see-through: it may be drawn without blending.
    bool isOpaque() const { return opaque_; }
    // Once decoded: the one colour of a picture whose pixels are all alike (drawn as a fill).
    const std::optional<Color4B>& uniformColor() const { return uniform_; }
    // Names the current upload: another upload (even at a reused address) has another id.
    uint64_t uploadId() const { return uploadId_; }
    // The GPU texture for this renderer, decoded and uploaded on first use (blended, smoothly
    // scaled), at the cache's pixel scale. A file that cannot be decoded is logged once and
    // drawn as the placeholder; nullptr only if the renderer refuses the upload. Waits for a
    // decode still running ahead, unless an upload at an older scale can be drawn meanwhile.
    // Transient: do not keep past the frame.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);
    // Pixel size of the current upload (0 x 0 before the first).
    int uploadedWidth() const { return uploadedW_; }
    int uploadedHeight() const { return uploadedH_; }
    // Starts decoding on the loader now at the cache's pixel scale, unless already uploaded or
    // decoding at it.
    void decodeAhead(PictureLoader& loader);
    // True while a decode started ahead has finished and its upload is still to be done.
    bool decodedAhead() const;
    // True while the picture is decoded again at a new pixel scale behind its current upload.
    bool rescaling() const;
    // The uploaded pixels (32-bit, alpha in the fourth byte, straight), on a software renderer
    // only, where uploads are kept readable; nullptr elsewhere. Transient: valid until the
    // texture is uploaded again.
    const uint8_t* pixels(int& pitch) const;

private:
    std::string name_;
    std::string path_;
    Size pixelSize_;
    float scale_;
    bool placeholder_;
    bool failed_ = false;
    bool opaque_ = false;
    std::optional<Color4B> uniform_;
    SDL_Renderer* owner_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::shared_ptr<TextureShared> shared_;
    std::shared_ptr<DecodeJob> job_;          // a decode started ahead, until its upload
    std::shared_ptr<SteppedDecode> stepped_;  // a decode in place begun in an earlier frame
    uint64_t uploadedIn_ = 0;                 // the renderer generation texture_ belongs to
    float keptAt_ = 0;                        // the pixel scale texture_ was uploaded at
    int uploadedW_ = 0, uploadedH_ = 0;
    uint64_t uploadId_ = 0;
    const uint8_t* readable_ = nullptr;  // the software upload's own pixels
    int readablePitch_ = 0;

    bool ownerAlive() const;
    // Frees the current upload, if its renderer still lives, and forgets it.
    void dropUpload();
    size_t uploadedBytes() const;
    SDL_Surface* decode();
    SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* surface);
    // Decodes in place and uploads, a plain PNG kept at its file's size row by row until the
    // deadline (at least a few rows), going on where it stopped at the next call; anything else
    // at once. True once uploaded.
    bool decodeUntil(SDL_Renderer* renderer, std::chrono::steady_clock::time_point deadline);
};

using TexturePtr = std::shared_ptr<Texture>;

class TextureCache {
public:
    explicit TextureCache(const Files& files, float contentScale = 2.0f);
    ~TextureCache();
    // The picture with this relative name (looked up through the search paths). Never null: a
    // missing picture gives the magenta-checker placeholder and one warning naming the file.
    TexturePtr get(std::string_view name);
    // Forgets every texture; nodes that hold one keep it alive until they let go.
    void removeAll();
    // Forgets the textures no node holds any more.
    void removeUnused();
    // Call right before destroying the renderer the textures were drawn with: every texture of
    // this cache, held or forgotten, then leaves its GPU copy to SDL and uploads again when drawn.
    void forgetRenderer();
    size_t size() const { return cache_.size(); }
    float contentScale() const { return scale_; }

    // Pixel bytes this cache's pictures hold, forgotten ones still drawn included.
    struct Memory {
        size_t uploaded = 0;      // in the renderer's copies
        size_t uploads = 0;       // how many copies
        size_t decodedAhead = 0;  // decoded on the loader, waiting for their upload
        size_t letGo = 0;         // copies no texture holds, freed a few a frame
    };
    Memory memory() const;

    // Keeps pictures at this share of their file's pixels per side, in (0, 1]: the window's
    // pixels per design unit over the content scale, capped at 1. Pictures already uploaded at
    // another scale are prepared again: on the loader threads while the old upload is drawn
    // when decoding ahead, else when next drawn.
    void setPixelScale(float keep);
    float pixelScale() const;
    // The kept share for a frame of this many pixels per design unit (capped at 1).
    float pixelScaleFor(float pixelsPerDesignUnit) const;
    // On: every picture asked for from now on starts decoding at once on loader threads, so it
    // is ready before it is first drawn. Off (the default): pictures decode on first draw.
    void setDecodeAhead(bool on);
    // Uploads pictures decoded ahead until `budgetSeconds` have been spent (at least one when
    // any is ready); returns how many decoded ahead are still waiting or decoding.
    size_t uploadDecoded(SDL_Renderer* renderer, double budgetSeconds);
    // Without decoding ahead (a build with no threads): decodes and uploads pictures asked for
    // and not yet drawn, in the order asked, until `budgetSeconds` have been spent (at least one
    // when any waits), so that a scene's pictures are spread over the frames of its fade instead
    // of all paying on its first drawn frame. Returns how many still wait.
    size_t decodeInPlace(SDL_Renderer* renderer, double budgetSeconds);
    // Frees uploads no texture holds any more (their pictures let go of, or uploaded again)
    // until `budgetSeconds` have been spent, at least one when any waits, oldest first; returns
    // how many still wait.
    size_t freeLetGo(double budgetSeconds);

private:
    TexturePtr placeholder(std::string_view name);

    const Files& files_;
    float scale_;
    std::shared_ptr<TextureShared> shared_;
    std::unordered_map<std::string, TexturePtr> cache_;
    std::unordered_set<std::string> warned_;
    std::unique_ptr<PictureLoader> loader_;        // while decoding ahead
    std::vector<std::weak_ptr<Texture>> ahead_;    // decoding ahead, not yet uploaded
    std::vector<std::weak_ptr<Texture>> inPlace_;  // without a loader: asked for, not yet drawn
};

}  // namespace eng
