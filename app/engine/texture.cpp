/*
 * Hands out pictures by name and keeps their GPU copies in step with the life of the renderer.
 * Asking the cache for a picture reads just the PNG header for its size; the pixels are decoded
 * and uploaded when it is first drawn. The cache and its textures share one generation counter,
 * and raising it disowns all their uploads at once. A disowned texture drops its old pointer
 * without destroying it and uploads again at the next draw.
 */
#include "texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_set>

#include "files.h"
#include "log.h"

namespace eng {

// Held by shared pointer from the cache and from each of its textures, so a texture that outlives
// the cache can still check its generation. Broken files are kept by path, so a new Texture for
// the same file goes straight to the checker.
struct TextureShared {
    // A texture uploaded in an older generation belongs to a renderer that is gone (SDL freed
    // the texture with it), so it must not be touched again.
    uint64_t generation = 1;
    // Files that did not decode, so a reloaded texture does not warn again.
    std::unordered_set<std::string> undecodable;
};

namespace {

constexpr float kPlaceholderDesignSide = 64;  // design units
constexpr int kCheckerSquares = 8;            // squares along each side

// Width and height from the PNG signature and IHDR chunk; nothing if the file is no PNG.
std::optional<Size> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type at 12,
    // then the width at 16 and the height at 20. A shorter file fails the read.
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), h.begin())) return std::nullopt;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t at) {
        // PNG stores numbers high byte first: 00 00 02 80 gives 640. Widening before the shift
        // keeps a high byte of 0x80 or more out of an int's sign bit.
        return (uint32_t{h[at]} << 24) | (uint32_t{h[at + 1]} << 16) | (uint32_t{h[at + 2]} << 8) |
               uint32_t{h[at + 3]};
    };
    const uint32_t w = be32(16), ht = be32(20);
    // The format caps sides at 2^31 - 1; anything past a sane picture is a broken header.
    if (w == 0 || ht == 0 || w > 65535 || ht > 65535) return std::nullopt;
    return Size{static_cast<float>(w), static_cast<float>(ht)};
}

// The magenta and black checker drawn for a missing or broken picture.
SDL_Surface* makeChecker(int side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    // A side of 128 gives squares of 16 pixels. The lower bound of 1 matters for sides under 8,
    // where a step of 0 would never end the loops.
    const int square = std::max(1, side / kCheckerSquares);
    for (int y = 0; y < side; y += square) {
        for (int x = 0; x < side; x += square) {
            SDL_Rect r{x, y, square, square};
            SDL_FillRect(s, &r, ((x / square + y / square) % 2) ? black : magenta);
        }
    }
    return s;
}

}  // namespace

Texture::Texture(std::string name, std::string path, Size pixelSize, float contentScale,
                 bool placeholder, std::shared_ptr<TextureShared> shared)
    : name_(std::move(name)),
      path_(std::move(path)),
      pixelSize_(pixelSize),
      scale_(contentScale),
      placeholder_(placeholder),
      shared_(shared ? std::move(shared) : std::make_shared<TextureShared>()) {
    assert(scale_ > 0);
}

Texture::~Texture() {
    // Once the generation has moved on, SDL has freed the texture along with its renderer, and
    // destroying it here would free it twice.
    if (texture_ && ownerAlive()) SDL_DestroyTexture(texture_);
}

bool Texture::ownerAlive() const {
    // An upload made in generation 1 stops counting as alive when the counter reaches 2.
    return owner_ && uploadedIn_ == shared_->generation;
}

SDL_Surface* Texture::decode() {
    // The file is skipped for a texture born as a placeholder, for one that failed before, and for
    // a path that failed in another Texture.
    if (!placeholder_ && !failed_ && !shared_->undecodable.contains(path_)) {
        if (SDL_Surface* s = IMG_Load(path_.c_str())) return s;
        logLine("TEXTURE: cannot decode picture '" + path_ + "' (" + SDL_GetError() + ")");
        shared_->undecodable.insert(path_);
    }
    if (!placeholder_) {
        // From here on the texture reports itself as a placeholder, but it keeps the size read
        // from the header, so its design size does not change.
        failed_ = true;
        placeholder_ = true;
    }
    return makeChecker(static_cast<int>(kPlaceholderDesignSide * scale_));
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    assert(renderer);
    const bool alive = ownerAlive();
    if (texture_ && alive && owner_ == renderer) return texture_;
    // Moving to another renderer: free the old copy while its renderer still exists.
    if (texture_ && alive) SDL_DestroyTexture(texture_);
    // Cleared before decoding, so a failure below leaves no stale pointer and the next call tries
    // again.
    texture_ = nullptr;
    owner_ = nullptr;

    SDL_Surface* surface = decode();
    if (!surface) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(renderer, surface);
    // The upload copied the pixels, so the surface is no longer needed, whether or not the upload
    // worked.
    SDL_FreeSurface(surface);
    if (!texture_) {
        logLine("TEXTURE: cannot upload picture '" + name_ + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    // Set only after a successful upload; these two values are what ownerAlive judges by.
    owner_ = renderer;
    uploadedIn_ = shared_->generation;
    return texture_;
}

TextureCache::TextureCache(const Files& files, float contentScale)
    : files_(files), scale_(contentScale), shared_(std::make_shared<TextureShared>()) {
    assert(scale_ > 0);
}

TexturePtr TextureCache::placeholder(std::string_view name) {
    // In pixels: 64 units at scale 2 make 128, which designSize turns back into 64.
    const float side = kPlaceholderDesignSide * scale_;
    return std::make_shared<Texture>(std::string(name), std::string(), Size{side, side}, scale_,
                                     true, shared_);
}

TexturePtr TextureCache::get(std::string_view name) {
    std::string key(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    auto warnOnce = [&](const std::string& line) {
        // The set of warned names is not emptied with the cache, so a picture fetched again after
        // removeAll stays quiet.
        if (warned_.insert(key).second) logLine(line);
    };
    TexturePtr texture;
    if (auto path = files_.fullPath(name)) {
        if (auto size = pngSize(*path)) {
            texture = std::make_shared<Texture>(key, *path, *size, scale_, false, shared_);
        } else {
            warnOnce("TEXTURE: cannot read picture '" + *path + "' (not a PNG)");
            texture = placeholder(name);
        }
    } else {
        warnOnce("TEXTURE: missing picture '" + key + "'");
        texture = placeholder(name);
    }
    // Placeholders are cached too, so a file that appears later is not noticed until its entry is
    // removed.
    cache_.emplace(std::move(key), texture);
    return texture;
}

void TextureCache::removeAll() {
    cache_.clear();
}

void TextureCache::removeUnused() {
    // A count of 1 means the cache's own pointer is the last one, so erasing the entry destroys
    // the texture.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void TextureCache::forgetRenderer() {
    // Textures the cache no longer lists see the change too, since they hold the same shared
    // counter.
    ++shared_->generation;
}

}  // namespace eng
