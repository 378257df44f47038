// Pictures by name and the texture cache. Depends on files.h and SDL2 (SDL_image for decoding).
// Pictures are rasterised at the content scale (2) and measured in design units here; a missing
// picture becomes a visible placeholder, never an error. Pixels are decoded on first draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "geometry.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Files;
// What a cache shares with its textures: which renderer uploads are still alive, and which
// files were already reported as broken (texture.cpp).
struct TextureShared;

class Texture {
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
    // The GPU texture for this renderer, decoded and uploaded on first use (blended, smoothly
    // scaled). A file that cannot be decoded is logged once and drawn as the placeholder;
    // nullptr only if the renderer refuses the upload. Transient: do not keep past the frame.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);

private:
    std::string name_;
    std::string path_;
    Size pixelSize_;
    float scale_;
    bool placeholder_;
    bool failed_ = false;
    SDL_Renderer* owner_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::shared_ptr<TextureShared> shared_;
    uint64_t uploadedIn_ = 0;  // the renderer generation texture_ belongs to

    bool ownerAlive() const;
    SDL_Surface* decode();
};

using TexturePtr = std::shared_ptr<Texture>;

class TextureCache {
public:
    explicit TextureCache(const Files& files, float contentScale = 2.0f);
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

private:
    TexturePtr placeholder(std::string_view name);

    const Files& files_;
    float scale_;
    std::shared_ptr<TextureShared> shared_;
    std::unordered_map<std::string, TexturePtr> cache_;
    std::unordered_set<std::string> warned_;
};

}  // namespace eng
