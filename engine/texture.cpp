// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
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
    float keep = 1;  // pictures are kept at this share of their file's pixels per side
    uint64_t uploads = 0;
};

namespace {

// Pictures are kept as 32-bit pixels with alpha in the fourth byte in memory order (the renderer's
// own ARGB8888 on the usual little-endian machine), so the pixel loops below read one layout.
constexpr Uint32 kKeptFormat = SDL_PIXELFORMAT_BGRA32;

// A decoded picture: pixels in the kept format at the asked scale, or why it failed.
struct Decoded {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    std::optional<Color4B> uniform;  // every pixel this colour
    std::string error;               // empty when decoded
};

// Halves a surface of the kept format with a 2 x 2 box, weighting colour by alpha so that
// see-through neighbours do not darken edges. Odd sides keep their last row or column.
SDL_Surface* halve(SDL_Surface* src) {
    const int w = (src->w + 1) / 2, h = (src->h + 1) / 2;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kKeptFormat);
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

// Which source pixels (and how much of the first and last) make one pixel of a shrunk side.
struct Span {
    int first, last;
    float firstWeight, lastWeight;  // middle pixels weigh 1
};

std::vector<Span> spansFor(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = std::min<double>(from, (i + 1) * step);
        Span& s = spans[i];
        s.first = std::min(from - 1, static_cast<int>(a));
        s.last = std::clamp(static_cast<int>(std::ceil(b)) - 1, s.first, from - 1);
        if (s.first == s.last) {
            s.firstWeight = s.lastWeight = static_cast<float>(b - a);
        } else {
            s.firstWeight = static_cast<float>(s.first + 1 - a);
            s.lastWeight = static_cast<float>(b - s.last);
        }
    }
    return spans;
}

// Shrinks a surface of the kept format to w x h, each pixel the average of the area it covers,
// colour weighted by alpha as in halve(). One row of sums at a time: no second picture in memory.
SDL_Surface* shrink(SDL_Surface* src, int w, int h) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kKeptFormat);
    if (!dst) return nullptr;
    const std::vector<Span> columns = spansFor(src->w, w), rows = spansFor(src->h, h);
    const float area = static_cast<float>((double(src->w) / w) * (double(src->h) / h));
    std::vector<float> sums(static_cast<size_t>(src->w) * 4);  // premultiplied colour, alpha
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const Span& r = rows[y];
        for (int sy = r.first; sy <= r.last; ++sy) {
            const float k = sy == r.first ? r.firstWeight : sy == r.last ? r.lastWeight : 1.0f;
            const auto* in = static_cast<const uint8_t*>(src->pixels) + sy * src->pitch;
            for (int x = 0; x < src->w; ++x) {
                const float a = k * in[4 * x + 3];
                float* o = &sums[4 * static_cast<size_t>(x)];
                o[0] += a * in[4 * x];
                o[1] += a * in[4 * x + 1];
                o[2] += a * in[4 * x + 2];
                o[3] += a;
            }
        }
        auto* out = static_cast<uint8_t*>(dst->pixels) + y * dst->pitch;
        for (int x = 0; x < w; ++x) {
            const Span& c = columns[x];
            float px[4] = {0, 0, 0, 0};
            for (int sx = c.first; sx <= c.last; ++sx) {
                const float k = sx == c.first ? c.firstWeight : sx == c.last ? c.lastWeight : 1.0f;
                for (int i = 0; i < 4; ++i) px[i] += k * sums[4 * static_cast<size_t>(sx) + i];
            }
            uint8_t* o = out + 4 * x;
            const float alpha = px[3] / area;
            if (px[3] <= 0 || alpha < 0.5f) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            for (int i = 0; i < 3; ++i)
                o[i] = static_cast<uint8_t>(std::min(255.0f, px[i] / px[3] + 0.5f));
            o[3] = static_cast<uint8_t>(std::min(255.0f, alpha + 0.5f));
        }
    }
    return dst;
}

// The side of a picture kept at this share of its file's side: rounded, never below 1.
int keptSide(int side, float keep) {
    return std::max(1, static_cast<int>(std::lround(side * double(keep))));
}

// Reads, converts and scales one picture file. Safe on any thread: it touches nothing shared.
Decoded decodeFile(const std::string& path, float keep) {
    Decoded d;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        d.error = SDL_GetError();
        return d;
    }
    SDL_Surface* s = loaded;
    const int w = keptSide(loaded->w, keep), h = keptSide(loaded->h, keep);
    const bool shrinks = w < loaded->w || h < loaded->h;
    // A picture decoded with red first and shrunk is read as it is and its small copy turned
    // into our order after: no second full-size copy just to swap two channels.
    const bool redFirst = shrinks && loaded->format->format == SDL_PIXELFORMAT_RGBA32;
    if (loaded->format->format != kKeptFormat && !redFirst) {
        s = SDL_ConvertSurfaceFormat(loaded, kKeptFormat, 0);
        SDL_FreeSurface(loaded);
        if (!s) {
            d.error = SDL_GetError();
            return d;
        }
    }
    if (shrinks) {
        // An exact half (the usual case headless) takes the 2 x 2 box; any other share the area
        // average, which gives the same pixels there.
        const bool half = keep == 0.5f && w == (s->w + 1) / 2 && h == (s->h + 1) / 2;
        SDL_Surface* small = half ? halve(s) : shrink(s, w, h);
        SDL_FreeSurface(s);
        if (!small) {
            d.error = "no memory to scale it";
            return d;
        }
        s = small;
        if (redFirst) {
            for (int y = 0; y < s->h; ++y) {
                auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < s->w; ++x) std::swap(row[4 * x], row[4 * x + 2]);
            }
        }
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
    if (uniform) d.uniform = Color4B{first[2], first[1], first[0], first[3]};
    d.surface = s;
    return d;
}

}  // namespace

struct DecodeJob {
    DecodeJob(std::string p, float k) : path(std::move(p)), keep(k) {}
    ~DecodeJob() {
        if (result.surface) SDL_FreeSurface(result.surface);
    }
    const std::string path;
    const float keep;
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
            Decoded d = decodeFile(job->path, job->keep);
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
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, kKeptFormat);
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
    const float keep = shared_->keep;
    Decoded d;
    if (job_ && job_->keep == keep) {
        std::unique_lock lock(job_->mutex);
        job_->finished.wait(lock, [this] { return job_->done; });
        d = std::exchange(job_->result, Decoded{});
    }
    const bool tried = d.surface || !d.error.empty();
    if (!tried && !placeholder_ && !failed_ && !shared_->undecodable.contains(path_))
        d = decodeFile(path_, keep);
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
    return makeChecker(keptSide(static_cast<int>(kPlaceholderDesignSide * scale_), keep));
}

void Texture::decodeAhead(PictureLoader& loader) {
    if (placeholder_ || failed_) return;
    const float keep = shared_->keep;
    if (job_ && job_->keep == keep) return;
    if (texture_ && ownerAlive() && keptAt_ == keep) return;
    job_ = std::make_shared<DecodeJob>(path_, keep);  // a job at an older scale is dropped
    loader.add(job_);
}

bool Texture::decodedAhead() const {
    if (!job_) return false;
    std::lock_guard lock(job_->mutex);
    return job_->done;
}

bool Texture::rescaling() const {
    return job_ && texture_ && ownerAlive() && keptAt_ != job_->keep;
}

const uint8_t* Texture::pixels(int& pitch) const {
    if (!readable_ || !ownerAlive()) return nullptr;
    pitch = readablePitch_;
    return readable_;
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    assert(renderer);
    const bool alive = ownerAlive();
    if (texture_ && alive && owner_ == renderer) {
        if (keptAt_ == shared_->keep) return texture_;
        // Prepared again at the new scale on the loader: this one is drawn until it is ready.
        if (job_ && job_->keep == shared_->keep) return texture_;
    }
    return upload(renderer, nullptr);
}

SDL_Texture* Texture::upload(SDL_Renderer* renderer, SDL_Surface* surface) {
    // Moving to another renderer, or to another scale: free the old copy while its renderer
    // still exists.
    if (texture_ && ownerAlive()) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_ = nullptr;
    readable_ = nullptr;
    uploadedW_ = uploadedH_ = 0;

    keptAt_ = shared_->keep;
    if (!surface) surface = decode();
    if (!surface) return nullptr;
    // In the renderer's own format when it takes ours (SDL then copies rows as they are); a
    // software renderer gets a streaming texture, whose pixels it keeps readable for turning.
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer, &info) == 0;
    const bool software = known && (info.flags & SDL_RENDERER_SOFTWARE);
    Uint32 format = kKeptFormat;
    if (known && info.num_texture_formats > 0 &&
        std::find(info.texture_formats, info.texture_formats + info.num_texture_formats,
                  kKeptFormat) == info.texture_formats + info.num_texture_formats) {
        format = info.texture_formats[0];
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) {
                format = info.texture_formats[i];
                break;
            }
        }
    }
    if (format != surface->format->format) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) {
            logLine("TEXTURE: cannot convert picture '" + name_ + "' (" + SDL_GetError() + ")");
            return nullptr;
        }
    }
    // An opaque picture for a window of 32-bit pixels without alpha (X11's) takes the window's
    // own format, the same bytes: SDL then copies its rows as they are instead of masking each.
    Uint32 uploadFormat = format;
    if (software && opaque_ && format == SDL_PIXELFORMAT_ARGB8888) {
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        if (window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
            uploadFormat = SDL_PIXELFORMAT_RGB888;
    }
    texture_ = SDL_CreateTexture(renderer, uploadFormat,
                                 software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                 surface->w, surface->h);
    if (texture_ && SDL_UpdateTexture(texture_, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture_) {
        logLine("TEXTURE: cannot upload picture '" + name_ + "' (" + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    if (software && format == kKeptFormat) {
        // SDL's software texture is a surface of its own: locking shows its pixels in place.
        void* p = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &p, &pitch) == 0) {
            SDL_UnlockTexture(texture_);
            readable_ = static_cast<const uint8_t*>(p);
            readablePitch_ = pitch;
        }
    }
    owner_ = renderer;
    uploadedIn_ = shared_->generation;
    uploadedW_ = w;
    uploadedH_ = h;
    uploadId_ = ++shared_->uploads;
    return texture_;
}

TextureCache::TextureCache(const Files& files, float contentScale)
    : files_(files), scale_(contentScale), shared_(std::make_shared<TextureShared>()) {
    assert(scale_ > 0);
}

TextureCache::~TextureCache() = default;

void TextureCache::setPixelScale(float keep) {
    assert(keep > 0 && keep <= 1);
    if (keep == shared_->keep) return;
    shared_->keep = keep;
    if (!loader_) return;  // prepared again when next drawn
    // Everything held is prepared again behind the pictures on screen, which stay until then.
    for (auto& [name, texture] : cache_) {
        if (texture->isPlaceholder()) continue;
        const bool queued = texture->job_ != nullptr;
        texture->decodeAhead(*loader_);
        if (!queued && texture->job_) ahead_.push_back(texture);
    }
}

float TextureCache::pixelScale() const {
    return shared_->keep;
}

float TextureCache::pixelScaleFor(float pixelsPerDesignUnit) const {
    assert(pixelsPerDesignUnit > 0);
    return std::min(1.0f, pixelsPerDesignUnit / scale_);
}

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
        t->upload(renderer, nullptr);  // takes the decode, replacing an upload at an older scale
        uploaded = true;
        return true;
    });
    return waiting;
}

size_t TextureCache::decodeInPlace(SDL_Renderer* renderer, double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    if (loader_) {
        inPlace_.clear();  // the loader prepares them
        return 0;
    }
    const auto start = Clock::now();
    bool uploaded = false;
    size_t waiting = 0;
    std::erase_if(inPlace_, [&](const std::weak_ptr<Texture>& weak) {
        const TexturePtr t = weak.lock();
        // Gone, or drawn already (at this scale, on this renderer).
        if (!t || (t->texture_ && t->ownerAlive() && t->owner_ == renderer &&
                   t->keptAt_ == shared_->keep))
            return true;
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (uploaded && spent >= budgetSeconds) {
            ++waiting;
            return false;
        }
        t->upload(renderer, nullptr);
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
            } else {
                // Expired entries still hold their texture's memory block: let them go now and
                // then.
                if (inPlace_.size() > 2 * cache_.size() + 64)
                    std::erase_if(inPlace_, [](const auto& weak) { return weak.expired(); });
                inPlace_.push_back(texture);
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
