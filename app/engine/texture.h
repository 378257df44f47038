// Pictures by name and the texture cache. Depends on files.h and SDL2 (SDL_image for decoding).
// Pictures are rasterised at the content scale (2) and measured in design units here; a missing
// picture becomes a visible placeholder, never an error. Pixels are decoded on first draw.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Files;

class Texture {
public:
    Texture(std::string name, std::string path, Size pixelSize, float contentScale,
            bool placeholder);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& name() const { return name_; }
    // Size of the picture file in pixels.
    Size pixelSize() const { return pixelSize_; }
    // Size drawn on screen in design units (pixels / content scale).
    Size designSize() const { return {pixelSize_.width / scale_, pixelSize_.height / scale_}; }
    bool isPlaceholder() const { return placeholder_; }
    // The GPU texture for this renderer, decoded and uploaded on first use; nullptr if the
    // file cannot be decoded (logged once). Transient: do not keep past the frame.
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
    size_t size() const { return cache_.size(); }
    float contentScale() const { return scale_; }

private:
    const Files& files_;
    float scale_;
    std::unordered_map<std::string, TexturePtr> cache_;
    std::unordered_set<std::string> warned_;
};

}  // namespace eng
