// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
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
    size_t uploadedBytes = 0;  // of the current generation's uploads
    size_t liveUploads = 0;
    // Uploads let go of, with their bytes, freed a few a frame: a scene's pictures all freed at
    // once give their pages back to the system in one long frame.
    std::vector<std::pair<SDL_Texture*, size_t>> retired;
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

// The rows of a picture of 32-bit pixels with alpha fourth, asked for top to bottom (a row
// already passed may be asked again only while it is among the last few read). nullptr: the
// picture cannot be read that far.
struct Rows {
    int w = 0, h = 0;
    std::function<const uint8_t*(int)> row;
};

Rows rowsOf(SDL_Surface* s) {
    return {s->w, s->h,
            [s](int y) { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch; }};
}

// Halves a picture with a 2 x 2 box, weighting colour by alpha so that see-through neighbours
// do not darken edges. Odd sides keep their last row or column.
SDL_Surface* halve(const Rows& src) {
    const int w = (src.w + 1) / 2, h = (src.h + 1) / 2;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kKeptFormat);
    if (!dst) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row0 = src.row(2 * y);
        const uint8_t* row1 = 2 * y + 1 < src.h ? src.row(2 * y + 1) : row0;
        if (!row0 || !row1) {
            SDL_FreeSurface(dst);
            return nullptr;
        }
        auto* out = static_cast<uint8_t*>(dst->pixels) + y * dst->pitch;
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x * 4, x1 = (2 * x + 1 < src.w ? 2 * x + 1 : 2 * x) * 4;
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

// Shrinks a picture to w x h, each pixel the average of the area it covers, colour weighted by
// alpha as in halve(). One row of sums at a time: no second picture in memory.
SDL_Surface* shrink(const Rows& src, int w, int h) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kKeptFormat);
    if (!dst) return nullptr;
    const std::vector<Span> columns = spansFor(src.w, w), rows = spansFor(src.h, h);
    const float area = static_cast<float>((double(src.w) / w) * (double(src.h) / h));
    std::vector<float> sums(static_cast<size_t>(src.w) * 4);  // premultiplied colour, alpha
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const Span& r = rows[y];
        for (int sy = r.first; sy <= r.last; ++sy) {
            const float k = sy == r.first ? r.firstWeight : sy == r.last ? r.lastWeight : 1.0f;
            const uint8_t* in = src.row(sy);
            if (!in) {
                SDL_FreeSurface(dst);
                return nullptr;
            }
            for (int x = 0; x < src.w; ++x) {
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

// Scales a picture to w x h (never up): an exact half (the usual case headless) takes the
// 2 x 2 box; any other share the area average, which gives the same pixels there.
SDL_Surface* scaled(const Rows& src, int w, int h, float keep) {
    if (w < src.w || h < src.h) {
        const bool half = keep == 0.5f && w == (src.w + 1) / 2 && h == (src.h + 1) / 2;
        return half ? halve(src) : shrink(src, w, h);
    }
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, kKeptFormat);
    if (!dst) return nullptr;
    for (int y = 0; y < src.h; ++y) {
        const uint8_t* in = src.row(y);
        if (!in) {
            SDL_FreeSurface(dst);
            return nullptr;
        }
        std::memcpy(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch, in, size_t(src.w) * 4);
    }
    return dst;
}

// The rows of a plain PNG file (8 bits a channel, RGB or RGBA, not interlaced, no colour key:
// all our pictures), read one at a time as the scaler asks for them, in the kept format, so
// that the whole picture is never in memory at its file's size. Anything else is not taken:
// SDL_image reads it whole instead.
class PngRows {
public:
    explicit PngRows(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
        if (!file_) return;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (info_) ok_ = readHeader();
    }
    ~PngRows() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        if (file_) std::fclose(file_);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    bool ok() const { return ok_; }
    int width() const { return w_; }
    int height() const { return h_; }

    // Keeps the last `count` rows read readable (the scaler's window).
    void keepRows(int count) {
        kept_ = std::max(1, count);
        buffer_.assign(size_t(kept_) * w_ * 4, 0);
    }
    // Row y, reading on to it; y must not be below the rows kept. nullptr if the file breaks.
    const uint8_t* row(int y) {
        assert(ok_ && !buffer_.empty() && y >= next_ - kept_ && y < h_);
        while (next_ <= y) {
            if (!readRow(slot(next_))) return nullptr;
            ++next_;
        }
        return slot(y);
    }

private:
    // libpng reports a broken file by jumping back here: no C++ object lives in these frames.
    bool readHeader() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_init_io(png_, file_);
        png_read_info(png_, info_);
        png_uint_32 w = 0, h = 0;
        int depth = 0, colour = 0, interlace = 0;
        png_get_IHDR(png_, info_, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
        if (depth != 8 || interlace != PNG_INTERLACE_NONE ||
            (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGBA) ||
            png_get_valid(png_, info_, PNG_INFO_tRNS) || w == 0 || h == 0 || w > 65535 || h > 65535)
            return false;
        png_set_bgr(png_);
        if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png_, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != size_t(w) * 4) return false;
        w_ = static_cast<int>(w);
        h_ = static_cast<int>(h);
        return true;
    }
    bool readRow(uint8_t* out) {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_row(png_, out, nullptr);
        return true;
    }
    uint8_t* slot(int y) { return buffer_.data() + size_t(y % kept_) * w_ * 4; }
    // A broken file is read again whole, which reports it; warnings (an unknown chunk) do not
    // stop the picture.
    static void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void quiet(png_structp, png_const_charp) {}

    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool ok_ = false;
    int w_ = 0, h_ = 0;
    int kept_ = 1;
    int next_ = 0;  // the next row the file gives
    std::vector<uint8_t> buffer_;
};

// Notes whether a decoded picture is opaque or of one colour.
void describe(Decoded& d) {
    const SDL_Surface* s = d.surface;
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
}

// A plain PNG read row by row and scaled as it comes; nothing if the file is of another kind
// or breaks on the way (it is then read whole, which names what is wrong).
std::optional<Decoded> decodeStreaming(const std::string& path, float keep) {
    PngRows png(path);
    if (!png.ok()) return std::nullopt;
    const int w = keptSide(png.width(), keep), h = keptSide(png.height(), keep);
    // A shrunk row spans at most ceil(file / kept) + 1 rows of the file; the box takes two.
    png.keepRows(static_cast<int>(std::ceil(double(png.height()) / h)) + 2);
    Decoded d;
    d.surface =
        scaled({png.width(), png.height(), [&png](int y) { return png.row(y); }}, w, h, keep);
    if (!d.surface) return std::nullopt;
    describe(d);
    return d;
}

// Reads, converts and scales one picture file. Safe on any thread: it touches nothing shared.
Decoded decodeFile(const std::string& path, float keep) {
    if (auto streamed = decodeStreaming(path, keep)) return std::move(*streamed);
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
        SDL_Surface* small = scaled(rowsOf(s), w, h, keep);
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
    d.surface = s;
    describe(d);
    return d;
}

}  // namespace

// A plain PNG kept at its file's size, read in place a few rows a call (see decodeUntil).
struct SteppedDecode {
    explicit SteppedDecode(const std::string& path) : png(path) {}
    ~SteppedDecode() {
        if (surface) SDL_FreeSurface(surface);
    }
    SteppedDecode(const SteppedDecode&) = delete;
    SteppedDecode& operator=(const SteppedDecode&) = delete;
    PngRows png;
    SDL_Surface* surface = nullptr;
    int next = 0;  // the next row to read
};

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
    dropUpload();
}

void Texture::dropUpload() {
    if (texture_ && ownerAlive()) {
        shared_->retired.emplace_back(texture_, uploadedBytes());
        shared_->uploadedBytes -= uploadedBytes();
        --shared_->liveUploads;
    }
    texture_ = nullptr;
    owner_ = nullptr;
    readable_ = nullptr;
    uploadedW_ = uploadedH_ = 0;
}

size_t Texture::uploadedBytes() const {
    return size_t(uploadedW_) * uploadedH_ * 4;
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
    dropUpload();
    stepped_.reset();  // whatever was read in steps, this upload supersedes it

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
    shared_->uploadedBytes += uploadedBytes();
    ++shared_->liveUploads;
    return texture_;
}

bool Texture::decodeUntil(SDL_Renderer* renderer, std::chrono::steady_clock::time_point deadline) {
    constexpr int kRowsBetweenLooks = 16;
    const int w = static_cast<int>(pixelSize_.width), h = static_cast<int>(pixelSize_.height);
    const bool whole = shared_->keep == 1.0f;
    if (!stepped_) {
        if (!whole || placeholder_ || failed_ || job_ || shared_->undecodable.contains(path_)) {
            upload(renderer, nullptr);
            return true;
        }
        auto stepped = std::make_shared<SteppedDecode>(path_);
        if (stepped->png.ok() && stepped->png.width() == w && stepped->png.height() == h) {
            stepped->png.keepRows(1);
            stepped->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kKeptFormat);
        }
        if (!stepped->surface) {
            upload(renderer, nullptr);  // another kind of file: read whole, as when drawn
            return true;
        }
        stepped_ = std::move(stepped);
    } else if (!whole) {
        upload(renderer, nullptr);  // the scale changed since it began
        return true;
    }
    SteppedDecode& d = *stepped_;
    while (d.next < h) {
        const uint8_t* row = d.png.row(d.next);
        if (!row) {
            upload(renderer, nullptr);  // broken on the way: read whole, which names what is wrong
            return true;
        }
        std::memcpy(static_cast<uint8_t*>(d.surface->pixels) + d.next * d.surface->pitch, row,
                    size_t(w) * 4);
        ++d.next;
        if (d.next % kRowsBetweenLooks == 0 && d.next < h &&
            std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    Decoded done;
    done.surface = std::exchange(d.surface, nullptr);
    describe(done);
    opaque_ = done.opaque;
    uniform_ = done.uniform;
    upload(renderer, done.surface);
    return true;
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
        // A big picture may take several frames: each goes on where the last stopped.
        const auto deadline =
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(std::max(budgetSeconds, 0.0)));
        uploaded = true;
        if (t->decodeUntil(renderer, deadline)) return true;
        ++waiting;
        return false;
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

size_t TextureCache::freeLetGo(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto& retired = shared_->retired;
    size_t freed = 0;
    while (freed < retired.size() &&
           (freed == 0 ||
            std::chrono::duration<double>(Clock::now() - start).count() < budgetSeconds)) {
        SDL_DestroyTexture(retired[freed].first);
        ++freed;
    }
    retired.erase(retired.begin(), retired.begin() + static_cast<std::ptrdiff_t>(freed));
    return retired.size();
}

void TextureCache::forgetRenderer() {
    freeLetGo(std::numeric_limits<double>::infinity());
    ++shared_->generation;
    shared_->uploadedBytes = 0;
    shared_->liveUploads = 0;
}

TextureCache::Memory TextureCache::memory() const {
    Memory m{.uploaded = shared_->uploadedBytes, .uploads = shared_->liveUploads};
    for (const auto& [texture, bytes] : shared_->retired) m.letGo += bytes;
    for (const auto& weak : ahead_) {
        const TexturePtr t = weak.lock();
        if (!t || !t->job_) continue;
        std::lock_guard lock(t->job_->mutex);
        if (const SDL_Surface* s = t->job_->result.surface)
            m.decodedAhead += size_t(s->pitch) * s->h;
    }
    return m;
}

}  // namespace eng
