#include "texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

#include "files.h"
#include "log.h"

namespace eng {

struct TextureShared {
    // A texture uploaded in an older generation belongs to a renderer that is gone (SDL freed
    // the texture with it), so it must not be touched again.
    uint64_t generation = 1;
    // Files that did not decode, so a reloaded texture does not warn again.
    std::unordered_set<std::string> undecodable;
    int reduction = 1;  // pictures are kept at 1 / reduction of their file's pixels per side
    uint64_t uploads = 0;
};

namespace {

// A decoded picture: RGBA32 pixels at the asked reduction, or why it failed.
struct Decoded {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    std::optional<Color4B> uniform;  // every pixel this colour
    std::string error;  // empty when decoded
};

// Halves a RGBA32 surface with a 2 x 2 box, weighting colour by alpha so that see-through
// neighbours do not darken edges. Odd sides keep their last row or column.
SDL_Surface* halve(SDL_Surface* src) {
    const int w = (src->w + 1) / 2, h = (src->h + 1) / 2;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!dst) return nullptr;
    for (int y = 0; y < h; ++y) {
        const auto* row0 = static_cast<const uint8_t*>(src->pixels) + (2 * y) * src->pitch;
        const auto* row1 = 2 * y + 1 < src->h ? row0 + src->pitch : row0;
        auto* out = static_cast<uint8_t*>(dst->pixels) + y * dst->pitch;
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x * 4, x1 = (2 * x + 1 < src->w ? 2 * x + 1 : 2 * x) * 4;
            const uint8_t* p[4] = {row0 + x0, row0 + x1, row1 + x0, row1 + x1};
            unsigned a = 0, r = 0, g = 0, b = 0;
            for (const uint8_t* q : p) {
                a += q[3];
                r += q[0] * q[3];
                g += q[1] * q[3];
                b += q[2] * q[3];
            }
            uint8_t* o = out + x * 4;
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            o[0] = static_cast<uint8_t>((r + a / 2) / a);
            o[1] = static_cast<uint8_t>((g + a / 2) / a);
            o[2] = static_cast<uint8_t>((b + a / 2) / a);
            o[3] = static_cast<uint8_t>((a + 2) / 4);
        }
    }
    return dst;
}

// Reads, converts and reduces one picture file. Safe on any thread: it touches nothing shared.
Decoded decodeFile(const std::string& path, int reduction) {
    Decoded d;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        d.error = SDL_GetError();
        return d;
    }
    SDL_Surface* s = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!s) {
            d.error = SDL_GetError();
            return d;
        }
    }
    if (reduction == 2 && (s->w > 1 || s->h > 1)) {
        SDL_Surface* half = halve(s);
        SDL_FreeSurface(s);
        if (!half) {
            d.error = "no memory to reduce it";
            return d;
        }
        s = half;
    }
    d.opaque = true;
    bool uniform = true;
    const auto* first = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h && (d.opaque || uniform); ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] != 255) d.opaque = false;
            if (uniform && std::memcmp(row + 4 * x, first, 4) != 0) uniform = false;
            if (!d.opaque && !uniform) break;
        }
    }
    if (uniform) d.uniform = Color4B{first[0], first[1], first[2], first[3]};
    d.surface = s;
    return d;
}

}  // namespace

struct DecodeJob {
    DecodeJob(std::string p, int r) : path(std::move(p)), reduction(r) {}
    ~DecodeJob() {
        if (result.surface) SDL_FreeSurface(result.surface);
    }
    const std::string path;
    const int reduction;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;  // guarded by mutex; result is written before it is set
    Decoded result;
};

// Worker threads that decode pictures in the order asked; a job nobody holds any more is
// skipped. They touch no engine state and never call the renderer.
class PictureLoader {
public:
    explicit PictureLoader(int threads) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }
    ~PictureLoader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
        // Jobs never started finish empty: their textures decode on first draw instead.
        for (auto& job : queue_) {
            std::lock_guard lock(job->mutex);
            job->done = true;
        }
    }
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void add(std::shared_ptr<DecodeJob> job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<DecodeJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job.use_count() == 1) continue;  // its texture is gone
            Decoded d = decodeFile(job->path, job->reduction);
            {
                std::lock_guard lock(job->mutex);
                job->result = std::move(d);
                job->done = true;
            }
            job->finished.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<DecodeJob>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

namespace {

constexpr float kPlaceholderDesignSide = 64;  // design units
constexpr int kCheckerSquares = 8;            // squares along each side

// Width and height from the PNG signature and IHDR chunk; nothing if the file is no PNG.
std::optional<Size> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), h.begin())) return std::nullopt;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t at) {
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
    if (texture_ && ownerAlive()) SDL_DestroyTexture(texture_);
}

bool Texture::ownerAlive() const {
    return owner_ && uploadedIn_ == shared_->generation;
}

SDL_Surface* Texture::decode() {
    const int reduction = shared_->reduction;
    Decoded d;
    if (job_ && job_->reduction == reduction) {
        std::unique_lock lock(job_->mutex);
        job_->finished.wait(lock, [this] { return job_->done; });
        d = std::exchange(job_->result, Decoded{});
    }
    const bool tried = d.surface || !d.error.empty();
    if (!tried && !placeholder_ && !failed_ && !shared_->undecodable.contains(path_))
        d = decodeFile(path_, reduction);
    job_.reset();
    if (d.surface) {
        opaque_ = d.opaque;
        uniform_ = d.uniform;
        return d.surface;
    }
    if (!placeholder_ && !failed_ && !shared_->undecodable.contains(path_)) {
        logLine("TEXTURE: cannot decode picture '" + path_ + "' (" + d.error + ")");
        shared_->undecodable.insert(path_);
    }
    if (!placeholder_) {
        failed_ = true;
        placeholder_ = true;
    }
    opaque_ = true;
    uniform_.reset();
    return makeChecker(static_cast<int>(kPlaceholderDesignSide * scale_) / reduction);
}

void Texture::decodeAhead(PictureLoader& loader) {
    if (placeholder_ || failed_ || job_ || (texture_ && ownerAlive())) return;
    job_ = std::make_shared<DecodeJob>(path_, shared_->reduction);
    loader.add(job_);
}

bool Texture::decodedAhead() const {
    if (!job_) return false;
    std::lock_guard lock(job_->mutex);
    return job_->done;
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    assert(renderer);
    const bool alive = ownerAlive();
    if (texture_ && alive && owner_ == renderer && reducedBy_ == shared_->reduction) return texture_;
    // Moving to another renderer: free the old copy while its renderer still exists.
    if (texture_ && alive) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_ = nullptr;

    reducedBy_ = shared_->reduction;
    SDL_Surface* surface = decode();
    if (!surface) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture_) {
        logLine("TEXTURE: cannot upload picture '" + name_ + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    owner_ = renderer;
    uploadedIn_ = shared_->generation;
    uploadId_ = ++shared_->uploads;
    return texture_;
}

TextureCache::TextureCache(const Files& files, float contentScale)
    : files_(files), scale_(contentScale), shared_(std::make_shared<TextureShared>()) {
    assert(scale_ > 0);
}

TextureCache::~TextureCache() = default;

void TextureCache::setReduction(int n) {
    assert(n == 1 || n == 2);
    shared_->reduction = n;
}

int TextureCache::reduction() const { return shared_->reduction; }

void TextureCache::setDecodeAhead(bool on) {
    if (on == static_cast<bool>(loader_)) return;
    if (!on) {
        loader_.reset();  // joins; jobs never started finish empty and decode on first draw
        ahead_.clear();
        return;
    }
    // Two threads at most: the machine also runs the game and its drawing.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    loader_ = std::make_unique<PictureLoader>(static_cast<int>(std::min(2u, cores - 1)));
}

size_t TextureCache::uploadDecoded(SDL_Renderer* renderer, double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool uploaded = false;
    size_t waiting = 0;
    std::erase_if(ahead_, [&](const std::weak_ptr<Texture>& weak) {
        const TexturePtr t = weak.lock();
        if (!t || !t->job_) return true;  // gone, or already drawn
        if (!t->decodedAhead()) {
            ++waiting;
            return false;
        }
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (uploaded && spent >= budgetSeconds) {
            ++waiting;
            return false;
        }
        t->sdlTexture(renderer);
        uploaded = true;
        return true;
    });
    return waiting;
}

TexturePtr TextureCache::placeholder(std::string_view name) {
    const float side = kPlaceholderDesignSide * scale_;
    return std::make_shared<Texture>(std::string(name), std::string(), Size{side, side}, scale_,
                                     true, shared_);
}

TexturePtr TextureCache::get(std::string_view name) {
    std::string key(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    auto warnOnce = [&](const std::string& line) {
        if (warned_.insert(key).second) logLine(line);
    };
    TexturePtr texture;
    if (auto path = files_.fullPath(name)) {
        if (auto size = pngSize(*path)) {
            texture = std::make_shared<Texture>(key, *path, *size, scale_, false, shared_);
            if (loader_) {
                texture->decodeAhead(*loader_);
                ahead_.push_back(texture);
            }
        } else {
            warnOnce("TEXTURE: cannot read picture '" + *path + "' (not a PNG)");
            texture = placeholder(name);
        }
    } else {
        warnOnce("TEXTURE: missing picture '" + key + "'");
        texture = placeholder(name);
    }
    cache_.emplace(std::move(key), texture);
    return texture;
}

void TextureCache::removeAll() {
    cache_.clear();
}

void TextureCache::removeUnused() {
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void TextureCache::forgetRenderer() {
    ++shared_->generation;
}

}  // namespace eng
