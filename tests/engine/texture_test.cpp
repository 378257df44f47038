// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Texture cache: sizes from the PNG header, cache identity, placeholders and their warnings,
// forgetting textures, pixels uploaded through a software renderer, files read row by row
// against files read whole, and the bytes the pictures hold.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "texture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// One straight-alpha colour, brace-initialised in r, g, b, a order. It is both what writePng()
// stores in a test picture and what Canvas::at() reads back, so expected and drawn values compare
// channel by channel.
struct Pixel {
    uint8_t r, g, b, a;
};

// A software renderer drawing into its own RGBA surface.
struct Canvas {
    // The renderer draws straight into this surface's memory, which is why at() can read results
    // without asking the renderer for them.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    Canvas(int w, int h) {
        // RGBA32 gives one 32-bit word per pixel, which at() relies on when it indexes a row by x.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Canvas() {
        // The renderer goes first because it draws into the surface. SDL destroys a renderer's
        // textures along with it, so no SDL_Texture made for this canvas may be used afterwards.
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A copy would free the same surface and renderer a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Clears to opaque black and draws the texture over the whole canvas.
    void draw(SDL_Texture* t) {
        // The opaque black background makes a see-through pixel come out as its colour times its
        // alpha, which the tests compute by hand. Presenting flushes drawing commands SDL may have
        // queued, so it must come before at() is called.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    // The pitch is counted in bytes and may be more than w * 4, so the row is found in bytes
    // before the cast to 32-bit pixels. With a pitch of 16, pixel (1, 1) starts at byte 16 + 4 =
    // 20. Nothing checks the range: x and y must lie inside the canvas.
    Pixel at(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        Uint8 r, g, b, a;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
};

class TextureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "bm_texture_XXXXXX").string();
        // mkdtemp() replaces the X's in place, so it needs the string's own writable buffer. If it
        // fails, googletest skips the test body, so no test runs without files_.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // The writable folder sits inside the root, so the single remove_all() in TearDown()
        // clears both.
        fs::create_directories(root_ / "writable");
        files_ = std::make_unique<Files>(root_.string(), (root_ / "writable").string());
    }
    void TearDown() override {
        files_.reset();
        fs::remove_all(root_);
    }

    // Writes a PNG of these pixels (row by row, top first) under the content root.
    void writePng(const std::string& name, int w, int h, const std::vector<Pixel>& pixels) {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                const Pixel& p = pixels[y * w + x];
                row[x] = SDL_MapRGBA(s->format, p.r, p.g, p.b, p.a);
            }
        }
        fs::create_directories((root_ / name).parent_path());
        EXPECT_EQ(IMG_SavePNG(s, (root_ / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // Writes a PNG with libpng itself: RGB (alpha dropped) or RGBA, interlaced or not. Pictures
    // read row by row are plain ones; an interlaced one is read whole by SDL_image.
    void writeWithLibpng(const std::string& name, int w, int h, const std::vector<Pixel>& pixels,
                         bool alpha, bool interlaced) {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h));
        const int channels = alpha ? 4 : 3;
        std::vector<png_byte> bytes;
        for (const Pixel& p : pixels) {
            bytes.insert(bytes.end(), {p.r, p.g, p.b});
            if (alpha) bytes.push_back(p.a);
        }
        std::vector<png_bytep> rows;
        for (int y = 0; y < h; ++y) rows.push_back(bytes.data() + size_t(y) * w * channels);
        FILE* f = std::fopen((root_ / name).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
    void writePlain(const std::string& name, int w, int h) {
        writePng(name, w, h, std::vector<Pixel>(w * h, Pixel{10, 20, 30, 255}));
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

    fs::path root_;
    std::unique_ptr<Files> files_;
};

// Splits at newlines and keeps the lines that begin with the prefix; one that has it further in is
// dropped. A last line without a newline still counts: end is then the text's size, and end + 1
// stops the loop.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// Looks at the top left pixel of three squares: the first, its right neighbour and its diagonal
// one. With square 16 these are (0, 0), (16, 0) and (16, 16). Squares of half or double that size
// would put magenta at (16, 0) and fail. Alpha is not compared.
void expectChecker(const Canvas& c, int square) {
    const Pixel magenta = c.at(0, 0), black = c.at(square, 0), again = c.at(square, square);
    EXPECT_EQ((std::vector<int>{magenta.r, magenta.g, magenta.b}), (std::vector<int>{255, 0, 255}));
    EXPECT_EQ((std::vector<int>{black.r, black.g, black.b}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ((std::vector<int>{again.r, again.g, again.b}), (std::vector<int>{255, 0, 255}));
}

}  // namespace

TEST_F(TextureTest, SizeComesFromTheHeaderAndDesignSizeDividesByScale) {
    struct Case {
        int w, h;
        float scale;
        Size design;
    };
    // Odd sizes must keep their fraction: 300 x 7 at scale 2 is 150 x 3.5, and a single pixel is
    // half a unit each way.
    const std::vector<Case> cases{
        {6, 4, 2.0f, {3, 2}},
        {1, 1, 2.0f, {0.5f, 0.5f}},
        {300, 7, 2.0f, {150, 3.5f}},
        {8, 12, 4.0f, {2, 3}},
    };
    for (const Case& c : cases) {
        const std::string name =
            "pics/p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        writePlain(name, c.w, c.h);
        // The scale is fixed when a cache is built, so each case needs its own.
        TextureCache cache(*files_, c.scale);
        TexturePtr t = cache.get(name);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->name(), name);
        EXPECT_EQ(t->pixelSize(), (Size{float(c.w), float(c.h)})) << name;
        EXPECT_EQ(t->designSize(), c.design) << name;
    }
}

TEST_F(TextureTest, GetReadsOnlyTheHeaderAndDecodesOnFirstDraw) {
    // A valid header before a broken body: get() must not notice, the first draw must.
    writePlain("whole.png", 20, 10);
    // Signature and IHDR are the first 33 bytes; then an image data chunk that is not zlib.
    writeFile("broken.png", readFile("whole.png").substr(0, 33) + std::string("\0\0\0\x04IDAT", 8) +
                                std::string(8, '\x55'));
    TextureCache cache(*files_);

    testing::internal::CaptureStderr();
    TexturePtr t = cache.get("broken.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(t->isPlaceholder());
    // 20 x 10 pixels become 10 x 5 because a cache built without a scale divides by 2.
    EXPECT_EQ(t->designSize(), (Size{10, 5}));

    Canvas canvas(128, 128);
    testing::internal::CaptureStderr();
    SDL_Texture* drawn = t->sdlTexture(canvas.renderer);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(t->sdlTexture(canvas.renderer), drawn);  // decoded once, not per draw
    // Dropping both the cache's hold and the test's own forces the next get() to start over. The
    // record of having warned must therefore outlive the texture.
    cache.removeAll();
    t.reset();
    cache.get("broken.png")->sdlTexture(canvas.renderer);  // reloaded: no second warning
    // libpng may add lines of its own; ours is the one with the module prefix.
    const std::vector<std::string> ours =
        linesStartingWith(testing::internal::GetCapturedStderr(), "TEXTURE: ");
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].rfind("TEXTURE: cannot decode picture '", 0), 0u) << ours[0];
    EXPECT_NE(ours[0].find("broken.png'"), std::string::npos) << ours[0];

    // It is drawn as the placeholder, stretched over the picture's place.
    canvas.draw(cache.get("broken.png")->sdlTexture(canvas.renderer));
    // The same texture was no placeholder after get(); it becomes one only once a draw has tried
    // to decode the body.
    EXPECT_TRUE(cache.get("broken.png")->isPlaceholder());
    expectChecker(canvas, 128 / 8);
}

TEST_F(TextureTest, CacheHitReturnsTheSameTexture) {
    writePlain("a.png", 2, 2);
    writePlain("b.png", 2, 2);
    TextureCache cache(*files_);
    TexturePtr a = cache.get("a.png");
    EXPECT_EQ(cache.get("a.png"), a);
    EXPECT_NE(cache.get("b.png"), a);
    // The repeated get("a.png") added no entry.
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(TextureTest, MissingPictureIsACheckerPlaceholderWithOneWarning) {
    TextureCache cache(*files_);
    testing::internal::CaptureStderr();
    TexturePtr t = cache.get("gone/hat.png");
    EXPECT_EQ(cache.get("gone/hat.png"), t);
    // Forgetting the textures must not forget the warning: three calls to get(), one of them after
    // this, give exactly one line.
    cache.removeAll();
    TexturePtr again = cache.get("gone/hat.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TEXTURE: missing picture 'gone/hat.png'\n");

    for (const TexturePtr& p : {t, again}) {
        EXPECT_TRUE(p->isPlaceholder());
        EXPECT_EQ(p->name(), "gone/hat.png");
        // The placeholder follows the same rule as a real picture: 128 pixels at the default scale
        // of 2 are 64 units.
        EXPECT_EQ(p->designSize(), (Size{64, 64}));
        EXPECT_EQ(p->pixelSize(), (Size{128, 128}));
    }

    Canvas canvas(128, 128);
    canvas.draw(t->sdlTexture(canvas.renderer));
    expectChecker(canvas, 16);
}

TEST_F(TextureTest, FileThatIsNoPngIsAPlaceholderWithOneWarningNamingIt) {
    writeFile("notes.png", "this is not a picture at all, only words");
    writeFile("empty.png", "");
    TextureCache cache(*files_);
    for (const std::string name : {"notes.png", "empty.png"}) {
        // Captured anew for each name, so that both files must give a line of their own and one
        // warning cannot silence the other.
        testing::internal::CaptureStderr();
        TexturePtr t = cache.get(name);
        cache.removeAll();
        cache.get(name);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->designSize(), (Size{64, 64})) << name;
        EXPECT_EQ(err.rfind("TEXTURE: ", 0), 0u) << err;
        EXPECT_NE(err.find(name + "'"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST_F(TextureTest, RemoveUnusedKeepsHeldTexturesAndRemoveAllForgetsEverything) {
    writePlain("held.png", 2, 2);
    writePlain("loose.png", 2, 2);
    TextureCache cache(*files_);
    TexturePtr held = cache.get("held.png");
    // The temporary TexturePtr dies at the end of this statement, leaving the cache as the only
    // owner. The weak pointer can then show that removeUnused() really freed the texture, not
    // merely dropped its entry.
    std::weak_ptr<Texture> loose = cache.get("loose.png");
    ASSERT_EQ(cache.size(), 2u);

    cache.removeUnused();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(loose.expired());
    EXPECT_EQ(cache.get("held.png"), held);

    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(held->name(), "held.png");  // the holder keeps its texture
    // The old texture is still alive, so its address cannot be reused and the comparison is
    // reliable. Two textures for one file now exist side by side.
    EXPECT_NE(cache.get("held.png"), held);
}

TEST_F(TextureTest, UploadedPixelsReadBackThroughASoftwareRenderer) {
    // Straight alpha: the half-transparent pixel blends over the black background.
    const std::vector<Pixel> pixels{
        {255, 0, 0, 255},   {0, 255, 0, 255},    {0, 0, 255, 255}, {255, 255, 255, 255},
        {40, 80, 120, 255}, {200, 100, 50, 255}, {0, 0, 0, 255},   {200, 100, 0, 128},
    };
    writePng("grid.png", 4, 2, pixels);
    TextureCache cache(*files_);
    TexturePtr t = cache.get("grid.png");
    // Same size as the picture, so each texel lands on one canvas pixel and linear scaling has
    // nothing to mix.
    Canvas canvas(4, 2);
    ASSERT_NE(canvas.renderer, nullptr);

    SDL_Texture* sdl = t->sdlTexture(canvas.renderer);
    ASSERT_NE(sdl, nullptr);
    SDL_BlendMode blend;
    SDL_ScaleMode scale;
    ASSERT_EQ(SDL_GetTextureBlendMode(sdl, &blend), 0);
    ASSERT_EQ(SDL_GetTextureScaleMode(sdl, &scale), 0);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(scale, SDL_ScaleModeLinear);
    int w = 0, h = 0;
    SDL_QueryTexture(sdl, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);

    canvas.draw(sdl);
    for (int i = 0; i < 8; ++i) {
        const Pixel want = pixels[i];
        // Pixels are listed row by row: i = 7 is column 3, row 1. That one has alpha 128, so its
        // red is 200 * 128 / 255 = 100 and its green 50; the tolerance of 1 allows for rounding in
        // the blend.
        const Pixel got = canvas.at(i % 4, i / 4);
        SCOPED_TRACE("pixel " + std::to_string(i));
        EXPECT_NEAR(got.r, want.r * want.a / 255, 1);
        EXPECT_NEAR(got.g, want.g * want.a / 255, 1);
        EXPECT_NEAR(got.b, want.b * want.a / 255, 1);
    }
}

TEST_F(TextureTest, UploadsAgainOnAnotherRendererAndAfterTheRendererIsForgotten) {
    writePng("dot.png", 1, 1, {{0, 200, 0, 255}});
    TextureCache cache(*files_);
    TexturePtr t = cache.get("dot.png");
    Canvas first(1, 1), second(1, 1);
    SDL_Texture* onFirst = t->sdlTexture(first.renderer);
    ASSERT_NE(onFirst, nullptr);
    EXPECT_EQ(t->sdlTexture(first.renderer), onFirst);

    // Another renderer gets its own copy.
    SDL_Texture* onSecond = t->sdlTexture(second.renderer);
    ASSERT_NE(onSecond, nullptr);
    second.draw(onSecond);
    EXPECT_EQ(second.at(0, 0).g, 200);

    // Once the cache is told its renderer is going, the texture leaves the old copy to SDL
    // (it is still valid here, owned by the renderer) and uploads afresh when drawn again.
    cache.forgetRenderer();
    SDL_Texture* fresh = t->sdlTexture(second.renderer);
    ASSERT_NE(fresh, nullptr);
    // Both copies exist at this point, so different pointers prove a new upload.
    EXPECT_NE(fresh, onSecond);
    EXPECT_EQ(SDL_QueryTexture(onSecond, nullptr, nullptr, nullptr, nullptr), 0) << SDL_GetError();
    second.draw(fresh);
    EXPECT_EQ(second.at(0, 0).g, 200);

    // Nor does the texture's destructor touch a copy made for a forgotten renderer.
    cache.forgetRenderer();
    t.reset();
    EXPECT_EQ(SDL_QueryTexture(fresh, nullptr, nullptr, nullptr, nullptr), 0) << SDL_GetError();
}

TEST_F(TextureTest, HalvedPicturesAverageByCoverageAndKeepTheirDesignSize) {
    // Left 2 x 2 block: three red pixels and one see-through black; right block: odd column.
    writePng("half.png", 3, 2,
             {{255, 0, 0, 255},
              {255, 0, 0, 255},
              {0, 0, 255, 255},
              {255, 0, 0, 255},
              {0, 0, 0, 0},
              {0, 0, 255, 128}});
    TextureCache cache(*files_);
    cache.setPixelScale(0.5f);
    TexturePtr t = cache.get("half.png");
    Canvas canvas(2, 1);
    SDL_Texture* sdl = t->sdlTexture(canvas.renderer);
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(sdl, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(t->designSize(), (Size{1.5f, 1}));  // measured from the file, not the upload
    EXPECT_FALSE(t->isOpaque());

    canvas.draw(sdl);
    const Pixel left = canvas.at(0, 0), right = canvas.at(1, 0);
    EXPECT_NEAR(left.r, 255 * 191 / 255, 1);  // pure red at 3/4 cover, not darkened to 191 * 3/4
    EXPECT_EQ(left.g, 0);
    EXPECT_NEAR(right.b, 255 * 191 / 255, 1);  // (255 + 128) / 2 cover of blue

    // Back to full size: uploaded again when next drawn.
    cache.setPixelScale(1);
    SDL_QueryTexture(t->sdlTexture(canvas.renderer), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 3);
}

TEST_F(TextureTest, OpaqueOnlyWhenNoPixelIsSeeThrough) {
    writePng("solid.png", 2, 2, std::vector<Pixel>(4, Pixel{10, 20, 30, 255}));
    // A single pixel at alpha 254, one short of opaque, is enough to make the whole picture count
    // as see-through.
    writePng("glass.png", 2, 2,
             {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 254}});
    TextureCache cache(*files_);
    Canvas canvas(2, 2);
    const struct {
        const char* name;
        bool opaque;
    } cases[] = {{"solid.png", true}, {"glass.png", false}, {"missing.png", true}};
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        TexturePtr t = cache.get(c.name);
        // Drawn first, because the answer depends on the pixels and get() has read only the
        // header.
        t->sdlTexture(canvas.renderer);
        EXPECT_EQ(t->isOpaque(), c.opaque) << c.name;
    }
    // Drops the expected warning about missing.png. The capture has to be ended, since googletest
    // allows only one at a time.
    testing::internal::GetCapturedStderr();
}

TEST_F(TextureTest, DecodedAheadPicturesMatchThoseDecodedWhenDrawn) {
    std::vector<Pixel> pixels;
    // Red climbs from 0 to 240 while green falls from 255 to 15, so all 16 pixels differ and a
    // swapped or shifted one would show.
    for (int i = 0; i < 16; ++i) pixels.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), 7, 255});
    for (int i = 0; i < 6; ++i) writePng("p" + std::to_string(i) + ".png", 4, 4, pixels);
    Canvas canvas(4, 4);
    TextureCache ahead(*files_);
    ahead.setDecodeAhead(true);
    std::vector<TexturePtr> textures;
    for (int i = 0; i < 6; ++i) textures.push_back(ahead.get("p" + std::to_string(i) + ".png"));
    {
        // One asked for and dropped before its turn is skipped, not uploaded or leaked.
        ahead.get("p5.png");
        // A second cache has its own p0.png, apart from the one in textures. Leaving the block
        // lets go of both cache and texture while the decode may not have run yet.
        TextureCache other(*files_);
        other.setDecodeAhead(true);
        other.get("p0.png");
    }
    // Drawing waits for a decode still running; the rest go up through the per-frame upload.
    canvas.draw(textures[0]->sdlTexture(canvas.renderer));
    for (int i = 0; i < 16; ++i) {
        const Pixel got = canvas.at(i % 4, i / 4);
        EXPECT_EQ(got.r, pixels[i].r) << i;
        EXPECT_EQ(got.g, pixels[i].g) << i;
    }
    EXPECT_TRUE(textures[0]->isOpaque());
    // Without a budget each call still uploads one picture that is ready, so this ends.
    size_t left = 6;
    // The guard turns a picture that never becomes ready into a failed check below instead of an
    // endless loop.
    for (int guard = 0; left > 0 && guard < 10000000; ++guard) {
        left = ahead.uploadDecoded(canvas.renderer, 0);
        std::this_thread::yield();  // the loader threads finish the rest meanwhile
    }
    EXPECT_EQ(left, 0u);
    // This includes textures[0], which was uploaded by being drawn and not by uploadDecoded().
    for (const TexturePtr& t : textures) EXPECT_FALSE(t->decodedAhead());
}

TEST_F(TextureTest, APictureOutlivingItsCacheStillDraws) {
    writePng("dot.png", 1, 1, {{0, 200, 0, 255}});
    // Declared before kept and so destroyed after it: the renderer is still there when the texture
    // goes.
    Canvas canvas(1, 1);
    TexturePtr kept;
    {
        TextureCache cache(*files_);
        // Decoding may still be under way when the cache is destroyed at the end of the block, so
        // the texture has to get its pixels without the cache's help.
        cache.setDecodeAhead(true);
        kept = cache.get("dot.png");
    }
    canvas.draw(kept->sdlTexture(canvas.renderer));
    EXPECT_EQ(canvas.at(0, 0).g, 200);
}

TEST_F(TextureTest, PicturesAreKeptAtThePixelScaleAveragingTheAreaTheyCover) {
    // Two red pixels and a blue one: at two thirds each kept pixel covers one and a half.
    writePng("row.png", 3, 1, {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}});
    writePlain("plain.png", 6, 3);
    const struct {
        const char* name;
        float keep;
        int w, h;
    } cases[] = {{"plain.png", 1, 6, 3},
                 {"plain.png", 0.5f, 3, 2},
                 {"plain.png", 2 / 3.0f, 4, 2},
                 {"plain.png", 0.01f, 1, 1},
                 {"row.png", 2 / 3.0f, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.keep));
        TextureCache cache(*files_);
        cache.setPixelScale(c.keep);
        TexturePtr t = cache.get(c.name);
        Canvas canvas(c.w, c.h);
        SDL_Texture* sdl = t->sdlTexture(canvas.renderer);
        ASSERT_NE(sdl, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(sdl, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(t->uploadedWidth(), c.w);
        EXPECT_EQ(t->designSize().width, t->pixelSize().width / 2);  // measured from the file
        canvas.draw(sdl);
        if (std::string(c.name) == "row.png") {
            const Pixel left = canvas.at(0, 0), right = canvas.at(1, 0);
            EXPECT_EQ((std::vector<int>{left.r, left.g, left.b}), (std::vector<int>{255, 0, 0}));
            // Half a red pixel and a whole blue one.
            EXPECT_NEAR(right.r, 85, 1);
            EXPECT_NEAR(right.b, 170, 1);
        } else {
            const Pixel p = canvas.at(c.w - 1, c.h - 1);
            EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{10, 20, 30}));
        }
    }
}

TEST_F(TextureTest, ANewPixelScaleIsPreparedBehindTheUploadOnScreen) {
    writePlain("wide.png", 8, 4);
    Canvas canvas(8, 4);
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "decoding ahead" : "decoding in place");
        TextureCache cache(*files_);
        cache.setDecodeAhead(ahead);
        TexturePtr t = cache.get("wide.png");
        SDL_Texture* full = t->sdlTexture(canvas.renderer);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(t->uploadedWidth(), 8);
        cache.setPixelScale(0.5f);
        if (ahead) {
            // The old upload is still what is drawn until the per-frame upload swaps it.
            EXPECT_EQ(t->sdlTexture(canvas.renderer), full);
            EXPECT_EQ(t->uploadedWidth(), 8);
            EXPECT_TRUE(t->rescaling());
            size_t left = 1;
            for (int guard = 0; left > 0 && guard < 10000000; ++guard) {
                left = cache.uploadDecoded(canvas.renderer, 1);
                std::this_thread::yield();
            }
            EXPECT_EQ(left, 0u);
        }
        SDL_Texture* half = t->sdlTexture(canvas.renderer);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(t->uploadedWidth(), 4);
        EXPECT_EQ(t->uploadedHeight(), 2);
        EXPECT_FALSE(t->rescaling());
        int w = 0;
        SDL_QueryTexture(half, nullptr, nullptr, &w, nullptr);
        EXPECT_EQ(w, 4);
    }
}

TEST_F(TextureTest, SoftwareUploadsAreInTheRenderersFormatAndReadable) {
    writePng("two.png", 2, 1, {{200, 100, 50, 255}, {10, 20, 30, 128}});
    TextureCache cache(*files_);
    TexturePtr t = cache.get("two.png");
    Canvas canvas(2, 1);
    SDL_Texture* sdl = t->sdlTexture(canvas.renderer);
    ASSERT_NE(sdl, nullptr);
    Uint32 format = 0;
    SDL_QueryTexture(sdl, &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, SDL_PIXELFORMAT_BGRA32);  // the software renderer's own ARGB8888
    int pitch = 0;
    const uint8_t* px = t->pixels(pitch);
    ASSERT_NE(px, nullptr);
    EXPECT_GE(pitch, 8);
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}),
              (std::vector<int>{50, 100, 200, 255}));
    EXPECT_EQ((std::vector<int>{px[4], px[5], px[6], px[7]}), (std::vector<int>{30, 20, 10, 128}));
}

TEST_F(TextureTest, WithoutALoaderPicturesDecodeInPlaceAFewAtATimeInTheOrderAsked) {
    std::vector<Pixel> pixels;
    for (int i = 0; i < 4; ++i) pixels.push_back({uint8_t(40 * i), 90, uint8_t(200 - 40 * i), 255});
    for (int i = 0; i < 5; ++i) writePng("q" + std::to_string(i) + ".png", 2, 2, pixels);
    Canvas canvas(2, 2);
    TextureCache cache(*files_);
    std::vector<TexturePtr> textures;
    for (int i = 0; i < 4; ++i) textures.push_back(cache.get("q" + std::to_string(i) + ".png"));
    cache.get("q4.png");
    cache.removeUnused();  // q4, let go before its turn: skipped
    // Drawn already: not decoded again.
    SDL_Texture* drawn = textures[2]->sdlTexture(canvas.renderer);
    const uint64_t drawnUpload = textures[2]->uploadId();
    // Without a budget each call decodes one, first asked first.
    const struct {
        size_t left;
        std::vector<bool> uploaded;
    } steps[] = {{2, {true, false, true, false}},
                 {1, {true, true, true, false}},
                 {0, {true, true, true, true}},
                 {0, {true, true, true, true}}};
    for (size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(cache.decodeInPlace(canvas.renderer, 0), steps[s].left);
        for (size_t i = 0; i < textures.size(); ++i)
            EXPECT_EQ(textures[i]->uploadedWidth() > 0, steps[s].uploaded[i]) << i;
    }
    EXPECT_EQ(textures[2]->uploadId(), drawnUpload);
    EXPECT_EQ(textures[2]->sdlTexture(canvas.renderer), drawn);
    // What was decoded in place is what a draw shows, and the draw uploads nothing new.
    const uint64_t before = textures[1]->uploadId();
    canvas.draw(textures[1]->sdlTexture(canvas.renderer));
    EXPECT_EQ(textures[1]->uploadId(), before);
    for (int i = 0; i < 4; ++i) {
        const Pixel got = canvas.at(i % 2, i / 2);
        EXPECT_EQ(got.r, pixels[i].r) << i;
        EXPECT_EQ(got.b, pixels[i].b) << i;
    }
    // A budget of plenty takes every waiting picture in one call.
    textures.push_back(cache.get("q4.png"));
    textures.push_back(cache.get("q5.png"));  // missing: a placeholder, nothing to decode
    EXPECT_EQ(cache.decodeInPlace(canvas.renderer, 10), 0u);
    EXPECT_GT(textures[4]->uploadedWidth(), 0);
    EXPECT_EQ(textures[5]->uploadedWidth(), 0);
}

TEST_F(TextureTest, PicturesReadRowByRowMatchThoseReadWhole) {
    // Colours and alpha varying across both sides, odd sides, every kept share the frames use.
    const int w = 37, h = 23;
    std::vector<Pixel> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(
                {uint8_t(7 * x), uint8_t(11 * y), uint8_t(x * y), uint8_t(255 - 9 * x)});
    for (const bool alpha : {true, false}) {
        const std::string kind = alpha ? "rgba" : "rgb";
        writeWithLibpng(kind + "-rows.png", w, h, pixels, alpha, false);
        writeWithLibpng(kind + "-whole.png", w, h, pixels, alpha, true);
        for (const float keep : {1.0f, 0.5f, 0.675f, 0.48f, 0.1f}) {
            SCOPED_TRACE(kind + " at " + std::to_string(keep));
            std::vector<std::vector<uint8_t>> kept;
            for (const std::string way : {"rows", "whole"}) {
                TextureCache cache(*files_);
                cache.setPixelScale(keep);
                TexturePtr t = cache.get(kind + "-" + way + ".png");
                Canvas canvas(4, 4);
                ASSERT_NE(t->sdlTexture(canvas.renderer), nullptr);
                EXPECT_FALSE(t->isPlaceholder());
                EXPECT_EQ(t->isOpaque(), !alpha);
                int pitch = 0;
                const uint8_t* px = t->pixels(pitch);
                ASSERT_NE(px, nullptr);
                std::vector<uint8_t> bytes;
                for (int y = 0; y < t->uploadedHeight(); ++y)
                    bytes.insert(bytes.end(), px + y * pitch,
                                 px + y * pitch + 4 * t->uploadedWidth());
                EXPECT_EQ(t->uploadedWidth(), std::max(1, int(std::lround(w * double(keep)))));
                kept.push_back(std::move(bytes));
            }
            EXPECT_EQ(kept[0], kept[1]);
        }
    }
}

TEST_F(TextureTest, ABrokenFileGivesWhatItGivesReadWhole) {
    // The same damage to a plain file (read row by row) and an interlaced one (read whole).
    std::vector<Pixel> pixels;
    for (int i = 0; i < 64 * 64; ++i)
        pixels.push_back({uint8_t(i), uint8_t(i / 7), uint8_t(i / 13), 255});
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        bool drawn;  // false: the checker, with one warning
    } cases[] = {
        {"cut in its rows", [](const std::string& b) { return b.substr(0, b.size() / 2); }, false},
        {"cut after its header", [](const std::string& b) { return b.substr(0, 41); }, false},
        {"a byte of its pixels changed",
         [](const std::string& b) {
             std::string c = b;
             c[b.find("IDAT") + 40] ^= 0x5a;  // the chunk's check no longer holds
             return c;
         },
         false},
        {"without its end chunk", [](const std::string& b) { return b.substr(0, b.size() - 12); },
         true},
    };
    Canvas canvas(64, 64);
    for (const auto& c : cases) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ", plain"));
            writeWithLibpng("whole.png", 64, 64, pixels, true, interlaced);
            writeFile("damaged.png", c.damage(readFile("whole.png")));
            for (const float keep : {1.0f, 0.675f}) {
                TextureCache cache(*files_);
                cache.setPixelScale(keep);
                testing::internal::CaptureStderr();
                TexturePtr t = cache.get("damaged.png");
                EXPECT_EQ(t->designSize(), (Size{32, 32}));  // the header is whole
                ASSERT_NE(t->sdlTexture(canvas.renderer), nullptr);
                const std::vector<std::string> ours =
                    linesStartingWith(testing::internal::GetCapturedStderr(), "TEXTURE: ");
                EXPECT_EQ(t->isPlaceholder(), !c.drawn);
                ASSERT_EQ(ours.size(), c.drawn ? 0u : 1u);
                if (!c.drawn) {
                    EXPECT_EQ(ours[0].rfind("TEXTURE: cannot decode picture '", 0), 0u) << ours[0];
                    canvas.draw(t->sdlTexture(canvas.renderer));
                    expectChecker(canvas, 64 / 8);
                    continue;
                }
                TexturePtr whole = cache.get("whole.png");
                whole->sdlTexture(canvas.renderer);
                int pitch = 0, wholePitch = 0;
                const uint8_t* px = t->pixels(pitch);
                const uint8_t* wholePx = whole->pixels(wholePitch);
                ASSERT_TRUE(px && wholePx);
                for (int y = 0; y < t->uploadedHeight(); ++y)
                    ASSERT_EQ(std::memcmp(px + y * pitch, wholePx + y * wholePitch,
                                          size_t(4) * t->uploadedWidth()),
                              0)
                        << "row " << y;
            }
        }
    }
}

TEST_F(TextureTest, MemoryCountsUploadsUntilTheyAreLetGoOrTheirRendererIsForgotten) {
    writePlain("a.png", 20, 10);
    writePlain("b.png", 6, 4);
    TextureCache cache(*files_);
    Canvas canvas(8, 8);
    TexturePtr a = cache.get("a.png"), b = cache.get("b.png");
    EXPECT_EQ(cache.memory().uploaded, 0u);  // nothing decoded before it is drawn
    a->sdlTexture(canvas.renderer);
    b->sdlTexture(canvas.renderer);
    EXPECT_EQ(cache.memory().uploaded, (20u * 10 + 6 * 4) * 4);
    EXPECT_EQ(cache.memory().uploads, 2u);
    cache.setPixelScale(0.5f);  // drawn again at the new scale: the old copy is let go
    a->sdlTexture(canvas.renderer);
    EXPECT_EQ(cache.memory().uploaded, (10u * 5 + 6 * 4) * 4);
    cache.removeAll();  // forgotten, but still held and drawn: still counted
    EXPECT_EQ(cache.memory().uploads, 2u);
    b.reset();
    EXPECT_EQ(cache.memory().uploaded, 10u * 5 * 4);
    // The copies let go of (a's first, b's) are freed a few at a time, oldest first.
    EXPECT_EQ(cache.memory().letGo, (20u * 10 + 6 * 4) * 4);
    EXPECT_EQ(cache.freeLetGo(0), 1u);
    EXPECT_EQ(cache.memory().letGo, 6u * 4 * 4);
    b = cache.get("b.png");
    b->sdlTexture(canvas.renderer);
    b.reset();
    cache.forgetRenderer();  // SDL frees the copies with the renderer; those let go first
    EXPECT_EQ(cache.memory().letGo, 0u);
    EXPECT_EQ(cache.memory().uploaded, 0u);
    EXPECT_EQ(cache.memory().uploads, 0u);
    a.reset();  // its copy is not freed twice
    EXPECT_EQ(cache.memory().uploaded, 0u);
}

TEST_F(TextureTest, MemoryCountsPicturesDecodedAheadUntilTheirUpload) {
    writePlain("a.png", 20, 10);
    TextureCache cache(*files_);
    cache.setDecodeAhead(true);
    TexturePtr a = cache.get("a.png");
    for (int guard = 0; !a->decodedAhead() && guard < 10000000; ++guard) std::this_thread::yield();
    ASSERT_TRUE(a->decodedAhead());
    EXPECT_EQ(cache.memory().decodedAhead, 20u * 10 * 4);
    EXPECT_EQ(cache.memory().uploaded, 0u);
    Canvas canvas(8, 8);
    EXPECT_EQ(cache.uploadDecoded(canvas.renderer, 1), 0u);
    EXPECT_EQ(cache.memory().decodedAhead, 0u);
    EXPECT_EQ(cache.memory().uploaded, 20u * 10 * 4);
}

TEST_F(TextureTest, ABigPictureDecodedInPlaceGoesOnWhereItStoppedAndMatchesOneReadWhole) {
    // 40 rows, a colour each: without a budget a call reads 16 of them, then the next call on.
    std::vector<Pixel> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 3; ++x) pixels.push_back({uint8_t(5 * y), uint8_t(60 * x), 7, 255});
    writePng("tall.png", 3, 40, pixels);
    Canvas canvas(3, 40);
    TextureCache cache(*files_);
    cache.setPixelScale(1);
    TexturePtr tall = cache.get("tall.png");
    for (size_t left : {1, 1, 0}) {
        EXPECT_EQ(cache.decodeInPlace(canvas.renderer, 0), left);
        EXPECT_EQ(tall->uploadedHeight() > 0, left == 0);
    }
    EXPECT_TRUE(tall->isOpaque());
    const uint64_t upload = tall->uploadId();
    canvas.draw(tall->sdlTexture(canvas.renderer));
    EXPECT_EQ(tall->uploadId(), upload);  // drawn as decoded in steps
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 3; ++x) {
            const Pixel got = canvas.at(x, y), want = pixels[size_t(y * 3 + x)];
            ASSERT_EQ((std::vector<int>{got.r, got.g, got.b}),
                      (std::vector<int>{want.r, want.g, want.b}))
                << x << ", " << y;
        }

    // Drawn before its turn ends: read whole at once, the rows read so far let go.
    TextureCache second(*files_);
    second.setPixelScale(1);
    TexturePtr other = second.get("tall.png");
    EXPECT_EQ(second.decodeInPlace(canvas.renderer, 0), 1u);
    canvas.draw(other->sdlTexture(canvas.renderer));
    EXPECT_EQ(other->uploadedHeight(), 40);
    EXPECT_EQ(second.decodeInPlace(canvas.renderer, 0), 0u);
    EXPECT_EQ(canvas.at(2, 39).r, pixels.back().r);
}
